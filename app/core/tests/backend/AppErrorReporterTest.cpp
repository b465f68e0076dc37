/*
 * Runs AppErrorReporter against a manual clock and a sink the test controls, so repeats, rate
 * limits and delivery timeouts are checked without real waiting. The fixture's report() sends one
 * failure through the reporter and returns the event's id, or nothing when it was dropped; tests
 * then compare what reached the sink with what the reporter kept in recentEvents(), which lists
 * the newest first. The table tests call the static sanitising and classifying functions directly.
 * The last test replaces the fixture with a BackendClient over scripted HTTP, to follow an event
 * from configureDiagnostics to the request it ends in.
 */
#include "core/backend/AppErrorReporter.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/ExpectedWarnings.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::runTask;

// Takes the error by value, so the stored exception has exactly the type written at the call;
// categoryOf decides by that type.
template<typename E>
std::exception_ptr failure(E error)
{
    return std::make_exception_ptr(std::move(error));
}

class AppErrorReporterTest : public ::testing::Test {
protected:
    // Both callbacks read the fixture's members when they are called, so a test signs out or slows
    // the sink just by assigning `user` or `sinkDuration`.
    AppErrorReporterTest()
    {
        reporter.setCurrentUserSource([this] { return user; });
        reporter.setDeliverySink([this](Json event) -> QCoro::Task<void> {
            // Counted on entry, while `sent` grows only after the pause: a delivery still under
            // way shows in `started` but not yet in `sent`.
            ++started;
            auto pause = clock.sleep(sinkDuration);
            co_await std::move(pause);
            sent.append(event);
        });
    }

    // The default error's text holds the word "secret", which the sanitising test searches the
    // event for. Tests with a slow sink call reporter.report themselves, because this helper does
    // not move the time forward.
    std::optional<QString> report(const QString& feature = "transport_reports",
        const QString& operation = "generate_transport_report",
        std::exception_ptr error = failure(std::runtime_error("secret business text")),
        const QString& severity = "error")
    {
        auto task = reporter.report(std::move(error), feature, operation, severity);
        // Advancing by zero lets a sink pause of no length end without using up any of the
        // sixty-second window.
        clock.advance(0ms);
        return runTask(std::move(task));
    }

    // Declared ahead of `reporter`, which is constructed from it: members are initialised in the
    // order of declaration.
    ManualClock clock;
    AppErrorReporter reporter{clock};
    // Empty means signed out.
    std::optional<QString> user = QString("user-1");
    QList<Json> sent;
    int started = 0;
    std::chrono::milliseconds sinkDuration{0};
};

TEST_F(AppErrorReporterTest, SendsASanitisedEventWithoutTheMessage)
{
    clock.setNow(Instant::fromUtcMicros(1740823212123000LL));
    const auto id = report();
    ASSERT_TRUE(id);
    ASSERT_EQ(sent.size(), 1);
    const Json& event = sent[0];
    EXPECT_EQ(event["id"], id->toStdString());
    EXPECT_EQ(event["app"], "erp");
    EXPECT_EQ(event["release"], "unknown");
    EXPECT_EQ(event["platform"], "windows");
    EXPECT_EQ(event["feature"], "transport_reports");
    EXPECT_EQ(event["operation"], "generate_transport_report");
    EXPECT_EQ(event["category"], "unexpected");
    EXPECT_EQ(event["severity"], "error");
    EXPECT_EQ(event["occurred_at"], "2025-03-01T10:00:12.123Z");
    // The nine fields are the ones checked above, so a context, a delivery mark or an error
    // message added to the event would fail here.
    EXPECT_EQ(event.size(), 9u);
    EXPECT_EQ(QString::fromStdString(event.dump()).contains("secret"), false);
    EXPECT_EQ(reporter.recentEvents().size(), 1);

    clock.setNow(Instant::fromUtcMicros(1740823300123456LL));
    report("other", "op", failure(std::runtime_error("x")), "critical");
    // A time with microseconds keeps six decimals, while the whole milliseconds above gave three.
    EXPECT_EQ(sent.last()["occurred_at"], "2025-03-01T10:01:40.123456Z");
    // "critical" is not passed on as given but becomes "error"; "warning" is kept, as the last
    // test shows.
    EXPECT_EQ(sent.last()["severity"], "error");
}

TEST_F(AppErrorReporterTest, RepeatsWithinSixtySecondsAreDropped)
{
    // Accepted at 0 s, dropped at 30 s, accepted at 61 s. The last comes only 31 s after the
    // dropped one, so a dropped repeat does not restart the window, and it leaves no entry in
    // recentEvents() either.
    EXPECT_TRUE(report());
    clock.advance(30s);
    EXPECT_FALSE(report());
    clock.advance(31s); // 61 s after the first
    EXPECT_TRUE(report());
    EXPECT_EQ(reporter.recentEvents().size(), 2);

    // Twenty different keys within a minute, then a twenty-first.
    clock.advance(120s);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(report(QString("feature_%1").arg(i))) << i;
    // Refused although its key is new: the limit of twenty counts all keys together.
    EXPECT_FALSE(report("feature_20"));
}

