/*
 * Finds the track a truck drove for a work order, going from stored sources to the GPS providers.
 * `loadTripRoute` tries the snapshot route, the stored points and the work order's own line, then
 * fetches through `fetchRouteShared`, which lets equal requests share one fetch. Tracks from these
 * sources pass through `cleanTrackPoints` and must satisfy `trackFitsWorkOrder` before they are
 * used. A fetched track is stored again for later reads. The repository may be destroyed during a
 * `co_await`, so lifetime tickets are checked before members are used again.
 */
#include "routing/api/TripGpsRepository.h"

#include "routing/api/TripActualTrack.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "domain/gps/GpsLookupCandidates.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/planning/PlannedRouteGeometryService.h"
#include "routing/planning/RouteComparison.h"
#include "routing/planning/RoutePlanRepository.h"
#include "work_orders/api/OwnWorkOrderWrites.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDate>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The work order's driven route, stored as this client's own write of a derived column.
QCoro::Task<void> saveOwnRoute(TripsRepository& trips, QList<QList<double>> pairs, QString id)
{
    return writeOwnDerivedColumns(trips, [&](TripsRepository& repository) {
        return repository.saveActualRoutePolyline(std::move(pairs), std::move(id));
    });
}

Q_LOGGING_CATEGORY(lcTripGps, "quorvane.routing.tripgps")

// A position this close to 0, 0 in both coordinates is a receiver without a fix.
constexpr double kNullIslandDegrees = 0.000001;

bool isRouteStop(const TripActivity& stop)
{
    return stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading
        || stop.type == TripActivityType::midpoint;
}

// The pairs with at least two numbers, as points in order, the unusable and repeated dropped.
QList<TrackPoint> cleanedPairs(const QList<QList<double>>& pairs, const Trip& trip)
{
    QList<GpsHistoryPoint> points;
    const QList<TrackPoint> decoded = decodeCoordinatePairs(pairs, trip);
    points.reserve(decoded.size());
    for (const TrackPoint& point : decoded) {
        // `happens` keeps its default, so all points compare equal in time and the stable sort in
        // `cleanTrackPoints` leaves the line's order alone.
        GpsHistoryPoint p;
        p.position = LatLng{point.latitude, point.longitude};
        points.append(p);
    }
    return cleanTrackPoints(points, std::nullopt, std::nullopt);
}

} // namespace

// Sorts a copy by time, then filters in one pass. A missing bound leaves that side open, and a
// point exactly on a bound stays.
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
        // Both coordinates must be near zero for a point to be dropped, so real positions on the
        // equator or the prime meridian stay.
        if (!isValidCoordinate(p.position.latitude, p.position.longitude)
            || (std::abs(p.position.latitude) < kNullIslandDegrees && std::abs(p.position.longitude) < kNullIslandDegrees))
            continue;
        if (!track.isEmpty()) {
            const TrackPoint& kept = track.last();
            // The comparison is with the last kept point, not the last one read, so slow movement
            // is not lost. With a limit of 1, the values 0, 0.6 and 1.2 keep 0 and 1.2. Of a run
            // of repeats the earliest time survives.
            if (std::abs(kept.latitude - p.position.latitude) < kTrackDuplicateDegrees
                && std::abs(kept.longitude - p.position.longitude) < kTrackDuplicateDegrees)
                continue;
        }
        track.append(TrackPoint{p.position.latitude, p.position.longitude, p.happens});
    }
    return track;
}

// Compares only the two ends: the track must begin near the first usable stop and finish near the
// last. Stops in between are not looked at, and a track that covers only part of the trip fails.
bool trackFitsWorkOrder(const QList<TrackPoint>& track, const Trip& trip)
{
    if (track.size() < 2)
        return false;
    QList<TrackPoint> stops;
    for (const TripActivity& stop : trip.activities) {
        if (isRouteStop(stop) && stop.lat && stop.lng && isValidCoordinate(*stop.lat, *stop.lng))
            stops.append(TrackPoint{*stop.lat, *stop.lng, std::nullopt});
    }
    // With fewer than two placed stops there is nothing to compare, so a track of two points or
    // more is accepted.
    if (stops.size() < 2)
        return true;
    const auto near = [](const TrackPoint& a, const TrackPoint& b) {
        return haversineKm(a.latitude, a.longitude, b.latitude, b.longitude) <= kTrackStopReachKm;
    };
    return near(track.first(), stops.first()) && near(track.last(), stops.last());
}

