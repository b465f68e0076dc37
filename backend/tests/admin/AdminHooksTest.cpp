// The test hooks against a running server: refused without the service key; outbox, clock,
// faults and hidden schema objects, jobs, SQL and user seeding.
#include "SampleBackend.h"
#include "standin/StandinHooks.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace quorvane::backend::testing;
using Json = nlohmann::json;

namespace {

// Every test here talks to the server behind Sample::backend(), so its clock offset, pending
// faults, hidden schema objects and auth settings outlive a single test. A test arranges such
// state through hooks, which calls with the service key, and then watches the effect through
// ordinary user clients. The fixture resets clock and faults on both sides of a test, so that the
// order in which tests run does not matter.
class AdminHooks : public ::testing::Test
{
protected:
    // Covers what an earlier test or fixture left on the server. clearFaults also brings back
    // hidden schema objects, which is why there is no separate step for them.
    void SetUp() override
    {
        hooks.resetClock();
        hooks.clearFaults();
        hooks.relaxAuth();
    }
    // GoogleTest runs this even when a failed ASSERT_ has left the test body early, so a shifted
    // clock or a waiting fault does not reach the next test.
    void TearDown() override
    {
        hooks.resetClock();
        hooks.clearFaults();
    }

    // The fixture object, and this wrapper with it, is built anew for each test; the state it
    // reaches on the server is not.
    StandinHooks hooks{Sample::backend()};
};

// Four clients try eleven hooks each, 44 requests in all, and each must end in 401. The checks
// after the loop then look at the state the changing requests would have touched, since a refusal
// in the status alone would not show that nothing ran.
TEST_F(AdminHooks, AnswerOnlyToTheServiceKey)
{
    auto anon = Sample::anon();
    auto user = Sample::user(Sample::userA);
    // Carries the service key as bearer token beside the anonymous API key, so its 401 shows that
    // the bearer alone does not open the hooks.
    auto bearerOnly = Sample::anon();
    bearerOnly->setBearer(Sample::backend().serviceKey());
    BackendClient keyless(QStringLiteral("127.0.0.1"), Sample::backend().port(), QByteArray());
    struct Hook
    {
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    // The bodies are well formed for their hooks, so a 401 comes from the key check and not from
    // validation of the body.
    const Hook hooksToTry[] = {
        {"GET", "/_standin/outbox", {}},
        {"GET", "/_standin/outbox/1700000000000-000001-abcdef12", {}},
        {"DELETE", "/_standin/outbox", {}},
        {"POST", "/_standin/clock", R"({"advance_seconds":3600})"},
        {"POST", "/_standin/faults", R"({"kind":"drop","path":"/rest/v1/"})"},
        {"DELETE", "/_standin/faults", {}},
        {"POST", "/_standin/schema/hide", R"({"relation":"sample_customers"})"},
        {"POST", "/_standin/auth/settings", R"({"autoconfirm":true})"},
        {"POST", "/_standin/users", R"({"email":"intruder@example.test","password":"secret1"})"},
        {"POST", "/_standin/sql", R"({"sql":"delete from public.sample_customers"})"},
        {"POST", "/_standin/jobs/storage-expired-uploads", {}},
    };
    for (BackendClient *client : {anon.get(), user.get(), bearerOnly.get(), &keyless}) {
        for (const Hook &hook : hooksToTry) {
            // Names the hook in a failure message; the client is not named, so a failure has to be
            // matched to it by the order of the outer loop.
            SCOPED_TRACE(hook.target.constData());
            const TestResponse r = client->request(hook.method, hook.target, {{"Content-Type", "application/json"}}, hook.body);
            EXPECT_EQ(r.status, 401) << r.body.constData();
        }
    }
    // Nothing of it happened.
    EXPECT_EQ(hooks.service().get("/_standin/clock").json()["offset_ms"], 0);
    // One read covers two hooks: a hidden sample_customers would answer 404, and a waiting drop
    // fault would make the client throw.
    EXPECT_EQ(Sample::user(Sample::userA)->get("/rest/v1/sample_customers?select=id").status, 200);
    EXPECT_GT(Sample::countRows("select count(*) from public.sample_customers"), 0);
    EXPECT_EQ(Sample::countRows("select count(*) from auth.users where email = 'intruder@example.test'"), 0);
}

TEST_F(AdminHooks, OutboxListsReadsAndClears)
{
    // An address of its own keeps the count below at one, whatever mail other tests have put in
    // the same outbox.
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("mail"));
    ASSERT_EQ(hooks.client()->post("/auth/v1/signup", Json{{"email", email.toStdString()}, {"password", "secret1"}}).status, 200);
    const Json messages = hooks.outbox(email);
    ASSERT_EQ(messages.size(), 1u);
    const std::string id = messages[0]["id"];
    const TestResponse one = hooks.service().get("/_standin/outbox/" + QByteArray::fromStdString(id));
    ASSERT_EQ(one.status, 200);
    EXPECT_EQ(one.json()["to"], email.toStdString());
    // The list and the single read must agree on the links, because tests take links from either.
    EXPECT_EQ(one.json()["links"], messages[0]["links"]);
    EXPECT_EQ(hooks.service().get("/_standin/outbox/1700000000000-000001-abcdef12").status, 404);
    // The target decodes to ../../config; the 404 shows that an id does not lead out of the
    // outbox.
    EXPECT_EQ(hooks.service().get("/_standin/outbox/..%2F..%2Fconfig").status, 404);
    hooks.clearOutbox();
    EXPECT_TRUE(hooks.outbox().empty());
}

// Follows one clock through three views: the hook's own answer, app.now() in the database and the
// reported offset. Setting an absolute time and advancing it add up: 00:00 plus 90 * 60 = 5400
// seconds gives 01:30.
TEST_F(AdminHooks, ClockDrivesTheServerAndTheDatabase)
{
    const TestResponse set = hooks.service().post("/_standin/clock", Json{{"now", "2030-01-01T00:00:00Z"}});
    ASSERT_EQ(set.status, 200) << set.body.constData();
    // The prefix leaves the last digit of the seconds open, because the clock runs on after it is
    // set: 00:00:00 to 00:00:09 all match.
    EXPECT_TRUE(set.json()["now"].get<std::string>().starts_with("2030-01-01T00:00:0"));
    // Asks app.now() because PostgreSQL's own now() follows the system clock. The format stops at
    // minutes for the same reason as the prefix above.
    const Json rows = hooks.sql(QStringLiteral("select to_char(app.now() at time zone 'UTC', 'YYYY-MM-DD HH24:MI') as now"), Json::array());
    EXPECT_EQ(rows[0]["now"], "2030-01-01 00:00");
    hooks.advanceClock(90 * 60);
    EXPECT_EQ(hooks.sql(QStringLiteral("select to_char(app.now() at time zone 'UTC', 'HH24:MI') as t"), Json::array())[0]["t"], "01:30");
    hooks.resetClock();
    EXPECT_EQ(hooks.service().get("/_standin/clock").json()["offset_ms"], 0);
    // A word, a timestamp without a time zone and an object with no time at all are each refused.
    for (const Json &bad : {Json{{"now", "tomorrow"}}, Json{{"now", "2030-01-01T00:00:00"}}, Json::object()})
        EXPECT_EQ(hooks.service().post("/_standin/clock", bad).status, 400) << bad.dump();
}

TEST_F(AdminHooks, FaultsForceAnswersOnMatchingRequests)
{
    auto user = Sample::user(Sample::userA);
    const QByteArray customers = "/rest/v1/sample_customers?select=id";
    struct Case
    {
        const char *name;
        Json fault;
        int status;
        const char *code;
        const char *message;
    };
    // The first four faults give just a code and leave the status to the server, for example 53300
    // becomes 503. The last one sets 502 itself, and its null message means that the text is not
    // compared.
    const Case cases[] = {
        {"statement timeout", {{"kind", "error"}, {"path", "/rest/v1/sample_customers"}, {"code", "57014"}}, 500, "57014",
         "canceling statement due to statement timeout"},
        {"pool timeout", {{"kind", "error"}, {"path", "/rest/v1/"}, {"code", "PGRST003"}}, 504, "PGRST003",
         "Timed out acquiring connection from connection pool."},
        {"too many clients", {{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/"}, {"code", "53300"}}, 503, "53300",
         "sorry, too many clients already"},
        {"serialization", {{"kind", "error"}, {"path", "/rest/v1/"}, {"code", "40001"}, {"message", "revision mismatch"}}, 409,
         "40001", "revision mismatch"},
        {"chosen status", {{"kind", "error"}, {"path", "/rest/v1/"}, {"code", "PGRST000"}, {"status", 502}}, 502, "PGRST000", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(hooks.service().post("/_standin/faults", c.fault).status, 201);
        const TestResponse r = user->get(customers);
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        EXPECT_EQ(r.json()["code"], c.code);
        if (c.message) {
            EXPECT_EQ(r.json()["message"], c.message);
        }
        // This second read also proves that the fault is used up, so the next case starts without
        // it.
        EXPECT_EQ(user->get(customers).status, 200) << "a fault fires once unless told otherwise";
    }

    // A rule for POST does not fire on the GET below and so is not spent; it is one of the two
    // rules counted further down.
    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/"}, {"code", "57014"}})
                  .status,
              201);
    EXPECT_EQ(user->get(customers).status, 200) << "another method";
    // With times at -1 the rule keeps firing, so all three grants in the loop get 503.
    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "error"}, {"path", "/auth/v1/token"}, {"code", "53300"}, {"times", -1}})
                  .status,
              201);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hooks.passwordGrant(QStringLiteral("a@example.test"), QStringLiteral("x")).status, 503);
    // Left are the unspent POST rule and the unlimited token rule; the five single faults of the
    // table are gone.
    EXPECT_EQ(hooks.service().get("/_standin/faults").json()["faults"].size(), 2u);
    hooks.clearFaults();
    // 400 instead of 503 means that the grant reached the real credential check again.
    EXPECT_EQ(hooks.passwordGrant(QStringLiteral("a@example.test"), QStringLiteral("x")).status, 400);

    // Faults on the hooks' own paths are refused; one there could block the very call that clears
    // faults.
    EXPECT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "error"}, {"path", "/_standin/clock"}, {"code", "57014"}}).status, 400);
    EXPECT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "explode"}, {"path", "/"}}).status, 400);
    EXPECT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "realtime_join_error"}, {"topic", "realtime:fleet"}}).status, 201);
}

