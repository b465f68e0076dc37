#include "work_orders/hub/TransportHubDataProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/DateRangePresets.h"
#include "core/util/ProviderHelpers.h"
#include "core/util/SofiaTime.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/TruckDashboardFacts.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/TransportHubParts.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/lists/DispatchWindowProviders.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/records/TripDerivedValues.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A failed read's context for the diagnostics: the period's bounds as ISO-8601 text.
Json rangeContext(const DateTimeRange& range)
{
    return Json{{"range_start", range.start.toIsoUtc()}, {"range_end", range.end.toIsoUtc()}};
}

// A period of many work orders leaves much freed memory behind: the answers, the pages decoded on
// the worker threads and the lists they were joined from. The allocator keeps it for later unless
// told, so the process would hold it as long as it runs.
void releaseFreedMemoryAfter(qsizetype workOrders)
{
#if defined(__GLIBC__)
    constexpr qsizetype kManyWorkOrders = 2000;
    if (workOrders >= kManyWorkOrders)
        ::malloc_trim(0);
#else
    Q_UNUSED(workOrders);
#endif
}

// The period's distance rows, built once from its work orders and shared by both snapshots (their
// lists of rows are this one list), with where each work order's row stands in the order the work
// orders were read (by id), the order the other figures are built in.
struct PeriodDistanceRows {
    QList<TripDistanceVariance> rows;
    std::vector<qsizetype> rowOfTrip;

    // What is kept of the work orders, in the order read.
    std::vector<const PeriodWorkOrder*> tripsAsRead() const
    {
        std::vector<const PeriodWorkOrder*> trips;
        trips.reserve(rowOfTrip.size());
        for (const qsizetype row : rowOfTrip)
            trips.push_back(&rows[row].trip);
        return trips;
    }
};

// What the dashboard keeps of a work order of the period, with the distance stored on it that may
// be shown as it is; on the decoding threads.
PeriodWorkOrder dashboardWorkOrder(const Trip& trip, Instant stopsFrom)
{
    PeriodWorkOrder kept = periodWorkOrderOf(trip, stopsFrom);
    if (std::optional<TripActualDistanceResult> stored = storedGpsOdometer(trip))
        kept.storedDistance = std::make_shared<const TripActualDistanceResult>(std::move(*stored));
    return kept;
}

// The work orders are read page by page, each decoded part made into what the rows keep of it on
// the decoding threads: no whole work order of the period is held beyond the pages being decoded.
// The period comes by value: the instance, which holds the parameter, may go while a load waits.
QCoro::Task<PeriodDistanceRows> loadPeriodDistanceRows(Ref ref, DateTimeRange range)
{
    const auto ticket = ref.ticket();
    std::vector<QList<PeriodWorkOrder>> pages;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::vector<QList<PeriodWorkOrder>>> reading = readPeriodWorkOrderPages(ref, range, dashboardWorkOrder);
        pages = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The dashboards fail with it; the diagnostics hear of it as a warning. The report's own
        // failure (no reporter in this container) is not the dashboards' concern.
        if (ticket) {
            try {
                AppErrorReporter& reporter = ref.read(appErrorReporterProvider);
                startOwnedTask(ticket, QStringLiteral("transportDashboardReport"), [&reporter, failure, range]() -> QCoro::Task<> {
                    co_await reporter.report(failure, QStringLiteral("transport_dashboard"),
                        QStringLiteral("load_operational_work_orders"), QStringLiteral("warning"), rangeContext(range));
                });
            } catch (...) {
            }
        }
        std::rethrow_exception(failure);
    }
    QHash<QString, TripActualDistanceResult> stored;
    qsizetype workOrders = 0;
    for (QList<PeriodWorkOrder>& page : pages) {
        workOrders += page.size();
        for (PeriodWorkOrder& trip : page) {
            if (trip.storedDistance)
                stored.insert(trip.id, *std::exchange(trip.storedDistance, nullptr));
        }
    }
    PeriodDistanceRows built;
    built.rows = buildDistanceVarianceRows(std::move(pages), stored, &built.rowOfTrip);
    releaseFreedMemoryAfter(workOrders);
    co_return built;
}

