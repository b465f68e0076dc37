#pragma once

// What the live fleet map can be told. The bridge keeps it in step with the GPS screen through
// these calls alone; the map widget carries them out, and tests record them.

#include "core/models/LatLng.h"
#include "gps/maps/LiveMapItems.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace quorvane {

// Cut by what is shown: the vehicles and the selected one's trail, the camera over them, the
// geofences, the routes, and the map's view (layers, satellite, Street View). Each part of the
// bridge calls only its own; the map widget (or a test's recording) is them all.

// The fleet's markers and the selected vehicle's trail.
class LiveMapVehicles {
public:
    virtual ~LiveMapVehicles() = default;
    // The whole fleet: markers are created, moved and removed.
    virtual void updateVehicleMarkers(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate,
        bool allowSelectedFollow) = 0;
    // Only the vehicles given, merged into what is shown.
    virtual void updateVehicleSnapshots(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate) = 0;
    virtual void updateSelectedVehicleTrail(const QList<TrailPointItem>& points, const QList<StopMapItem>& stops) = 0;
    virtual void clearSelectedVehicleTrail() = 0;
};

// The camera over the selected vehicle or the fleet.
class LiveMapCamera {
public:
    virtual ~LiveMapCamera() = default;
    // A request number lower than one already taken is ignored (selection requests may cross).
    virtual void zoomToVehicle(const QString& vehicleKey, const QString& vehicleName, bool isInitialSelection,
        bool forceFocus, qint64 selectionRequestId) = 0;
    virtual void clearSelectedVehicle(qint64 selectionRequestId) = 0;
    virtual void fitToVehicles(qint64 selectionRequestId) = 0;
    // Where the selected vehicle is centred, in logical pixels from the middle.
    virtual void setSelectedVehicleFocusOffset(QPointF offset) = 0;
};

class LiveMapGeofences {
public:
    virtual ~LiveMapGeofences() = default;
    virtual void updateGeofences(const QList<GeofenceMapItem>& geofences) = 0;
    virtual void focusGeofence(const QString& geofenceId) = 0;
};

// The planned route and the quick plan's.
class LiveMapRoutes {
public:
    virtual ~LiveMapRoutes() = default;
    virtual void updatePlannedRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints,
        bool animateRoute) = 0;
    virtual void clearPlannedRoute() = 0;
    virtual void updateQuickPlanRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints) = 0;
    virtual void clearQuickPlanRoute() = 0;
};

// The map's view: its layers, satellite imagery and Street View mode.
class LiveMapView {
public:
    virtual ~LiveMapView() = default;
    // Exactly the named layers ("truckRestrictions", "lowEmissionZones", "toll", "trafficPatterns").
    virtual void updateOverlayVisibility(const QStringList& enabledOverlays) = 0;
    virtual void toggleSatelliteView(bool enabled) = 0;
    virtual void enableStreetViewMode() = 0;
    virtual void disableStreetViewMode() = 0;
};

// Every part at once: what the bridge is given.
class LiveMapSurface : public LiveMapVehicles,
                       public LiveMapCamera,
                       public LiveMapGeofences,
                       public LiveMapRoutes,
                       public LiveMapView {
};

} // namespace quorvane
