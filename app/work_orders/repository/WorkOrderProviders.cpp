/*
 * Makes the repository, controllers and read providers behind the work-order lists, and spreads
 * changes between them. Two counters carry news: a bump of tripsRefreshProvider reloads the lists
 * and pages from the repository, while tripsRevisionProvider also moves when a single work order
 * is changed or deleted. Changes made by other clients arrive through
 * workOrderListInvalidationProvider, which calls invalidateAllTrips. Changes made through the
 * TripController are patched into the lists already open, and the page families are then
 * invalidated. Page and filter-option reads wait until the stored table filters are restored, so
 * their first query does not run ahead of them.
 */
#include "work_orders/repository/WorkOrderProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/data/DataProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/GpsProviderRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/addresses/AddressProviders.h"
#include "work_orders/editor/ForwarderDefault.h"
#include "work_orders/lists/InvoiceLinePreferences.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/TripsNotifier.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/repository/DashboardTripSnapshotFeed.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripGpsActualsCache.h"
#include "work_orders/repository/TripsRepository.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/views/WorkOrderSearch.h"

namespace quorvane {

// Builds the repository over the watched client and encryption, so a change of either gives a new
// repository, while a change of company name is applied to the existing one. The raw pointers
// captured below stay valid after the return, because moving the unique_ptr does not move the
// object.
std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref)
{
    auto repository = std::make_unique<TripsRepository>(ref.watch(backendClientProvider),
        ref.watch(fieldEncryptionProvider), ref.clock());
    // The company's name arrives while the account starts: it is handed to the repository in
    // place, with its caches emptied, rather than through a new repository, whose reads in flight
    // would resume in the one it replaced.
    ProviderContainer* container = &ref.container();
    TripsRepository* named = repository.get();
    // The listener below reports later changes only, so the name known now is set by hand. It is
    // read and not watched, since watching it would rebuild the repository when the name arrives.
    named->setCompanyName(container->read(currentCompanyNameProvider));
    // The order matters: the new name and the emptied caches must be in place before the counter
    // moves, because the bump sets off reads that would otherwise be answered from the old state.
    ref.listen(currentCompanyNameProvider, [container, named] {
        named->setCompanyName(container->read(currentCompanyNameProvider));
        named->invalidateAll();
        bumpRevision(*container, tripsRefreshProvider);
    });
    AddressUsageRecorder* recorder = &ref.watch(addressUsageRecorderProvider);
    TripsRepository* owner = repository.get();
    // The address book learns the stops without holding up the save; its failure is reported.
    repository->setAfterSave([recorder, owner](const Trip& trip) {
        // The trip is captured by value, since the task can still be running after the save's own
        // reference has ended. The repository is the task's owner.
        startOwnedTask(owner, QStringLiteral("recordTripAddressUsage"),
            [recorder, trip]() { return recorder->recordTripAddressUsage(trip); });
    });
    repository->openWorkOrderListInvalidationFeed();
    return repository;
}

// Drops all that is known of the work orders, as when another client changed them. Reading the
// repository first makes it if need be, as refreshWorkOrderViews returns without doing anything
// when there is none.
void invalidateAllTrips(ProviderContainer& container)
{
    container.read(tripsRepositoryProvider);
    clearTripGpsActualsCache(container);
    refreshWorkOrderViews(container);
    bumpRefreshCounter(container);
}

// Empties the repository's caches, then moves both counters: the first reloads the lists, pages
// and filter options, the second renews reads such as activeTripForGpsVehicleProvider. Bumping
// before emptying could let those reads find the old cached rows. With no repository made yet
// there is nothing to refresh, and none is made for it.
void refreshWorkOrderViews(ProviderContainer& container)
{
    if (!container.exists(tripsRepositoryProvider))
        return;
    container.read(tripsRepositoryProvider).invalidateAll();
    bumpRevision(container, tripsRefreshProvider);
    bumpRevision(container, tripsRevisionProvider);
}

namespace {

// Keeps the invalidation feed alive, and makes it again for a new repository.
void followOtherClientsChanges(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    ref.listen(workOrderListInvalidationProvider, [container] { container->read(workOrderListInvalidationProvider); });
}

} // namespace

