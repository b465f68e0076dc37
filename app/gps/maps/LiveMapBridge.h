#pragma once

// Keeps the live fleet map in step with the GPS screen: the vehicles, the selected vehicle and
// its camera, its trail of the day and stops, geofences, a planned and a quick-plan route, the
// overlay layers, satellite and Street View. The screen hands over a whole configuration each
// time; the bridge sends the map only what changed since the last one, and everything again when
// the map is (re)created. The map's events come back through the on...() handlers.

#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "core/util/MapPayloadPreparer.h"
#include "gps/maps/LiveMapItems.h"
#endif

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace quorvane {

class LiveMapCamera;
class LiveMapGeofences;
class LiveMapRoutes;
class LiveMapSurface;
class LiveMapVehicles;
class LiveMapView;
class SystemOpener;

struct LiveMapConfiguration {
    QList<GpsVehicle> vehicles;
    std::optional<GpsVehicle> selectedVehicle;
    QList<Geofence> geofences;
    std::optional<QString> focusedGeofenceId;
    // A new value fits the camera to the focused geofence again.
    int geofenceFocusRequest = 0;
    std::optional<QList<LatLng>> plannedRoutePoints;
    std::optional<QList<MapRouteWaypoint>> plannedRouteWaypoints;
    bool animatePlannedRoute = false;
    std::optional<QList<LatLng>> quickPlanRoutePoints;
    std::optional<QList<MapRouteWaypoint>> quickPlanWaypoints;
    std::optional<QList<GpsHistoryPoint>> trailPoints;
    bool showTrail = false;
    QPointF focusOffset;
    // A new value zooms to the selected vehicle again, even after the user moved the map.
    int zoomRequest = 0;
    // What the screen listens to: a right click without a listener of its own opens the
    // "Create Geofence Here" form when the screen takes new geofences.
    bool handlesMapTap = false;
    bool handlesMapRightClick = false;
    bool handlesGeofenceSelection = false;
    bool createsGeofences = false;
};

class LiveMapBridge : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSelectionFollowUp{180};
    static constexpr std::chrono::milliseconds kRefreshEvery{30000};
    // Fewer vehicles are prepared on the event loop; more on the bridge's worker.
    static constexpr int kWorkerFromVehicles = 100;

    LiveMapBridge(LiveMapSurface& map, Clock& clock, QObject* parent = nullptr);
    ~LiveMapBridge() override;

    void setOpener(SystemOpener* opener) { m_opener = opener; }
    void setLanguageBulgarian(bool bulgarian) { m_bulgarian = bulgarian; }

    void syncFromConfiguration(const LiveMapConfiguration& configuration);
    const LiveMapConfiguration& configuration() const { return m_config; }

    // The map's events.
    // The map was (re)created: everything is sent again.
    void onMapInitialized();
    void onVehicleSelected(const QString& vehicleKey);
    void onMapTap(LatLng at);
    void onMapRightClick(LatLng at);
    void onGeofenceSelected(const QString& geofenceId);
    // A user (not programmatic) interaction: "dragstart", "zoomstart", "wheel", "touchstart",
    // "touchmove" or "mousedown" puts the camera under the user's control.
    void onInteraction(const QString& event, bool programmatic);
    // The Street View pin's "Open Street View".
    void openStreetViewAt(LatLng at);

    void toggleStreetViewMode();
    bool streetViewMode() const { return m_streetViewMode; }
    void toggleSatelliteView();
    void setSatelliteView(bool on);
    bool satelliteView() const { return m_satelliteView; }
    // The enabled layer names of the app-wide overlay state, in their fixed order.
    void pushOverlayVisibility(const QStringList& enabledOverlays);

    // The map controls: fit the fleet, refresh the vehicles, zoom to the selected vehicle again.
    void fitToVehicles();
    void syncVehicles(bool isPositionUpdate = false, bool allowSelectedFollow = false);
    void forceZoomToSelected();

    bool isReady() const { return m_pageInitialized; }
    std::optional<QString> selectedKey() const { return m_selectedKey; }
    qint64 selectionRequestId() const { return m_selectionRequestId; }
    // True while a vehicle or trail build runs or waits.
    bool isPreparing() const;

signals:
    void vehicleSelected(const quorvane::GpsVehicle& vehicle);
    void mapTapped(quorvane::LatLng at);
    void mapRightClicked(quorvane::LatLng at);
    void geofenceSelected(const QString& geofenceId);
    void createGeofenceRequested(quorvane::LatLng at);
    void streetViewModeChanged(bool on);
    // A short note for the user (Street View hints and failures).
    void noticeRequested(const QString& text);

private:
    void applySelection(const std::optional<QString>& key);
    void zoomToVehicle(bool forceCamera);
    void handleZoomRequest();
    void scheduleSelectionFollowUp(const QString& key, qint64 requestId);
    void restoreSelectionCamera();
    void pushFocusOffset();
    void pushGeofences(bool focus);
    void pushPlannedRoute(bool force);
    void pushQuickPlanRoute(bool force);
    void syncTrail();
    void resetVehicleSync();
    void applyVehiclePayload(VehiclePayload payload);
    void applyTrailPayload(TrailPayload payload);
    void refreshTick();

    // The parts of the map each part of the bridge calls.
    LiveMapVehicles& vehicles() const;
    LiveMapCamera& camera() const;
    LiveMapGeofences& geofences() const;
    LiveMapRoutes& routes() const;
    LiveMapView& view() const;

    LiveMapSurface& m_map;
    Clock& m_clock;
    SystemOpener* m_opener = nullptr;
    bool m_bulgarian = false;

    LiveMapConfiguration m_config;
    bool m_pageInitialized = false;
    std::optional<QString> m_selectedKey;
    qint64 m_selectionRequestId = 0;
    bool m_isInitialSelection = true;
    bool m_userMovedMap = false;
    bool m_manualCamera = false;
    std::optional<QString> m_lastVehiclesKey;
    QHash<QString, VehicleMapItem> m_lastVehicleItems;
    std::optional<QString> m_lastTrailKey;
    std::optional<QString> m_plannedRouteKey;
    std::optional<QString> m_quickPlanRouteKey;
    std::optional<QStringList> m_lastOverlayNames;
    QStringList m_overlayNames;
    bool m_satelliteView = false;
    bool m_streetViewMode = false;
    TimerHandle m_followUp;
    TimerHandle m_refresh;

    // Declared after what the work reads and before the preparers, so that it waits for its work
    // when the bridge goes.
    QThreadPool m_workers;
    MapPayloadPreparer<VehiclePayloadRequest, VehiclePayload> m_markers;
    MapPayloadPreparer<QList<GpsHistoryPoint>, TrailPayload> m_trail;
};

} // namespace quorvane
