#pragma once

// The live map of the GPS dashboard: a marker per shown vehicle in the colour of its motion, the
// selected one raised, a tap telling the dashboard, and the fit and zoom-to-vehicle commands.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#endif

#include <QWidget>

#include <optional>

class QToolButton;

namespace quorvane {

class MapTileSource;
class TileMapWidget;
struct MapMarker;

// The marker of one live vehicle: its key, position, name (plain text) and motion colour.
MapMarker gpsVehicleMarker(const GpsVehicle& vehicle, bool selected);

class LiveFleetMapView : public QWidget {
    Q_OBJECT
public:
    explicit LiveFleetMapView(MapTileSource& tiles, QWidget* parent = nullptr);

    void setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey);
    // Brings the vehicle of `key` into view with the camera `offset` (logical pixels, x to the
    // right, y upwards) away from it, so that a docked panel does not cover it.
    void zoomToVehicle(const QString& key, QPoint offset = {});
    void fitToVehicles();
    TileMapWidget* map() const { return m_map; }

Q_SIGNALS:
    void vehicleTapped(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TileMapWidget* m_map = nullptr;
    QToolButton* m_fit = nullptr;
    bool m_fitted = false;
};

} // namespace quorvane