TEST_F(AdminHooks, FaultsDelayAndDropRequests)
{
    auto user = Sample::user(Sample::userA);
    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "delay"}, {"path", "/rest/v1/sample_customers"}, {"delay_ms", 400}})
                  .status,
              201);
    // Started after the fault is set, so the time covers the delayed read alone. There is a lower
    // bound only, as a loaded machine may add to the delay.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(user->get("/rest/v1/sample_customers?select=id").status, 200);
    EXPECT_GE(timer.elapsed(), 400);

    // Clearing the faults ends a delay under way, so a test that ends does not leave a held worker
    // to stall the connections of the next.
    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "delay"}, {"path", "/rest/v1/sample_customers"}, {"delay_ms", 60000}})
                  .status,
              201);
    timer.restart();
    std::atomic<int> heldStatus{0};
    // The request blocks, so it runs on a thread with a client of its own while the main thread
    // goes on using hooks.service(). Its status comes back through the atomic and is checked after
    // the join.
    std::thread held([&heldStatus] {
        BackendClient service(QStringLiteral("127.0.0.1"), Sample::backend().port(), Sample::backend().anonKey());
        service.setBearer(Sample::backend().serviceKey());
        heldStatus = service.get("/rest/v1/sample_customers?select=id").status;
    });
    // The rule is spent once the request is held.
    while (!hooks.service().get("/_standin/faults").json()["faults"].empty() && timer.elapsed() < 30000)
        QThread::msleep(5);
    // Must come after the loop above: cleared before the request had matched the rule, the fault
    // would be gone and the read would pass without being held.
    hooks.clearFaults();
    held.join();
    EXPECT_EQ(heldStatus, 200);
    // The delay was 60 seconds, so ending within 30 shows that clearing cut it short. The loop
    // gives up at the same 30 seconds, which makes a rule that never matched fail here.
    EXPECT_LT(timer.elapsed(), 30000);

    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "drop"}, {"path", "/rest/v1/sample_customers"}}).status, 201);
    EXPECT_THROW(user->get("/rest/v1/sample_customers?select=id"), std::runtime_error);
    // A new client opens its own connection, so this read does not depend on how the old one copes
    // with its closed socket.
    auto again = Sample::user(Sample::userA);
    EXPECT_EQ(again->get("/rest/v1/sample_customers?select=id").status, 200);

    // The answer lost after the write committed: the client sees a dropped socket, the row stays.
    ASSERT_EQ(hooks.service().post("/_standin/faults", Json{{"kind", "drop_after_commit"}, {"method", "POST"},
                                                            {"path", "/rest/v1/sample_customers"}}).status, 201);
    auto writer = Sample::user(Sample::userA);
    EXPECT_THROW(writer->post("/rest/v1/sample_customers", Json{{"name", "Answer lost"}}), std::runtime_error);
    auto reader = Sample::user(Sample::userA);
    const TestResponse stored = reader->get("/rest/v1/sample_customers?select=name&name=eq.Answer%20lost");
    ASSERT_EQ(stored.status, 200);
    // Exactly one row: the write was committed although its answer was lost, and it was not sent a
    // second time.
    EXPECT_EQ(stored.json().size(), 1u);
}

