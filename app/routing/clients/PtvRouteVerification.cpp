/*
 * Tries to replace a truck route that breaks a restriction or takes a long way round, and keeps
 * the given route unless a second answer proves better. Query helpers rewrite the request address
 * as plain text, so each follow-up request keeps the options it does not change. One path finds a
 * corridor under average traffic and asks for it again under the original options. The other looks
 * for a loop in the route itself, then compares the route with a car route between the same ends.
 * The requests run as coroutines, so a shared flag tells after a wait whether the client still
 * exists.
 */
#include "routing/clients/PtvRouteVerification.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "core/util/GeoMath.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TruckApproach.h"
#include "routing/clients/RouteRestrictions.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace ptv_route_verification {

// Metres. A restriction nearer than this to a stop does not start a recovery, since the new route
// would still have to reach that stop.
constexpr double kRecoveryStopDistance = 3000;
// Metres by which the ends of a found line may miss the first and last stop.
constexpr double kCorridorEndDistance = 100;
// Upper bound of the added vias; corridorWaypoints lowers it further when many stops are given, so
// that the total stays within 25.
constexpr int kMaxCorridorVias = 11;
// Metres, used twice: as the radius sent with each added via and as the least distance between
// such a via and a real stop.
constexpr double kCorridorViaRadius = 5000;

bool isValidPosition(const LatLng& p)
{
    return !isInvalidPoint(p);
}

const QList<QString>& recoverableCodes()
{
    static const QList<QString> codes{u"PROHIBITED"_s, u"DELIVERY_ONLY"_s, u"RESTRICTED_ACCESS"_s, u"VEHICLE_PROPERTY"_s,
        u"VEHICLE_RESTRICTION"_s, u"ROAD_ACCESS_RESTRICTION"_s, u"LOW_EMISSION_ZONE"_s, u"BLOCKED_ROAD_BY_INTERSECTION"_s};
    return codes;
}

// The match is exact, so each other profile name counts as a truck and goes through the checks.
bool isCarOrVan(const TruckVehicleProfile& profile)
{
    return profile.profile == u"EUR_CAR"_s || profile.profile == u"EUR_VAN"_s;
}

// Joins the segments as they stand, with no test that one begins where the last ended.
QList<LatLng> pointsOf(const RouteResult& route)
{
    QList<LatLng> all;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        all.append(segment);
    return all;
}

// The test for an empty list comes first because first() and last() need a point.
bool endsNear(const QList<LatLng>& points, LatLng first, LatLng last, double metres)
{
    return !points.isEmpty() && vincentyDistanceMeters(points.first(), first) <= metres && vincentyDistanceMeters(points.last(), last) <= metres;
}

// The waypoints of a request address, read back from their query form.
std::optional<LatLng> waypointPosition(const QString& value)
{
    const QStringList parts = value.section(u';', 0, 0).split(u',');
    bool a = false, b = false;
    const LatLng p{parts.value(0).toDouble(&a), parts.value(1).toDouble(&b)};
    if (parts.size() != 2 || !a || !b || !isValidPosition(p))
        return std::nullopt;
    return p;
}

// Returns the values as written in the address and in its order, without percent decoding. The
// name is compared literally, brackets included.
QList<QString> valuesOf(const QString& address, const QString& name)
{
    QList<QString> values;
    for (const auto& [key, value] : ptvQueryItems(address)) {
        if (key == name)
            values.append(value);
    }
    return values;
}

// Compares whole entries of the comma list, so a name that is merely part of a longer one does not
// match.
bool resultsAsk(const QString& results, const QString& entry)
{
    return results.split(u',').contains(entry);
}

} // namespace ptv_route_verification

// Nothing is decoded, so the pairs can be written back unchanged. "r?a=1&b&c=x=y" gives (a, 1),
// (b, empty) and (c, x=y): only the first equals sign splits a pair.
QList<std::pair<QString, QString>> ptvQueryItems(const QString& address)
{
    QList<std::pair<QString, QString>> items;
    const qsizetype q = address.indexOf(u'?');
    if (q < 0)
        return items;
    for (const QString& pair : address.mid(q + 1).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        items.append(eq < 0 ? std::pair{pair, QString()} : std::pair{pair.left(eq), pair.mid(eq + 1)});
    }
    return items;
}

