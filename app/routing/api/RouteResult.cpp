#include "routing/api/RouteResult.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"

#include <QLocale>


namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

const Json* presentMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<LatLng> pointFromPair(const Json& pair)
{
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
        throw FormatError(u"Invalid access point."_s);
    const LatLng point{.latitude = pair[0].get<double>(), .longitude = pair[1].get<double>()};
    if (!point.isValid())
        throw FormatError(u"Invalid access coordinates."_s);
    return point;
}

Json pairOf(LatLng point)
{
    return Json::array({point.latitude, point.longitude});
}

QList<LatLng> decodeLineString(const QString& geometry)
{
    Json json;
    try {
        json = parseJson(geometry.toUtf8());
    } catch (const Json::exception&) {
        throw FormatError(u"Route segment geometry is not JSON."_s);
    }
    const Json* coordinates = presentMember(json, "coordinates");
    if (!coordinates || !coordinates->is_array())
        throw FormatError(u"Route segment geometry is not a LineString."_s);
    QList<LatLng> points;
    points.reserve(qsizetype(coordinates->size()));
    for (const Json& pair : *coordinates) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number())
            throw FormatError(u"Route segment geometry holds an invalid coordinate."_s);
        points.append(LatLng{.latitude = pair[1].get<double>(), .longitude = pair[0].get<double>()});
    }
    return points;
}

} // namespace

RouteViolation RouteViolation::fromJson(const Json& json)
{
    RouteViolation violation;
    const Json* type = presentMember(json, "type");
    violation.type = type ? type->get<QString>() : u"UNKNOWN"_s;
    const Json* message = presentMember(json, "message");
    violation.message = message ? message->get<QString>() : routeViolationMessage(violation.type);
    if (const Json* index = presentMember(json, "waypointIndex"); index && index->is_number_integer())
        violation.waypointIndex = index->get<qint64>();
    return violation;
}

Json RouteViolation::toJson() const
{
    Json json = Json::object();
    json["type"] = type;
    json["message"] = message;
    json["waypointIndex"] = waypointIndex ? Json(*waypointIndex) : Json(nullptr);
    return json;
}

WaypointApproach WaypointApproach::fromJson(const Json& json)
{
    const Json* index = presentMember(json, "waypoint_index");
    if (!index || !index->is_number_integer() || (index->get<qint64>() != 0 && index->get<qint64>() != 1))
        throw FormatError(u"Invalid access endpoint."_s);
    const Json* kindText = presentMember(json, "kind");
    const std::optional<TruckRouteAccessKind> kind
        = kindText && kindText->is_string() ? enumFromName<TruckRouteAccessKind>(kindText->get<QString>()) : std::nullopt;
    if (!kind)
        throw ArgumentError(u"Unknown TruckRouteAccessKind: "_s + (kindText ? QString::fromStdString(kindText->dump()) : u"null"_s));
    const Json* requested = presentMember(json, "requested");
    const Json* approach = presentMember(json, "approach");
    return WaypointApproach{.waypointIndex = index->get<qint64>(),
        .kind = *kind,
        .requested = *pointFromPair(requested ? *requested : Json()),
        .approach = *pointFromPair(approach ? *approach : Json())};
}

Json WaypointApproach::toJson() const
{
    Json json = Json::object();
    json["waypoint_index"] = waypointIndex;
    json["kind"] = enumName(kind);
    json["requested"] = pairOf(requested);
    json["approach"] = pairOf(approach);
    return json;
}

QList<QList<LatLng>> RouteDetails::segmentPoints() const
{
    if (const auto memo = segmentPointsMemo; memo && memo->geometries.size() == segments.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < segments.size(); ++i)
            same = memo->geometries[i] == segments[i].geometry;
        if (same)
            return memo->points;
    }
    auto memo = std::make_shared<SegmentPointsMemo>();
    memo->geometries.reserve(segments.size());
    memo->points.reserve(segments.size());
    for (const RouteSegment& segment : segments) {
        memo->geometries.append(segment.geometry);
        memo->points.append(segment.geometry.isEmpty() ? QList<LatLng>{} : decodeLineString(segment.geometry));
    }
    segmentPointsMemo = memo;
    return memo->points;
}

