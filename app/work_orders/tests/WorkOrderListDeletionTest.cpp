// Deleting work orders from the lists in the account's container against the real local backend:
// through the controller, which takes the work order out of every loaded list, and from the
// confirmation, which closes the detail first and leaves the table's selection without it.

#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderDeletion.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;
using testing::waitUntil;

// A work order deleted through the account's controller leaves the loaded lists at once; a refused
// deletion leaves them as they were and says why.
TEST_F(WorkOrderListPagesTest, TheControllerDeletesFromEveryList)
{
    TripListController& list = openRefreshedTripList();
    ProviderContainer& account = *this->account;
    ASSERT_TRUE(waitUntil([&] { return list.state().items.size() == 4 && list.state().totalCount == 4; }));
    const QString kept = list.state().items.first().id;
    const QString gone = list.state().items.last().id;
    TripController& controller = account.read(tripControllerProvider);

    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/trips"}, {"status", 403}, {"code", "42501"},
        {"message", "permission denied for table trips"}});
    runTask(controller.deleteTrip(kept));
    ASSERT_TRUE(std::holds_alternative<TripStateError>(controller.state()));
    EXPECT_EQ(list.state().items.size(), 4);
    EXPECT_EQ(list.state().totalCount, 4);

    runTask(controller.deleteTrip(gone));
    EXPECT_TRUE(std::holds_alternative<TripStateDeleted>(controller.state()));
    EXPECT_EQ(list.state().items.size(), 3);
    // The realtime echo of the deletion may have the list count again meanwhile.
    EXPECT_TRUE(waitUntil([&] { return list.state().totalCount == 3; }));
    for (const Trip& trip : list.state().items)
        EXPECT_NE(trip.id, gone);
    EXPECT_EQ(runTask(readFuture(account, workOrderListPageProvider(query(TripSortOption::newestFirst)))).totalCount, 3);
}

// A work order saved elsewhere replaces its namesake in the loaded lists at once and the state
// carries it; a list nobody opened is not made for it.
TEST_F(WorkOrderListPagesTest, ASavedWorkOrderReplacesItsNamesakeInTheOpenListsOnly)
{
    openAccount();
    ProviderContainer& account = *this->account;
    const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst)));
    ASSERT_EQ(page.rows.size(), 4);
    const QString id = page.rows.first().id;
    seed.exec(u"update public.trips set total_distance = 432100 where id = $1"_qs, nlohmann::json::array({id.toStdString()}));
    const std::optional<Trip> saved = runTask(repository->fetchTrip(id, true));
    ASSERT_TRUE(saved);

    TripController& controller = account.read(tripControllerProvider);
    controller.applySavedTrip(*saved);
    ASSERT_TRUE(std::holds_alternative<TripStateSuccess>(controller.state()));
    EXPECT_EQ(std::get<TripStateSuccess>(controller.state()).trip.id, id);
    EXPECT_FALSE(account.exists(tripListProvider));
    EXPECT_EQ(runTask(readFuture(account, workOrderByIdProvider(id)))->totalDistance, 432100.0);
}

// The Delete button of the confirmation closes it and the table's detail before the backend is
// asked, also when the deletion is then refused; a deletion that goes through takes the work order
// out of the table's selection and expanded rows and clears the bulk selection.
TEST_F(WorkOrderListPagesTest, DeleteFromTheConfirmationClosesTheDetailFirstAndForgetsTheWorkOrder)
{
    TripListController& list = openRefreshedTripList();
    ProviderContainer& account = *this->account;
    ASSERT_EQ(list.state().items.size(), 4);
    const QString kept = list.state().items.first().id;
    const QString gone = list.state().items.last().id;
    TripTableStateController& table = account.read(tripTableStateProvider);
    TripListSelectionController& selection = account.read(tripListSelectionProvider);
    TripController& controller = account.read(tripControllerProvider);
    table.setSelectedTripIds({kept, gone});
    table.setExpanded(kept, true);
    table.setExpanded(gone, true);
    table.openDetail(gone);
    selection.selectIds({kept, gone});

    QStringList steps;
    QObject::connect(&table, &TripTableStateController::stateChanged, [&] { steps.append(u"table"_qs); });
    QObject::connect(&controller, &TripController::stateChanged, [&] {
        steps.append(std::holds_alternative<TripStateLoading>(controller.state()) ? u"loading"_qs : u"done"_qs);
    });
    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/trips"}, {"status", 403}, {"code", "42501"},
        {"message", "permission denied for table trips"}});
    runTask(deleteWorkOrderConfirmed([&] { steps.append(u"closed"_qs); }, account, gone));
    EXPECT_EQ(steps, (QStringList{u"closed"_qs, u"table"_qs, u"loading"_qs, u"done"_qs}));
    ASSERT_TRUE(std::holds_alternative<TripStateError>(controller.state()));
    EXPECT_FALSE(table.state().isDetailPanelOpen);
    EXPECT_FALSE(table.state().selectedTripIdForDetail);
    EXPECT_EQ(table.state().selectedTripIds, (QSet<QString>{kept, gone}));
    EXPECT_EQ(selection.state().ids.size(), 2);
    EXPECT_EQ(list.state().items.size(), 4);

    seed.clearFaults();
    table.openDetail(gone);
    runTask(deleteWorkOrderConfirmed({}, account, gone));
    ASSERT_TRUE(std::holds_alternative<TripStateDeleted>(controller.state()));
    EXPECT_EQ(table.state().selectedTripIds, QSet<QString>{kept});
    EXPECT_EQ(table.state().expandedRows.keys(), QList<QString>{kept});
    EXPECT_FALSE(table.state().isDetailPanelOpen);
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    EXPECT_TRUE(selection.state().ids.isEmpty());
    EXPECT_EQ(list.state().items.size(), 3);
}

} // namespace
} // namespace quorvane