// The new values take the place of the first old one, later old ones vanish, and an absent name is
// appended. With w set to p and q, "r?a=1&w=x&b=2&w=y" becomes "r?a=1&w=p&w=q&b=2". An empty list
// removes the parameter. Values are inserted as given, so the caller must pass them already in
// query form.
QString withPtvQueryValues(const QString& address, const QString& name, const QList<QString>& values)
{
    const qsizetype q = address.indexOf(u'?');
    const QString path = q < 0 ? address : address.left(q);
    QStringList out;
    bool placed = false;
    for (const auto& [key, value] : ptvQueryItems(address)) {
        if (key != name) {
            out.append(key + u'=' + value);
            continue;
        }
        if (!placed) {
            for (const QString& v : values)
                out.append(name + u'=' + v);
            placed = true;
        }
    }
    if (!placed) {
        for (const QString& v : values)
            out.append(name + u'=' + v);
    }
    return path + u'?' + out.join(u'&');
}

// Also drops empty entries; the result is empty when the entry was the only one.
QString withoutResult(const QString& results, const QString& entry)
{
    QStringList kept;
    for (const QString& item : results.split(u',', Qt::SkipEmptyParts)) {
        if (item != entry)
            kept.append(item);
    }
    return kept.join(u',');
}

// Gives each stop the index of a corridor point, adds vias at evenly spread indexes and sorts all
// by index. The stops keep their given order. The input comes back unchanged when there are fewer
// than three corridor points or two stops, and a result of the same size means that no via fitted.
QList<RouteWaypoint> corridorWaypoints(const QList<LatLng>& corridor, const QList<RouteWaypoint>& waypoints)
{
    using namespace ptv_route_verification;
    const qsizetype n = corridor.size();
    if (n < 3 || waypoints.size() < 2)
        return waypoints;
    struct Placed {
        qsizetype index;
        int order;
        RouteWaypoint waypoint;
    };
    QList<Placed> placed;
    int order = 0;
    placed.append({0, order++, waypoints.first()});
    // Both end indexes are taken from the start, so no via can fall on the first or last stop.
    QSet<qsizetype> used{0, n - 1};
    qsizetype from = 0;
    for (qsizetype w = 1; w + 1 < waypoints.size(); ++w) {
        qsizetype best = from;
        double bestDistance = std::numeric_limits<double>::infinity();
        // The search begins at the previous stop's match, not at 0. Where the corridor passes a
        // place twice, a later stop therefore cannot land before an earlier one. Two stops may
        // share an index.
        for (qsizetype i = from; i < n; ++i) {
            const double d = haversineMeters(corridor[i], waypoints[w].position);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        placed.append({best, order++, waypoints[w]});
        used.insert(best);
        from = best;
    }
    // With 2 stops this is min(11, 23) = 11, with 20 stops 5. From 25 stops on it is zero or less
    // and the loop does not run.
    const int extra = std::min<int>(kMaxCorridorVias, 25 - int(waypoints.size()));
    for (int k = 1; k <= extra; ++k) {
        // Spreads by point index, not by distance. With n = 121 and 11 vias the indexes are 10, 20
        // and so on to 110. With n = 5 rounding yields 0 and repeated indexes, which the next test
        // skips.
        const auto index = qsizetype(std::llround(double(k) * double(n - 1) / double(extra + 1)));
        if (index <= 0 || index >= n - 1 || used.contains(index))
            continue;
        // A via this close would have the stop inside its own radius.
        const bool nearStop = std::any_of(waypoints.begin(), waypoints.end(),
            [&](const RouteWaypoint& w) { return vincentyDistanceMeters(corridor[index], w.position) < kCorridorViaRadius; });
        if (nearStop)
            continue;
        used.insert(index);
        placed.append({index, order++, RouteWaypoint{.position = corridor[index], .radius = qint64(kCorridorViaRadius)}});
    }
    placed.append({n - 1, order++, waypoints.last()});
    // Only stops can share an index, as vias avoid used ones. The order number then decides, and
    // since the last stop is placed last, it stays at the end even if an earlier stop also matched
    // the final point.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.index != b.index ? a.index < b.index : a.order < b.order;
    });
    QList<RouteWaypoint> out;
    for (const Placed& p : placed)
        out.append(p.waypoint);
    return out;
}

