/*
 * Runs ConnectionMonitor and ConnectionProbe on a manual clock, so back-off times and time-outs
 * pass without real waiting. The first group of tests gives the monitor a scripted probe, moves
 * the clock and compares the snapshot and the number of probe calls. The second group runs the
 * real probe over a queue of HTTP clients, from which each attempt takes one. A check finishes
 * only as the clock is advanced, so a test advances it, by zero if need be, before it looks at a
 * result.
 */
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/tests/backend/HangingHttpClient.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include "core/tests/backend/TestPrinters.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::HangingHttpClient;
using testing::ManualClock;
using testing::ScriptedHttpClient;

// A probe that answers from a script after `duration` on the manual clock.
class ScriptedProbe final : public ConnectionProbe {
public:
    explicit ScriptedProbe(ManualClock& clock) : ConnectionProbe(clock), m_clock(clock) {}

    QCoro::Task<ConnectionProbeResult> check() override
    {
        // Counted before the pause, so a test can see that a check has started while its answer is
        // still pending.
        ++calls;
        // The duration is read once, here; changing it during a check affects only the next one.
        auto pause = m_clock.sleep(duration);
        co_await std::move(pause);
        // The script is read after the pause, so results set while a check waits still apply to
        // it. With nothing scripted the check fails, because the fallback starts as noConnection.
        if (results.empty())
            co_return fallback;
        const ConnectionProbeResult result = results.front();
        results.pop_front();
        co_return result;
    }

    std::deque<ConnectionProbeResult> results;
    ConnectionProbeResult fallback = ConnectionProbeResult::noConnection;
    std::chrono::milliseconds duration{0};
    int calls = 0;

private:
    ManualClock& m_clock;
};

class ConnectionMonitorTest : public ::testing::Test {
protected:
    // Declared first because the probe and the monitor take it when they are built. Members are
    // destroyed in reverse order, so the clock also outlives both of them and the tasks in
    // m_checks.
    ManualClock clock;
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>(clock);
    ConnectionMonitor monitor{probe, clock};

    const ConnectionSnapshot& snapshot() const { return monitor.snapshot(); }
    // Lets work that is due now run without moving the time, so clock.now() is still the moment of
    // the check when the test compares it.
    void settle() { clock.advance(0ms); }
    // A check that the test does not wait for; the clock drives it on.
    void checkNow(bool force = false) { m_checks.push_back(monitor.checkNow(force)); }

private:
    std::vector<QCoro::Task<void>> m_checks;
};

TEST_F(ConnectionMonitorTest, StartsConnectedAndSharesOneCheck)
{
    EXPECT_EQ(snapshot(), ConnectionSnapshot{});
    probe->results = {ConnectionProbeResult::connected};
    auto first = monitor.checkNow();
    // This call arrives while the first check is pending and joins it. Even force starts no second
    // probe, so the count below stays at 1.
    auto second = monitor.checkNow(true);
    settle();
    testing::runTask(std::move(first));
    testing::runTask(std::move(second));
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::connected);
    EXPECT_EQ(snapshot().lastCheckedAt, clock.now());
}

TEST_F(ConnectionMonitorTest, RecentCheckIsNotRepeatedUnlessForced)
{
    probe->fallback = ConnectionProbeResult::connected;
    checkNow();
    settle();
    ASSERT_EQ(probe->calls, 1);

    // Three seconds after the last check an unforced call is skipped, and the probe count stays at
    // 1.
    clock.advance(3s);
    checkNow();
    settle();
    EXPECT_EQ(probe->calls, 1);

    QList<AppConnectionStatus> seen;
    QObject::connect(&monitor, &ConnectionMonitor::snapshotChanged,
        [&](const ConnectionSnapshot& s) { seen.append(s.status); });
    // A probe that takes time makes the checking state visible between its start and its answer.
    probe->duration = 1s;
    checkNow(true);
    EXPECT_EQ(probe->calls, 2);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::checking);
    clock.advance(1s);
    // The state before the forced check decides: it was fine, so this is no recovery.
    EXPECT_EQ(seen, (QList<AppConnectionStatus>{AppConnectionStatus::checking, AppConnectionStatus::connected}));
}

