// The base of the outside-service clients against the fake server on 127.0.0.1, over the shared
// network manager of the test's thread: deadlines, which calls are repeated and after which
// pauses (back-off, jitter, a client's own back-off, Retry-After in seconds and as a date, of the
// statuses an endpoint names, its bound), error bodies read into typed errors, the User-Agent,
// calls that end with their owner, and reported calls with their attempts and elapsed time. Every
// wait runs on the manual clock; the event loop carries the sockets.

#include "core/backend/BackendErrors.h"
#include "core/backend/ServiceClient.h"
#include "core/backend/ThreadNetworkManager.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/DetachedTask.h"
#include "core/runtime/Json.h"
#include "core/runtime/TaskOutcome.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QThread>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttpServer;
using testing::HttpAnswer;
using testing::HttpRequest;
using testing::ManualClock;

// What the fake answers to one request.
enum class Reply {
    // Also what answer() gives once the script has run out, so a script lists just the replies
    // that matter.
    ok,
    unavailable,         // 503
    busyFor7s,           // 429, Retry-After: 7
    busyUntil12sOn,      // 429, Retry-After: the date 12 s after the clock's now
    unavailableFor2min,  // 503, Retry-After: 120
    unavailableFor0s,    // 503, Retry-After: 0
    failingFor7s,        // 500, Retry-After: 7
    badGatewayFor2min,   // 502, Retry-After: 120
    badKey,              // 400 with an error body
    stall,               // no answer before the deadline
};

// Starts the task without awaiting it. The outcome is shared between the test and the detached
// coroutine, so a test can look at `done` before the call has ended and again after it.
template<typename T>
std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    // settle catches every failure of the task into the outcome the test reads.
    detail::detachSelfContained(settle(std::move(task), outcome));
    return outcome;
}