// `planned`, `writeRoute` and `arrivals` may be empty; each is tested before use and its step is
// left out. The other dependencies are held by reference and must outlive the repository's use of
// them.
TripGpsRepository::TripGpsRepository(TripGpsHistoryStore& stored, GpsFleetLinkRepository& links,
    GpsAccountRegistry& accounts, std::shared_ptr<PlannedRouteGeometryService> planned, Clock& clock,
    WorkOrderRouteWrite writeRoute, std::shared_ptr<TripRouteArrivals> arrivals)
    : m_stored(stored), m_links(links), m_accounts(accounts), m_planned(std::move(planned)), m_clock(clock),
      m_writeRoute(std::move(writeRoute)), m_arrivals(std::move(arrivals))
{
}

// The arguments are references and `trip` is read again after the wait, so a caller must keep them
// alive until the task ends. The callers here hold them in their own coroutine frames.
QCoro::Task<QList<GpsTruckProviderLink>> TripGpsRepository::truckLinksOf(const Trip& trip,
    const std::optional<QList<GpsTruckProviderLink>>& given)
{
    const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
    if (truck.isEmpty())
        co_return QList<GpsTruckProviderLink>();
    QList<GpsTruckProviderLink> all;
    // A given list replaces the fetch even when it is empty.
    if (given) {
        all = *given;
    } else {
        auto fetching = m_links.fetchTruckProviderLinks();
        all = co_await std::move(fetching);
    }
    co_return linksForTruck(all, trip, truck);
}

QList<GpsTruckProviderLink> TripGpsRepository::linksForTruck(const QList<GpsTruckProviderLink>& links, const Trip&,
    const QString& truckId)
{
    QList<GpsTruckProviderLink> truckLinks;
    for (const GpsTruckProviderLink& link : links) {
        if (link.truckId == truckId)
            truckLinks.append(link);
    }
    return truckLinks;
}

// Makes two separate writes, the snapshot and then the work order's own line. A failure of either
// is logged and not passed on, so the caller can still return its track.
QCoro::Task<void> TripGpsRepository::keepFetchedRoute(const Trip& trip, const QList<GpsTruckProviderLink>& truckLinks,
    const QList<TrackPoint>& track, Instant from, Instant to)
{
    const AsyncGuard::Ticket alive = lifetime();
    QList<QList<double>> pairs;
    pairs.reserve(track.size());
    for (const TrackPoint& point : track)
        pairs.append({point.latitude, point.longitude});
    try {
        // `loadTripRoute` builds its fingerprint with the same function when it reads, so the trip
        // and the links must be the ones the track was fetched for. The end of the window comes
        // before the start here; both are of one type, so the compiler would not notice a swap.
        auto storing = m_stored.storeRoute(m_clock.now(), tripGpsInputFingerprint(trip, truckLinks), pairs, to, from, trip.id);
        co_await std::move(storing);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps).noquote() << u"Could not store GPS route snapshot for "_s + trip.id + u": "_s
                + QString::fromUtf8(error.what());
    }
    // The ticket comes first because `m_writeRoute` is a member and may be gone after the wait.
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

