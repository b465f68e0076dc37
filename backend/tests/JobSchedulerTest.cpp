// The scheduler that runs the server's jobs: at their interval, never over themselves, logged
// with their name when they fail, and waited for when the server stops.
#include "core/JobScheduler.h"

#include "testing/ExpectedWarnings.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvane::backend {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The start and end of each run, in the order they happened.
struct Runs
{
    std::mutex mutex;
    std::vector<std::pair<SteadyClock::time_point, SteadyClock::time_point>> spans;

    void add(SteadyClock::time_point start, SteadyClock::time_point end)
    {
        std::lock_guard lock(mutex);
        spans.emplace_back(start, end);
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return spans.size();
    }
};

TEST(JobScheduler, runsAJobAtItsIntervalFromTheStartUntilItStops)
{
    JobScheduler scheduler;
    Runs runs;
    std::atomic<int> atStart{0};
    const auto added = SteadyClock::now();
    scheduler.every(QStringLiteral("tick"), 40ms, [&] {
        const auto now = SteadyClock::now();
        runs.add(now, now);
    });
    scheduler.every(QStringLiteral("first-at-start"), 1h, [&] { ++atStart; }, {.runAtStart = true, .stop = {}});
    scheduler.every(QStringLiteral("on-request-only"), 0ms, [] { ADD_FAILURE() << "a job without an interval never runs on its own"; });
    EXPECT_FALSE(scheduler.untilNextRun(QStringLiteral("tick"))) << "nothing is due before the start";

    const auto started = SteadyClock::now();
    scheduler.start();
    const auto next = scheduler.untilNextRun(QStringLiteral("tick"));
    ASSERT_TRUE(next);
    EXPECT_LE(*next, 40ms);
    EXPECT_FALSE(scheduler.untilNextRun(QStringLiteral("on-request-only")));
    const auto hourly = scheduler.untilNextRun(QStringLiteral("first-at-start"));
    ASSERT_TRUE(hourly);
    EXPECT_GT(*hourly, 50min);
    ASSERT_TRUE(testing::waitUntil([&] { return runs.count() >= 4 && atStart.load() == 1; }));
    scheduler.stop();
    const std::size_t ran = runs.count();
    EXPECT_FALSE(scheduler.untilNextRun(QStringLiteral("tick")));

    std::lock_guard lock(runs.mutex);
    EXPECT_GE(runs.spans.front().first - added, 40ms) << "the first run waits one interval";
    // The turns keep to the grid from the start (a late run does not move the next one).
    for (std::size_t i = 0; i < runs.spans.size(); ++i)
        EXPECT_GE(runs.spans[i].first - started, 40ms * int(i + 1)) << "run " << i << " came before its turn";
    EXPECT_EQ(runs.spans.size(), ran) << "nothing runs after the stop";
    EXPECT_EQ(atStart.load(), 1) << "the hourly job ran at the start and waits for its hour";
}

TEST(JobScheduler, neverRunsAJobOverItself)
{
    JobScheduler scheduler;
    Runs runs;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    scheduler.every(QStringLiteral("slow"), 5ms, [&] {
        const auto start = SteadyClock::now();
        const int now = ++inside;
        most = std::max(most.load(), now);
        // Ten turns long: none of the turns it covers may start it again.
        while (SteadyClock::now() - start < 50ms)
            std::this_thread::yield();
        --inside;
        runs.add(start, SteadyClock::now());
    });
    scheduler.start();
    ASSERT_TRUE(testing::waitUntil([&] { return runs.count() >= 3; }));
    scheduler.stop();

    EXPECT_EQ(most.load(), 1);
    std::lock_guard lock(runs.mutex);
    for (std::size_t i = 1; i < runs.spans.size(); ++i)
        EXPECT_GE(runs.spans[i].first, runs.spans[i - 1].second) << "run " << i << " began before the one before it ended";
}

TEST(JobScheduler, aStopAsksEveryJobToEndAndWaitsForTheRunningOnes)
{
    JobScheduler scheduler;
    std::atomic<bool> started{false};
    std::atomic<bool> askedToEnd{false};
    std::atomic<bool> ended{false};
    std::mutex orderMutex;
    std::vector<QString> order;
    scheduler.every(QStringLiteral("long"), 1ms, [&] {
        started = true;
        while (!askedToEnd.load())
            std::this_thread::yield();
        // It still takes a moment after the request, which the stop must wait out.
        const auto asked = SteadyClock::now();
        while (SteadyClock::now() - asked < 30ms)
            std::this_thread::yield();
        ended = true;
    },
        {.stop = [&] {
            std::lock_guard lock(orderMutex);
            order.push_back(QStringLiteral("long"));
            askedToEnd = true;
        }});
    // Never scheduled, but it may be running from the test hook: it is asked to end too.
    scheduler.every(QStringLiteral("on-request"), 0ms, [] {}, {.stop = [&] {
        std::lock_guard lock(orderMutex);
        order.push_back(QStringLiteral("on-request"));
    }});
    scheduler.start();
    ASSERT_TRUE(testing::waitUntil([&] { return started.load(); }));
    scheduler.stop();
    EXPECT_TRUE(ended.load()) << "the stop returned while the job still ran";
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("long"), QStringLiteral("on-request")}));
    scheduler.stop();
    EXPECT_EQ(order.size(), 2u) << "a second stop asks nothing again";
}

TEST(JobScheduler, aJobThatThrowsIsLoggedWithItsNameAndRunsAgainAtItsNextTurn)
{
    const testing::ExpectedWarning logged(QStringLiteral("job flaky-sync: the run failed: the provider answered 503"));
    JobScheduler scheduler;
    std::atomic<int> runs{0};
    scheduler.every(QStringLiteral("flaky-sync"), 10ms, [&] {
        if (++runs == 1)
            throw std::runtime_error("the provider answered 503");
    });
    scheduler.start();
    ASSERT_TRUE(testing::waitUntil([&] { return runs.load() >= 2; }));
    scheduler.stop();
}

TEST(JobScheduler, aWaitWorkedOutAfterEachRunSetsTheNextTurn)
{
    // As a job at a time of day: the wait is asked at the start and again after every run.
    JobScheduler scheduler;
    std::atomic<int> asked{0};
    std::atomic<int> runs{0};
    scheduler.every(QStringLiteral("daily"), JobInterval::until([&] { return ++asked < 3 ? 5ms : 24h; }), [&] { ++runs; });
    scheduler.start();
    ASSERT_TRUE(testing::waitUntil([&] { return asked.load() >= 3; }));
    EXPECT_EQ(runs.load(), 2);
    const auto next = scheduler.untilNextRun(QStringLiteral("daily"));
    ASSERT_TRUE(next);
    EXPECT_GT(*next, 23h);
    scheduler.stop();
}

} // namespace
} // namespace quorvane::backend
