/*
 * Reads Eurowag's loosely shaped JSON into trips, coordinates and history points. Small readers
 * such as readJsonDouble and firstPresentValue answer none or null for input they cannot use, and
 * the larger functions build on them: readEurowagTrip feeds buildEurowagTripPoints, findJourneys
 * feeds readEurowagHistoryDay, and readRouteTailSegment feeds readEurowagRouteTail. Points are
 * created by movingPoint and timed by pointTime, and stop markers divide journeys and tail
 * segments. Several helpers return pointers or references into their input, so that JSON must
 * outlive them.
 */
#include "gps/providers/eurowag/EurowagJson.h"

#include "core/util/GeoMath.h"
#include "core/util/Polylines.h"

#include <QSet>

#include <cmath>

namespace quorvane {

namespace {

// Static, so that references bound to it stay valid after the call returns.
const Json& emptyJsonObject()
{
    static const Json empty = Json::object();
    return empty;
}

// One millionth of a degree is about 0.11 m of latitude, so two positions this close count as one
// place.
bool sameCoordinate(const LatLng& a, const LatLng& b)
{
    return std::abs(a.latitude - b.latitude) < 0.000001 && std::abs(a.longitude - b.longitude) < 0.000001;
}

bool validPosition(const LatLng& p)
{
    return isValidCoordinate(p.latitude, p.longitude);
}

// Drops invalid positions and immediate repeats only; a route that returns to an earlier place
// keeps both visits.
void appendPosition(QList<LatLng>& out, const LatLng& p)
{
    if (!validPosition(p))
        return;
    if (!out.isEmpty() && sameCoordinate(out.last(), p))
        return;
    out.append(p);
}

void collectInto(const Json& value, int depth, QList<LatLng>& out)
{
    // Values are read down to depth 6 and ignored below that, which bounds the recursion on deeply
    // nested input.
    if (depth >= 7)
        return;
    if (value.is_string()) {
        // Any string met on the way is tried as a polyline; text that decodes to nothing valid
        // adds nothing.
        for (const LatLng& p : decodeTripPolyline(QString::fromStdString(value.get<std::string>())))
            appendPosition(out, p);
        return;
    }
    if (value.is_array()) {
        // A list starting with two numbers is one position in GeoJSON order, longitude first:
        // [4.9, 52.37] becomes latitude 52.37 and longitude 4.9. A third number, such as a height,
        // is ignored.
        if (value.size() >= 2 && value[0].is_number() && value[1].is_number()) {
            appendPosition(out, LatLng{value[1].get<double>(), value[0].get<double>()});
            return;
        }
        for (const Json& element : value)
            collectInto(element, depth + 1, out);
        return;
    }
    if (!value.is_object())
        return;
    const Json* lat = firstPresentValue(value, {"latitude", "Latitude", "lat", "Lat"});
    const Json* lon = firstPresentValue(value, {"longitude", "Longitude", "lon", "Lon", "lng", "Lng"});
    const std::optional<double> latitude = lat ? readJsonDouble(*lat) : std::nullopt;
    const std::optional<double> longitude = lon ? readJsonDouble(*lon) : std::nullopt;
    if (latitude && longitude)
        appendPosition(out, LatLng{*latitude, *longitude});
    const Json* lats = firstPresentValue(value, {"latitudes", "Latitudes"});
    const Json* lons = firstPresentValue(value, {"longitudes", "Longitudes"});
    if (lats && lons) {
        const QList<double> a = readJsonDoubles(*lats);
        const QList<double> b = readJsonDoubles(*lons);
        // Unreadable elements are left out of both lists, so unequal lengths mean the pairs no
        // longer line up, and the two lists are skipped as a whole.
        if (a.size() == b.size())
            for (qsizetype i = 0; i < a.size(); ++i)
                appendPosition(out, LatLng{a[i], b[i]});
    }
    // The search goes on even after coordinates were found above, and results are added in the
    // order of these keys, not in the order of the document.
    for (const char* key : {"coordinates", "Coordinates", "points", "Points", "polyline", "Polyline", "encodedPolyline",
             "EncodedPolyline", "geometry", "Geometry", "route", "Route", "path", "Path", "data", "Data", "value", "Value"}) {
        const auto found = value.find(key);
        if (found != value.end())
            collectInto(*found, depth + 1, out);
    }
}

bool allValid(const QList<LatLng>& points)
{
    for (const LatLng& p : points)
        if (!validPosition(p))
            return false;
    return true;
}

std::optional<Instant> readInstantText(const Json* value)
{
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = readJsonText(*value);
    if (!text)
        return std::nullopt;
    return Instant::parseIso(*text);
}

// The time of point j of n: its timestamp, else spread evenly from start to end.
Instant pointTime(const Instant& end, qsizetype j, const Instant& start, const QList<qint64>& timestamps, qsizetype n)
{
    // Timestamps win as far as they reach. Other points are spread by index: with start 08:00, end
    // 09:00 and n = 5, point 1 falls at 08:15 and point 4 at 09:00.
    if (j < timestamps.size())
        return eurowagEpochInstant(timestamps[j]);
    // A single point takes the start, which also keeps the division by n - 1 below away from zero.
    if (n <= 1)
        return start;
    const qint64 totalMs = (end.microsSinceEpoch() - start.microsSinceEpoch()) / 1000;
    const qint64 offsetMs = std::llround(double(j) * double(totalMs) / double(n - 1));
    return start.addMicros(offsetMs * 1000);
}

// Great-circle distance in kilometres; one degree of latitude comes to about 111.2 km.
double haversineKm6371(const LatLng& a, const LatLng& b)
{
    constexpr double radius = 6371.0088;
    const double toRad = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRad;
    const double dLon = (b.longitude - a.longitude) * toRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * toRad) * std::cos(b.latitude * toRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1, where asin would give NaN; the cap prevents
    // that.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

GpsHistoryPoint movingPoint(const Instant& happens, const LatLng& position)
{
    GpsHistoryPoint point;
    point.happens = happens;
    point.position = position;
    point.speed = 0;
    point.engine = true;
    point.ignition = true;
    // Tells the zero speed set above from a measured standstill. Engine and ignition stay on until
    // historyStopMarker switches them off in its copy.
    point.hasSpeed = false;
    return point;
}

QList<GpsHistoryPoint> readRouteTailSegment(const Json& segment, const Instant& now)
{
    const Json* latsValue = firstPresentValue(segment, {"latitudes", "Latitudes"});
    const Json* lonsValue = firstPresentValue(segment, {"longitudes", "Longitudes"});
    const Json* stampsValue = firstPresentValue(segment, {"timestamps", "Timestamps"});
    const QList<double> lats = latsValue ? readJsonDoubles(*latsValue) : QList<double>();
    const QList<double> lons = lonsValue ? readJsonDoubles(*lonsValue) : QList<double>();
    const QList<qint64> stamps = stampsValue ? readJsonInts(*stampsValue) : QList<qint64>();
    QList<LatLng> positions;
    // Parallel lists are taken without dropping repeats, so timestamp j keeps belonging to
    // position j. The polyline, and after it the general geometry keys, are tried only when the
    // lists are missing, empty or of unequal length.
    if (latsValue && !lats.isEmpty() && lats.size() == lons.size()) {
        positions.reserve(lats.size());
        for (qsizetype i = 0; i < lats.size(); ++i)
            positions.append(LatLng{lats[i], lons[i]});
    } else {
        if (const Json* polyline = firstPresentValue(segment, {"polyline", "Polyline"}))
            if (const std::optional<QString> text = readJsonText(*polyline))
                positions = decodeTripPolyline(*text);
        if (positions.isEmpty())
            if (const Json* geometry = firstPresentValue(segment,
                    {"points", "Points", "coordinates", "Coordinates", "geometry", "Geometry", "route", "Route"}))
                positions = collectCoordinates(*geometry);
    }
    if (positions.isEmpty())
        return {};
    // Without timestamps every point of the segment gets `now`; with just one, every point gets
    // that single time.
    const Instant start = stamps.isEmpty() ? now.toUtc() : eurowagEpochInstant(stamps.first());
    const Instant end = stamps.size() >= 2 ? eurowagEpochInstant(stamps.last()) : start;
    QList<GpsHistoryPoint> points;
    points.reserve(positions.size());
    double distance = 0;
    for (qsizetype j = 0; j < positions.size(); ++j) {
        if (j > 0)
            distance += haversineKm6371(positions[j - 1], positions[j]);
        GpsHistoryPoint point = movingPoint(pointTime(end, j, start, stamps, positions.size()), positions[j]);
        // Counted from zero within this segment; readEurowagRouteTail adds the distance of the
        // segments before it.
        point.cbKmmeter = distance;
        point.routeBreakBefore = j == 0;
        points.append(std::move(point));
    }
    return points;
}

bool hasValueUnder(const Json& object, std::initializer_list<const char*> keys)
{
    const Json* found = firstPresentValue(object, keys);
    return found && !found->is_null();
}

// The descent stops at an object that has both a start and an end, so objects nested inside a
// journey are not reported as further journeys. The pointers in `out` lead into the caller's JSON.
void findJourneys(const Json& value, int depth, QSet<const Json*>& visited, QList<const Json*>& out)
{
    if (depth >= 6)
        return;
    if (value.is_array()) {
        for (const Json& element : value)
            findJourneys(element, depth + 1, visited, out);
        return;
    }
    if (!value.is_object() || visited.contains(&value))
        return;
    visited.insert(&value);
    if (hasValueUnder(value, {"startDateTime", "StartDateTime", "startTime", "StartTime", "startedAt", "StartedAt"})
        && hasValueUnder(value, {"endDateTime", "EndDateTime", "endTime", "EndTime", "endedAt", "EndedAt"})) {
        out.append(&value);
        return;
    }
    for (const char* key : {"data", "Data", "trips", "Trips", "journeys", "Journeys", "items", "Items", "records", "Records",
             "days", "Days", "journeyHistory", "JourneyHistory"}) {
        const auto found = value.find(key);
        if (found != value.end())
            findJourneys(*found, depth + 1, visited, out);
    }
}

std::optional<LatLng> placePosition(const Json& place)
{
    if (place.empty())
        return std::nullopt;
    const Json* coordinatesValue = firstPresentValue(place, {"coordinates", "Coordinates", "gpsCoordinates", "GpsCoordinates"});
    const Json& coordinates = coordinatesValue ? asJsonMap(*coordinatesValue) : emptyJsonObject();
    // Each axis is looked up separately, first in the nested coordinates; the place's own field
    // serves when the nested one is absent or unreadable.
    const auto read = [&](std::initializer_list<const char*> keys) -> std::optional<double> {
        if (const Json* inner = firstPresentValue(coordinates, keys))
            if (auto v = readJsonDouble(*inner))
                return v;
        if (const Json* own = firstPresentValue(place, keys))
            return readJsonDouble(*own);
        return std::nullopt;
    };
    const std::optional<double> lat = read({"latitude", "Latitude", "lat", "Lat"});
    const std::optional<double> lon = read({"longitude", "Longitude", "lon", "Lon", "lng", "Lng"});
    if (!lat || !lon || !isValidCoordinate(*lat, *lon))
        return std::nullopt;
    return LatLng{*lat, *lon};
}

std::optional<QString> placeLabel(const Json& place)
{
    if (const Json* address = firstPresentValue(place, {"address", "Address"}))
        if (const Json* formatted = firstPresentValue(asJsonMap(*address), {"formattedAddress", "FormattedAddress"}))
            if (auto text = readJsonText(*formatted))
                return text;
    if (const Json* name = firstPresentValue(place, {"name", "Name"}))
        return readJsonText(*name);
    return std::nullopt;
}

QList<GpsHistoryPoint> readJourney(const Json& journey)
{
    const std::optional<Instant> start = readInstantText(
        firstPresentValue(journey, {"startDateTime", "StartDateTime", "startTime", "StartTime", "startedAt", "StartedAt"}));
    const std::optional<Instant> end = readInstantText(
        firstPresentValue(journey, {"endDateTime", "EndDateTime", "endTime", "EndTime", "endedAt", "EndedAt"}));
    if (!start || !end)
        return {};
    const Json* startPlaceValue = firstPresentValue(journey, {"placeStart", "PlaceStart", "startPlace", "StartPlace"});
    const Json* endPlaceValue = firstPresentValue(journey, {"placeEnd", "PlaceEnd", "endPlace", "EndPlace"});
    const Json& startPlace = startPlaceValue ? asJsonMap(*startPlaceValue) : emptyJsonObject();
    const Json& endPlace = endPlaceValue ? asJsonMap(*endPlaceValue) : emptyJsonObject();
    QList<LatLng> route;
    // Geometry under all of these keys is joined, not just the first found. appendPosition removes
    // the repeat where one piece begins at the place the previous one ended.
    for (const char* key : {"polylines", "Polylines", "polyline", "Polyline", "encodedPolyline", "EncodedPolyline", "route",
             "Route", "geometry", "Geometry", "path", "Path"}) {
        const auto found = journey.find(key);
        if (found != journey.end())
            for (const LatLng& p : collectCoordinates(*found))
                appendPosition(route, p);
    }
    const Json* metadataValue = firstPresentValue(journey, {"metadata", "Metadata"});
    const Json& metadata = metadataValue ? asJsonMap(*metadataValue) : emptyJsonObject();
    for (const char* key : {"polylines", "Polylines", "polyline", "Polyline", "route", "Route", "geometry", "Geometry"}) {
        const auto found = metadata.find(key);
        if (found != metadata.end())
            for (const LatLng& p : collectCoordinates(*found))
                appendPosition(route, p);
    }
    const bool fewPoints = route.size() < 2;
    // A lone position is thrown away in favour of the start and end places. Points made this way
    // are all flagged as breaks further down, as no driven line between them is known.
    if (fewPoints) {
        route.clear();
        if (auto p = placePosition(startPlace))
            route.append(*p);
        if (auto p = placePosition(endPlace))
            route.append(*p);
    }
    if (route.isEmpty())
        return {};
    const Json* driverValue = firstPresentValue(journey, {"driver", "Driver"});
    const Json& driver = driverValue ? asJsonMap(*driverValue) : emptyJsonObject();
    const std::optional<QString> driverName = driverValue && driverValue->is_object() ? joinDriverName(&driver) : std::nullopt;
    const Json* driverIdValue = firstPresentValue(driver, {"id", "Id"});
    const std::optional<QString> driverId = driverIdValue ? readJsonText(*driverIdValue) : std::nullopt;
    const Json* distanceValue = firstPresentValue(journey, {"distanceKm", "DistanceKm"});
    const Json* durationValue = firstPresentValue(journey, {"durationMin", "DurationMin"});
    const std::optional<double> distance = distanceValue ? readJsonDouble(*distanceValue) : std::nullopt;
    const std::optional<double> duration = durationValue ? readJsonDouble(*durationValue) : std::nullopt;
    double speed = 0;
    // The average over the whole journey goes on every point: 90 km in 60 minutes gives 90 km/h. A
    // zero duration is left out to avoid dividing by it, and hasSpeed stays false because nothing
    // was measured.
    if (distance && duration && *duration > 0) {
        speed = *distance / (*duration / 60.0);
        if (!std::isfinite(speed))
            speed = 0;
    }
    const std::optional<QString> startLabel = placeLabel(startPlace);
    const std::optional<QString> endLabel = placeLabel(endPlace);
    const qsizetype n = route.size();
    QList<GpsHistoryPoint> points;
    points.reserve(n);
    for (qsizetype j = 0; j < n; ++j) {
        GpsHistoryPoint point = movingPoint(pointTime(*end, j, *start, {}, n), route[j]);
        point.speed = speed;
        // Distance is shared out by index, not by the length between points: 90 km over 4 points
        // gives 0, 30, 60 and 90.
        if (distance)
            point.cbKmmeter = *distance * (n >= 2 ? double(j) / double(n - 1) : 0.0);
        point.driverId = driverId;
        point.driverName = driverName;
        if (j == 0)
            point.address = startLabel;
        else if (j == n - 1)
            point.address = endLabel;
        point.routeBreakBefore = j == 0 || fewPoints;
        points.append(std::move(point));
    }
    return points;
}

} // namespace

std::optional<double> readJsonDouble(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        // QString parses in the C locale, so "12.5" is accepted and "12,5" gives none.
        const double parsed = text.toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<qint64> readJsonInt(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The limit lies just inside the qint64 range, because converting a larger or non-finite
        // double is undefined behaviour. Fractions are cut toward zero: 12.9 gives 12 and -12.9
        // gives -12.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (!text.isEmpty() && ok)
            return parsed;
    }
    return std::nullopt;
}

namespace {

// The elements of a list that `read` can read, in order; nothing for a value that is no list.
template <typename T>
QList<T> readableJsonElements(const Json& value, std::optional<T> (*read)(const Json&))
{
    QList<T> out;
    if (!value.is_array())
        return out;
    out.reserve(qsizetype(value.size()));
    for (const Json& element : value)
        if (auto item = read(element))
            out.append(*item);
    return out;
}

} // namespace

QList<double> readJsonDoubles(const Json& value)
{
    return readableJsonElements(value, &readJsonDouble);
}

QList<qint64> readJsonInts(const Json& value)
{
    return readableJsonElements(value, &readJsonInt);
}

std::optional<QString> readJsonText(const Json& value)
{
    QString text;
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        text = QString::fromStdString(value.get<std::string>()).trimmed();
    else if (value.is_boolean())
        text = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = QString::fromStdString(value.dump()).trimmed();
    // Blank text and the word "null" count as missing, so callers can fall back to another key.
    // Numbers, lists and maps come back as their JSON text.
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

// For a map this returns the argument itself, so the reference lives only as long as the argument
// does; a temporary must not be passed when the result is kept.
const Json& asJsonMap(const Json& value)
{
    return value.is_object() ? value : emptyJsonObject();
}

// Presence of the key is enough: a null value is returned too and hides the later spellings. Code
// that wants to go past nulls asks for one key at a time, as buildEurowagTripPoints does.
const Json* firstPresentValue(const Json& map, std::initializer_list<const char*> keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char* key : keys) {
        const auto found = map.find(key);
        if (found != map.end())
            return &*found;
    }
    return nullptr;
}

// Null pointers, unreadable values, zeros and negatives are passed over, so a canOdometerStart of
// 0 lets gpsOdometerStart answer.
std::optional<double> firstPositiveNumber(std::initializer_list<const Json*> values)
{
    for (const Json* value : values)
        if (value)
            if (auto d = readJsonDouble(*value); d && *d > 0)
                return d;
    return std::nullopt;
}

// Takes a bare list, or a map with the list under "data" or "Data"; other shapes give an empty
// result, and elements that are no maps are left out. The pointers stay valid only while `value`
// lives unchanged.
QList<const Json*> readEurowagList(const Json& value)
{
    const Json* list = nullptr;
    if (value.is_array())
        list = &value;
    else if (value.is_object()) {
        const auto data = value.find("data");
        const auto bigData = value.find("Data");
        if (data != value.end() && data->is_array())
            list = &*data;
        else if (bigData != value.end() && bigData->is_array())
            list = &*bigData;
    }
    QList<const Json*> out;
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (const Json& element : *list)
        if (element.is_object())
            out.append(&element);
    return out;
}

std::optional<QString> joinDriverName(const Json* driver)
{
    if (!driver || !driver->is_object())
        return std::nullopt;
    QStringList parts;
    for (const char* key : {"name", "surname"}) {
        const auto found = driver->find(key);
        if (found != driver->end())
            if (auto text = readJsonText(*found))
                parts.append(*text);
    }
    // A driver map with neither name part yields an empty string; none is kept for a driver that
    // is missing or no map.
    return parts.join(u' ');
}

GpsHistoryPoint historyStopMarker(const GpsHistoryPoint& last)
{
    GpsHistoryPoint marker = last;
    // One millisecond later puts the marker behind its point in a time sort, and keeps
    // clipAndDeduplicate from treating it as a repeat of that point.
    marker.happens = last.happens.addMicros(1000);
    marker.engine = false;
    marker.ignition = false;
    return marker;
}

Instant eurowagEpochInstant(qint64 value)
{
    // Values above this limit are read as milliseconds, the rest as seconds, so 1700000000 and
    // 1700000000000 give the same instant.
    if (value > 100000000000LL)
        return Instant::fromUtcMicros(value * 1000);
    return Instant::fromUtcMicros(value * 1000000);
}

QList<LatLng> collectCoordinates(const Json& value)
{
    QList<LatLng> out;
    collectInto(value, 0, out);
    return out;
}

QList<LatLng> decodeTripPolyline(const QString& text)
{
    // An initial B is the version 1 header of a flexible polyline, so that form is tried first.
    // Text can also decode under the wrong format into nonsense, which is why a result is accepted
    // only when each of its coordinates is valid.
    if (text.startsWith(u'B')) {
        const QList<LatLng> flexible = decodeFlexiblePolyline(text);
        if (!flexible.isEmpty() && allValid(flexible))
            return flexible;
    }
    try {
        const QList<LatLng> encoded = decodeEncodedPolyline(text, 5);
        if (!encoded.isEmpty() && allValid(encoded))
            return encoded;
    } catch (const PolylineFormatError&) {
        // Not an encoded polyline: the flexible form is tried next.
    }
    const QList<LatLng> flexible = decodeFlexiblePolyline(text);
    if (!flexible.isEmpty() && allValid(flexible))
        return flexible;
    return {};
}

std::optional<EurowagTrip> readEurowagTrip(const Json& trip)
{
    if (!trip.is_object())
        return std::nullopt;
    const Json* startText = firstPresentValue(trip, {"startTimeRaw"});
    // The raw field is preferred; the plain one takes over when the raw one is absent, null or
    // blank.
    if (!startText || !readJsonText(*startText))
        startText = firstPresentValue(trip, {"startTime"});
    const Json* endText = firstPresentValue(trip, {"endTimeRaw"});
    if (!endText || !readJsonText(*endText))
        endText = firstPresentValue(trip, {"endTime"});
    const std::optional<Instant> start = readInstantText(startText);
    const std::optional<Instant> end = readInstantText(endText);
    if (!start || !end)
        return std::nullopt;
    EurowagTrip out;
    out.start = *start;
    out.end = *end;
    const auto place = [&](const char* key, std::optional<LatLng>& position, std::optional<QString>& name) {
        const Json* value = firstPresentValue(trip, {key});
        const Json& map = value ? asJsonMap(*value) : emptyJsonObject();
        const Json* lat = firstPresentValue(map, {"lat"});
        const Json* lon = firstPresentValue(map, {"lon"});
        const std::optional<double> la = lat ? readJsonDouble(*lat) : std::nullopt;
        const std::optional<double> lo = lon ? readJsonDouble(*lon) : std::nullopt;
        if (la && lo)
            position = LatLng{*la, *lo};
        if (const Json* n = firstPresentValue(map, {"name"}))
            name = readJsonText(*n);
    };
    place("placeStart", out.startPosition, out.startName);
    place("placeEnd", out.endPosition, out.endName);
    out.odometerStart = firstPositiveNumber({firstPresentValue(trip, {"canOdometerStart"}),
        firstPresentValue(trip, {"gpsOdometerStart"}), firstPresentValue(trip, {"odometerStart"})});
    out.odometerEnd = firstPositiveNumber({firstPresentValue(trip, {"canOdometerEnd"}),
        firstPresentValue(trip, {"gpsOdometerEnd"}), firstPresentValue(trip, {"odometerEnd"})});
    const std::optional<double> d = firstPositiveNumber({firstPresentValue(trip, {"canDistance"}),
        firstPresentValue(trip, {"gpsDistance"}), firstPresentValue(trip, {"distance"})});
    if (d) {
        // The distance may come in metres or kilometres, and the odometer pair decides: from 1000
        // to 1120 with d = 120300, the value 120.3 lies nearer to 120 than 120300 does, so 120.3
        // km is taken.
        if (out.odometerStart && out.odometerEnd && std::abs(*out.odometerEnd - *out.odometerStart) > 0) {
            const double difference = std::abs(*out.odometerEnd - *out.odometerStart);
            out.distanceKm = std::abs(*d / 1000 - difference) < std::abs(*d - difference) ? *d / 1000 : *d;
        } else {
            // Without a usable odometer pair the size decides: 12500 is read as metres and gives
            // 12.5 km, while 850 stays 850 km.
            out.distanceKm = *d >= 10000 ? *d / 1000 : *d;
        }
    }
    if (const Json* v = firstPresentValue(trip, {"totalConsumption"}))
        out.totalConsumption = readJsonDouble(*v);
    if (const Json* v = firstPresentValue(trip, {"consumption_liters_100km"}))
        out.consumptionPer100 = readJsonDouble(*v);
    const auto drivers = trip.find("drivers");
    // Only the first driver is read; a trip with several is credited to that one.
    if (drivers != trip.end() && drivers->is_array() && !drivers->empty() && (*drivers)[0].is_object()) {
        const Json& driver = (*drivers)[0];
        if (const Json* id = firstPresentValue(driver, {"id"}))
            out.driverId = readJsonText(*id);
        out.driverName = joinDriverName(&driver);
    }
    return out;
}

QList<GpsHistoryPoint> buildEurowagTripPoints(const Json& trip, const std::optional<QList<LatLng>>& givenRoute)
{
    const std::optional<EurowagTrip> parsed = readEurowagTrip(trip);
    if (!parsed)
        return {};
    const Json* metadataValue = firstPresentValue(trip, {"metadata"});
    const Json& metadata = metadataValue ? asJsonMap(*metadataValue) : emptyJsonObject();
    QList<LatLng> route;
    if (givenRoute) {
        route = *givenRoute;
    } else {
        const Json* geometry = nullptr;
        // Keys are tried singly so that a null under one does not hide the next, with metadata
        // ahead of the trip itself. The first value that is not null is final, even if no
        // coordinates come out of it.
        for (const auto& [map, key] : {std::pair{&metadata, "polyline"}, std::pair{&metadata, "route"},
                 std::pair{&metadata, "geometry"}, std::pair{&trip, "polyline"}, std::pair{&trip, "route"},
                 std::pair{&trip, "geometry"}}) {
            const Json* candidate = firstPresentValue(*map, {key});
            if (candidate && !candidate->is_null()) {
                geometry = candidate;
                break;
            }
        }
        if (geometry)
            route = collectCoordinates(*geometry);
    }
    // Taken before the places are filled in below, so a line made just of the two places still
    // counts as having few points. tripNeedsRoute relies on the break flags that follow from this.
    const bool fewPoints = route.size() < 2;
    QList<qint64> timestamps;
    for (const auto& [map, key] : {std::pair{&metadata, "polyline_timestamps"}, std::pair{&metadata, "polylineTimestamps"},
             std::pair{&trip, "polyline_timestamps"}, std::pair{&trip, "polylineTimestamps"}}) {
        const Json* candidate = firstPresentValue(*map, {key});
        if (candidate && !candidate->is_null()) {
            timestamps = readJsonInts(*candidate);
            break;
        }
    }
    if (route.isEmpty()) {
        if (parsed->startPosition)
            route.append(*parsed->startPosition);
        if (parsed->endPosition)
            route.append(*parsed->endPosition);
    }
    if (route.isEmpty())
        return {};
    const qsizetype n = route.size();
    QList<GpsHistoryPoint> points;
    points.reserve(n);
    for (qsizetype j = 0; j < n; ++j) {
        const double f = n > 1 ? double(j) / double(n - 1) : 0.0;
        GpsHistoryPoint point = movingPoint(pointTime(parsed->end, j, parsed->start, timestamps, n), route[j]);
        // Values rise evenly by index: an odometer from 1000 to 1120 over 5 points gives 1000,
        // 1030, 1060, 1090 and 1120. Without both readings the trip's distance is counted up from
        // zero instead.
        if (parsed->odometerStart && parsed->odometerEnd)
            point.cbKmmeter = *parsed->odometerStart + (*parsed->odometerEnd - *parsed->odometerStart) * f;
        else if (parsed->distanceKm)
            point.cbKmmeter = *parsed->distanceKm * f;
        if (parsed->totalConsumption)
            point.totalFuelLiters = *parsed->totalConsumption * f;
        point.consumptionLPer100 = parsed->consumptionPer100;
        point.driverId = parsed->driverId;
        point.driverName = parsed->driverName;
        point.address = j == 0 ? parsed->startName : parsed->endName;
        point.routeBreakBefore = j == 0 || fewPoints;
        points.append(std::move(point));
    }
    return points;
}

QList<GpsHistoryPoint> readEurowagRouteTail(const Json& answer, const Instant& now)
{
    const Json* m = &asJsonMap(answer);
    // A non-empty map under "data" becomes the place to look; otherwise the answer itself is
    // searched.
    if (const Json* data = firstPresentValue(*m, {"data", "Data"}); data && !asJsonMap(*data).empty())
        m = &asJsonMap(*data);
    const Json* segmentsValue = firstPresentValue(*m,
        {"routeTails", "RouteTails", "routeTail", "RouteTail", "segments", "Segments", "items", "Items"});
    if (!segmentsValue && answer.is_array())
        segmentsValue = &answer;
    QList<const Json*> segments = segmentsValue ? readEurowagList(*segmentsValue) : QList<const Json*>();
    // With no segment list, a map that carries the line directly is treated as a single segment.
    if (segments.isEmpty()
        && hasValueUnder(*m, {"latitudes", "Latitudes", "longitudes", "Longitudes", "polyline", "Polyline", "points", "Points",
               "coordinates", "Coordinates"}))
        segments.append(m);
    QList<GpsHistoryPoint> points;
    double offset = 0;
    for (qsizetype s = 0; s < segments.size(); ++s) {
        QList<GpsHistoryPoint> segment = readRouteTailSegment(*segments[s], now);
        // Every segment counts from zero, so the distance reached so far is added: after a segment
        // of 12 km, one of 5 km runs from 12 to 17.
        if (s > 0)
            for (GpsHistoryPoint& p : segment)
                if (p.cbKmmeter)
                    *p.cbKmmeter += offset;
        if (!segment.isEmpty() && segment.last().cbKmmeter)
            offset = *segment.last().cbKmmeter;
        const bool last = s == segments.size() - 1;
        points.append(segment);
        if (!last && !segment.isEmpty())
            points.append(historyStopMarker(segment.last()));
    }
    return points;
}

QList<GpsHistoryPoint> readEurowagHistoryDay(const Json& answer)
{
    QSet<const Json*> visited;
    QList<const Json*> journeys;
    findJourneys(answer, 0, visited, journeys);
    QList<GpsHistoryPoint> points;
    for (qsizetype i = 0; i < journeys.size(); ++i) {
        QList<GpsHistoryPoint> journey = readJourney(*journeys[i]);
        if (journey.isEmpty())
            continue;
        // The marker is copied before the journey is moved into the list, after which
        // journey.last() must not be read.
        std::optional<GpsHistoryPoint> marker;
        if (i < journeys.size() - 1)
            marker = historyStopMarker(journey.last());
        points.append(std::move(journey));
        if (marker)
            points.append(std::move(*marker));
    }
    return points;
}

} // namespace quorvane
