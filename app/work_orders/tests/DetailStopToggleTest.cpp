// A stop of a work order toggled from its detail on the real local backend: stored through the
// account's trip controller, the count published for the list rows, and Undo storing it back. And a
// regenerated PDF: the detail and the loaded lists drop the copies that point to the old file.

#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderActivityProgress.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "core/runtime/SignalWait.h"

#include <QCoroSignal>

#include <stdexcept>

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;
using testing::waitUntil;

TEST_F(WorkOrderListPagesTest, ADetailToggleIsStoredPublishedAndUndone)
{
    TripListController& notifier = openRefreshedTripList();
    ProviderContainer& account = *this->account;
    ASSERT_EQ(notifier.state().items.size(), 4);
    Trip trip;
    for (const Trip& each : notifier.state().items) {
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

namespace {

// A regeneration the test answers by hand: the work order as the PDF service would hand it back.
struct PendingRegeneration {
    QList<Trip> asked;
    std::optional<Trip> answer;
    bool fails = false;
    QObject gate;
    QCoro::Task<std::optional<Trip>> operator()(Trip trip)
    {
        asked.append(trip);
        if (!answer && !fails)
            co_await nextSignal(&gate, &QObject::objectNameChanged);
        if (fails)
            throw std::runtime_error("storage refused the file");
        co_return *answer;
    }
    void release(Trip trip)
    {
        answer = std::move(trip);
        gate.setObjectName(gate.objectName() + u'.');
    }
};

// The account opened on the four listed work orders, and the active one of two stops.
class RegeneratedPdfTest : public WorkOrderListPagesTest {
protected:
    void openOnListedTrip()
    {
        openAccount();
        notifier = &account->read(tripListProvider);
        runTask(notifier->refresh());
        ASSERT_EQ(notifier->state().items.size(), 4);
        for (const Trip& each : notifier->state().items) {
            if (each.status == u"active"_qs && each.activities.size() == 2)
                trip = each;
        }
        ASSERT_FALSE(trip.id.isEmpty());
    }

    TripListController* notifier = nullptr;
    Trip trip;
};

} // namespace

TEST_F(RegeneratedPdfTest, ARegeneratedPdfReplacesTheDetailsCopiesAndTheListedOne)
{
    ASSERT_NO_FATAL_FAILURE(openOnListedTrip());
    ProviderContainer& account = *this->account;

    WorkOrderDetailState detail(account, trip, Language::english);
    detail.setNoticeSink([](DetailNotice) {}, [] {});
    // A toggle the store accepted but whose stored copy has not come: the detail shows it over
    // the loaded copy.
    detail.setStopToggle([](int, bool) -> QCoro::Task<bool> { co_return true; });
    runTask(detail.toggleStopCompleted(1, true, false));
    ASSERT_FALSE(detail.completionOverrides().isEmpty());
    ASSERT_TRUE(account.read(workOrderActivityProgressProvider(trip.id)));

    Trip regenerated = trip;
    regenerated.pdfUrl = u"trips/"_qs + trip.id + u"/work-order-2.pdf"_qs;
    regenerated.updatedAt = Instant::fromUtcMicros(trip.updatedAt.toUtc().microsSinceEpoch() + 1000000);
    PendingRegeneration regeneration;
    regeneration.answer = regenerated;
    runTask(detail.regenerateWorkOrderPdf(std::ref(regeneration)));

    ASSERT_EQ(regeneration.asked.size(), 1);
    EXPECT_EQ(regeneration.asked[0].id, trip.id);
    EXPECT_TRUE(detail.completionOverrides().isEmpty()) << "the stop changes shown over the old copy are dropped";
    EXPECT_EQ(detail.trip().pdfUrl, regenerated.pdfUrl);
    EXPECT_EQ(detail.tripWithActivityProgress(), regenerated);
    const auto progress = account.read(workOrderActivityProgressProvider(trip.id));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->completedStops, 0) << "the published count follows the regenerated copy";
    EXPECT_EQ(progress->tripUpdatedAt, regenerated.updatedAt);
    bool listed = false;
    for (const Trip& each : notifier->state().items) {
        if (each.id == trip.id) {
            listed = true;
            EXPECT_EQ(each.pdfUrl, regenerated.pdfUrl) << "the app-wide list holds the regenerated copy";
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(notifier->state().items.size(), 4);
}

TEST_F(RegeneratedPdfTest, AFailedOrLateRegenerationLeavesTheDetailAndTheListsAlone)
{
    ASSERT_NO_FATAL_FAILURE(openOnListedTrip());
    ProviderContainer& account = *this->account;
    const QList<Trip> before = notifier->state().items;

    {
        WorkOrderDetailState detail(account, trip, Language::english);
        detail.setStopToggle([](int, bool) -> QCoro::Task<bool> { co_return true; });
        runTask(detail.toggleStopCompleted(1, true, false));
        PendingRegeneration failing;
        failing.fails = true;
        EXPECT_THROW(runTask(detail.regenerateWorkOrderPdf(std::ref(failing))), std::runtime_error);
        EXPECT_EQ(detail.trip(), trip);
        EXPECT_FALSE(detail.completionOverrides().isEmpty()) << "a failure keeps what the detail showed";
    }
    EXPECT_EQ(notifier->state().items, before);

    // The detail closes while the PDF is being made: the answer changes no list.
    PendingRegeneration late;
    auto detail = std::make_unique<WorkOrderDetailState>(account, trip, Language::english);
    QCoro::Task<void> running = detail->regenerateWorkOrderPdf(std::ref(late));
    ASSERT_EQ(late.asked.size(), 1);
    detail.reset();
    Trip regenerated = trip;
    regenerated.pdfUrl = u"trips/late.pdf"_qs;
    late.release(regenerated);
    runTask(std::move(running));
    EXPECT_EQ(notifier->state().items, before);
}

} // namespace
} // namespace quorvane