// Looks in each segment for a stretch whose driving far exceeds the straight line between its
// ends, and returns the end of the stretch with the largest excess. A stretch of 40 km whose ends
// lie 12 km apart has an excess of 28 km and qualifies. None when no stretch exceeds the starting
// bound.
std::optional<LatLng> findDetourLoopPoint(const QList<QList<LatLng>>& segments)
{
    std::optional<LatLng> best;
    // The starting value is also the threshold: only an excess above 15 km counts. With the 3 km
    // minimum for the straight line, a stretch must in effect be longer than 18 km.
    double bestExcess = 15000;
    for (const QList<LatLng>& segment : segments) {
        if (segment.size() < 3)
            continue;
        // Checkpoints every kilometre of driving or more, with the driving up to each.
        QList<std::pair<LatLng, double>> checkpoints{{segment.first(), 0.0}};
        double driven = 0, since = 0;
        for (qsizetype i = 1; i < segment.size(); ++i) {
            const double d = haversineMeters(segment[i - 1], segment[i]);
            driven += d;
            since += d;
            // The last point is a checkpoint even when less than a kilometre has passed, so the
            // list reaches the segment's end.
            if (since >= 1000 || i + 1 == segment.size()) {
                checkpoints.append({segment[i], driven});
                since = 0;
            }
        }
        const double total = driven;
        for (qsizetype l = 0; l < checkpoints.size(); ++l) {
            // Stretches that begin in the first 5 km or end in the last 5 km of a segment are left
            // out.
            if (checkpoints[l].second < 5000)
                continue;
            for (qsizetype j = l + 1; j < checkpoints.size(); ++j) {
                // Driving grows with j, so what remains can only shrink and no later j can pass.
                // The 60 km test below breaks for the same reason, which also keeps the inner loop
                // short on long routes.
                if (total - checkpoints[j].second < 5000)
                    break;
                const double driving = checkpoints[j].second - checkpoints[l].second;
                if (driving < 10000)
                    continue;
                if (driving > 60000)
                    break;
                const double straight = haversineMeters(checkpoints[l].first, checkpoints[j].first);
                // Skips ends that nearly meet and stretches driven at less than twice the straight
                // distance.
                if (straight < 3000 || straight > driving / 2)
                    continue;
                const double excess = driving - straight;
                if (excess > bestExcess) {
                    bestExcess = excess;
                    best = checkpoints[j].first;
                }
            }
        }
    }
    return best;
}

