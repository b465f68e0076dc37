#pragma once

// The live map of the GPS dashboard: the live fleet map of the GPS screens, given the shown
// vehicles and the selected one; a vehicle picked on the map tells the dashboard, and the
// dashboard asks for the zoom to a vehicle (with the offset of a docked panel) and the fit.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/maps/LiveMapBridge.h"
#include "gps/maps/ui/LiveFleetMap.h"
#endif

#include <QWidget>

#include <optional>

namespace quorvane {

class TileMapWidget;

class LiveFleetMapView : public QWidget {
    Q_OBJECT
public:
    explicit LiveFleetMapView(LiveFleetMap::Dependencies dependencies, QWidget* parent = nullptr);

    void setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey);
    // Brings the vehicle of `key` into view with the camera `offset` (logical pixels, x to the
    // right, y upwards) away from it, so that a docked panel does not cover it.
    void zoomToVehicle(const QString& key, QPoint offset = {});
    void fitToVehicles();
    TileMapWidget* map() const { return &m_live->map(); }

Q_SIGNALS:
    void vehicleTapped(const QString& key);

private:
    std::optional<GpsVehicle> vehicleOf(const std::optional<QString>& key) const;

    LiveFleetMap* m_live = nullptr;
    LiveMapConfiguration m_configuration;
};

} // namespace quorvane
