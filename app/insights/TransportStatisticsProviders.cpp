/*
 * Loads the transport dashboard's four backend statistics along one shared path. Each statistic's
 * provider names a procedure; statisticsRows finds the company, waits for the dashboard scope and
 * sends the request through the account's one reader, and the provider turns the JSON rows into
 * its own type. The company and the scope are watched, so a change of either loads the figures
 * again. Two of the statistics also start background fill-ins of older work orders. A progress
 * provider counts how many parts have arrived, and the invalidation empties the reader before the
 * providers built on it.
 */
#include "insights/TransportStatisticsProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "domain/fleet/FleetRows.h"
#include "domain/home/HomeDashboardProviders.h"
#include "insights/TransportDashboardScopeProvider.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/TruckPlateKeyBackfill.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "core/runtime/BackgroundTask.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The scope's statistics are kept a minute after their last reader, as the scope itself is.
constexpr auto kStatisticsKeepAlive = std::chrono::seconds(60);

// The signed-in user's company as the work orders know it (the profile may still be loading).
QCoro::Task<QString> companyOf(Ref& ref)
{
    // The value is dropped on purpose: the watch only ties the caller to the profile's company, so
    // that a change of it loads again. The id itself comes from the repository.
    ref.watch(profileCompanyIdProvider);
    TripsRepository& repository = ref.watch(tripsRepositoryProvider);
    QCoro::Task<QString> reading = repository.currentCompanyId();
    co_return co_await std::move(reading);
}

// Turns the scope provider's AsyncValue into a task, so that a statistic can wait for a scope that
// is still loading.
QCoro::Task<TransportDashboardScope> scopeOf(Ref& ref)
{
    QCoro::Task<TransportDashboardScope> reading = watchFuture(ref, transportDashboardScopeProvider);
    co_return co_await std::move(reading);
}

// The trip overview, the top routes and the utilisation count the filter's chosen trucks; the
// fleet overview the scope's trucks themselves.
QSet<QString> scopeTruckIds(const TransportDashboardScope& scope)
{
    // Vehicles that are not trucks and rows without an id are left out, so the set can be empty
    // although the scope has vehicles.
    QSet<QString> ids;
    for (const Truck& truck : scope.trucks)
        if (isTruck(truck) && !truck.id.isEmpty())
            ids.insert(truck.id);
    return ids;
}

// `ref` is taken by value because the coroutine must own it across its awaits. `procedure` is only
// a pointer and is read after two of them, so callers must pass text that outlives the call, as
// the string literals below do. `limit` goes into the request as it is; nullopt leaves it unset.
QCoro::Task<Json> statisticsRows(Ref ref, const char* procedure, bool fleetTrucks, std::optional<int> limit, bool plateKeys = false)
{
    TransportStatisticsReader& reader = ref.watch(transportStatisticsReaderProvider);
    QCoro::Task<QString> companyRead = companyOf(ref);
    const QString companyId = co_await std::move(companyRead);
    if (plateKeys) {
        // Figures grouped by plate key miss older work orders until their keys are filled in;
        // the fill-in runs beside the figures, which are not held up by it.
        TruckPlateKeyBackfill* backfill = &ref.container().read(truckPlateKeyBackfillProvider);
        // The task hangs on the container's lifetime ticket, not on this coroutine, so it can go
        // on after the statistic has finished. It therefore captures its own copy of the company
        // id.
        if (!backfill->isDone(companyId))
            startOwnedTask(ref.container().lifetimeTicket(), u"truckPlateKeyBackfill"_s,
                [backfill, companyId] { return backfill->run(companyId); });
        // The work orders' search tokens are filled in alongside: the search reads the envelopes of
        // those without.
        WorkOrderSearchTokenBackfill* tokens = &ref.container().read(workOrderSearchTokenBackfillProvider);
        // Asked separately from the plate keys, as one fill-in can be done for a company while the
        // other is not.
        if (!tokens->isDone(companyId))
            startOwnedTask(ref.container().lifetimeTicket(), u"workOrderSearchTokenBackfill"_s,
                [tokens, companyId] { return tokens->runInBackground(companyId); });
    }
    // The scope is awaited only after the fill-ins have started, so a scope that is slow or fails
    // does not hold them back.
    QCoro::Task<TransportDashboardScope> scopeRead = scopeOf(ref);
    const TransportDashboardScope scope = co_await std::move(scopeRead);
    TransportStatisticsRequest request;
    request.procedure = QString::fromLatin1(procedure);
    request.companyId = companyId;
    request.start = scope.rangeStart;
    // Handed over as an exclusive bound: the scope's end is the first point after the period, not
    // its last day.
    request.endExclusive = scope.rangeEnd;
    request.truckIds = fleetTrucks ? scopeTruckIds(scope) : scope.filters.truckIds;
    request.customerIds = scope.customerIds;
    request.limit = limit;
    QCoro::Task<Json> calling = reader.call(std::move(request));
    co_return co_await std::move(calling);
}

} // namespace