// Makes the list controller, starts its first load and joins it to the refresh path: a change by
// another client runs invalidateAllTrips, which bumps tripsRefreshProvider, which calls refresh
// here. The repository is watched, so a new one brings a new controller.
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

// Joins two sources of filters: the stored table filters, restored in a background task, and the
// search filters, applied at once and again at every change of the search notifier. Page reads do
// not rely on the task started here having finished; they wait for ensureRestored through
// workOrderListRestoreProvider.
std::unique_ptr<WorkOrderListQueryController> makeWorkOrderListQueryController(Ref& ref)
{
    auto controller = std::make_unique<WorkOrderListQueryController>(ref.watch(localPreferenceStoreProvider));
    WorkOrderListQueryController* query = controller.get();
    startOwnedTask(query, QStringLiteral("workOrderTableFiltersRestore"), [query] { return query->ensureRestored(); });
    WorkOrderSearchNotifier* search = &ref.watch(workOrderSearchFiltersProvider);
    // The listener added next hears later changes only, so a search already entered has to be
    // applied here.
    query->applySearchFilters(search->filters());
    const int listener = search->addListener([query, search] { query->applySearchFilters(search->filters()); });
    // The search notifier outlives the controller that watches it.
    QObject::connect(query, &QObject::destroyed, [search, listener] { search->removeListener(listener); });
    return controller;
}


// Makes the notifier with a function that looks up the repository at each call, not with a watched
// reference. A replaced repository therefore neither rebuilds the notifier nor leaves it holding
// the old one.
std::unique_ptr<TripsNotifier> makeTripsNotifier(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    auto notifier = std::make_unique<TripsNotifier>([container]() -> TripsRepository& { return container->read(tripsRepositoryProvider); });
    TripsNotifier* list = notifier.get();
    followOtherClientsChanges(ref);
    // Right after the provider is made, not inside its making.
    QMetaObject::invokeMethod(list, [list] {
        // The notifier is the context object of the queued call, so Qt drops the call if the
        // notifier is destroyed before the event loop reaches it.
        startOwnedTask(list, QStringLiteral("tripsNotifierLoad"), [list] { return list->ensureLoaded(); });
    }, Qt::QueuedConnection);
    ref.listen(tripsRefreshProvider, [list] {
        startOwnedTask(list, QStringLiteral("tripsNotifierReload"), [list] { return list->load(false); });
    });
    return notifier;
}

// Shared maker of the invoice-line switches, which differ in key, default and legacyKey:
// includeLoadCommentPreferenceProvider passes false and true,
// showWorkOrderNumberPreferenceProvider true and false. The storage scope is watched, so a change
// of scope makes a new preference that loads its value again.
std::unique_ptr<InvoiceLinePreference> makeInvoiceLinePreference(Ref& ref, const char* baseKey, bool defaultValue, bool legacyKey)
{
    auto preference = std::make_unique<InvoiceLinePreference>(ref.watch(localPreferenceStoreProvider), QString::fromLatin1(baseKey),
        ref.watch(storageScopeKeyProvider), defaultValue, legacyKey);
    InvoiceLinePreference* loading = preference.get();
    startOwnedTask(loading, QStringLiteral("invoiceLinePreferenceLoad"), [loading] { return loading->load(); });
    return preference;
}

// The controller is given what to do after a deletion or a change as two callbacks, so it needs no
// knowledge of the lists. They hold the container and look up each provider when called, which
// finds whatever lists exist at that moment.
std::unique_ptr<TripController> makeTripController(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    return std::make_unique<TripController>(ref.watch(tripsRepositoryProvider),
        [container](const QString& id) { removeDeletedWorkOrder(*container, id); },
        [container](const Trip& trip) { replaceChangedWorkOrder(*container, trip); });
}