TEST_F(ConnectionMonitorTest, FailedProbesBackOffTwoFourEightFifteenThenThirty)
{
    checkNow();
    settle();
    // Entry i is the wait in seconds after failure i + 1. The first failure gives attempt 1 and a
    // retry 2 s later; when that fails, attempt is 2 and the wait 4 s. From the fifth failure on
    // it stays at 30 s.
    const std::vector<int> expectedDelays = {2, 4, 8, 15, 30, 30, 30};
    for (std::size_t i = 0; i < expectedDelays.size(); ++i) {
        SCOPED_TRACE(i);
        const Instant checkedAt = clock.now();
        EXPECT_EQ(snapshot().status, AppConnectionStatus::noConnection);
        EXPECT_EQ(snapshot().attempt, int(i) + 1);
        EXPECT_EQ(snapshot().lastCheckedAt, checkedAt);
        EXPECT_EQ(snapshot().nextRetryAt, checkedAt.addSecs(expectedDelays[i]));
        const int callsBefore = probe->calls;
        // A failing request while the retry is scheduled starts no second probe.
        monitor.recordTransportFailure();
        settle();
        // Stopping 1 ms short pins the retry to its exact time: for the first delay 1,999 ms pass
        // without a probe, and the next millisecond starts it. That probe takes no time, so its
        // failure is already in the snapshot when the next round begins.
        clock.advance(std::chrono::seconds(expectedDelays[i]) - 1ms);
        EXPECT_EQ(probe->calls, callsBefore);
        clock.advance(1ms);
        EXPECT_EQ(probe->calls, callsBefore + 1);
    }
}

TEST_F(ConnectionMonitorTest, ServerUnavailableUntilTheScheduledProbeGetsThrough)
{
    probe->results = {ConnectionProbeResult::serverUnavailable, ConnectionProbeResult::connected};
    checkNow();
    settle();
    EXPECT_EQ(snapshot().status, AppConnectionStatus::serverUnavailable);
    EXPECT_EQ(snapshot().attempt, 1);
    // Two seconds is the first back-off step, so the retry runs here and takes the second scripted
    // result.
    clock.advance(2s);
    EXPECT_EQ(snapshot(), (ConnectionSnapshot{AppConnectionStatus::restored, clock.now(), std::nullopt, 0}));
    // The restored state lasts 4 s and then turns into connected by itself, without another probe
    // result.
    clock.advance(4s);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::connected);
}

TEST_F(ConnectionMonitorTest, ASuccessfulResponseRestoresAtOnceAndResetsTheBackOff)
{
    checkNow();
    settle();
    clock.advance(2s); // second failure: next retry in 4 s
    ASSERT_EQ(snapshot().attempt, 2);

    // The answer to an ordinary request is proof enough: the state changes within this call, with
    // no probe and no move of the clock.
    monitor.recordResponse(200);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::restored);
    EXPECT_EQ(snapshot().lastCheckedAt, clock.now());
    EXPECT_FALSE(snapshot().nextRetryAt);
    EXPECT_EQ(snapshot().attempt, 0);
    const int calls = probe->calls;
    clock.advance(3999ms);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::restored);
    clock.advance(1ms);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::connected);
    // Well past the 4 s retry that was pending when the response came; had it survived, it would
    // raise the call count.
    clock.advance(60s);
    EXPECT_EQ(probe->calls, calls); // the scheduled probe was cancelled

    // The back-off starts again from 2 s.
    monitor.recordTransportFailure();
    settle();
    EXPECT_EQ(snapshot().nextRetryAt, clock.now().addSecs(2));
}

