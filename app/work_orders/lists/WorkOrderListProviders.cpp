// The providers of the work-order lists and table: the paged list and the company's whole list,
// both following other clients' changes; the table's query (its stored filters restored once),
// state, selection, pages and column filter options; and what a deletion or change through the
// work-order controller does to them.

#include "work_orders/api/WorkOrderProviders.h"
#include "core/auth/AccountProviders.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "domain/common/DomainRevisions.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/views/WorkOrderSearch.h"

namespace quorvane {

namespace {

// Keeps the invalidation feed alive, and makes it again for a new repository.
void followOtherClientsChanges(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    ref.listen(workOrderListInvalidationProvider, [container] { container->read(workOrderListInvalidationProvider); });
}

// The pages wait for the stored table filters; a table whose filters cannot be read opens
// unfiltered.
QCoro::Task<void> awaitTableFiltersRestored(ProviderContainer& container)
{
    try {
        auto restore = readFuture(container, workOrderListRestoreProvider);
        co_await std::move(restore);
    } catch (...) {
    }
}

} // namespace

std::unique_ptr<TripListController> makeTripListController(Ref& ref)
{
    auto controller = std::make_unique<TripListController>(ref.watch(tripsRepositoryProvider));
    TripListController* list = controller.get();
    followOtherClientsChanges(ref);
    startOwnedTask(list, QStringLiteral("tripListLoad"), [list] { return list->refresh(); });
    // Every later move of the refresh counter reloads the first page (not its first value).
    ref.listen(tripsRefreshProvider, [list] {
        startOwnedTask(list, QStringLiteral("tripListRefresh"), [list] { return list->refresh(); });
    });
    return controller;
}

std::unique_ptr<WorkOrderListQueryController> makeWorkOrderListQueryController(Ref& ref)
{
    // Keys of the account: one company's customer names and plates never reach another account.
    auto controller = std::make_unique<WorkOrderListQueryController>(ref.watch(localPreferenceStoreProvider),
                                                                     ref.watch(storageScopeKeyProvider));
    WorkOrderListQueryController* query = controller.get();
    startOwnedTask(query, QStringLiteral("workOrderTableFiltersRestore"), [query] { return query->ensureRestored(); });
    WorkOrderSearchNotifier* search = &ref.watch(workOrderSearchFiltersProvider);
    query->applySearchFilters(search->filters());
    const int listener = search->addListener([query, search] { query->applySearchFilters(search->filters()); });
    // The search notifier outlives the controller that watches it.
    QObject::connect(query, &QObject::destroyed, [search, listener] { search->removeListener(listener); });
    return controller;
}

void removeDeletedWorkOrder(ProviderContainer& container, const QString& id)
{
    // Lists nobody has opened are not made for this.
    if (container.exists(tripListProvider)) {
        TripListController* list = &container.read(tripListProvider);
        list->removeWorkOrder(id);
        // A reload the realtime echo of this deletion started may already have counted without it:
        // the backend's count settles the total either way.
        startOwnedTask(list, QStringLiteral("tripListCount"), [list] { return list->refreshTotalCount(); });
    }
    if (container.exists(tripTableStateProvider))
        container.read(tripTableStateProvider).removeTripIds({id});
    if (container.exists(tripListSelectionProvider))
        container.read(tripListSelectionProvider).clear();
    invalidateWorkOrderListPages(container);
    container.invalidate(workOrderByIdProvider(id));
    refreshActiveTripGpsProviders(container);
    bumpRevision(container, tripsRevisionProvider);
}

void replaceChangedWorkOrder(ProviderContainer& container, const Trip& trip)
{
    if (container.exists(tripListProvider))
        container.read(tripListProvider).replaceTrip(trip);
    invalidateWorkOrderListPages(container);
    container.invalidate(workOrderByIdProvider(trip.id));
    refreshActiveTripGpsProviders(container);
    bumpRevision(container, tripsRevisionProvider);
}

void invalidateWorkOrderListPages(ProviderContainer& container)
{
    const ProviderFamily<AsyncValue<WorkOrderListPage>, WorkOrderListQuery>& pages = workOrderListPageProvider;
    const ProviderFamily<AsyncValue<WorkOrderPageRecords>, WorkOrderListQuery>& records = workOrderListPageTripsProvider;
    const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
        workOrderColumnFilterOptionsProvider;
    container.invalidate(pages);
    container.invalidate(records);
    container.invalidate(options);
    const ProviderFamily<AsyncValue<WorkOrderListTotals>, WorkOrderListQuery>& totals = workOrderListTotalsProvider;
    container.invalidate(totals);
}

const Provider<WorkOrderListQueryController> workOrderListQueryProvider{"workOrderListQuery", ProviderScope::account,
    makeWorkOrderListQueryController};

const FutureProvider<bool> workOrderListRestoreProvider{"workOrderListRestore", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<bool> {
        WorkOrderListQueryController& query = ref.read(workOrderListQueryProvider);
        co_await query.ensureRestored();
        co_return true;
    }};

const Provider<TripTableStateController> tripTableStateProvider{"tripTableState", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripTableStateController>(); }};