// Returns the first provider track that fits, or an empty list when there is no truck, window,
// link or fitting track. `end` comes before `start` in the parameters.
QCoro::Task<QList<TrackPoint>> TripGpsRepository::fetchRouteFromProviders(Trip trip,
    std::optional<QList<GpsTruckProviderLink>> links, std::optional<Instant> end, std::optional<Instant> start)
{
    const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
    if (truck.isEmpty())
        co_return QList<TrackPoint>();
    const AsyncGuard::Ticket alive = lifetime();
    // A window derived from the stops waits for their arrivals from GPS.
    if ((!start || !end) && m_arrivals && needsArrivalSync(trip, m_clock.now())) {
        try {
            auto syncing = m_arrivals->syncTripArrivalsFromGps(trip);
            // The synced trip replaces the local copy, so the window, the fit test and the
            // fingerprint below all use the new arrivals. If the sync fails, the trip goes on as
            // it was given.
            trip = co_await std::move(syncing);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "GPS arrivals not synced for" << trip.id << ":" << error.what();
        }
        if (!alive)
            co_return QList<TrackPoint>();
    }
    const Instant from = start ? *start : actualsInstant(actualsWindowStart(trip));
    const Instant to = end ? *end : actualsInstant(actualsWindowEnd(trip, m_clock.now()));
    // An empty or reversed window ends the fetch before any provider is asked.
    if (!(from < to))
        co_return QList<TrackPoint>();
    QList<GpsTruckProviderLink> truckLinks;
    try {
        auto fetchingLinks = truckLinksOf(trip, links);
        truckLinks = co_await std::move(fetchingLinks);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps) << "GPS links unavailable:" << error.what();
        co_return QList<TrackPoint>();
    }
    if (!alive || truckLinks.isEmpty())
        co_return QList<TrackPoint>();
    bool someSignedOut = false;
    for (const GpsTruckProviderLink& link : truckLinks)
        someSignedOut = someSignedOut || !m_accounts.hasClientForAccount(link.accountId);
    // One missing client triggers a single sign-in for all remembered accounts. Its failure is not
    // final: accounts that already have a client are still tried below.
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
    for (const GpsLookupCandidate& candidate : tripRouteLookupCandidates(truckLinks, m_accounts.enabledAccounts())) {
        if (!alive)
            co_return QList<TrackPoint>();
        // The sign-in may not have covered this account, so the client is checked again.
        if (!m_accounts.hasClientForAccount(candidate.providerAccountId))
            continue;
        // A provider's failure moves on to the next candidate and leaves the stored data as it was.
        QList<GpsHistoryPoint> points;
        try {
            auto fetching = m_accounts.history(candidate.providerAccountId, candidate.providerVehicleId, from, to);
            points = co_await std::move(fetching);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "GPS history fetch failed:" << error.what();
            continue;
        }
        if (!alive)
            co_return QList<TrackPoint>();
        QList<TrackPoint> track = cleanTrackPoints(points, from, to);
        // A track that does not fit is not stored, and the next candidate gets its turn.
        if (!trackFitsWorkOrder(track, trip))
            continue;
        // The points are stored as received within the window, repeats included; `loadTripRoute`
        // cleans them when it reads them back. The bounds are inclusive, as in `cleanTrackPoints`:
        // for a window from 08:00 to 17:00 a point at exactly 17:00 is kept.
        QList<GpsHistoryPoint> kept;
        for (const GpsHistoryPoint& point : points) {
            if (!(point.happens < from) && !(to < point.happens))
                kept.append(point);
        }
        try {
            auto storing = m_stored.storePoints(trip.id, candidate.providerVehicleId, kept);
            co_await std::move(storing);
        } catch (const std::exception& error) {
            qCWarning(lcTripGps) << "fetched GPS points not stored:" << error.what();
        }
        // The track is a local value, so it can still be returned; only the further writes, which
        // need members, are left out.
        if (!alive)
            co_return track;
        auto keeping = keepFetchedRoute(trip, truckLinks, track, from, to);
        co_await std::move(keeping);
        co_return track;
    }
    co_return QList<TrackPoint>();
}

// The first call with a given key runs the fetch, and calls that arrive meanwhile wait for its
// result or its error. `replace` serves only to separate keys.
QCoro::Task<QList<TrackPoint>> TripGpsRepository::fetchRouteShared(Trip trip, std::optional<Instant> end,
    std::optional<Instant> start, bool replace, std::optional<QList<GpsTruckProviderLink>> links)
{
    // A missing bound becomes empty text, so it cannot match a real instant. Trip T1 with truck
    // K7, no bounds and `replace` false has the key "T1|K7|||0".
    const auto micros = [](const std::optional<Instant>& at) {
        return at ? QString::number(at->toUtc().microsSinceEpoch()) : QString();
    };
    const QString key = trip.id + u'|' + trip.truckId.value_or(QString()).trimmed() + u'|' + micros(start) + u'|'
        + micros(end) + u'|' + (replace ? u'1' : u'0');
    // The flight is held here as well: it outlives the repository for those who wait on it.
    std::shared_ptr<FetchFlight> flight = m_fetches.value(key);
    if (flight) {
        // After this wait only the local `flight` is used, never a member, because the repository
        // may be gone by then.
        co_await detail::CacheFlightAwaiter<FetchFlight>(flight.get());
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return flight->result;
    }
    flight = std::make_shared<FetchFlight>();
    // Entered before the fetch can suspend; otherwise a second call during the wait would start
    // its own fetch.
    m_fetches.insert(key, flight);
    const AsyncGuard::Ticket alive = m_alive.ticket();
    try {
        auto fetching = fetchRouteFromProviders(std::move(trip), std::move(links), end, start);
        flight->result = co_await std::move(fetching);
    } catch (...) {
        // The error is held back so that the map entry is removed and the waiting calls are
        // released before it is thrown again.
        flight->error = std::current_exception();
    }
    if (alive) {
        // Only this call's own flight may be removed from the map, hence the comparison as well as
        // the key.
        if (const auto it = m_fetches.find(key); it != m_fetches.end() && *it == flight)
            m_fetches.erase(it);
    }
    // Result or error must be set by now, since the waiting calls read them next. The map entry is
    // already gone, so a later request starts a new fetch. This also runs when the repository has
    // ended, or those calls would wait forever.
    flight->finish();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return flight->result;
}

