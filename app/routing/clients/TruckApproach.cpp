/*
 * Finds a route for one leg that a truck can drive when a stop itself cannot be reached, by moving
 * one or both ends to points near the stops. TruckRouteCalculation::calculateLeg tries remembered
 * points first, then the provider's points or the direct request (raced against each other on
 * mid-length legs between two towns), and last a search over truckApproachCandidates. A refusal
 * travels as EndpointAccessException, and the problem points it names become hints that steer the
 * search. Routes pass deriveWaypointApproaches before they count, and finish remembers where they
 * ended. The provider takes part only if setProvider ran before calculateLeg.
 */
#include "routing/clients/TruckApproach.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "core/util/GeoMath.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/clients/RouteRace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <array>
#include <coroutine>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace truck_approach {

// The gap between a precise stop and the route's end that needs no approach entry when the stops
// themselves were requested.
constexpr double kNoApproachMetres = 100;
// The stricter gap for routes requested through moved points. It also decides when two hints are
// the same place and when a stop counts as reached directly, so that no approach point is cached
// for it.
constexpr double kShortApproachMetres = 5;
constexpr int kMaxHints = 3;

// Violation types that can be blamed on a stop. A violation of another type never yields a problem
// point, however near the stop it lies.
const QList<QString>& endpointViolationCodes()
{
    static const QList<QString> codes{u"PROHIBITED"_s, u"DELIVERY_ONLY"_s, u"RESTRICTED_ACCESS"_s, u"VEHICLE_PROPERTY"_s,
        u"VEHICLE_RESTRICTION"_s, u"WAYPOINT_VIOLATED"_s, u"ROAD_ACCESS_RESTRICTION"_s, u"LOW_EMISSION_ZONE"_s};
    return codes;
}

double metres(LatLng a, LatLng b)
{
    return vincentyDistanceMeters(a, b);
}

bool samePoint(LatLng a, LatLng b)
{
    return isSameValidCoordinate(a, b);
}

QString jsonKey(Json parts)
{
    return QString::fromUtf8(dumpJson(parts));
}

// How one attempt of a search batch ended: a route or the exception, never both. Carrying the
// failure as a value lets the whole batch be awaited before any failure is acted on.
struct Outcome {
    std::optional<VerifiedLegRoute> result;
    std::exception_ptr error;
};

} // namespace truck_approach

// The farthest a route may end from its stop: 15 km for a town, 3 km for a precise place.
// Candidates, hints and finished routes are all held to this same limit.
double stopReachMetres(bool cityLevel)
{
    return cityLevel ? 15000 : 3000;
}

bool isInvalidPoint(LatLng point)
{
    // The finite checks are needed because NaN compares false with both limits and would otherwise
    // pass as a valid point.
    return !std::isfinite(point.latitude) || !std::isfinite(point.longitude) || std::abs(point.latitude) > 90
        || std::abs(point.longitude) > 180;
}

// Checks the route's shape, then measures how far its first and last points lie from the stops.
// Throws FormatError for geometry that cannot be used or a route that still has violations, and
// EndpointAccessException when an end lies beyond the stop's reach.
VerifiedLegRoute deriveWaypointApproaches(LatLng to, bool toCityLevel, const RouteResult& route, LatLng from,
    bool fromCityLevel, bool allowShortApproach)
{
    const auto unverified = [] { return FormatError(u"Truck access could not be verified."_s); };
    QList<LatLng> points;
    try {
        for (const QList<LatLng>& segment : route.details.segmentPoints()) {
            if (segment.isEmpty())
                throw unverified();
            points.append(segment);
        }
    } catch (const FormatError&) {
        // Geometry that cannot be read is reported with the same text as the other failed checks,
        // so callers see one kind of FormatError.
        throw unverified();
    }
    // Fewer than two points give no separate start and end to measure. Violations from
    // requestLegRoute never get this far, as it turns them into EndpointAccessException first.
    if (points.size() < 2 || route.details.distance < 0 || route.details.travelTime < 0
        || std::any_of(points.begin(), points.end(), isInvalidPoint) || !route.details.violations.isEmpty())
        throw unverified();
    QList<WaypointApproach> approaches;
    const auto end = [&](qint64 index, LatLng stop, bool cityLevel, LatLng reached) {
        const double gap = truck_approach::metres(stop, reached);
        if (gap > stopReachMetres(cityLevel))
            throw EndpointAccessException();
        // With a gap of 60 m at a precise stop, a direct request (limit 100 m) lists no approach,
        // while a route through a moved point (limit 5 m) lists one.
        const double free = allowShortApproach ? truck_approach::kShortApproachMetres : truck_approach::kNoApproachMetres;
        // A town gets an entry even at a gap of 0 m, because its position is only an estimate of
        // where the truck will stop.
        if (!cityLevel && gap <= free)
            return;
        approaches.append({.waypointIndex = index,
            .kind = cityLevel ? TruckRouteAccessKind::cityEstimate : TruckRouteAccessKind::suggestedApproach,
            .requested = stop,
            .approach = reached});
    };
    end(0, from, fromCityLevel, points.first());
    end(1, to, toCityLevel, points.last());
    RouteResult verified = route;
    verified.approaches = approaches;
    return VerifiedLegRoute{std::move(verified), approaches};
}

// Six decimals are about 0.11 m of latitude, so points closer than that usually share a key and
// are not requested twice. The order is from, then to: swapping the ends gives a different key.
QString approachCandidateKey(LatLng from, LatLng to)
{
    const auto text = [](double v) { return QString::number(v, 'f', 6); };
    return text(from.latitude) + u',' + text(from.longitude) + u':' + text(to.latitude) + u',' + text(to.longitude);
}

