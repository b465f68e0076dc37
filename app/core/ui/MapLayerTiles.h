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
#include <QPointer>
#include <QString>
#include <QUrl>

#include <list>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class ProviderContainer;
class ProviderSubscription;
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

// One map's base tiles: the company provider's base where it serves one, else the shared street
// tiles. A 403 of that base (the installation's key refused) moves this map to the fallback for
// as long as the company keeps that base, without thematic layers. Follows the company's provider,
// and the account's endpoints when they are made again.
class MapBaseTileChoice : public QObject {
    Q_OBJECT
public:
    // `account` none: always `streets`.
    MapBaseTileChoice(ProviderContainer* account, MapTileSource& streets, QObject* parent = nullptr);
    ~MapBaseTileChoice() override;

    MapTileSource& current() const { return m_current ? *m_current : m_streets; }
    // False on tiles that take no thematic layers (the fallback).
    bool overlaysOffered() const { return m_overlaysOffered; }
    bool fellBack() const { return m_fellBack; }
    // The route's vehicle, for a provider that draws its restrictions by vehicle.
    void setVehicle(MapTileQuery vehicle);

signals:
    void changed();

private:
    void bind();
    void choose();

    ProviderContainer* m_account;
    MapTileSource& m_streets;
    std::unique_ptr<ProviderSubscription> m_hold;
    QPointer<MapBaseTileEndpoints> m_endpoints;
    QPointer<MapProviderTilePool> m_pool;
    MapTileQuery m_vehicle;
    std::shared_ptr<MapTileSource> m_current;
    QMetaObject::Connection m_refusal;
    QMetaObject::Connection m_changes;
    // The identity of the base that refused this map's key.
    std::optional<QString> m_refused;
    bool m_fellBack = false;
    bool m_overlaysOffered = true;
};

// applyMapLayers over a map's base choice: its base under the layers, and no thematic layers where
// it takes none.
void applyMapLayers(TileMapWidget& map, MapOverlayState state, const MapLayerTiles* layers, const MapBaseTileChoice& base);

extern const Provider<MapLayerTileSettings> mapLayerTileSettingsProvider;
// One set for the application, so that every map shares its caches.
extern const Provider<MapLayerTiles> mapLayerTilesProvider;
extern const Provider<MapProviderTilePool> mapProviderTilePoolProvider;

} // namespace quorvane