// Sources are tried in a fixed order, and the first fitting one is returned. `skipStored` stops
// these early returns, yet the snapshot and the points are still read as a fallback for an empty
// fetch. With `useStopWindow` both bounds must be known before the stored points or a provider are
// used.
QCoro::Task<QList<TrackPoint>> TripGpsRepository::loadTripRoute(Trip trip, std::optional<Instant> end,
    std::optional<Instant> start, bool useStopWindow, bool skipStored, RouteComparisonFetchPolicy policy,
    std::optional<QList<GpsTruckProviderLink>> links)
{
    const AsyncGuard::Ticket alive = lifetime();
    // Confirmed arrivals fill in only the bounds the caller left out.
    if (useStopWindow && isCompletedWorkOrder(trip) && (!start || !end)) {
        if (const std::optional<std::pair<Instant, Instant>> confirmed = confirmedArrivalWindow(trip)) {
            if (!start)
                start = confirmed->first;
            if (!end)
                end = confirmed->second;
        }
    }

    // The snapshot's route, while it belongs to the work order as it is now and to this window.
    QList<TrackPoint> storedRoute;
    try {
        auto fetchingLinks = truckLinksOf(trip, links);
        const QList<GpsTruckProviderLink> truckLinks = co_await std::move(fetchingLinks);
        if (!alive)
            co_return QList<TrackPoint>();
        auto reading = m_stored.readSnapshotRoute(trip.id, tripGpsInputFingerprint(trip, truckLinks));
        const std::optional<TripGpsStoredRoute> snapshot = co_await std::move(reading);
        if (!alive)
            co_return QList<TrackPoint>();
        const bool windowed = snapshot && snapshot->windowStart && snapshot->windowEnd;
        // With a stop window the snapshot must carry a window of its own that is not empty;
        // without one, a snapshot lacking a window will do.
        const bool usable = snapshot && (!useStopWindow || (windowed && *snapshot->windowStart < *snapshot->windowEnd));
        // A given bound must equal the snapshot's exactly; a wider window does not count. A
        // request for 08:00 to 17:00 rejects a snapshot of 08:00 to 18:00, while a request with
        // only the start 08:00 accepts it.
        const bool sameWindow = (!start && !end)
            || (windowed && (!start || *start == *snapshot->windowStart) && (!end || *end == *snapshot->windowEnd));
        if (usable && snapshot->polyline.size() >= 2 && sameWindow) {
            // The snapshot's window is taken over, so the points and the provider fetch further
            // down cover the same span if this route is not returned.
            if (useStopWindow) {
                if (!start)
                    start = snapshot->windowStart;
                if (!end)
                    end = snapshot->windowEnd;
            }
            storedRoute = cleanedPairs(snapshot->polyline, trip);
            if (!skipStored && trackFitsWorkOrder(storedRoute, trip))
                co_return storedRoute;
        }
    } catch (const std::exception& error) {
        storedRoute.clear();
        qCWarning(lcTripGps) << "stored GPS route unavailable:" << error.what();
    }
    if (!alive)
        co_return QList<TrackPoint>();
    // A missing, empty or reversed stop window ends the load here, without asking a provider.
    if (useStopWindow && (!start || !end || !(*start < *end)))
        co_return QList<TrackPoint>();

    // The points kept for the work order within the window.
    QList<TrackPoint> track;
    try {
        auto reading = m_stored.readPoints({trip.id});
        const QHash<QString, QList<GpsHistoryPoint>> stored = co_await std::move(reading);
        // The window is applied at this point, since the read takes only the trip id. A trip
        // without stored points yields an empty track.
        track = cleanTrackPoints(stored.value(trip.id), start, end);
    } catch (const std::exception& error) {
        qCWarning(lcTripGps) << "stored GPS points unavailable:" << error.what();
    }
    if (!alive)
        co_return QList<TrackPoint>();
    const bool trackFits = trackFitsWorkOrder(track, trip);
    if (!skipStored && trackFits)
        co_return track;

    // The work order's own route: it has no window, so it serves a read without bounds, or one of
    // a work order measured by the stop probe before the cut-over.
    const bool ownRouteServes = (!start && !end)
        || (!isOnOrAfterActualsCutover(trip) && trip.actualDistanceSource == kGpsStopProbeDistanceSource);
    if (!skipStored && ownRouteServes && trip.actualRoutePolyline) {
        QList<TrackPoint> own = cleanedPairs(*trip.actualRoutePolyline, trip);
        if (trackFitsWorkOrder(own, trip))
            co_return own;
    }
    // The stored points go before the snapshot's route, and each must fit. The work order's own
    // line is not among the fallbacks.
    QList<TrackPoint> fallback = trackFits ? track : trackFitsWorkOrder(storedRoute, trip) ? storedRoute : QList<TrackPoint>();

    if (policy != RouteComparisonFetchPolicy::cachedOnly) {
        const bool bounded = start || end;
        // Without bounds the caller's links are not passed on, so `truckLinksOf` reads them again.
        auto fetching = fetchRouteShared(trip, end, start, bounded, bounded ? links : std::nullopt);
        QList<TrackPoint> fetched = co_await std::move(fetching);
        // A fetched track wins over the stored ones. An empty one gives way to the fallback only
        // while the repository is alive.
        if (!fetched.isEmpty() || !alive)
            co_return fetched;
    }
    co_return fallback;
}