// The measure by which calculateLeg picks among the routes of one batch. An end without an
// approach entry adds nothing, so a route that needs only one moved end tends to win.
double totalApproachOffset(const VerifiedLegRoute& leg)
{
    double sum = 0;
    for (const WaypointApproach& a : leg.approaches)
        sum += truck_approach::metres(a.requested, a.approach);
    return sum;
}

// Keeps the problem points of one stop, newest first, as truckApproachCandidates builds on the
// first two. Points beyond the stop's reach are dropped.
void recordApproachHint(QList<LatLng>& hints, const std::optional<LatLng>& point, LatLng stop, bool cityLevel)
{
    if (!point)
        return;
    const double distance = truck_approach::metres(stop, *point);
    if (distance > stopReachMetres(cityLevel))
        return;
    // A point practically on the stop says nothing about where to go instead, so it is taken only
    // while there is no other hint.
    if (distance <= truck_approach::kShortApproachMetres && !hints.isEmpty())
        return;
    // A repeated hint moves to the front instead of filling a second place. With hints A, B, C and
    // a new point D far from all of them, the list becomes D, A, B.
    hints.removeIf([&](LatLng h) { return truck_approach::metres(h, *point) <= truck_approach::kShortApproachMetres; });
    hints.prepend(*point);
    while (hints.size() > truck_approach::kMaxHints)
        hints.removeLast();
}

bool isCandidateWithinReach(const ApproachSearchState& state, LatLng from, LatLng to)
{
    return truck_approach::metres(from, state.origin) <= stopReachMetres(state.originCityLevel)
        && truck_approach::metres(to, state.destination) <= stopReachMetres(state.destinationCityLevel);
}

// Lists pairs of ends in the order they should be tried: the hints themselves, points 250 m beyond
// the hints, then points around the stops. The caller takes them from the front and skips those
// already tried, so changing the order changes which routes are found first.
QList<ApproachCandidate> truckApproachCandidates(const ApproachSearchState& s)
{
    QList<ApproachCandidate> pairs;
    // Pairs that collapse into one point or leave a stop's reach are dropped here, so the code
    // below need not check its own points.
    const auto add = [&](LatLng a, LatLng b, bool hinted) {
        if (!truck_approach::samePoint(a, b) && isCandidateWithinReach(s, a, b))
            pairs.append({a, b, hinted});
    };
    // An end without a hint stays at its stop, so a hint at one end is combined with the unchanged
    // other end.
    const LatLng p = s.originHints.isEmpty() ? s.origin : s.originHints.first();
    const LatLng q = s.destinationHints.isEmpty() ? s.destination : s.destinationHints.first();
    if (!s.originHints.isEmpty() || !s.destinationHints.isEmpty()) {
        add(p, q, true);
        if (s.originHints.size() > 1)
            add(s.originHints[1], q, true);
        if (s.destinationHints.size() > 1)
            add(p, s.destinationHints[1], true);
        // From each hint, goes another 250 m: straight on from the stop through the hint, then to
        // the right and to the left of that line. Both ends turn by the same offset, and an end
        // without hints stays put.
        for (const double offset : {0.0, 90.0, -90.0}) {
            const LatLng a = s.originHints.isEmpty() ? s.origin : vincentyDestination(p, bearingDegrees(s.origin, p) + offset, 250);
            const LatLng b = s.destinationHints.isEmpty() ? s.destination
                                                          : vincentyDestination(q, bearingDegrees(s.destination, q) + offset, 250);
            add(a, b, false);
        }
    }
    const double apart = truck_approach::metres(s.origin, s.destination);
    // Two towns at most 3 km apart: the smallest circles around them nearly meet or overlap, so
    // both ends are moved in each pair.
    const bool close = s.originCityLevel && s.destinationCityLevel && apart <= 3000;
    // When only one stop has hints, only that end is moved, as the other has given no sign of
    // trouble. With hints at both ends or at neither, both may move.
    const bool moveOrigin = close || !s.originHints.isEmpty() || s.destinationHints.isEmpty();
    const bool moveDestination = close || !s.destinationHints.isEmpty() || s.originHints.isEmpty();
    const auto radii = [](bool cityLevel) {
        // The largest radii, 12 km and 2.9 km, stay inside the reaches of 15 km and 3 km, so no
        // point on these circles is lost to the reach check.
        return cityLevel ? std::array{750.0, 3000.0, 7500.0, 12000.0} : std::array{250.0, 1000.0, 2500.0, 2900.0};
    };
    const auto originRadii = radii(s.originCityLevel), destinationRadii = radii(s.destinationCityLevel);
    // Four compass directions times four radii give at most 16 pairs, with the radii of one
    // direction tried before the next direction.
    for (int j = 0; j < 4; ++j) {
        for (int l = 0; l < 4; ++l) {
            LatLng a = vincentyDestination(s.origin, j * 90.0, originRadii[l]);
            // With the stops nearly in one place, the same bearing would move both ends to almost
            // the same point. Turning the destination by 90 degrees puts, for the first pair, the
            // origin 750 m north and the destination 750 m east, about 1 km apart.
            const double destinationBearing = j * 90.0 + (close && apart < 100 ? 90.0 : 0.0);
            LatLng b = vincentyDestination(s.destination, destinationBearing, destinationRadii[l]);
            if (!moveOrigin || !moveDestination) {
                if (!moveOrigin)
                    a = s.origin;
                if (!moveDestination)
                    b = s.destination;
            } else if (!close) {
                // Alternates between moving one end and both. In the first direction the origin
                // moves alone at the first radius, the destination alone at the second, both at
                // the third, and the origin alone again at the fourth.
                const int m = (j + l) % 3;
                if (m == 1)
                    a = s.origin;
                else if (m == 0)
                    b = s.destination;
            }
            add(a, b, false);
        }
    }
    return pairs;
}

