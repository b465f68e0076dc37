// Eurowag through the company's server: the real local backend (its relay functions and the
// stored accounts of two companies) in front of the Eurowag fake on 127.0.0.1. The functions'
// answers for every caller and fault, what members may read of the stored accounts, and the
// Eurowag client signing in, listing vehicles and building history through them.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/AppErrors.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsProviderFactory.h"
#include "gps/providers/eurowag/EurowagClient.h"
#include "gps/tests/GpsTestDrive.h"
#include "harness/BackendClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/fakes/EurowagFake.h"
#include "core/tests/auth/AccountTestBackend.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sodium.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using testing::EurowagFake;
using testing::HttpAnswer;

// The fake answers on the test's event loop; the backend reaches it from its own process.
struct EurowagWorld {
    // Declared before the fake because members are built in order and the fake is constructed on
    // this server. Swapping the two would hand the fake a server that does not exist yet.
    testing::FakeHttpServer server;
    EurowagFake fake{server};

    // Gives the shared backend the fake's host and a relay limit of 1500 ms. The limit sets the
    // scale for the stall case further down: an answer held back for 4 s has to run past it and
    // come out as a 504.
    EurowagWorld()
    {
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {u"--eurowag-host"_s, fake.host().toString(), u"--gps-relay-timeout-ms"_s, u"1500"_s};
        backend::testing::BackendHarness::shared(options);
    }
};

// The first call builds the world and later calls return the same one, so the fake's log, queued
// answers, tokens and set time carry over from test to test. Tests therefore clear the log before
// they count requests. Each test calls this before it creates its Companies, so the backend
// options are handed over before any account is stored.
EurowagWorld& world()
{
    // Kept to the process's end: the fake server must outlive every test.
    static EurowagWorld* instance = new EurowagWorld;
    return *instance;
}

