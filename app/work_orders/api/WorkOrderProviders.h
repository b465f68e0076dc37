#pragma once

// The work orders in the account's container: the repository (its realtime feed open, the address
// book learning every saved work order), the refresh counter screens follow, the paged list, the
// dashboard snapshot feed and the forwarder default of new work orders.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

class ForwarderDefaultNotifier;
class InvoiceLinePreference;
class TripController;
class TripListController;
class TripListSelectionController;
class TripTableStateController;
class WorkOrderListInvalidation;
class WorkOrderListQueryController;
struct GpsVehicle;
struct WorkOrderListPage;
struct WorkOrderListQuery;

// Another client's change of a work order, heard through the repository's realtime feed: every
// cache emptied and the counters moved, then `invalidated`. The lists keep it alive.
extern const Provider<WorkOrderListInvalidation> workOrderListInvalidationProvider;

// Empties every cache of the work orders (the application's GPS actuals of work orders too), then
// tells the lists (the refresh counter) and the screens that follow saved changes (the revision
// counter).
void invalidateAllTrips(ProviderContainer& container);
// The same, short of the change counter that the providers of active work orders follow (a save
// moves that one once, itself). Nothing is made for it: without a repository there is no cache
// and no list to refresh.
void refreshWorkOrderViews(ProviderContainer& container);

std::unique_ptr<TripListController> makeTripListController(Ref& ref);
extern const Provider<TripListController> tripListProvider;

// The state of a work order that a screen deletes or changes in place: what it deletes leaves the
// lists, pages and snapshot of this container, what it changes replaces their copy.
std::unique_ptr<TripController> makeTripController(Ref& ref);
extern const Provider<TripController> tripControllerProvider;

// The work-order table's query: the search part follows the list's search, the table part is
// restored from the device's preferences once.
std::unique_ptr<WorkOrderListQueryController> makeWorkOrderListQueryController(Ref& ref);
extern const Provider<WorkOrderListQueryController> workOrderListQueryProvider;
// Done once the stored table filters are read (true); the pages wait for it, so that the first one
// is already filtered as the user left the table.
extern const FutureProvider<bool> workOrderListRestoreProvider;

// The work-order table's page for a query, reloaded with every refresh of the work-order caches.
extern const FutureProviderFamily<WorkOrderListPage, WorkOrderListQuery> workOrderListPageProvider;

// The option values of the table's column filters (column id -> its distinct cell texts) for the
// query's search part: every table filter, sort and page of one search shares them, and they are
// worked out again with every refresh of the work-order caches. (The table's restored filters do
// not change them, so nothing waits for the restore.)
extern const FutureProviderFamily<QList<std::pair<QString, QStringList>>, WorkOrderListQuery> workOrderColumnFilterOptionsProvider;

// The page's full records in row order (a row whose work order is gone is left out), with the
// page's total.
struct WorkOrderPageRecords {
    qint64 totalCount = 0;
    QList<Trip> trips;
};
extern const FutureProviderFamily<WorkOrderPageRecords, WorkOrderListQuery> workOrderListPageTripsProvider;

// One work order by id (none when there is none), through the shared by-id cache.
extern const FutureProviderFamily<std::optional<Trip>, QString> workOrderByIdProvider;

// The active work order of a GPS vehicle (its plate candidates compared by plate key), worked out
// again after every saved change of work orders.
extern const FutureProviderFamily<std::optional<Trip>, GpsVehicle> activeTripForGpsVehicleProvider;
// After a change of work orders the GPS side reads again: the change counter its providers of
// active work orders watch moves and every vehicle's active work order is looked up anew.
void refreshActiveTripGpsProviders(ProviderContainer& container);

// The two settings of invoice lines made from work orders, each read once when made.
std::unique_ptr<InvoiceLinePreference> makeInvoiceLinePreference(Ref& ref, const char* baseKey, bool defaultValue, bool legacyKey);
extern const Provider<InvoiceLinePreference> includeLoadCommentPreferenceProvider;
extern const Provider<InvoiceLinePreference> showWorkOrderNumberPreferenceProvider;

// What the account's work-order controller does after a deletion (the work order leaves the
// table's page, the company's list, the table's selection, expanded rows and detail, and every page,
// by-id and snapshot provider that may still show it; the bulk selection is cleared; the counters
// move) and after a stop completion (the lists take the changed copy).
void removeDeletedWorkOrder(ProviderContainer& container, const QString& id);
void replaceChangedWorkOrder(ProviderContainer& container, const Trip& trip);

// The work-order table's selected rows, detail and panels; the selection bulk actions act on.
extern const Provider<TripTableStateController> tripTableStateProvider;
extern const Provider<TripListSelectionController> tripListSelectionProvider;

// Drops the three providers of the table's pages (all queries).
void invalidateWorkOrderListPages(ProviderContainer& container);

extern const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider;

} // namespace quorvane
