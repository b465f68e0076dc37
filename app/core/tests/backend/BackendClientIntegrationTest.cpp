// The backend client against the real local backend: the whole chain, auth flows, the query
// builder on a table of its own (fixtures/migrations), procedures, realtime, storage, functions
// and the refresh of an expired session.
#include "core/backend/AppErrorReporter.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/StorageClient.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/tests/backend/FakePhoenixServer.h"
#include "core/tests/backend/TestPrinters.h"
#include "standin/StandinHooks.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using testing::runTask;
using testing::waitUntil;

const QString kPassword = QStringLiteral("Correct-Horse-Battery-9");

BackendHarness& harness()
{
    // The lambda runs once, on first use, and later calls return the same harness. The options
    // therefore take effect at that first call, and the extra migration directory has to be set
    // there for client_notes to exist.
    static BackendHarness& instance = []() -> BackendHarness& {
        BackendHarness::Options options;
        options.extraMigrationDirs = {QDir(quorvane::testing::sourceDir())
                                          .filePath(QStringLiteral("app/core/tests/backend/fixtures/migrations"))};
        return BackendHarness::shared(options);
    }();
    return instance;
}

// One application's worth of backend access: monitor, chain and client.
struct ClientStack {
    // The probe reads config, so config has to be declared, and thereby initialised, before the
    // monitor. Tests that control time pass a ManualClock, which then reaches probe, monitor,
    // chain and client alike.
    explicit ClientStack(Clock& clock = testing::systemClock())
        : config{QUrl(harness().baseUrl()), QString::fromLatin1(harness().anonKey())}
        , monitor(std::make_shared<ConnectionProbe>(config.url, config.anonKey, clock), clock)
    {
        // The chain is given a pointer to the monitor. The client that owns the chain is declared
        // last and so destroyed first, before the monitor goes away.
        client = std::make_unique<BackendClient>(config, buildBackendHttpClient(&monitor, clock), clock);
    }

    BackendConfig config;
    ConnectionMonitor monitor;
    std::unique_ptr<BackendClient> client;
};

class BackendClientIntegrationTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the harness is shared and not set up
    // per test.
    static void SetUpTestSuite() { StandinHooks(harness()).relaxAuth(); }

    // A confirmed user of its own, signed in on `stack`.
    QString signInNewUser(ClientStack& stack, const QString& tag)
    {
        // The address is unique because the users of all these tests live in one backend. It is
        // kept in the fixture so that a test can sign the same user in again, on another stack or
        // after a sign-out.
        email = StandinHooks::uniqueEmail(tag);
        hooks.createUser(email, kPassword);
        const AuthSession session = runTask(stack.client->auth().signInWithPassword(email, kPassword));
        return session.user.id;
    }

    StandinHooks hooks{harness()};
    ClientStack stack;
    // Shorthand for the fixture's own stack. A test with a second stack has to go through that
    // one's client, or its requests run on the system clock.
    BackendClient& client = *stack.client;
    QString email;
};

TEST_F(BackendClientIntegrationTest, SignUpConfirmAndSignIn)
{
    email = StandinHooks::uniqueEmail("client-sign-up");
    const AuthSignUpResult signUp = runTask(
        client.auth().signUp(email, kPassword, {{"first_name", "Ana"}, {"last_name", "Petrova"}}));
    EXPECT_FALSE(signUp.session);
    ASSERT_TRUE(signUp.user);
    EXPECT_FALSE(signUp.user->id.isEmpty());

    try {
        runTask(client.auth().signInWithPassword(email, kPassword));
        FAIL() << "an unconfirmed address must not sign in";
    } catch (const AuthException& error) {
        // The password is right, so the refusal has to name the unconfirmed address as its cause.
        EXPECT_EQ(error.errorCode(), "email_not_confirmed");
    }
    runTask(client.auth().resend("signup", email));

    const QString link = hooks.lastLink(email);
    ASSERT_FALSE(link.isEmpty());
    // Opening the mailed link confirms the address. The hooks' client does it, as a browser
    // outside the app would, and a status below 400 accepts a page as well as a redirect.
    const auto opened = hooks.client()->get(StandinHooks::targetOf(link));
    EXPECT_LT(opened.status, 400) << opened.body.constData();

    // Connected only now, after the refused sign-in, so the list must come to exactly one
    // signedIn.
    QList<AuthChangeEvent> events;
    QObject::connect(&client.auth(), &AuthClient::authStateChanged,
        [&](AuthChangeEvent event, const auto&) { events.append(event); });
    const AuthSession session = runTask(client.auth().signInWithPassword(email, kPassword));
    EXPECT_EQ(session.user.id, signUp.user->id);
    EXPECT_EQ(session.user.metadataText("first_name"), "Ana");
    EXPECT_EQ(session.user.metadataText("last_name"), "Petrova");
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::signedIn});
    EXPECT_EQ(runTask(client.auth().getUser()).email, email);

    // Copied before the sign-out, which leaves no current session to read it from, so that the
    // token can be tried on the server afterwards.
    const QString refreshToken = session.refreshToken;
    runTask(client.auth().signOut());
    EXPECT_FALSE(client.auth().currentSession());
    // The session is revoked on the server too.
    EXPECT_EQ(hooks.refreshGrant(refreshToken).status, 400);
}