TEST_F(ConnectionMonitorTest, RetryableResponsesStartAProbeUnlessOneEndedRecently)
{
    probe->fallback = ConnectionProbeResult::connected;
    monitor.recordResponse(503); // not a success
    EXPECT_EQ(probe->calls, 0);
    monitor.recordTransportFailure();
    settle();
    EXPECT_EQ(probe->calls, 1);
    // The last probe ran at 0 s. A failure at 4 s is too soon after it and is ignored; the one at
    // 5 s starts the second probe.
    clock.advance(4s);
    monitor.recordTransportFailure();
    settle();
    EXPECT_EQ(probe->calls, 1);
    clock.advance(1s);
    monitor.recordTransportFailure();
    settle();
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(ConnectionMonitorTest, AProbeResultIsIgnoredWhenARequestSucceededMeanwhile)
{
    probe->duration = 3s;
    probe->results = {ConnectionProbeResult::noConnection};
    checkNow();
    // The probe runs from 0 s to 3 s and the response arrives at 1 s, so the failure the probe
    // reports is older news than the response and must not overwrite it.
    clock.advance(1s);
    monitor.recordResponse(404); // the backend answered: it is reachable
    clock.advance(2s);
    EXPECT_EQ(snapshot().status, AppConnectionStatus::connected);
    EXPECT_FALSE(snapshot().nextRetryAt);
    // No timer is left, so the dropped result has not scheduled a retry either.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ConnectionMonitorTest, DisposedMonitorDoesNothing)
{
    int notified = 0;
    QObject::connect(&monitor, &ConnectionMonitor::snapshotChanged, [&] { ++notified; });
    checkNow();
    settle();
    ASSERT_EQ(notified, 1);
    monitor.dispose();
    // The failed check had set a retry for 2 s later; dispose must cancel it, or the 60 s below
    // would start a second probe.
    EXPECT_EQ(clock.pendingTimers(), 0);
    monitor.recordResponse(200);
    monitor.recordTransportFailure();
    checkNow(true);
    clock.advance(60s);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(probe->calls, 1);
}

// ---- the probe itself ----

class ConnectionProbeTest : public ::testing::Test {
protected:
    ManualClock clock;
    // One client for each attempt, taken from the front. A test must queue as many as the probe
    // will ask for, since front() on an empty deque is undefined.
    std::deque<std::shared_ptr<BackendHttpClient>> clients;
    QList<BackendRequest> requests;
    ConnectionProbe probe{QUrl("http://127.0.0.1:9/"), "anon", clock, [this] {
        auto next = clients.front();
        clients.pop_front();
        return next;
    }};

    std::shared_ptr<ScriptedHttpClient> answering(int status)
    {
        auto client = std::make_shared<ScriptedHttpClient>();
        client->answer(status);
        return client;
    }

    // Attempt limits (5 s) and the pause (250 ms) pass on the manual clock.
    ConnectionProbeResult run() { return testing::driveWithClock(probe.check(), clock, 250ms); }
};

TEST_F(ConnectionProbeTest, AnyNonRetryableStatusMeansConnected)
{
    auto client = answering(401);
    clients = {client};
    EXPECT_EQ(run(), ConnectionProbeResult::connected);
    // A single request shows that a 401 ends the check at the first attempt.
    ASSERT_EQ(client->requests.size(), 1);
    const BackendRequest& request = client->requests[0];
    EXPECT_EQ(request.url.toString(), "http://127.0.0.1:9/rest/v1/profiles?select=id&limit=1");
    EXPECT_EQ(request.header("apikey"), "anon");
    EXPECT_EQ(request.header("Authorization"), "Bearer anon");
    // The client chain puts this header on its requests; its absence shows that the probe sends
    // without the chain.
    EXPECT_FALSE(hasHeader(request.headers, kClientBuildHeader));
}

TEST_F(ConnectionProbeTest, OutcomesOfTwoAttempts)
{
    struct Case {
        const char* name;
        // A function, so that each case builds its clients only when its turn comes.
        std::function<std::deque<std::shared_ptr<BackendHttpClient>>()> clients;
        ConnectionProbeResult expected;
    };
    // One 503 in either attempt is enough for serverUnavailable, because something did answer;
    // noConnection needs both attempts to go without an answer. A good second attempt outweighs a
    // failed first one.
    const std::vector<Case> cases = {
        {"503 twice", [&] { return std::deque<std::shared_ptr<BackendHttpClient>>{answering(503), answering(503)}; },
            ConnectionProbeResult::serverUnavailable},
        {"time-out, then 503",
            [&] { return std::deque<std::shared_ptr<BackendHttpClient>>{std::make_shared<HangingHttpClient>(), answering(503)}; },
            ConnectionProbeResult::serverUnavailable},
        {"time-out twice",
            [&] {
                return std::deque<std::shared_ptr<BackendHttpClient>>{
                    std::make_shared<HangingHttpClient>(), std::make_shared<HangingHttpClient>()};
            },
            ConnectionProbeResult::noConnection},
        {"503, then 200", [&] { return std::deque<std::shared_ptr<BackendHttpClient>>{answering(503), answering(200)}; },
            ConnectionProbeResult::connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clients = c.clients();
        EXPECT_EQ(run(), c.expected);
        // An empty queue proves that the second attempt was made in each case.
        EXPECT_TRUE(clients.empty());
    }
}

TEST_F(ConnectionProbeTest, SocketFailureMeansNoConnection)
{
    auto refused = std::make_shared<ScriptedHttpClient>();
    refused->fail(HttpClientException(HttpClientException::Kind::Socket, "Connection refused"));
    auto refusedAgain = std::make_shared<ScriptedHttpClient>();
    refusedAgain->fail(HttpClientException(HttpClientException::Kind::Socket, "Connection refused"));
    // A refused connection is tried again like a time-out, so the second attempt needs a client of
    // its own.
    clients = {refused, refusedAgain};
    EXPECT_EQ(run(), ConnectionProbeResult::noConnection);
}

} // namespace
} // namespace quorvane