// Turns the violations of an answer into a refusal naming a problem point per end. Returns nothing
// when at least one route is free of violations. When all have violations but none touches an end,
// the refusal still comes back, with its violation flag false, and callers then do not search.
std::optional<EndpointAccessException> endpointAccessFromViolations(const QList<RouteResult>& routes, const QList<LatLng>& waypoints)
{
    using truck_approach::metres;
    if (waypoints.size() < 2 || routes.isEmpty()
        || std::any_of(routes.begin(), routes.end(), [](const RouteResult& r) { return r.details.violations.isEmpty(); }))
        return std::nullopt;
    const LatLng first = waypoints.first(), last = waypoints.last();
    const qint64 lastIndex = waypoints.size() - 1;
    // Decides whether a violation belongs to one end, from the strongest evidence down: the
    // waypoint index the provider gave, then a stated endpoint position within 100 m, then the
    // violation's own position within 3 km.
    const auto touches = [&](const RouteViolation& v, bool atStart) {
        if (!truck_approach::endpointViolationCodes().contains(v.type))
            return false;
        const LatLng end = atStart ? first : last, other = atStart ? last : first;
        // An index settles the question alone: one that names a point between the ends belongs to
        // neither, even if its position is near a stop.
        if (v.waypointIndex)
            return *v.waypointIndex == (atStart ? 0 : lastIndex);
        if (v.endpointPosition && metres(*v.endpointPosition, end) <= 100 && metres(*v.endpointPosition, end) < metres(*v.endpointPosition, other))
            return true;
        // A position equally far from both ends counts for both, because this comparison allows
        // equality.
        return v.position && metres(*v.position, end) < 3000 && metres(*v.position, end) <= metres(*v.position, other);
    };
    bool any = false;
    QList<LatLng> startPoints, endPoints;
    for (const RouteResult& route : routes) {
        for (const RouteViolation& v : route.details.violations) {
            if (touches(v, true)) {
                any = true;
                // A violation without a position is placed on the stop itself, at distance 0, so
                // it is chosen only if no other point lies farther out.
                startPoints.append(v.position.value_or(first));
            }
            if (touches(v, false)) {
                any = true;
                endPoints.append(v.position.value_or(last));
            }
        }
    }
    const auto problem = [&](QList<LatLng> points, LatLng end) -> std::optional<LatLng> {
        if (points.isEmpty())
            return std::nullopt;
        // Picks the problem point farthest from the stop: of points at 40 m and 900 m, the one at
        // 900 m. Points equally far keep the order in which they were reported.
        std::stable_sort(points.begin(), points.end(), [&](LatLng a, LatLng b) { return metres(a, end) > metres(b, end); });
        return points.first();
    };
    return EndpointAccessException(problem(startPoints, first), problem(endPoints, last), any);
}

// --- caches ---

void TruckApproachCaches::prune(Instant now)
{
    // Age counts from when the entry was stored, in microseconds. An entry exactly as old as the
    // lifetime is still kept.
    const auto stale = [&](const Instant& at) { return now.toUtc().microsSinceEpoch() - at.toUtc().microsSinceEpoch() > kLifetimeSeconds * 1000000; };
    m_pairs.removeIf([&](const PairEntry& e) { return stale(e.storedAt); });
    m_endpoints.removeIf([&](const EndpointEntry& e) { return stale(e.storedAt); });
}

// Removes the entry it returns. A remembered pair that fails is therefore not offered again, while
// one that works is stored anew by finish with a fresh time.
std::optional<std::pair<LatLng, LatLng>> TruckApproachCaches::takePair(const QString& key)
{
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].key == key) {
            const PairEntry entry = m_pairs.takeAt(i);
            return std::pair{entry.from, entry.to};
        }
    }
    return std::nullopt;
}

std::optional<LatLng> TruckApproachCaches::takeEndpoint(const QString& key)
{
    for (qsizetype i = 0; i < m_endpoints.size(); ++i) {
        if (m_endpoints[i].key == key)
            return m_endpoints.takeAt(i).approach;
    }
    return std::nullopt;
}

// Remembered points hold only under the setting they were found with. Tokens are compared by
// pointer, so a new token clears both caches even if the setting behind it is equal.
void TruckApproachCaches::bindToSetting(const std::shared_ptr<const void>& token)
{
    if (token == m_token)
        return;
    m_token = token;
    m_pairs.clear();
    m_endpoints.clear();
}

void TruckApproachCaches::storePair(const QString& key, LatLng from, LatLng to, Instant now)
{
    // Replacing by removing and appending keeps the list in order of storing, so the entry dropped
    // at capacity is the one stored longest ago.
    m_pairs.removeIf([&](const PairEntry& e) { return e.key == key; });
    m_pairs.append({key, from, to, now});
    while (m_pairs.size() > kCapacity)
        m_pairs.removeFirst();
}

void TruckApproachCaches::storeEndpoint(const QString& key, LatLng stop, LatLng approach, Instant now)
{
    // Must come before the distance check below, or a stop that is now reached directly would keep
    // its old approach point.
    m_endpoints.removeIf([&](const EndpointEntry& e) { return e.key == key; });
    // A stop reached directly needs no approach point (and loses its old one).
    if (truck_approach::metres(stop, approach) <= truck_approach::kShortApproachMetres)
        return;
    m_endpoints.append({key, approach, now});
    while (m_endpoints.size() > kCapacity)
        m_endpoints.removeFirst();
}

// --- approach discovery ---

std::optional<EndpointAccessException> endpointAccessFromError(const std::exception_ptr& error, const QList<LatLng>& waypoints)
{
    if (waypoints.isEmpty())
        return std::nullopt;
    return endpointAccessFromError(error, waypoints.first(), waypoints.last(), int(waypoints.size()));
}

