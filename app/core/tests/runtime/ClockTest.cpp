/*
 * Sets out the timer rules that code waiting on a Clock can rely on, first on a ManualClock, whose
 * time the test moves by advance or setNow, then on the SystemClock, which needs the event loop. A
 * timer does not fire from inside startTimer, and it is cancelled when its TimerHandle is
 * cancelled or dropped, so the tests keep the handles of timers that should fire.
 */
#include "core/runtime/Clock.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using quorvane::Clock;
using quorvane::Instant;
using quorvane::SystemClock;
using quorvane::TimerHandle;
using quorvane::testing::ManualClock;

TEST(ManualClock, FiresTimersInDueOrderWithTheirOwnNow)
{
    ManualClock clock;
    const Instant start = clock.now();
    std::vector<std::pair<int, std::int64_t>> fired;
    // Logs the id with the milliseconds since start. The id is copied because the parameter is
    // gone by the time the timer fires.
    auto record = [&](int id) { return [&, id] { fired.emplace_back(id, (clock.now().microsSinceEpoch() - start.microsSinceEpoch()) / 1000); }; };
    auto late = clock.startTimer(300ms, record(3));
    auto early = clock.startTimer(100ms, record(1));
    auto sameTimeSecond = clock.startTimer(100ms, record(2));
    TimerHandle chained;
    // Fires at 150 ms and sees that as now, so the chained timer is due at 250 ms and not at 300,
    // although the clock is being moved to 200 in one go.
    auto chainStarter = clock.startTimer(150ms, [&] { chained = clock.startTimer(100ms, record(4)); });
    auto cancelled = clock.startTimer(50ms, record(99));
    cancelled.cancel();

    clock.advance(200ms);
    EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{1, 100}, {2, 100}}));
    EXPECT_TRUE(late.isPending());
    EXPECT_FALSE(early.isPending());
    EXPECT_EQ(clock.now(), start.addMicros(200000));
    EXPECT_EQ(clock.nextDue(), start.addMicros(250000));

    clock.advance(1s);
    // The chained timer was started last but is due before the one at 300 ms, so 4 precedes 3.
    EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{1, 100}, {2, 100}, {4, 250}, {3, 300}}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, DroppedHandleCancelsAndHandleMayDieInsideItsCallback)
{
    ManualClock clock;
    int calls = 0;
    { auto dropped = clock.startTimer(10ms, [&] { ++calls; }); }
    auto self = std::make_unique<TimerHandle>();
    *self = clock.startTimer(10ms, [&] { ++calls; self.reset(); });
    auto zero = clock.startTimer(0ms, [&] { ++calls; });
    EXPECT_EQ(calls, 0) << "no timer fires from inside startTimer";
    // Moves no time but fires what is already due: the zero timer, not the one due in 10 ms.
    clock.advance(0ms);
    EXPECT_EQ(calls, 1);
    clock.setNow(clock.now().addSecs(1));
    // A jump by setNow fires due timers as advance does, and the callback destroys its own handle
    // while it runs.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(self, nullptr);
    clock.setNow(clock.now().addSecs(-60));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

namespace {
QCoro::Task<int> sleepThenAnswer(Clock& clock, int answer)
{
    co_await clock.sleep(30s);
    co_return answer;
}
} // namespace

TEST(ManualClock, ResumesSleepingCoroutines)
{
    ManualClock clock;
    auto task = sleepThenAnswer(clock, 7);
    clock.advance(29s);
    EXPECT_FALSE(task.isReady());
    clock.advance(1s);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(quorvane::testing::runTask(std::move(task)), 7);
}

// A wait of the returned length must not end before the deadline, so a part of a millisecond
// counts as a whole one; a deadline already passed waits not at all.
TEST(Clock, DurationUntilRoundsUpToWholeMillisecondsAndNeverGoesBelowZero)
{
    const Instant now = *Instant::parseIso(QStringLiteral("2026-04-10T09:00:00.250000Z"));
    const struct {
        std::int64_t aheadMicros;
        std::int64_t millis;
    } cases[] = {
        {400, 1},
        {1, 1},
        {999, 1},
        {1000, 1},
        {1001, 2},
        {2500000, 2500},
        {2500001, 2501},
        {0, 0},
        {-400, 0},
        {-1000, 0},
        {-1001, 0},
        {-5000000, 0},
    };
    for (const auto& c : cases) {
        // 1000 microseconds give 1 ms, 1001 give 2, and -1001 give 0.
        EXPECT_EQ(quorvane::durationUntil(now, now.addMicros(c.aheadMicros)), Clock::Duration(c.millis))
            << c.aheadMicros << " microseconds ahead";
    }
}

TEST(SystemClock, TimersRunOnTheEventLoopAndCancel)
{
    auto& clock = SystemClock::instance();
    EXPECT_TRUE(clock.now().isUtc());
    int fired = 0;
    auto cancelled = clock.startTimer(0ms, [&] { fired += 100; });
    auto handle = std::make_unique<TimerHandle>();
    *handle = clock.startTimer(0ms, [&] { ++fired; handle.reset(); });
    EXPECT_EQ(fired, 0);
    cancelled.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }));
    EXPECT_EQ(handle, nullptr);
    // A further round of the loop would bring fired to 101 if the cancelled timer were still
    // alive.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}
