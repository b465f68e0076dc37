// Every error code of the REST surface that the client reads, with its HTTP status and body:
// the PGRST codes the engine raises itself, and the SQLSTATE to HTTP map for errors that come
// from PostgreSQL (raised here by the sample procedure, or by real statements).
#include "SampleBackend.h"

#include "core/Jwt.h"

#include "testing/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// One SQLSTATE and the HTTP status it must become. The map does not follow the class of the code:
// 53300 is 503 but 53400 is 500, and P0001 is 400 but P0002 is 404.
struct SqlStateCase
{
    const char *state;
    // The status for a signed-in caller. It matters for 42501, which is 403 here but 401 for an
    // anonymous caller.
    int authenticatedStatus;
};

class SqlStateMapTest : public ::testing::TestWithParam<SqlStateCase>
{
};

// sample_raise raises the code and message it is given and adds a fixed detail and hint, so one
// procedure can stand for errors that are hard to provoke, such as 53200.
TEST_P(SqlStateMapTest, mapsToItsStatusWithTheFullBody)
{
    const SqlStateCase &c = GetParam();
    auto client = Sample::user(Sample::userA);
    const TestResponse response = client->post("/rest/v1/rpc/sample_raise", {{"p_code", c.state}, {"p_message", "mapped"}});
    EXPECT_EQ(response.status, c.authenticatedStatus);
    // Compares the whole body, so a missing or an additional key fails as well.
    EXPECT_EQ(response.json(), json({{"code", c.state}, {"message", "mapped"}, {"details", "sample detail"}, {"hint", "sample hint"}}));
}

// The code itself is the test's name. GoogleTest wants unique names of letters, digits and
// underscores, which SQLSTATEs satisfy as long as none is listed twice.
INSTANTIATE_TEST_SUITE_P(PostgrestMap, SqlStateMapTest,
                         ::testing::Values(SqlStateCase{"23505", 409}, SqlStateCase{"23503", 409}, SqlStateCase{"23502", 400},
                                           SqlStateCase{"23514", 400}, SqlStateCase{"22023", 400}, SqlStateCase{"22P02", 400},
                                           SqlStateCase{"22007", 400}, SqlStateCase{"42501", 403}, SqlStateCase{"42703", 400},
                                           SqlStateCase{"42883", 404}, SqlStateCase{"42P01", 404}, SqlStateCase{"40001", 409},
                                           SqlStateCase{"57014", 500}, SqlStateCase{"53200", 503}, SqlStateCase{"53300", 503},
                                           SqlStateCase{"53400", 500}, SqlStateCase{"P0001", 400}, SqlStateCase{"P0002", 404}, SqlStateCase{"XX000", 500},
                                           SqlStateCase{"0A000", 400}),
                         [](const ::testing::TestParamInfo<SqlStateCase> &info) { return std::string(info.param.state); });

// A view the database cannot write through answers as a method the relation does not allow,
// with the database's own explanation; a raised 55000 elsewhere keeps its 500.
TEST(ErrorCodes, writesToAViewThatCannotBeUpdatedAre405)
{
    auto client = Sample::user(Sample::userA);
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray target;
        const char *message;
    };
    // PostgreSQL refuses the statement itself, so the filters of the update and the delete need
    // not match a row.
    const Case cases[] = {
        {"insert", "POST", "/rest/v1/customer_stats", "cannot insert into view \"customer_stats\""},
        {"update", "PATCH", "/rest/v1/customer_stats?customer_id=eq." + Sample::acme.toLatin1(), "cannot update view \"customer_stats\""},
        {"delete", "DELETE", "/rest/v1/trips_dispatch?id=eq." + Sample::acme.toLatin1(), "cannot delete from view \"trips_dispatch\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The insert and the update send the same small body; the delete sends none.
        const TestResponse response = client->request(c.method, c.target, {{"Content-Type", "application/json"}},
                                                      c.method == "DELETE" ? QByteArray() : QByteArray(R"({"customer_id":null})"));
        EXPECT_EQ(response.status, 405) << response.body.constData();
        const json body = response.json();
        EXPECT_EQ(body.value("code", ""), "55000");
        EXPECT_EQ(body.value("message", ""), c.message);
        // Only their presence is checked, because the texts are PostgreSQL's own.
        EXPECT_TRUE(body.contains("details") && body.contains("hint")) << response.body.constData();
    }
    // The same SQLSTATE from a procedure stays 500, so 405 cannot be decided from the code 55000
    // alone.
    EXPECT_EQ(client->post("/rest/v1/rpc/sample_raise", {{"p_code", "55000"}, {"p_message", "mapped"}}).status, 500);
}

