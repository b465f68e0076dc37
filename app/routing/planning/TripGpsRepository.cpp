#include "routing/planning/TripGpsRepository.h"

#include "routing/api/TripActualTrack.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/planning/RoutePlanRepository.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"

#include <QDate>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(lcTripGps, "quorvane.routing.tripgps")

// The provider is asked for the stops' span with some margin: the truck leaves before the first
// planned time and arrives after the last.
constexpr std::int64_t kWindowLeadSecs = 12 * 3600;
constexpr std::int64_t kWindowTailSecs = 24 * 3600;

std::optional<std::pair<Instant, Instant>> stopSpan(const Trip& trip)
{
    const std::optional<std::pair<Instant, Instant>> range = tripStopDateRange(trip);
    if (!range)
        return std::nullopt;
    return std::pair{range->first.addSecs(-kWindowLeadSecs), range->second.addSecs(kWindowTailSecs)};
}

bool isRouteStop(const TripActivity& stop)
{
    return stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading
        || stop.type == TripActivityType::midpoint;
}

} // namespace

QList<TrackPoint> cleanTrackPoints(const QList<GpsHistoryPoint>& points, std::optional<Instant> from,
    std::optional<Instant> to)
{
    QList<GpsHistoryPoint> ordered = points;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens < b.happens; });
    QList<TrackPoint> track;
    track.reserve(ordered.size());
    for (const GpsHistoryPoint& p : ordered) {
        if ((from && p.happens < *from) || (to && p.happens > *to))
            continue;
        if (!isValidCoordinate(p.position.latitude, p.position.longitude))
            continue;
        if (!track.isEmpty()) {
            const TrackPoint& kept = track.last();
            if (std::abs(kept.latitude - p.position.latitude) < kTrackDuplicateDegrees
                && std::abs(kept.longitude - p.position.longitude) < kTrackDuplicateDegrees)
                continue;
        }
        track.append(TrackPoint{p.position.latitude, p.position.longitude, p.happens});
    }
    return track;
}

bool trackFitsWorkOrder(const QList<TrackPoint>& track, const Trip& trip)
{
    if (track.size() < 2)
        return false;
    QList<TrackPoint> stops;
    for (const TripActivity& stop : trip.activities) {
        if (isRouteStop(stop) && stop.lat && stop.lng && isValidCoordinate(*stop.lat, *stop.lng))
            stops.append(TrackPoint{*stop.lat, *stop.lng, std::nullopt});
    }
    if (stops.size() < 2)
        return true;
    const auto near = [](const TrackPoint& a, const TrackPoint& b) {
        return haversineKm(a.latitude, a.longitude, b.latitude, b.longitude) <= kTrackStopReachKm;
    };
    return near(track.first(), stops.first()) && near(track.last(), stops.last());
}

