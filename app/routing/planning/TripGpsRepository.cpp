#include "routing/planning/TripGpsRepository.h"

#include "routing/api/TripActualTrack.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/planning/RoutePlanRepository.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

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
    GpsAccountRegistry& accounts, std::shared_ptr<PlannedRouteGeometryService> planned, Clock& clock,
    WorkOrderRouteWrite writeRoute)
    : m_stored(stored), m_links(links), m_accounts(accounts), m_planned(std::move(planned)), m_clock(clock),
      m_writeRoute(std::move(writeRoute))
{
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::storedTrack(const Trip& trip, std::optional<Instant> from,
    std::optional<Instant> to)
{
    // The stores belong to this repository's account: a read that ends after it went stops there.
    const AsyncGuard::Ticket alive = lifetime();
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

QCoro::Task<void> TripGpsRepository::keepFetchedRoute(const Trip& trip, const QList<GpsTruckProviderLink>& truckLinks,
    const QList<TrackPoint>& track, Instant from, Instant to)
{
    const AsyncGuard::Ticket alive = lifetime();
    QList<QList<double>> pairs;
    pairs.reserve(track.size());
    for (const TrackPoint& point : track)
        pairs.append({point.latitude, point.longitude});
    try {
        auto storing = m_stored.storeRoute(m_clock.now(), tripGpsInputFingerprint(trip, truckLinks), pairs, to, from, trip.id);
        co_await std::move(storing);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps).noquote() << u"Could not store GPS route snapshot for "_s + trip.id + u": "_s
                + QString::fromUtf8(error.what());
    }
    if (!alive || !m_writeRoute)
        co_return;
    try {
        auto writing = m_writeRoute(pairs, trip.id);
        co_await std::move(writing);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps).noquote() << u"Could not store work order GPS route for "_s + trip.id + u": "_s
                + QString::fromUtf8(error.what());
    }
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::fetchedTrack(const Trip& trip, Instant from, Instant to)
{
    const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
    if (truck.isEmpty())
        co_return QList<TrackPoint>();
    const AsyncGuard::Ticket alive = lifetime();
    QList<GpsTruckProviderLink> all;
    try {
        auto fetchingLinks = m_links.fetchTruckProviderLinks();
        all = co_await std::move(fetchingLinks);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps) << "GPS links unavailable:" << error.what();
        co_return QList<TrackPoint>();
    }
    if (!alive)
        co_return QList<TrackPoint>();
    // The truck's links as the snapshot's inputs count them, and in the order they are tried.
    QList<GpsTruckProviderLink> truckLinks;
    for (const GpsTruckProviderLink& link : all) {
        if (link.truckId == truck)
            truckLinks.append(link);
    }
    const QList<GpsTruckProviderLink> ordered = groupTruckProviderLinks(truckLinks).value(truck);
    bool someSignedOut = false;
    for (const GpsTruckProviderLink& link : ordered)
        someSignedOut = someSignedOut || (link.isActive && !m_accounts.hasClientForAccount(link.accountId));
    if (someSignedOut) {
        try {
            auto signingIn = m_accounts.signInRememberedAccounts();
            co_await std::move(signingIn);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "remembered GPS accounts not signed in:" << error.what();
        }
        if (!alive)
            co_return QList<TrackPoint>();
    }
    for (const GpsTruckProviderLink& link : ordered) {
        if (!alive)
            co_return QList<TrackPoint>();
        if (!link.isActive || !m_accounts.hasClientForAccount(link.accountId))
            continue;
        // A provider's failure moves on to the next link and leaves the stored data as it was.
        QList<GpsHistoryPoint> points;
        try {
            auto fetching = m_accounts.history(link.accountId, link.vehicleId, from, to);
            points = co_await std::move(fetching);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "GPS history fetch failed:" << error.what();
            continue;
        }
        if (!alive)
            co_return QList<TrackPoint>();
        QList<TrackPoint> track = cleanTrackPoints(points, from, to);
        if (!trackFitsWorkOrder(track, trip))
            continue;
        QList<GpsHistoryPoint> kept;
        for (const GpsHistoryPoint& point : points) {
            if (!(point.happens < from) && !(to < point.happens))
                kept.append(point);
        }
        try {
            auto storing = m_stored.storePoints(trip.id, link.vehicleId, kept);
            co_await std::move(storing);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "fetched GPS points not stored:" << error.what();
        }
        if (!alive)
            co_return track;
        auto keeping = keepFetchedRoute(trip, truckLinks, track, from, to);
        co_await std::move(keeping);
        co_return track;
    }
    co_return QList<TrackPoint>();
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::fetchRouteShared(Trip trip, Instant from, Instant to)
{
    const QString key = trip.id + u'|' + trip.truckId.value_or(QString()).trimmed() + u'|'
        + QString::number(from.toUtc().microsSinceEpoch()) + u'|' + QString::number(to.toUtc().microsSinceEpoch());
    // The flight is held here as well: it outlives the repository for those who wait on it.
    std::shared_ptr<FetchFlight> flight = m_fetches.value(key);
    if (flight) {
        co_await detail::CacheFlightAwaiter<FetchFlight>(flight.get());
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return flight->result;
    }
    flight = std::make_shared<FetchFlight>();
    m_fetches.insert(key, flight);
    const AsyncGuard::Ticket alive = m_alive.ticket();
    try {
        auto fetching = fetchedTrack(trip, from, to);
        flight->result = co_await std::move(fetching);
    } catch (...) {
        flight->error = std::current_exception();
    }
    if (alive) {
        if (const auto it = m_fetches.find(key); it != m_fetches.end() && *it == flight)
            m_fetches.erase(it);
    }
    flight->finish();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return flight->result;
}

QCoro::Task<QList<TrackPoint>> TripGpsRepository::loadActualTrack(Trip trip, std::optional<Instant> windowEnd,
    std::optional<Instant> windowStart, bool cutover, bool force, RouteComparisonFetchPolicy policy)
{
    const AsyncGuard::Ticket alive = lifetime();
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
            auto fetching = fetchRouteShared(trip, *from, *to);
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
    TripsRepository& trips = account.read(tripsRepositoryProvider);
    TripGpsRepository repository(account.read(tripGpsHistoryStoreProvider), account.read(gpsFleetLinkRepositoryProvider),
        account.read(gpsAccountRegistryProvider), nullptr, account.clock(),
        [&trips](QList<QList<double>> pairs, QString id) { return trips.saveActualRoutePolyline(std::move(pairs), std::move(id)); });
    repository.followOwner(account.lifetimeTicket());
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
    TripsRepository& trips = ref.watch(tripsRepositoryProvider);
    return std::make_unique<TripGpsRepository>(ref.watch(tripGpsHistoryStoreProvider), ref.watch(gpsFleetLinkRepositoryProvider),
        ref.watch(gpsAccountRegistryProvider), std::make_shared<PlannedRouteGeometryService>(std::move(hooks), ref.clock()),
        ref.clock(), [&trips](QList<QList<double>> pairs, QString id) {
            return trips.saveActualRoutePolyline(std::move(pairs), std::move(id));
        });
}};

} // namespace quorvane
