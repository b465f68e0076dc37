/*
 * Runs SharedFlight and waitWithin against a clock that moves when a test advances it, so waits of
 * seconds cost no real time. The tests create their tasks first, then advance the clock, and
 * collect the results with runTask last. A counter inside the shared run tells a joined caller
 * from one that started a run of its own.
 */
#include "core/backend/SharedFlight.h"
#include "core/runtime/TimeLimit.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::runTask;

TEST(SharedFlight, CallersJoinTheRunInFlightAndShareItsOutcome)
{
    ManualClock clock;
    SharedFlight<int> flight;
    int starts = 0;
    auto start = [&]() -> QCoro::Task<int> {
        ++starts;
        auto pause = clock.sleep(1s);
        co_await std::move(pause);
        co_return 7;
    };
    // Both callers join before the clock moves, while the first run is still in its pause, so the
    // second finds a run to share.
    auto a = flight.join(start);
    auto b = flight.join(start);
    EXPECT_TRUE(flight.isRunning());
    clock.advance(1s);
    EXPECT_EQ(runTask(std::move(a)), 7);
    EXPECT_EQ(runTask(std::move(b)), 7);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(flight.isRunning());

    // A run that fails at once fails every caller, and the next caller starts afresh.
    auto failing = [&]() -> QCoro::Task<int> {
        ++starts;
        throw std::runtime_error("refused");
        co_return 0;
    };
    EXPECT_THROW(runTask(flight.join(failing)), std::runtime_error);
    auto c = flight.join(start);
    clock.advance(1s);
    EXPECT_EQ(runTask(std::move(c)), 7);
    EXPECT_EQ(starts, 3);
}

TEST(TimeLimit, WaitsNoLongerThanTheLimit)
{
    ManualClock clock;
    auto slow = [&]() -> QCoro::Task<void> {
        auto pause = clock.sleep(6s);
        co_await std::move(pause);
    };
    // At 5 s the 6 s pause has 1 s left, hence false; under the 10 s limit below it ends in time,
    // hence true.
    auto waited = waitWithin(slow(), clock, 5s);
    clock.advance(5s);
    EXPECT_FALSE(runTask(std::move(waited)));
    clock.advance(1s); // the late end touches nothing

    auto quick = waitWithin(slow(), clock, 10s);
    clock.advance(6s);
    EXPECT_TRUE(runTask(std::move(quick)));

    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("no");
        co_return;
    };
    EXPECT_THROW(runTask(waitWithin(failing(), clock, 1s)), std::runtime_error);
}

} // namespace
} // namespace quorvane