// Reads a failed request as a refusal of one or both ends where it can. Returns nothing for other
// failures, which the caller then handles as they are.
std::optional<EndpointAccessException> endpointAccessFromError(const std::exception_ptr& error, LatLng start, LatLng end,
    int waypointCount)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const EndpointAccessException& e) {
        return e;
    } catch (const PtvWaypointMatchException& e) {
        // A waypoint the provider could not place: a restriction at that end.
        const bool first = e.indexes().contains(0), last = e.indexes().contains(waypointCount - 1);
        // With two waypoints, index 0 blames the start and index 1 the end. The stop itself serves
        // as the problem point, since the match failure is used only for its indexes. A failure at
        // a middle waypoint falls through to no answer.
        if (first || last)
            return EndpointAccessException(first ? std::optional(start) : std::nullopt, last ? std::optional(end) : std::nullopt, true);
    } catch (...) {
    }
    return std::nullopt;
}

// Asks for a short route between the stop and a point toward the other stop, and reads from its
// violations where trucks run into trouble. Returns a point to use instead of the stop, or nothing
// when the probe finds no problem, fails, or runs out of time.
QCoro::Task<std::optional<LatLng>> discoverTruckApproach(TruckRoutesCall routes, Clock& clock, std::optional<Instant> departure,
    bool isOrigin, LatLng stop, LatLng other, TruckVehicleProfile profile)
{
    using truck_approach::metres;
    if (isInvalidPoint(stop) || isInvalidPoint(other))
        co_return std::nullopt;
    // The probe point must lie before the other stop, so shorter legs are left to the full
    // request. The negated comparison also turns away a distance that is not a number.
    if (!(vincentyDistanceMeters(stop, other) > kApproachProbeMetres) || profile.profile == u"EUR_CAR"_s || profile.profile == u"EUR_VAN"_s)
        co_return std::nullopt;
    const LatLng probe = vincentyDestination(stop, bearingDegrees(stop, other), kApproachProbeMetres);
    // The stop keeps its role in the probe, because access can differ between leaving and
    // arriving.
    const QList<LatLng> points = isOrigin ? QList<LatLng>{stop, probe} : QList<LatLng>{probe, stop};
    QList<RouteWaypoint> waypoints;
    for (const LatLng& p : points)
        waypoints.append(RouteWaypoint{.position = p});

    std::optional<EndpointAccessException> access;
    QList<LatLng> line;
    // Held in shared memory because the probe may still be running, and write its answer, after
    // this function has given up waiting and returned.
    auto answer = std::make_shared<std::optional<QList<RouteResult>>>();
    auto failure = std::make_shared<std::exception_ptr>();
    // Everything is passed as a parameter, not captured: a coroutine does not keep its lambda's
    // captures alive, and this lambda is gone before the probe ends.
    auto probing = [](TruckRoutesCall call, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure,
                       std::shared_ptr<std::optional<QList<RouteResult>>> out, std::shared_ptr<std::exception_ptr> failed) -> QCoro::Task<void> {
        try {
            auto routing = call(std::move(profile), std::move(waypoints), departure);
            *out = co_await std::move(routing);
        } catch (...) {
            *failed = std::current_exception();
        }
    }(std::move(routes), profile, waypoints, departure, answer, failure);
    auto limited = waitWithin(std::move(probing), clock, kApproachProbeLimit);
    const bool inTime = co_await std::move(limited);
    // The failure slot is read only when the probe finished in time. Otherwise a timeout stands in
    // for it and goes through the same error path.
    const std::exception_ptr error = inTime ? *failure : std::make_exception_ptr(TimeoutError(u"Truck approach probe timed out"_s, kApproachProbeLimit));
    if (!error && *answer) {
        access = endpointAccessFromViolations(**answer, points);
        if (!(*answer)->isEmpty()) {
            for (const QList<LatLng>& segment : (*answer)->first().details.segmentPoints())
                line.append(segment);
        }
    } else {
        // A failure may still name the stop as unreachable. There is then no line to follow, so
        // the problem point itself becomes the answer.
        access = endpointAccessFromError(error, points);
        if (!access) {
            qDebug().noquote() << u"TruckRouteCityDiscovery: Local city access discovery unavailable (%1); using the complete route request."_s.arg(
                failureTypeName(error));
            co_return std::nullopt;
        }
    }
    if (!access || !access->anyViolation())
        co_return std::nullopt;
    const std::optional<LatLng> problem = isOrigin ? access->originPoint() : access->destinationPoint();
    if (!problem || isInvalidPoint(*problem))
        co_return std::nullopt;
    const double fromStop = vincentyDistanceMeters(*problem, stop);
    // A point within 5 m is the stop itself and no help, and one beyond the probe's length is no
    // longer a local matter.
    if (!(fromStop > 5) || fromStop > kApproachProbeMetres)
        co_return std::nullopt;
    // The route point nearest the problem (closer than 100 m), then away from the stop to the
    // first point at least 150 m beyond it.
    qsizetype nearest = -1;
    double best = 100;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (isInvalidPoint(line[i]))
            continue;
        const double d = vincentyDistanceMeters(line[i], *problem);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        co_return problem;
    // The line runs from start to end, so away from an origin means forward and away from a
    // destination means backward.
    const qsizetype step = isOrigin ? 1 : -1;
    // With line points 40 m, 120 m and 180 m from the problem, the walk starts at the first and
    // answers with the third, provided it is within the probe's length of the stop.
    for (qsizetype i = nearest; i >= 0 && i < line.size(); i += step) {
        if (isInvalidPoint(line[i]))
            continue;
        const double d = vincentyDistanceMeters(line[i], *problem);
        if (d < 150)
            continue;
        // The line jumps from under 150 m to over 1 km here, too coarse to give a nearby point, so
        // the problem point is used instead.
        if (d > 1000)
            co_return problem;
        co_return vincentyDistanceMeters(line[i], stop) <= kApproachProbeMetres ? std::optional(line[i]) : problem;
    }
    co_return problem;
}