TripGpsRepository::TripGpsRepository(TripGpsHistoryStore& stored, GpsFleetLinkRepository& links,
    GpsAccountRegistry& accounts, std::shared_ptr<PlannedRouteGeometryService> planned)
    : m_stored(stored), m_links(links), m_accounts(accounts), m_planned(std::move(planned))
{
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::storedTrack(const Trip& trip, std::optional<Instant> from,
    std::optional<Instant> to)
{
    // The stores belong to this repository's account: a read that ends after it went stops there.
    const AsyncGuard::Ticket alive = m_alive.ticket();
    // The route of the work order's snapshot, while it belongs to the work order as it is now.
    try {
        const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
        QList<GpsTruckProviderLink> truckLinks;
        if (!truck.isEmpty()) {
            auto fetchingLinks = m_links.fetchTruckProviderLinks();
            const QList<GpsTruckProviderLink> all = co_await std::move(fetchingLinks);
            if (!alive)
                co_return QList<TrackPoint>();
            for (const GpsTruckProviderLink& link : all) {
                if (link.truckId == truck)
                    truckLinks.append(link);
            }
        }
        auto readingRoute = m_stored.readSnapshotRoute(trip.id, tripGpsInputFingerprint(trip, truckLinks));
        const std::optional<QList<QList<double>>> route = co_await std::move(readingRoute);
        if (!alive)
            co_return QList<TrackPoint>();
        if (route) {
            QList<TrackPoint> track = decodeCoordinatePairs(*route, trip);
            if (trackFitsWorkOrder(track, trip))
                co_return track;
        }
    } catch (const std::exception& error) {
        qCWarning(lcTripGps) << "stored GPS route unavailable:" << error.what();
    }
    if (!alive)
        co_return QList<TrackPoint>();
    try {
        auto reading = m_stored.readPoints({trip.id});
        const QHash<QString, QList<GpsHistoryPoint>> stored = co_await std::move(reading);
        QList<TrackPoint> track = cleanTrackPoints(stored.value(trip.id), from, to);
        if (trackFitsWorkOrder(track, trip))
            co_return track;
    } catch (const std::exception& error) {
        qCWarning(lcTripGps) << "stored GPS points unavailable:" << error.what();
    }
    if (trip.actualRoutePolyline) {
        QList<TrackPoint> track = decodeCoordinatePairs(*trip.actualRoutePolyline, trip);
        if (trackFitsWorkOrder(track, trip))
            co_return track;
    }
    co_return QList<TrackPoint>();
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::fetchedTrack(const Trip& trip, Instant from, Instant to)
{
    if (!trip.truckId || trip.truckId->trimmed().isEmpty())
        co_return QList<TrackPoint>();
    const AsyncGuard::Ticket alive = m_alive.ticket();
    try {
        auto fetchingLinks = m_links.fetchTruckProviderLinks();
        const QHash<QString, QList<GpsTruckProviderLink>> links = groupTruckProviderLinks(co_await std::move(fetchingLinks));
        if (!alive)
            co_return QList<TrackPoint>();
        for (const GpsTruckProviderLink& link : links.value(*trip.truckId)) {
            if (!link.isActive || !m_accounts.hasClientForAccount(link.accountId))
                continue;
            auto fetching = m_accounts.history(link.accountId, link.vehicleId, from, to);
            const QList<GpsHistoryPoint> points = co_await std::move(fetching);
            if (!alive)
                co_return QList<TrackPoint>();
            if (points.isEmpty())
                continue;
            auto storing = m_stored.storePoints(trip.id, link.vehicleId, points);
            co_await std::move(storing);
            co_return cleanTrackPoints(points, from, to);
        }
    } catch (const std::exception& error) {
        // The provider's failure leaves the stored data as it was.
        qCWarning(lcTripGps) << "GPS history fetch failed:" << error.what();
    }
    co_return QList<TrackPoint>();
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::loadActualTrack(Trip trip, std::optional<Instant> windowEnd,
    std::optional<Instant> windowStart, bool cutover, bool force, RouteComparisonFetchPolicy policy)
{
    const AsyncGuard::Ticket alive = m_alive.ticket();
    const std::optional<std::pair<Instant, Instant>> span = stopSpan(trip);
    if (cutover && span) {
        if (!windowStart)
            windowStart = span->first;
        if (!windowEnd)
            windowEnd = span->second;
    }
    if (!force) {
        auto reading = storedTrack(trip, windowStart, windowEnd);
        QList<TrackPoint> stored = co_await std::move(reading);
        if (!stored.isEmpty() || policy == RouteComparisonFetchPolicy::cachedOnly || !alive)
            co_return stored;
    }
    if (policy == RouteComparisonFetchPolicy::allowBackfill) {
        const std::optional<Instant> from = windowStart ? windowStart : (span ? std::optional(span->first) : std::nullopt);
        const std::optional<Instant> to = windowEnd ? windowEnd : (span ? std::optional(span->second) : std::nullopt);
        if (from && to && *from < *to) {
            auto fetching = fetchedTrack(trip, *from, *to);
            QList<TrackPoint> fetched = co_await std::move(fetching);
            if (!fetched.isEmpty() || !alive)
                co_return fetched;
        }
    }
    if (force) {
        auto reading = storedTrack(trip, windowStart, windowEnd);
        co_return co_await std::move(reading);
    }
    co_return QList<TrackPoint>();
}

QCoro::Task<PlannedRouteGeometry> TripGpsRepository::resolvePlannedRouteGeometry(Trip trip, bool allowBackfill, bool force)
{
    if (!m_planned)
        co_return storedPlannedRouteGeometry(trip);
    auto resolving = m_planned->plannedRouteGeometry(std::move(trip), allowBackfill, force);
    ReconstructedRouteGeometry rebuilt = co_await std::move(resolving);
    co_return rebuilt.geometry;
}

QCoro::Task<QList<QList<double>>> loadTripActualTrackPairs(ProviderContainer& account, Trip trip, Instant end, Instant start)
{
    const bool cutover = isOnOrAfterActualsCutover(trip);
    // A repository of this read's own: the account's is rebuilt when the routing settings it
    // watches arrive, which may happen while the read waits.
    TripGpsRepository repository(account.read(tripGpsHistoryStoreProvider), account.read(gpsFleetLinkRepositoryProvider),
        account.read(gpsAccountRegistryProvider), nullptr);
    auto loading = repository.loadActualTrack(std::move(trip), end, start, cutover);
    const QList<TrackPoint> track = co_await std::move(loading);
    QList<QList<double>> pairs;
    pairs.reserve(track.size());
    for (const TrackPoint& point : track)
        pairs.append({point.latitude, point.longitude});
    co_return pairs;
}

const Provider<TripGpsRepository> tripGpsRepositoryProvider{"tripGpsRepository", ProviderScope::account, [](Ref& ref) {
    CompanyRoutingClient& routing = ref.watch(companyRoutingClientProvider);
    RoutePlanRepository& plans = ref.watch(routePlanRepositoryProvider);
    AccountRepository& account = ref.watch(accountRepositoryProvider);
    PlannedRouteGeometryHooks hooks;
    hooks.calculateRoutes = [&routing](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints) {
        return routing.calculateRoutes(std::move(profile), std::move(waypoints), std::nullopt, false);
    };
    hooks.loadRoutePlan = [&plans](QString tripId) { return plans.loadRoutePlan(std::move(tripId)); };
    hooks.userId = [&account] { return account.currentUserId(); };
    return std::make_unique<TripGpsRepository>(ref.watch(tripGpsHistoryStoreProvider), ref.watch(gpsFleetLinkRepositoryProvider),
        ref.watch(gpsAccountRegistryProvider), std::make_shared<PlannedRouteGeometryService>(std::move(hooks), ref.clock()));
}};

} // namespace quorvane