// Produces the text kept in a sealed column: a JSON object with the secret and its company id,
// sealed with the public half of the key pair in the backend's data directory, then base64. The
// company id travels inside the seal, which lets the server notice a secret that was moved to
// another company's row.
QString sealForBackend(const QString& secret, const QString& companyId)
{
    QFile file(QDir(testing::accountBackend().dataDir()).filePath(u"sealing.key"_s));
    // sodium_init returns 1 when the library was already initialised, which is fine on the second
    // and later calls; only a negative result is a failure. The exception ends the running test,
    // since no account can be stored without the key.
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no sealing key");
    const nlohmann::json keys = nlohmann::json::parse(file.readAll().toStdString());
    const QByteArray publicKey = QByteArray::fromBase64(QByteArray::fromStdString(keys["public_key"].get<std::string>()));
    const QByteArray plain = QByteArray::fromStdString(
        nlohmann::json{{"value", secret.toStdString()}, {"company_id", companyId.toStdString()}}.dump());
    // A sealed box is crypto_box_SEALBYTES (48) longer than its plain text, and crypto_box_seal
    // writes the whole buffer, so it needs no initial content. Example: 69 bytes of JSON become
    // 117 sealed bytes and 156 base64 characters.
    QByteArray sealed(plain.size() + qsizetype(crypto_box_SEALBYTES), Qt::Uninitialized);
    crypto_box_seal(reinterpret_cast<unsigned char*>(sealed.data()), reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

// The defaults are the login that the fake accepts, so a test changes one field and knows which
// one caused the refusal. An optional without a value is stored as SQL null, which is different
// from a stored but wrong secret.
struct StoredLogin {
    QString username = QString::fromLatin1(EurowagFake::kUser);
    std::optional<QString> password = QString::fromLatin1(EurowagFake::kPassword);
    std::optional<QString> apiKey = QString::fromLatin1(EurowagFake::kApiKey);
    // The company the secrets are sealed for (default: the row's own).
    std::optional<QString> sealedFor;
};

// Inserts the row straight into the table and returns its id, without passing through the relay
// functions. That is how rows can exist that hold a null, mismatched or malformed secret. The
// label is fixed to 'Fleet', and the test of the members' rights relies on it to see whether a row
// was changed.
QString seedAccount(AccountSeed& seed, const QString& company, const StoredLogin& login = {},
    const QString& provider = u"eurowag"_s)
{
    const QString sealedFor = login.sealedFor.value_or(company);
    // A default-constructed json is null and reaches the insert as SQL null. Sealing an empty text
    // instead would store a secret that is present but blank, which is another case than a missing
    // one.
    const nlohmann::json password = login.password ? nlohmann::json(sealForBackend(*login.password, sealedFor).toStdString())
                                                   : nlohmann::json();
    const nlohmann::json key = login.apiKey ? nlohmann::json(sealForBackend(*login.apiKey, sealedFor).toStdString())
                                            : nlohmann::json();
    return *seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username, password_sealed, "
                       u"api_key_sealed) values ($1, $2, 'Fleet', $3, $4, $5) returning id::text"_s,
        nlohmann::json::array({company.toStdString(), provider.toStdString(), login.username.toStdString(), password, key}));
}

// One shape for accepted and refused calls, so that the case tables can compare status and body
// without caring which way the answer came.
struct Answer {
    int status = 0;
    Json body;
};

// The functions client reports a refusal by throwing FunctionException; this turns it back into a
// status and body. Any other exception passes through and fails the test, so a broken connection
// cannot be taken for an expected refusal.
Answer invoke(BackendClient& client, const QString& function, Json body)
{
    try {
        const FunctionResponse response = testing::runTask(client.functions().invoke(function, std::move(body)), 20s);
        return {response.status, response.data};
    } catch (const FunctionException& refused) {
        return {refused.httpStatus(), refused.body()};
    }
}

// Gives an empty text when the key is absent, when its value is not a string, or when the body is
// not an object, for which find returns end(). A success body without a "code" thus compares equal
// to the "" in the case table.
QString textAt(const Json& body, const char* key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Two companies: A with an owner, a member and a driver and its stored accounts, B with an owner
// and one account of its own.
struct Companies {
    // The order of the members matters: the seed creates the companies, the clients must exist
    // before signInMember signs them in, and the accounts need the company ids. Every test builds
    // its own Companies, so its rows belong to companies that no other test uses.
    AccountSeed seed;
    QString companyA = seed.createCompany(u"Relay A"_s);
    QString companyB = seed.createCompany(u"Relay B"_s);
    std::unique_ptr<BackendClient> owner = testing::newBackendClient();
    std::unique_ptr<BackendClient> member = testing::newBackendClient();
    std::unique_ptr<BackendClient> driver = testing::newBackendClient();
    std::unique_ptr<BackendClient> ownerB = testing::newBackendClient();
    QString ownerId = seed.signInMember(*owner, companyA, u"ew-owner"_s);
    QString memberId = seed.signInMember(*member, companyA, u"ew-member"_s, u"Member"_s, u"member"_s);
    QString driverId = seed.signInMember(*driver, companyA, u"ew-driver"_s, u"Driver"_s, u"driver"_s);
    QString ownerBId = seed.signInMember(*ownerB, companyB, u"ew-owner-b"_s);
    QString account = seedAccount(seed, companyA);
    QString accountB = seedAccount(seed, companyB);
};

// Request body for the customer function. Its parameters sit together under "params", which is
// sent as an empty object when there are none; the gateway calls below put most of theirs beside
// the endpoint instead.
Json customerCall(const QString& account, const char* endpoint = "vehicles-states", Json params = Json::object())
{
    return Json{{"endpoint", endpoint}, {"account_id", account.toStdString()}, {"params", params}};
}

// Runs in stages against one set of companies: the table of callers and credentials, a check that
// refusals stay inside the server, the queued faults, the renewed sign-in, and paging. The order
// counts, because the renewal stage needs the token which the earlier successful calls left with
// the server.
TEST(EurowagRelay, AnswersEachCallerAndEveryEurowagFaultWithItsErrorBody)
{
    EurowagFake& fake = world().fake;
    Companies c;
    AccountSeed& seed = c.seed;
    StoredLogin wrongPassword;
    wrongPassword.password = u"guess"_s;
    StoredLogin locked;
    locked.username = QString::fromLatin1(EurowagFake::kLockedUser);
    StoredLogin wrongKey;
    wrongKey.apiKey = u"old-key"_s;
    StoredLogin noPassword;
    noPassword.password.reset();
    StoredLogin noKey;
    noKey.apiKey.reset();
    StoredLogin noUser;
    // A single blank rather than null: a name made only of white space has to be answered like a
    // missing one, with EW_USERNAME.
    noUser.username = u" "_s;
    StoredLogin sealedForB;
    // The row belongs to company A while both of its secrets name company B. The expected code is
    // EW_PASSWORD, so the mismatch is reported for the password although the key has the same one.
    sealedForB.sealedFor = c.companyB;
    // Stored before the server refused such texts: a line break would end the header it goes in.
    StoredLogin brokenKey;
    brokenKey.apiKey = QString::fromLatin1(EurowagFake::kApiKey) + u"\r\nX-Injected: 1"_s;
    StoredLogin brokenPassword;
    brokenPassword.password = QString::fromLatin1(EurowagFake::kPassword) + u"\n"_s;
    // The secrets of this row are valid and it belongs to the caller's company. Only the provider
    // differs, so the 404 expected for it can come from nothing else.
    const QString rangeRow = seedAccount(seed, c.companyA, {}, u"range_gps"_s);

    struct Case {
        const char* name;
        BackendClient* client;
        const char* function;
        Json body;
        int status;
        const char* code; // "" for a success
        const char* message = "";
    };
    const char* customer = "eurowag-customer-api";
    const char* gateway = "eurowag-gateway-api";
    // Copies the extra fields to the top level of the body, next to endpoint, account_id and
    // timezone; an extra field with one of those names would replace the default. The time zone
    // decides where the requested journey day begins and ends.
    const auto gatewayCall = [](const QString& account, const char* endpoint, Json extra) {
        Json body{{"endpoint", endpoint}, {"account_id", account.toStdString()}, {"timezone", "Europe/Amsterdam"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body[it.key()] = it.value();
        return body;
    };
    // The seedAccount calls run while the array is being built, so every row is stored before the
    // first request is sent. A foreign account, an unknown id, a text that is no id and another
    // provider's row all expect the same 404 and code, so the answer does not tell a caller
    // whether an id exists elsewhere.
    const Case cases[] = {
        {"owner", c.owner.get(), customer, customerCall(c.account), 200, ""},
        {"member", c.member.get(), customer, customerCall(c.account), 200, ""},
        {"driver", c.driver.get(), customer, customerCall(c.account), 403, "EW_FORBIDDEN"},
        {"another company's account", c.owner.get(), customer, customerCall(c.accountB), 404, "EW_ACCOUNT_NOT_FOUND"},
        {"a user of the other company", c.ownerB.get(), customer, customerCall(c.account), 404, "EW_ACCOUNT_NOT_FOUND"},
        {"an unknown id", c.owner.get(), customer, customerCall(u"9b2d4c61-7e3a-4f12-8a6b-2c4d5e6f7a8b"_s), 404,
            "EW_ACCOUNT_NOT_FOUND"},
        {"not an id", c.owner.get(), customer, customerCall(u"' or 1=1 --"_s), 404, "EW_ACCOUNT_NOT_FOUND"},
        {"a RangeGPS row", c.owner.get(), customer, customerCall(rangeRow), 404, "EW_ACCOUNT_NOT_FOUND"},
        {"secrets sealed for another company", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, sealedForB)),
            422, "EW_PASSWORD"},
        {"an endpoint off the list", c.owner.get(), customer, customerCall(c.account, "../admin"), 400, "EW_ENDPOINT"},
        {"a gateway name on the customer list", c.owner.get(), customer, customerCall(c.account, "livemap-route-tail"), 400,
            "EW_ENDPOINT"},
        {"nested customer parameters", c.owner.get(), customer, customerCall(c.account, "trips", Json{{"limit", Json::array({1})}}),
            400, "EW_ARGUMENT"},
        {"wrong password", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, wrongPassword)), 401,
            "EW_AUTH_FAILED", "Eurowag auth failed with HTTP 401"},
        {"locked login", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, locked)), 403, "EW_AUTH_FAILED",
            "Eurowag auth failed with HTTP 403"},
        {"refused key", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, wrongKey)), 403,
            "EW_API_KEY_REJECTED", "Desired api_key does not exist"},
        {"no password", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, noPassword)), 422, "EW_PASSWORD"},
        {"no key", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, noKey)), 422, "EW_API_KEY"},
        {"no username", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, noUser)), 422, "EW_USERNAME"},
        {"a key with a line break", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, brokenKey)), 422,
            "EW_API_KEY"},
        {"a password with a line break", c.owner.get(), customer, customerCall(seedAccount(seed, c.companyA, brokenPassword)),
            422, "EW_PASSWORD"},
        {"journey day", c.owner.get(), gateway,
            gatewayCall(c.account, "mobile-journey-history-day", {{"monitored_object_id", "MO-100"}, {"day", "2025-10-26"}}), 200, ""},
        {"refused journey day", c.owner.get(), gateway,
            gatewayCall(c.account, "mobile-journey-history-day", {{"monitored_object_id", "MO-403"}, {"day", "2025-10-26"}}), 200, ""},
        {"refused score", c.owner.get(), gateway,
            gatewayCall(c.account, "driver-behavior-perfect-drive-score",
                {{"params", {{"month", "2025-10"}, {"history", 0}, {"tachocard", EurowagFake::kRefusedCard}, {"old", false}}}}),
            403, "EW_REQUEST_REFUSED"},
        {"a day that is none", c.owner.get(), gateway,
            gatewayCall(c.account, "mobile-journey-history-day", {{"monitored_object_id", "MO-100"}, {"day", "2025-13-40"}}), 400,
            "EW_ARGUMENT"},
        {"a path for a vehicle id", c.owner.get(), gateway,
            gatewayCall(c.account, "livemap-route-tail", {{"monitored_object_id", "../../x"}}), 400, "EW_ARGUMENT"},
        {"a customer name on the gateway list", c.owner.get(), gateway, gatewayCall(c.account, "trips", Json::object()), 400,
            "EW_ENDPOINT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Answer answer = invoke(*k.client, QString::fromLatin1(k.function), k.body);
        EXPECT_EQ(answer.status, k.status);
        EXPECT_EQ(textAt(answer.body, "code"), QString::fromLatin1(k.code));
        // An empty message means that the case leaves the wording open; only the refusals that
        // carry on Eurowag's own reason pin it.
        if (*k.message) {
            EXPECT_EQ(textAt(answer.body, "message"), QString::fromLatin1(k.message));
        }
        // Searches the entire body, nested fields included, and does so for successes as well as
        // refusals. "guess" and "old-key" are the wrong secrets stored above: a rejected secret
        // must not be echoed either.
        const QString text = QString::fromStdString(answer.body.dump());
        for (const char* secret : {EurowagFake::kPassword, EurowagFake::kApiKey, "guess", "old-key"})
            EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    }

    // Eurowag's own envelope comes back as it is; the refused day is "ok": false with its 403.
    const Answer refusedDay = invoke(*c.owner, u"eurowag-gateway-api"_s,
        gatewayCall(c.account, "mobile-journey-history-day", {{"monitored_object_id", "MO-403"}, {"day", "2025-10-26"}}));
    // The function itself answered 200 for this same call in the table; the 403 is found only
    // inside the body. A caller that looked at the HTTP status alone would take the refused day
    // for a day with data.
    EXPECT_EQ(refusedDay.body["ok"], false);
    EXPECT_EQ(refusedDay.body["status"], 403);

    // Nothing was forwarded for the refused callers and credentials: the fake saw no request.
    fake.clearLog();
    // These three cover a foreign company, a role without the right and a malformed key. The log
    // also records sign-ins, so an empty one shows that the server decided before it contacted
    // Eurowag at all, not merely before it asked for vehicles.
    invoke(*c.ownerB, u"eurowag-customer-api"_s, customerCall(c.account));
    invoke(*c.driver, u"eurowag-customer-api"_s, customerCall(c.account));
    invoke(*c.owner, u"eurowag-customer-api"_s, customerCall(seedAccount(seed, c.companyA, brokenKey)));
    EXPECT_TRUE(fake.requestLog().isEmpty()) << fake.requestLog().join(u", "_s).toStdString();

    // Eurowag's pressure and failures: 429 keeps its wait, 5xx is 502, a stall 504; none repeated.
    struct Fault {
        // One queued answer with the status, code and wait the relay should make of it. The stall
        // holds a valid answer back for 4 s against the relay's limit of 1500 ms, so only the
        // delay can cause its 504.
        const char* name;
        HttpAnswer answer;
        int status;
        const char* code;
        std::optional<int> retryAfter;
    };
    const Fault faults[] = {
        {"rate limited", HttpAnswer::json(Json{{"message", "slow down"}}, 429).withHeader("Retry-After", "17"), 429, "RATE_LIMITED", 17},
        {"server error", HttpAnswer::json(Json{{"message", "boom"}}, 500), 502, "EW_UPSTREAM_ERROR", std::nullopt},
        {"stall", HttpAnswer::json(Json{{"data", Json::array()}}).after(4s), 504, "EW_TIMEOUT", std::nullopt},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        fake.clearLog();
        fake.queue(u"customer/vehicles-states"_s, {f.answer});
        const Answer answer = invoke(*c.owner, u"eurowag-customer-api"_s, customerCall(c.account));
        EXPECT_EQ(answer.status, f.status);
        EXPECT_EQ(textAt(answer.body, "code"), QString::fromLatin1(f.code));
        // With a Retry-After header the wait comes back as a number, here 17. For the other faults
        // the field is expected to be null; it has to be present, since reading a const JSON
        // object with operator[] requires an existing key.
        if (f.retryAfter)
            EXPECT_EQ(answer.body["retry_after_seconds"], *f.retryAfter);
        else
            EXPECT_TRUE(answer.body["retry_after_seconds"].is_null());
        // Exactly one request per fault. A silent second try would use up the single queued
        // answer, reach the fake's normal one and hide the failure from the caller.
        EXPECT_EQ(fake.requestLog().count(u"GET customer/vehicles-states"_s), 1);
    }

    // A kept token that Eurowag stopped accepting is dropped and the sign-in made anew, once.
    fake.expireTokens();
    // Read after the tokens expire and before the call, so the difference counts only the sign-in
    // which that call causes. The caller sees a plain 200: the server renews the token and repeats
    // the request within the same call.
    const int loginsBefore = fake.logins();
    EXPECT_EQ(invoke(*c.owner, u"eurowag-customer-api"_s, customerCall(c.account)).status, 200);
    EXPECT_EQ(fake.logins(), loginsBefore + 1);

    // Trips page by limit and offset, the values encoded, never joined into the path.
    const Answer page = invoke(*c.owner, u"eurowag-customer-api"_s,
        customerCall(c.account, "trips", Json{{"monitored_object_id", "MO-100"}, {"limit", 29}, {"offset", 58}}));
    // The fake holds 60 trips for this vehicle, so offset 58 leaves two of them although the limit
    // is 29.
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body["data"].size(), 2u);
    // Joined raw into the address, this id would split into MO-100 and a separate offset
    // parameter, and trips would come back. Encoded, it stays one id that matches no vehicle,
    // hence a 200 with an empty list.
    const Answer strange = invoke(*c.owner, u"eurowag-customer-api"_s,
        customerCall(c.account, "trips", Json{{"monitored_object_id", "MO-100&offset=0"}, {"limit", 29}}));
    EXPECT_EQ(strange.status, 200);
    EXPECT_EQ(strange.body["data"].size(), 0u);
}