// Takes a deleted work order out of every open list without waiting for a reload, then invalidates
// the reads that may still hold it. The exists checks matter because a plain read would make the
// list and start its first load.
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
    if (container.exists(tripsNotifierProvider))
        container.read(tripsNotifierProvider).removeTrip(id);
    if (container.exists(tripTableStateProvider))
        container.read(tripTableStateProvider).removeTripIds({id});
    // The whole selection is cleared, not just the deleted id.
    if (container.exists(tripListSelectionProvider))
        container.read(tripListSelectionProvider).clear();
    invalidateWorkOrderListPages(container);
    // Only this id's entry is dropped; the other work orders read by id are kept.
    container.invalidate(workOrderByIdProvider(id));
    container.invalidate(dashboardTripSnapshotProvider);
    bumpRefreshCounter(container);
    bumpRevision(container, tripsRevisionProvider);
}

// The counterpart of removeDeletedWorkOrder for a changed work order: the open lists swap in the
// new record. Selection, table state and the dashboard snapshot are left alone, and no recount is
// started.
void replaceChangedWorkOrder(ProviderContainer& container, const Trip& trip)
{
    if (container.exists(tripListProvider))
        container.read(tripListProvider).replaceTrip(trip);
    if (container.exists(tripsNotifierProvider))
        container.read(tripsNotifierProvider).replaceCachedTrip(trip);
    invalidateWorkOrderListPages(container);
    container.invalidate(workOrderByIdProvider(trip.id));
    bumpRefreshCounter(container);
    bumpRevision(container, tripsRevisionProvider);
}

// Invalidates the pages, their full records and the column filter options for all queries, not for
// one. A single change can move a work order into or out of any filtered or sorted page, so the
// affected queries cannot be told from its id.
void invalidateWorkOrderListPages(ProviderContainer& container)
{
    const ProviderFamily<AsyncValue<WorkOrderListPage>, WorkOrderListQuery>& pages = workOrderListPageProvider;
    const ProviderFamily<AsyncValue<WorkOrderPageRecords>, WorkOrderListQuery>& records = workOrderListPageTripsProvider;
    const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
        workOrderColumnFilterOptionsProvider;
    container.invalidate(pages);
    container.invalidate(records);
    container.invalidate(options);
}

} // namespace quorvane

namespace quorvane {

namespace {

// The pages wait for the stored table filters; a table whose filters cannot be read opens
// unfiltered.
QCoro::Task<void> awaitTableFiltersRestored(ProviderContainer& container)
{
    try {
        // Read, not watched: the caller waits for the restore once and does not come to depend on
        // it. A failed restore ends in the empty catch, so the caller goes on to its fetch.
        auto restore = readFuture(container, workOrderListRestoreProvider);
        co_await std::move(restore);
    } catch (...) {
    }
}

} // namespace

const Provider<TripsRepository> tripsRepositoryProvider{"tripsRepository", ProviderScope::account, makeTripsRepository};

const Provider<WorkOrderListInvalidation> workOrderListInvalidationProvider{"workOrderListInvalidation",
    ProviderScope::account, [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        return std::make_unique<WorkOrderListInvalidation>(ref.watch(tripsRepositoryProvider),
            [container] { invalidateAllTrips(*container); });
    }};

// The number itself carries no meaning; what counts is that it changes. Watching the repository
// starts the counter again at 0 for each new one.
const Provider<qint64> tripsRefreshProvider{"tripsRefresh", ProviderScope::account, [](Ref& ref) {
    ref.watch(tripsRepositoryProvider);
    return qint64(0);
}};

const Provider<WorkOrderListQueryController> workOrderListQueryProvider{"workOrderListQuery", ProviderScope::account,
    makeWorkOrderListQueryController};

// Lets other providers await the restore as a future. The value is true whenever there is one; a
// failure shows as an exception, which awaitTableFiltersRestored absorbs.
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

const Provider<TripController> tripControllerProvider{"tripController", ProviderScope::account, makeTripController};

const Provider<TripListController> tripListProvider{"tripList", ProviderScope::account, makeTripListController};


const Provider<TripsNotifier> tripsNotifierProvider{"tripsNotifier", ProviderScope::account, makeTripsNotifier};

// One page per distinct query. The counter and the repository are watched before the first wait,
// so the page depends on both from the start, and a bump of the counter fetches it again.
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
            // The table's own filters and the paging are taken off the query, so the options
            // offered for a column are not limited to the page on show.
            co_return co_await repository.fetchColumnFilterOptions(query.withoutTableAndPaging());
        }};