// The failure as "Type: message", empty when there was none.
QString describe(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    // The tests compare the whole text, so the prefix tells the error types apart. A type derived
    // from std::exception with no handler of its own ends up as "other: ...", which fails a
    // comparison instead of passing for a known error.
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException& e) {
        return QStringLiteral("TimeoutException: %1 (%2 ms)").arg(e.message()).arg(e.duration().count());
    } catch (const HttpClientException& e) {
        // An abort and a broken connection arrive as the same exception type; only the kind
        // separates them, so it goes into the text.
        return QStringLiteral("HttpClientException%1: %2")
            .arg(e.kind() == HttpClientException::Kind::Aborted ? QStringLiteral(" (aborted)") : QString(), e.message());
    } catch (const StateError& e) {
        return QStringLiteral("StateError: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
}

// How the test's service reads an answer: 2xx is its JSON, anything else the typed error its body
// names ({"error": {"message": ...}}).
Json readAnswer(const BackendResponse& answer)
{
    if (answer.statusCode < 200 || answer.statusCode > 299) {
        // With exceptions switched off, a body that is not JSON parses to a discarded value, for
        // which is_object() is false. Such an answer then falls through to "HTTP 503" or the like
        // instead of raising a parse error that hides the status.
        const Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
        // The order of the checks matters: on a const Json, operator[] needs the key to exist, and
        // value() throws on anything but an object. A null message stands for "not named".
        const Json message = body.is_object() && body.contains("error") && body["error"].is_object()
            ? body["error"].value("message", Json()) : Json();
        throw StateError(message.is_string() ? QString::fromStdString(message.get<std::string>())
                                             : QStringLiteral("HTTP %1").arg(answer.statusCode));
    }
    return parseJson(answer.body);
}

// A service's own error for a failed transport, naming what the transport said.
std::exception_ptr lostConnection(std::exception_ptr cause)
{
    // The fixed prefix separates this error from the one for a cancelled call, which is a
    // StateError as well.
    return std::make_exception_ptr(StateError(u"the connection failed: "_qs + transportFailureText(cause)));
}

// Ties the fake server, the manual clock and the script together. answer() records each request it
// serves in receivedAt and counts the stalled ones in held; drive() reads held to decide when the
// clock may move, and gaps() turns receivedAt into the pauses the tables expect. Time passes only
// when a test advances the clock, so the gaps come out exact however long the sockets really take.
class ServiceClientTest : public ::testing::Test {
protected:
    ServiceClientTest()
    {
        endpoint.baseUrl = server.url(u"/api/"_qs);
        // Far longer than any pause the fixture's policy allows, whose Retry-After bound is 30 s.
        // drive() relies on this to tell a pause's timer from a deadline's.
        endpoint.deadline = 100s;
        // Counts the first request too: three 503 answers in a row give two pauses and no fourth
        // request.
        endpoint.retry.attempts = 3;
        endpoint.retry.firstDelay = 500ms;
        // Each pause is twice the one before: 500 ms after the first failure, 1000 ms after the
        // second. With the jitter at 0 these are exact.
        endpoint.retry.factor = 2;
        endpoint.retry.jitter = 0;
        endpoint.retry.maxRetryAfter = 30s;
        server.onPrefix("*", u"/api/"_qs, [this](const HttpRequest&) { return answer(); });
    }

    HttpAnswer answer()
    {
        // Taken before the reply is chosen, so a request that stalls is recorded as well.
        receivedAt.append(clock.now());
        const Reply reply = script.isEmpty() ? Reply::ok : script.takeFirst();
        switch (reply) {
        case Reply::ok:
            return HttpAnswer::json({{"ok", true}});
        case Reply::unavailable:
            return HttpAnswer::json({{"error", {{"message", "down for maintenance"}}}}, 503);
        case Reply::busyFor7s:
            return HttpAnswer::json({{"error", {{"message", "slow down"}}}}, 429).withHeader("Retry-After", "7");
        case Reply::busyUntil12sOn: {
            // The header's date holds whole seconds, so a gap of exactly 12000 ms needs a clock
            // standing on a whole second. In the table that uses this reply, the cases before it
            // move the clock by 500 + 1500 + 500 + 0 + 500 + 7000 = 10000 ms, which adds no
            // fraction. With 500 ms left over, the fraction would be cut from the date and the gap
            // would be 11500.
            const QDateTime at = clock.now().toDateTime().toUTC().addSecs(12);
            // The C locale keeps the day and month names English whatever the machine's locale, as
            // an HTTP date needs.
            return HttpAnswer::json({{"error", {{"message", "slow down"}}}}, 429)
                .withHeader("Retry-After", QLocale::c().toString(at, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_qs).toLatin1());
        }
        case Reply::unavailableFor2min:
            return HttpAnswer::json({{"error", {{"message", "back in two minutes"}}}}, 503).withHeader("Retry-After", "120");
        case Reply::unavailableFor0s:
            return HttpAnswer::json({{"error", {{"message", "try again"}}}}, 503).withHeader("Retry-After", "0");
        case Reply::failingFor7s:
            return HttpAnswer::json({{"error", {{"message", "internal error"}}}}, 500).withHeader("Retry-After", "7");
        case Reply::badGatewayFor2min:
            return HttpAnswer::json({{"error", {{"message", "upstream down"}}}}, 502).withHeader("Retry-After", "120");
        case Reply::badKey:
            return HttpAnswer::json({{"error", {{"code", 400}, {"message", "The provided key is invalid."}}}}, 400);
        case Reply::stall:
            ++held;
            // An hour is beyond every deadline used here, so the deadline or the owner ends the
            // request, not this answer.
            return HttpAnswer::json({{"ok", true}}).after(1h);
        }
        // Reached only by a value outside the enumerators, since every case above returns.
        return HttpAnswer::empty(500);
    }

    // The time left until the earliest timer, or nothing when no timer is pending. It stays in
    // microseconds, the resolution of Instant, so that advancing by it lands exactly on the timer.
    std::optional<std::chrono::microseconds> nextTimer() const
    {
        if (!clock.nextDue())
            return std::nullopt;
        return std::chrono::microseconds(clock.nextDue()->microsSinceEpoch() - clock.now().microsSinceEpoch());
    }

    // Runs the call to its end. Whenever it waits on the clock alone (a pause, which is shorter
    // than the deadline, or a request the fake holds back), the clock moves to its next timer.
    template<typename T>
    std::shared_ptr<TaskOutcome<T>> drive(QCoro::Task<T> task, std::chrono::milliseconds deadline)
    {
        auto outcome = start(std::move(task));
        // Counts the deadlines already let run out. held does not fall when a stalled request
        // times out, so only a held count above this one means that a request is being held back
        // now.
        int timedOut = 0;
        // The bound on the steps ends the loop for a call that keeps repeating; `done` is then
        // still false, which the callers assert.
        for (int step = 0; step < 20 && !outcome->done; ++step) {
            // While a request is in flight its deadline is the next timer, a full deadline away,
            // and the clock must stand still so that the answer can arrive. With replies stall, ok
            // and a deadline of 5 s: held 1 > timedOut 0 lets the 5 s pass, then the 500 ms pause
            // is below the deadline and passes too, then the second request's 5 s timer meets held
            // 1 = timedOut 1 and the loop waits for the answer. The gap is 5500 ms. A pause as
            // long as the deadline would not be recognised.
            const auto onlyTheClock = [&] {
                const auto next = nextTimer();
                return next && (*next < deadline || held > timedOut);
            };
            if (!testing::waitUntil([&] { return outcome->done || onlyTheClock(); }, 10000))
                ADD_FAILURE() << "the call neither ended nor waited on the clock";
            if (outcome->done)
                break;
            // Decided before the clock moves, because afterwards the next timer is a different
            // one.
            if (*nextTimer() >= deadline)
                ++timedOut;
            clock.advance(*nextTimer());
        }
        return outcome;
    }

    // The fake answers the next requests with `replies`, then with ok; the record of requests
    // starts anew.
    void scriptReplies(QList<Reply> replies)
    {
        script = std::move(replies);
        receivedAt.clear();
        // Must go back to 0 together with drive()'s own count, which starts at 0 in every run. A 1
        // left from an earlier case would let the clock run through the deadline of an ordinary
        // request before its answer came.
        held = 0;
    }

    // The clock time between one request and the next, in milliseconds.
    QList<qint64> gaps() const
    {
        // One entry fewer than there were requests, so an empty list in a table means that nothing
        // was repeated. With no request or just one the loop does not run.
        QList<qint64> out;
        for (qsizetype i = 1; i < receivedAt.size(); ++i)
            out.append((receivedAt[i].microsSinceEpoch() - receivedAt[i - 1].microsSinceEpoch()) / 1000);
        return out;
    }

    // Leaves the method at the default of ServiceCall; tests that set none count on such a call
    // being repeated after a 503.
    ServiceCall get(const QString& path = u"/items"_qs) const
    {
        ServiceCall call;
        call.url = endpoint.url(path);
        return call;
    }

    ManualClock clock;
    FakeHttpServer server;
    ServiceEndpoint endpoint;
    // Taken from the front by answer(), one reply per request.
    QList<Reply> script;
    // Filled by answer() alone, so a request served by another handler leaves no entry.
    QList<Instant> receivedAt;
    // Stalled requests since the last scriptReplies(), including those whose deadline has since
    // passed.
    int held = 0;
};

TEST_F(ServiceClientTest, DeadlinesRetriesAndRetryAfterTable)
{
    const struct {
        const char* name;
        QByteArray method;
        // Matters for a method that is otherwise sent once: a POST is repeated only with true,
        // while GET and PUT are repeated with false.
        bool idempotent;
        QList<Reply> replies;
        QString failure; // empty: the call returns the service's JSON
        // Also fixes the number of requests: {500, 1000} means three, {} means one.
        QList<qint64> gaps;
        // Given to both the client and drive(), which must agree on it, and longer than each pause
        // of its case.
        std::chrono::milliseconds deadline = 100s;
        // The share by which a pause may move. With 0.5 and a draw of 0.0 the pauses of 500 and
        // 1000 ms shrink to 250 and 500; with 0 the draw has no effect.
        double jitter = 0;
        double random = 0.5;
    } cases[] = {
        {"a GET is repeated after the back-off", "GET", false, {Reply::unavailable, Reply::ok}, {}, {500}},
        {"pauses grow and the last failure ends the call", "GET", false,
         {Reply::unavailable, Reply::unavailable, Reply::unavailable}, u"StateError: down for maintenance"_qs, {500, 1000}},
        {"PUT and DELETE are repeated too", "PUT", false, {Reply::unavailable, Reply::ok}, {}, {500}},
        {"a POST is sent once", "POST", false, {Reply::unavailable, Reply::ok}, u"StateError: down for maintenance"_qs, {}},
        {"a POST marked idempotent is repeated", "POST", true, {Reply::unavailable, Reply::ok}, {}, {500}},
        {"429 waits its Retry-After in seconds", "GET", false, {Reply::busyFor7s, Reply::ok}, {}, {7000}},
        {"429 waits until its Retry-After date", "GET", false, {Reply::busyUntil12sOn, Reply::ok}, {}, {12000}},
        {"a Retry-After sooner than the back-off waits the back-off", "GET", false, {Reply::unavailableFor0s, Reply::ok}, {}, {500}},
        {"a Retry-After past the bound is not waited for", "GET", false, {Reply::unavailableFor2min, Reply::ok},
         u"StateError: back in two minutes"_qs, {}},
        {"a 429 of a POST is not repeated", "POST", false, {Reply::busyFor7s, Reply::ok}, u"StateError: slow down"_qs, {}},
        {"an error body becomes its typed error, not repeated", "GET", false, {Reply::badKey, Reply::ok},
         u"StateError: The provided key is invalid."_qs, {}},
        {"an attempt past its deadline is repeated", "GET", false, {Reply::stall, Reply::ok}, {}, {5500}, 5s},
        {"the deadline ends a POST", "POST", false, {Reply::stall},
         u"TimeoutException: Service request exceeded its deadline (5000 ms)"_qs, {}, 5s},
        {"jitter moves each pause", "GET", false, {Reply::unavailable, Reply::unavailable, Reply::ok}, {}, {250, 500}, 100s, 0.5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReplies(c.replies);
        // A copy per case, so that one case's deadline and jitter do not carry over into the next.
        ServiceEndpoint settings = endpoint;
        settings.deadline = c.deadline;
        settings.retry.jitter = c.jitter;
        ServiceClientOptions options;
        options.random = [random = c.random] { return random; };
        ServiceClient client(settings, clock, options);
        ServiceCall call = get();
        call.method = c.method;
        call.idempotent = c.idempotent;
        call.body = c.method == "GET" ? QByteArray() : QByteArray(R"({"id":1})");

        auto outcome = drive(client.call(std::move(call), readAnswer), c.deadline);
        // Stops here if the call is still running, since the outcome's error and value mean
        // something only once it has ended.
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(describe(outcome->error), c.failure);
        if (!outcome->error) {
            EXPECT_EQ(outcome->value->dump(), R"({"ok":true})");
        }
        EXPECT_EQ(gaps(), c.gaps);
        EXPECT_EQ(clock.pendingTimers(), 0) << "no deadline or pause outlives the call";
    }
}

TEST_F(ServiceClientTest, RetryAfterIsWaitedOutForTheStatusesTheEndpointNames)
{
    const QList<int> serverErrorsToo{429, 500, 502, 503, 504};
    const struct {
        const char* name;
        // Naming a status decides whether its Retry-After is read, not whether the call is
        // repeated. The 500 left out is still repeated, after the 500 ms back-off. The same 120 s
        // request ends the call for a named 502, as it is past the 30 s bound, and is ignored for
        // a 503 left out.
        QList<int> statuses;
        QList<Reply> replies;
        QString failure; // empty: the call returns the service's JSON
        QList<qint64> gaps;
    } cases[] = {
        {"a 500's Retry-After is not read unless named", {429, 503}, {Reply::failingFor7s, Reply::ok}, {}, {500}},
        {"a named 500 waits its Retry-After", serverErrorsToo, {Reply::failingFor7s, Reply::ok}, {}, {7000}},
        {"a named 429 still does", serverErrorsToo, {Reply::busyFor7s, Reply::ok}, {}, {7000}},
        {"a named 502 asking past the bound ends the call", serverErrorsToo, {Reply::badGatewayFor2min, Reply::ok},
         u"StateError: upstream down"_qs, {}},
        {"a 503 left out waits the back-off only, whatever it asks", {429}, {Reply::unavailableFor2min, Reply::ok}, {}, {500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReplies(c.replies);
        ServiceEndpoint settings = endpoint;
        settings.retry.retryAfterStatuses = c.statuses;
        ServiceClient client(settings, clock);
        auto outcome = drive(client.call(get(), readAnswer), endpoint.deadline);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(describe(outcome->error), c.failure);
        EXPECT_EQ(gaps(), c.gaps);
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(ServiceClientTest, AClientsOwnBackoffReadsThePolicyAndDrawsOnTheGivenRandomSource)
{
    // One value for each pause of the whole test: two for the first call, the third for the second
    // call. takeFirst() needs a value to be there, so a further pause needs a further draw.
    QList<double> draws{0.1, 0.2, 0.3};
    QList<int> failedCounts;
    ServiceClientOptions options;
    options.random = [&draws] { return draws.takeFirst(); };
    options.backoff = [&failedCounts](int failed, const ServiceRetryPolicy& policy, const std::function<double()>& random) {
        failedCounts.append(failed);
        // Rounded to whole milliseconds, because 1000 times a decimal fraction need not be exact
        // in a double and a truncated result could be 1 ms short.
        return policy.firstDelay * failed + std::chrono::milliseconds(qint64(std::lround(1000 * random())));
    };
    ServiceClient client(endpoint, clock, options);

    scriptReplies({Reply::unavailable, Reply::unavailable, Reply::ok});
    auto answered = drive(client.call(get(), readAnswer), endpoint.deadline);
    ASSERT_TRUE(answered->done);
    EXPECT_EQ(describe(answered->error), QString());
    EXPECT_EQ(gaps(), (QList<qint64>{600, 1200})) << "500 ms × 1 + 0.1 s, then 500 ms × 2 + 0.2 s";
    // Compared before the second call, whose pause adds an entry of its own.
    EXPECT_EQ(failedCounts, (QList<int>{1, 2}));

    // A Retry-After longer than the client's own pause still wins.
    scriptReplies({Reply::busyFor7s, Reply::ok});
    auto waited = drive(client.call(get(), readAnswer), endpoint.deadline);
    ASSERT_TRUE(waited->done);
    EXPECT_EQ(describe(waited->error), QString());
    // The client's own pause would be 500 × 1 + 300 = 800 ms, so the 7 s win. The back-off is
    // still worked out, which is why the third draw is used up.
    EXPECT_EQ(gaps(), (QList<qint64>{7000}));
    EXPECT_TRUE(draws.isEmpty()) << "each pause drew once from the given source";
}

TEST_F(ServiceClientTest, AReportedCallHandsBackItsFailureAttemptsAndElapsedTime)
{
    const struct {
        const char* name;
        QByteArray method;
        QList<Reply> replies;
        QString failure; // empty: the report holds the service's JSON
        int attempts;
        // Clock time from start to end, with deadlines and pauses added up: a 5000 ms deadline and
        // a 500 ms pause give 5500, two pauses give 500 + 1000 = 1500.
        std::chrono::milliseconds elapsed;
        std::chrono::milliseconds deadline = 100s;
    } cases[] = {
        {"answered at once", "GET", {Reply::ok}, {}, 1, 0ms},
        {"answered after two pauses", "GET", {Reply::unavailable, Reply::unavailable, Reply::ok}, {}, 3, 1500ms},
        {"failed on every attempt", "GET", {Reply::unavailable, Reply::unavailable, Reply::unavailable},
         u"StateError: down for maintenance"_qs, 3, 1500ms},
        {"an attempt's deadline counts", "GET", {Reply::stall, Reply::ok}, {}, 2, 5500ms, 5s},
        {"a POST's deadline ends it", "POST", {Reply::stall},
         u"TimeoutException: Service request exceeded its deadline (5000 ms)"_qs, 1, 5000ms, 5s},
        {"an answer refused and not repeated", "GET", {Reply::badKey, Reply::ok},
         u"StateError: The provided key is invalid."_qs, 1, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReplies(c.replies);
        ServiceEndpoint settings = endpoint;
        settings.deadline = c.deadline;
        ServiceClient client(settings, clock);
        ServiceCall call = get();
        call.method = c.method;
        auto outcome = drive(client.callReported(std::move(call), readAnswer), c.deadline);
        ASSERT_TRUE(outcome->done);
        // Two errors are in play: the outcome's would be an exception thrown by the call, while
        // the service's failure is expected inside the report.
        ASSERT_FALSE(outcome->error) << "a reported call never throws: " << describe(outcome->error).toStdString();
        const ServiceCallReport<Json>& report = *outcome->value;
        EXPECT_EQ(describe(report.error), c.failure);
        // The report holds either a value or an error, so the presence of one is checked against
        // the absence of the other.
        EXPECT_EQ(report.value.has_value(), c.failure.isEmpty());
        if (report.value) {
            EXPECT_EQ(report.value->dump(), R"({"ok":true})");
        }
        EXPECT_EQ(report.attempts, c.attempts);
        EXPECT_EQ(report.elapsed, c.elapsed);
        // Checks the reported count against the requests the fake really received.
        EXPECT_EQ(receivedAt.size(), c.attempts);
    }

    // Ended by its owner in the pause after its first attempt; one whose owner was gone before it
    // started sends nothing.
    server.clearRequests();
    scriptReplies({Reply::unavailable, Reply::ok});
    ServiceClient client(endpoint, clock);
    auto guard = std::make_unique<AsyncGuard>();
    // Started without drive(), which would run the clock through the whole pause; here the clock
    // has to stop inside it.
    auto paused = start(client.callReported(get(), readAnswer, guard->ticket()));
    ASSERT_TRUE(server.waitForRequests(1));
    // The request's arrival is not enough, as its 100 s deadline is still the next timer then. A
    // timer nearer than that shows that the answer was read and the 500 ms pause has begun.
    ASSERT_TRUE(testing::waitUntil([&] { return nextTimer() && *nextTimer() < endpoint.deadline; }));
    clock.advance(200ms);
    // Ends the call within the guard's destructor: the next line finds it done with no turn of the
    // event loop in between.
    guard.reset();
    ASSERT_TRUE(paused->done);
    EXPECT_EQ(describe(paused->value->error), u"HttpClientException (aborted): Request aborted by `abortTrigger`"_qs);
    EXPECT_FALSE(paused->value->value.has_value());
    EXPECT_EQ(paused->value->attempts, 1);
    EXPECT_EQ(paused->value->elapsed, 200ms) << "up to its end, not to the pause's";

    // Declared outside the block so that the ticket outlives its guard, which is destroyed at the
    // closing brace.
    AsyncGuard::Ticket expired;
    {
        AsyncGuard gone;
        expired = gone.ticket();
    }
    auto never = start(client.callReported(get(), readAnswer, expired));
    ASSERT_TRUE(never->done);
    EXPECT_EQ(describe(never->value->error), u"HttpClientException (aborted): Request aborted by `abortTrigger`"_qs);
    EXPECT_EQ(never->value->attempts, 0);
    // Gives a request sent by mistake the chance to reach the server. The one request still
    // counted is that of the paused call.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ServiceClientTest, SendsItsUserAgentAndReturnsAnyAnswerAsItCame)
{
    ServiceClient client(endpoint, clock);
    // The script can be set directly because the fixture is new for each test and its records are
    // still empty.
    script = {Reply::badKey};
    auto sent = start(client.send(get()));
    ASSERT_TRUE(testing::waitUntil([&] { return sent->done; }));
    const BackendResponse answer = sent->take();
    // send() takes no reader, so the 400 comes back as a response where call() with readAnswer
    // would end in a StateError.
    EXPECT_EQ(answer.statusCode, 400);
    EXPECT_EQ(server.lastRequest().path, u"/api/items"_qs);
    EXPECT_EQ(server.lastRequest().header("User-Agent"), kServiceUserAgent);

    // A call's own User-Agent wins; an endpoint may name the client otherwise.
    ServiceCall own = get();
    own.setHeader("User-Agent", "probe/1");
    auto second = start(client.send(std::move(own)));
    ASSERT_TRUE(testing::waitUntil([&] { return second->done; }));
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "probe/1");
    ServiceEndpoint named = endpoint;
    named.userAgent = "tiles.example/2.0";
    ServiceClient tiles(named, clock);
    auto third = start(tiles.send(get()));
    ASSERT_TRUE(testing::waitUntil([&] { return third->done; }));
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "tiles.example/2.0");
}

TEST_F(ServiceClientTest, ACallEndsAtOnceWhenItsOwnerGoes)
{
    enum class Owner { object, guardDestroyed, guardAdvanced, client };
    const struct {
        const char* name;
        Owner owner;
        bool inPause; // gone while the call waits for its next attempt, else while a request is held
        QString failure;
    } cases[] = {
        // The reply torn off in flight by the call's own abort is no transport failure.
        {"a QObject destroyed mid-request", Owner::object, false, u"StateError: the call was cancelled"_qs},
        {"a guard destroyed mid-request", Owner::guardDestroyed, false, u"StateError: the call was cancelled"_qs},
        {"a guard advanced mid-request", Owner::guardAdvanced, false, u"StateError: the call was cancelled"_qs},
        {"the client destroyed mid-request", Owner::client, false, u"StateError: the call was cancelled"_qs},
        {"a QObject destroyed during the pause", Owner::object, true, u"StateError: the call was cancelled"_qs},
        {"a guard advanced during the pause", Owner::guardAdvanced, true, u"StateError: the call was cancelled"_qs},
        {"the client destroyed during the pause", Owner::client, true, u"StateError: the call was cancelled"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        script = {c.inPause ? Reply::unavailable : Reply::stall, Reply::ok};
        auto object = std::make_unique<QObject>();
        auto guard = std::make_unique<AsyncGuard>();
        ServiceClientOptions options;
        // The two errors are worded differently, so the text of the failure shows which way the
        // call ended.
        options.errors.cancelled = [] { return std::make_exception_ptr(StateError(u"the call was cancelled"_qs)); };
        options.errors.transport = lostConnection;
        auto client = std::make_unique<ServiceClient>(endpoint, clock, options);
        // Left empty for Owner::client, where the call depends on the client alone.
        ServiceCallOwner owner;
        if (c.owner == Owner::object)
            owner = object.get();
        else if (c.owner != Owner::client)
            owner = guard->ticket();
        bool read = false;
        // The flag records whether the reader ran at all, which the failure text cannot show.
        auto outcome = start(client->call(get(), [&read](const BackendResponse& answer) { read = true; return readAnswer(answer); }, owner));
        ASSERT_TRUE(server.waitForRequests(1));
        if (c.inPause) {
            ASSERT_TRUE(testing::waitUntil([&] { return nextTimer() && *nextTimer() < endpoint.deadline; }));
        }
        // Makes sure that what follows ends the call, and not an earlier failure.
        EXPECT_FALSE(outcome->done);

        switch (c.owner) {
        case Owner::object:
            object.reset();
            break;
        case Owner::guardDestroyed:
            guard.reset();
            break;
        case Owner::guardAdvanced:
            // Makes the tickets handed out so far stale while the guard itself lives on.
            guard->advance();
            break;
        case Owner::client:
            client.reset();
            break;
        }
        ASSERT_TRUE(outcome->done) << "ended inside the owner's going, not later";
        EXPECT_EQ(describe(outcome->error), c.failure);
        EXPECT_EQ(clock.pendingTimers(), 0);
        // Well past the 500 ms pause, so a repeat still waiting on the clock would be sent now and
        // show in the request count.
        clock.advance(1min);
        QCoreApplication::processEvents();
        EXPECT_EQ(server.requests().size(), 1) << "nothing more is sent";
        // In the pause cases the 503 had been read before the owner went; in the others the
        // request was still held and no answer had come.
        EXPECT_EQ(read, c.inPause) << "only the answer that came while the owner lived was read";
    }

    // The service dropping the connection of a held request, its owner alive: a failure of the
    // transport, which the service's own error names.
    {
        server.clearRequests();
        // Without repeats the dropped connection ends the call straight away; with them it would
        // wait in a pause, and nothing here advances the clock. The fixture's endpoint itself is
        // changed, so this holds for the clients further down too.
        endpoint.retry = ServiceRetryPolicy::never();
        ServiceClientOptions options;
        options.errors.cancelled = [] { return std::make_exception_ptr(StateError(u"the call was cancelled"_qs)); };
        options.errors.transport = lostConnection;
        ServiceClient client(endpoint, clock, options);
        // Lives beyond the checks, so the failure cannot come from its going.
        QObject owner;
        // Closes the connection without passing through answer(), so neither the script nor
        // receivedAt is touched.
        server.onPrefix("*", u"/api/dropped"_qs, [](const HttpRequest&) { return HttpAnswer::closeConnection(); });
        auto dropped = start(client.send(get(u"/dropped"_qs), &owner));
        ASSERT_TRUE(testing::waitUntil([&] { return dropped->done; }));
        // Only the prefix is compared, as the rest is the transport's own wording.
        EXPECT_TRUE(describe(dropped->error).startsWith(u"StateError: the connection failed: "_qs)) << describe(dropped->error).toStdString();
    }

    // A service that words the abort of a request in flight as a failed connection gets its
    // transport error for it.
    {
        ServiceClientOptions options;
        options.errors.cancelled = [] { return std::make_exception_ptr(StateError(u"the call was cancelled"_qs)); };
        options.errors.transport = [](std::exception_ptr cause) {
            return std::make_exception_ptr(StateError(u"torn off: "_qs + transportFailureText(cause)));
        };
        // The cancelled error is set as well, so the result shows that this flag gives the
        // transport error precedence for a request in flight.
        options.errors.abortInFlightIsTransport = true;
        ServiceClient client(endpoint, clock, options);
        scriptReplies({Reply::stall});
        auto torn = start(client.send(get()));
        // The request must have reached the fake before the client closes, or it would not count
        // as in flight. scriptReplies() has put held back to 0 after the cases above raised it.
        ASSERT_TRUE(testing::waitUntil([&] { return held == 1; }));
        client.close();
        ASSERT_TRUE(torn->done);
        EXPECT_EQ(describe(torn->error), u"StateError: torn off: Request aborted by `abortTrigger`"_qs);
    }

    // An owner already gone, or a client closed, sends nothing.
    server.clearRequests();
    ServiceClient client(endpoint, clock);
    AsyncGuard::Ticket expired;
    {
        AsyncGuard gone;
        expired = gone.ticket();
    }
    // Ends because of its ticket, while the client is still open; the second call has no owner and
    // ends because the client is closed.
    auto first = start(client.send(get(), expired));
    client.close();
    auto second = start(client.send(get()));
    // Checked before the event loop turns: both calls end inside start().
    ASSERT_TRUE(first->done && second->done);
    EXPECT_EQ(describe(first->error), u"HttpClientException (aborted): Request aborted by `abortTrigger`"_qs);
    EXPECT_EQ(describe(second->error), describe(first->error));
    EXPECT_TRUE(client.isClosed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ServiceRetryAfter, SecondsAndTheThreeDateForms)
{
    const Instant now = Instant::fromUtcMicros(784111777LL * 1000000); // Sun, 06 Nov 1994 08:49:37 GMT
    const struct {
        const char* value;
        // No value means that the header could not be understood, which is different from 0 s. A
        // date already past gives 0 s, and a number too large for 64 bits gives 366 days instead
        // of overflowing. 31 February is refused, not carried over into March.
        std::optional<std::chrono::milliseconds> wait;
    } cases[] = {
        {"120", 120s},
        {" 0 ", 0s},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30s},
        {"Sunday, 06-Nov-94 08:51:37 GMT", 120s},
        {"Sun Nov  6 08:49:47 1994", 10s},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0s},
        {"99999999999999999999", std::chrono::hours(24 * 366)},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parseRetryAfter(c.value, now), c.wait);
    }
}

TEST(ServiceEndpoint, AddressesKeepTheBasePathPrefix)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = QUrl(u"https://fakes.example:8443/google/?x=1#top"_qs);
    // The path given is appended to the base path with a single slash, although both have one at
    // the joint, and the base's query and fragment are dropped.
    EXPECT_EQ(endpoint.url(u"/oauth2/v2/userinfo"_qs).toString(), u"https://fakes.example:8443/google/oauth2/v2/userinfo"_qs);
    endpoint.baseUrl = QUrl(u"http://127.0.0.1:9/refdata"_qs);
    // The encoded slash has to survive: decoded, "A%2FB" would become two path segments. Here the
    // base has no trailing slash.
    EXPECT_EQ(endpoint.url(u"/makes/A%2FB/models"_qs, QUrl::StrictMode).toEncoded(),
        QByteArray("http://127.0.0.1:9/refdata/makes/A%2FB/models"));
}

TEST(ThreadNetworkManager, OneManagerPerThreadAndTrustStore)
{
    const auto pem = [](const char* name) {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(testing::sourceDir() + u"/testing/fakes/certs/"_qs + QString::fromLatin1(name));
        // fromPath() returns an empty list when it finds nothing, and an empty list is a valid set
        // of roots below, so a missing file has to be caught here. EXPECT is needed because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(certificates.size(), 1) << name;
        return certificates;
    };
    const QList<QSslCertificate> testRoot = pem("test-ca.pem");
    const QList<QSslCertificate> otherRoot = pem("localhost.pem");

    QNetworkAccessManager* system = &threadNetworkManager(std::nullopt);
    EXPECT_EQ(&threadNetworkManager(std::nullopt), system) << "one for every client of the thread";
    QNetworkAccessManager* pinned = &threadNetworkManager(testRoot);
    // Reads the file again, so the match rests on the certificates' content and not on the same
    // list object.
    EXPECT_EQ(&threadNetworkManager(pem("test-ca.pem")), pinned);
    EXPECT_NE(pinned, system) << "a pooled connection is never checked against other roots";
    EXPECT_NE(&threadNetworkManager(otherRoot), pinned);
    EXPECT_NE(&threadNetworkManager(QList<QSslCertificate>()), system) << "trusting nothing is not trusting the system";

    // Another thread has managers of its own, which end with it.
    QThread thread;
    QNetworkAccessManager* other = nullptr;
    // Follows the manager's destruction, which the raw pointer cannot show; that one is only
    // compared once the thread has ended, not dereferenced.
    QPointer<QNetworkAccessManager> alive;
    // Connected without a context object, so the lambda runs in the new thread, which emits the
    // signal, and the lookup finds that thread's manager. Queued to the test's thread it would not
    // run, as that thread is blocked in wait().
    QObject::connect(&thread, &QThread::started, [&] {
        other = &threadNetworkManager(std::nullopt);
        alive = other;
        QThread::currentThread()->quit();
    });
    thread.start();
    // The other thread writes `other` and `alive`; they may be read only once it has finished.
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, system);
    EXPECT_TRUE(alive.isNull()) << "released when its thread finished";
}

} // namespace
} // namespace quorvane
