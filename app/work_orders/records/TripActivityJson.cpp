// The JSON form of a work order's stops: the stop record with its wall-clock times and its
// shaping points, whose mappings are compiled here once (see TripJson.h).

#include "work_orders/records/TripJson.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/util/DateHelpers.h"

#include <cmath>

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::RouteManipulationPoint)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripActivity)

namespace quorvane {

using records::RecordJsonException;

Instant readWallClockDateTime(const Json& json, const char* key)
{
    // Checked before get_ref, which would otherwise raise the JSON library's own type error
    // instead of one that carries the field's key.
    if (!json.is_string())
        throw RecordJsonException(key, std::string("expected a text, found ") + json.type_name());
    const std::string& text = json.get_ref<const std::string&>();
    const auto parsed = Instant::parseIsoUtf8(text);
    if (!parsed)
        throw FormatError(u"Invalid date format: "_qs + QString::fromStdString(text));
    // A UTC instant's micros are its UTC clock fields; as a local instant they read the same.
    return Instant::fromLocalMicros(parsed->microsSinceEpoch());
}

Json writeWallClockDateTime(const std::optional<Instant>& value)
{
    // No time is written as JSON null, not as an empty text.
    return value ? Json(formatLocalIsoDateTime(*value).toStdString()) : Json();
}

// --- shaping points ------------------------------------------------------------------------------

Json routeManipulationPointToJson(const RouteManipulationPoint& point)
{
    return records::toJson(point);
}

bool isValidRouteManipulationPoint(const RouteManipulationPoint& point)
{
    // Both bounds are inclusive, so a point at latitude 90 or longitude -180 is kept. Reading and
    // writing share this test, so what one drops the other drops too.
    return std::isfinite(point.lat) && std::isfinite(point.lng) && point.lat >= -90 && point.lat <= 90 &&
           point.lng >= -180 && point.lng <= 180 && point.radiusMeters > 0;
}

std::optional<QList<RouteManipulationPoint>> parseRouteManipulationPoints(const Json& json)
{
    // None and an empty list stay distinct: null gives none, while a list whose points are all
    // dropped gives an empty list.
    if (json.is_null())
        return std::nullopt;
    if (!json.is_array())
        throw RecordJsonException("route_manipulation_points_to_next", std::string("expected a list, found ") + json.type_name());
    QList<RouteManipulationPoint> points;
    for (const Json& item : json) {
        if (!item.is_object())
            continue;
        // An object that does not read as a point throws and ends the whole list, whereas one that
        // reads but lies out of range, say latitude 95, is merely left out.
        RouteManipulationPoint point = records::fromJson<RouteManipulationPoint>(item);
        if (isValidRouteManipulationPoint(point))
            points.append(std::move(point));
    }
    return points;
}

Json writeRouteManipulationPoints(const std::optional<QList<RouteManipulationPoint>>& points)
{
    if (!points)
        return nullptr;
    // Made an array explicitly because a default Json is null, which would turn an empty list into
    // none when it is read back.
    Json out = Json::array();
    for (const auto& point : *points) {
        if (isValidRouteManipulationPoint(point))
            out.push_back(routeManipulationPointToJson(point));
    }
    return out;
}

// --- the stop ------------------------------------------------------------------------------------

Json tripActivityToJson(const TripActivity& stop)
{
    return records::toJson(stop);
}

} // namespace quorvane
