#pragma once

// The further raster layers of the maps: satellite imagery as an alternative base, and the
// four thematic layers (truck restrictions, low-emission zones, toll roads, traffic) drawn over
// it, each from a tile server that is a setting. A layer whose server is not set is not offered:
// the switch then changes nothing on the map.

#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MapOverlays.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace quorvane {

class Clock;
class TileMapWidget;

struct MapLayerTileSettings {
    // Imagery under "<host>/{z}/{x}/{y}.png"; empty: no satellite view.
    QUrl satelliteHost;
    QString satelliteAttribution{QStringLiteral("© Mapbox © Maxar")};
    // The thematic layers under "<host>/<layer>/{z}/{x}/{y}.png", <layer> one of
    // MapOverlayState::activeLayers' names; empty: none.
    QUrl overlayHost;
};

// The settings of the start-up environment: QUORVANE_SATELLITE_TILE_HOST, QUORVANE_OVERLAY_TILE_HOST.
MapLayerTileSettings mapLayerTileSettingsFromEnvironment();

class MapLayerTiles : public QObject {
    Q_OBJECT
public:
    // `base` lends its client name and zoom range to every layer.
    MapLayerTiles(MapLayerTileSettings settings, const MapTileSettings& base, Clock& clock, QObject* parent = nullptr);
    ~MapLayerTiles() override;

    // None when no imagery server is set.
    MapTileSource* satellite() const { return m_satellite.get(); }
    // None for an unknown layer or without an overlay server.
    MapTileSource* overlay(const QString& layer) const;

private:
    std::unique_ptr<MapTileSource> m_satellite;
    QHash<QString, std::shared_ptr<MapTileSource>> m_overlays;
};

// Satellite imagery as the base when it is on and offered, else `streets`; over it the thematic
// layers that are on, in their fixed order.
void applyMapLayers(TileMapWidget& map, const MapOverlayState& state, const MapLayerTiles* layers, MapTileSource& streets);

extern const Provider<MapLayerTileSettings> mapLayerTileSettingsProvider;
// One set for the application, so that every map shares its caches.
extern const Provider<MapLayerTiles> mapLayerTilesProvider;

} // namespace quorvane