const FutureProviderFamily<PeriodDistanceRows, DateTimeRange> periodDistanceRowsProvider{"periodDistanceRows",
    ProviderScope::account, loadPeriodDistanceRows};

// The application's reporter, taken when a load starts (it outlives the account); none where the
// application has no diagnostics.
AppErrorReporter* dashboardReporter(Ref& ref)
{
    try {
        return &ref.read(appErrorReporterProvider);
    } catch (...) {
        return nullptr;
    }
}

// A loading step of the dashboard that failed, told to the diagnostics as a warning with the step
// as its operation and the period's bounds (and any further figures) as its context. The telling
// runs on its own and never fails the dashboard.
void reportTransportDashboardError(AppErrorReporter* reporter, std::exception_ptr error, const QString& phase,
    const DateTimeRange& range, Json extra = Json::object())
{
    if (!reporter)
        return;
    try {
        Json context = rangeContext(range);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            context[it.key()] = it.value();
        reporter->reportInBackground(std::move(error), u"transport_dashboard"_s, phase, u"warning"_s, std::move(context));
    } catch (...) {
    }
}

// One step of the dashboard that may fail without failing the whole: reported, and its stand-in
// in its place.
template<typename T>
QCoro::Task<T> runDashboardPhase(
    AppErrorReporter* reporter, QString phase, DateTimeRange range, QCoro::Task<T> step, T standIn)
{
    try {
        co_return co_await std::move(step);
    } catch (...) {
        reportTransportDashboardError(reporter, std::current_exception(), phase, range);
    }
    co_return standIn;
}

// The step whose failure fails the dashboard: reported, then passed on.
template<typename T>
QCoro::Task<T> runFailingDashboardPhase(AppErrorReporter* reporter, QString phase, DateTimeRange range, QCoro::Task<T> step)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    reportTransportDashboardError(reporter, failure, phase, range);
    std::rethrow_exception(failure);
}

// One step whose failure is not told: the fuel figures' currency, which is no dashboard phase.
template<typename T>
QCoro::Task<T> orStandIn(QCoro::Task<T> step, T standIn)
{
    try {
        co_return co_await std::move(step);
    } catch (...) {
        co_return standIn;
    }
}

const QString kLoadWorkOrders = u"load_operational_work_orders"_s;

QCoro::Task<TransportDashboardSnapshot> loadDistanceSnapshot(Ref ref, DateTimeRange range)
{
    QCoro::Task<PeriodDistanceRows> reading = runFailingDashboardPhase(
        dashboardReporter(ref), kLoadWorkOrders, range, watchFuture(ref, periodDistanceRowsProvider(range)));
    const PeriodDistanceRows period = co_await std::move(reading);
    TransportDashboardSnapshot snapshot;
    snapshot.distanceRows = period.rows;
    co_return snapshot;
}

// The driven routes of the period's completed work orders (the only ones with a route to store),
// those read whole again for it: the period's rows keep no whole work order.
QCoro::Task<> syncCompletedRoutes(TripGpsActualsSource::SyncCompletedTracks sync, ProviderContainer& account,
    DateTimeRange range, QHash<QString, TripActualDistanceResult> results, AppErrorReporter* reporter)
{
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<QList<Trip>> reading = readPeriodWorkOrdersKept(account, range, [](QList<Trip> trips) {
        trips.removeIf([](const Trip& trip) { return !isTripCompleted(trip); });
        return trips;
    });
    QList<Trip> completed = co_await std::move(reading);
    if (!alive || completed.isEmpty())
        co_return;
    QCoro::Task<void> syncing = sync(account, std::move(completed), std::move(results),
        [reporter, range](const QString&, std::exception_ptr error) {
            reportTransportDashboardError(reporter, std::move(error), u"sync_completed_gps_tracks"_s, range);
        });
    co_await std::move(syncing);
}

