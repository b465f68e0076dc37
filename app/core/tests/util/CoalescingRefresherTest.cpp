/*
 * Checks on a manual clock how CoalescingRefresher merges requests: those made during a run become
 * one more run, and debounced ones wait for a quiet spell. The counts of started and finished runs
 * tell a queued run from one under way.
 */
#include "core/util/CoalescingRefresher.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::ManualClock;

namespace {

// Each refresh takes one second of the manual clock.
struct Refreshes {
    ManualClock& clock;
    int started = 0;
    int finished = 0;
    CoalescingRefresher::Callback callback()
    {
        // After the sleep the coroutine still reaches this through the closure, so the closure
        // must live until the run ends, even if the refresher goes first.
        return [this]() -> QCoro::Task<void> {
            ++started;
            co_await clock.sleep(1s);
            ++finished;
        };
    }
};

TEST(CoalescingRefresherTest, RequestsDuringARunQueueExactlyOneMore)
{
    ManualClock clock;
    CoalescingRefresher refresher(clock);
    Refreshes r{clock};
    refresher.schedule(r.callback(), false);
    EXPECT_EQ(r.started, 1);
    for (int i = 0; i < 3; ++i)
        refresher.schedule(r.callback(), false);
    EXPECT_EQ(r.started, 1);
    // One advance both ends the first run and starts the queued one: finished 1, started 2.
    clock.advance(1s);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.started, 2);
    clock.advance(1s);
    clock.advance(5s);
    EXPECT_EQ(r.started, 2);
    EXPECT_FALSE(refresher.isRunning());
}

TEST(CoalescingRefresherTest, DebouncedRequestsRunOnceAfterTheLastAndNothingAfterDispose)
{
    ManualClock clock;
    Refreshes r{clock};
    {
        CoalescingRefresher refresher(clock);
        refresher.schedule(r.callback(), true);
        clock.advance(1s);
        refresher.schedule(r.callback(), true);
        // The second request, at 1 s, restarts the two-second delay: nothing by 2.9 s, a start at
        // 3 s.
        clock.advance(1900ms);
        EXPECT_EQ(r.started, 0);
        clock.advance(100ms);
        EXPECT_EQ(r.started, 1);
        clock.advance(1s);
        refresher.schedule(r.callback(), true);
        refresher.dispose();
        clock.advance(5s);
        EXPECT_EQ(r.started, 1);
        refresher.runNow();
        EXPECT_EQ(r.started, 1);
    }
    // A run under way when its refresher goes still ends; nothing follows it.
    {
        CoalescingRefresher refresher(clock);
        refresher.schedule(r.callback(), false);
        refresher.schedule(r.callback(), false);
    }
    clock.advance(2s);
    // One run from the block above plus one here; the queued request would have made it 3.
    EXPECT_EQ(r.started, 2);
    EXPECT_EQ(r.finished, 2);
}

} // namespace