TEST_F(BackendClientIntegrationTest, ReadsAndWritesATableThroughTheBuilder)
{
    // The table is shared with other tests, some of which leave rows behind. The exact counts
    // below hold because this user is new and sees no rows of others.
    const QString userId = signInNewUser(stack, "client-rest");
    // Holds characters that mean something in a query string (& + % #) and others that mean
    // something in a filter list (comma, quotes, parentheses). An escaping mistake in the builder
    // changes the text or finds no row.
    const QString awkward = QStringLiteral("alpha & omega + 100% #1, \"quoted\" (x)");

    // single() makes the answer one object instead of a list. owner_id is not sent, yet it comes
    // back as the signed-in user's id.
    const Json first = runTask(client.from("client_notes")
                                   .insert({{"body", awkward.toStdString()}, {"tags", {"red", "two words"}}, {"rank", 2}})
                                   .select("id, body, tags, rank, owner_id")
                                   .single()
                                   .execute());
    ASSERT_TRUE(first.is_object()) << first.dump();
    EXPECT_EQ(first["body"], awkward.toStdString());
    EXPECT_EQ(first["owner_id"], userId.toStdString());
    const QString firstId = first["id"].get<QString>();

    // With these rows the ranks are 2, 1, null and 3 in order of insertion. The null is needed for
    // the null filter and the ordering below.
    const Json inserted = runTask(client.from("client_notes")
                                      .insert(Json::array({{{"body", "beta"}, {"rank", 1}},
                                          {{"body", "gamma"}, {"rank", nullptr}}, {{"body", "alpha two"}, {"rank", 3}}}))
                                      .select("body")
                                      .execute());
    EXPECT_EQ(inserted, Json::parse(R"([{"body":"beta"},{"body":"gamma"},{"body":"alpha two"}])"));

    EXPECT_EQ(runTask(client.from("client_notes").select("id").eq("body", awkward).execute()),
        Json::array({{{"id", firstId.toStdString()}}}));
    // Inside a list the comma of the awkward text would split it into several values if it were
    // not quoted, and one row would be found instead of two.
    EXPECT_EQ(runTask(client.from("client_notes").select("body").in("body", {awkward, "beta"}).order("body").execute()).size(), 2u);
    EXPECT_EQ(runTask(client.from("client_notes").select("body").contains("tags", Json::array({"two words"})).execute()).size(), 1u);
    // The pattern matches both alpha rows whatever their case, and the null test adds gamma; beta
    // meets neither condition. Ranked downwards that gives 3, 2, null. PostgreSQL puts nulls first
    // in a descending order, so nullsLast() is what moves gamma to the end.
    EXPECT_EQ(runTask(client.from("client_notes")
                          .select("body")
                          .anyOf({RestCondition::ilike("body", "ALPHA%"), RestCondition::isNull("rank")})
                          .order("rank", RestOrder::desc().nullsLast())
                          .execute()),
        Json::parse(QStringLiteral(R"([{"body":"alpha two"},{"body":%1},{"body":"gamma"}])")
                        .arg(QString::fromStdString(Json(awkward.toStdString()).dump()))
                        .toStdString()));
    EXPECT_EQ(runTask(client.from("client_notes").countRows()), 4);
    // Both ends of the range count and start from zero, so 1 to 2 is the second and third row. The
    // count covers all four matching rows, not the page.
    const RestResult page = runTask(client.from("client_notes").select("body").order("body").range(1, 2).count().executeResult());
    EXPECT_EQ(page.data.size(), 2u);
    EXPECT_EQ(page.count, 4);

    // No row is a null for maybeSingle() but an error for single(), so the choice between them
    // decides whether a caller has to catch something.
    EXPECT_TRUE(runTask(client.from("client_notes").select().eq("body", "none").maybeSingle().execute()).is_null());
    try {
        runTask(client.from("client_notes").select().eq("body", "none").single().execute());
        FAIL() << "an exact read of no row must fail";
    } catch (const BackendException& error) {
        EXPECT_TRUE(isNoRowError(error));
        EXPECT_EQ(error.httpStatus(), 406);
    }

    const Json updated = runTask(
        client.from("client_notes").update({{"rank", 9}}).eq("id", firstId).select("rank").single().execute());
    EXPECT_EQ(updated, Json::parse(R"({"rank":9})"));
    // The id exists already, so the upsert becomes an update of the columns sent. rank was not
    // sent and keeps the 9 from the update before.
    const Json merged = runTask(client.from("client_notes")
                                    .upsert({{"id", firstId.toStdString()}, {"body", "merged"}}, "id")
                                    .select("body, rank")
                                    .single()
                                    .execute());
    EXPECT_EQ(merged, Json::parse(R"({"body":"merged","rank":9})"));
    // With ignoreDuplicates the existing row stays untouched and is not returned, hence the empty
    // list. The delete that follows proves it, because it still finds the body "merged".
    const Json ignored = runTask(client.from("client_notes")
                                     .upsert({{"id", firstId.toStdString()}, {"body", "ignored"}}, "id",
                                         RestResolution::ignoreDuplicates)
                                     .select("body")
                                     .execute());
    EXPECT_EQ(ignored, Json::array());
    const Json removed = runTask(client.from("client_notes").remove().eq("body", "merged").select("id").execute());
    EXPECT_EQ(removed, Json::array({{{"id", firstId.toStdString()}}}));

    try {
        runTask(client.from("client_notes").select("nope").execute());
        FAIL() << "an unknown column must fail";
    } catch (const BackendException& error) {
        EXPECT_TRUE(isMissingColumnError(error, "client_notes", {"nope"})) << error.code().toStdString() << " "
                                                                           << error.message().toStdString();
    }
    try {
        runTask(client.from("no_such_table").select().execute());
        FAIL() << "an unknown table must fail";
    } catch (const BackendException& error) {
        EXPECT_TRUE(isMissingTableError(error, QString("no_such_table"))) << error.message().toStdString();
    }
    // The errors above were answers of a server that was reached, so they must not count as a lost
    // connection.
    EXPECT_EQ(stack.monitor.snapshot().status, AppConnectionStatus::connected);
}