// Sends at most two requests: one to find a corridor without violations, one to confirm it under
// the original options. Only a confirmed route without violations is returned; a failure, a lost
// client or an outdated request gives back the route passed in. The parameters are taken by value
// because the coroutine still reads them after its caller has moved on.
QCoro::Task<RouteResult> PtvRoutingClient::recoverTruckConstraints(RouteResult route, QString address, TruckVehicleProfile profile,
    QList<RouteWaypoint> waypoints, std::function<void()> onRecovery, std::function<bool()> isCurrent)
{
    using namespace ptv_route_verification;
    // An empty isCurrent counts as current.
    const auto current = [&] { return !isCurrent || isCurrent(); };
    // From 25 stops on there is no room for a via, so a recovery could not change the request.
    if (route.details.violations.isEmpty() || !current() || waypoints.size() >= 25 || waypoints.size() < 2 || isCarOrVan(profile))
        co_return route;
    // One fitting violation is enough. It needs a listed code and a valid position of its own,
    // must not be tied to a waypoint or end point, and must lie away from all stops. The position
    // is tested before it is dereferenced.
    const bool recoverable = std::any_of(route.details.violations.begin(), route.details.violations.end(), [&](const RouteViolation& v) {
        return recoverableCodes().contains(v.type) && v.position && isValidPosition(*v.position) && !v.waypointIndex && !v.endpointPosition
            && std::all_of(waypoints.begin(), waypoints.end(),
                [&](const RouteWaypoint& w) { return vincentyDistanceMeters(*v.position, w.position) >= kRecoveryStopDistance; });
    });
    if (!recoverable)
        co_return route;
    // The copy keeps the flag readable after the client is gone, so it is tested first after each
    // wait, before anything else of the client is used.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const QList<QString> traffic = valuesOf(address, u"options[trafficMode]"_s);
        // An absent traffic mode also counts as not REALISTIC and leads to the reversed search.
        const bool reversed = traffic.isEmpty() || traffic.first() != u"REALISTIC"_s;
        if (onRecovery)
            onRecovery();
        QString corridorAddress = withPtvQueryValues(address, u"options[trafficMode]"_s, {u"AVERAGE"_s});
        // The polyline supplies the corridor and the violation events show whether it is free of
        // restrictions.
        corridorAddress = withPtvQueryValues(corridorAddress, u"results"_s, {u"POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS"_s});
        if (reversed) {
            QList<QString> values;
            for (auto it = waypoints.crbegin(); it != waypoints.crend(); ++it)
                values.append(ptvWaypointText(*it));
            corridorAddress = withPtvQueryValues(corridorAddress, u"waypoints"_s, values);
        }
        auto discovering = getJsonWithin(u"discover permitted truck corridor"_s, corridorAddress, kRecoveryCorridorLimit);
        const RouteResult found = co_await std::move(discovering);
        if (!*alive || !current() || !found.details.violations.isEmpty())
            co_return route;
        const std::optional<QList<LatLng>> line = found.continuousPolyline();
        if (!line)
            co_return route;
        QList<LatLng> corridor = *line;
        // The search ran from the last stop to the first, so its points are turned back into
        // travel order before they are matched with the stops.
        if (reversed)
            std::reverse(corridor.begin(), corridor.end());
        if (corridor.size() < 3 || !endsNear(corridor, waypoints.first().position, waypoints.last().position, kCorridorEndDistance))
            co_return route;
        const QList<RouteWaypoint> via = corridorWaypoints(corridor, waypoints);
        // Equal sizes mean that no via was added, and the request would only repeat the original
        // one.
        if (via.size() == waypoints.size() || !current())
            co_return route;
        QList<QString> values;
        for (const RouteWaypoint& w : via)
            values.append(ptvWaypointText(w));
        // Built from the original address, not from corridorAddress, so the traffic mode and other
        // options are those the caller asked for.
        QString verifyAddress = withPtvQueryValues(address, u"waypoints"_s, values);
        const QList<QString> results = valuesOf(address, u"results"_s);
        verifyAddress = withPtvQueryValues(verifyAddress, u"results"_s, {withoutResult(results.value(0), u"ALTERNATIVE_ROUTES"_s)});
        auto verifying = getJsonWithin(u"verify permitted corridor with original constraints"_s, verifyAddress, kRecoveryVerifyLimit);
        const RouteResult verified = co_await std::move(verifying);
        if (!*alive || !current() || !verified.details.violations.isEmpty())
            co_return route;
        const std::optional<QList<LatLng>> verifiedLine = verified.continuousPolyline();
        if (!verifiedLine || !endsNear(*verifiedLine, waypoints.first().position, waypoints.last().position, kCorridorEndDistance))
            co_return route;
        RouteResult out = verified;
        co_return out;
    } catch (...) {
        // Catches everything, a malformed answer included: recovery is optional and must not turn
        // an existing result into an error.
        qDebug().noquote() << u"PTVService: Truck constraint recovery unavailable (%1); preserving the original refusal."_s.arg(
            failureTypeName(std::current_exception()));
    }
    co_return route;
}

