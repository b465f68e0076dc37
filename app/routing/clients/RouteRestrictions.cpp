/*
 * Judges a searched route by its geometry and by its reported violations. The area test asks
 * whether the route's lines come close to each shaping area, while the violation tests ask whether
 * what was found merely repeats what was already known, far from those areas. Matching runs in
 * layers: violationsExplainedByKnown first requires violationsAwayFromShapeAreas, then pairs
 * entries through sameViolation. Distances to violations are measured with the Vincenty function,
 * distances to route lines with haversine.
 */
#include "routing/clients/RouteRestrictions.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_restrictions {

LatLng centreOf(const RouteManipulationPoint& area)
{
    return LatLng{area.lat, area.lng};
}

bool isValidArea(const RouteManipulationPoint& area)
{
    return std::isfinite(area.lat) && std::isfinite(area.lng) && std::abs(area.lat) <= 90 && std::abs(area.lng) <= 180
        && area.radiusMeters > 0;
}

// The distance must exceed the radius by more than 1000 m: an area of 500 m needs over 1500 m, and
// exactly 1500 m fails. An empty area list passes, so callers that need an area must check for
// one.
bool awayFromAreas(LatLng position, const QList<RouteManipulationPoint>& areas)
{
    return std::all_of(areas.begin(), areas.end(), [&](const RouteManipulationPoint& area) {
        return vincentyDistanceMeters(position, centreOf(area)) > double(area.radiusMeters) + 1000;
    });
}

bool passes(const QList<LatLng>& line, const RouteManipulationPoint& area)
{
    const LatLng centre = centreOf(area);
    const double reach = double(area.radiusMeters) + 5;
    if (line.size() == 1)
        return haversineMeters(centre, line.first()) <= reach;
    // Measuring to the nearest point of each stretch, not to its vertices, finds an area that lies
    // between two distant points. A line without points does not enter the loop and passes
    // nothing.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (haversineMeters(centre, nearestPointOnSegment(centre, line[i - 1], line[i])) <= reach)
            return true;
    }
    return false;
}

} // namespace route_restrictions

const QList<QString>& restrictionViolationCodes()
{
    static const QList<QString> codes{u"PROHIBITED"_s, u"VEHICLE_PROPERTY"_s, u"RESTRICTED_ACCESS"_s, u"COMBINED_TRANSPORT"_s,
        u"DELIVERY_ONLY"_s, u"URBAN"_s, u"RESIDENTS_ONLY"_s, u"BLOCKED_ROAD_BY_INTERSECTION"_s};
    return codes;
}

bool isLocatedRestriction(const RouteViolation& violation)
{
    return restrictionViolationCodes().contains(violation.type) && violation.position && violation.signature;
}

bool routePassesShapePoints(const QList<QList<LatLng>>& segments, const QList<RouteManipulationPoint>& areas)
{
    using namespace route_restrictions;
    // One malformed area fails the whole check before any geometry is compared; with no areas the
    // result is true. Different areas may be passed by different lines.
    if (!std::all_of(areas.begin(), areas.end(), isValidArea))
        return false;
    return std::all_of(areas.begin(), areas.end(), [&](const RouteManipulationPoint& area) {
        return std::any_of(segments.begin(), segments.end(), [&](const QList<LatLng>& line) { return passes(line, area); });
    });
}

bool violationsAwayFromShapeAreas(const QList<RouteViolation>& violations, const QList<RouteManipulationPoint>& areas)
{
    if (violations.isEmpty() || areas.isEmpty())
        return false;
    return std::all_of(violations.begin(), violations.end(), [&](const RouteViolation& v) {
        return isLocatedRestriction(v) && route_restrictions::awayFromAreas(*v.position, areas);
    });
}

bool sameViolation(const RouteViolation& known, const RouteViolation& found, const QList<RouteManipulationPoint>& areas)
{
    if (known.type != found.type || known.signature != found.signature || !known.position)
        return false;
    if (found.position && vincentyDistanceMeters(*known.position, *found.position) <= 50)
        return true;
    // The second way to match: the two positions may be far apart, say 4 km and 9 km from end
    // positions that are 30 m apart, since each may lie up to 10 km from its own end.
    if (!known.endpointPosition || !found.endpointPosition || !found.position)
        return false;
    return vincentyDistanceMeters(*known.endpointPosition, *found.endpointPosition) <= 50
        && vincentyDistanceMeters(*known.position, *known.endpointPosition) <= 10000
        && vincentyDistanceMeters(*found.position, *found.endpointPosition) <= 10000
        && route_restrictions::awayFromAreas(*known.position, areas);
}

bool violationsExplainedByKnown(const QList<RouteViolation>& violations, const QList<RouteViolation>& known,
    const QList<RouteManipulationPoint>& areas)
{
    if (!violationsAwayFromShapeAreas(violations, areas))
        return false;
    // Works on a copy from which each match is removed, so one known entry explains one found
    // violation: two alike found against a single known one fail at the second.
    QList<RouteViolation> unmatched = known;
    for (const RouteViolation& v : violations) {
        const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](const RouteViolation& k) { return sameViolation(k, v, areas); });
        if (match == unmatched.end())
            return false;
        unmatched.erase(match);
    }
    return true;
}

bool violationNearDestination(const RouteViolation& violation, LatLng destination)
{
    return violation.position && vincentyDistanceMeters(*violation.position, destination) <= 10000;
}

void validateDriverStops(const QList<ActivityFormRow>& stops)
{
    if (stops.size() < 2)
        throw StateError(u"At least two route stops are required."_s);
    for (const ActivityFormRow& stop : stops) {
        if (stop.address.trimmed().isEmpty() || !stop.location || !stop.location->isValid())
            throw StateError(u"Every driver stop needs a resolved address."_s);
        if (stop.stopId.isEmpty() || !stop.activity)
            throw StateError(u"Every driver stop needs a stable identity and type."_s);
    }
}

QString formatAreaRadius(const RouteManipulationPoint& area)
{
    return QString::number(area.radiusMeters) + u" m"_s;
}

QString violationLine(const RouteViolation& violation)
{
    return violation.type + u": "_s + violation.message;
}

} // namespace quorvane
