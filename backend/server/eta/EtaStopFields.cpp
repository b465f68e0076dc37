/*
 * Reads stops and lines from stored JSON into typed values, and cuts out the planned leg that
 * leads to a stop. The small readers number, textOf and stopValue settle type and key spelling,
 * and the others build on them. Unusable input comes back as nullopt, an empty string or an empty
 * line, so callers test for emptiness. The functions share no state and can be called in any
 * order.
 */
#include "eta/EtaStopFields.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

// The pair is latitude first, then longitude; further elements, such as a height, are ignored.
std::optional<Point> pointOf(const Json &pair)
{
    if (!pair.is_array() || pair.size() < 2)
        return std::nullopt;
    const auto lat = number(pair[0]);
    const auto lng = number(pair[1]);
    // The finiteness test is needed beside the ranges, because a comparison with NaN is false and
    // would let it through.
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng) || std::abs(*lat) > 90 || std::abs(*lng) > 180)
        return std::nullopt;
    return Point{*lat, *lng};
}

} // namespace

double distanceMeters(Point a, Point b)
{
    return haversineMeters(GeoPoint{a.lat, a.lng}, GeoPoint{b.lat, b.lng});
}

// Nothing is converted: the string "48.1" gives nullopt just as null or true does.
std::optional<double> number(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

std::vector<Point> polylineOf(const Json &value)
{
    std::vector<Point> line;
    if (!value.is_array())
        return line;
    for (const Json &pair : value) {
        const auto point = pointOf(pair);
        // One bad pair drops the whole line, since joining its neighbours would invent a stretch
        // of road.
        if (!point)
            return {};
        line.push_back(*point);
    }
    return line.size() > 1 ? line : std::vector<Point>{};
}

std::optional<Point> stopPoint(const Json &stop)
{
    const auto lat = stop.is_object() && stop.contains("lat") ? number(stop["lat"]) : std::nullopt;
    const auto lng = stop.is_object() && stop.contains("lng") ? number(stop["lng"]) : std::nullopt;
    if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180)
        return std::nullopt;
    return Point{*lat, *lng};
}

std::vector<Point> plannedLegTo(const Json &activities, const Json &plannedRoute, int index)
{
    // The sign is checked before the cast, as a negative index would become a huge size_t.
    if (!activities.is_array() || index <= 0 || size_t(index) >= activities.size())
        return {};
    const Json &previous = activities[size_t(index - 1)];
    std::vector<Point> leg = polylineOf(stopValue(previous, "routePointsToNext", "route_points_to_next"));
    if (!leg.empty())
        return leg;
    const std::vector<Point> route = polylineOf(plannedRoute);
    const std::optional<Point> from = stopPoint(previous);
    const std::optional<Point> to = stopPoint(activities[size_t(index)]);
    if (route.empty() || !from || !to)
        return {};
    // Index of the route point closest to the stop, looking from `first` onwards; on a tie the
    // earlier one wins.
    const auto nearest = [&route](Point stop, size_t first) {
        size_t at = first;
        for (size_t i = first; i < route.size(); ++i)
            if (distanceMeters(route[i], stop) < distanceMeters(route[at], stop))
                at = i;
        return at;
    };
    constexpr double kStopReachMeters = 1500;
    const size_t start = nearest(*from, 0);
    // Searching from `start` keeps the leg in driving order, even where the route passes near the
    // second stop before it reaches the first.
    const size_t end = nearest(*to, start);
    if (distanceMeters(route[start], *from) > kStopReachMeters || distanceMeters(route[end], *to) > kStopReachMeters)
        return {};
    leg.push_back(*from);
    // The end iterator is exclusive, hence the + 1: start 4 and end 9 take six route points, which
    // makes a leg of eight with the two stops.
    leg.insert(leg.end(), route.begin() + qsizetype(start), route.begin() + qsizetype(end) + 1);
    leg.push_back(*to);
    return leg;
}

QString textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>()).trimmed();
    // Integers are accepted as their digits; fractions, booleans and null give an empty string.
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    return {};
}

std::optional<qint64> stopInstantMs(const QString &text, const QString &zone)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // Qt marks text without an offset as local time, meaning the server's. Only its date and clock
    // reading are kept and placed in the stop's zone: 08:00 with Europe/Berlin in summer is 06:00
    // UTC. Text ending in Z or an offset skips this.
    if (at.timeSpec() == Qt::LocalTime) {
        const QTimeZone tz(zone.toUtf8());
        at = tz.isValid() ? QDateTime(at.date(), at.time(), tz) : QDateTime(at.date(), at.time(), Qt::UTC);
    }
    return at.toMSecsSinceEpoch();
}

StopDue stopDueMs(const Json &stop, const QString &zone)
{
    if (stopText(stop, "timeType", "time_type") == QLatin1String("none"))
        return {};
    StopDue due{stopInstantMs(textOf(stop, "dateTime"), zone), stopInstantMs(textOf(stop, "slotEndTime"), zone)};
    // A window that ends at or before the deadline adds nothing: 08:00 to 08:00 leaves just the
    // deadline, 08:00 to 12:00 keeps both. A window end without a deadline stays.
    if (due.windowEndMs && due.deadlineMs && *due.windowEndMs <= *due.deadlineMs)
        due.windowEndMs.reset();
    return due;
}

// The stored key wins, but a blank value there counts as absent, because textOf trims it to
// nothing.
QString stopText(const Json &stop, const char *camelKey, const char *storedKey)
{
    const QString stored = textOf(stop, storedKey);
    return stored.isEmpty() ? textOf(stop, camelKey) : stored;
}
Json stopValue(const Json &stop, const char *camelKey, const char *storedKey)
{
    if (!stop.is_object())
        return Json();
    // A stored null falls through to the camel-case key. With neither present the result is a JSON
    // null, which polylineOf reads as no line.
    const auto stored = stop.find(storedKey);
    if (stored != stop.end() && !stored->is_null())
        return *stored;
    return stop.value(camelKey, Json());
}

Polyline toPolyline(const std::vector<Point> &line)
{
    Polyline points;
    points.reserve(line.size());
    for (const Point &point : line)
        points.push_back({point.lat, point.lng});
    return points;
}

std::vector<Point> fromPolyline(const Polyline &line)
{
    std::vector<Point> points;
    points.reserve(line.size());
    for (const GeoPoint &point : line)
        points.push_back({point.lat, point.lng});
    return points;
}

} // namespace quorvane::backend::eta