// One reader per account, shared by the four statistics. It watches the backend client, so a new
// client brings a new reader.
const Provider<TransportStatisticsReader> transportStatisticsReaderProvider{"transportStatisticsReader",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<TransportStatisticsReader>(ref.watch(backendClientProvider), ref.clock());
    }};

const FutureProvider<TransportTripOverview> transportTripOverviewProvider{"transportTripOverview", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<TransportTripOverview> {
        QCoro::Task<Json> rows = statisticsRows(ref, "dashboard_operational_trip_overview", false, std::nullopt);
        co_return tripOverviewFromRows(co_await std::move(rows));
    },
    Retention::keepFor(kStatisticsKeepAlive)};

// The only statistic that sends the scope's own trucks instead of the filter's chosen ones; it
// also starts the fill-ins.
const FutureProvider<TransportFleetOverview> transportFleetOverviewProvider{"transportFleetOverview", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<TransportFleetOverview> {
        QCoro::Task<Json> rows = statisticsRows(ref, "dashboard_fleet_overview", true, std::nullopt, true);
        co_return fleetOverviewFromRows(co_await std::move(rows));
    },
    Retention::keepFor(kStatisticsKeepAlive)};

// Asks for five routes at most.
const FutureProvider<QList<TransportTopRoute>> transportTopRoutesProvider{"transportTopRoutes", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TransportTopRoute>> {
        QCoro::Task<Json> rows = statisticsRows(ref, "dashboard_operational_top_routes", false, 5);
        co_return topRoutesFromRows(co_await std::move(rows));
    },
    Retention::keepFor(kStatisticsKeepAlive)};

// Asks for five rows at most, and starts the fill-ins because it needs the plate keys.
const FutureProvider<QList<TransportFleetUtilization>> transportFleetUtilizationProvider{"transportFleetUtilization",
    ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TransportFleetUtilization>> {
        QCoro::Task<Json> rows = statisticsRows(ref, "dashboard_operational_fleet_utilization", false, 5, true);
        co_return fleetUtilizationFromRows(co_await std::move(rows));
    },
    Retention::keepFor(kStatisticsKeepAlive)};

const Provider<TransportDashboardLoadProgress> transportDashboardLoadProgressProvider{"transportDashboardLoadProgress",
    ProviderScope::account, [](Ref& ref) {
        // The array evaluates its six watches before anything is counted, so the six loads start
        // together; a test that stopped at the first unfinished part would leave the later ones
        // unstarted. Arrived means only no longer loading, the value is not looked at: with two
        // parts still loading, `loaded` is 4. The number of entries must match `total` in the
        // header.
        const bool arrived[] = {!ref.watch(transportTripOverviewProvider).isLoading(),
            !ref.watch(transportFleetOverviewProvider).isLoading(), !ref.watch(transportTopRoutesProvider).isLoading(),
            !ref.watch(transportFleetUtilizationProvider).isLoading(), !ref.watch(expiringDocumentsProvider).isLoading(),
            !ref.watch(fleetMaintenanceSummaryProvider(false)).isLoading()};
        auto progress = std::make_unique<TransportDashboardLoadProgress>();
        progress->loaded = int(std::count(std::begin(arrived), std::end(arrived), true));
        return progress;
    }};

void invalidateTransportStatistics(ProviderContainer& account)
{
    // The reader is emptied first, since a statistic loading again could otherwise get an answer
    // it had kept. The test for existence avoids making a reader only to empty it.
    if (account.exists(transportStatisticsReaderProvider))
        account.read(transportStatisticsReaderProvider).invalidate();
    account.invalidate(transportDashboardScopeProvider);
    account.invalidate(transportTripOverviewProvider);
    account.invalidate(transportFleetOverviewProvider);
    account.invalidate(transportTopRoutesProvider);
    account.invalidate(transportFleetUtilizationProvider);
    // The expiring documents and the maintenance summary are counted by this progress too, but
    // they are not invalidated here.
    account.invalidate(transportDashboardLoadProgressProvider);
}

} // namespace quorvane
