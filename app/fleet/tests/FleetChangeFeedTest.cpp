// How changes of the fleet operations tables become reloads: bursts settle into one count,
// repair-job changes and fresh subscriptions also move the maintenance and trips revisions, and
// a minute's poll stands in while the channel is away.

#include "fleet/logic/FleetChangeFeed.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

struct Recorder {
    QList<qint64> counts;
    int revisions = 0;
    FleetChangeCallbacks callbacks()
    {
        return {[this] { ++revisions; }, [this](qint64 count) { counts.append(count); }};
    }
};

TEST(FleetChangeFeedTest, BurstsSettleIntoOneCountAndRepairJobsMoveTheRevisions)
{
    testing::ManualClock clock;
    Recorder recorder;
    FleetChangeScheduler scheduler(clock, recorder.callbacks());
    scheduler.subscriptionChanged(true);
    clock.advance(250ms);
    EXPECT_EQ(recorder.counts, QList<qint64>{1}) << "a fresh subscription reads once";
    EXPECT_EQ(recorder.revisions, 1);

    for (int i = 0; i < 10; ++i) {
        scheduler.tableChanged(u"fleet_defects"_qs);
        clock.advance(20ms);
    }
    EXPECT_EQ(recorder.counts.size(), 1) << "each change pushes the settling back";
    clock.advance(250ms);
    EXPECT_EQ(recorder.counts, (QList<qint64>{1, 2}));
    EXPECT_EQ(recorder.revisions, 1) << "defects do not touch maintenance";

    scheduler.tableChanged(u"fleet_defects"_qs);
    scheduler.tableChanged(u"fleet_repair_jobs"_qs);
    scheduler.tableChanged(u"fleet_inspections"_qs);
    clock.advance(250ms);
    EXPECT_EQ(recorder.counts, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(recorder.revisions, 2);

    // Subscribed, the minute's tick does nothing.
    clock.advance(kFleetChangePoll);
    EXPECT_EQ(recorder.counts.size(), 3);
}

TEST(FleetChangeFeedTest, WithoutASubscriptionAPollEveryMinuteAndNothingAfterDisposal)
{
    testing::ManualClock clock;
    Recorder recorder;
    FleetChangeScheduler scheduler(clock, recorder.callbacks());
    scheduler.subscriptionChanged(true);
    clock.advance(250ms);
    scheduler.subscriptionChanged(false); // the channel dropped
    clock.advance(kFleetChangePoll - 250ms);
    EXPECT_EQ(recorder.counts.size(), 1);
    clock.advance(250ms);
    EXPECT_EQ(recorder.counts, (QList<qint64>{1, 2}));
    EXPECT_EQ(recorder.revisions, 2) << "a poll may have missed repair jobs";
    clock.advance(kFleetChangePoll);
    EXPECT_EQ(recorder.counts, (QList<qint64>{1, 2, 3}));

    scheduler.tableChanged(u"fleet_downtime"_qs);
    scheduler.dispose();
    clock.advance(2 * kFleetChangePoll);
    EXPECT_EQ(recorder.counts.size(), 3);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
} // namespace quorvane