QCoro::Task<PlannedRouteGeometry> TripGpsRepository::resolvePlannedRouteGeometry(Trip trip, bool allowBackfill, bool force)
{
    // Without the service the stored geometry is the answer, and `allowBackfill` and `force` have
    // no effect.
    if (!m_planned)
        co_return storedPlannedRouteGeometry(trip);
    auto resolving = m_planned->plannedRouteGeometry(std::move(trip), allowBackfill, force);
    ReconstructedRouteGeometry rebuilt = co_await std::move(resolving);
    co_return rebuilt.geometry;
}

QCoro::Task<QList<QList<double>>> loadTripActualTrackPairs(ProviderContainer& account, Trip trip, Instant end, Instant start)
{
    // Read before `trip` is moved into the load below, where it decides whether the stop window is
    // used.
    const bool cutover = isOnOrAfterActualsCutover(trip);
    // A repository of this read's own: the account's is rebuilt when the routing settings it
    // watches arrive, which may happen while the read waits.
    TripsRepository& trips = account.read(tripsRepositoryProvider);
    // It lives in this coroutine's frame and so lasts until the read is done. The planned service
    // can be null because `loadTripRoute` does not use it.
    TripGpsRepository repository(account.read(tripGpsHistoryStoreProvider), account.read(gpsFleetLinkRepositoryProvider),
        account.read(gpsAccountRegistryProvider), nullptr, account.clock(),
        [&trips](QList<QList<double>> pairs, QString id) { return saveOwnRoute(trips, std::move(pairs), std::move(id)); },
        account.read(tripRouteArrivalsPoint));
    repository.followOwner(account.lifetimeTicket());
    auto loading = repository.loadTripRoute(std::move(trip), end, start, cutover);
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
    // The hooks keep references to objects obtained with `watch`, so they belong to this build of
    // the repository; a change in a watched provider builds a new one with new hooks.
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
            return saveOwnRoute(trips, std::move(pairs), std::move(id));
        }, ref.watch(tripRouteArrivalsPoint));
}};

} // namespace quorvane
