// The connections' share of the process's file descriptors: silent connections give their place to
// newcomers, but a connection that gave way keeps its descriptor until its worker closes it, so
// those on their way out count against the descriptors too.
#include "http/ConnectionBudget.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane::backend {
namespace {

TEST(ConnectionBudget, connectionsHoldNoMoreDescriptorsThanTheyAreGiven)
{
    ConnectionBudget budget(100, 100, 1 << 20);
    budget.keepToDescriptors(16);
    EXPECT_EQ(budget.connectionCap(), 14); // two descriptors for the connections on their way out
    QObject owner;
    for (int i = 0; i < 14; ++i)
        ASSERT_NE(budget.tryOpen("peer", &owner).id, 0u) << i;

    // Every place is taken by a silent connection: newcomers take the places of the oldest ones.
    std::vector<quint64> leaving;
    for (int i = 0; i < 2; ++i) {
        const ConnectionBudget::Admission admitted = budget.tryOpen("peer", &owner);
        ASSERT_NE(admitted.id, 0u) << i;
        ASSERT_NE(admitted.evictedId, 0u) << i;
        leaving.push_back(admitted.evictedId);
    }
    EXPECT_EQ(budget.openConnections(), 14);
    // Those two are not closed yet: a third newcomer would take a descriptor too many.
    EXPECT_EQ(budget.tryOpen("peer", &owner).id, 0u);
    budget.close(leaving.front());
    const ConnectionBudget::Admission later = budget.tryOpen("peer", &owner);
    EXPECT_NE(later.id, 0u);
    EXPECT_NE(later.evictedId, 0u);
}

TEST(ConnectionBudget, theDescriptorsLowerTheConfiguredCapButNeverRaiseIt)
{
    struct Case
    {
        int configured;
        int descriptors;
        int cap;
    };
    for (const Case &limits : {Case{8, 1000, 8}, Case{512, 303, 266}, Case{512, 0, 1}, Case{512, 1, 1}}) {
        ConnectionBudget budget(limits.configured, 100, 1 << 20);
        budget.keepToDescriptors(limits.descriptors);
        EXPECT_EQ(budget.connectionCap(), limits.cap) << limits.configured << " " << limits.descriptors;
    }
}

} // namespace
} // namespace quorvane::backend