// Goes to the table through the REST interface with each user's own token, not through the relay
// functions. It checks which rows a role sees, which columns may be selected, and that not even
// the owner can insert, change or delete a row.
TEST(EurowagRelay, MembersReadOnlyThePlainColumnsOfTheirCompanysAccounts)
{
    world();
    Companies c;
    backend::testing::BackendClient http(testing::accountBackend());
    const auto as = [&](const QString& user) {
        return backend::testing::BackendClient::Headers{
            {"Authorization", "Bearer " + testing::accountBackend().userToken(user)}};
    };
    // Collects the ids of the returned rows. The values of an error object have no id and reading
    // one throws, so a refusal is not mistaken for an empty list. This matters for the driver, who
    // is expected to get a proper answer with no rows.
    const auto ids = [](const QByteArray& body) {
        QStringList out;
        for (const auto& row : nlohmann::json::parse(body.toStdString()))
            out.append(QString::fromStdString(row["id"].get<std::string>()));
        return out;
    };
    // The columns are named one by one because "*" would include the sealed ones, and the loop
    // below expects such a query to be refused as a whole.
    const QByteArray plain = "/rest/v1/gps_geofence_accounts?select=id,company_id,provider,label,username,is_active,created_at,updated_at";
    const auto ownRows = http.get(plain, as(c.ownerId));
    ASSERT_EQ(ownRows.status, 200) << ownRows.body.toStdString();
    EXPECT_EQ(ids(ownRows.body), QStringList{c.account});
    EXPECT_EQ(ids(http.get(plain, as(c.memberId)).body), QStringList{c.account});
    EXPECT_EQ(ids(http.get(plain, as(c.ownerBId)).body), QStringList{c.accountB});
    EXPECT_TRUE(ids(http.get(plain, as(c.driverId)).body).isEmpty());
    for (const char* secret : {"password_sealed", "api_key_sealed", "*"}) {
        SCOPED_TRACE(secret);
        const auto refused = http.get(QByteArray("/rest/v1/gps_geofence_accounts?select=") + secret, as(c.ownerId));
        EXPECT_NE(refused.status, 200);
        // Looks for the column name followed by a string value. An error message may mention the
        // column without failing this check; a returned value would fail it.
        EXPECT_FALSE(refused.body.contains("\"password_sealed\":\""));
    }
    // The row leaves out both sealed columns, so the insert cannot be refused merely for touching
    // them.
    const nlohmann::json row{{"company_id", c.companyA.toStdString()}, {"provider", "eurowag"}, {"label", "Mine"},
        {"username", "me"}};
    EXPECT_GE(http.post("/rest/v1/gps_geofence_accounts", row, as(c.ownerId)).status, 400);
    EXPECT_GE(http.patch("/rest/v1/gps_geofence_accounts?id=eq." + c.account.toUtf8(), {{"label", "Changed"}}, as(c.ownerId)).status,
        400);
    // The status is not checked, because a delete that matches no permitted row may still report
    // success. The count below is what decides: it is 1 only if the row is still there and its
    // label is still 'Fleet', which covers the patch above as well.
    http.del("/rest/v1/gps_geofence_accounts?id=eq." + c.account.toUtf8(), as(c.ownerId));
    EXPECT_EQ(c.seed.value(u"select count(*)::text from public.gps_geofence_accounts where id = $1 and label = 'Fleet'"_s,
                  nlohmann::json::array({c.account.toStdString()})),
        u"1"_s);
}

