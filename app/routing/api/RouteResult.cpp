/*
 * Decodes the GeoJSON texts of a route's segments into points and answers geometric questions
 * about the result. Both polyline checks and the via point search start from segmentPoints, which
 * keeps its last decoding in a memo shared between copies of the details, so malformed text
 * surfaces from them as FormatError. The two polyline checks differ in strictness: one compares
 * the ends with waypoints, the other demands a line from every segment. The second half gives the
 * JSON forms that violations and waypoint approaches are read and written with; violations fall
 * back to defaults where approaches throw.
 */
#include "routing/api/RouteResult.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/GeoMath.h"

#include <QLocale>


namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads only "coordinates", and entries after the second of a position are ignored. Ranges are not
// checked here; callers that need valid coordinates run isValidGeometry.
QList<LatLng> decodeLineString(const QString& geometry)
{
    Json json;
    try {
        json = parseJson(geometry.toUtf8());
    } catch (const Json::exception&) {
        throw FormatError(u"Route segment geometry is not JSON."_s);
    }
    const Json* coordinates = JsonReader(json).find("coordinates");
    if (!coordinates || !coordinates->is_array())
        throw FormatError(u"Route segment geometry is not a LineString."_s);
    QList<LatLng> points;
    points.reserve(qsizetype(coordinates->size()));
    for (const Json& pair : *coordinates) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number())
            throw FormatError(u"Route segment geometry holds an invalid coordinate."_s);
        // GeoJSON puts longitude first, so [13.4, 52.5] becomes latitude 52.5, longitude 13.4.
        points.append(LatLng{.latitude = pair[1].get<double>(), .longitude = pair[0].get<double>()});
    }
    return points;
}

} // namespace

// Gives what an object without any keys would: the type UNKNOWN, its generic message and no index.
RouteViolation RouteViolation::jsonNotAnObject(const Json&)
{
    return RouteViolation{.type = u"UNKNOWN"_s, .message = routeViolationMessage(u"UNKNOWN"_s)};
}

QList<QList<LatLng>> RouteDetails::segmentPoints() const
{
    // The local pointer keeps the memo alive while it is read. Equal sizes are checked first, as
    // the loop indexes both lists together.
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
        // An empty text still adds an empty list, so that index i of the result stays segment i.
        memo->points.append(segment.geometry.isEmpty() ? QList<LatLng>{} : decodeLineString(segment.geometry));
    }
    // Assigned only after every segment decoded, so a throw leaves the previous memo in place. A
    // new memo replaces the old one instead of changing it, since copies of the details may still
    // hold that one.
    segmentPointsMemo = memo;
    return memo->points;
}

std::optional<QList<LatLng>> RouteResult::verifiedPolyline(const QList<LatLng>& waypoints) const
{
    // Zero counts as unusable here, which also rules out a no-driving section.
    if (details.distance <= 0 || details.travelTime <= 0)
        return std::nullopt;
    QList<LatLng> joined;
    for (const QList<LatLng>& points : details.segmentPoints()) {
        if (points.isEmpty())
            continue;
        // Empty segments were skipped, so the gap is measured from the last segment that had
        // points.
        if (!joined.isEmpty() && haversineMeters(joined.last(), points.first()) > 50.0)
            return std::nullopt;
        joined.append(points);
    }
    // The emptiness checks must come before the first() and last() calls below. Of the waypoints,
    // only these two ends are compared.
    if (joined.size() < 2 || !isValidGeometry(joined) || waypoints.isEmpty())
        return std::nullopt;
    if (haversineMeters(joined.first(), waypoints.first()) > 1000.0
        || haversineMeters(joined.last(), waypoints.last()) > 1000.0)
        return std::nullopt;
    return joined;
}

std::optional<QList<LatLng>> RouteResult::continuousPolyline() const
{
    // Without the check for no segments, the loop would not run and an empty line would be
    // returned as a success. Unlike in verifiedPolyline, zero distance and time pass.
    if (details.segments.isEmpty() || details.distance < 0 || details.travelTime < 0)
        return std::nullopt;
    const QList<QList<LatLng>> lines = details.segmentPoints();
    QList<LatLng> all;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() < 2 || !isValidGeometry(lines[i]))
            return std::nullopt;
        // The previous line passed the size check one round earlier, so its last() exists.
        if (i > 0 && vincentyDistanceMeters(lines[i - 1].last(), lines[i].first()) > 25.0)
            return std::nullopt;
        all.append(lines[i]);
    }
    return all;
}