TEST_F(BackendClientIntegrationTest, CallsProceduresAndReportsMissingOnes)
{
    signInNewUser(stack, "client-rpc");
    runTask(client.from("client_notes").insert(Json::array({{{"body", "alpha 1"}}, {{"body", "alpha 2"}}, {{"body", "beta"}}})).execute());
    // Two of the three bodies begin with "alpha"; the third shows that the prefix is applied.
    EXPECT_EQ(runTask(client.rpc("client_note_count", {{"p_prefix", "alpha"}}).execute()), Json(2));
    try {
        // The same arguments with another name, so the name alone is what the server cannot find.
        runTask(client.rpc("client_note_count_v2", {{"p_prefix", "alpha"}}).execute());
        FAIL() << "a missing procedure must fail";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), "PGRST202");
        EXPECT_EQ(error.httpStatus(), 404);
        EXPECT_TRUE(isMissingProcedureError(error, "client_note_count_v2"));
    }
    try {
        // Functions report through an exception type of their own, whose code is read from the
        // JSON body of the answer.
        runTask(client.functions().invoke("no-such-function"));
        FAIL() << "an unknown function must fail";
    } catch (const FunctionException& error) {
        EXPECT_EQ(error.httpStatus(), 404);
        EXPECT_EQ(error.body().value("code", std::string()), "NOT_FOUND");
    }
}