// For literals in this file only: the parsed value is dereferenced without a check, so a text that
// does not parse has no defined result.
Instant utc(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// Runs a client task to its end under the manual clock. Waits on that clock finish here without
// the test advancing it, as the one-second sleep in the route callback of the last test shows.
// Longer spans such as retry and caching times are moved with clock.advance.
template<typename T>
T drive(testing::ManualClock& clock, QCoro::Task<T> task)
{
    return testing::driveOnClock(clock, std::move(task), 100ms);
}

// Takes one client through its states in order: unbound, bound but not signed in, signed in. Each
// state has its own kind of error, and the checks would mean something else if the steps were
// swapped.
TEST(EurowagClient, SignsInThroughTheServerAndListsVehiclesWithDriverAndTachoState)
{
    world();
    Companies c;
    testing::ManualClock clock(utc("2025-10-27T10:00:00Z"));
    ServiceGpsProviderClientFactory factory({}, clock, &c.owner->functions());
    std::unique_ptr<GpsProviderClient> made = factory.create(GpsProvider::eurowag);
    // The factory returns the general client type, while bindAccount and callCustomerApi are
    // reached through the Eurowag one. The unique_ptr keeps ownership; the cast pointer is valid
    // only as long as it lives.
    auto* client = dynamic_cast<EurowagClient*>(made.get());
    ASSERT_NE(client, nullptr);
    // An id that is not in the backend's form is refused at once with ArgumentError and is not
    // kept: the next call still finds no bound account and throws StateError.
    EXPECT_THROW(client->bindAccount(u"acc-1"_s, u"Fleet"_s), ArgumentError);
    EXPECT_THROW(drive(clock, client->callCustomerApi(u"vehicles-states"_s)), StateError);
    // Surrounding blanks are removed but the upper case is kept, and the vehicles later carry the
    // id in that form. The sign-in below succeeds with it, so the server finds the row whatever
    // the case of the letters.
    client->bindAccount(u"  "_s + c.account.toUpper() + u" "_s, u"Fleet"_s);
    EXPECT_EQ(client->accountId(), c.account.toUpper());
    EXPECT_THROW(drive(clock, client->fetchVehicles()), GpsClientError);

    // Both arguments are empty because the client never holds the credentials: the server takes
    // them from the stored row. Signing in therefore tests the stored login and not anything typed
    // by the user.
    ASSERT_TRUE(drive(clock, client->login(QString(), QString())));
    EXPECT_TRUE(client->isSignedIn());
    EXPECT_FALSE(client->lastErrorText());
    const QList<GpsVehicle> vehicles = drive(clock, client->fetchVehicles());
    ASSERT_EQ(vehicles.size(), 2);
    const GpsVehicle& truck = vehicles[0];
    EXPECT_EQ(truck.id, u"MO-100"_s);
    EXPECT_EQ(truck.plate, u"CA1111AA"_s);
    EXPECT_EQ(truck.accountId, c.account.toUpper());
    EXPECT_EQ(truck.driver, u"Ivan Petrov"_s);
    EXPECT_EQ(truck.ignition, true);
    EXPECT_DOUBLE_EQ(*truck.odometerKm, 1234567.0);
    EXPECT_EQ(truck.tachoCddt, u"3:30"_s);
    ASSERT_TRUE(truck.telemetry);
    EXPECT_DOUBLE_EQ(*truck.telemetry->fuelLevelPercent, 50.0);
    EXPECT_DOUBLE_EQ(*truck.telemetry->fuelLevelLitres, 350.0);
    EXPECT_EQ(truck.telemetry->country->code, u"BG"_s);
    ASSERT_EQ(truck.telemetry->drivers.size(), 1);
    const GpsDriverTachoState& tacho = truck.telemetry->drivers[0];
    EXPECT_EQ(tacho.tachoSource, u"Eurowag"_s);
    // The card number is passed on exactly as delivered, with its blank, dashes and lower case.
    EXPECT_EQ(tacho.cardNumber, u"bg 1234-5678-9012"_s);
    EXPECT_EQ(tacho.remainingTimes->dayRemainingMinutes, 330);
    EXPECT_EQ(tacho.activityDurations.first().duration, u"3:30"_s);
    EXPECT_EQ(vehicles[1].name, u"Reserve truck"_s);
    EXPECT_EQ(vehicles[1].ignition, false);
    EXPECT_DOUBLE_EQ(*vehicles[1].odometerKm, 1500.0);

    // A 429 reaches the caller with its wait, as the live refresh backs off on it.
    world().fake.queue(u"customer/vehicles-states"_s, {HttpAnswer::json(Json::object(), 429).withHeader("Retry-After", "30")});
    try {
        drive(clock, client->fetchVehicles());
        ADD_FAILURE() << "the refusal passed";
    } catch (const EurowagRequestException& refused) {
        EXPECT_EQ(refused.status(), 429);
        EXPECT_EQ(refused.errorCode(), u"RATE_LIMITED"_s);
        EXPECT_EQ(refused.retryAfter(), std::chrono::milliseconds(30s));
    }

    // Each refused sign-in keeps its own text, and never a secret.
    struct Refusal {
        const char* name;
        StoredLogin login;
        const char* text;
    };
    StoredLogin wrongPassword;
    wrongPassword.password = u"guess"_s;
    StoredLogin wrongKey;
    wrongKey.apiKey = u"old-key"_s;
    StoredLogin noKey;
    noKey.apiKey.reset();
    StoredLogin noPassword;
    noPassword.password.reset();
    const Refusal refusals[] = {
        {"wrong password", wrongPassword, "Eurowag rejected the saved username or password."},
        {"refused key", wrongKey,
            "Eurowag accepted the login but rejected the Customer API key. Check that the key is active and linked to this "
            "Telematics fleet."},
        {"no key", noKey, "The Eurowag Customer API key is missing or invalid."},
        {"no password", noPassword, "The saved Eurowag username or password is missing."},
    };
    // A new client for each row, so that neither a sign-in nor an error text from the previous one
    // can satisfy the checks. A refused login returns false instead of throwing, and the reason is
    // read from lastErrorText.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EurowagClient other(c.owner->functions(), clock);
        other.bindAccount(seedAccount(c.seed, c.companyA, r.login), u"Other"_s);
        EXPECT_FALSE(drive(clock, other.login(QString(), QString())));
        EXPECT_FALSE(other.isSignedIn());
        EXPECT_EQ(other.lastErrorText(), QString::fromLatin1(r.text));
    }
    // The account belongs to company B while the signed-in user belongs to A. The server answers
    // as if the account were unknown, for which the client has no text of its own, so the general
    // one appears and names only the kind of error.
    EurowagClient foreign(c.owner->functions(), clock);
    foreign.bindAccount(c.accountB, u"B"_s);
    EXPECT_FALSE(drive(clock, foreign.login(QString(), QString())));
    EXPECT_EQ(foreign.lastErrorText(), u"Eurowag backend connection failed (EurowagApiError). Please retry."_s);
}