// How often the period's work orders, and with them their GPS results, are read again.
constexpr std::chrono::hours kActualDistancesRefresh{1};

QCoro::Task<QHash<QString, TripActualDistanceResult>> loadActualDistances(Ref ref, DateTimeRange range)
{
    const TripGpsActualsSource& source = ref.watch(tripGpsActualsSourceProvider);
    AppErrorReporter* reporter = dashboardReporter(ref);
    // An hour after this read ended (with the results, or failed), while shown: the work orders
    // of the period again, and their results after them.
    const auto readAgainInAnHour = [&ref, range] {
        if (ref.isCurrent())
            ref.startTimer(kActualDistancesRefresh, [container = &ref.container(), range] {
                container->invalidate(periodDistanceRowsProvider(range));
            });
    };
    std::optional<PeriodDistanceRows> read;
    try {
        QCoro::Task<PeriodDistanceRows> reading = watchFuture(ref, periodDistanceRowsProvider(range));
        read = co_await std::move(reading);
    } catch (...) {
        readAgainInAnHour();
        throw;
    }
    const PeriodDistanceRows& period = *read;
    if (!source.watch || period.rows.isEmpty()) {
        readAgainInAnHour();
        co_return {};
    }
    QList<QString> ids;
    ids.reserve(period.rows.size());
    // The stored distances are shown first (the rows' own results, which came from them), then
    // each result as it comes; the map is shown as still loading until the last one.
    QHash<QString, TripActualDistanceResult> shown;
    for (const PeriodWorkOrder* trip : period.tripsAsRead()) {
        ids.append(trip->id);
        const TripDistanceVariance& row = period.rows[period.rowOfTrip[size_t(ids.size() - 1)]];
        if (row.actualDistance)
            shown.insert(trip->id, *row.actualDistance);
    }
    const auto showSoFar = [&ref, &shown] {
        if (ref.isCurrent())
            ref.setSelf(AsyncValue<QHash<QString, TripActualDistanceResult>>::refreshing(
                AsyncValue<QHash<QString, TripActualDistanceResult>>::data(shown)));
    };
    showSoFar();
    // A failed resolution is told and shows no results; the stored distances of the rows stay.
    QHash<QString, TripActualDistanceResult> results;
    bool resolved = false;
    try {
        if (source.stream) {
            TripActualsProgress progress;
            progress.each = [&shown, showSoFar](const QString& id, const TripActualDistanceResult& result) {
                shown.insert(id, result);
                showSoFar();
            };
            progress.stopped = [ticket = ref.ticket()] { return !ticket.isValid(); };
            QCoro::Task<QHash<QString, TripActualDistanceResult>> streaming =
                source.stream(ref.container(), std::move(ids), std::move(progress));
            results = co_await std::move(streaming);
        } else {
            QCoro::Task<QHash<QString, TripActualDistanceResult>> watching = source.watch(ref.container(), std::move(ids));
            results = co_await std::move(watching);
        }
        resolved = true;
    } catch (...) {
        reportTransportDashboardError(reporter, std::current_exception(), u"resolve_live_gps_actual_distances"_s, range,
            Json{{"work_order_count", period.rows.size()}});
    }
    if (resolved && source.syncCompletedTracks && ref.isCurrent()) {
        // The routes are stored after the results are shown; each work order's failure is told.
        startOwnedTask(ref.ticket(), u"sync_completed_gps_tracks"_s,
            [sync = source.syncCompletedTracks, container = &ref.container(), results, reporter, range] {
                return syncCompletedRoutes(sync, *container, range, results, reporter);
            });
    }
    readAgainInAnHour();
    if (!resolved)
        co_return {};
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        shown.insert(it.key(), it.value());
    co_return shown;
}

