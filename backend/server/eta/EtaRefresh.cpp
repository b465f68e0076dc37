#include "eta/EtaRefresh.h"

#include "core/MemberGmail.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "eta/EtaPlan.h"
#include "functions/StopTimeZoneTable.h"
#include "gps/EurowagRelay.h"
#include "gps/GpsProviderAccounts.h"
#include "gps/GpsProviderVehicles.h"
#include "gps/format/RangeGpsAnswers.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <optional>
#include <vector>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

constexpr double kFallbackSpeedKmh = 70.0;

struct Point
{
    double lat = 0;
    double lng = 0;
};

double distanceMeters(Point a, Point b)
{
    constexpr double radius = 6371008.8;
    const double toRad = M_PI / 180.0;
    const double dLat = (b.lat - a.lat) * toRad;
    const double dLng = (b.lng - a.lng) * toRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.lat * toRad) * std::cos(b.lat * toRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<double> number(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

std::optional<Point> pointOf(const Json &pair)
{
    if (!pair.is_array() || pair.size() < 2)
        return std::nullopt;
    const auto lat = number(pair[0]);
    const auto lng = number(pair[1]);
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng) || std::abs(*lat) > 90 || std::abs(*lng) > 180)
        return std::nullopt;
    return Point{*lat, *lng};
}

std::vector<Point> polylineOf(const Json &value)
{
    std::vector<Point> line;
    if (!value.is_array())
        return line;
    for (const Json &pair : value) {
        const auto point = pointOf(pair);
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

QString textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>()).trimmed();
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    return {};
}

// A stop's time: with a zone or offset as written; without one, wall-clock time at the stop (its
// zone), else UTC.
std::optional<qint64> stopInstantMs(const QString &text, const QString &zone)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    if (at.timeSpec() == Qt::LocalTime) {
        const QTimeZone tz(zone.toUtf8());
        at = tz.isValid() ? QDateTime(at.date(), at.time(), tz) : QDateTime(at.date(), at.time(), Qt::UTC);
    }
    return at.toMSecsSinceEpoch();
}

// A stop's field under its key in the application's stored form (snake case: "time_zone") or, as
// some writers send it, in camel case ("timeZone").
QString stopText(const Json &stop, const char *camelKey, const char *storedKey)
{
    const QString stored = textOf(stop, storedKey);
    return stored.isEmpty() ? textOf(stop, camelKey) : stored;
}
Json stopValue(const Json &stop, const char *camelKey, const char *storedKey)
{
    if (!stop.is_object())
        return Json();
    const auto stored = stop.find(storedKey);
    if (stored != stop.end() && !stored->is_null())
        return *stored;
    return stop.value(camelKey, Json());
}

// Minutes as a number, or "H:MM".
std::optional<qint64> counterSeconds(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double minutes = value->get<double>();
        if (!std::isfinite(minutes) || minutes < 0)
            return std::nullopt;
        return qint64(minutes) * 60;
    }
    if (value->is_string()) {
        const QStringList parts = QString::fromStdString(value->get<std::string>()).trimmed().split(u':');
        bool hoursOk = false;
        bool minutesOk = false;
        if (parts.size() != 2)
            return std::nullopt;
        const qint64 hours = parts[0].toLongLong(&hoursOk);
        const qint64 minutes = parts[1].toLongLong(&minutesOk);
        if (!hoursOk || !minutesOk || hours < 0 || minutes < 0 || minutes > 59)
            return std::nullopt;
        return hours * 3600 + minutes * 60;
    }
    return std::nullopt;
}

std::optional<qint64> driverCounter(const Json &driver, std::initializer_list<const char *> keys)
{
    std::vector<const Json *> sources{&driver};
    if (const auto nested = driver.find("tachoCounters"); nested != driver.end() && nested->is_object())
        sources.push_back(&*nested);
    for (const Json *source : sources)
        for (const char *key : keys)
            if (const auto found = source->find(key); found != source->end())
                if (const auto seconds = counterSeconds(&*found))
                    return seconds;
    return std::nullopt;
}

struct VehiclePosition
{
    Point point;
    std::optional<DrivingCounters> counters;
    std::optional<qint64> atMs;
    bool stationary = false;
};

// RangeGPS writes a position's time as its UTC parts.
std::optional<qint64> rangeGpsInstantMs(const Json &position)
{
    const auto dateTime = position.find("dateTime");
    if (dateTime == position.end() || !dateTime->is_object())
        return std::nullopt;
    // A part missing or of another type reads as -1, which no date or time takes but the year.
    const RangeGpsClockParts parts = readRangeGpsClockParts(*dateTime);
    const auto part = [](const std::optional<qint64> &value) { return value ? int(*value) : -1; };
    const QDateTime at(QDate(part(parts.year), part(parts.month), part(parts.day)),
                       QTime(part(parts.hour), part(parts.minute), part(parts.seconds)), Qt::UTC);
    return at.isValid() ? std::optional(at.toMSecsSinceEpoch()) : std::nullopt;
}

// Standing: the ignition off (or not reported with the engine at 0 rpm) and no speed.
bool rangeGpsStationary(const Json &position)
{
    const QString ignition = textOf(position, "ignitionState").toUpper();
    const auto engine = position.contains("enginespeed") ? number(position["enginespeed"]) : std::nullopt;
    const bool off = ignition == QLatin1String("OFF") || (ignition.isEmpty() && engine && *engine == 0);
    const auto speed = position.contains("speed") ? number(position["speed"]) : std::nullopt;
    return off && speed && *speed == 0;
}

RelayHttpResult httpGet(const QUrl &url, const QList<std::pair<QByteArray, QByteArray>> &headers,
                        std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    EurowagSettings settings;
    settings.timeout = timeout;
    settings.maxAnswerBytes = 16 * 1024 * 1024;
    return relayExchange("GET", request, {}, settings);
}

