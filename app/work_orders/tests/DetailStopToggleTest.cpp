// A stop of a work order toggled from its detail on the real local backend: stored through the
// account's trip controller, the count published for the list rows, and Undo storing it back.

#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderActivityProgress.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/lists/TripsNotifier.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;
using testing::waitUntil;

TEST_F(WorkOrderListPagesTest, ADetailToggleIsStoredPublishedAndUndone)
{
    openAccount();
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return notifier.trips().size() == 4 && !notifier.isRefreshing(); }));
    Trip trip;
    for (const Trip& each : notifier.trips()) {
        if (each.status == u"active"_qs && each.activities.size() == 2)
            trip = each;
    }
    ASSERT_FALSE(trip.id.isEmpty());
    ASSERT_FALSE(trip.activities[0].isCompleted);

    WorkOrderDetailState detail(account, trip, Language::english);
    QList<DetailNotice> notices;
    detail.setNoticeSink([&](DetailNotice n) { notices.append(std::move(n)); }, [] {});
    runTask(detail.toggleStopCompleted(0, true));
    const std::optional<Trip> stored = runTask(repository->fetchTrip(trip.id, true));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->activities[0].isCompleted);
    EXPECT_EQ(stored->status, u"in_progress"_qs);
    // The detail still holds the copy it was given: the override keeps the stop shown as done.
    EXPECT_TRUE(detail.tripWithActivityProgress().activities[0].isCompleted);
    const auto progress = account.read(workOrderActivityProgressProvider(trip.id));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->completedStops, 1);
    EXPECT_EQ(progress->totalStops, 2);
    EXPECT_FALSE(progress->syncing);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text, u"Loading: Completed"_qs);

    // The saved copy arrives: the override goes, the stored flag shows.
    detail.setTrip(*stored);
    EXPECT_TRUE(detail.completionOverrides().isEmpty());

    notices[0].action();
    ASSERT_TRUE(waitUntil([&] { return detail.pendingStopToggles().isEmpty(); }));
    const std::optional<Trip> undone = runTask(repository->fetchTrip(trip.id, true));
    EXPECT_FALSE(undone->activities[0].isCompleted);
    EXPECT_EQ(undone->status, u"active"_qs);
    EXPECT_FALSE(detail.tripWithActivityProgress().activities[0].isCompleted) << "shown undone before the copy arrives";
    EXPECT_EQ(notices.size(), 1) << "Undo announces nothing";
}

} // namespace
} // namespace quorvane
