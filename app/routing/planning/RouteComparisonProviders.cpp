/*
 * Computes route comparisons through account-scoped providers and hands them to screens through a
 * loader. The loader's compare looks up the refresh marker, builds the request that serves as the
 * provider key and reads the provider's future. The provider runs computeRouteComparison, which
 * rereads the work order, consumes the marker, then gets the planned geometry, the track and the
 * analysis in that order. The marker is the shared state: its address is part of the request's
 * identity, so a new one must be stored before the request is built.
 */
#include "routing/planning/RouteComparisonProviders.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/TimeLimit.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "routing/api/TripGpsRepository.h"
#include "work_orders/api/TripRevenue.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QObject>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

size_t hashInstant(const std::optional<Instant>& instant, size_t seed)
{
    return instant ? ::qHash(instant->microsSinceEpoch(), seed) : ::qHash(-1, seed);
}

} // namespace

// Hashes what operator== compares and nothing more: the trip counts by id and updatedAt alone, so
// copies that differ elsewhere at one revision reach the same member. A field hashed here but not
// compared there would give equal requests different hashes.
size_t qHash(const RouteComparisonRequest& request, size_t seed)
{
    seed = ::qHash(request.trip.id, seed);
    seed = ::qHash(request.trip.updatedAt.microsSinceEpoch(), seed);
    seed = hashInstant(request.windowStart, seed);
    seed = hashInstant(request.windowEnd, seed);
    seed = ::qHash(int(request.policy), seed);
    return ::qHash(quintptr(request.refresh.get()), seed);
}

// The fetch policy is not part of this key, so sources with different policies share one marker
// for the same revision and window, and the first comparison to consume it takes the refresh.
size_t qHash(const RouteComparisonRefreshKey& key, size_t seed)
{
    seed = ::qHash(key.tripId, seed);
    seed = ::qHash(key.updatedAt.microsSinceEpoch(), seed);
    seed = hashInstant(key.windowStart, seed);
    return hashInstant(key.windowEnd, seed);
}

// Takes only the id from the request's trip; later steps use the record just read. Ends with none
// when the order is gone or the provider went away during the read.
QCoro::Task<std::optional<RouteComparison>> computeRouteComparison(RouteComparisonContext context,
    RouteComparisonRequest request)
{
    // On the heap because the read can outlast the wait: after a timeout this frame is gone, and a
    // late result still needs somewhere to land.
    auto record = std::make_shared<std::optional<Trip>>();
    // Captures nothing and takes what it needs as parameters: those are kept in the coroutine's
    // frame, while captures would die with the temporary lambda at the end of this statement.
    auto reading = [](std::function<QCoro::Task<std::optional<Trip>>(QString)> read, QString id,
                       std::shared_ptr<std::optional<Trip>> into) -> QCoro::Task<void> {
        auto task = read(std::move(id));
        *into = co_await std::move(task);
    }(context.readTrip, request.trip.id, record);
    const bool read = co_await waitWithin(std::move(reading), context.clock, kComparisonRecordLimit);
    if (!read)
        throw TimeoutError(u"The work order did not load in time."_s, kComparisonRecordLimit);
    if ((context.live && !context.live()) || !*record)
        co_return std::nullopt;

    // Consumed here, once the record is in: a comparison that never got this far leaves the
    // marker pending for the next one.
    const bool refresh = request.refresh && request.refresh->consume();
    // A pending marker overrides the request's policy: with cachedOnly, the first run gets
    // allowBackfill and a forced fetch, and a rebuild with the same marker gets cachedOnly without
    // force.
    const RouteComparisonFetchPolicy policy = refresh ? RouteComparisonFetchPolicy::allowBackfill : request.policy;
    const Trip trip = **record;
    const bool cutover = isOnOrAfterActualsCutover(trip);

    auto result = std::make_shared<std::optional<RouteComparison>>();
    // The analysis resumes only while this lives; it lives as long as the comparison.
    auto owner = std::make_shared<QObject>();
    // The work runs on past the time limit; once the repository went (the account's container was
    // torn down meanwhile) it stops before asking it for the track.
    auto working = [](TripGpsRepository& gps, AsyncGuard::Ticket gpsAlive, QThreadPool& pool, std::shared_ptr<QObject> anchor, Trip t,
                       std::optional<Instant> from, std::optional<Instant> to, bool cut, bool force,
                       RouteComparisonFetchPolicy p, std::shared_ptr<std::optional<RouteComparison>> into) -> QCoro::Task<void> {
        auto resolving = gps.resolvePlannedRouteGeometry(t, p == RouteComparisonFetchPolicy::allowBackfill, force);
        PlannedRouteGeometry planned = co_await std::move(resolving);
        if (!gpsAlive)
            co_return;
        auto loading = gps.loadTripRoute(t, to, from, cut, force, p);
        QList<TrackPoint> track = co_await std::move(loading);
        // anchor is this coroutine's own share of the owner, so the object outlives a caller that
        // timed out and the analysis can still resume.
        auto analysing = analyzeRouteComparisonInBackground(pool, anchor.get(), t.id, std::move(planned), std::move(track));
        *into = co_await std::move(analysing);
    }(context.gps, context.gps.lifetime(), context.pool, owner, trip, request.windowStart, request.windowEnd, cutover, refresh, policy, result);
    const bool done = co_await waitWithin(std::move(working), context.clock, kComparisonWorkLimit);
    if (!done)
        throw TimeoutError(u"The route comparison did not finish in time."_s, kComparisonWorkLimit);
    co_return *result;
}