// --- one leg ---

struct TruckRouteCalculation::Leg {
    RouteCall route;
    Clock* clock = nullptr;
    std::function<bool()> isCurrent;
    std::function<void(int, int)> onAttempt;
    TruckApproachProvider provider;
    std::optional<Instant> departure;
    TruckVehicleProfile profile;
    // The setting's token read when the leg began. Answers that arrive under a different token are
    // discarded.
    std::shared_ptr<const void> token;
    ApproachSearchState search;
    // Counts requests made through moved ends, across all stages of the leg. The direct request is
    // not counted.
    int attempts = 0;
    // Set while the city race runs; its late attempts stop once it is cleared.
    bool racing = false;
    // The pair last tried from the provider's points, kept so that the approach search does not
    // request it again.
    std::optional<std::pair<LatLng, LatLng>> cityPair;
};

namespace truck_approach {

using Leg = TruckRouteCalculation::Leg;

// Without a check function the leg counts as current.
void ensureCurrent(const Leg& leg)
{
    if (leg.isCurrent && !leg.isCurrent())
        throw StateError(u"Route inputs changed."_s);
}

// The setting's token must still be the leg's own, then the leg current.
QCoro::Task<void> ensureCurrentWithToken(std::shared_ptr<Leg> leg)
{
    // A leg that ended (timed out, its run or its owner gone) asks no one: the client it would ask
    // may be gone with its owner.
    ensureCurrent(*leg);
    if (leg->provider.settingsToken) {
        auto taking = leg->provider.settingsToken();
        const std::shared_ptr<const void> token = co_await std::move(taking);
        if (token != leg->token)
            throw StateError(u"Route inputs changed."_s);
    }
    // Asked again because the leg may have ended while the token was being read.
    ensureCurrent(*leg);
}

void report(Leg& leg)
{
    ++leg.attempts;
    if (leg.onAttempt)
        leg.onAttempt(leg.attempts, TruckRouteCalculation::kMaxAttempts);
}

// One request between two points, with restrictions at the ends turned into
// EndpointAccessException, whether the provider reported them as a failure or as violations on the
// route. Other failures pass through unchanged.
QCoro::Task<RouteResult> requestLegRoute(std::shared_ptr<Leg> leg, LatLng origin, LatLng destination)
{
    ensureCurrent(*leg);
    RouteResult route;
    // The failure is kept for later because a coroutine cannot await inside a catch block, and the
    // setting has to be checked before the failure is judged. A changed setting thus wins over a
    // refusal.
    std::exception_ptr failure;
    try {
        auto call = leg->route(origin, destination);
        route = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // The answer counts only under the setting the leg began with.
    auto current = ensureCurrentWithToken(leg);
    co_await std::move(current);
    if (failure) {
        if (auto access = endpointAccessFromError(failure, {origin, destination}))
            throw *access;
        std::rethrow_exception(failure);
    }
    if (auto access = endpointAccessFromViolations({route}, {origin, destination}))
        throw *access;
    co_return route;
}

// Requests the route between the moved ends but measures it against the leg's real stops, so the
// approaches tell how far the truck ends from where it was meant to go.
QCoro::Task<VerifiedLegRoute> routeViaPair(std::shared_ptr<Leg> leg, LatLng origin, LatLng destination)
{
    auto request = requestLegRoute(leg, origin, destination);
    const RouteResult route = co_await std::move(request);
    co_return deriveWaypointApproaches(leg->search.destination, leg->search.destinationCityLevel, route, leg->search.origin,
        leg->search.originCityLevel, true);
}

QCoro::Task<std::optional<LatLng>> askApproach(std::shared_ptr<Leg> leg, std::optional<LatLng> known, LatLng stop, LatLng other, bool isOrigin)
{
    // A point already remembered saves the provider call. Otherwise the provider function must be
    // set, which calculateLeg checks before it or its race asks.
    if (known)
        co_return known;
    auto asking = leg->provider.findTruckApproach(leg->departure, stop, other, leg->profile, isOrigin);
    co_return co_await std::move(asking);
}

// Both ends asked together.
QCoro::Task<std::pair<std::optional<LatLng>, std::optional<LatLng>>> askBothApproaches(std::shared_ptr<Leg> leg,
    std::optional<LatLng> knownOrigin = std::nullopt, std::optional<LatLng> knownDestination = std::nullopt)
{
    const LatLng from = leg->search.origin, to = leg->search.destination;
    auto origin = askApproach(leg, knownOrigin, from, to, true);
    auto destination = askApproach(leg, knownDestination, to, from, false);
    auto asking = awaitEvery(std::move(origin), std::move(destination));
    const auto [a, b] = co_await std::move(asking);
    co_return std::pair{a, b};
}

bool usablePair(const Leg& leg, LatLng a, LatLng b)
{
    return !samePoint(a, b) && isCandidateWithinReach(leg.search, a, b);
}

// The direct route and the city approach attempt: the first to finish decides.
struct CityRace : RouteRace<VerifiedLegRoute> {
    // Owns both branches: the loser runs on to its end unobserved.
    AsyncGuard branches;
};

QCoro::Task<void> directBranch(std::shared_ptr<Leg> leg, std::shared_ptr<CityRace> race)
{
    try {
        auto request = requestLegRoute(leg, leg->search.origin, leg->search.destination);
        const RouteResult route = co_await std::move(request);
        race->decide(deriveWaypointApproaches(leg->search.destination, leg->search.destinationCityLevel, route, leg->search.origin,
                         leg->search.originCityLevel),
            nullptr);
    } catch (...) {
        race->decide(std::nullopt, std::current_exception());
    }
}

// Gives way (decides nothing) whenever it has no route of its own: the direct request decides then.
QCoro::Task<void> cityApproachBranch(std::shared_ptr<Leg> leg, std::shared_ptr<CityRace> race)
{
    try {
        // Gives the direct request a head start. If it settles the race within the delay, the
        // provider is never asked.
        co_await leg->clock->sleep(TruckRouteCalculation::kCityRaceDelay);
        if (!leg->racing)
            co_return;
        auto current = ensureCurrentWithToken(leg);
        co_await std::move(current);
        auto asking = askBothApproaches(leg);
        const std::pair<std::optional<LatLng>, std::optional<LatLng>> answers = co_await std::move(asking);
        const std::optional<LatLng> origin = answers.first, destination = answers.second;
        // The race may have ended during the provider's answer, and a further route request would
        // then serve no one.
        if (!leg->racing)
            co_return;
        auto again = ensureCurrentWithToken(leg);
        co_await std::move(again);
        if (!origin && !destination)
            co_return;
        const std::pair<LatLng, LatLng> pair{origin.value_or(leg->search.origin), destination.value_or(leg->search.destination)};
        if (!usablePair(*leg, pair.first, pair.second))
            co_return;
        // Noted before the request, so that the search skips this pair even if the direct route's
        // refusal ends the race first.
        leg->cityPair = pair;
        report(*leg);
        std::optional<EndpointAccessException> refused;
        try {
            auto attempt = routeViaPair(leg, pair.first, pair.second);
            VerifiedLegRoute route = co_await std::move(attempt);
            race->decide(std::move(route), nullptr);
            co_return;
        } catch (const EndpointAccessException& e) {
            refused = e;
        }
        if (race->decided || !leg->racing || !refused->anyViolation())
            co_return;
        // One more try with the refusal's own problem points. An end it did not name keeps its
        // point from the first pair.
        const std::pair<LatLng, LatLng> second{refused->originPoint().value_or(pair.first), refused->destinationPoint().value_or(pair.second)};
        // Without a change in either end the retry would repeat the refused request.
        if ((samePoint(second.first, pair.first) && samePoint(second.second, pair.second)) || !usablePair(*leg, second.first, second.second))
            co_return;
        auto check = ensureCurrentWithToken(leg);
        co_await std::move(check);
        report(*leg);
        leg->cityPair = second;
        try {
            auto retry = routeViaPair(leg, second.first, second.second);
            VerifiedLegRoute route = co_await std::move(retry);
            race->decide(std::move(route), nullptr);
        } catch (const EndpointAccessException&) {
        }
    } catch (...) {
        // After the race is over, a late error is dropped, as the leg has moved on.
        if (leg->racing)
            race->decide(std::nullopt, std::current_exception());
    }
}

} // namespace truck_approach

TruckRouteCalculation::TruckRouteCalculation(RouteCall route, TruckApproachCaches& caches, Clock& clock, bool isHybrid)
    : m_caches(caches), m_clock(clock), m_isHybrid(isHybrid), m_leg(std::make_shared<Leg>())
{
    m_leg->route = std::move(route);
    // Only the address is kept, so the clock must outlive the leg, including a race branch still
    // sleeping on it.
    m_leg->clock = &clock;
}

TruckRouteCalculation::~TruckRouteCalculation()
{
    // A request still running for a lost race reports nothing more.
    m_leg->racing = false;
    // The leg itself lives on for as long as a running request holds it, so the callback is
    // cleared here to keep it from reaching a caller that may be gone.
    m_leg->onAttempt = {};
}

// Must be called before calculateLeg. Without a provider the leg uses only remembered points, the
// direct request and the search. The departure goes to the provider alone, as the route call takes
// just two points.
void TruckRouteCalculation::setProvider(TruckApproachProvider provider, std::optional<Instant> departure)
{
    m_leg->provider = std::move(provider);
    m_leg->departure = departure;
}

void TruckRouteCalculation::ensureCurrent() const
{
    truck_approach::ensureCurrent(*m_leg);
}

// A refusal without a violation gives the search nothing to go on and leaves the hints as they
// are.
void TruckRouteCalculation::recordHints(const EndpointAccessException& e)
{
    if (!e.anyViolation())
        return;
    ApproachSearchState& search = m_leg->search;
    recordApproachHint(search.originHints, e.originPoint(), search.origin, search.originCityLevel);
    recordApproachHint(search.destinationHints, e.destinationPoint(), search.destination, search.destinationCityLevel);
}

// Called for each successful route before it is returned. It remembers the points the route really
// reached, not those requested, and so puts back what calculateLeg took out of the caches.
VerifiedLegRoute TruckRouteCalculation::finish(VerifiedLegRoute leg)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : leg.route.details.segmentPoints())
        points.append(segment);
    if (points.isEmpty())
        throw StateError(u"Routing provider returned invalid route geometry."_s);
    const Instant now = m_clock.now();
    const ApproachSearchState& search = m_leg->search;
    m_caches.storeEndpoint(m_originKey, search.origin, points.first(), now);
    m_caches.storeEndpoint(m_destinationKey, search.destination, points.last(), now);
    // With the origin reached at 2 m and the destination at 80 m, the pair is stored, but only the
    // destination gets an endpoint entry. If both are within 5 m nothing is remembered, since the
    // direct request will do.
    if (truck_approach::metres(search.origin, points.first()) > truck_approach::kShortApproachMetres
        || truck_approach::metres(search.destination, points.last()) > truck_approach::kShortApproachMetres)
        m_caches.storePair(m_pairKey, points.first(), points.last(), now);
    return leg;
}