TEST_F(BackendClientIntegrationTest, ADiagnosticEventIsStoredOnceWithoutTheErrorsText)
{
    const QString userId = signInNewUser(stack, "client-diagnostics");
    AppErrorReporter reporter(testing::systemClock());
    // Asked for the user when needed, not when set. The lambda dereferences currentUser(), so it
    // must not run without a session.
    reporter.setCurrentUserSource([this] { return std::optional<QString>(client.auth().currentUser()->id); });
    reporter.setDeliverySink([this](Json event) { return recordAppDiagnostic(client, std::move(event)); });
    // The code 23505 is PostgreSQL's unique violation and is expected to become the category
    // "conflict". The message names an invoice and a customer, and nothing of it may show up in
    // the stored event.
    const auto id = runTask(reporter.report(
        std::make_exception_ptr(BackendException("23505", "duplicate invoice 2025030001 for Acme Ltd")),
        "finance_reports", "generate_finance_report"));
    ASSERT_TRUE(id);
    ASSERT_EQ(reporter.recentEvents().size(), 1);
    EXPECT_FALSE(reporter.recentEvents()[0].contains("delivery")) << reporter.recentEvents()[0].dump();
    // A repeated delivery of the same event is accepted and changes nothing.
    runTask(recordAppDiagnostic(client, reporter.recentEvents()[0]));

    // The hook answers every value as text.
    const nlohmann::json rows = hooks.sql(
        QStringLiteral("select (to_jsonb(d) - 'received_at' - 'occurred_at')::text as event, "
                       "d.occurred_at = $2::timestamptz as same_time "
                       "from public.app_diagnostics d where d.event_id = $1::uuid"),
        nlohmann::json::array({id->toStdString(), reporter.recentEvents()[0]["occurred_at"].get<std::string>()}));
    // One row after two deliveries: the event id makes the second one a repeat.
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    // Parsed as nlohmann::json on both sides, which sorts keys, because jsonb does not keep the
    // order in which they were sent. The two times were taken out in the query; occurred_at is
    // compared there as a time, since its text form may differ.
    EXPECT_EQ(nlohmann::json::parse(rows[0]["event"].get<std::string>()), nlohmann::json::parse(QStringLiteral(
        R"({"user_id":"%1","event_id":"%2","app":"erp","release":"unknown","platform":"windows",)"
        R"("feature":"finance_reports","operation":"generate_finance_report","category":"conflict","severity":"error",)"
        R"("context":null})")
        .arg(userId, *id).toStdString()));
    // PostgreSQL writes true as "t" in its text form.
    EXPECT_EQ(rows[0]["same_time"], "t");
}

TEST_F(BackendClientIntegrationTest, ASecondClientsInsertReachesTheSubscriber)
{
    signInNewUser(stack, "client-realtime");
    // The keeper hands the user's token to the realtime client before the channel joins; without
    // it the join would go out with the anon key.
    RealtimeTokenKeeper keeper;
    keeper.start(client);
    QList<Json> changes;
    std::optional<RealtimeSubscribeStatus> status;
    auto* channel = client.realtime().channel("client-notes");
    channel->onPostgresChanges("INSERT", "client_notes", [&](const Json& change) { changes.append(change); })
        .subscribe([&](RealtimeSubscribeStatus s, const QString&) { status = s; });
    // The insert has to wait until the subscription stands, since a change made earlier would not
    // be delivered and the test would wait in vain.
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }, 10000));
    ASSERT_EQ(status, RealtimeSubscribeStatus::subscribed);

    // The same user on another device.
    ClientStack other;
    // The same address as on the first stack, so the new row belongs to a user whose subscription
    // may see it.
    runTask(other.client->auth().signInWithPassword(email, kPassword));
    runTask(other.client->from("client_notes").insert({{"body", "from the other device"}}).execute());

    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }, 10000));
    EXPECT_EQ(changes[0]["type"], "INSERT");
    EXPECT_EQ(changes[0]["table"], "client_notes");
    EXPECT_EQ(changes[0]["record"]["body"], "from the other device");
    // Removed while changes and status still exist, because the channel's callbacks hold
    // references to these locals.
    client.realtime().removeChannel(channel);
}