QCoro::Task<TransportDashboardSnapshot> loadDashboardSnapshot(Ref ref, DateTimeRange range)
{
    TrucksNotifier& fleet = ref.watch(trucksNotifierProvider);
    // Every list is asked for before the first wait, so that the small ones arrive while the
    // period's work orders are read rather than one after the other behind them.
    // The period's work orders are the one step whose failure fails the snapshot.
    // Each failure is told to the diagnostics under the phase's name.
    AppErrorReporter* reporter = dashboardReporter(ref);
    QCoro::Task<PeriodDistanceRows> reading =
        runFailingDashboardPhase(reporter, kLoadWorkOrders, range, watchFuture(ref, periodDistanceRowsProvider(range)));
    QCoro::Task<QString> currencyRead = runDashboardPhase(
        reporter, u"load_reporting_currency"_s, range, watchFuture(ref, companyCurrencyProvider), u"EUR"_s);
    QCoro::Task<QList<ServiceDueSummary>> maintenanceRead = runDashboardPhase(reporter,
        u"load_fleet_maintenance_statuses"_s, range, watchFuture(ref, transportMaintenanceStatusesProvider()(false)),
        QList<ServiceDueSummary>{});
    QCoro::Task<QList<TruckDocument>> documentsRead = runDashboardPhase(reporter,
        u"load_expiring_truck_documents"_s, range, watchFuture(ref, expiringTruckDocumentsProvider), QList<TruckDocument>{});
    QCoro::Task<QHash<QString, double>> costsRead = runDashboardPhase(reporter,
        u"load_active_annual_truck_costs"_s, range, watchFuture(ref, annualTruckCostsProvider), QHash<QString, double>{});
    auto awaiting = awaitEvery(std::move(reading), std::move(currencyRead), std::move(maintenanceRead),
        std::move(documentsRead), std::move(costsRead));
    auto [period, currency, maintenance, documents, annualCosts] = co_await std::move(awaiting);
    if (currency.trimmed().isEmpty())
        currency = u"EUR"_s;
    // A run replaced while it waited (a list it depends on arrived or was renewed) builds nothing:
    // its snapshot would be dropped, and a year's figures take a while.
    if (!ref.isCurrent())
        co_return {};
    // After the costs, which read the fleet first: a second read started while that one is on its
    // way waits for it.
    QCoro::Task<void> fleetRead = fleet.loadOnce();
    try {
        co_await std::move(fleetRead);
    } catch (...) {
        // Without the fleet no truck has a cost line; the rest of the dashboard stands.
    }
    if (!ref.isCurrent())
        co_return {};
    const Instant now = ref.container().clock().now();
    TransportTripFigures figures = buildTripFigures(period.tripsAsRead(), now, currency.trimmed());
    TransportDashboardSnapshot snapshot;
    snapshot.attentionItems = std::move(figures.attentionItems);
    snapshot.upcomingStops = std::move(figures.upcomingStops);
    snapshot.customerRevenue = std::move(figures.customerRevenue);
    snapshot.maintenanceStatuses = maintenance.mid(0, 8);
    snapshot.expiringDocuments = buildExpiringDocuments(documents);
    snapshot.monthlyTruckCosts = buildMonthlyTruckCosts(fleet.trucks(), annualCosts);
    snapshot.distanceRows = period.rows;
    co_return snapshot;
}