// Declared here because the next test uses it before its definition further down.
int gatewayCallsTo(const char* endpoint);

// Follows the enrichment of one selected vehicle: the full answer first, then a refused score with
// its waiting time, then a driver without any identity. The last two work on copies of the fetched
// vehicle, so each starts from the same data.
TEST(EurowagClient, TheSelectedVehiclesDriverGetsWorkTimeTodaysActivitiesAndAScore)
{
    EurowagFake& fake = world().fake;
    Companies c;
    testing::ManualClock clock(utc("2025-10-27T10:00:00Z"));
    // The fake has a time of its own, apart from the client's manual clock. Both must show the
    // same moment, or "today" would be a different day on the two sides.
    fake.setNow(QDateTime(QDate(2025, 10, 27), QTime(10, 0), Qt::UTC));
    EurowagClient client(c.owner->functions(), clock);
    client.bindAccount(c.account, u"Fleet"_s);
    ASSERT_TRUE(drive(clock, client.login(QString(), QString())));
    const GpsVehicle truck = drive(clock, client.fetchVehicles()).first();

    fake.clearLog();
    const GpsVehicle enriched = drive(clock, client.enrichVehicleDetails(truck));
    const GpsDriverTachoState& driver = enriched.telemetry->drivers.first();
    EXPECT_EQ(driver.workTimeStatus, GpsTelemetryFeatureStatus::available);
    // The figures fit together: a norm of 540 minutes less the 3:30 (210 minutes) of driving
    // listed below leaves 330.
    EXPECT_EQ(driver.remainingTimes->dayRemainingMinutes, 330);
    EXPECT_EQ(driver.remainingTimes->dayNormMinutes, 540);
    EXPECT_EQ(driver.activity, u"driving"_s);
    EXPECT_EQ(driver.scoreStatus, GpsTelemetryFeatureStatus::available);
    ASSERT_TRUE(driver.score);
    EXPECT_EQ(driver.score->overall, 88.5);
    EXPECT_EQ(driver.score->eco, 77.0);
    EXPECT_EQ(driver.score->rank, 3);
    EXPECT_FALSE(driver.workTimeStale);
    QStringList durations;
    for (const GpsActivityDuration& d : driver.activityDurations)
        durations.append(d.key + u'=' + d.duration);
    // The comparison includes the order, and the two activities without any time are expected as
    // 0:00 entries rather than left out.
    EXPECT_EQ(durations, (QStringList{u"api_drive=3:30"_s, u"api_work=0:30"_s, u"api_break=0:00"_s, u"api_rest=0:00"_s}));
    // The work-time driver was found by card in the directory.
    bool askedForTheWorkTimeDriver = false;
    // Requests without a driverId count as an empty text here, so they neither match nor throw.
    for (const Json& body : fake.gatewayBodies())
        askedForTheWorkTimeDriver = askedForTheWorkTimeDriver || body.value("driverId", std::string()) == "WT-1";
    EXPECT_TRUE(askedForTheWorkTimeDriver);

    // A refused card: not entitled, and no score request again for 900 s.
    GpsVehicle refusedCard = truck;
    refusedCard.telemetry->drivers[0].cardNumber = QString::fromLatin1(EurowagFake::kRefusedCard);
    fake.clearLog();
    EXPECT_EQ(drive(clock, client.enrichVehicleDetails(refusedCard)).telemetry->drivers.first().scoreStatus,
        GpsTelemetryFeatureStatus::notEntitled);
    EXPECT_EQ(gatewayCallsTo("driver-behavior-perfect-drive-score"), 1);
    // 600 s is still inside the 900 s hold. The status must stay notEntitled although nothing is
    // sent, so it has to come from what the client remembered of the first refusal.
    clock.advance(600s);
    fake.clearLog();
    EXPECT_EQ(drive(clock, client.enrichVehicleDetails(refusedCard)).telemetry->drivers.first().scoreStatus,
        GpsTelemetryFeatureStatus::notEntitled);
    EXPECT_EQ(gatewayCallsTo("driver-behavior-perfect-drive-score"), 0);

    // Without a driver id nothing is asked: no card -> noDriverCard, work time noData.
    GpsVehicle anonymous = truck;
    anonymous.telemetry->drivers[0].driverId.reset();
    anonymous.telemetry->drivers[0].cardNumber.reset();
    fake.clearLog();
    const GpsDriverTachoState bare = drive(clock, client.enrichVehicleDetails(anonymous)).telemetry->drivers.first();
    EXPECT_EQ(bare.scoreStatus, GpsTelemetryFeatureStatus::noDriverCard);
    EXPECT_EQ(bare.workTimeStatus, GpsTelemetryFeatureStatus::noData);
    EXPECT_TRUE(fake.gatewayBodies().isEmpty());
}

