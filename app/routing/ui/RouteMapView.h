#pragma once

// The map of one work order's route: the stops, the legs, the alternatives the dispatcher may pick
// and the shaping points, over the application's tile map; the route options panel with its chips,
// errors and legend; the layers, satellite and Street View buttons. The view never changes a route:
// every choice becomes one of its signals, and the screen that placed it connects them.

#ifndef Q_MOC_RUN
#include "core/ui/TileMapWidget.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MapOverlaysSheet.h"
#include "routing/planning/RouteComparison.h"
#include "routing/planning/RouteMapModel.h"
#include "routing/ui/RouteMapDrawing.h"
#endif

#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class MapBaseTileChoice;
class MapLayerTiles;
class MapPopup;
class ProviderContainer;

class MapTileSource;
class SystemOpener;

class RouteMapView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MapTileSource* tiles = nullptr;
        MapOverlayNotifier* overlays = nullptr;
        // Street View opens through it (http/https only); none: the button does nothing.
        SystemOpener* opener = nullptr;
        // The company routes through TomTom (the layers sheet's traffic wording).
        std::function<bool()> liveTraffic;
        // The satellite and thematic tile layers the overlay state switches; none: streets only.
        MapLayerTiles* layers = nullptr;
        // The account whose company provider's base tiles are drawn over `tiles`; none: `tiles` alone.
        ProviderContainer* account = nullptr;
    };
    static constexpr int kFitPadding = 50;
    static constexpr double kFitMaxZoom = 15;
    static constexpr int kShapeHoldMs = 550;

    explicit RouteMapView(Dependencies deps, QWidget* parent = nullptr);
    ~RouteMapView() override;

    void setInputs(RouteMapInputs inputs);
    const RouteMapInputs& inputs() const { return m_inputs; }
    TileMapWidget* map() const { return m_map; }
    const MapBaseTileChoice& baseTiles() const { return *m_base; }
    // The route's vehicle, for a base that draws its restrictions by vehicle.
    void setMapVehicle(const QList<std::pair<QString, QString>>& vehicle);
    bool streetViewMode() const { return m_streetView; }
    // How often the map's lines were replaced (a change of busy flags alone replaces nothing).
    int mapUpdates() const { return m_mapUpdates; }

    // The map's events, checked as any outside input before they become a signal.
    void handleAlternativeSelected(const QJsonObject& event);
    void handleShapeRequested(const QJsonObject& event);
    void handleShapePointMoved(const QJsonObject& event);
    void handleShapePointSelected(const QJsonObject& event);
    void toggleStreetView();
    void openLayersSheet();

signals:
    // What the user chose on the map or its panel. Adding or removing a shaping point asks first,
    // and only where something is connected to hear it.
    void retryRequested();
    void resetShapingRequested();
    void discardPendingEditsRequested();
    void alternativeSelected(int leg, int alternative);
    void shapeRequested(const quorvane::RouteShapeRequest& request);
    void shapePointMoved(int leg, int point, quorvane::LatLng position, int radiusMeters);
    void shapePointRemoved(int leg, int point);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildPanel();
    // The panel's parts: its widgets taken away, the status line, the chips' column in it, and
    // the discard and retry line.
    void clearPanel();
    QLayout* panelStatusRow(const RouteOptionsPanelModel& model);
    QLayout* panelChipColumn(const RouteOptionsPanelModel& model);
    QLayout* panelActions(const RouteOptionsPanelModel& model);
    // What the panel shows, with or without the chips' selected and enabled states.
    QString panelKey(bool withChipStates) const;
    void styleChip(QPushButton* button, const RouteOptionChip& chip) const;
    void syncControls();
    void syncLayers();
    // Fits the route or the comparison where the camera rules say so.
    void placeCamera(bool editingWasOn);
    void fitComparison();
    void onRouteDragged(const QString& id, webMercator::GeoPoint from, webMercator::GeoPoint to);
    LatLng snapToSuggestion(int leg, LatLng drop) const;
    qint64 dropRadius(LatLng at) const;
    void place();
    void onLineClicked(const QString& id);
    void onMarkerClicked(const QString& id);
    void onMarkerDragged(const QString& id, webMercator::GeoPoint to);
    void onLongPress(webMercator::GeoPoint at);
    void onMapClicked(webMercator::GeoPoint at);
    void drawMarkers();
    void setStreetViewMode(bool on);
    void openStreetViewAtPin();
    // A dialog of a title and a text, both made by `texts` for its language: again when it changes.
    void showTextDialog(const QString& name, std::function<std::pair<QString, QString>(Language)> texts);

    Dependencies m_deps;
    RouteMapInputs m_inputs;
    bool m_hasInputs = false;
    QString m_panelKey;
    QString m_panelStructure;
    int m_mapUpdates = 0;
    bool m_streetView = false;
    // The point picked in Street View mode, with its popup.
    std::optional<webMercator::GeoPoint> m_streetViewPin;
    TileMapWidget* m_map;
    MapPopup* m_streetViewPopup;
    MapBaseTileChoice* m_base;
    QToolButton* m_fitComparison;
    RouteMapCamera m_camera;
    QFrame* m_panel;
    QVBoxLayout* m_panelLayout;
    QWidget* m_controls;
    QPushButton* m_layers;
    QToolButton* m_satellite;
    QToolButton* m_streetViewButton;
};

} // namespace quorvane