const FutureProviderFamily<std::optional<RouteComparison>, RouteComparisonRequest> routeComparisonProvider{
    "routeComparison", ProviderScope::account,
    [](Ref ref, const RouteComparisonRequest& request) -> QCoro::Task<std::optional<RouteComparison>> {
        TripGpsRepository& gps = ref.watch(tripGpsRepositoryProvider);
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        const AsyncGuard::Ticket ticket = ref.ticket();
        RouteComparisonContext context{gps, [&trips](QString id) { return fetchTripFrom(trips, std::move(id)); }, ref.clock(),
            *QThreadPool::globalInstance(), [ticket] { return ticket.isValid(); }};
        auto computing = computeRouteComparison(std::move(context), request);
        co_return co_await std::move(computing);
    }};

// A marker starts as a null pointer, so before the first refresh the request carries none and
// computeRouteComparison keeps the request's own policy.
const ProviderFamily<std::shared_ptr<RouteComparisonRefresh>, RouteComparisonRefreshKey> routeComparisonRefreshProvider{
    "routeComparisonRefresh", ProviderScope::account,
    [](Ref&, const RouteComparisonRefreshKey&) { return std::make_unique<std::shared_ptr<RouteComparisonRefresh>>(); }};

namespace {
class AccountRouteComparisons : public RouteComparisonSource {
public:
    AccountRouteComparisons(ProviderContainer& account, RouteComparisonFetchPolicy policy)
        : m_account(account), m_policy(policy), m_alive(account.lifetimeTicket())
    {
    }

    // Without refresh the marker stored last is read back, so the request equals the earlier one.
    // The first call uses null, a refresh stores marker A, and a later call for the same revision
    // and window gets A again, already consumed.
    QCoro::Task<std::optional<RouteComparison>> compare(Trip trip, std::optional<Instant> windowStart, std::optional<Instant> windowEnd,
        bool refresh) override
    {
        // Must come before m_account is used: that is a plain reference, and the container may be
        // gone while this source lives on.
        if (!m_alive)
            co_return std::nullopt;
        ProviderContainer& account = m_account;
        const RouteComparisonRefreshKey key{trip.id, trip.updatedAt, windowStart, windowEnd};
        if (refresh)
            account.set(routeComparisonRefreshProvider(key), std::make_shared<RouteComparisonRefresh>());
        const std::shared_ptr<RouteComparisonRefresh> marker = account.read(routeComparisonRefreshProvider(key));
        RouteComparisonRequest request{std::move(trip), windowStart, windowEnd, m_policy, marker};
        // Retry after a failure asks again rather than reading the same failure.
        if (account.read(routeComparisonProvider(request)).hasError())
            account.invalidate(routeComparisonProvider(request));
        auto reading = readFuture(account, routeComparisonProvider(std::move(request)));
        co_return co_await std::move(reading);
    }

private:
    ProviderContainer& m_account;
    RouteComparisonFetchPolicy m_policy;
    AsyncGuard::Ticket m_alive;
};
} // namespace

// From the cut-over on, a completed order needs no GPS result. One still under way with an
// available result but no query_end_at stays at cachedOnly.
RouteComparisonFetchPolicy varianceComparisonFetchPolicy(const Trip& trip, const std::optional<TripActualDistanceResult>& gps)
{
    if (!isOnOrAfterActualsCutover(trip))
        return RouteComparisonFetchPolicy::cachedOnly;
    if (parseTripStatus(trip.status) == TripStatusEnum::completed)
        return RouteComparisonFetchPolicy::allowBackfill;
    const bool windowKnown = gps && gps->status == TripActualDistanceStatus::available && gps->query_start_at && gps->query_end_at;
    return windowKnown ? RouteComparisonFetchPolicy::allowBackfill : RouteComparisonFetchPolicy::cachedOnly;
}

std::shared_ptr<RouteComparisonSource> routeComparisonLoader(ProviderContainer& account, RouteComparisonFetchPolicy policy)
{
    return std::make_shared<AccountRouteComparisons>(account, policy);
}

} // namespace quorvane
