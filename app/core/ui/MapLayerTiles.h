#pragma once

// The further raster layers of the maps: satellite imagery as an alternative base, and the
// four thematic layers (truck restrictions, low-emission zones, toll roads, traffic) drawn over
// it, each from a tile server that is a setting. A layer whose server is not set is not offered:
// the switch then changes nothing on the map.

#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MapTileSource.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <list>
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

// The company's provider tiles: one source per endpoint, shared by every map of the account.
class MapProviderTilePool : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSources = 8;

    // `base` lends its client name and zoom range to every source.
    MapProviderTilePool(const MapTileSettings& base, Clock& clock, QObject* parent = nullptr);
    ~MapProviderTilePool() override;

    // The source of `endpoint`, made on first use; beyond kMaxSources the least recently asked
    // goes (a map that still draws it keeps it alive).
    std::shared_ptr<MapTileSource> source(const MapTileEndpoint& endpoint);

private:
    MapTileSettings m_base;
    Clock& m_clock;
    std::list<std::pair<QString, std::shared_ptr<MapTileSource>>> m_sources;
};

extern const Provider<MapLayerTileSettings> mapLayerTileSettingsProvider;
// One set for the application, so that every map shares its caches.
extern const Provider<MapLayerTiles> mapLayerTilesProvider;
extern const Provider<MapProviderTilePool> mapProviderTilePoolProvider;

} // namespace quorvane