// The vehicle's position at RangeGPS, with its driver's counters when reported.
std::optional<VehiclePosition> rangeGpsPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts)
{
    if (hosts.rangeGps.isEmpty() || !login.password)
        return std::nullopt;
    QUrl url = providerUrl(hosts.rangeGps, QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(login.username))
                                            + QStringLiteral("/positionsextended"));
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(*login.password)), QUrl::StrictMode);
    const RelayHttpResult result = httpGet(url, {}, hosts.timeout);
    if (result.status < 200 || result.status > 299)
        return std::nullopt;
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("positionList") || !answer["positionList"].is_array())
        return std::nullopt;
    for (const Json &position : answer["positionList"]) {
        const RangeGpsPositionPlace place = readRangeGpsPositionPlace(position, RangeGpsDeviceText::trimmedTextOrInteger);
        if (place.deviceId != vehicleId || !place.coordinateSent)
            continue;
        const std::optional<double> &lat = place.latitude;
        const std::optional<double> &lng = place.longitude;
        if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180)
            return std::nullopt;
        VehiclePosition found{{*lat, *lng}, std::nullopt, rangeGpsInstantMs(position), rangeGpsStationary(position)};
        if (const auto drivers = position.find("drivers"); drivers != position.end() && drivers->is_array()) {
            for (const Json &driver : *drivers) {
                if (!driver.is_object())
                    continue;
                const auto sinceBreak = driverCounter(driver, {"driveFromBreak", "drivingTimeFromBreak"});
                const auto daily = driverCounter(driver, {"dailyDrive", "dailyDrivingTime"});
                if (sinceBreak || daily) {
                    found.counters = DrivingCounters{sinceBreak.value_or(0), daily.value_or(0)};
                    break;
                }
            }
        }
        return found;
    }
    return std::nullopt;
}

// Another provider's last position of the vehicle, from the login's one positions request, with
// the first reporting driver's counters; none when it reports none (Eurowag reports no positions).
std::optional<VehiclePosition> providerPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts)
{
    const GpsProviderPositionsOutcome outcome = listGpsProviderPositions(login, hosts);
    if (outcome.error)
        return std::nullopt;
    for (const GpsProviderPosition &position : outcome.positions) {
        if (position.vehicleId != vehicleId)
            continue;
        VehiclePosition found{{position.lat, position.lng}, std::nullopt,
                              position.atMs > 0 ? std::optional(position.atMs) : std::nullopt, false};
        for (const GpsProviderDriverState &driver : position.drivers) {
            if (driver.drivingSinceBreakMinutes || driver.dailyDrivingMinutes) {
                found.counters = DrivingCounters{qint64(driver.drivingSinceBreakMinutes.value_or(0)) * 60,
                                                 qint64(driver.dailyDrivingMinutes.value_or(0)) * 60};
                break;
            }
        }
        return found;
    }
    return std::nullopt;
}

struct RouteAnswer
{
    qint64 seconds = 0;
    qint64 meters = 0;
    std::optional<qint64> trafficDelaySeconds;
    QString source;
};

std::optional<RouteAnswer> ptvRoute(Point from, Point to, const EtaSettings &settings)
{
    if (settings.ptvHost.isEmpty() || settings.ptvKey.isEmpty())
        return std::nullopt;
    QUrl url = providerUrl(settings.ptvHost, QStringLiteral("/routing/v1/routes"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("waypoints"), QStringLiteral("%1,%2").arg(from.lat, 0, 'f', 6).arg(from.lng, 0, 'f', 6));
    query.addQueryItem(QStringLiteral("waypoints"), QStringLiteral("%1,%2").arg(to.lat, 0, 'f', 6).arg(to.lng, 0, 'f', 6));
    query.addQueryItem(QStringLiteral("profile"), QStringLiteral("EUR_TRUCK_40T"));
    url.setQuery(query);
    const RelayHttpResult result = httpGet(url, {{"ApiKey", settings.ptvKey}}, settings.routingTimeout);
    if (result.status != 200)
        return std::nullopt;
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("distance") || !answer.contains("travelTime"))
        return std::nullopt;
    const auto meters = number(answer["distance"]);
    const auto seconds = number(answer["travelTime"]);
    if (!meters || !seconds || *meters < 0 || *seconds < 0)
        return std::nullopt;
    RouteAnswer route{qint64(*seconds), qint64(*meters), std::nullopt, QStringLiteral("ptv")};
    if (answer.contains("trafficDelay"))
        if (const auto delay = number(answer["trafficDelay"]); delay && *delay >= 0)
            route.trafficDelaySeconds = qint64(*delay);
    return route;
}