// Tries the points a quarter and three quarters along the reference and keeps the one farthest
// from this route. With reference points at 0, 40 and 100 km the candidates lie 25 km past the
// first point and 35 km past the second.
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
    // Doubles as the threshold: a candidate must beat 6,000 m, and the second one must also beat
    // the first.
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
        // Index 0 means a reference without length, whose target is 0 too; -1 means no comparison
        // held, as with a NaN length. Neither has a stretch before it to measure along.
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
            // The radius stays below the 6,000 m threshold, so the circle ends over 1,000 m short
            // of the nearest point found on this route.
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
    // The shortest form that reads back as the same double, so equal positions give equal ids,
    // such as "no-driving:52.5,13.25".
    result.routeId = u"no-driving:"_s + QString::number(from.latitude, 'g', QLocale::FloatingPointShortest) + u',' + QString::number(from.longitude, 'g', QLocale::FloatingPointShortest);
    // Tolls are set to zero and an empty map, not left unset, because unset would mean unknown.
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
    // Compares exactly, without tolerance. Checking only a for validity is enough, as b must equal
    // it.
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

namespace quorvane::records {

using namespace Qt::Literals::StringLiterals;

template <typename Dependent>
struct JsonForm<RouteViolation::TypeForm, Dependent> {
    static Json write(const QString& type) { return type; }
    static void read(const Json& value, QString& out) { out = value.get<QString>(); }
    static void absent(QString& out) { out = u"UNKNOWN"_s; }
};

template <typename Dependent>
struct JsonForm<RouteViolation::MessageForm, Dependent> {
    static Json write(const QString& message) { return message; }
    static void read(const Json& value, QString& out) { out = value.get<QString>(); }
    // Needs the type to be filled in already; jsonFields lists type ahead of message.
    static void absent(QString& out, const RouteViolation& soFar) { out = routeViolationMessage(soFar.type); }
};

template <typename Dependent>
struct JsonForm<RouteViolation::IndexForm, Dependent> {
    static Json write(const std::optional<qint64>& index) { return index ? Json(*index) : Json(nullptr); }
    static void read(const Json& value, std::optional<qint64>& out)
    {
        // Null, 3.0 or "3" leave the index as it was instead of failing the whole violation.
        if (value.is_number_integer())
            out = value.get<qint64>();
    }
};

template <typename Dependent>
struct JsonForm<WaypointApproach::EndForm, Dependent> {
    static Json write(qint64 index) { return index; }
    static void read(const Json& value, qint64& out)
    {
        // The integer test comes first so that get is not tried on another kind of value. absent
        // does not return, so only 0 or 1 gets past this check.
        if (!value.is_number_integer() || (value.get<qint64>() != 0 && value.get<qint64>() != 1))
            absent(out);
        out = value.get<qint64>();
    }
    [[noreturn]] static void absent(qint64&) { throw FormatError(u"Invalid access endpoint."_s); }
};

template <typename Dependent>
struct JsonForm<WaypointApproach::KindForm, Dependent> {
    static Json write(TruckRouteAccessKind kind) { return enumName(kind); }
    static void read(const Json& value, TruckRouteAccessKind& out)
    {
        const std::optional<TruckRouteAccessKind> kind
            = value.is_string() ? enumFromName<TruckRouteAccessKind>(value.get<QString>()) : std::nullopt;
        // The dumped JSON goes into the message, so a number 7 is shown as 7 and a string keeps
        // its quotes.
        if (!kind)
            throw ArgumentError(u"Unknown TruckRouteAccessKind: "_s + QString::fromStdString(value.dump()));
        out = *kind;
    }
    static void absent(TruckRouteAccessKind&) { throw ArgumentError(u"Unknown TruckRouteAccessKind: null"_s); }
};

// [latitude, longitude]
template <typename Dependent>
struct JsonForm<WaypointApproach::PairForm, Dependent> {
    static Json write(LatLng point) { return Json::array({point.latitude, point.longitude}); }
    static void read(const Json& pair, LatLng& out)
    {
        // Exactly two numbers are required, latitude first, the reverse of the segment geometry. A
        // wrong shape and an invalid coordinate give different messages.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
            absent(out);
        const LatLng point{.latitude = pair[0].get<double>(), .longitude = pair[1].get<double>()};
        if (!point.isValid())
            throw FormatError(u"Invalid access coordinates."_s);
        out = point;
    }
    [[noreturn]] static void absent(LatLng&) { throw FormatError(u"Invalid access point."_s); }
};

} // namespace quorvane::records

// Has to stay below the JsonForm specialisations, which must be declared before anything
// instantiates them.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::RouteViolation)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::WaypointApproach)
