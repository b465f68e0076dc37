#pragma once

// The live fleet map of the GPS screens on the application's tile map: every vehicle by status
// and heading, gliding between fixes; the selected vehicle zoomed to and followed until the user
// moves the map; its trail of the day with its start, stops and parked badge; geofences, the
// planned and quick-plan routes, the overlay layers, satellite and a Street View pick. The screen
// hands it whole configurations (setConfiguration); what the user does comes back through the
// bridge's signals.

#ifndef Q_MOC_RUN
#include "core/ui/TileMapWidget.h"
#include "gps/maps/LiveMapBridge.h"
#include "gps/maps/LiveMapSurface.h"
#include "core/ui/MapOverlays.h"
#endif

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

class Clock;
class MapBaseTileChoice;
class MapLayerTiles;
class MapPopup;
class MapTileSource;
class ProviderContainer;
class SystemOpener;
class TodayTrailNote;

class LiveFleetMap : public QWidget, public LiveMapSurface {
    Q_OBJECT
public:
    struct Dependencies {
        MapTileSource* tiles = nullptr;
        // None: no overlay layers or imagery, the layer state stays the map's own.
        MapOverlayNotifier* overlays = nullptr;
        const MapLayerTiles* layers = nullptr;
        SystemOpener* opener = nullptr;
        Clock* clock = nullptr;
        // The account whose company provider's base tiles are drawn over `tiles`; none: `tiles` alone.
        ProviderContainer* account = nullptr;
    };

    static constexpr double kSelectedVehicleMinZoom = 15;
    static constexpr double kFollowDeadBandMeters = 4;
    static constexpr int kGlideSelectedMs = 900;
    static constexpr int kGlideDefaultMs = 650;
    static constexpr double kGlideJumpMeters = 5000;
    static constexpr int kProgrammaticWindowMs = 800;
    static constexpr double kTrailPointsFromZoom = 11;
    static constexpr double kGeofenceHitPixels = 6;
    static constexpr double kStopCollisionPixels = 46;
    static constexpr double kMinZoom = 4;
    static constexpr int kVehicleMarkerPixels = 36;
    // The selected vehicle's marker can end up out of sight: it moved while the camera was on its
    // way to it (the newest point of its day's trail came), or a fix that the camera follows took it
    // far away. A marker this far outside the map once a focus arrives, or right after a followed
    // fix, is brought back: the markers are placed again from their latest records and the camera
    // follows the selected one over this long. Once per selection, and never sooner than the
    // cooldown after the last time on this map, so that a vehicle which keeps escaping does not
    // keep snatching the camera.
    static constexpr double kRecoveryOutsidePixels = 80;
    static constexpr int kRecoveryFollowMs = 180;
    static constexpr int kRecoveryCooldownMs = 2500;
    // A hover popup closes this long after the pointer left its marker and itself.
    static constexpr int kHoverCloseMs = 220;
    // A trail point's card closes this long after the pointer left the points.
    static constexpr int kTrailHoverCloseMs = 120;
    // The animated planned route's dashes step this often; paused or moving, they try again later.
    static constexpr int kDashStepMs = 180;
    static constexpr int kDashRetryMs = 220;
    static constexpr int kDashPauseMoveMs = 260;
    static constexpr int kDashPauseInteractionMs = 700;

    explicit LiveFleetMap(Dependencies deps, QWidget* parent = nullptr);
    ~LiveFleetMap() override;

    void setConfiguration(const LiveMapConfiguration& configuration);
    LiveMapBridge& bridge() { return *m_bridge; }
    // The user's default map mode ("normal" or "satellite"), once it is known: applied the first
    // time only; later changes are for the next map.
    void applyDefaultMapMode(const QString& mode);
    TileMapWidget& map() { return *m_map; }
    const MapBaseTileChoice& baseTiles() const { return *m_base; }
    // The width of a panel docked over the map's right edge (0: none); the note of today's trail
    // keeps at the top right, left of it.
    void setDockedPanelWidth(int width);
    // The part of the map's top that the view's own controls cover (map coordinates; empty:
    // none): the note goes below them where it would meet them.
    void setTopControlsArea(QRect area);

    // A marker glides or the camera moves.
    bool isAnimating() const;
    // The parked badge of the selected vehicle; empty: none.
    QString parkedBadge() const;
    // The dash pattern the animated planned route shows now, in line widths.
    static QList<qreal> plannedRouteDashes(int step);