TEST_F(BackendClientIntegrationTest, AnExpiredSessionIsRefreshed)
{
    // Starts at the real time because the expiry is set by a real server; a clock starting
    // elsewhere would make the new session look expired or far too long-lived.
    testing::ManualClock clock(testing::systemClock().now());
    ClientStack manual(clock);
    BackendClient& timed = *manual.client;
    signInNewUser(manual, "client-refresh");
    const AuthSession first = *timed.auth().currentSession();

    // On the server an hour and more passes: the access token is dead there.
    hooks.advanceClock(3700);
    // Goes around the client under test, which might refresh first, and shows that the server
    // really refuses the old token.
    const auto rejected = hooks.client(first.accessToken.toUtf8())->get("/rest/v1/client_notes?select=id");
    EXPECT_EQ(rejected.status, 401);
    EXPECT_EQ(rejected.json()["code"], "PGRST301");

    std::optional<AuthChangeEvent> refreshed;
    QObject::connect(&timed.auth(), &AuthClient::authStateChanged,
        [&](AuthChangeEvent event, const auto&) { refreshed = event; });
    // The client's own refresh falls due 30 s before the expiry; its 5 s deadline must not pass
    // on the manual clock while the real server answers.
    const qint64 dueInSeconds = *first.expiresAt - 30 - clock.now().microsSinceEpoch() / 1000000;
    // For a session of 3600 s and a clock that has not moved, this is 3570 s. It stops right where
    // the refresh starts, and the answer is then awaited in real time.
    clock.advance(std::chrono::seconds(dueInSeconds));
    ASSERT_TRUE(waitUntil([&] { return refreshed.has_value(); }, 10000));
    EXPECT_EQ(refreshed, AuthChangeEvent::tokenRefreshed);
    const AuthSession second = *timed.auth().currentSession();
    // Both tokens have to change: keeping the old refresh token would make the next refresh send
    // one that is already spent.
    EXPECT_NE(second.accessToken, first.accessToken);
    EXPECT_NE(second.refreshToken, first.refreshToken);
    EXPECT_EQ(runTask(timed.from("client_notes").select("id").execute()), Json::array());
    // The backend is shared, so its clock has to be put back for the tests that follow.
    hooks.resetClock();
}

TEST_F(BackendClientIntegrationTest, PasswordRecoveryWithPkce)
{
    signInNewUser(stack, "client-recovery");
    // Signed out first, so that the session further down can come from the link alone.
    runTask(client.auth().signOut());
    // Emptied so that the link found next is the one of this recovery and not of an earlier mail.
    hooks.clearOutbox();
    runTask(client.auth().resetPasswordForEmail(email, "quorvane://auth/reset-password"));
    const QString link = hooks.lastLink(email);
    const auto opened = hooks.client()->get(StandinHooks::targetOf(link));
    // The redirect is not followed, because its target is the app's own scheme. The location
    // header is what the system would hand to the app.
    ASSERT_EQ(opened.status, 303) << opened.body.constData();
    const QUrl redirect(QString::fromUtf8(opened.header("location")));
    EXPECT_TRUE(redirect.toString().startsWith("quorvane://auth/reset-password")) << redirect.toString().toStdString();

    std::optional<AuthChangeEvent> event;
    QObject::connect(&client.auth(), &AuthClient::authStateChanged, [&](AuthChangeEvent e, const auto&) { event = e; });
    // The exchange needs the verifier that resetPasswordForEmail() left behind, so the link has to
    // be opened by the client that asked for it.
    runTask(client.auth().getSessionFromUrl(redirect));
    EXPECT_EQ(event, AuthChangeEvent::passwordRecovery);
    const QString newPassword = QStringLiteral("Another-Horse-Battery-7");
    // The session from the link is enough to set a new password; the old one is not asked for.
    // Signing out and in again then proves that the server took it.
    runTask(client.auth().updateUser({{"password", newPassword.toStdString()}}));
    runTask(client.auth().signOut());
    EXPECT_NO_THROW(runTask(client.auth().signInWithPassword(email, newPassword)));
    // The code worked once.
    EXPECT_THROW(runTask(client.auth().getSessionFromUrl(redirect)), AuthException);
}