// Reads the full work orders of a page in two steps: the list page gives the ids and the count,
// then fetchTripsByIds gives the records. Because it watches the page provider, it follows each
// renewal of the page without watching the counter itself. The count is that of the whole query:
// with 120 matches and a page of 50 rows, totalCount is 120 while 50 ids are fetched.
const FutureProviderFamily<WorkOrderPageRecords, WorkOrderListQuery> workOrderListPageTripsProvider{
    "workOrderListPageTrips", ProviderScope::account,
    [](Ref ref, const WorkOrderListQuery& query) -> QCoro::Task<WorkOrderPageRecords> {
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        QCoro::Task<WorkOrderListPage> waiting = watchFuture(ref, workOrderListPageProvider(query));
        const WorkOrderListPage page = co_await std::move(waiting);
        WorkOrderPageRecords records{page.totalCount, {}};
        // A page without rows still reports its count, and spares the second request.
        if (page.rows.isEmpty())
            co_return records;
        QList<QString> ids;
        for (const TripTableRow& row : page.rows)
            ids.append(row.id);
        records.trips = co_await repository.fetchTripsByIds(ids);
        co_return records;
    }};

// Watches neither counter, so after a change or deletion an entry is renewed by the explicit
// invalidation in replaceChangedWorkOrder and removeDeletedWorkOrder. A new provider for changing
// work orders must do the same.
const FutureProviderFamily<std::optional<Trip>, QString> workOrderByIdProvider{"workOrderById",
    ProviderScope::account, [](Ref ref, const QString& id) -> QCoro::Task<std::optional<Trip>> {
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        co_return co_await repository.fetchTrip(id);
    }};

const FutureProviderFamily<std::optional<Trip>, GpsVehicle> activeTripForGpsVehicleProvider{
    "activeTripForGpsVehicle", ProviderScope::account, [](Ref ref, const GpsVehicle& vehicle) -> QCoro::Task<std::optional<Trip>> {
        // The revision counter is watched because the answer can change with any single work
        // order, and that counter is bumped after each change or deletion as well as after a full
        // refresh.
        ref.watch(tripsRevisionProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        const QList<QString> candidates = plateCandidatesForGpsVehicle(vehicle);
        co_return co_await repository.activeTripForPlates(candidates);
    }};

const Provider<InvoiceLinePreference> includeLoadCommentPreferenceProvider{"includeLoadCommentPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kIncludeLoadCommentPreference, false, true); }};

const Provider<InvoiceLinePreference> showWorkOrderNumberPreferenceProvider{"showWorkOrderNumberPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kShowWorkOrderNumberPreference, true, false); }};

// The feed is opened as soon as it is made and, unlike the other providers here, is disposed of
// immediately when no longer used. removeDeletedWorkOrder invalidates it, which leads to a newly
// opened feed.
const Provider<DashboardTripSnapshotFeed> dashboardTripSnapshotProvider{"dashboardTripSnapshot",
    ProviderScope::account, [](Ref& ref) {
        auto feed = std::make_unique<DashboardTripSnapshotFeed>(ref.watch(tripsRepositoryProvider), ref.clock());
        feed->open();
        return feed;
    },
    Retention::disposeImmediately()};

// Names no account scope, unlike the other providers here. The stored value is loaded in a task
// owned by the notifier, so the notifier is handed out before the load has finished.
const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider{"forwarderDefault", [](Ref& ref) {
    auto notifier = std::make_unique<ForwarderDefaultNotifier>(ref.watch(localPreferenceStoreProvider));
    ForwarderDefaultNotifier* reading = notifier.get();
    startOwnedTask(reading, QStringLiteral("forwarderDefaultLoad"), [reading]() -> QCoro::Task<void> { co_await reading->reload(); });
    return notifier;
}};

} // namespace quorvane
