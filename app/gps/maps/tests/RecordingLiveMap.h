/*
 * Stands in for a real map in tests by turning each call into a line of text with its arguments or
 * their counts. A test drives the code that owns the map, then compares the collected lines,
 * usually emptying them between steps. Where a count says too little, the full items of the last
 * vehicle, trail or geofence call can be looked at as well; those lists are replaced by the next
 * such call, not by emptying the lines.
 */
#pragma once

// A live map that keeps every call it is given, each as one line of text, and the last vehicle,
// trail and geofence lists as they came.

#include "gps/maps/LiveMapSurface.h"

#include <QStringList>

namespace quorvane::testing {

class RecordingLiveMap final : public LiveMapSurface {
public:
    QStringList calls;
    QList<VehicleMapItem> lastVehicles;
    QList<TrailPointItem> lastTrail;
    QList<StopMapItem> lastStops;
    QList<GeofenceMapItem> lastGeofences;

    // Hands over the lines so far and leaves the list empty, so the next check sees only newer
    // calls. The last item lists are kept.
    QStringList take() { return std::exchange(calls, {}); }

    static QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    void updateVehicleMarkers(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate, bool allowSelectedFollow) override
    {
        lastVehicles = vehicles;
        // Sizes go through arg() one at a time because the form with several arguments takes
        // strings only. Two vehicles give "updateVehicleMarkers(2,true,false)".
        calls.append(QStringLiteral("updateVehicleMarkers(%1,%2,%3)").arg(vehicles.size()).arg(flag(isPositionUpdate), flag(allowSelectedFollow)));
    }
    void updateVehicleSnapshots(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate) override
    {
        // Shared with updateVehicleMarkers(), so after a snapshot this holds only the vehicles of
        // that snapshot, not the whole fleet.
        lastVehicles = vehicles;
        QStringList keys;
        for (const VehicleMapItem& v : vehicles)
            keys.append(v.id);
        // Names the vehicles by id in the order sent, as in "updateVehicleSnapshots(a c,true)",
        // since which ones were sent matters here.
        calls.append(QStringLiteral("updateVehicleSnapshots(%1,%2)").arg(keys.join(u' '), flag(isPositionUpdate)));
    }
    void zoomToVehicle(const QString& key, const QString& name, bool isInitialSelection, bool forceFocus, qint64 requestId) override
    {
        calls.append(QStringLiteral("zoomToVehicle(%1,%2,%3,%4,%5)").arg(key, name, flag(isInitialSelection), flag(forceFocus)).arg(requestId));
    }
    void clearSelectedVehicle(qint64 requestId) override { calls.append(QStringLiteral("clearSelectedVehicle(%1)").arg(requestId)); }
    void fitToVehicles(qint64 requestId) override { calls.append(QStringLiteral("fitToVehicles(%1)").arg(requestId)); }
    void setSelectedVehicleFocusOffset(QPointF offset) override
    {
        // One fixed decimal keeps the text predictable: an offset of 12 and -8 reads "12.0,-8.0".
        calls.append(QStringLiteral("setSelectedVehicleFocusOffset(%1,%2)").arg(offset.x(), 0, 'f', 1).arg(offset.y(), 0, 'f', 1));
    }
    void updateSelectedVehicleTrail(const QList<TrailPointItem>& points, const QList<StopMapItem>& stops) override
    {
        lastTrail = points;
        lastStops = stops;
        calls.append(QStringLiteral("updateSelectedVehicleTrail(%1,%2)").arg(points.size()).arg(stops.size()));
    }
    // Leaves the last trail and stops as they were; only the line shows that the trail was
    // cleared.
    void clearSelectedVehicleTrail() override { calls.append(QStringLiteral("clearSelectedVehicleTrail()")); }
    void updateGeofences(const QList<GeofenceMapItem>& geofences) override
    {
        lastGeofences = geofences;
        calls.append(QStringLiteral("updateGeofences(%1)").arg(geofences.size()));
    }
    void focusGeofence(const QString& id) override { calls.append(QStringLiteral("focusGeofence(%1)").arg(id)); }
    void updatePlannedRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints, bool animate) override
    {
        // Route points and waypoints are not kept, so a test can check their number but not their
        // places.
        calls.append(QStringLiteral("updatePlannedRoute(%1,%2,%3)").arg(points.size()).arg(waypoints.size()).arg(flag(animate)));
    }
    void clearPlannedRoute() override { calls.append(QStringLiteral("clearPlannedRoute()")); }
    void updateQuickPlanRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints) override
    {
        calls.append(QStringLiteral("updateQuickPlanRoute(%1,%2)").arg(points.size()).arg(waypoints.size()));
    }
    void clearQuickPlanRoute() override { calls.append(QStringLiteral("clearQuickPlanRoute()")); }
    void updateOverlayVisibility(const QStringList& names) override
    {
        // An empty list of names gives "updateOverlayVisibility()".
        calls.append(QStringLiteral("updateOverlayVisibility(%1)").arg(names.join(u' ')));
    }
    void toggleSatelliteView(bool on) override { calls.append(QStringLiteral("toggleSatelliteView(%1)").arg(flag(on))); }
    void enableStreetViewMode() override { calls.append(QStringLiteral("enableStreetViewMode()")); }
    void disableStreetViewMode() override { calls.append(QStringLiteral("disableStreetViewMode()")); }
};

} // namespace quorvane::testing
