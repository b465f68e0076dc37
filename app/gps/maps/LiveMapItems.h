#pragma once

// What the live fleet map is sent: one item per vehicle, the selected vehicle's trail of the day
// with the stops found in it, geofences and route lines, and the keys that tell whether something
// changed since it was last sent.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// One vehicle as the map shows it.
struct VehicleMapItem {
    QUORVANE_RECORD(VehicleMapItem,
        (QString) id,
        (QString) key,
        (QString) name,
        (double) lat,
        (double) lng,
        (double) speed,
        (double) direction,
        (std::optional<QString>) model,
        (QString) registrationNumber,
        (QString) provider,
        (QString) accountId,
        (std::optional<bool>) engineOn,
        (std::optional<double>) engineSpeed,
        (QString) status,
        (std::optional<qint64>) lastUpdateMs)
};

// Latitude and longitude finite and within -90..90 and -180..180, bounds included.
bool hasValidMapPosition(const GpsVehicle& vehicle);
VehicleMapItem vehicleMapItem(const GpsVehicle& vehicle);

// The input of one vehicle push: the vehicles and what the map last received.
struct VehiclePayloadRequest {
    QList<GpsVehicle> vehicles;
    std::optional<QString> previousKey;
    QHash<QString, VehicleMapItem> previousItems;
    bool isPositionUpdate = false;
    bool allowSelectedFollow = false;
};

struct VehiclePayload {
    enum class Call { none, markers, snapshots };
    // The sorted keys of the vehicles shown, joined by "|".
    QString key;
    QHash<QString, VehicleMapItem> items;
    Call call = Call::none;
    // Every item (markers) or the changed ones (snapshots), in list order.
    QList<VehicleMapItem> sent;
    bool isPositionUpdate = false;
    bool allowSelectedFollow = false;
};

// The whole list when the set of vehicles changed (or when following is allowed), else only the
// vehicles whose item changed, else nothing.
VehiclePayload prepareVehiclePayload(const VehiclePayloadRequest& request);

// One point of the selected vehicle's trail as drawn.
struct TrailPointItem {
    QUORVANE_RECORD(TrailPointItem,
        (int) index,
        (double) lat,
        (double) lng,
        (Instant) timestamp,
        (QString) sofiaZoneLabel,
        (double) speed,
        (std::optional<double>) direction,
        (std::optional<bool>) engine,
        (std::optional<bool>) ignition,
        (std::optional<double>) cbTankLiters,
        (std::optional<double>) cbKmmeter,
        (std::optional<double>) cbTemp1,
        (std::optional<double>) cbTemp2,
        (std::optional<double>) cbOborotiCalc,
        (std::optional<double>) fuelLevelPercent,
        (std::optional<double>) totalFuelLiters,
        (std::optional<double>) consumptionLPer100,
        (std::optional<QString>) address,
        (bool) routeBreakBefore)
};

struct DetectedStop {
    Instant start;
    Instant end;
    LatLng centre;
    bool ongoing = false;
};

struct StopMapItem {
    QUORVANE_RECORD(StopMapItem,
        (double) lat,
        (double) lng,
        (Instant) startedAt,
        (Instant) endedAt,
        (bool) isOngoing,
        (QString) sofiaZoneLabel,
        (QString) durationLabel,
        (QString) durationPrimary,
        (std::optional<QString>) durationSecondary)
};

// "45m", "2h", "1h 20m" (whole minutes and hours).
struct StopDurationTexts {
    QString label;
    QString primary;
    std::optional<QString> secondary;
    friend bool operator==(const StopDurationTexts&, const StopDurationTexts&) = default;
};
StopDurationTexts stopDurationTexts(std::int64_t durationMicros);

inline constexpr int kMaxTrailPoints = 1500;
// At most 1500 points, evenly spread, the first and the last kept.
QList<GpsHistoryPoint> thinTrail(const QList<GpsHistoryPoint>& points);
// Stretches of slow or long-gap sample pairs within 150 m of each other lasting 15 minutes or
// more; the last one is ongoing when the vehicle still stands there (a slow sample at most 10
// minutes before `now`).
QList<DetectedStop> detectStops(const QList<GpsHistoryPoint>& points, Instant now);

struct TrailPayload {
    // Two SHA-256 digests (points, stops): the same trail is not sent twice.
    QString key;
    QList<TrailPointItem> points;
    QList<StopMapItem> stops;
};
TrailPayload buildTrailPayload(const QList<GpsHistoryPoint>& points, Instant now);

// A stop of a route line.
struct MapRouteWaypoint {
    QUORVANE_RECORD(MapRouteWaypoint,
        (double) lat,
        (double) lng,
        (std::optional<QString>) type,
        (std::optional<QString>) address,
        (bool) isCompleted,
        (bool) isCurrentTarget)
};

// The key of a route's content: "clear" without points, else the prefix, the number of points
// and waypoints and a hash of each.
QString liveMapRouteKey(const QString& prefix, const std::optional<QList<LatLng>>& points,
    const std::optional<QList<MapRouteWaypoint>>& waypoints);

struct GeofenceMapItem {
    QUORVANE_RECORD(GeofenceMapItem,
        (QString) id,
        (QString) name,
        (QString) type,
        (std::optional<double>) radius,
        (bool) selected,
        (QString) color,
        (QList<LatLng>) coordinates)
};
GeofenceMapItem geofenceMapItem(const Geofence& geofence, const std::optional<QString>& focusedId);

// The outline a geofence item is drawn with: a circle as 37 points (the last closing it), any
// other shape with at least 3 points as they are. Empty: not drawn.
QList<LatLng> geofenceOutline(const GeofenceMapItem& item);

} // namespace quorvane
