/*
 * Turns stored JSON shapes into geofences that can be tested and tells which of them hold a
 * position. monitoredGeofence checks a row once, so contains can rely on a positive radius for a
 * circle, or on at least three corners and their bounds for a polygon. insideGeofences then asks
 * appliesTo and contains of each geofence for one truck.
 */
#include "geofences/GeofenceGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::backend::geofences {

namespace {

constexpr double kEarthRadiusMeters = 6371008.8;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

std::optional<GeoPoint> pointOf(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto lat = value.find("lat");
    const auto lng = value.find("lng");
    if (lat == value.end() || lng == value.end() || !lat->is_number() || !lng->is_number())
        return std::nullopt;
    GeoPoint point{lat->get<double>(), lng->get<double>()};
    // NaN would pass both range comparisons, so finiteness is tested on its own.
    if (!std::isfinite(point.lat) || !std::isfinite(point.lng) || std::abs(point.lat) > 90 || std::abs(point.lng) > 180)
        return std::nullopt;
    return point;
}

} // namespace

double geodesicMeters(const GeoPoint &a, const GeoPoint &b)
{
    const double dLat = radians(b.lat - a.lat);
    const double dLng = radians(b.lng - a.lng);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // For opposite points of the globe rounding can lift the root just above 1, where asin gives
    // NaN. One degree along a meridian comes to about 111,195 m.
    return 2 * kEarthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}

bool MonitoredGeofence::contains(const GeoPoint &point) const
{
    if (circle)
        return geodesicMeters(centre, point) <= radiusMeters;
    if (point.lat < low.lat || point.lat > high.lat || point.lng < low.lng || point.lng > high.lng)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint &a = ring[i];
        const GeoPoint &b = ring[j];
        // Just one end may lie north of the point, so the division never meets equal latitudes. In
        // a square from (0, 0) to (10, 10) the point (5, 5) lies west of the edge at longitude 10
        // only: one flip, so inside.
        if ((a.lat > point.lat) != (b.lat > point.lat)
            && point.lng < (b.lng - a.lng) * (point.lat - a.lat) / (b.lat - a.lat) + a.lng)
            inside = !inside;
    }
    return inside;
}

std::optional<MonitoredGeofence> monitoredGeofence(QString id, QString name, const QString &type,
                                                   const nlohmann::json &coordinates, std::optional<double> radius)
{
    if (!coordinates.is_array())
        return std::nullopt;
    MonitoredGeofence geofence;
    geofence.id = std::move(id);
    geofence.name = std::move(name);
    if (type == QLatin1String("circle")) {
        // Written as a negation so that a NaN radius is refused too.
        if (coordinates.size() != 1 || !radius || !(*radius > 0))
            return std::nullopt;
        const std::optional<GeoPoint> centre = pointOf(coordinates[0]);
        if (!centre)
            return std::nullopt;
        geofence.centre = *centre;
        geofence.radiusMeters = *radius;
        return geofence;
    }
    if (type != QLatin1String("polygon") || coordinates.size() < 3)
        return std::nullopt;
    geofence.circle = false;
    // The bounds start inverted, so the first corner replaces both.
    geofence.low = {90, 180};
    geofence.high = {-90, -180};
    for (const nlohmann::json &value : coordinates) {
        const std::optional<GeoPoint> point = pointOf(value);
        if (!point)
            return std::nullopt;
        geofence.ring.push_back(*point);
        geofence.low = {std::min(geofence.low.lat, point->lat), std::min(geofence.low.lng, point->lng)};
        geofence.high = {std::max(geofence.high.lat, point->lat), std::max(geofence.high.lng, point->lng)};
    }
    return geofence;
}

QStringList insideGeofences(const std::vector<MonitoredGeofence> &geofences, const QString &truckId, const GeoPoint &point)
{
    QStringList inside;
    for (const MonitoredGeofence &geofence : geofences) {
        if (geofence.appliesTo(truckId) && geofence.contains(point))
            inside.append(geofence.id);
    }
    // The monitor compares this list by == with the stored one, which it sorts as well; an
    // unsorted list would look like a change.
    inside.sort();
    return inside;
}

} // namespace quorvane::backend::geofences