TEST_F(AppErrorReporterTest, IdentifiersThatDoNotFitAreRedacted)
{
    // The length limit is 64 characters: a letter plus 63 more passes, a letter plus 64 is
    // redacted whole rather than cut short.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"finance_reports", "finance_reports"},
        {"with blank", "redacted"},
        {"1starts_with_digit", "redacted"},
        {"a" + QString(63, 'b'), "a" + QString(63, 'b')},
        {"a" + QString(64, 'b'), "redacted"},
        {"dots.and-dashes_ok", "dots.and-dashes_ok"},
        {"", "redacted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppErrorReporter::sanitizeIdentifier(c.in), c.out) << c.in.toStdString();
}

// A context keeps named figures and no free text, as record_app_diagnostic does; the event carries
// it only when something is left.
TEST_F(AppErrorReporterTest, AContextKeepsNamedFiguresAndNoFreeText)
{
    // A value that is text or null becomes "redacted" but a timestamp stays, an entry whose key
    // does not fit is removed, and of nine entries eight remain. An array or an empty object gives
    // a null Json, the sign that nothing is left.
    const struct {
        Json in;
        Json out;
    } cases[] = {
        {Json{{"range_start", "2026-10-31T22:00:00.000Z"}, {"range_end", nullptr}, {"work_order_count", 16}},
            Json{{"range_start", "2026-10-31T22:00:00.000Z"}, {"range_end", "redacted"}, {"work_order_count", 16}}},
        {Json{{"customer", "Acme Ltd"}, {"bad key!", 1}, {"late", true}}, Json{{"customer", "redacted"}, {"late", true}}},
        {Json{{"k1", 1}, {"k2", 2}, {"k3", 3}, {"k4", 4}, {"k5", 5}, {"k6", 6}, {"k7", 7}, {"k8", 8}, {"k9", 9}},
            Json{{"k1", 1}, {"k2", 2}, {"k3", 3}, {"k4", 4}, {"k5", 5}, {"k6", 6}, {"k7", 7}, {"k8", 8}}},
        {Json::array({"range_start"}), Json()},
        {Json::object(), Json()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppErrorReporter::sanitizeContext(c.in), c.out) << c.in.dump();
}

TEST_F(AppErrorReporterTest, CategoriesFollowTheErrorType)
{
    // BackendException is sorted further by its code, with "database" for a code that is neither
    // permission nor conflict. The thrown 7 does not derive from std::exception and must still get
    // a category.
    const struct {
        std::exception_ptr error;
        const char* category;
    } cases[] = {
        {failure(TimeoutException("late", 5s)), "timeout"},
        {failure(TimeoutError("The host did not answer in time.", 3s)), "timeout"},
        {failure(BackendException("42501", "denied")), "permission"},
        {failure(BackendException("PGRST301", "jwt")), "permission"},
        {failure(BackendException("23505", "duplicate")), "conflict"},
        {failure(BackendException("40001", "stale")), "conflict"},
        {failure(BackendException("PGRST116", "no row")), "database"},
        {failure(AuthException("bad", 400, QString("invalid_credentials"))), "authentication"},
        {std::make_exception_ptr(Json::parse_error::create(101, 1, "unexpected end", nullptr)), "invalid_data"},
        {failure(FormatError("Invalid recovery link")), "invalid_data"},
        {failure(ArgumentError("Unknown theme mode")), "unexpected"},
        {failure(StateError("Owned auth-storage deletion failed.")), "invalid_state"},
        {failure(std::logic_error("bug")), "unexpected"},
        {std::make_exception_ptr(7), "unexpected"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppErrorReporter::categoryOf(c.error), c.category);
}

TEST_F(AppErrorReporterTest, SignedOutEventsAreKeptNotSentAndDroppedOnTheNextAccount)
{
    user.reset();
    EXPECT_TRUE(report("a"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(reporter.recentEvents().size(), 1);

    user = "user-2";
    EXPECT_TRUE(report("b"));
    // The event kept while signed out is gone once user-2 reports, so one account's history does
    // not show under the next.
    ASSERT_EQ(reporter.recentEvents().size(), 1);
    EXPECT_EQ(reporter.recentEvents()[0]["feature"], "b");
    EXPECT_EQ(sent.size(), 1);

    user.reset();
    // No report comes between the sign-out and the export, so exportJson has to notice the change
    // of user itself.
    const Json exported = Json::parse(reporter.exportJson().toStdString());
    EXPECT_EQ(exported["app"], "erp");
    EXPECT_TRUE(exported["events"].empty());
    EXPECT_TRUE(reporter.exportJson().contains("\n  \"release\""));
}

TEST_F(AppErrorReporterTest, ASlowDeliveryIsMarkedUnavailableAndAtMostThreeRunAtOnce)
{
    sinkDuration = 6s;
    auto slow = reporter.report(failure(std::runtime_error("x")), "slow", "op", "warning");
    // The sink needs 6 s, so at 5 s the report can only end by its own limit, with an id all the
    // same.
    clock.advance(5s);
    const auto id = runTask(std::move(slow));
    ASSERT_TRUE(id);
    EXPECT_EQ(reporter.recentEvents()[0]["delivery"], "unavailable");

    // The sink calls still run (they ignore the limit); three more may start, not a fourth.
    sinkDuration = 4s;
    std::vector<QCoro::Task<std::optional<QString>>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(reporter.report(failure(std::runtime_error("x")), QString("f%1").arg(i), "op"));
    // The abandoned call still has a second to run but no longer takes one of the three places.
    EXPECT_EQ(started, 4); // the first slow one plus three
    // 4 s is inside the 5 s limit, so the three deliveries finish in time.
    clock.advance(4s);
    for (auto& task : tasks)
        EXPECT_TRUE(runTask(std::move(task)));
    EXPECT_EQ(reporter.recentEvents().size(), 5);
    EXPECT_FALSE(reporter.recentEvents()[0].contains("delivery")); // f3: kept, never sent
    // f2 was delivered and f3 was not, yet neither is marked: "delivery" appears for an attempt
    // that failed or ran late, not for one that was skipped.
    EXPECT_FALSE(reporter.recentEvents()[1].contains("delivery"));

    reporter.setDeliverySink([](Json) -> QCoro::Task<void> {
        throw BackendException("PGRST202", "missing");
        // Not reached, but it makes the lambda a coroutine, so the exception arrives through the
        // task instead of being thrown by the call itself.
        co_return;
    });
    const auto failed = report("failing");
    ASSERT_TRUE(failed);
    EXPECT_EQ(reporter.recentEvents()[0]["delivery"], "unavailable");
}

TEST_F(AppErrorReporterTest, KeepsTheLastFifty)
{
    for (int i = 0; i < 55; ++i) {
        // 61 s apart, so the limit of twenty a minute does not drop any of the 55; op0 to op4 then
        // fall out of the history.
        clock.advance(61s);
        report("feature", QString("op%1").arg(i));
    }
    ASSERT_EQ(reporter.recentEvents().size(), 50);
    EXPECT_EQ(reporter.recentEvents().first()["operation"], "op54");
    EXPECT_EQ(reporter.recentEvents().last()["operation"], "op5");
}

TEST(Diagnostics, ConfigureConnectsTheReporterToTheClientAndHooks)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("a critical message with business text"));
    ManualClock clock;
    auto http = std::make_shared<testing::ScriptedHttpClient>();
    BackendClient client(BackendConfig{QUrl("http://abc.local:1"), "anon-key"}, http, clock);
    AppErrorReporter reporter(clock);

    auto slow = [&clock]() -> QCoro::Task<QString> {
        auto pause = clock.sleep(5s);
        co_await std::move(pause);
        co_return QString("late");
    };
    auto configuring = configureDiagnostics(reporter, client, slow);
    // The lookup takes 5 s, but configuring must finish after 2 s and leave the release "unknown".
    clock.advance(2s);
    runTask(std::move(configuring));
    EXPECT_EQ(reporter.release(), "unknown");
    // Configuring a second time is allowed and replaces the release.
    runTask(configureDiagnostics(reporter, client, []() -> QCoro::Task<QString> { co_return QString("1.4.0+212"); }));
    EXPECT_EQ(reporter.release(), "1.4.0+212");
    EXPECT_TRUE(reporter.hooksInstalled());

    // Signed out: Qt's critical messages are kept as fatal framework events, and nothing is sent.
    qCritical("a critical message with business text");
    ASSERT_FALSE(reporter.recentEvents().isEmpty());
    const Json hooked = reporter.recentEvents()[0];
    EXPECT_EQ(hooked["feature"], "framework");
    EXPECT_EQ(hooked["operation"], "qt");
    EXPECT_EQ(hooked["severity"], "fatal");
    EXPECT_EQ(hooked["release"], "1.4.0+212");
    EXPECT_TRUE(http->requests.isEmpty());

    // Signed in: the event goes to record_app_diagnostic.
    http->answer(200, R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"id":"u1"}})");
    runTask(client.auth().signInWithPassword("a@b.c", "pw"));
    // Queued before the report, as the answer to its delivery.
    http->answer(204);
    const auto id = runTask(reporter.report(std::make_exception_ptr(BackendException("23505", "dup")),
        "transport_route_price_history", "save_route_price_history", "warning"));
    ASSERT_TRUE(id);
    const BackendRequest& sent = http->requests.last();
    EXPECT_EQ(sent.url.path(), "/rest/v1/rpc/record_app_diagnostic");
    EXPECT_EQ(sent.header("Authorization"), "Bearer a");
    // The event travels as the function's `p_event` argument, not as the body itself.
    const Json event = Json::parse(sent.body.toStdString())["p_event"];
    EXPECT_EQ(event["id"], id->toStdString());
    EXPECT_EQ(event["category"], "conflict");
    EXPECT_EQ(event["severity"], "warning");
    EXPECT_EQ(reporter.recentEvents().size(), 1); // the signed-out events went with the account change

    reporter.setDeliverySink({});
    reporter.setCurrentUserSource({});
    clock.advance(5s); // lets the slow lookup end
}

} // namespace
} // namespace quorvane
