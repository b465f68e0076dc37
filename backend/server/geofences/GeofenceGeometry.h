#pragma once

// The geofence monitor's geometry: which of a company's active geofences a truck's position lies
// in. A circle holds the points within its radius by geodesic (great-circle) distance; a polygon
// the points inside its ring (even-odd rule over latitude and longitude, with a bounding box
// first). A geofence without assigned trucks applies to every truck.

#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quorvane::backend::geofences {

struct GeoPoint
{
    double lat = 0;
    double lng = 0;
};

struct MonitoredGeofence
{
    QString id;
    QString name;
    bool circle = true;
    GeoPoint centre;
    double radiusMeters = 0;
    std::vector<GeoPoint> ring;
    // The ring's bounds: south-west and north-east corners.
    GeoPoint low;
    GeoPoint high;
    QSet<QString> assignedTruckIds;
    nlohmann::json alertSettings;

    bool appliesTo(const QString &truckId) const { return assignedTruckIds.isEmpty() || assignedTruckIds.contains(truckId); }
    bool contains(const GeoPoint &point) const;
};

// Great-circle distance in metres (haversine, mean earth radius).
double geodesicMeters(const GeoPoint &a, const GeoPoint &b);

// A row's shape (type, coordinates as stored, radius); none for a shape that cannot be tested.
std::optional<MonitoredGeofence> monitoredGeofence(QString id, QString name, const QString &type,
                                                   const nlohmann::json &coordinates, std::optional<double> radius);

// The ids, sorted, of the geofences that apply to the truck and hold the point.
QStringList insideGeofences(const std::vector<MonitoredGeofence> &geofences, const QString &truckId, const GeoPoint &point);

} // namespace quorvane::backend::geofences
