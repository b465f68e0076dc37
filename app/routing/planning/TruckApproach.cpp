/*
 * Finds a truck route for one leg when the stops themselves may not be reachable by truck. A
 * remembered approach pair is tried first, then the stops as given, then batches of shifted points
 * around them. Restrictions reported near an end become hints, which steer the next batch. Each
 * route is checked against the original stops, and its real end points are cached for later legs
 * with the same inputs. The search state, cache keys and callbacks are members shared by the
 * steps, so a second leg must not start on the same object while one is running.
 */
#include "routing/planning/TruckApproach.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/TruckProfileForms.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <coroutine>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace truck_approach {

// The gap a precise stop may have on a direct request before it is reported as an approach.
constexpr double kNoApproachMetres = 100;
// The stricter gap used for shifted points. It is also the radius within which two hints count as
// one and a stop counts as reached directly.
constexpr double kShortApproachMetres = 5;
constexpr int kMaxHints = 3;

// Only these violation types can be blamed on an end of the leg; a violation of another type gives
// no hint, so the search is not started on its account.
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

// Exactly one of the two is set once an attempt has ended, so a failure can be judged after the
// whole batch is done.
struct Outcome {
    std::optional<VerifiedLegRoute> result;
    std::exception_ptr error;
};

} // namespace truck_approach

// The limit holds for verified routes, hints and candidates alike. The search radii in
// truckApproachCandidates must stay below it, or their points are dropped unasked.
double stopReachMetres(bool cityLevel)
{
    return cityLevel ? 15000 : 3000;
}

// The finite checks are needed beside the ranges because a NaN compares false with any limit and
// would pass them.
bool isInvalidPoint(LatLng point)
{
    return !std::isfinite(point.latitude) || !std::isfinite(point.longitude) || std::abs(point.latitude) > 90
        || std::abs(point.longitude) > 180;
}

// Checks a route's geometry and measures how far its first and last points lie from the stops
// asked for. Throws FormatError for a route that cannot be judged and EndpointAccessException for
// an end out of reach; otherwise the leg carries the approaches to report, which may be none.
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
        // Unreadable geometry and an empty segment end in the same message, so callers see one
        // kind of failure.
        throw unverified();
    }
    if (points.size() < 2 || route.details.distance < 0 || route.details.travelTime < 0
        || std::any_of(points.begin(), points.end(), isInvalidPoint) || !route.details.violations.isEmpty())
        throw unverified();
    QList<WaypointApproach> approaches;
    const auto end = [&](qint64 index, LatLng stop, bool cityLevel, LatLng reached) {
        const double gap = truck_approach::metres(stop, reached);
        if (gap > stopReachMetres(cityLevel))
            throw EndpointAccessException();
        // With a route ending 60 m from a precise stop, a direct request records nothing (limit
        // 100), while a shifted attempt records a suggested approach (limit 5). A city-level stop
        // is recorded even at 0 m, since its position is only an estimate.
        const double free = allowShortApproach ? truck_approach::kShortApproachMetres : truck_approach::kNoApproachMetres;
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
    // The list is stored in the route as well as beside it, so the two must be changed together.
    verified.approaches = approaches;
    return VerifiedLegRoute{std::move(verified), approaches};
}

// Six decimals are about 0.1 m, so pairs that differ by less count as already tried.
QString approachCandidateKey(LatLng from, LatLng to)
{
    const auto text = [](double v) { return QString::number(v, 'f', 6); };
    return text(from.latitude) + u',' + text(from.longitude) + u':' + text(to.latitude) + u',' + text(to.longitude);
}

// An end without a recorded approach adds nothing; the sum ranks the successful attempts of one
// batch.
double totalApproachOffset(const VerifiedLegRoute& leg)
{
    double sum = 0;
    for (const WaypointApproach& a : leg.approaches)
        sum += truck_approach::metres(a.requested, a.approach);
    return sum;
}

