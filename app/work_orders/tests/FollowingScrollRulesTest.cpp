// When the detail's scroll area follows its growing content, step by step as the scroll bar reports.

#include "work_orders/detail/FollowingScrollRules.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

TEST(FollowingScrollRules, FollowsOnlyAReaderAtTheEnd)
{
    // Each case feeds the rules one growth after a first extent of 500. A jump needs a scroll by
    // the user, a position close to the old end and growth above 0.5 px, so 500.5 stays put and
    // 500.6 jumps.
    struct Case {
        const char* name;
        bool scrolled;
        // Distance is measured from the old extent, not the new one: 488 is 12 px short of 500 and
        // still follows, although it is 312 px short of 800.
        double offset; // when the content grows from 500
        double grownTo;
        bool jumps;
    } cases[] = {
        {"never scrolled", false, 500, 800, false},
        {"at the end", true, 500, 800, true},
        {"within 12 px of the end", true, 488, 800, true},
        {"20 px above the end", true, 480, 800, false},
        {"growth of 0.5 px", true, 500, 500.5, false},
        {"growth of 0.6 px", true, 500, 500.6, true},
    };
    for (const Case& c : cases) {
        FollowingScrollRules rules;
        EXPECT_FALSE(rules.metricsChanged(500, 0)) << "the first metrics are no growth";
        if (c.scrolled)
            rules.userScrolled();
        EXPECT_EQ(rules.metricsChanged(c.grownTo, c.offset), c.jumps) << c.name;
    }
}

TEST(FollowingScrollRules, OneJumpAFrameAndAFreshStartForAnotherWorkOrder)
{
    FollowingScrollRules rules;
    rules.metricsChanged(500, 0);
    rules.userScrolled();
    // Until jumpDone() is called this answer stays pending, so further growth asks for no second
    // jump.
    EXPECT_TRUE(rules.metricsChanged(700, 500));
    EXPECT_FALSE(rules.metricsChanged(900, 500)) << "a jump is already pending";
    rules.jumpDone(900);
    EXPECT_FALSE(rules.isJumpPending());
    EXPECT_TRUE(rules.metricsChanged(1100, 900)) << "after the jump the end is the new end";
    rules.jumpDone(1100);

    // Both the scrolled flag and the last extent go, so 1500 counts as first metrics again.
    rules.reset();
    EXPECT_FALSE(rules.hasUserScrolled());
    EXPECT_FALSE(rules.metricsChanged(1500, 1100)) << "no extent known after another work order";
    EXPECT_FALSE(rules.metricsChanged(1800, 1500)) << "not scrolled by hand yet";
}

} // namespace
} // namespace quorvane::testing
