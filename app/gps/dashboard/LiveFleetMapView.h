#pragma once

// The live map of the GPS dashboard: the live fleet map of the GPS screens, given the shown
// vehicles and the selected one, with its controls around it: the provider legend, refresh, fit
// and the zoom to the selected vehicle; the layers sheet, satellite and Street View. A wide screen
// shows them as a card at the top and a row of buttons at the bottom left; a compact one as one
// card of controls at the top right. A vehicle picked on the map tells the dashboard, and the
// dashboard asks for the zoom to a vehicle (with the offset of a docked panel) and the fit.
// Without a tile server the map is replaced by a notice; the screen keeps its vehicle lists.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/maps/LiveMapBridge.h"
#include "gps/maps/ui/LiveFleetMap.h"
#endif

#include <QWidget>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quorvane {

class FlowLayout;
class GpsMapPlaceholder;
class GpsSatelliteToggle;
class GpsStreetViewToggle;
class TileMapWidget;

class LiveFleetMapView : public QWidget {
    Q_OBJECT
public:
    explicit LiveFleetMapView(LiveFleetMap::Dependencies dependencies, QWidget* parent = nullptr);

    void setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey);
    // Brings the vehicle of `key` into view, drawn `offset` (logical pixels, x to the right, y
    // downwards) away from the map's middle, so that a docked panel does not cover it.
    void zoomToVehicle(const QString& key, QPoint offset = {});
    // Where the selected vehicle is drawn from the map's middle (as in zoomToVehicle); a new
    // offset brings the selected vehicle there again.
    void setFocusOffset(QPoint offset);
    void fitToVehicles();
    // The company's geofences drawn on the map.
    void setGeofences(const QList<Geofence>& geofences);
    // The geofence the camera fits to; a new `request` fits to it again.
    void setFocusedGeofence(const std::optional<QString>& geofenceId, int request);
    // While drafting a geofence a tap on the map is the screen's (a tapped geofence always is).
    void setTakesTaps(bool on);
    // The quick planner's route and its stops; none clears it.
    void setQuickPlanRoute(std::optional<QList<LatLng>> points, std::optional<QList<MapRouteWaypoint>> waypoints);
    // The selected vehicle's track of today; none takes it off the map.
    void setTrail(std::optional<QList<GpsHistoryPoint>> points);
    // The route the followed truck still has to drive, with its target stop; none clears it.
    void setRemainingRoute(std::optional<QList<LatLng>> points, std::optional<QList<MapRouteWaypoint>> waypoints);
    // The width of a panel docked over the map's right edge (0: none), which the trail's note keeps
    // clear of.
    void setDockedPanelWidth(int width) { m_live->setDockedPanelWidth(width); }
    // Where the card of controls over the map's top stands (view coordinates; empty: none shown).
    QRect topControlsGeometry() const;
    // `full`: the legend and actions card and the layer buttons row; `compactControlsOnly`: one
    // card of controls (with the legend only when `wideControls`).
    void setHeaderMode(GpsMapHeaderMode mode, bool wideControls = false);
    // The user's default map mode ("normal" or "satellite"): only the first value counts.
    void applyDefaultMapMode(const QString& mode);
    TileMapWidget* map() const { return &m_live->map(); }

Q_SIGNALS:
    void vehicleTapped(const QString& key);
    void mapTapped(quorvane::LatLng at);
    void geofenceTapped(const QString& geofenceId);
    // "Create Geofence Here": a right click on the map at `at`.
    void createGeofenceRequested(quorvane::LatLng at);
    // A short hint or failure of the map for the screen's floating message.
    void noticeRequested(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<GpsVehicle> vehicleOf(const std::optional<QString>& key) const;
    void toggleSatellite();
    void openLayers();
    void arrangeControls();
    void placeControls();
    void syncControls();
    void retranslate();

    LiveFleetMap::Dependencies m_deps;
    LiveFleetMap* m_live = nullptr;
    GpsMapPlaceholder* m_notAvailable = nullptr;
    LiveMapConfiguration m_configuration;
    GpsMapHeaderMode m_mode = GpsMapHeaderMode::full;
    bool m_wideControls = false;

    QFrame* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QFrame* m_layerRow = nullptr;
    QHBoxLayout* m_layerRowLayout = nullptr;
    QFrame* m_compact = nullptr;
    FlowLayout* m_compactFlow = nullptr;
    QWidget* m_legend = nullptr;
    QList<QLabel*> m_legendNames;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_fit = nullptr;
    QToolButton* m_zoomSelected = nullptr;
    QToolButton* m_layers = nullptr;
    GpsSatelliteToggle* m_satellite = nullptr;
    GpsStreetViewToggle* m_streetView = nullptr;
};

} // namespace quorvane