TEST_F(AdminHooks, HiddenSchemaObjectsLookAbsentUntilRestored)
{
    auto user = Sample::user(Sample::userA);
    // The ASSERT_ returns from this lambda, not from the test, so after a failed hide the checks
    // below still run.
    const auto hide = [&](const Json &what) {
        ASSERT_EQ(hooks.service().post("/_standin/schema/hide", what).status, 200);
    };
    hide(Json{{"relation", "sample_customers"}});
    TestResponse r = user->get("/rest/v1/sample_customers?select=id");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.json()["code"], "PGRST205");
    // The same hook with hidden set to false restores a single object; the other way is
    // clearFaults, which restores them all.
    hide(Json{{"relation", "sample_customers"}, {"hidden", false}});
    EXPECT_EQ(user->get("/rest/v1/sample_customers?select=id").status, 200);

    // A column is named as table.column, and the read fails as PostgreSQL reports an undefined
    // column, with 42703, while a hidden table or function gives 404.
    hide(Json{{"column", "sample_customers.rank"}});
    r = user->get("/rest/v1/sample_customers?select=id,rank");
    EXPECT_EQ(r.status, 400) << r.body.constData();
    EXPECT_EQ(r.json()["code"], "42703");

    hide(Json{{"function", "sample_add"}});
    r = user->post("/rest/v1/rpc/sample_add", Json{{"p_a", 1}});
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.json()["code"], "PGRST202");

    hooks.clearFaults(); // restores every hidden object
    // The column and the function were still hidden up to here, so these two calls prove that both
    // came back.
    EXPECT_EQ(user->get("/rest/v1/sample_customers?select=id,rank").status, 200);
    EXPECT_EQ(user->post("/rest/v1/rpc/sample_add", Json{{"p_a", 1}}).status, 200);
    EXPECT_EQ(hooks.service().post("/_standin/schema/hide", Json{{"column", "no_dot"}}).status, 400);
}