// Keeps the hints of one end, newest first. A new point replaces hints within 5 m of it, and the
// oldest drops out beyond three: A, B, C followed by D becomes D, A, B.
void recordApproachHint(QList<LatLng>& hints, const std::optional<LatLng>& point, LatLng stop, bool cityLevel)
{
    if (!point)
        return;
    const double distance = truck_approach::metres(stop, *point);
    if (distance > stopReachMetres(cityLevel))
        return;
    // A point practically at the stop says little about where to go, so it is taken only while
    // there is no hint at all.
    if (distance <= truck_approach::kShortApproachMetres && !hints.isEmpty())
        return;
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

// Lists the pairs to try in order of promise: hinted points, then points 250 m past a hint or to
// its sides, then 16 pairs on rings around the stops. The list is rebuilt from the current hints
// each round and can repeat earlier pairs; calculateLeg filters those out.
QList<ApproachCandidate> truckApproachCandidates(const ApproachSearchState& s)
{
    QList<ApproachCandidate> pairs;
    const auto add = [&](LatLng a, LatLng b, bool hinted) {
        // Reach is tested for shifted points too: going 250 m past a hint that lies 2900 m from a
        // precise stop gives 3150 m, and the pair is dropped.
        if (!truck_approach::samePoint(a, b) && isCandidateWithinReach(s, a, b))
            pairs.append({a, b, hinted});
    };
    const LatLng p = s.originHints.isEmpty() ? s.origin : s.originHints.first();
    const LatLng q = s.destinationHints.isEmpty() ? s.destination : s.destinationHints.first();
    if (!s.originHints.isEmpty() || !s.destinationHints.isEmpty()) {
        add(p, q, true);
        if (s.originHints.size() > 1)
            add(s.originHints[1], q, true);
        if (s.destinationHints.size() > 1)
            add(p, s.destinationHints[1], true);
        // The bearing runs from the stop to its hint, so offset 0 goes farther out in the same
        // direction and the other two turn off at right angles. An end without hints stays at its
        // stop.
        for (const double offset : {0.0, 90.0, -90.0}) {
            const LatLng a = s.originHints.isEmpty() ? s.origin : vincentyDestination(p, bearingDegrees(s.origin, p) + offset, 250);
            const LatLng b = s.destinationHints.isEmpty() ? s.destination
                                                          : vincentyDestination(q, bearingDegrees(s.destination, q) + offset, 250);
            add(a, b, false);
        }
    }
    const double apart = truck_approach::metres(s.origin, s.destination);
    // Two towns at most 3 km apart move together on every ring pair, whatever the hints say.
    const bool close = s.originCityLevel && s.destinationCityLevel && apart <= 3000;
    // With hints at one end only, just that end moves. With hints at both ends or at neither, both
    // may move.
    const bool moveOrigin = close || !s.originHints.isEmpty() || s.destinationHints.isEmpty();
    const bool moveDestination = close || !s.destinationHints.isEmpty() || s.originHints.isEmpty();
    const auto radii = [](bool cityLevel) {
        // The largest radii, 12000 and 2900 m, stay inside the reach of 15000 and 3000 m.
        return cityLevel ? std::array{750.0, 3000.0, 7500.0, 12000.0} : std::array{250.0, 1000.0, 2500.0, 2900.0};
    };
    const auto originRadii = radii(s.originCityLevel), destinationRadii = radii(s.destinationCityLevel);
    for (int j = 0; j < 4; ++j) {
        for (int l = 0; l < 4; ++l) {
            LatLng a = vincentyDestination(s.origin, j * 90.0, originRadii[l]);
            // With centres under 100 m apart, equal bearings and radii would put both points at
            // almost the same place, so the destination is turned by a quarter.
            const double destinationBearing = j * 90.0 + (close && apart < 100 ? 90.0 : 0.0);
            LatLng b = vincentyDestination(s.destination, destinationBearing, destinationRadii[l]);
            if (!moveOrigin || !moveDestination) {
                if (!moveOrigin)
                    a = s.origin;
                if (!moveDestination)
                    b = s.destination;
            } else if (!close) {
                // Spreads the pairs over three cases. For j = 0 the radii in turn move the origin
                // only (m = 0), the destination only (m = 1), both (m = 2) and the origin only
                // again.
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

// Reads violations as access problems at the ends of the leg. A single route without violations is
// enough to answer nothing. When every route has some but none touches an end, the exception is
// still returned, with no points and its flag false.
std::optional<EndpointAccessException> endpointAccessFromViolations(const QList<RouteResult>& routes, const QList<LatLng>& waypoints)
{
    using truck_approach::metres;
    if (waypoints.size() < 2 || routes.isEmpty()
        || std::any_of(routes.begin(), routes.end(), [](const RouteResult& r) { return r.details.violations.isEmpty(); }))
        return std::nullopt;
    const LatLng first = waypoints.first(), last = waypoints.last();
    const qint64 lastIndex = waypoints.size() - 1;
    const auto touches = [&](const RouteViolation& v, bool atStart) {
        if (!truck_approach::endpointViolationCodes().contains(v.type))
            return false;
        const LatLng end = atStart ? first : last, other = atStart ? last : first;
        // The evidence is tried from strongest to weakest: a waypoint index settles the matter
        // alone, then an endpoint position within 100 m, then the violation's position within 3
        // km. In the last step a position equally far from both ends counts for both.
        if (v.waypointIndex)
            return *v.waypointIndex == (atStart ? 0 : lastIndex);
        if (v.endpointPosition && metres(*v.endpointPosition, end) <= 100 && metres(*v.endpointPosition, end) < metres(*v.endpointPosition, other))
            return true;
        return v.position && metres(*v.position, end) < 3000 && metres(*v.position, end) <= metres(*v.position, other);
    };
    bool any = false;
    QList<LatLng> startPoints, endPoints;
    for (const RouteResult& route : routes) {
        for (const RouteViolation& v : route.details.violations) {
            if (touches(v, true)) {
                any = true;
                // A violation without a position stands at the stop itself, at distance 0, and so
                // loses to any located one.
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
        // The farthest problem point is chosen, as the restriction reaches at least that far from
        // the stop; among equal distances the first reported stays in front.
        std::stable_sort(points.begin(), points.end(), [&](LatLng a, LatLng b) { return metres(a, end) > metres(b, end); });
        return points.first();
    };
    return EndpointAccessException(problem(startPoints, first), problem(endPoints, last), any);
}

// --- caches ---

void TruckApproachCaches::prune(Instant now)
{
    const auto stale = [&](const Instant& at) { return now.toUtc().microsSinceEpoch() - at.toUtc().microsSinceEpoch() > kLifetimeSeconds * 1000000; };
    m_pairs.removeIf([&](const PairEntry& e) { return stale(e.storedAt); });
    m_endpoints.removeIf([&](const EndpointEntry& e) { return stale(e.storedAt); });
}

// The entry is removed as it is read. A pair that no longer works is thereby forgotten, while one
// that does is stored anew by finish with a fresh time.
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

// An older entry of the same key goes first, so keys stay unique and the list stays ordered by
// age; over capacity the front, which is the oldest, is dropped.
void TruckApproachCaches::storePair(const QString& key, LatLng from, LatLng to, Instant now)
{
    m_pairs.removeIf([&](const PairEntry& e) { return e.key == key; });
    m_pairs.append({key, from, to, now});
    while (m_pairs.size() > kCapacity)
        m_pairs.removeFirst();
}

void TruckApproachCaches::storeEndpoint(const QString& key, LatLng stop, LatLng approach, Instant now)
{
    // Must come before the early return below, which relies on the old entry being gone.
    m_endpoints.removeIf([&](const EndpointEntry& e) { return e.key == key; });
    // A stop reached directly needs no approach point (and loses its old one).
    if (truck_approach::metres(stop, approach) <= truck_approach::kShortApproachMetres)
        return;
    m_endpoints.append({key, approach, now});
    while (m_endpoints.size() > kCapacity)
        m_endpoints.removeFirst();
}

// --- one leg ---

TruckRouteCalculation::TruckRouteCalculation(RouteCall route, TruckApproachCaches& caches, Clock& clock, bool isHybrid)
    : m_route(std::move(route)), m_caches(caches), m_clock(clock), m_isHybrid(isHybrid)
{
}

// Without a callback the inputs count as current. Called around each wait, because the inputs can
// change while a request is running.
void TruckRouteCalculation::ensureCurrent() const
{
    if (m_isCurrent && !m_isCurrent())
        throw StateError(u"Route inputs changed."_s);
}

// Counts an attempt before its request starts, so attempts running together are all within the
// limit. The direct request between the stops is not counted.
void TruckRouteCalculation::report()
{
    ++m_attempts;
    if (m_onAttempt)
        m_onAttempt(m_attempts, kMaxAttempts);
}

void TruckRouteCalculation::recordHints(const EndpointAccessException& e)
{
    if (!e.anyViolation())
        return;
    recordApproachHint(m_search.originHints, e.originPoint(), m_search.origin, m_search.originCityLevel);
    recordApproachHint(m_search.destinationHints, e.destinationPoint(), m_search.destination, m_search.destinationCityLevel);
}

// Asks for one route and turns restrictions at its ends into EndpointAccessException, whether the
// provider refused a waypoint or answered with violations. A route returned from here has no
// violations.
QCoro::Task<RouteResult> TruckRouteCalculation::requestLegRoute(LatLng origin, LatLng destination)
{
    ensureCurrent();
    RouteResult route;
    std::exception_ptr failure;
    try {
        auto call = m_route(origin, destination);
        route = co_await std::move(call);
    } catch (const PtvWaypointMatchException& e) {
        // A waypoint the provider could not place: a restriction at that end.
        const bool start = e.indexes().contains(0), end = e.indexes().contains(1);
        // The point handed on is the one requested, since the refusal gives no better position. A
        // throw from this handler is not caught by the catch-all below it.
        if (start || end) {
            ensureCurrent();
            throw EndpointAccessException(start ? std::optional(origin) : std::nullopt,
                end ? std::optional(destination) : std::nullopt, true);
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Changed inputs take precedence over the provider's own failure, so an outdated request
        // reports only that.
        ensureCurrent();
        std::rethrow_exception(failure);
    }
    ensureCurrent();
    if (auto access = endpointAccessFromViolations({route}, {origin, destination}))
        throw *access;
    co_return route;
}

QCoro::Task<VerifiedLegRoute> TruckRouteCalculation::routeViaApproachPair(LatLng origin, LatLng destination)
{
    auto request = requestLegRoute(origin, destination);
    const RouteResult route = co_await std::move(request);
    // The route is measured against the original stops, not the shifted points it was requested
    // for. The strict limit makes a shift of more than 5 m visible as an approach.
    co_return deriveWaypointApproaches(m_search.destination, m_search.destinationCityLevel, route, m_search.origin,
        m_search.originCityLevel, true);
}

VerifiedLegRoute TruckRouteCalculation::finish(VerifiedLegRoute leg)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : leg.route.details.segmentPoints())
        points.append(segment);
    if (points.isEmpty())
        throw StateError(u"Routing provider returned invalid route geometry."_s);
    const Instant now = m_clock.now();
    // The route's real end points are stored rather than the ones requested. Each end has its own
    // key, so another leg sharing only one stop can still start from it.
    m_caches.storeEndpoint(m_originKey, m_search.origin, points.first(), now);
    m_caches.storeEndpoint(m_destinationKey, m_search.destination, points.last(), now);
    // A pair is worth remembering only if at least one end was shifted by more than 5 m.
    if (truck_approach::metres(m_search.origin, points.first()) > truck_approach::kShortApproachMetres
        || truck_approach::metres(m_search.destination, points.last()) > truck_approach::kShortApproachMetres)
        m_caches.storePair(m_pairKey, points.first(), points.last(), now);
    return leg;
}

QCoro::Task<VerifiedLegRoute> TruckRouteCalculation::calculateLeg(LatLng to, bool toCityLevel, std::function<bool()> isCurrent,
    LatLng from, bool fromCityLevel, TruckVehicleProfile profile, std::function<void(int, int)> onApproachAttempt)
{
    using truck_approach::Outcome;
    m_isCurrent = std::move(isCurrent);
    m_onAttempt = std::move(onApproachAttempt);
    m_search = ApproachSearchState{};
    m_search.origin = from;
    m_search.destination = to;
    m_search.originCityLevel = fromCityLevel;
    m_search.destinationCityLevel = toCityLevel;
    ensureCurrent();
    const Json vehicle = truckVehicleProfileToJson(profile);
    // Everything that can change the answer belongs in the keys: stops, their precision, the
    // hybrid setting and the vehicle. The true and false in the endpoint keys keep departing from
    // a place apart from arriving there.
    m_pairKey = truck_approach::jsonKey(Json::array({from.latitude, from.longitude, to.latitude, to.longitude, fromCityLevel,
        toCityLevel, m_isHybrid, vehicle}));
    m_originKey = truck_approach::jsonKey(Json::array({from.latitude, from.longitude, fromCityLevel, true, m_isHybrid, vehicle}));
    m_destinationKey = truck_approach::jsonKey(Json::array({to.latitude, to.longitude, toCityLevel, false, m_isHybrid, vehicle}));
    m_caches.prune(m_clock.now());
    const auto pairEntry = m_caches.takePair(m_pairKey);
    const auto originEntry = m_caches.takeEndpoint(m_originKey);
    const auto destinationEntry = m_caches.takeEndpoint(m_destinationKey);
    std::optional<std::pair<LatLng, LatLng>> first = pairEntry;
    // With only one end known, the other keeps its stop, so half a memory still saves a search.
    if (!first && (originEntry || destinationEntry))
        first = std::pair{originEntry.value_or(from), destinationEntry.value_or(to)};

    std::optional<EndpointAccessException> pending;
    if (first && !truck_approach::samePoint(first->first, first->second) && isCandidateWithinReach(m_search, first->first, first->second)) {
        report();
        try {
            auto attempt = routeViaApproachPair(first->first, first->second);
            VerifiedLegRoute leg = co_await std::move(attempt);
            co_return finish(std::move(leg));
        } catch (const EndpointAccessException& e) {
            // A remembered pair that now meets a restriction leads straight to the search, its own
            // points standing in for missing ones. Without a violation the direct request is tried
            // next; failures of other types leave the function.
            if (e.anyViolation())
                pending = EndpointAccessException(e.originPoint() ? e.originPoint() : std::optional(first->first),
                    e.destinationPoint() ? e.destinationPoint() : std::optional(first->second), true);
        }
    }

    std::optional<EndpointAccessException> access = pending;
    if (!access) {
        try {
            auto request = requestLegRoute(from, to);
            const RouteResult route = co_await std::move(request);
            co_return finish(deriveWaypointApproaches(to, toCityLevel, route, from, fromCityLevel));
        } catch (const EndpointAccessException& e) {
            // Without a violation there is no hint to search from, so the failure goes to the
            // caller.
            if (!e.anyViolation())
                throw;
            access = e;
        }
    }

    // The approach search.
    recordHints(*access);
    // Seeded with the stops and the remembered pair, so the search requests neither.
    QSet<QString> tried{approachCandidateKey(from, to)};
    if (first)
        tried.insert(approachCandidateKey(first->first, first->second));
    while (m_attempts < kMaxAttempts) {
        std::vector<QCoro::Task<Outcome>> batch;
        for (const ApproachCandidate& candidate : truckApproachCandidates(m_search)) {
            const QString key = approachCandidateKey(candidate.from, candidate.to);
            if (tried.contains(key))
                continue;
            // Hinted pairs lead the list and each one runs alone, so what it reveals can change
            // the candidates before more attempts are spent.
            if (candidate.hinted && !batch.empty())
                continue;
            tried.insert(key);
            report();
            // Started now: the attempts of one batch run together.
            batch.push_back([](TruckRouteCalculation* self, LatLng a, LatLng b) -> QCoro::Task<Outcome> {
                // The lambda captures nothing and gets its values as parameters, which the
                // coroutine keeps; captures would be lost with the temporary lambda at the first
                // suspension. Every failure is stored, so one bad attempt does not cut off the
                // others.
                Outcome outcome;
                try {
                    auto attempt = self->routeViaApproachPair(a, b);
                    outcome.result = co_await std::move(attempt);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                co_return outcome;
            }(this, candidate.from, candidate.to));
            if (candidate.hinted || batch.size() >= kBatchSize || m_attempts >= kMaxAttempts)
                break;
        }
        if (batch.empty())
            break;
        QList<Outcome> outcomes;
        // All attempts are awaited before any is judged, as each still uses this object and reads
        // m_search.
        for (QCoro::Task<Outcome>& task : batch) {
            Outcome outcome = co_await std::move(task);
            outcomes.append(std::move(outcome));
        }
        // Without this check a good route could be returned although the inputs changed while the
        // rest of the batch was running.
        ensureCurrent();
        std::optional<VerifiedLegRoute> best;
        std::exception_ptr hybridUnavailable;
        for (const Outcome& outcome : outcomes) {
            if (outcome.result) {
                // The smallest total offset wins: 250 m at one end beats 250 m at both. On a tie
                // the earlier candidate stays.
                if (!best || totalApproachOffset(*outcome.result) < totalApproachOffset(*best))
                    best = outcome.result;
                continue;
            }
            try {
                std::rethrow_exception(outcome.error);
            } catch (const EndpointAccessException& e) {
                recordHints(e);
            } catch (const StateError& e) {
                // A missing hybrid service is held back, as another attempt of the batch may have
                // succeeded; it is raised only when none did. Any other state error ends the
                // search at once.
                if (e.message() != u"hybrid_routing_unavailable"_s)
                    throw;
                hybridUnavailable = outcome.error;
            }
        }
        if (best)
            co_return finish(std::move(*best));
        if (hybridUnavailable)
            std::rethrow_exception(hybridUnavailable);
    }
    // Nothing reached the stops: the problem points found tell which stop it is.
    const std::optional<LatLng> originPoint = m_search.originHints.isEmpty() ? std::nullopt : std::optional(m_search.originHints.first());
    const std::optional<LatLng> destinationPoint
        = m_search.destinationHints.isEmpty() ? std::nullopt : std::optional(m_search.destinationHints.first());
    // Each end reports its newest hint, and the flag is false when neither end has one.
    throw EndpointAccessException(originPoint, destinationPoint, originPoint || destinationPoint);
}

} // namespace quorvane