namespace ptv_route_verification {

// Exactly two plain stops, the fastest mode with tolls allowed, a truck: the detour checks apply.
std::optional<std::pair<LatLng, LatLng>> detourEnds(const QString& address, const TruckVehicleProfile& profile)
{
    // A semicolon marks a waypoint with options such as a radius, which is not a plain stop.
    const QList<QString> values = valuesOf(address, u"waypoints"_s);
    if (values.size() != 2 || values[0].contains(u';') || values[1].contains(u';'))
        return std::nullopt;
    if (profile.routingMode != RoutingMode::fastest || profile.avoidTolls || isCarOrVan(profile))
        return std::nullopt;
    const std::optional<LatLng> a = waypointPosition(values[0]), b = waypointPosition(values[1]);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

// Satisfied when guidance was not asked for. Otherwise a replacement without it is refused, as it
// would lose something the caller requested.
bool carriesGuidance(const QString& results, const RouteResult& route)
{
    return !resultsAsk(results, u"GUIDED_NAVIGATION"_s) || (route.guidedNavigation && !route.guidedNavigation->isEmpty());
}

} // namespace ptv_route_verification

// Runs the loop check first and the car comparison only if the route came back equal. A
// replacement from the loop check is returned without the second check.
QCoro::Task<RouteResult> PtvRoutingClient::applyDetourChecks(RouteResult route, QString address, TruckVehicleProfile profile,
    std::optional<QString> resultsOverride)
{
    using namespace ptv_route_verification;
    const auto ends = detourEnds(address, profile);
    if (!ends || !route.verifiedPolyline({ends->first, ends->second}))
        co_return route;
    const std::shared_ptr<bool> alive = m_alive;
    auto loop = verifyRouteLoop(route, resultsOverride, address, profile);
    RouteResult afterLoop = co_await std::move(loop);
    if (!(afterLoop == route))
        co_return afterLoop;
    // The next lines use the client's clock and start another member coroutine, so the flag is
    // checked before them.
    requireAlive(alive);
    const QList<QString> start = valuesOf(address, u"options[startTime]"_s);
    // A start time that is missing or cannot be parsed becomes the present time.
    const Instant departure = start.isEmpty() ? m_clock.now() : Instant::parseIso(start.first()).value_or(m_clock.now());
    auto detour = checkTruckDetour(route, resultsOverride.value_or(valuesOf(address, u"results"_s).value(0)), departure, profile,
        {ends->first, ends->second});
    co_return co_await std::move(detour);
}

// Asks for the same trip with a via at the end of the detected loop, which forces the route there
// without prescribing the way. The answer must be clearly shorter and faster to replace the route.
QCoro::Task<RouteResult> PtvRoutingClient::verifyRouteLoop(RouteResult route, std::optional<QString> resultsOverride, QString address,
    TruckVehicleProfile profile)
{
    using namespace ptv_route_verification;
    const auto ends = detourEnds(address, profile);
    // The ratios and differences below mean nothing for a route without positive distance and
    // time.
    if (!ends || route.details.distance <= 0 || route.details.travelTime <= 0)
        co_return route;
    try {
        const QList<QList<LatLng>> segments = route.details.segmentPoints();
        const std::optional<LatLng> loopEnd = findDetourLoopPoint(segments);
        if (!loopEnd)
            co_return route;
        // The same 100 m radius goes into the request and into the later check that the answer
        // really passes the point.
        const RouteManipulationPoint shaping{.lat = loopEnd->latitude, .lng = loopEnd->longitude, .radiusMeters = 100};
        const QList<QString> original = valuesOf(address, u"waypoints"_s);
        QString via = withPtvQueryValues(address, u"waypoints"_s,
            {original[0], ptvWaypointText(RouteWaypoint{.position = *loopEnd, .radius = 100}), original[1]});
        const QString results = withoutResult(resultsOverride.value_or(valuesOf(address, u"results"_s).value(0)), u"ALTERNATIVE_ROUTES"_s);
        via = withPtvQueryValues(via, u"results"_s, {results});
        // The prefix keeps this entry apart from one stored under the bare address. The lambda
        // holds its own copy of the address.
        auto fetched = cachedRoute(u"detour:"_s + via, [this, via] { return getJson(u"verify route detour"_s, via); });
        const RouteResult candidate = co_await std::move(fetched);
        const QList<LatLng> given = pointsOf(route);
        const QList<LatLng> found = pointsOf(candidate);
        // The size tests must stay in front, as first() and last() need points. For a route of
        // 200000 m and 10000 s the candidate may have at most 195000 m and 9500 s. Its violations
        // must be none or explained by those the route already had.
        const bool replaces = given.size() >= 2 && found.size() >= 2 && candidate.verifiedPolyline({given.first(), given.last()})
            && carriesGuidance(results, candidate) && vincentyDistanceMeters(given.first(), found.first()) <= 50
            && vincentyDistanceMeters(given.last(), found.last()) <= 50 && routePassesShapePoints(candidate.details.segmentPoints(), {shaping})
            && candidate.details.distance > 0 && candidate.details.travelTime > 0
            && candidate.details.distance <= route.details.distance - 5000
            && double(candidate.details.travelTime) <= 0.95 * double(route.details.travelTime)
            && (candidate.details.violations.isEmpty()
                || violationsExplainedByKnown(candidate.details.violations, route.details.violations, {shaping}));
        if (replaces)
            co_return candidate;
    } catch (...) {
        qDebug().noquote() << u"PTVService: Route detour verification was unavailable; retaining the original route. (%1)"_s.arg(
            failureTypeName(std::current_exception()));
    }
    co_return route;
}

// Uses a car route as a measure of how long the trip needs to be. If the truck route is much
// longer, a point from the comparison becomes a via for a new truck request, and that answer must
// again pass distance, time and violation tests.
QCoro::Task<RouteResult> PtvRoutingClient::checkTruckDetour(RouteResult route, QString results, Instant departure, TruckVehicleProfile profile,
    QList<LatLng> positions)
{
    using namespace ptv_route_verification;
    if (positions.size() != 2 || !route.verifiedPolyline(positions))
        co_return route;
    try {
        const double straight = haversineMeters(positions[0], positions[1]);
        const double d = double(route.details.distance);
        // Both margins must be met. At 50 km straight the ratio asks for 67.5 km but the
        // difference for 75 km; from about 71 km on the ratio is the stricter one. The first test
        // drops ends that practically coincide.
        if (straight < 1 || d < 1.35 * straight || d - straight < 25000)
            co_return route;
        // Only the profile name, tunnel code and zone approvals change; the other settings stay,
        // so the two routes remain comparable.
        TruckVehicleProfile car = profile;
        car.profile = u"EUR_CAR"_s;
        car.tunnelRestrictionCode = TunnelRestrictionCode::none;
        car.lowEmissionZoneApprovals = {};
        const QString carResults = u"POLYLINE,VIOLATION_EVENTS"_s;
        const QString carKey = ptvRouteCacheKey(u"detourReference"_s, carResults, departure, car, positions);
        const QString carAddress = u"routing/v1/routes?"_s + buildPtvRoutesQuery(carResults, departure, car, positions);
        const std::shared_ptr<bool> alive = m_alive;
        auto reference = cachedRoute(carKey, [this, carAddress] { return getJson(u"check route corridor"_s, carAddress); });
        const RouteResult carRoute = co_await std::move(reference);
        // The check is given up, and the route kept, once the client went.
        requireAlive(alive);
        const std::optional<QList<LatLng>> carLine = carRoute.verifiedPolyline(positions);
        const double carDistance = double(carRoute.details.distance);
        // Against a car route of 80 km the truck route must have at least 105 km. Up to 125 km the
        // 25 km difference decides, beyond that the factor 1.2.
        if (!carLine || d < 1.2 * carDistance || d - carDistance < 25000)
            co_return route;
        const std::optional<RouteManipulationPoint> via = route.detourViaPoint(*carLine);
        if (!via)
            co_return route;
        const LatLng viaPosition{via->lat, via->lng};
        const QList<RouteWaypoint> corridor{RouteWaypoint{.position = positions[0]},
            RouteWaypoint{.position = viaPosition, .radius = via->radiusMeters}, RouteWaypoint{.position = positions[1]}};
        const QString truckKey = ptvRouteCacheKey(u"detourTruckCorridor"_s, results, departure, profile,
            QList<LatLng>{positions[0], viaPosition, positions[1]});
        // This request uses the unchanged truck profile, so the candidate is calculated for the
        // truck and not for the car.
        const QString truckAddress = u"routing/v1/routes?"_s + buildPtvRoutesQuery(results, departure, profile, corridor);
        auto guided = cachedRoute(truckKey, [this, truckAddress] { return getJson(u"verify truck route corridor"_s, truckAddress); });
        const RouteResult candidate = co_await std::move(guided);
        // A truck route of 150 km is replaced only by one of at most 135 km that also takes no
        // more than 95 percent of the time and passes the via.
        const bool replaces = candidate.verifiedPolyline(positions) && double(candidate.details.distance) <= 0.9 * d
            && double(candidate.details.travelTime) <= 0.95 * double(route.details.travelTime)
            && routePassesShapePoints(candidate.details.segmentPoints(), {*via})
            && (candidate.details.violations.isEmpty()
                || violationsExplainedByKnown(candidate.details.violations, route.details.violations, {*via}))
            && carriesGuidance(results, candidate);
        if (replaces) {
            qDebug().noquote() << u"PTVService: Verified truck corridor reduced distance from %1 to %2 m and travel time from %3 to %4 s."_s
                                      .arg(route.details.distance)
                                      .arg(candidate.details.distance)
                                      .arg(route.details.travelTime)
                                      .arg(candidate.details.travelTime);
            co_return candidate;
        }
    } catch (...) {
        // Also reached when the client went during the car request, since requireAlive throws
        // inside this block.
        qDebug().noquote() << u"PTVService: Optional detour check was unavailable; retaining the calculated truck route. (%1)"_s.arg(
            failureTypeName(std::current_exception()));
    }
    co_return route;
}

} // namespace quorvane