QCoro::Task<QList<TruckFuelExpenditure>> loadFuelExpenditure(Ref ref, DateTimeRange range)
{
    ref.watch(tripsRefreshProvider);
    const std::shared_ptr<TransportHubFinance> finance = ref.watch(transportHubFinancePoint);
    ref.watch(tripsRepositoryProvider);
    ref.watch(trucksNotifierProvider);
    if (!finance)
        co_return {};
    ProviderContainer& account = ref.container();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<QList<FuelExpenditureDocument>> reading = finance->fuelExpenditureDocuments(account, range);
    const QList<FuelExpenditureDocument> documents = co_await std::move(reading);
    if (!alive)
        co_return {};
    QCoro::Task<FuelTruckLookup> looking = loadFuelTruckLookup(account, documents);
    const FuelTruckLookup trucks = co_await std::move(looking);
    if (!alive)
        co_return {};
    QCoro::Task<QString> currencyRead = orStandIn(readFuture(account, companyCurrencyProvider), u"EUR"_s);
    QString currency = co_await std::move(currencyRead);
    if (!alive)
        co_return {};
    if (currency.trimmed().isEmpty())
        currency = u"EUR"_s;
    co_return computeFuelExpenditureByTruck(documents, range, currency.trimmed(), trucks);
}

// As many as buildExpiringDocuments keeps for the hub.
constexpr int kHubExpiringDocumentRows = 8;

QCoro::Task<QList<TruckDocument>> loadExpiringTruckDocuments(Ref ref)
{
    // Only the first documents the hub shows are read; the window is checked again to the hour.
    const Instant now = ref.container().clock().now();
    const std::shared_ptr<TransportHubTruckDocuments> fleetDocuments = ref.watch(transportHubTruckDocumentsPoint);
    if (!fleetDocuments)
        co_return {};
    QCoro::Task<QList<TruckDocument>> reading =
        fleetDocuments->dueForReminder(ref, sofiaCalendarDay(now), kHubExpiringDocumentRows);
    const QList<TruckDocument> documents = co_await std::move(reading);
    QList<TruckDocument> due;
    for (const TruckDocument& document : documents)
        if (isWithinReminderWindow(document, now))
            due.append(document);
    co_return due;
}

QCoro::Task<QHash<QString, double>> loadAnnualTruckCosts(Ref ref)
{
    keepAliveWithPeriodicRefresh(ref);
    ref.watch(storageScopeKeyProvider);
    ref.watch(tripsRevisionProvider);
    TrucksNotifier& fleet = ref.watch(trucksNotifierProvider);
    // A copy: the reader outlives a rebuild of its provider while it is awaited.
    const std::function<QCoro::Task<QHash<QString, double>>(QList<QString>, QDate)> reader =
        ref.watch(truckCostRepositoryProvider).annualCostsInEffect;
    ProviderContainer& account = ref.container();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<void> fleetRead = fleet.loadOnce();
    co_await std::move(fleetRead);
    if (!alive)
        co_return {};
    QList<QString> truckIds;
    for (const Truck& truck : fleet.trucks())
        if (isTruck(truck) && !truck.id.isEmpty())
            truckIds.append(truck.id);
    if (!reader || truckIds.isEmpty())
        co_return {};
    const QDate today = sofiaCalendarDay(account.clock().now());
    QCoro::Task<QHash<QString, double>> reading = reader(std::move(truckIds), today);
    co_return co_await std::move(reading);
}

template<typename T, typename P>
void invalidateFamily(ProviderContainer& container, const FutureProviderFamily<T, P>& family)
{
    const ProviderFamily<AsyncValue<T>, P>& members = family;
    container.invalidate(members);
}

} // namespace