TEST_F(AdminHooks, JobsRunOnce)
{
    const Json jobs = hooks.service().get("/_standin/jobs").json()["jobs"];
    EXPECT_NE(std::find(jobs.begin(), jobs.end(), "storage-expired-uploads"), jobs.end());
    const TestResponse run = hooks.service().post("/_standin/jobs/storage-expired-uploads", Json::object());
    ASSERT_EQ(run.status, 200) << run.body.constData();
    EXPECT_EQ(run.json()["job"], "storage-expired-uploads");
    // Only the type is checked, because the number removed depends on what uploads the storage
    // holds at the time.
    EXPECT_TRUE(run.json()["result"]["removed"].is_number());
    EXPECT_EQ(hooks.service().post("/_standin/jobs/no-such-job", Json::object()).status, 404);
}

TEST_F(AdminHooks, SqlAndUsersSeedAsServiceRole)
{
    // Results come back as text, so 41 + 1 is the string "42", while an SQL null stays a JSON
    // null.
    const Json rows = hooks.sql(QStringLiteral("select current_user as who, $1::int + 1 as n, null as nothing"), Json::array({41}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["who"], "service_role");
    EXPECT_EQ(rows[0]["n"], "42");
    EXPECT_TRUE(rows[0]["nothing"].is_null());

    // Two statements in one call, sent without parameters. The update changes the row that the
    // insert has just made, so a count of one under the final name shows that both ran, in order.
    hooks.sql(QStringLiteral("insert into public.sample_labels (id, company_id, name) values "
                             "('1a000000-0000-4000-8000-0000000000f1', '%1', 'Seeded'); "
                             "update public.sample_labels set name = 'Seeded twice' where id = '1a000000-0000-4000-8000-0000000000f1';")
                  .arg(Sample::companyB));
    EXPECT_EQ(Sample::countRows("select count(*) from public.sample_labels where name = 'Seeded twice'"), 1);
    // A failing statement keeps its SQLSTATE: 42P01, an undefined table, arrives with status 404.
    const TestResponse failed = hooks.service().post("/_standin/sql", Json{{"sql", "select * from no_such_table"}, {"params", Json::array()}});
    EXPECT_EQ(failed.status, 404);
    EXPECT_EQ(failed.json()["code"], "42P01");

    const QString email = StandinHooks::uniqueEmail(QStringLiteral("seeded"));
    // The account is created as confirmed, so the sign-in below works without opening a mail link.
    const Json user = hooks.createUser(email, QStringLiteral("secret1"), true, Json{{"user_metadata", {{"first_name", "Seed"}}}});
    EXPECT_EQ(user["user_metadata"]["first_name"], "Seed");
    EXPECT_EQ(hooks.signIn(email, QStringLiteral("secret1"))["user"]["id"], user["id"]);
    EXPECT_EQ(hooks.service().post("/_standin/users", Json{{"email", email.toStdString()}, {"password", "secret1"}}).status, 422);
    EXPECT_EQ(hooks.service().post("/_standin/auth/settings", Json{{"access_token_seconds", 0}}).status, 400);
}

} // namespace