// Runs the stages in order and returns the first route that passes. It resets the shared leg state
// and the cache keys, so one object must not calculate two legs at the same time.
QCoro::Task<VerifiedLegRoute> TruckRouteCalculation::calculateLeg(LatLng to, bool toCityLevel, std::function<bool()> isCurrent,
    LatLng from, bool fromCityLevel, TruckVehicleProfile profile, std::function<void(int, int)> onApproachAttempt)
{
    using namespace truck_approach;
    const std::shared_ptr<Leg> leg = m_leg;
    leg->isCurrent = std::move(isCurrent);
    leg->onAttempt = std::move(onApproachAttempt);
    leg->profile = profile;
    leg->attempts = 0;
    leg->cityPair.reset();
    leg->search = ApproachSearchState{};
    leg->search.origin = from;
    leg->search.destination = to;
    leg->search.originCityLevel = fromCityLevel;
    leg->search.destinationCityLevel = toCityLevel;
    if (leg->provider.settingsToken) {
        auto taking = leg->provider.settingsToken();
        leg->token = co_await std::move(taking);
        // The caches are the owner's: a leg that ended while the setting was read binds nothing.
        ensureCurrent();
        m_caches.bindToSetting(leg->token);
    }
    ensureCurrent();
    const Json vehicle = truckVehicleProfileToJson(profile);
    // Everything that can change the answer is part of the key: the points, whether each is a
    // town, the hybrid mode and the vehicle.
    m_pairKey = truck_approach::jsonKey(Json::array({from.latitude, from.longitude, to.latitude, to.longitude, fromCityLevel,
        toCityLevel, m_isHybrid, vehicle}));
    // The true here and the false below mark the role, so a place remembered as an origin is not
    // reused as a destination.
    m_originKey = truck_approach::jsonKey(Json::array({from.latitude, from.longitude, fromCityLevel, true, m_isHybrid, vehicle}));
    m_destinationKey = truck_approach::jsonKey(Json::array({to.latitude, to.longitude, toCityLevel, false, m_isHybrid, vehicle}));
    m_caches.prune(m_clock.now());
    // All three entries are taken out, even when the pair alone is used. Only a successful route
    // stores them again.
    const auto pairEntry = m_caches.takePair(m_pairKey);
    const auto originEntry = m_caches.takeEndpoint(m_originKey);
    const auto destinationEntry = m_caches.takeEndpoint(m_destinationKey);
    std::optional<std::pair<LatLng, LatLng>> first = pairEntry;
    // Without a remembered pair, one is built from the single ends. An end with no entry uses the
    // stop itself.
    if (!first && (originEntry || destinationEntry))
        first = std::pair{originEntry.value_or(from), destinationEntry.value_or(to)};

    const bool bothCityLevel = fromCityLevel && toCityLevel;
    const double distance = vincentyDistanceMeters(from, to);
    const bool askProvider = bool(leg->provider.findTruckApproach) && bothCityLevel;
    // A long leg between two towns: the provider's approach points fill what the caches lack.
    if (askProvider && !pairEntry && first && distance > kCityRaceMaxMetres) {
        auto asking = askBothApproaches(leg, originEntry, destinationEntry);
        const std::pair<std::optional<LatLng>, std::optional<LatLng>> answers = co_await std::move(asking);
        const std::optional<LatLng> origin = answers.first, destination = answers.second;
        auto current = ensureCurrentWithToken(leg);
        co_await std::move(current);
        const std::pair<LatLng, LatLng> filled{origin.value_or(from), destination.value_or(to)};
        // If the provider's points make no usable pair, the one built from the caches stays in
        // place.
        if (usablePair(*leg, filled.first, filled.second))
            first = filled;
    }

    // A refusal from a pair tried before the direct request. Once set, it skips that request and
    // goes straight to the search.
    std::optional<EndpointAccessException> pending;
    // Captures by reference, which holds because each call is awaited before this function moves
    // on. Failures other than a refusal leave the function and end the leg.
    const auto tryPair = [&](std::pair<LatLng, LatLng> pair) -> QCoro::Task<std::optional<VerifiedLegRoute>> {
        report(*leg);
        try {
            auto attempt = routeViaPair(leg, pair.first, pair.second);
            VerifiedLegRoute route = co_await std::move(attempt);
            co_return route;
        } catch (const EndpointAccessException& e) {
            // Ends the refusal does not name are filled with the pair's own points, so the search
            // continues around the pair and not around the stops.
            if (e.anyViolation())
                pending = EndpointAccessException(e.originPoint() ? e.originPoint() : std::optional(pair.first),
                    e.destinationPoint() ? e.destinationPoint() : std::optional(pair.second), true);
        }
        co_return std::nullopt;
    };
    if (first && usablePair(*leg, first->first, first->second)) {
        auto attempt = tryPair(*first);
        std::optional<VerifiedLegRoute> found = co_await std::move(attempt);
        if (found)
            co_return finish(std::move(*found));
    }
    // A long leg between two towns with nothing remembered: the provider is asked first and the
    // direct request waits, unlike the race used for shorter distances.
    if (askProvider && !first && distance > kCityRaceMaxMetres) {
        auto current = ensureCurrentWithToken(leg);
        co_await std::move(current);
        auto asking = askBothApproaches(leg);
        const std::pair<std::optional<LatLng>, std::optional<LatLng>> answers = co_await std::move(asking);
        const std::optional<LatLng> origin = answers.first, destination = answers.second;
        auto again = ensureCurrentWithToken(leg);
        co_await std::move(again);
        const std::pair<LatLng, LatLng> pair{origin.value_or(from), destination.value_or(to)};
        if ((origin || destination) && usablePair(*leg, pair.first, pair.second)) {
            leg->cityPair = pair;
            auto attempt = tryPair(pair);
            std::optional<VerifiedLegRoute> found = co_await std::move(attempt);
            if (found)
                co_return finish(std::move(*found));
        }
    }

    std::optional<EndpointAccessException> access = pending;
    if (!access) {
        try {
            if (askProvider && !first && distance > kCityRaceMinMetres && distance <= kCityRaceMaxMetres) {
                // The direct route races the provider's approach points; the loser runs on unobserved.
                auto race = std::make_shared<CityRace>();
                // Set before either branch starts, as the city branch stops as soon as it finds
                // this cleared.
                leg->racing = true;
                startOwnedTask(race->branches.ticket(), u"cityRaceDirect"_s, directBranch(leg, race));
                startOwnedTask(race->branches.ticket(), u"cityRaceApproach"_s, cityApproachBranch(leg, race));
                RouteRaceAwaiter<CityRace> awaiter{race};
                co_await awaiter;
                leg->racing = false;
                // Rethrown inside the try block, so a refusal from the race leads to the approach
                // search just like one from the plain request below.
                if (race->error)
                    std::rethrow_exception(race->error);
                co_return finish(std::move(*race->result));
            }
            auto request = requestLegRoute(leg, from, to);
            const RouteResult route = co_await std::move(request);
            co_return finish(deriveWaypointApproaches(to, toCityLevel, route, from, fromCityLevel));
        } catch (const EndpointAccessException& e) {
            // A refusal without a violation names no restriction to search around, so it goes to
            // the caller.
            if (!e.anyViolation())
                throw;
            access = e;
        }
    }

    // The approach search.
    recordHints(*access);
    // The stops themselves count as tried, so the search always moves at least one end.
    QSet<QString> tried{approachCandidateKey(from, to)};
    if (first)
        tried.insert(approachCandidateKey(first->first, first->second));
    if (leg->cityPair)
        tried.insert(approachCandidateKey(leg->cityPair->first, leg->cityPair->second));
    // Each round rebuilds the candidates from the hints gathered so far, so a refusal in one round
    // changes what the next one tries. Attempts made before the search count toward the same
    // limit.
    while (leg->attempts < kMaxAttempts) {
        std::vector<QCoro::Task<Outcome>> batch;
        for (const ApproachCandidate& candidate : truckApproachCandidates(leg->search)) {
            const QString key = approachCandidateKey(candidate.from, candidate.to);
            if (tried.contains(key))
                continue;
            // A hinted pair is requested alone and never joins a batch. It is skipped without
            // being marked as tried, so a later round can still take it.
            if (candidate.hinted && !batch.empty())
                continue;
            tried.insert(key);
            report(*leg);
            // Started now: the attempts of one batch run together.
            batch.push_back([](std::shared_ptr<Leg> leg, LatLng a, LatLng b) -> QCoro::Task<Outcome> {
                Outcome outcome;
                try {
                    auto attempt = routeViaPair(leg, a, b);
                    outcome.result = co_await std::move(attempt);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                co_return outcome;
            }(leg, candidate.from, candidate.to));
            // After a hinted pair the batch closes at once, because its refusal may bring a better
            // hint. Unhinted pairs fill the batch up to its size or the attempt limit.
            if (candidate.hinted || batch.size() >= kBatchSize || leg->attempts >= kMaxAttempts)
                break;
        }
        // All candidates have been tried, and without new hints another round would give the same
        // list.
        if (batch.empty())
            break;
        QList<Outcome> outcomes;
        for (QCoro::Task<Outcome>& task : batch) {
            Outcome outcome = co_await std::move(task);
            outcomes.append(std::move(outcome));
        }
        // The inputs may have changed while the batch ran, so no result or hint is used before
        // this check.
        ensureCurrent();
        std::optional<VerifiedLegRoute> best;
        std::exception_ptr hybridUnavailable;
        for (const Outcome& outcome : outcomes) {
            if (outcome.result) {
                // Takes the route ending nearest the stops: total offsets of 1000 m and 250 m give
                // the second. On a tie the earlier candidate stays.
                if (!best || totalApproachOffset(*outcome.result) < totalApproachOffset(*best))
                    best = outcome.result;
                continue;
            }
            try {
                std::rethrow_exception(outcome.error);
            } catch (const EndpointAccessException& e) {
                recordHints(e);
            } catch (const StateError& e) {
                // This one failure is held back, because another attempt in the batch may still
                // have found a route. A different StateError ends the leg at once.
                if (e.message() != u"hybrid_routing_unavailable"_s)
                    throw;
                hybridUnavailable = outcome.error;
            }
        }
        if (best)
            co_return finish(std::move(*best));
        // No route in the batch and routing unavailable: the search stops here and does not spend
        // the remaining attempts.
        if (hybridUnavailable)
            std::rethrow_exception(hybridUnavailable);
    }
    // Nothing reached the stops: the problem points found tell which stop it is.
    const ApproachSearchState& search = leg->search;
    // The first hint is the newest problem point, so the refusal reports what was learned last
    // about each stop. An end without hints stays unnamed.
    const std::optional<LatLng> originPoint = search.originHints.isEmpty() ? std::nullopt : std::optional(search.originHints.first());
    const std::optional<LatLng> destinationPoint = search.destinationHints.isEmpty() ? std::nullopt : std::optional(search.destinationHints.first());
    throw EndpointAccessException(originPoint, destinationPoint, originPoint || destinationPoint);
}

} // namespace quorvane