TEST_F(BackendClientIntegrationTest, StorageRoundTrip)
{
    const QString userId = signInNewUser(stack, "client-storage");
    StorageBucket avatars = client.storage().from("avatars");
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
    const QString path = userId + QStringLiteral(".png");
    // The path that comes back begins with the bucket, unlike the one passed in.
    EXPECT_EQ(runTask(avatars.upload(path, png, "image/png", StorageUpsert::keep, 31536000)), "avatars/" + path);
    try {
        runTask(avatars.upload(path, png, "image/png", StorageUpsert::keep));
        FAIL() << "a second upload without upsert must fail";
    } catch (const StorageException& error) {
        // The refusal is recognised by its status or by its text, so either form of it passes.
        EXPECT_TRUE(error.httpStatus() == 409 || error.message().contains("already exists")) << error.httpStatus();
    }
    // One more byte makes the new content differ from the old, so the download shows whether the
    // file was really replaced.
    runTask(avatars.upload(path, png + "x", "image/png", StorageUpsert::replace));
    EXPECT_EQ(runTask(avatars.download(path)), png + "x");
    StorageListOptions listing;
    // Narrows the listing to this user's file, since other files may lie in the same bucket.
    listing.search = userId;
    const Json listed = runTask(avatars.list({}, listing));
    ASSERT_TRUE(listed.is_array()) << listed.dump();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
        [&](const Json& item) { return item.value("name", std::string()) == path.toStdString(); }))
        << listed.dump();
    const QUrl signedUrl = runTask(avatars.createSignedUrl(path, 300));
    EXPECT_TRUE(signedUrl.path().startsWith("/storage/v1/object/sign/avatars/"));
    // Fetched by a client without the user's session, so the signature in the address is what
    // grants access.
    EXPECT_EQ(hooks.client()->get(StandinHooks::targetOf(signedUrl.toString())).body, png + "x");
    EXPECT_EQ(hooks.client()->get(StandinHooks::targetOf(avatars.publicUrl(path).toString())).status, 200);
    const Json removed = runTask(avatars.remove({path}));
    EXPECT_EQ(removed.size(), 1u);
    // Shows that the file itself is gone, after remove() reported one removed entry.
    EXPECT_THROW(runTask(avatars.download(path)), StorageException);
}

TEST_F(BackendClientIntegrationTest, ServerFaultsAreRetriedOrReportedAsClassified)
{
    testing::ManualClock clock(testing::systemClock().now());
    ClientStack manual(clock);
    BackendClient& timed = *manual.client;
    signInNewUser(manual, "client-faults");
    // Moves the manual clock on while the task is pending. The waits between retries pass on that
    // clock, so a plain runTask() would leave a retry waiting for a time that never comes.
    auto drive = [&](auto task) { return testing::driveWithClock(std::move(task), clock, 100ms, 20ms, 1000); };
    // Makes the server answer a given number of matching requests with an error. The ASSERT
    // returns from this lambda and not from the test, so the test goes on even if the fault was
    // not accepted.
    auto fault = [&](const char* method, const char* path, const char* code, int times) {
        const auto added = hooks.service().post("/_standin/faults",
            {{"kind", "error"}, {"method", method}, {"path", path}, {"code", code}, {"times", times}});
        ASSERT_EQ(added.status, 201) << added.body.constData();
    };

    // The database is briefly out of reach: the read is repeated and gets through.
    fault("GET", "/rest/v1/client_notes", "PGRST001", 2);
    // The first two attempts meet the fault and the third gets the rows, of which a new user has
    // none. The caller sees no error, and the monitor must be back at connected.
    EXPECT_EQ(drive(timed.from("client_notes").select("id").execute()), Json::array());
    EXPECT_EQ(manual.monitor.snapshot().status, AppConnectionStatus::connected);

    // A statement time-out of a read comes back at once and is not worth repeating as a call.
    fault("GET", "/rest/v1/client_notes", "57014", 1);
    try {
        drive(timed.from("client_notes").select("id").execute());
        FAIL() << "a statement time-out must fail";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), "57014");
        EXPECT_EQ(error.httpStatus(), 500);
        // The two questions differ: this error may be worth trying again later, but it is not
        // transient, so the chain does not repeat the request itself.
        EXPECT_TRUE(isRetryableBackendError(error));
        EXPECT_FALSE(isTransientBackendError(error));
    }

    // A concurrent change refused by a procedure: a 500 that is not repeated.
    fault("POST", "/rest/v1/rpc/client_note_count", "40001", 1);
    // The fault is good for one request. Had the chain repeated the call, the second attempt would
    // have succeeded and nothing would have been thrown.
    try {
        drive(timed.rpc("client_note_count", {{"p_prefix", "x"}}).execute());
        FAIL() << "a serialization failure must fail";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), "40001");
        EXPECT_FALSE(isRetryableBackendError(error));
    }
    // With the fault used up the same call goes through, and a user without notes gets 0.
    EXPECT_EQ(drive(timed.rpc("client_note_count", {{"p_prefix", "x"}}).execute()), Json(0));

    // The probe reaches the real server outside the chain.
    drive(manual.monitor.checkNow(true));
    EXPECT_EQ(manual.monitor.snapshot().status, AppConnectionStatus::connected);
    // Faults live in the shared backend, so one left over would hit a later test.
    hooks.clearFaults();
}

} // namespace
} // namespace quorvane