QCoro::Task<FuelTruckLookup> loadFuelTruckLookup(ProviderContainer& account, QList<FuelExpenditureDocument> documents)
{
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TrucksNotifier& fleet = account.read(trucksNotifierProvider);
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    QCoro::Task<void> fleetRead = fleet.loadOnce();
    co_await std::move(fleetRead);
    if (!alive)
        co_return {};
    FuelTruckLookup trucks;
    for (const Truck& truck : fleet.trucks()) {
        if (truck.vehicleIdentityId && !truck.vehicleIdentityId->isEmpty())
            trucks.plateByVehicleIdentity.insert(*truck.vehicleIdentityId, truck.plateNumber);
    }
    // Only the work orders the fuel lines name are read, never the company's whole list.
    QList<QString> tripIds;
    for (const FuelExpenditureDocument& document : documents)
        for (const InvoiceLineItem& line : document.lines)
            if (line.tripId && !line.tripId->isEmpty() && !tripIds.contains(*line.tripId))
                tripIds.append(*line.tripId);
    if (!tripIds.isEmpty()) {
        QCoro::Task<QList<Trip>> byIds = fetchTripsByIdsFrom(repository, tripIds);
        const QList<Trip> named = co_await std::move(byIds);
        if (!alive)
            co_return {};
        for (const Trip& trip : named)
            trucks.plateByWorkOrder.insert(trip.id, trip.truckPlateNumber);
    }
    co_return trucks;
}

QHash<QString, TripActualDistanceResult> actualDistancesSoFar(const AsyncValue<QHash<QString, TripActualDistanceResult>>& live)
{
    return live.valueOrElse([](const QHash<QString, TripActualDistanceResult>& results) { return results; },
        [] { return QHash<QString, TripActualDistanceResult>(); });
}

const FutureProviderFamily<TransportDashboardSnapshot, DateTimeRange> transportDistanceSnapshotProvider{
    "transportDistanceSnapshot", ProviderScope::account, loadDistanceSnapshot};

const FutureProviderFamily<QHash<QString, TripActualDistanceResult>, DateTimeRange> tripActualDistancesProvider{
    "tripActualDistances", ProviderScope::account, loadActualDistances};

const FutureProviderFamily<TransportDashboardSnapshot, DateTimeRange> transportDashboardSnapshotProvider{
    "transportDashboardSnapshot", ProviderScope::account, loadDashboardSnapshot};

const FutureProviderFamily<QList<TruckFuelExpenditure>, DateTimeRange> fuelExpenditureByTruckProvider{
    "fuelExpenditureByTruck", ProviderScope::account, loadFuelExpenditure};

const FutureProvider<QList<TruckDocument>> expiringTruckDocumentsProvider{"expiringTruckDocuments",
    ProviderScope::account, loadExpiringTruckDocuments};

const FutureProvider<QHash<QString, double>> annualTruckCostsProvider{"annualTruckCosts", ProviderScope::account,
    loadAnnualTruckCosts, Retention::keepFor(kKeepAliveAfterLastListener)};

const FutureProviderFamily<QList<ServiceDueSummary>, bool>& transportMaintenanceStatusesProvider()
{
    return fleetMaintenanceSummaryProvider;
}

void invalidateWorkOrderDashboardProviders(ProviderContainer& container)
{
    // In the order the dashboards are built from the work orders: the dispatch window first, the
    // figures the statistics screens read (filled in by their area) after it.
    // The dispatch window is left alone while it loads, as the board's own refresh does.
    if (!container.exists(dispatchWindowTripsProvider) || !container.read(dispatchWindowTripsProvider).loading)
        invalidateFamily(container, dispatchWindowFetchProvider);
    if (const std::shared_ptr<TransportStatisticsRefresh> statistics = container.read(transportStatisticsRefreshPoint))
        statistics->invalidate(container);
    container.invalidate(expiringDocumentsProvider);
    invalidateFamily(container, fleetMaintenanceSummaryProvider);
    container.invalidate(expiringTruckDocumentsProvider);
    container.invalidate(annualTruckCostsProvider);
    invalidateFamily(container, periodWorkOrdersProvider);
    invalidateFamily(container, periodDistanceRowsProvider);
    invalidateFamily(container, transportDashboardSnapshotProvider);
    invalidateFamily(container, transportDistanceSnapshotProvider);
    invalidateFamily(container, financeWorkOrdersProvider);
    invalidateFamily(container, tripActualDistancesProvider);
    invalidateFamily(container, truckRevenueForPeriodProvider);
}

} // namespace quorvane