// The counterpart of the 42501 row above: the body's code is the same, and only the caller's role
// turns 403 into 401.
TEST(ErrorCodes, privilegeDenialIs401ForAnonymousCallers)
{
    auto client = Sample::anon();
    const TestResponse response = client->post("/rest/v1/rpc/sample_raise", {{"p_code", "42501"}});
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.json().at("code"), "42501");
}

// One request as user A and the answer expected. The rows cover errors that the engine finds
// itself (PGRST codes) and errors that PostgreSQL reports for the resulting statement.
struct EngineCase
{
    const char *name;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    int status;
    // Holds only the keys that matter to the case; what is not listed is not checked.
    json expected; // compared key by key
};

class EngineErrorTest : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P(EngineErrorTest, answersWithCodeAndMessage)
{
    const EngineCase &c = GetParam();
    auto client = Sample::user(Sample::userA);
    const TestResponse response = client->request(c.method, c.target, {{"Content-Type", "application/json"}}, c.body);
    SCOPED_TRACE(response.body.toStdString());
    EXPECT_EQ(response.status, c.status);
    const json body = response.json();
    // A key missing from the body reads as null here, so an expected null also accepts an answer
    // that leaves the key out.
    for (const auto &[key, value] : c.expected.items())
        EXPECT_EQ(body.value(key, json()), value) << key;
}

// The place of a mistake decides its code: the unknown column actual_distance is PGRST204 in a
// request body, but 42703 in a select or a filter. An ambiguous relationship answers 300, not 400.
// The %00 case decodes to a NUL byte, which PostgreSQL text cannot hold.
const EngineCase engineCases[] = {
    {"PGRST100 unparsable select", "GET", "/rest/v1/sample_customers?select=name,,rank", {}, 400, {{"code", "PGRST100"}}},
    {"PGRST100 unknown operator", "GET", "/rest/v1/sample_customers?name=equals.x", {}, 400, {{"code", "PGRST100"}}},
    {"PGRST100 bad order", "GET", "/rest/v1/sample_customers?order=name.sideways", {}, 400, {{"code", "PGRST100"}}},
    {"PGRST100 bad limit", "GET", "/rest/v1/sample_customers?limit=-1", {}, 400, {{"code", "PGRST100"}}},
    {"PGRST100 unbalanced tree", "GET", "/rest/v1/sample_customers?or=(name.eq.a,rank.eq.1", {}, 400, {{"code", "PGRST100"}}},
    {"PGRST102 invalid JSON", "POST", "/rest/v1/sample_customers", "{not json", 400,
     {{"code", "PGRST102"}, {"message", "Empty or invalid json"}, {"details", nullptr}, {"hint", nullptr}}},
    {"PGRST102 scalar body", "POST", "/rest/v1/sample_customers", "42", 400, {{"code", "PGRST102"}}},
    {"PGRST200 no relationship", "GET", "/rest/v1/sample_customers?select=*,sample_trucks(*)", {}, 400,
     {{"code", "PGRST200"}, {"message", "Could not find a relationship between 'sample_customers' and 'sample_trucks' in the schema cache"}}},
    {"PGRST201 ambiguous relationship", "GET", "/rest/v1/sample_transfers?select=*,sample_customers(*)", {}, 300,
     {{"code", "PGRST201"}, {"message", "Could not embed because more than one relationship was found for 'sample_transfers' and 'sample_customers'"}}},
    {"PGRST202 unknown procedure", "POST", "/rest/v1/rpc/no_such_procedure", "{}", 404,
     {{"code", "PGRST202"}, {"message", "Could not find the function public.no_such_procedure without parameters in the schema cache"}}},
    {"PGRST204 unknown body column", "PATCH", "/rest/v1/sample_customers?id=eq.c0000000-0000-4000-8000-000000000001",
     R"({"actual_distance":1})", 400,
     {{"code", "PGRST204"}, {"message", "Could not find the 'actual_distance' column of 'sample_customers' in the schema cache"}}},
    {"PGRST205 unknown relation", "GET", "/rest/v1/no_such_relation?select=id", {}, 404,
     {{"code", "PGRST205"}, {"message", "Could not find the table 'public.no_such_relation' in the schema cache"},
      {"details", nullptr}, {"hint", nullptr}}},
    {"PGRST108 filter on a resource not embedded", "GET", "/rest/v1/sample_invoices?sample_customers.name=eq.x", {}, 400,
     {{"code", "PGRST108"}}},
    {"42703 unknown column in select", "GET", "/rest/v1/sample_customers?select=actual_distance", {}, 400,
     {{"code", "42703"}, {"message", "column sample_customers.actual_distance does not exist"}}},
    {"42703 unknown column in a filter", "GET", "/rest/v1/sample_customers?actual_distance=eq.1", {}, 400,
     {{"code", "42703"}, {"message", "column sample_customers.actual_distance does not exist"}}},
    {"22P02 invalid uuid", "GET", "/rest/v1/sample_customers?id=eq.nope", {}, 400, {{"code", "22P02"}}},
    {"22021 NUL byte in a value", "GET", "/rest/v1/sample_customers?name=eq.a%00b", {}, 400, {{"code", "22021"}}},
    {"22007 invalid date", "GET", "/rest/v1/sample_invoices?due_date=eq.first-of-march", {}, 400, {{"code", "22007"}}},
    {"42501 row-level security on insert", "POST", "/rest/v1/sample_customers",
     R"({"name":"intruder","company_id":"bbbbbbbb-0000-4000-8000-000000000002"})", 403,
     {{"code", "42501"}, {"message", "new row violates row-level security policy for table \"sample_customers\""}}},
    {"23514 check constraint", "POST", "/rest/v1/sample_invoices", R"({"invoice_number":"neg","total":-1})", 400,
     {{"code", "23514"}}},
};