std::optional<RouteAnswer> tomTomRoute(Point from, Point to, const EtaSettings &settings)
{
    if (settings.tomTomHost.isEmpty() || settings.tomTomKey.isEmpty())
        return std::nullopt;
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

// A live reroute from the company's routing provider: the route's line from the truck to the
// target for the truck's profile. Throws when the provider fails or answers without a line.
Polyline rerouteLine(const QString &provider, const RerouteProfile &profile, GeoPoint destination, GeoPoint origin,
                     const EtaSettings &settings)
{
    const auto fail = [](const char *why) { throw std::runtime_error(why); };
    const auto coordinate = [](GeoPoint point) {
        return QStringLiteral("%1,%2").arg(point.lat, 0, 'f', 6).arg(point.lng, 0, 'f', 6);
    };
    Polyline line;
    if (settings.hereRouting) {
        if (settings.hereHost.isEmpty() || settings.hereKey.isEmpty())
            fail("no routing provider");
        QUrl url = providerUrl(settings.hereHost, QStringLiteral("/routes"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apiKey"), QString::fromLatin1(settings.hereKey));
        query.addQueryItem(QStringLiteral("transportMode"), QStringLiteral("truck"));
        query.addQueryItem(QStringLiteral("origin"), coordinate(origin));
        query.addQueryItem(QStringLiteral("destination"), coordinate(destination));
        query.addQueryItem(QStringLiteral("return"), QStringLiteral("polyline"));
        query.addQueryItem(QStringLiteral("truck[grossWeight]"), QString::number(profile.weightTonnes * 1000));
        query.addQueryItem(QStringLiteral("truck[weightPerAxle]"), QString::number(profile.maxAxleWeightTonnes * 1000));
        query.addQueryItem(QStringLiteral("truck[axleCount]"), QString::number(profile.axles));
        query.addQueryItem(QStringLiteral("truck[height]"), QString::number(profile.maxHeightCm));
        query.addQueryItem(QStringLiteral("truck[length]"), QString::number(profile.lengthCm));
        query.addQueryItem(QStringLiteral("truck[width]"), QString::number(profile.widthCm));
        url.setQuery(query);
        const RelayHttpResult result = httpGet(url, {}, settings.routingTimeout);
        if (result.status != 200)
            fail("the routing provider refused");
        const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
        const Json routes = answer.is_object() ? answer.value("routes", Json()) : Json();
        if (!routes.is_array() || routes.empty() || !routes[0].is_object() || !routes[0].value("sections", Json()).is_array())
            fail("the routing provider answered no route");
        // The sections' lines one after the other; a section's first point is the last one's end.
        for (const Json &section : routes[0]["sections"]) {
            const Json text = section.is_object() ? section.value("polyline", Json()) : Json();
            if (!text.is_string())
                fail("the routing provider answered no line");
            const Polyline piece = decodeFlexiblePolyline(QString::fromStdString(text.get<std::string>()));
            if (piece.empty())
                fail("the routing provider answered no line");
            const bool joined = !line.empty() && line.back().lat == piece.front().lat && line.back().lng == piece.front().lng;
            line.insert(line.end(), piece.begin() + (joined ? 1 : 0), piece.end());
        }
        return line;
    }
    if (provider == QLatin1String("tomtom")) {
        if (settings.tomTomHost.isEmpty() || settings.tomTomKey.isEmpty())
            fail("no routing provider");
        QUrl url = providerUrl(settings.tomTomHost, QStringLiteral("/routing/1/calculateRoute/%1:%2/json")
                                                     .arg(coordinate(origin), coordinate(destination)));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(settings.tomTomKey));
        query.addQueryItem(QStringLiteral("travelMode"), QStringLiteral("truck"));
        query.addQueryItem(QStringLiteral("traffic"), QStringLiteral("true"));
        query.addQueryItem(QStringLiteral("vehicleWeight"), QString::number(profile.weightTonnes * 1000));
        query.addQueryItem(QStringLiteral("vehicleAxleWeight"), QString::number(profile.maxAxleWeightTonnes * 1000));
        query.addQueryItem(QStringLiteral("vehicleNumberOfAxles"), QString::number(profile.axles));
        query.addQueryItem(QStringLiteral("vehicleHeight"), QString::number(profile.maxHeightCm / 100.0));
        query.addQueryItem(QStringLiteral("vehicleLength"), QString::number(profile.lengthCm / 100.0));
        query.addQueryItem(QStringLiteral("vehicleWidth"), QString::number(profile.widthCm / 100.0));
        url.setQuery(query);
        const RelayHttpResult result = httpGet(url, {}, settings.routingTimeout);
        if (result.status != 200)
            fail("the routing provider refused");
        const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
        const Json routes = answer.is_object() ? answer.value("routes", Json()) : Json();
        if (!routes.is_array() || routes.empty() || !routes[0].is_object() || !routes[0].value("legs", Json()).is_array())
            fail("the routing provider answered no route");
        for (const Json &leg : routes[0]["legs"])
            for (const Json &point : leg.value("points", Json::array())) {
                const auto lat = point.is_object() && point.contains("latitude") ? number(point["latitude"]) : std::nullopt;
                const auto lng = point.is_object() && point.contains("longitude") ? number(point["longitude"]) : std::nullopt;
                line.push_back({lat.value_or(NAN), lng.value_or(NAN)});
            }
        return line;
    }
    if (settings.ptvHost.isEmpty() || settings.ptvKey.isEmpty())
        fail("no routing provider");
    QUrl url = providerUrl(settings.ptvHost, QStringLiteral("/routing/v1/routes"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("waypoints"), coordinate(origin));
    query.addQueryItem(QStringLiteral("waypoints"), coordinate(destination));
    query.addQueryItem(QStringLiteral("profile"), profile.name);
    query.addQueryItem(QStringLiteral("results"), QStringLiteral("POLYLINE"));
    query.addQueryItem(QStringLiteral("vehicle[totalPermittedWeight]"), QString::number(profile.weightTonnes * 1000));
    query.addQueryItem(QStringLiteral("vehicle[numberOfAxles]"), QString::number(profile.axles));
    query.addQueryItem(QStringLiteral("vehicle[height]"), QString::number(profile.maxHeightCm));
    query.addQueryItem(QStringLiteral("vehicle[length]"), QString::number(profile.lengthCm));
    query.addQueryItem(QStringLiteral("vehicle[width]"), QString::number(profile.widthCm));
    url.setQuery(query);
    const RelayHttpResult result = httpGet(url, {{"ApiKey", settings.ptvKey}}, settings.routingTimeout);
    if (result.status != 200)
        fail("the routing provider refused");
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    // The line comes as GeoJSON text: [longitude, latitude] pairs.
    const Json polyline = answer.is_object() && answer.value("polyline", Json()).is_string()
        ? Json::parse(answer["polyline"].get<std::string>(), nullptr, false) : Json();
    const Json coordinates = polyline.is_object() ? polyline.value("coordinates", Json()) : Json();
    if (!coordinates.is_array())
        fail("the routing provider answered no line");
    for (const Json &pair : coordinates) {
        const auto lng = pair.is_array() && pair.size() >= 2 ? number(pair[0]) : std::nullopt;
        const auto lat = pair.is_array() && pair.size() >= 2 ? number(pair[1]) : std::nullopt;
        line.push_back({lat.value_or(NAN), lng.value_or(NAN)});
    }
    return line;
}

RerouteTruck rerouteTruckOf(const Json &truck)
{
    const auto value = [&truck](const char *key) -> std::optional<double> {
        if (!truck.is_object())
            return std::nullopt;
        const auto found = truck.find(key);
        if (found == truck.end())
            return std::nullopt;
        if (found->is_number())
            return found->get<double>();
        bool ok = false;
        const double parsed = found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok) : 0;
        return ok ? std::optional(parsed) : std::nullopt;
    };
    const auto whole = [&value](const char *key) -> std::optional<int> {
        const auto found = value(key);
        return found && std::isfinite(*found) && *found > 0 && *found < 100000 ? std::optional(int(std::lround(*found))) : std::nullopt;
    };
    RerouteTruck fleet;
    fleet.vehicleProfile = textOf(truck, "vehicle_profile");
    fleet.totalPermittedWeightKg = value("total_permitted_weight_kg");
    fleet.maxAxleLoadKg = value("max_axle_load_kg");
    fleet.emptyWeightKg = value("empty_weight_kg");
    fleet.technicallyPermittedWeightKg = value("technically_permitted_weight_kg");
    fleet.axleCount = whole("axle_count");
    fleet.heightCm = whole("height_cm");
    fleet.lengthCm = whole("length_cm");
    fleet.widthCm = whole("width_cm");
    fleet.heightAboveFrontAxleCm = whole("height_above_front_axle_cm");
    fleet.emissionClass = textOf(truck, "emission_class");
    return fleet;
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

// The planned route from the truck's place on it to the target, or the straight line when the
// truck is off it (or there is none), driven at 70 km/h.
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
            const double kx = std::cos(a.lat * M_PI / 180.0);
            const double ax = 0, ay = 0;
            const double bx = (b.lng - a.lng) * kx, by = b.lat - a.lat;
            const double px = (from.lng - a.lng) * kx, py = from.lat - a.lat;
            const double length = bx * bx + by * by;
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
            for (size_t i = bestSegment + 1; i < line.size(); ++i) {
                const double d = distanceMeters(line[i], to);
                if (d < nearest) {
                    nearest = d;
                    last = i;
                }
            }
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

struct TripRow
{
    QString companyId;
    QString tripNumber;
    QString truckId;
    QString status;
    QString truckPlate;
    QString routingProvider;
    Json activities;
    Json plannedRoute;
    Json settings;
    Json truck;
};

std::optional<TripRow> loadTrip(CallerTransaction &tx, const QString &tripId)
{
    PgParams p;
    const PgResult row = tx.exec(
        "select t.company_id::text, t.trip_number, coalesce(t.truck_id::text, ''), t.status, coalesce(k.plate_number, ''), "
        "coalesce(s.routing_provider, 'ptv'), t.activities::text, coalesce(t.planned_route_polyline, 'null'::jsonb)::text, "
        "coalesce(t.predictive_eta_settings, 'null'::jsonb)::text, "
        "json_build_object('vehicle_profile', k.vehicle_profile, 'total_permitted_weight_kg', k.total_permitted_weight_kg, "
        "'max_axle_load_kg', k.max_axle_load_kg, 'empty_weight_kg', k.empty_weight_kg, "
        "'technically_permitted_weight_kg', k.technically_permitted_weight_kg, 'axle_count', k.axle_count, "
        "'height_cm', k.height_cm, 'length_cm', k.length_cm, 'width_cm', k.width_cm, "
        "'height_above_front_axle_cm', k.height_above_front_axle_cm, 'emission_class', k.emission_class)::text "
        "from public.trips t left join public.trucks k on k.id = t.truck_id "
        "left join public.company_settings s on s.company_id = t.company_id where t.id = " + p.add(tripId) + "::uuid",
        p);
    if (row.rows() == 0)
        return std::nullopt;
    const auto parse = [&row](int column) {
        const QByteArray text = row.bytes(0, column);
        return Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    };
    return TripRow{row.text(0, 0), row.text(0, 1), row.text(0, 2), row.text(0, 3), row.text(0, 4), row.text(0, 5),
                   parse(6), parse(7), parse(8), parse(9)};
}

// "<plate> on WO <number> is predicted <n> min late", in English then Bulgarian, with the stop, the
// predicted arrival and the deadline on the stop's clock.
OutgoingMail lateArrivalMail(const TripRow &trip, const QString &address, qint64 arrivalMs, std::optional<qint64> deadlineMs,
                             const QString &zone, std::optional<qint64> marginSeconds)
{
    const QString truck = trip.truckPlate.trimmed().isEmpty() ? QStringLiteral("truck") : oneMailLine(trip.truckPlate);
    const QString truckBg = trip.truckPlate.trimmed().isEmpty() ? QStringLiteral("камион") : oneMailLine(trip.truckPlate);
    const QString number = oneMailLine(trip.tripNumber);
    const QString stop = address.trimmed().isEmpty() ? QString() : oneMailLine(address);
    const qint64 minutes = marginSeconds ? (std::abs(*marginSeconds) + 59) / 60 : 0;
    const QString lateness = minutes > 0 ? QStringLiteral("is predicted %1 min late").arg(minutes) : QStringLiteral("is predicted late");
    const QString latenessBg =
        minutes > 0 ? QStringLiteral("се очаква да закъснее с %1 мин").arg(minutes) : QStringLiteral("се очаква да закъснее");
    const QTimeZone stopZone(zone.toUtf8());
    const auto at = [&stopZone, &zone](qint64 ms) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        return stopZone.isValid() ? utc.toTimeZone(stopZone).toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + zone
                                  : utc.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    };
    QString english = QStringLiteral("%1 on WO %2 %3").arg(truck, number, lateness);
    QString bulgarian = QStringLiteral("%1 по РЗ %2 %3").arg(truckBg, number, latenessBg);
    OutgoingMail mail;
    mail.subject = english + QStringLiteral(" / ") + bulgarian;
    if (!stop.isEmpty()) {
        english += QStringLiteral(" for ") + stop;
        bulgarian += QStringLiteral(" за ") + stop;
    }
    QString times = QStringLiteral("ETA ") + at(arrivalMs);
    QString timesBg = QStringLiteral("Очаквано пристигане ") + at(arrivalMs);
    if (deadlineMs) {
        times += QStringLiteral(", deadline ") + at(*deadlineMs);
        timesBg += QStringLiteral(", краен срок ") + at(*deadlineMs);
    }
    mail.htmlBody = QStringLiteral("<!DOCTYPE html><html><body><p>%1.<br>%2</p><p>%3.<br>%4</p></body></html>")
                        .arg(english.toHtmlEscaped(), times.toHtmlEscaped(), bulgarian.toHtmlEscaped(), timesBg.toHtmlEscaped());
    return mail;
}

bool isMonitored(const TripRow &trip, const QString &stopType)
{
    if (!trip.settings.is_object() || trip.settings.value("enabled", false) != true)
        return false;
    QStringList types{QStringLiteral("unloading")};
    if (const auto listed = trip.settings.find("monitoredActivityTypes"); listed != trip.settings.end() && listed->is_array()) {
        types.clear();
        for (const Json &type : *listed)
            if (type.is_string())
                types.append(QString::fromStdString(type.get<std::string>()));
    }
    return types.contains(stopType);
}

bool isDone(const Json &stop)
{
    return stop.is_object() && (stop.value("isCompleted", false) == true || stop.value("is_completed", false) == true);
}

void resolveAlert(CallerTransaction &tx, const EtaTarget &target, const QString &now, EtaRunStats &stats)
{
    PgParams p;
    const PgResult resolved = tx.exec(
        "update public.gps_eta_late_alerts set status = 'resolved', resolved_at = " + p.add(now) + "::timestamptz "
        "where trip_id = " + p.add(target.tripId) + "::uuid and truck_id = " + p.add(target.truckId) +
        "::uuid and target_activity_index = " + p.add(QByteArray::number(target.activityIndex)) + "::integer and status = 'active' "
        "returning id",
        p);
    stats.alertsResolved += resolved.rows();
}

QString targetKey(const EtaTarget &target)
{
    return target.companyId + u'|' + target.truckId + u'|' + target.tripId + u'|' + QString::number(target.activityIndex);
}

} // namespace

nlohmann::json EtaRunStats::toJson() const
{
    Json skipped = Json::object();
    for (const auto &[reason, count] : skippedReasons)
        skipped[reason] = count;
    return Json{{"predictionsUpdated", predictionsUpdated}, {"alertsRaised", alertsRaised},
                {"alertsResolved", alertsResolved}, {"emailed", emailed}, {"emailFailed", emailFailed},
                {"skippedReasons", skipped}};
}

EtaRefresher::EtaRefresher(ServerServices &services, EtaSettings settings)
    : m_services(services)
    , m_settings(std::move(settings))
    , m_reroutes(std::make_unique<LiveRerouteService>([&services] { return services.clock().nowMs(); }))
    , m_rerouteThreads(std::make_unique<QThreadPool>())
{
    m_rerouteThreads->setMaxThreadCount(kRerouteThreads);
}

EtaRefresher::~EtaRefresher()
{
    m_rerouteThreads->waitForDone();
}

std::shared_ptr<EtaRefresher::MonitorSlot> EtaRefresher::monitorSlot(const EtaTarget &target, qint64 nowMs) const
{
    std::lock_guard lock(m_monitorsMutex);
    // A truck not followed for an hour starts again.
    std::erase_if(m_monitors, [nowMs](const auto &entry) {
        std::unique_lock busy(entry.second->mutex, std::try_to_lock);
        return busy.owns_lock() && nowMs - entry.second->monitor.lastSeenMs() > kForgetMonitorMs;
    });
    // One monitor per target: a truck followed towards two stops (a screen's next stop and the
    // monitored one) keeps each leg's deviation count apart.
    auto &entry = m_monitors[targetKey(target)];
    if (!entry)
        entry = std::make_shared<MonitorSlot>();
    return entry;
}

LiveRouteState EtaRefresher::updateMonitor(MonitorSlot &slot, const EtaTarget &target) const
{
    const EtaSettings &settings = m_settings;
    const RerouteSource source = [&settings, provider = slot.routingProvider](const RerouteProfile &profile, GeoPoint to,
                                                                             GeoPoint from) {
        return rerouteLine(provider, profile, to, from, settings);
    };
    QThreadPool *threads = m_rerouteThreads.get();
    const RerouteRunner runner = [this, threads, target](std::function<void()> job) {
        threads->start([this, target, job = std::move(job)] {
            job();
            rerouteEnded(target);
        });
    };
    return slot.monitor.update(*slot.lastSample, *m_reroutes, source, runner);
}

EtaRefresher::FollowedRoute EtaRefresher::followLiveRoute(const EtaTarget &target, const LiveRouteSample &sample,
                                                          const QString &routingProvider) const
{
    const std::shared_ptr<MonitorSlot> slot = monitorSlot(target, sample.nowMs);
    std::unique_lock storing(slot->storing);
    std::lock_guard busy(slot->mutex);
    slot->lastSample = sample;
    slot->routingProvider = routingProvider;
    return {updateMonitor(*slot, target), std::move(storing)};
}

void EtaRefresher::rerouteEnded(const EtaTarget &target) const
{
    std::shared_ptr<MonitorSlot> slot;
    {
        std::lock_guard lock(m_monitorsMutex);
        const auto found = m_monitors.find(targetKey(target));
        if (found == m_monitors.end())
            return;
        slot = found->second;
    }
    try {
        // After the sample that started the reroute has stored its own state.
        std::unique_lock storing(slot->storing);
        LiveRouteState live;
        {
            std::lock_guard busy(slot->mutex);
            if (!slot->lastSample)
                return;
            live = updateMonitor(*slot, target);
        }
        PgConnection connection(m_services.appConnInfo());
        keepLiveRoute(connection, target, live);
    } catch (const std::exception &error) {
        qWarning().noquote() << "eta: the live route after a reroute was not stored:" << error.what();
    }
}

void EtaRefresher::keepLiveRoute(PgConnection &connection, const EtaTarget &target, const LiveRouteState &live) const
{
    Json remaining = Json::array();
    for (const GeoPoint &point : thinnedRoute(*live.remainingRoute))
        remaining.push_back(Json::array({point.lat, point.lng}));
    const Json followed{{"liveRouteStatus", liveRouteStatusText(live.status)}, {"isLiveRerouted", live.isLiveRerouted},
                        {"remainingRoutePoints", live.remainingRoute->size()}};
    CallerTransaction writing(connection, serviceRoleCaller(), m_services.transactionSettings());
    PgParams p;
    writing.execAndCommit(
        "update public.gps_eta_predictions set details = coalesce(details, '{}'::jsonb) || " +
            p.add(QByteArray::fromStdString(followed.dump())) + "::jsonb, remaining_route = " +
            (remaining.empty() ? p.addNull() : p.add(QByteArray::fromStdString(remaining.dump()))) +
            "::jsonb where trip_id = " + p.add(target.tripId) + "::uuid and truck_id = " + p.add(target.truckId) +
            "::uuid and target_activity_index = " + p.add(QByteArray::number(target.activityIndex)) + "::integer",
        p);
}

void EtaRefresher::refresh(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const
{
    const qint64 nowMs = m_services.clock().nowMs();
    const QString now = isoUtc(nowMs);
    // What the prediction is computed from, read in one transaction.
    CallerTransaction reading(connection, serviceRoleCaller(), m_services.transactionSettings());
    const std::optional<TripRow> trip = loadTrip(reading, target.tripId);
    if (!trip || trip->companyId != target.companyId || trip->truckId != target.truckId) {
        reading.rollback();
        stats.skip("work_order_not_found");
        return;
    }
    const Json stop = trip->activities.is_array() && target.activityIndex < int(trip->activities.size())
        ? trip->activities[size_t(target.activityIndex)] : Json();
    const QString stopType = textOf(stop, "type");
    const bool monitored = isMonitored(*trip, stopType);
    const bool finished = trip->status != QLatin1String("active") && trip->status != QLatin1String("in_progress");
    if (!stop.is_object() || isDone(stop) || finished) {
        resolveAlert(reading, target, now, stats);
        reading.commit();
        stats.skip(stop.is_object() ? "target_completed" : "target_not_found");
        return;
    }
    const std::optional<Point> stopAt = stopPoint(stop);
    if (!stopAt) {
        reading.commit();
        stats.skip("target_without_position");
        return;
    }
    QString zone = stopText(stop, "timeZone", "time_zone");
    bool zoneEstimated = false;
    if (zone.isEmpty() || !QTimeZone(zone.toUtf8()).isValid()) {
        zone.clear();
        if (const auto match = StopTimeZoneTable::lookup(stopAt->lat, stopAt->lng)) {
            zone = match->timeZone;
            zoneEstimated = true;
        }
    }
    const std::optional<qint64> deadline = stopInstantMs(textOf(stop, "dateTime"), zone);
    std::optional<qint64> windowEnd = stopInstantMs(textOf(stop, "slotEndTime"), zone);
    if (windowEnd && deadline && *windowEnd <= *deadline)
        windowEnd.reset();

    PgParams cached;
    const PgResult stored = reading.exec(
        "select (extract(epoch from computed_at) * 1000)::bigint, (extract(epoch from target_deadline_at) * 1000)::bigint "
        "from public.gps_eta_predictions where trip_id = " + cached.add(target.tripId) + "::uuid and truck_id = " +
        cached.add(target.truckId) + "::uuid and target_activity_index = " + cached.add(QByteArray::number(target.activityIndex)) +
        "::integer",
        cached);
    // Within 300 s of the stored prediction it is kept; the truck's live route is still followed
    // at every pass, so that leaving the leg is seen sample by sample.
    bool reused = false;
    if (stored.rows() > 0) {
        const qint64 computed = stored.toInt(0, 0);
        const std::optional<qint64> storedDeadline = stored.isNull(0, 1) ? std::nullopt : std::optional(stored.toInt(0, 1));
        reused = nowMs - computed < kReuseSeconds * 1000 && nowMs >= computed && storedDeadline == deadline;
    }

    PgParams linkParams;
    const PgResult link = reading.exec(
        "select l.provider_vehicle_id, a.id::text, a.provider from public.gps_truck_provider_links l "
        "join public.gps_geofence_accounts a on a.id = l.geofence_account_id and a.company_id = l.company_id "
        "where l.truck_id = " + linkParams.add(target.truckId) + "::uuid and l.company_id = " + linkParams.add(target.companyId) +
        "::uuid and l.is_active and a.is_active limit 1",
        linkParams);
    if (link.rows() == 0) {
        reading.commit();
        stats.skip(reused ? "reused_cached_prediction" : "no_gps_link");
        return;
    }
    const QString vehicleId = link.text(0, 0);
    const QString accountId = link.text(0, 1);
    const QString provider = link.text(0, 2);
    const std::optional<GpsProviderLogin> login = loadGpsProviderLogin(
        [&reading](const QByteArray &sql, const PgParams &bound) { return reading.exec(sql, bound); }, m_settings.key.get(),
        accountId, target.companyId, provider);
    reading.commit();

    // The outside calls, outside any transaction.
    std::optional<VehiclePosition> position;
    if (login && provider == QLatin1String("range_gps"))
        position = rangeGpsPosition(*login, vehicleId, m_settings.gps);
    else if (login)
        position = providerPosition(*login, vehicleId, m_settings.gps);
    if (!position) {
        stats.skip(reused ? "reused_cached_prediction" : "position_unavailable");
        return;
    }
    // The live route: the planned leg followed, or a reroute once the truck confirmedly left it.
    std::vector<Point> leg;
    if (target.activityIndex > 0)
        leg = polylineOf(stopValue(trip->activities[size_t(target.activityIndex - 1)], "routePointsToNext", "route_points_to_next"));
    if (leg.empty())
        leg = polylineOf(trip->plannedRoute);
    LiveRouteSample sample;
    sample.tripId = target.tripId;
    sample.targetIndex = target.activityIndex;
    sample.targetStopId = stopText(stop, "id", "stop_id");
    sample.target = GeoPoint{stopAt->lat, stopAt->lng};
    sample.plannedLeg = toPolyline(leg);
    sample.profile = rerouteProfileOf(rerouteTruckOf(trip->truck));
    sample.position = GeoPoint{position->point.lat, position->point.lng};
    sample.positionAtMs = position->atMs;
    sample.stationary = position->stationary;
    sample.nowMs = nowMs;
    FollowedRoute followed = followLiveRoute(target, sample, trip->routingProvider);
    const LiveRouteState &live = followed.state;
    if (reused) {
        keepLiveRoute(connection, target, live);
        stats.skip("reused_cached_prediction");
        return;
    }

    std::optional<RouteAnswer> route;
    if (trip->routingProvider == QLatin1String("tomtom"))
        route = tomTomRoute(position->point, *stopAt, m_settings);
    else
        route = ptvRoute(position->point, *stopAt, m_settings);
    if (!route) {
        // Without the provider's answer: along the live reroute when one is followed.
        route = plannedRoute(position->point, *stopAt, live.liveReroute ? fromPolyline(live.liveReroute->points) : leg);
        if (live.liveReroute && route->source == QLatin1String("planned_route"))
            route->source = QStringLiteral("live_reroute");
    }

    EtaInput input;
    input.nowMs = nowMs;
    input.routeSeconds = route->seconds;
    input.routeDistanceMeters = route->meters;
    input.trafficDelaySeconds = route->trafficDelaySeconds;
    input.counters = position->counters;
    input.deadlineMs = deadline;
    input.windowEndMs = windowEnd;
    input.targetTimeZone = zone;
    input.timeZoneEstimated = zoneEstimated;
    EtaResult result = computeEta(input);
    result.details["routeSource"] = route->source.toStdString();
    result.details["tripNumber"] = trip->tripNumber.toStdString();
    result.details["liveRouteStatus"] = liveRouteStatusText(live.status);
    result.details["isLiveRerouted"] = live.isLiveRerouted;
    result.details["remainingRoutePoints"] = live.remainingRoute->size();
    // What the screens draw: the remaining route, thinned; none before the truck was placed on one.
    Json remaining = Json::array();
    for (const GeoPoint &point : thinnedRoute(*live.remainingRoute))
        remaining.push_back(Json::array({point.lat, point.lng}));

    bool notified = false;
    CallerTransaction writing(connection, serviceRoleCaller(), m_services.transactionSettings());
    const auto optionalNumber = [](PgParams &p, std::optional<qint64> value) {
        return value ? p.add(QByteArray::number(*value)) : p.addNull();
    };
    PgParams w;
    const QByteArray deadlineText = deadline ? isoUtc(*deadline).toUtf8() : QByteArray();
    writing.exec(
        "insert into public.gps_eta_predictions (company_id, trip_id, truck_id, provider, provider_account_id, provider_vehicle_id, "
        "target_activity_index, target_activity_type, target_address, target_deadline_at, predicted_arrival_at, route_seconds, "
        "route_distance_meters, traffic_delay_seconds, projected_break_seconds, margin_seconds, status, confidence, details, "
        "remaining_route, computed_at, expires_at) values (" + w.add(target.companyId) + "::uuid, " + w.add(target.tripId) + "::uuid, " +
        w.add(target.truckId) + "::uuid, " + w.add(provider) + ", " + w.add(accountId) + ", " + w.add(vehicleId) + ", " +
        w.add(QByteArray::number(target.activityIndex)) + "::integer, " + w.add(stopType) + ", " + w.add(textOf(stop, "address")) +
        ", " + (deadline ? w.add(deadlineText) : w.addNull()) + "::timestamptz, " + w.add(isoUtc(result.arrivalMs)) +
        "::timestamptz, " + w.add(QByteArray::number(route->seconds)) + "::integer, " + w.add(QByteArray::number(route->meters)) +
        "::integer, " + optionalNumber(w, route->trafficDelaySeconds) + "::integer, " +
        w.add(QByteArray::number(result.projectedBreakSeconds)) + "::integer, " + optionalNumber(w, result.marginSeconds) +
        "::integer, " + w.add(result.status) + ", " + w.add(result.confidence) + ", " +
        w.add(QByteArray::fromStdString(result.details.dump())) + "::jsonb, " +
        (remaining.empty() ? w.addNull() : w.add(QByteArray::fromStdString(remaining.dump()))) + "::jsonb, " + w.add(now) +
        "::timestamptz, " +
        w.add(isoUtc(nowMs + kExpirySeconds * 1000)) + "::timestamptz) "
        "on conflict (trip_id, truck_id, target_activity_index) do update set provider = excluded.provider, "
        "provider_account_id = excluded.provider_account_id, provider_vehicle_id = excluded.provider_vehicle_id, "
        "company_id = excluded.company_id, target_activity_type = excluded.target_activity_type, "
        "target_address = excluded.target_address, target_deadline_at = excluded.target_deadline_at, "
        "predicted_arrival_at = excluded.predicted_arrival_at, route_seconds = excluded.route_seconds, "
        "route_distance_meters = excluded.route_distance_meters, traffic_delay_seconds = excluded.traffic_delay_seconds, "
        "projected_break_seconds = excluded.projected_break_seconds, margin_seconds = excluded.margin_seconds, "
        "status = excluded.status, confidence = excluded.confidence, details = excluded.details, "
        "remaining_route = excluded.remaining_route, computed_at = excluded.computed_at, expires_at = excluded.expires_at",
        w);
    ++stats.predictionsUpdated;

    if (monitored && result.status == QLatin1String("late")) {
        const Json alertDetails{{"tripNumber", trip->tripNumber.toStdString()}, {"truckPlate", trip->truckPlate.toStdString()},
                                {"targetTimeZone", zone.toStdString()}};
        PgParams a;
        const QByteArray at = a.add(now);
        const PgResult raised = writing.exec(
            "insert into public.gps_eta_late_alerts as g (company_id, trip_id, truck_id, target_activity_index, target_address, "
            "target_deadline_at, predicted_arrival_at, margin_seconds, notification_count, last_notified_at, details, status) "
            "values (" + a.add(target.companyId) + "::uuid, " + a.add(target.tripId) + "::uuid, " + a.add(target.truckId) +
            "::uuid, " + a.add(QByteArray::number(target.activityIndex)) + "::integer, " + a.add(textOf(stop, "address")) + ", " +
            (deadline ? a.add(deadlineText) : a.addNull()) + "::timestamptz, " + a.add(isoUtc(result.arrivalMs)) +
            "::timestamptz, " + optionalNumber(a, result.marginSeconds) + "::integer, 1, " + at + "::timestamptz, " +
            a.add(QByteArray::fromStdString(alertDetails.dump())) + "::jsonb, 'active') "
            "on conflict (trip_id, truck_id, target_activity_index) do update set "
            "target_address = excluded.target_address, target_deadline_at = excluded.target_deadline_at, "
            "predicted_arrival_at = excluded.predicted_arrival_at, margin_seconds = excluded.margin_seconds, "
            "details = excluded.details, status = 'active', resolved_at = null, "
            "notification_count = case when g.status <> 'active' or g.last_notified_at <= excluded.last_notified_at - interval '" +
            QByteArray::number(kRenotifySeconds) + " seconds' then g.notification_count + 1 else g.notification_count end, "
            "last_notified_at = case when g.status <> 'active' or g.last_notified_at <= excluded.last_notified_at - interval '" +
            QByteArray::number(kRenotifySeconds) + " seconds' then excluded.last_notified_at else g.last_notified_at end "
            "returning g.last_notified_at = " + at + "::timestamptz",
            a);
        if (raised.rows() > 0 && raised.toBool(0, 0)) {
            ++stats.alertsRaised;
            notified = true;
        }
    } else if (result.status != QLatin1String("late")) {
        resolveAlert(writing, target, now, stats);
    }
    writing.commit();
    followed.storing.unlock();
    // The mail goes once the alert is stored, outside the transaction, when the work order asks
    // for it; a failed mail leaves the alert as it is.
    if (notified && trip->settings.value("emailNotification", false) == true) {
        const QString sender = textOf(trip->settings, "emailSenderUserId");
        const auto listed = trip->settings.find("notifyEmails");
        const QStringList recipients = alertMailRecipients(listed != trip->settings.end() ? *listed : Json());
        const MemberMailTally tally = mailFromMemberGmail(connection, m_services, m_settings.key.get(), m_settings.google,
            target.companyId, sender, recipients,
            lateArrivalMail(*trip, textOf(stop, "address"), result.arrivalMs, deadline, zone, result.marginSeconds));
        stats.emailed += tally.sent;
        stats.emailFailed += tally.failed;
    }
}

void EtaRefresher::refreshFollowed(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const
{
    {
        std::lock_guard lock(m_followedMutex);
        m_followed[targetKey(target)] = {target, m_services.clock().nowMs()};
    }
    refresh(connection, target, stats);
}

std::vector<EtaTarget> EtaRefresher::followedTargets(qint64 nowMs) const
{
    std::lock_guard lock(m_followedMutex);
    std::erase_if(m_followed, [nowMs](const auto &entry) {
        const qint64 asked = entry.second.second;
        return nowMs < asked || nowMs - asked >= kFollowMs;
    });
    std::vector<EtaTarget> targets;
    targets.reserve(m_followed.size());
    for (const auto &[key, entry] : m_followed)
        targets.push_back(entry.first);
    return targets;
}

nlohmann::json EtaRefresher::monitor(PgConnection &connection) const
{
    EtaRunStats stats;
    const QString now = isoUtc(m_services.clock().nowMs());
    std::vector<EtaTarget> targets;
    {
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        // Alerts whose work order ended, changed its truck or whose stop is done.
        PgParams p;
        const PgResult resolved = tx.exec(
            "update public.gps_eta_late_alerts a set status = 'resolved', resolved_at = " + p.add(now) + "::timestamptz "
            "where a.status = 'active' and not exists (select 1 from public.trips t where t.id = a.trip_id "
            "and t.status in ('active', 'in_progress') and t.truck_id = a.truck_id "
            "and (t.activities -> a.target_activity_index -> 'isCompleted') is distinct from 'true'::jsonb "
            "and (t.predictive_eta_settings -> 'enabled') = 'true'::jsonb) returning a.id",
            p);
        stats.alertsResolved += resolved.rows();
        const PgResult rows = tx.exec(
            "select t.id::text, t.company_id::text, t.truck_id::text, t.activities::text, t.predictive_eta_settings::text "
            "from public.trips t where t.status in ('active', 'in_progress') and t.truck_id is not null "
            "and (t.predictive_eta_settings -> 'enabled') = 'true'::jsonb order by t.id");
        for (int row = 0; row < rows.rows(); ++row) {
            const QByteArray activitiesText = rows.bytes(row, 3);
            const QByteArray settingsText = rows.bytes(row, 4);
            const Json activities = Json::parse(activitiesText.constBegin(), activitiesText.constEnd(), nullptr, false);
            TripRow trip;
            trip.settings = Json::parse(settingsText.constBegin(), settingsText.constEnd(), nullptr, false);
            if (!activities.is_array())
                continue;
            for (size_t i = 0; i < activities.size(); ++i) {
                if (isDone(activities[i]) || !isMonitored(trip, textOf(activities[i], "type")))
                    continue;
                targets.push_back({rows.text(row, 1), rows.text(row, 0), rows.text(row, 2), int(i)});
                break;
            }
        }
        tx.commit();
    }
    // The targets that screens follow, each monitored one once: every pass feeds their trucks'
    // live routes with the position it reads (the prediction itself is still kept for 300 s).
    std::vector<EtaTarget> followed;
    for (const EtaTarget &target : followedTargets(m_services.clock().nowMs())) {
        const bool monitored = std::any_of(targets.begin(), targets.end(), [&target](const EtaTarget &other) {
            return targetKey(other) == targetKey(target);
        });
        if (!monitored)
            followed.push_back(target);
    }
    for (const std::vector<EtaTarget> *list : {&targets, &followed}) {
        for (const EtaTarget &target : *list) {
            try {
                refresh(connection, target, stats);
            } catch (const std::exception &error) {
                qWarning().noquote() << "eta: a target's prediction failed:" << error.what();
                stats.skip("failed");
            }
        }
    }
    Json report = stats.toJson();
    report["targets"] = targets.size();
    report["followed"] = followed.size();
    return report;
}

} // namespace quorvane::backend::eta