std::optional<QList<LatLng>> RouteResult::verifiedPolyline(const QList<LatLng>& waypoints) const
{
    if (details.distance <= 0 || details.travelTime <= 0)
        return std::nullopt;
    QList<LatLng> joined;
    for (const QList<LatLng>& points : details.segmentPoints()) {
        if (points.isEmpty())
            continue;
        if (!joined.isEmpty() && haversineMeters(joined.last(), points.first()) > 50.0)
            return std::nullopt;
        joined.append(points);
    }
    if (joined.size() < 2 || !isValidGeometry(joined) || waypoints.isEmpty())
        return std::nullopt;
    if (haversineMeters(joined.first(), waypoints.first()) > 1000.0
        || haversineMeters(joined.last(), waypoints.last()) > 1000.0)
        return std::nullopt;
    return joined;
}

std::optional<QList<LatLng>> RouteResult::continuousPolyline() const
{
    if (details.segments.isEmpty() || details.distance < 0 || details.travelTime < 0)
        return std::nullopt;
    const QList<QList<LatLng>> lines = details.segmentPoints();
    QList<LatLng> all;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() < 2 || !isValidGeometry(lines[i]))
            return std::nullopt;
        if (i > 0 && vincentyDistanceMeters(lines[i - 1].last(), lines[i].first()) > 25.0)
            return std::nullopt;
        all.append(lines[i]);
    }
    return all;
}

std::optional<RouteManipulationPoint> RouteResult::detourViaPoint(const QList<LatLng>& reference) const
{
    if (reference.size() < 2)
        return std::nullopt;
    QList<double> cumulative{0.0};
    cumulative.reserve(reference.size());
    for (qsizetype i = 1; i < reference.size(); ++i)
        cumulative.append(cumulative.last() + haversineMeters(reference[i - 1], reference[i]));
    const double total = cumulative.last();
    const QList<QList<LatLng>> lines = details.segmentPoints();

    std::optional<RouteManipulationPoint> best;
    double bestDistance = 6000.0;
    for (const double fraction : {0.25, 0.75}) {
        const double target = fraction * total;
        qsizetype at = -1;
        for (qsizetype i = 0; i < cumulative.size(); ++i) {
            if (cumulative[i] >= target) {
                at = i;
                break;
            }
        }
        if (at <= 0)
            continue;
        const LatLng start = reference[at - 1];
        const LatLng candidate
            = destinationPoint(start, bearingDegrees(start, reference[at]), target - cumulative[at - 1]);
        const std::optional<LatLng> nearest = nearestPointOnPolylines(lines, candidate);
        if (!nearest)
            continue;
        const double distance = haversineMeters(candidate, *nearest);
        if (distance > bestDistance) {
            bestDistance = distance;
            best = RouteManipulationPoint{
                .lat = candidate.latitude, .lng = candidate.longitude, .radiusMeters = 5000};
        }
    }
    return best;
}

RouteResult makeNoDrivingSection(LatLng from, LatLng to, bool fromCityLevel, bool toCityLevel)
{
    if (!isSameValidCoordinate(from, to))
        throw ArgumentError(u"A no-driving section requires identical locations."_s);
    RouteResult result;
    result.routeId = u"no-driving:"_s + QString::number(from.latitude, 'g', QLocale::FloatingPointShortest) + u',' + QString::number(from.longitude, 'g', QLocale::FloatingPointShortest);
    result.details.tollTotal = 0.0;
    result.details.tollsByCountry = QMap<QString, double>{};
    result.tollTotal = 0.0;
    result.tollsByCountry = QMap<QString, double>{};
    if (fromCityLevel)
        result.approaches.append({.waypointIndex = 0, .kind = TruckRouteAccessKind::cityEstimate, .requested = from, .approach = from});
    if (toCityLevel)
        result.approaches.append({.waypointIndex = 1, .kind = TruckRouteAccessKind::cityEstimate, .requested = to, .approach = to});
    result.noDriving = NoDrivingEnds{.from = from, .to = to};
    return result;
}

bool isSameValidCoordinate(const std::optional<LatLng>& a, const std::optional<LatLng>& b)
{
    return a && b && a->isValid() && a->latitude == b->latitude && a->longitude == b->longitude;
}

bool isValidGeometry(const QList<LatLng>& points)
{
    if (points.isEmpty())
        return false;
    for (const LatLng& point : points) {
        if (!point.isValid())
            return false;
    }
    return true;
}

} // namespace quorvane