// GoogleTest needs distinct test names, so two cases must not share a name.
INSTANTIATE_TEST_SUITE_P(Engine, EngineErrorTest, ::testing::ValuesIn(engineCases),
                         Sample::nameOf<EngineCase>);

// These errors come from real constraints, not from sample_raise, and must get the statuses of the
// map above: 409 for the foreign key, 400 for the missing value.
TEST(ErrorCodes, realConstraintErrorsFromStatements)
{
    auto client = Sample::service();
    // 23503: a line for an invoice that does not exist (the service role passes RLS).
    const TestResponse fk = client->post("/rest/v1/sample_invoice_lines",
                                         {{"invoice_id", "10000000-0000-4000-8000-0000000000ff"}, {"description", "orphan"}});
    EXPECT_EQ(fk.status, 409);
    EXPECT_EQ(fk.json().at("code"), "23503");
    // 23502: a customer without a name.
    const TestResponse notNull = client->post("/rest/v1/sample_customers", {{"company_id", Sample::companyC.toStdString()}});
    EXPECT_EQ(notNull.status, 400);
    EXPECT_EQ(notNull.json().at("code"), "23502");
}

// A bad bearer token and the message it must get. Only the expired token is told why it was
// refused; the others share "JWT invalid".
struct TokenCase
{
    const char *name;
    // A function, not a ready token: the table is built before the tests run, while most tokens
    // need the secret of the running backend.
    std::function<QByteArray(const BackendHarness &)> token;
    QByteArray message;
};

class TokenErrorTest : public ::testing::TestWithParam<TokenCase>
{
};

// Only the bearer token is replaced and the client keeps its project key, so the request passes
// the gateway and fails on the token.
TEST_P(TokenErrorTest, isPgrst301)
{
    auto client = Sample::anon();
    client->setBearer(GetParam().token(Sample::backend()));
    const TestResponse response = client->get("/rest/v1/sample_customers?select=id");
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.json(), json({{"code", "PGRST301"}, {"message", GetParam().message.toStdString()}, {"details", nullptr}, {"hint", nullptr}}));
    // Only the start of the header is compared; whatever follows the error name may change.
    EXPECT_TRUE(response.header("www-authenticate").startsWith("Bearer error=\"invalid_token\""));
}

// Most cases take a token that would be accepted and spoil one claim, so that each rule is tested
// alone. The negative lifetime in the first case puts the expiry in the past.
const TokenCase tokenCases[] = {
    {"expired", [](const BackendHarness &b) { return b.userToken(Sample::userA, nlohmann::json::object(), -10); }, "JWT expired"},
    {"wrong secret",
     [](const BackendHarness &) {
         return Jwt::sign({{"role", "authenticated"}, {"sub", Sample::userA.toStdString()}}, "another secret");
     },
     "JWT invalid"},
    {"unsigned (alg none)",
     [](const BackendHarness &b) {
         // The payload comes from a good token, so its claims give no reason to refuse it.
         const QByteArray signedToken = b.userToken(Sample::userA);
         const QByteArray payload = signedToken.split('.').at(1);
         // The closing dot leaves an empty third part: the token has the shape of a JWT, but no
         // signature.
         return Jwt::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + '.' + payload + '.';
     },
     "JWT invalid"},
    {"without an expiry",
     [](const BackendHarness &b) {
         // Signed with the backend's own secret and with a valid audience and role, so only the
         // missing expiry can be the reason for the refusal.
         return Jwt::sign({{"aud", "authenticated"}, {"role", "authenticated"}, {"sub", Sample::userA.toStdString()}},
                          b.jwtSecret());
     },
     "JWT invalid"},
    {"for another audience", [](const BackendHarness &b) { return b.userToken(Sample::userA, {{"aud", "storage"}}); }, "JWT invalid"},
    {"user token without an audience",
     [](const BackendHarness &b) { return b.userToken(Sample::userA, {{"aud", nullptr}}); },
     "JWT invalid"},
    {"role outside the three", [](const BackendHarness &b) { return b.userToken(Sample::userA, {{"role", "postgres"}}); }, "JWT invalid"},
    {"garbage", [](const BackendHarness &) { return QByteArray("not-a-token"); }, "JWT invalid"},
};

