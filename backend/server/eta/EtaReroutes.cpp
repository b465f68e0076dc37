#include "eta/EtaReroutes.h"

#include "eta/EtaHttp.h"
#include "eta/EtaStopFields.h"
#include "gps/GpsProviderVehicles.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

[[noreturn]] void failReroute(const char *why)
{
    throw std::runtime_error(why);
}

QString coordinateText(GeoPoint point)
{
    return QStringLiteral("%1,%2").arg(point.lat, 0, 'f', 6).arg(point.lng, 0, 'f', 6);
}

// The routing provider's answer, read as JSON; a refusal (anything but 200) throws.
Json routingAnswer(const QUrl &url, const QList<std::pair<QByteArray, QByteArray>> &headers, const EtaSettings &settings)
{
    const RelayHttpResult result = httpGet(url, headers, settings.routingTimeout);
    if (result.status != 200)
        failReroute("the routing provider refused");
    return Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
}

// The answer's routes, the first of them an object with a list under `key`; else it throws.
Json answeredRoutes(const Json &answer, const char *key)
{
    const Json routes = answer.is_object() ? answer.value("routes", Json()) : Json();
    if (!routes.is_array() || routes.empty() || !routes[0].is_object() || !routes[0].value(key, Json()).is_array())
        failReroute("the routing provider answered no route");
    return routes;
}

Polyline hereRerouteLine(const RerouteProfile &profile, GeoPoint destination, GeoPoint origin, const EtaSettings &settings)
{
    if (settings.hereHost.isEmpty() || settings.hereKey.isEmpty())
        failReroute("no routing provider");
    QUrl url = providerUrl(settings.hereHost, QStringLiteral("/routes"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apiKey"), QString::fromLatin1(settings.hereKey));
    query.addQueryItem(QStringLiteral("transportMode"), QStringLiteral("truck"));
    query.addQueryItem(QStringLiteral("origin"), coordinateText(origin));
    query.addQueryItem(QStringLiteral("destination"), coordinateText(destination));
    query.addQueryItem(QStringLiteral("return"), QStringLiteral("polyline"));
    query.addQueryItem(QStringLiteral("truck[grossWeight]"), QString::number(profile.weightTonnes * 1000));
    query.addQueryItem(QStringLiteral("truck[weightPerAxle]"), QString::number(profile.maxAxleWeightTonnes * 1000));
    query.addQueryItem(QStringLiteral("truck[axleCount]"), QString::number(profile.axles));
    query.addQueryItem(QStringLiteral("truck[height]"), QString::number(profile.maxHeightCm));
    query.addQueryItem(QStringLiteral("truck[length]"), QString::number(profile.lengthCm));
    query.addQueryItem(QStringLiteral("truck[width]"), QString::number(profile.widthCm));
    url.setQuery(query);
    const Json routes = answeredRoutes(routingAnswer(url, {}, settings), "sections");
    Polyline line;
    // The sections' lines one after the other; a section's first point is the last one's end.
    for (const Json &section : routes[0]["sections"]) {
        const Json text = section.is_object() ? section.value("polyline", Json()) : Json();
        if (!text.is_string())
            failReroute("the routing provider answered no line");
        const Polyline piece = decodeFlexiblePolyline(QString::fromStdString(text.get<std::string>()));
        if (piece.empty())
            failReroute("the routing provider answered no line");
        const bool joined = !line.empty() && line.back().lat == piece.front().lat && line.back().lng == piece.front().lng;
        line.insert(line.end(), piece.begin() + (joined ? 1 : 0), piece.end());
    }
    return line;
}

Polyline tomTomRerouteLine(const RerouteProfile &profile, GeoPoint destination, GeoPoint origin, const EtaSettings &settings)
{
    if (settings.tomTomHost.isEmpty() || settings.tomTomKey.isEmpty())
        failReroute("no routing provider");
    QUrl url = providerUrl(settings.tomTomHost, QStringLiteral("/routing/1/calculateRoute/%1:%2/json")
                                                 .arg(coordinateText(origin), coordinateText(destination)));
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
    const Json routes = answeredRoutes(routingAnswer(url, {}, settings), "legs");
    Polyline line;
    for (const Json &leg : routes[0]["legs"])
        for (const Json &point : leg.value("points", Json::array())) {
            const auto lat = point.is_object() && point.contains("latitude") ? number(point["latitude"]) : std::nullopt;
            const auto lng = point.is_object() && point.contains("longitude") ? number(point["longitude"]) : std::nullopt;
            line.push_back({lat.value_or(NAN), lng.value_or(NAN)});
        }
    return line;
}

Polyline ptvRerouteLine(const RerouteProfile &profile, GeoPoint destination, GeoPoint origin, const EtaSettings &settings)
{
    if (settings.ptvHost.isEmpty() || settings.ptvKey.isEmpty())
        failReroute("no routing provider");
    QUrl url = providerUrl(settings.ptvHost, QStringLiteral("/routing/v1/routes"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("waypoints"), coordinateText(origin));
    query.addQueryItem(QStringLiteral("waypoints"), coordinateText(destination));
    query.addQueryItem(QStringLiteral("profile"), profile.name);
    query.addQueryItem(QStringLiteral("results"), QStringLiteral("POLYLINE"));
    query.addQueryItem(QStringLiteral("vehicle[totalPermittedWeight]"), QString::number(profile.weightTonnes * 1000));
    query.addQueryItem(QStringLiteral("vehicle[numberOfAxles]"), QString::number(profile.axles));
    query.addQueryItem(QStringLiteral("vehicle[height]"), QString::number(profile.maxHeightCm));
    query.addQueryItem(QStringLiteral("vehicle[length]"), QString::number(profile.lengthCm));
    query.addQueryItem(QStringLiteral("vehicle[width]"), QString::number(profile.widthCm));
    url.setQuery(query);
    const Json answer = routingAnswer(url, {{"ApiKey", settings.ptvKey}}, settings);
    // The line comes as GeoJSON text: [longitude, latitude] pairs.
    const Json polyline = answer.is_object() && answer.value("polyline", Json()).is_string()
        ? Json::parse(answer["polyline"].get<std::string>(), nullptr, false) : Json();
    const Json coordinates = polyline.is_object() ? polyline.value("coordinates", Json()) : Json();
    if (!coordinates.is_array())
        failReroute("the routing provider answered no line");
    Polyline line;
    for (const Json &pair : coordinates) {
        const auto lng = pair.is_array() && pair.size() >= 2 ? number(pair[0]) : std::nullopt;
        const auto lat = pair.is_array() && pair.size() >= 2 ? number(pair[1]) : std::nullopt;
        line.push_back({lat.value_or(NAN), lng.value_or(NAN)});
    }
    return line;
}

} // namespace

Polyline rerouteLine(const QString &provider, const RerouteProfile &profile, GeoPoint destination, GeoPoint origin,
                     const EtaSettings &settings)
{
    if (settings.hereRouting)
        return hereRerouteLine(profile, destination, origin, settings);
    if (provider == QLatin1String("tomtom"))
        return tomTomRerouteLine(profile, destination, origin, settings);
    return ptvRerouteLine(profile, destination, origin, settings);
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

} // namespace quorvane::backend::eta
