/*
 * Works out how long and how far a truck still has to drive to a stop, in one of three independent
 * ways. ptvRoute and tomTomRoute each build a query, send it through httpGet and check the JSON
 * before they fill a RouteAnswer; a missing setting, a status other than 200 or an unusable figure
 * ends in nullopt, so a caller can turn to another source. plannedRoute needs no network and has
 * no empty result: it measures along a stored line, or straight to the stop. The source field
 * records which way gave the figures.
 */
#include "eta/EtaRoutes.h"

#include "eta/EtaHttp.h"
#include "gps/GpsProviderVehicles.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

// 70 km/h is about 19.44 m/s, so 70 km of planned route counts as 3600 seconds.
constexpr double kFallbackSpeedKmh = 70.0;

} // namespace

std::optional<RouteAnswer> ptvRoute(Point from, Point to, const EtaSettings &settings)
{
    if (settings.ptvHost.isEmpty() || settings.ptvKey.isEmpty())
        return std::nullopt;
    QUrl url = providerUrl(settings.ptvHost, QStringLiteral("/routing/v1/routes"));
    QUrlQuery query;
    // addQueryItem appends, so the repeated "waypoints" key keeps both points, the truck first and
    // the stop second. Six decimals resolve about 0.1 m.
    query.addQueryItem(QStringLiteral("waypoints"), QStringLiteral("%1,%2").arg(from.lat, 0, 'f', 6).arg(from.lng, 0, 'f', 6));
    query.addQueryItem(QStringLiteral("waypoints"), QStringLiteral("%1,%2").arg(to.lat, 0, 'f', 6).arg(to.lng, 0, 'f', 6));
    query.addQueryItem(QStringLiteral("profile"), QStringLiteral("EUR_TRUCK_40T"));
    url.setQuery(query);
    const RelayHttpResult result = httpGet(url, {{"ApiKey", settings.ptvKey}}, settings.routingTimeout);
    if (result.status != 200)
        return std::nullopt;
    // With exceptions turned off, a malformed body becomes a discarded value, which is_object()
    // then turns away. The contains() checks must come before the lookups, as operator[] on a
    // const object may not be given an absent key.
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("distance") || !answer.contains("travelTime"))
        return std::nullopt;
    const auto meters = number(answer["distance"]);
    const auto seconds = number(answer["travelTime"]);
    if (!meters || !seconds || *meters < 0 || *seconds < 0)
        return std::nullopt;
    // The casts cut fractions off: 1234.9 seconds are stored as 1234. plannedRoute rounds instead.
    RouteAnswer route{qint64(*seconds), qint64(*meters), std::nullopt, QStringLiteral("ptv")};
    // A missing or negative delay leaves the field empty, which is not the same as a delay of 0,
    // and does not spoil the rest of the answer.
    if (answer.contains("trafficDelay"))
        if (const auto delay = number(answer["trafficDelay"]); delay && *delay >= 0)
            route.trafficDelaySeconds = qint64(*delay);
    return route;
}