// Each case runs against the same shared backend, which accepts the good tokens of the other
// tests.
INSTANTIATE_TEST_SUITE_P(Tokens, TokenErrorTest, ::testing::ValuesIn(tokenCases),
                         Sample::nameOf<TokenCase>);

// The project key is checked apart from the bearer token, and its refusal has another body: a
// message alone, without code, details or hint.
TEST(ErrorCodes, missingOrUnknownApiKeyIsRejectedAtTheGateway)
{
    auto client = Sample::anon();
    client->setApiKey({});
    TestResponse response = client->get("/rest/v1/sample_customers");
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.body, R"({"message":"Invalid API key"})");
    client->setApiKey(Sample::backend().userToken(Sample::userA)); // a valid JWT, but not a project key
    EXPECT_EQ(client->get("/rest/v1/sample_customers").status, 401);
    // With the project's key back, the same client is served, which shows that the key alone
    // caused the two refusals.
    client->setApiKey(Sample::backend().anonKey());
    EXPECT_EQ(client->get("/rest/v1/sample_customers?select=id&limit=1").status, 200);
}

TEST(ErrorCodes, lostDatabaseConnectionIsPgrst001ThenRecovers)
{
    // A private backend with one worker, so the broken connection is the one the next request gets.
    BackendHarness::Options options;
    options.workers = 1;
    options.extraMigrationDirs = {QDir(quorvane::testing::sourceDir()).filePath(QStringLiteral("backend/tests/fixtures/migrations"))};
    auto backend = BackendHarness::start(options);
    BackendClient client(*backend);
    // Makes the worker open its database session, so that there is one to break. The answer 11 for
    // 1 shows that the procedure adds 10 when only p_a is given.
    ASSERT_EQ(client.post("/rest/v1/rpc/sample_add", {{"p_a", 1}}).body, "11");
    // Ends the sessions logged in as authenticator, the role the backend's worker connects with;
    // the worker learns of it only when it next uses its session.
    backend->superuser()->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'authenticator'");

    // The request that meets the broken session is answered with an error and not repeated behind
    // the client's back.
    const TestResponse broken = client.post("/rest/v1/rpc/sample_add", {{"p_a", 1}});
    EXPECT_EQ(broken.status, 503);
    EXPECT_EQ(broken.json().at("code"), "PGRST001");
    // The worker must have connected again by now: 2 gives 12, with no restart of the backend.
    EXPECT_EQ(client.post("/rest/v1/rpc/sample_add", {{"p_a", 2}}).body, "12");
}

// Kills the database server for good, so it needs a backend of its own; the shared one would be
// lost to the other tests.
TEST(ErrorCodes, unreachableDatabaseIsPgrst000)
{
    BackendHarness::Options options;
    options.workers = 1;
    options.extraMigrationDirs = {QDir(quorvane::testing::sourceDir()).filePath(QStringLiteral("backend/tests/fixtures/migrations"))};
    auto backend = BackendHarness::start(options);
    BackendClient client(*backend);
    client.setBearer(backend->anonKey());
    // The first line of postmaster.pid is the process id of the PostgreSQL server.
    QFile pidFile(QDir(backend->dataDir()).filePath(QStringLiteral("pg/data/postmaster.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t postmaster = pidFile.readLine().trimmed().toInt();
    // toInt() gives 0 for text that is no number, and kill() with 0 would signal the test's own
    // process group.
    ASSERT_GT(postmaster, 0);
    // SIGKILL leaves the server no chance to shut down in order and close its sessions.
    ASSERT_EQ(::kill(postmaster, SIGKILL), 0);

    // The worker's open session may go on answering for a moment, until it notices that its
    // postmaster is gone; then it breaks (PGRST001), and after that no connection can be made.
    const auto code = [](const TestResponse &answer) {
        // While the old session still answers, the body is a list of rows, on which value() would
        // throw; such an answer counts as having no code.
        const nlohmann::json body = answer.json();
        return body.is_object() ? body.value("code", std::string()) : std::string();
    };
    TestResponse response = client.get("/rest/v1/sample_customers");
    // Waits for PGRST000 and passes over good answers and PGRST001 on the way. It gives up after
    // 500 tries with pauses of 10 ms, about 5 seconds plus the requests.
    for (int attempt = 0; attempt < 500 && code(response) != "PGRST000"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response = client.get("/rest/v1/sample_customers");
    }
    // Checks the last answer, so the test also fails here when the tries ran out before PGRST000
    // came.
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.json().at("code"), "PGRST000");
}

} // namespace
} // namespace quorvane::backend::testing
