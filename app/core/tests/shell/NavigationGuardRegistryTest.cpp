/*
 * These tests pin how registered guards decide whether a navigation goes ahead. Guards that apply
 * are asked from the newest to the oldest, each one wrapping the rest of the chain as its
 * continuation, with the action at the end. A guard that does not call its continuation stops
 * everything behind it. A guard takes part for as long as its registration object lives.
 */
#include "core/shell/NavigationGuardRegistry.h"

#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

// A guard that records when it is asked and answers `allow` (running the continuation) or false.
NavigationGuard recordingGuard(std::vector<int>& order, int id, bool applies, bool allow)
{
    // The third member, wouldAsk, stays unset. The order list is held by reference and must
    // outlive the guard; the captures live in the closure and not in the coroutine's frame, so the
    // guard must also stay registered until its task has finished.
    return {[applies] { return applies; },
            [&order, id, allow](NavigationContinuation next) -> QCoro::Task<bool> {
                order.push_back(id);
                if (!allow)
                    co_return false;
                // Awaiting the continuation asks the next older guard or runs the action, and its
                // answer is passed back unchanged.
                co_return co_await next();
            }};
}

} // namespace

TEST(NavigationGuardRegistry, AsksApplyingGuardsNewestFirstAndStopsAtARefusal)
{
    NavigationGuardRegistry registry;
    std::vector<int> order;
    bool ran = false;
    auto action = [&]() -> QCoro::Task<bool> {
        ran = true;
        co_return true;
    };
    {
        // The returned objects must be kept in variables: dropping one takes its guard out of the
        // registry.
        auto first = registry.add(recordingGuard(order, 1, true, true));
        auto inactive = registry.add(recordingGuard(order, 2, false, false));
        auto third = registry.add(recordingGuard(order, 3, true, true));
        EXPECT_TRUE(runTask(runGuardedNavigation(registry, action)));
        // Guard 3 is newer than 1 and goes first. Guard 2 does not apply, so its refusal never
        // comes into play.
        EXPECT_EQ(order, (std::vector<int>{3, 1}));
        EXPECT_TRUE(ran);

        order.clear();
        ran = false;
        // A refusal stops the chain: the guards registered before it are not asked.
        auto refusing = registry.add(recordingGuard(order, 4, true, false));
        auto last = registry.add(recordingGuard(order, 5, true, true));
        EXPECT_FALSE(runTask(runGuardedNavigation(registry, action)));
        // Guard 5 allows and passes on to 4, which refuses, so 3 and 1 are not reached and the
        // action does not run.
        EXPECT_EQ(order, (std::vector<int>{5, 4}));
        EXPECT_FALSE(ran);
        // The size counts registered guards, including number 2, which does not apply.
        EXPECT_EQ(registry.size(), 5);
    }
    // Released guards leave the registry; the action then runs unasked.
    EXPECT_EQ(registry.size(), 0);
    order.clear();
    EXPECT_TRUE(runTask(runGuardedNavigation(registry, action)));
    EXPECT_TRUE(order.empty());
    // The refusal above left this false, so it was set by this last run.
    EXPECT_TRUE(ran);
}

TEST(NavigationGuardRegistry, TheContinuationResultIsTheResult)
{
    NavigationGuardRegistry registry;
    std::vector<int> order;
    auto guard = registry.add(recordingGuard(order, 1, true, true));
    // The guard allows but the action itself answers false. A false result therefore does not
    // prove that a guard refused.
    EXPECT_FALSE(runTask(runGuardedNavigation(registry, []() -> QCoro::Task<bool> { co_return false; })));
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST(NavigationGuardRegistry, WouldAskOnlyWhileAnApplyingGuardWouldAsk)
{
    // Each guard: whether it applies, and what its wouldAsk answers (none: not set).
    struct Guard {
        bool applies;
        std::optional<bool> wouldAsk;
    };
    const struct {
        const char* name;
        std::vector<Guard> guards;
        bool expected;
    } cases[] = {
        {"no guard", {}, false},
        {"one that would ask", {{true, true}}, true},
        {"one with nothing to ask", {{true, false}}, false},
        {"one that cannot tell", {{true, std::nullopt}}, false},
        {"one that would ask but no longer applies", {{false, true}}, false},
        {"a later one would ask", {{true, false}, {false, true}, {true, true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationGuardRegistry registry;
        // Declared after the registry, so the registrations are destroyed first.
        std::vector<std::unique_ptr<NavigationGuardRegistry::Registration>> registrations;
        int asked = 0;
        for (const Guard& g : c.guards) {
            NavigationGuard guard{[applies = g.applies] { return applies; },
                                  [&asked](NavigationContinuation) -> QCoro::Task<bool> {
                                      ++asked;
                                      co_return false;
                                  }};
            // Without an answer the member is left unset, which the registry counts as having
            // nothing to ask.
            if (g.wouldAsk)
                guard.wouldAsk = [answer = *g.wouldAsk] { return answer; };
            registrations.push_back(registry.add(std::move(guard)));
        }
        EXPECT_EQ(registry.anyWouldAsk(), c.expected);
        // Telling asks nobody.
        EXPECT_EQ(asked, 0);
        // Dropping the registrations empties the registry, so even the cases that expected true
        // now answer false.
        registrations.clear();
        EXPECT_FALSE(registry.anyWouldAsk());
    }
}
