#pragma once

// Which base map the user chose (streets or a provider's satellite tiles), and the layers applied over
// that choice.

#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MapTileSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <list>
#include <memory>
#include <optional>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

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

} // namespace quorvane