// Uses the registry as the app does, with its store kept in memory, and moves one account through
// refused, connected, waiting and paused. Each stage relies on the one before: the account must be
// connected before a failing refresh can set its back-off.
TEST(EurowagAccounts, TheRegistrySignsInThroughTheServerAndBacksOffOnRefusals)
{
    EurowagFake& fake = world().fake;
    Companies c;
    testing::ManualClock clock(utc("2025-10-27T10:00:00Z"));
    fake.setNow(QDateTime(QDate(2025, 10, 27), QTime(10, 0), Qt::UTC));
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    auto factory = std::make_shared<ServiceGpsProviderClientFactory>(GpsServiceSettings{}, clock, &c.owner->functions());
    ScopedGpsAccountRegistry registry(std::make_unique<GpsCredentialStore>(u"company_a.user_o"_s, [] { return true; },
                                          preferences.factory(), secrets, clock),
        factory, clock, [] { return 1.0; }, GpsPlaceLabeller());
    // Describes the account without any secret; connectAccount gets an empty password as well,
    // because the server holds the stored one. The id is what links this entry to the backend's
    // row.
    const auto eurowagAccount = [](const QString& id) {
        GpsAccount a;
        a.id = id;
        a.provider = GpsProvider::eurowag;
        a.username = QString::fromLatin1(EurowagFake::kUser);
        a.label = u"Eurowag fleet"_s;
        a.isEnabled = true;
        return a;
    };
    // A Eurowag account the backend never stored is refused before anything is sent.
    EXPECT_FALSE(drive(clock, registry.connectAccount(eurowagAccount(u"ew-local"_s), QString(), true)));
    EXPECT_EQ(registry.providerErrorFor(GpsProvider::eurowag),
        u"Eurowag requires a provisioned account. Connect it through the Eurowag account connection flow first."_s);
    StoredLogin wrongPassword;
    wrongPassword.password = u"guess"_s;
    EXPECT_FALSE(drive(clock, registry.connectAccount(eurowagAccount(seedAccount(c.seed, c.companyA, wrongPassword)), QString(), true)));
    EXPECT_EQ(registry.providerErrorFor(GpsProvider::eurowag), u"Eurowag rejected the saved username or password."_s);

    ASSERT_TRUE(drive(clock, registry.connectAccount(eurowagAccount(c.account), QString(), true)));
    EXPECT_FALSE(registry.providerErrorFor(GpsProvider::eurowag));
    // The key joins provider, account id and vehicle id with bars. Passing it to loadAllVehicles
    // picks the vehicle whose driver details are loaded too, which is why the score of the first
    // one is available.
    const QString selected = u"eurowag|"_s + c.account + u"|MO-100"_s;
    const LiveVehiclesResult live = drive(clock, registry.loadAllVehicles(true, selected));
    EXPECT_TRUE(live.accountErrors.isEmpty());
    ASSERT_EQ(live.vehicles.size(), 2);
    EXPECT_EQ(live.vehicles[0].key(), selected);
    EXPECT_EQ(live.vehicles[0].telemetry->drivers[0].scoreStatus, GpsTelemetryFeatureStatus::available);
    EXPECT_EQ(live.vehicles[1].telemetry->drivers.size(), 0);
    const QList<GpsHistoryPoint> track = drive(clock,
        registry.history(c.account, u"MO-100"_s, utc("2025-10-26T00:00:00Z"), utc("2025-10-26T23:00:00Z")));
    EXPECT_FALSE(track.isEmpty());

    // A 429 waits its Retry-After; a 401 pauses the account until it is connected again.
    fake.queue(u"customer/vehicles-states"_s, {HttpAnswer::json(Json::object(), 429).withHeader("Retry-After", "45")});
    const LiveVehiclesResult limited = drive(clock, registry.loadAllVehicles(true, std::nullopt));
    EXPECT_EQ(limited.accountErrors.size(), 1);
    const std::optional<VehicleFailureBackoff> wait = registry.vehicleBackoff(c.account);
    ASSERT_TRUE(wait);
    EXPECT_FALSE(wait->reconnectRequired);
    // The exact comparison works because the wait is counted from the manual clock: 45 s from the
    // header, added to the moment of the refusal.
    EXPECT_EQ(wait->nextRetryAt, clock.now().addSecs(45));
    fake.clearLog();
    // With false as its first argument the load respects the running wait and sends no vehicle
    // request. The load after the token expiry passes true, and must reach Eurowag although the 45
    // s have not been advanced.
    drive(clock, registry.loadAllVehicles(false, std::nullopt));
    EXPECT_EQ(fake.requestLog().count(u"GET customer/vehicles-states"_s), 0);

    // Both steps are needed. With a token still accepted the server would not sign in and the
    // queued 401 would stay unused; with expired tokens alone the new sign-in would simply
    // succeed.
    fake.expireTokens();
    fake.queue(u"auth/login"_s, {HttpAnswer::json(Json{{"message", "no"}}, 401)});
    drive(clock, registry.loadAllVehicles(true, std::nullopt));
    const std::optional<VehicleFailureBackoff> paused = registry.vehicleBackoff(c.account);
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused->reconnectRequired);
    EXPECT_TRUE(paused->message.endsWith(u" Automatic refresh is paused until reconnect."_s));
    // An hour is far beyond the earlier 45 s, so only the demand to reconnect can still hold the
    // account back. The whole log must be empty, which rules out a new sign-in attempt too.
    clock.advance(std::chrono::hours(1));
    fake.clearLog();
    drive(clock, registry.loadAllVehicles(false, std::nullopt));
    EXPECT_TRUE(fake.requestLog().isEmpty());
}

