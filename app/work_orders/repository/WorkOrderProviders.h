#pragma once

// The work orders in the account's container: the repository (its realtime feed open, the address
// book learning every saved work order), the refresh counter screens follow, the paged list, the
// dashboard snapshot feed and the forwarder default of new work orders.

#include "core/data/DataProviders.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/editor/ForwarderDefault.h"
#include "work_orders/lists/InvoiceLinePreferences.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripsNotifier.h"
#include "work_orders/repository/DashboardTripSnapshotFeed.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripsRepository.h"

namespace quorvane {

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref);
inline const Provider<TripsRepository> tripsRepositoryProvider{"tripsRepository", ProviderScope::account, makeTripsRepository};

// Raised by TripsRefresh::invalidateAll; the lists reload when it moves.
inline const Provider<qint64> tripsRefreshProvider{"tripsRefresh", ProviderScope::account, [](Ref& ref) {
    ref.watch(tripsRepositoryProvider);
    return qint64(0);
}};

// Empties every cache of the work orders, then tells the lists (the refresh counter) and the
// screens that follow saved changes (the revision counter).
void invalidateAllTrips(ProviderContainer& container);

std::unique_ptr<TripListController> makeTripListController(Ref& ref);
inline const Provider<TripListController> tripListProvider{"tripList", ProviderScope::account, makeTripListController};

// The company's whole list of work orders: loaded once right after it is made, again on every
// later move of the refresh counter.
std::unique_ptr<TripsNotifier> makeTripsNotifier(Ref& ref);
inline const Provider<TripsNotifier> tripsNotifierProvider{"tripsNotifier", ProviderScope::account, makeTripsNotifier};

// The work-order table's page for a query, reloaded with every refresh of the work-order caches.
inline const FutureProviderFamily<WorkOrderListPage, WorkOrderListQuery> workOrderListPageProvider{"workOrderListPage",
    ProviderScope::account, [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<WorkOrderListPage> {
        ref.watch(tripsRefreshProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        co_return co_await repository.fetchWorkOrderListPage(query);
    }};

// The option values of the table's column filters (column id -> its distinct cell texts) for the
// query's search part: every table filter, sort and page of one search shares them, and they are
// worked out again with every refresh of the work-order caches. (The table's restored filters do
// not change them, so nothing waits for the restore.)
inline const FutureProviderFamily<QList<std::pair<QString, QStringList>>, WorkOrderListQuery>
    workOrderColumnFilterOptionsProvider{"workOrderColumnFilterOptions", ProviderScope::account,
        [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<QList<std::pair<QString, QStringList>>> {
            ref.watch(tripsRefreshProvider);
            TripsRepository& repository = ref.watch(tripsRepositoryProvider);
            co_return co_await repository.fetchColumnFilterOptions(query.withoutTableAndPaging());
        }};

// The page's full records in row order (a row whose work order is gone is left out), with the
// page's total.
struct WorkOrderPageRecords {
    qint64 totalCount = 0;
    QList<Trip> trips;
};
inline const FutureProviderFamily<WorkOrderPageRecords, WorkOrderListQuery> workOrderListPageTripsProvider{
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

// One work order by id (none when there is none), through the shared by-id cache.
inline const FutureProviderFamily<std::optional<Trip>, QString> workOrderByIdProvider{"workOrderById",
    ProviderScope::account, [](Ref ref, const QString& id) -> QCoro::Task<std::optional<Trip>> {
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        co_return co_await repository.fetchTrip(id);
    }};

// The active work order of a GPS vehicle (its plate candidates compared by plate key), worked out
// again after every saved change of work orders.
inline const FutureProviderFamily<std::optional<Trip>, GpsVehicle> activeTripForGpsVehicleProvider{
    "activeTripForGpsVehicle", ProviderScope::account, [](Ref ref, const GpsVehicle& vehicle) -> QCoro::Task<std::optional<Trip>> {
        ref.watch(tripsRevisionProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        const QList<QString> candidates = plateCandidatesForGpsVehicle(vehicle);
        co_return co_await repository.activeTripForPlates(candidates);
    }};

// The two settings of invoice lines made from work orders, each read once when made.
std::unique_ptr<InvoiceLinePreference> makeInvoiceLinePreference(Ref& ref, const char* baseKey, bool defaultValue, bool legacyKey);
inline const Provider<InvoiceLinePreference> includeLoadCommentPreferenceProvider{"includeLoadCommentPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kIncludeLoadCommentPreference, false, true); }};
inline const Provider<InvoiceLinePreference> showWorkOrderNumberPreferenceProvider{"showWorkOrderNumberPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kShowWorkOrderNumberPreference, true, false); }};

// Drops the three providers of the table's pages (all queries).
void invalidateWorkOrderListPages(ProviderContainer& container);

inline const Provider<DashboardTripSnapshotFeed> dashboardTripSnapshotProvider{"dashboardTripSnapshot",
    ProviderScope::account, [](Ref& ref) {
        auto feed = std::make_unique<DashboardTripSnapshotFeed>(ref.watch(tripsRepositoryProvider), ref.clock());
        feed->open();
        return feed;
    },
    Retention::disposeImmediately()};

inline const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider{"forwarderDefault", [](Ref& ref) {
    auto notifier = std::make_unique<ForwarderDefaultNotifier>(ref.watch(localPreferenceStoreProvider));
    ForwarderDefaultNotifier* reading = notifier.get();
    startOwnedTask(reading, QStringLiteral("forwarderDefaultLoad"), [reading]() -> QCoro::Task<void> { co_await reading->reload(); });
    return notifier;
}};

} // namespace quorvane