const Provider<TripListSelectionController> tripListSelectionProvider{"tripListSelection", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripListSelectionController>(); }};

const Provider<TripListController> tripListProvider{"tripList", ProviderScope::account, makeTripListController};

const FutureProviderFamily<WorkOrderListTotals, WorkOrderListQuery> workOrderListTotalsProvider{"workOrderListTotals",
    ProviderScope::account, [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<WorkOrderListTotals> {
        ref.watch(tripsRefreshProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        ProviderContainer& container = ref.container();
        auto restored = awaitTableFiltersRestored(container);
        co_await std::move(restored);
        // The page on screen already holds every matching work order: its rows are the totals. The
        // query holder is read after the wait: a change of account data may have made it anew.
        const WorkOrderListQuery current = container.read(workOrderListQueryProvider).query();
        if (current.forTotals() == query.forTotals()) {
            QCoro::Task<WorkOrderListPage> reading = readFuture(container, workOrderListPageProvider(current));
            const WorkOrderListPage page = co_await std::move(reading);
            if (page.rows.size() == page.totalCount)
                co_return summarizeListRowTotals(page.rows);
        }
        QCoro::Task<WorkOrderListTotals> totals = repository.fetchWorkOrderListTotals(query.forTotals());
        co_return co_await totals;
    }};

const FutureProviderFamily<WorkOrderListPage, WorkOrderListQuery> workOrderListPageProvider{"workOrderListPage",
    ProviderScope::account, [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<WorkOrderListPage> {
        ref.watch(tripsRefreshProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        auto restored = awaitTableFiltersRestored(ref.container());
        co_await std::move(restored);
        co_return co_await repository.fetchWorkOrderListPage(query);
    }};

const FutureProviderFamily<QList<std::pair<QString, QStringList>>, WorkOrderListQuery>
    workOrderColumnFilterOptionsProvider{"workOrderColumnFilterOptions", ProviderScope::account,
        [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<QList<std::pair<QString, QStringList>>> {
            ref.watch(tripsRefreshProvider);
            TripsRepository& repository = ref.watch(tripsRepositoryProvider);
            auto restored = awaitTableFiltersRestored(ref.container());
            co_await std::move(restored);
            co_return co_await repository.fetchColumnFilterOptions(query.withoutTableAndPaging());
        }};

// The work orders of one page of the list, in its order.
const FutureProviderFamily<WorkOrderPageRecords, WorkOrderListQuery> workOrderListPageTripsProvider{
    "workOrderListPageTrips", ProviderScope::account,
    [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<WorkOrderPageRecords> {
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        QCoro::Task<WorkOrderListPage> waiting = watchFuture(ref, workOrderListPageProvider(query));
        const WorkOrderListPage page = co_await std::move(waiting);
        WorkOrderPageRecords records{page.totalCount, {}};
        if (page.rows.isEmpty())
            co_return records;
        QList<QString> ids;
        for (const TripTableRow& row : page.rows)
            ids.append(row.id);
        records.trips = co_await repository.fetchTripsByIds(ids);
        co_return records;
    }};

} // namespace quorvane