// Counts the whole log lines "POST gateway/<endpoint>" since the last clearLog; a caller that does
// not clear the log first also counts earlier calls.
int gatewayCallsTo(const char* endpoint)
{
    int n = 0;
    for (const QString& line : world().fake.requestLog())
        n += line == u"POST gateway/"_s + QLatin1String(endpoint) ? 1 : 0;
    return n;
}

// One client goes through the sources in turn, and the order is part of the test. The refused day
// switches this client away from journey days for good, so the range made of journey days has to
// come first and the August range relies on the switch.
TEST(EurowagClient, BuildsHistoryFromJourneyDaysThenTheRouteTailThenTripsWithComputedRoads)
{
    EurowagFake& fake = world().fake;
    Companies c;
    testing::ManualClock clock(utc("2025-10-29T12:00:00Z"));
    fake.setNow(QDateTime(QDate(2025, 10, 29), QTime(12, 0), Qt::UTC));
    int routesRunning = 0;
    int mostRoutesAtOnce = 0;
    int routeCalls = 0;
    // Stands in for the road calculation and returns start, midpoint and end. The sleep keeps each
    // call open for a second of clock time; without it every call would finish before the next
    // began and mostRoutesAtOnce could not rise above 1. The counters are captured by reference
    // and must outlive every running call.
    EurowagRouteCallback route = [&](LatLng from, LatLng to, Instant) -> QCoro::Task<QList<LatLng>> {
        ++routeCalls;
        mostRoutesAtOnce = std::max(mostRoutesAtOnce, ++routesRunning);
        co_await clock.sleep(1s);
        --routesRunning;
        co_return QList<LatLng>{from, LatLng{(from.latitude + to.latitude) / 2, (from.longitude + to.longitude) / 2}, to};
    };
    EurowagClient client(c.owner->functions(), clock, route);
    client.bindAccount(c.account, u"Fleet"_s);
    ASSERT_TRUE(drive(clock, client.login(QString(), QString())));

    // Journey days across the October clock change: three Amsterdam days, three day requests.
    fake.clearLog();
    QList<GpsHistoryProgress> events;
    GpsHistoryListening listening;
    listening.onProgress = [&](const GpsHistoryProgress& e) { events.append(e); };
    // The range runs from midnight of 25 October in Amsterdam (22:00 UTC, two hours ahead) to the
    // last second of the 27th (22:59:59 UTC, one hour ahead). It lasts 73 hours, as the 26th has
    // 25 of them; cutting it into blocks of 24 hours would produce a fourth, false day.
    const GpsHistoryProgress days = drive(clock,
        client.streamHistory(GpsHistoryQuery{u"MO-100"_s, utc("2025-10-24T22:00:00Z"), utc("2025-10-27T22:59:59Z")}, listening));
    EXPECT_EQ(gatewayCallsTo("mobile-journey-history-day"), 3);
    QStringList asked;
    for (const Json& body : fake.gatewayBodies())
        asked.append(QString::fromStdString(body.value("day", std::string())));
    // Sorted before comparing, so the test fixes which days are asked for and not the order of the
    // requests.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{u"2025-10-25"_s, u"2025-10-26"_s, u"2025-10-27"_s}));
    EXPECT_TRUE(days.isComplete);
    ASSERT_EQ(events.size(), 1);
    // Two journeys of 21 points a day; a stop marker after each journey but the day's last, and
    // one before each following day.
    EXPECT_EQ(days.points.size(), 3 * 42 + 3 + 2);
    EXPECT_EQ(days.points.first().happens, utc("2025-10-25T05:00:00Z"));
    EXPECT_EQ(days.points.first().address, u"Sofia, BG"_s);
    EXPECT_TRUE(std::is_sorted(days.points.cbegin(), days.points.cend(),
        [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens < b.happens; }));
    // The days are Amsterdam's: after the clock change the day's seventh hour is 06:00 UTC.
    const auto startsAt = [&](const char* iso) {
        return std::any_of(days.points.cbegin(), days.points.cend(), [&](const GpsHistoryPoint& p) { return p.happens == utc(iso); });
    };
    // Journeys start seven hours after local midnight. The 26th begins at 22:00 UTC, which gives
    // 05:00; the 27th begins at 23:00 UTC, which gives 06:00. A fixed offset would get one of the
    // two wrong.
    EXPECT_TRUE(startsAt("2025-10-26T05:00:00Z"));
    EXPECT_TRUE(startsAt("2025-10-27T06:00:00Z"));
    // A repeat within 300 s for past days asks nothing again.
    fake.clearLog();
    drive(clock, client.streamHistory(GpsHistoryQuery{u"MO-100"_s, utc("2025-10-24T22:00:00Z"), utc("2025-10-27T22:59:59Z")}, {}));
    EXPECT_EQ(gatewayCallsTo("mobile-journey-history-day"), 0);

    // A refused day stops the days and sends this client to the route tail from then on.
    fake.clearLog();
    // A range of ten hours, asked for as the time frame twelveHours. Counted back from noon that
    // frame begins at 00:00, yet the result has to begin at 02:00, the start of the requested
    // range; 600 points over ten hours are one a minute.
    const GpsHistoryProgress tail = drive(clock,
        client.streamHistory(GpsHistoryQuery{u"MO-403"_s, utc("2025-10-29T02:00:00Z"), utc("2025-10-29T12:00:00Z")}, {}));
    EXPECT_EQ(gatewayCallsTo("mobile-journey-history-day"), 1);
    EXPECT_EQ(gatewayCallsTo("livemap-route-tail"), 1);
    EXPECT_EQ(fake.gatewayBodies().last()["params"]["timeFrame"], "twelveHours");
    EXPECT_EQ(tail.points.size(), 600);
    EXPECT_EQ(tail.points.first().happens, utc("2025-10-29T02:00:00Z"));
    fake.clearLog();
    drive(clock, client.streamHistory(GpsHistoryQuery{u"MO-403"_s, utc("2025-10-29T02:00:00Z"), utc("2025-10-29T12:00:00Z")}, {}));
    EXPECT_EQ(gatewayCallsTo("mobile-journey-history-day"), 0);

    // Older ranges: route tail and trips; every trip without a line gets a computed road, never
    // more than three at once, each with its progress event.
    events.clear();
    const GpsHistoryProgress trips = drive(clock,
        client.streamHistory(GpsHistoryQuery{u"MO-500"_s, utc("2025-08-01T00:00:00Z"), utc("2025-08-05T23:59:59Z")}, listening));
    EXPECT_EQ(routeCalls, 5);
    EXPECT_EQ(mostRoutesAtOnce, 3);
    // One event before any road is ready, at 0 of 5, then one for each of the five finished roads.
    // The first event lets a caller show the trips at once, while isComplete stays false until the
    // roads are done.
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events.first().completedChunks, 0);
    EXPECT_EQ(events.first().totalChunks, 5);
    EXPECT_FALSE(events.first().isComplete);
    EXPECT_EQ(events.last().completedChunks, 5);
    EXPECT_TRUE(trips.isComplete);
    // Three points along each road, a stop marker between trips.
    EXPECT_EQ(trips.points.size(), 5 * 3 + 4);
    EXPECT_FALSE(trips.points[1].routeBreakBefore);
    // The midpoint of the first road gets an interpolated odometer: the trip starts at 100000 and
    // is 150 km long, so half way it reads 100075.
    EXPECT_DOUBLE_EQ(*trips.points[1].cbKmmeter, 100075.0);

    // The trips' fuel and odometer: 45 litres per 150 km.
    const std::optional<GpsFuelSummary> fuel
        = drive(clock, client.fuelSummary(u"MO-100"_s, utc("2025-08-01T00:00:00Z"), utc("2025-08-10T23:59:59Z")));
    ASSERT_TRUE(fuel);
    // Ten days with one trip of 150 km each make 1500 km, and 45 / 150 * 100 gives 30 litres per
    // 100 km. The odometer below spans the same distance, from 100000 to 101500.
    EXPECT_DOUBLE_EQ(fuel->consumptionLPer100, 30.0);
    EXPECT_DOUBLE_EQ(fuel->distanceKm, 1500.0);
    EXPECT_EQ(fuel->source, u"eurowag_trips"_s);
    const std::optional<GpsOdometerSummary> odometer
        = drive(clock, client.odometerSummary(u"MO-100"_s, utc("2025-08-01T00:00:00Z"), utc("2025-08-10T23:59:59Z")));
    ASSERT_TRUE(odometer);
    EXPECT_DOUBLE_EQ(odometer->startKm, 100000.0);
    EXPECT_DOUBLE_EQ(odometer->endKm, 101500.0);
    // All 60 trips come in pages of 29 (29, 29, 2).
    fake.clearLog();
    const QList<Json> all = drive(clock, client.requestCustomerTrips(u"MO-100"_s, utc("2025-07-01T00:00:00Z"),
        utc("2025-10-01T00:00:00Z")));
    EXPECT_EQ(all.size(), 60);
    // The third page has fewer than 29 trips and so ends the paging without a fourth request. The
    // log holds nothing else, which also shows that no new sign-in was needed.
    EXPECT_EQ(fake.requestLog().size(), 3);
}

} // namespace
} // namespace quorvane