std::optional<RouteAnswer> tomTomRoute(Point from, Point to, const EtaSettings &settings)
{
    if (settings.tomTomHost.isEmpty() || settings.tomTomKey.isEmpty())
        return std::nullopt;
    // Here the two points are part of the path, as "lat,lng:lat,lng", and the key travels in the
    // query instead of a header.
    QUrl url = providerUrl(settings.tomTomHost, QStringLiteral("/routing/1/calculateRoute/%1,%2:%3,%4/json")
                                                 .arg(from.lat, 0, 'f', 6).arg(from.lng, 0, 'f', 6)
                                                 .arg(to.lat, 0, 'f', 6).arg(to.lng, 0, 'f', 6));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(settings.tomTomKey));
    query.addQueryItem(QStringLiteral("travelMode"), QStringLiteral("truck"));
    query.addQueryItem(QStringLiteral("traffic"), QStringLiteral("true"));
    url.setQuery(query);
    const RelayHttpResult result = httpGet(url, {}, settings.routingTimeout);
    if (result.status != 200)
        return std::nullopt;
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("routes") || !answer["routes"].is_array() || answer["routes"].empty())
        return std::nullopt;
    // An absent summary becomes an empty object, so the contains() checks below end in nullopt.
    // The const reference keeps the returned temporary alive.
    const Json &summary = answer["routes"][0].value("summary", Json::object());
    const auto meters = summary.contains("lengthInMeters") ? number(summary["lengthInMeters"]) : std::nullopt;
    const auto seconds = summary.contains("travelTimeInSeconds") ? number(summary["travelTimeInSeconds"]) : std::nullopt;
    if (!meters || !seconds || *meters < 0 || *seconds < 0)
        return std::nullopt;
    RouteAnswer route{qint64(*seconds), qint64(*meters), std::nullopt, QStringLiteral("tomtom")};
    if (summary.contains("trafficDelayInSeconds"))
        if (const auto delay = number(summary["trafficDelayInSeconds"]); delay && *delay >= 0)
            route.trafficDelaySeconds = qint64(*delay);
    return route;
}

RouteAnswer plannedRoute(Point from, Point to, const std::vector<Point> &line)
{
    double metres = distanceMeters(from, to);
    QString source = QStringLiteral("straight_line");
    if (line.size() > 1) {
        // The segment nearest to the truck, in a local flat projection.
        double best = std::numeric_limits<double>::infinity();
        size_t bestSegment = 0;
        Point bestPoint = line.front();
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const Point a = line[i];
            const Point b = line[i + 1];
            // A degree of longitude shrinks with the cosine of the latitude (half as long at 60
            // degrees), so both axes must be scaled alike before the projection below means
            // anything.
            const double kx = std::cos(a.lat * M_PI / 180.0);
            const double ax = 0, ay = 0;
            const double bx = (b.lng - a.lng) * kx, by = b.lat - a.lat;
            const double px = (from.lng - a.lng) * kx, py = from.lat - a.lat;
            const double length = bx * bx + by * by;
            // t is the share of the segment at which the truck's foot point lies, held to its two
            // ends. Two equal neighbouring points give length 0 and would divide by zero, hence t
            // = 0.
            const double t = length > 0 ? std::clamp(((px - ax) * bx + (py - ay) * by) / length, 0.0, 1.0) : 0.0;
            const Point onLine{a.lat + t * (b.lat - a.lat), a.lng + t * (b.lng - a.lng)};
            const double away = distanceMeters(from, onLine);
            if (away < best) {
                best = away;
                bestSegment = i;
                bestPoint = onLine;
            }
        }
        if (best <= kOffRouteMeters) {
            // Along the line to the point nearest the target.
            size_t last = line.size() - 1;
            double nearest = std::numeric_limits<double>::infinity();
            // The search starts at the segment's far end, so the way to the target never leads
            // back behind the truck. On a tie the earlier point stays.
            for (size_t i = bestSegment + 1; i < line.size(); ++i) {
                const double d = distanceMeters(line[i], to);
                if (d < nearest) {
                    nearest = d;
                    last = i;
                }
            }
            // The sum runs from the truck to the line, on to the next vertex, over the vertices up
            // to `last`, then to the target. With 50 + 200 + 1000 + 30 m that is 1280 m, or 66
            // seconds at the fallback speed.
            double along = best + distanceMeters(bestPoint, line[bestSegment + 1]);
            for (size_t i = bestSegment + 1; i < last; ++i)
                along += distanceMeters(line[i], line[i + 1]);
            metres = along + distanceMeters(line[last], to);
            source = QStringLiteral("planned_route");
        }
    }
    return RouteAnswer{qint64(std::llround(metres / (kFallbackSpeedKmh * 1000.0 / 3600.0))), qint64(std::llround(metres)),
                       std::nullopt, source};
}

} // namespace quorvane::backend::eta
