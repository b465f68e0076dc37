#include "core/shell/NavigationGuardRegistry.h"

#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

// A guard that records when it is asked and answers `allow` (running the continuation) or false.
NavigationGuard recordingGuard(std::vector<int>& order, int id, bool applies, bool allow)
{
    return {[applies] { return applies; },
            [&order, id, allow](NavigationContinuation next) -> QCoro::Task<bool> {
                order.push_back(id);
                if (!allow)
                    co_return false;
                co_return co_await next();
            }};
}

} // namespace

TEST(NavigationGuardRegistry, AsksApplyingGuardsInRegistrationOrderAndStopsAtARefusal)
{
    NavigationGuardRegistry registry;
    std::vector<int> order;
    bool ran = false;
    auto action = [&]() -> QCoro::Task<bool> {
        ran = true;
        co_return true;
    };
    {
        auto first = registry.add(recordingGuard(order, 1, true, true));
        auto inactive = registry.add(recordingGuard(order, 2, false, false));
        auto third = registry.add(recordingGuard(order, 3, true, true));
        EXPECT_TRUE(runTask(runGuardedNavigation(registry, action)));
        EXPECT_EQ(order, (std::vector<int>{1, 3}));
        EXPECT_TRUE(ran);

        order.clear();
        ran = false;
        // A refusal stops the chain: the guards after it are not asked.
        auto refusing = registry.add(recordingGuard(order, 4, true, false));
        auto last = registry.add(recordingGuard(order, 5, true, true));
        EXPECT_FALSE(runTask(runGuardedNavigation(registry, action)));
        EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
        EXPECT_FALSE(ran);
        EXPECT_EQ(registry.size(), 5);
    }
    // Released guards leave the registry; the action then runs unasked.
    EXPECT_EQ(registry.size(), 0);
    order.clear();
    EXPECT_TRUE(runTask(runGuardedNavigation(registry, action)));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(ran);
}

TEST(NavigationGuardRegistry, TheContinuationResultIsTheResult)
{
    NavigationGuardRegistry registry;
    std::vector<int> order;
    auto guard = registry.add(recordingGuard(order, 1, true, true));
    EXPECT_FALSE(runTask(runGuardedNavigation(registry, []() -> QCoro::Task<bool> { co_return false; })));
    EXPECT_EQ(order, std::vector<int>{1});
}