    // LiveMapSurface
    void updateVehicleMarkers(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate, bool allowSelectedFollow) override;
    void updateVehicleSnapshots(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate) override;
    void zoomToVehicle(const QString& vehicleKey, const QString& vehicleName, bool isInitialSelection, bool forceFocus,
        qint64 selectionRequestId) override;
    void clearSelectedVehicle(qint64 selectionRequestId) override;
    void fitToVehicles(qint64 selectionRequestId) override;
    void setSelectedVehicleFocusOffset(QPointF offset) override;
    void updateSelectedVehicleTrail(const QList<TrailPointItem>& points, const QList<StopMapItem>& stops) override;
    void clearSelectedVehicleTrail() override;
    void updateGeofences(const QList<GeofenceMapItem>& geofences) override;
    void focusGeofence(const QString& geofenceId) override;
    void updatePlannedRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints, bool animateRoute) override;
    void clearPlannedRoute() override;
    void updateQuickPlanRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints) override;
    void clearQuickPlanRoute() override;
    void updateOverlayVisibility(const QStringList& enabledOverlays) override;
    void toggleSatelliteView(bool enabled) override;
    void enableStreetViewMode() override;
    void disableStreetViewMode() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Vehicle {
        VehicleMapItem item;
        LatLng shown;
        LatLng target;
        std::optional<qint64> fixMs;
        // A running glide: from, start time and length.
        std::optional<LatLng> glideFrom;
        qint64 glideStartMs = 0;
        int glideMs = 0;
    };
    struct CameraMove {
        webMercator::GeoPoint fromCenter;
        double fromZoom;
        webMercator::GeoPoint toCenter;
        double toZoom;
        qint64 startMs;
        int durationMs;
    };

    qint64 nowMs() const;
    bool acceptRequest(qint64 requestId);
    void applyItem(const VehicleMapItem& item, bool animate);
    bool glideTo(Vehicle& vehicle, LatLng to, std::optional<qint64> fixMs, bool animate, int durationMs);
    void follow(const QString& key, int durationMs, bool isPositionUpdate, std::optional<double> zoom);
    void easeCamera(webMercator::GeoPoint center, double zoom, int durationMs, QPointF offset);
    void fitCamera(const QList<LatLng>& points, int padding, double maxZoom, int durationMs);
    void enterManualCamera();
    void recoverSelectedMarker();
    // The vehicles as last sent, in their order, each with the position its marker went to.
    QList<VehicleMapItem> lastVehicleList() const;
    void scheduleFrame();
    void onFrame();
    void rebuildMarkers();
    void rebuildLines();
    void rebuildAreas();
    void showPopup(const QString& owner, const QString& text, LatLng at, bool withStreetViewLink = false);
    void onMarkerHovered(const QString& id);
    // The card of the trail point "trail:<index>" (false: no such point).
    bool showTrailPopup(const QString& id);
    void scheduleHoverClose();
    void pauseDashes(int ms);
    void scheduleDashStep(int ms);
    void onDashStep();
    void closePopup();
    void placePopup();
    void refreshVehiclePopup();
    QString vehiclePopupText(const Vehicle& vehicle) const;
    const StopMapItem* activeStop() const;
    void onMarkerClicked(const QString& id);
    void onMapClicked(webMercator::GeoPoint at);
    void applyLayers();
    void retranslate();
    void showTrailNote(bool shown);
    void placeTrailNote();

    Dependencies m_deps;
    TileMapWidget* m_map;
    MapBaseTileChoice* m_base = nullptr;
    QToolButton* m_fitButton;
    QToolButton* m_satelliteButton;
    QToolButton* m_streetViewButton;
    MapPopup* m_popup;
    // Shown while the selected vehicle's trail is drawn.
    TodayTrailNote* m_trailNote;
    std::unique_ptr<LiveMapBridge> m_bridge;

    QList<QString> m_order;
    QHash<QString, Vehicle> m_vehicles;
    std::optional<QString> m_selectedKey;
    qint64 m_latestRequestId = 0;
    bool m_manualCamera = false;
    qint64 m_programmaticUntilMs = 0;
    QPointF m_focusOffset;
    int m_dockedPanelWidth = 0;
    QRect m_topControls;
    QHash<QString, LatLng> m_followed;
    std::optional<CameraMove> m_cameraMove;
    // A focus of the selected vehicle looks where its marker is once its camera move ends; a fit
    // that replaces the move takes that look away.
    bool m_recoveryCheckPending = false;
    struct MarkerRecovery {
        // The selection the memory is for; a new one may be brought back once.
        std::optional<QString> selection;
        bool tried = false;
        // Map-wide: kept across selections.
        std::optional<qint64> lastRunMs;
    };
    MarkerRecovery m_recovery;
    TimerHandle m_frame;
    TimerHandle m_trailRender;
    quint64 m_trailRevision = 0;

    QList<TrailPointItem> m_trailPoints;
    QList<StopMapItem> m_stops;
    QList<GeofenceMapItem> m_geofences;
    QList<LatLng> m_plannedRoute;
    QList<MapRouteWaypoint> m_plannedWaypoints;
    bool m_plannedAnimated = false;
    int m_dashStep = 0;
    qint64 m_dashPausedUntilMs = 0;
    TimerHandle m_dashTimer;
    // The vehicle popup opened as the pointer came over its marker (no close button), not by a click.
    bool m_hoverPopup = false;
    // The marker under the pointer ("vehicle:<key>"…) and whether the pointer is over the popup.
    QString m_hoveredMarker;
    bool m_pointerInPopup = false;
    TimerHandle m_hoverClose;
    QList<LatLng> m_quickPlanRoute;
    QList<MapRouteWaypoint> m_quickPlanWaypoints;
    MapOverlayState m_layers;
    bool m_streetView = false;
    std::optional<LatLng> m_streetViewPin;
    bool m_trailPointsDrawn = false;
    bool m_defaultMapModeApplied = false;
};

// The map's sources from the signed-in account's container.
LiveFleetMap::Dependencies liveFleetMapDependencies(ProviderContainer& account, SystemOpener* opener);

} // namespace quorvane
