/*
 * Picks the tile source a map draws as its base and keeps that pick current. bind() looks up the
 * account's endpoints and tile pool; choose() works out the source from them, the vehicle and the
 * last refused base. A change of endpoints, a new vehicle and a 403 all end in choose(). When no
 * base is served, m_current stays empty and current() gives the street tiles.
 */
#include "core/ui/MapBaseTileChoice.h"

#include "core/runtime/ProviderContainer.h"
#include "core/ui/TileMapWidget.h"

namespace quorvane {

MapBaseTileChoice::MapBaseTileChoice(ProviderContainer* account, MapTileSource& streets, QObject* parent)
    : QObject(parent), m_account(account), m_streets(streets)
{
    bind();
}

MapBaseTileChoice::~MapBaseTileChoice() = default;

void MapBaseTileChoice::bind()
{
    disconnect(m_changes);
    m_endpoints = nullptr;
    m_pool = nullptr;
    if (m_account) {
        // Endpoints made again (the company's routing setting read anew) are taken up on the next
        // turn, once the new ones can be read.
        m_hold = m_account->listen(mapBaseTileEndpointsProvider,
            [this] { QMetaObject::invokeMethod(this, &MapBaseTileChoice::bind, Qt::QueuedConnection); });
        m_endpoints = &m_account->read(mapBaseTileEndpointsProvider);
        m_pool = &m_account->read(mapProviderTilePoolProvider);
        m_changes = connect(m_endpoints, &MapBaseTileEndpoints::changed, this, &MapBaseTileChoice::choose);
    }
    choose();
}

void MapBaseTileChoice::setVehicle(MapTileQuery vehicle)
{
    if (vehicle == m_vehicle)
        return;
    m_vehicle = std::move(vehicle);
    choose();
}

void MapBaseTileChoice::choose()
{
    std::shared_ptr<MapTileSource> next;
    bool fellBack = false;
    bool overlays = true;
    if (m_endpoints && m_pool) {
        if (const std::optional<MapTileEndpoint> base = m_endpoints->base(m_vehicle)) {
            const std::optional<MapTileEndpoint> fallback = m_endpoints->refusalFallback();
            // The refusal is remembered by identity, not as a flag: after base A answers 403, A
            // gives way to the fallback, but a later base B does not match and is tried.
            if (m_refused && *m_refused == base->identity() && fallback) {
                next = m_pool->source(*fallback);
                fellBack = true;
                overlays = !fallback->withoutOverlays;
            } else {
                next = m_pool->source(*base);
                overlays = !base->withoutOverlays;
            }
        }
    }
    // Compared before `next` is moved from. The pool returns the same pointer for an endpoint it
    // still holds, so an unchanged choice emits nothing.
    const bool same = next == m_current && fellBack == m_fellBack && overlays == m_overlaysOffered;
    disconnect(m_refusal);
    m_current = std::move(next);
    m_fellBack = fellBack;
    m_overlaysOffered = overlays;
    // Refusals are heard only while the base itself is drawn and a fallback exists; otherwise
    // there is nothing to move to.
    if (m_current && !m_fellBack && m_endpoints && m_endpoints->refusalFallback()) {
        m_refusal = connect(m_current.get(), &MapTileSource::tileRefused, this, [this](MapTileKey, int status) {
            if (status != 403 || m_fellBack || !m_endpoints)
                return;
            if (const std::optional<MapTileEndpoint> base = m_endpoints->base(m_vehicle))
                m_refused = base->identity();
            choose();
        });
    }
    if (!same)
        emit changed();
}

void applyMapLayers(TileMapWidget& map, MapOverlayState state, const MapLayerTiles* layers, const MapBaseTileChoice& base)
{
    // `state` is a copy, so the user's switches stay as they are; satelliteView is left alone
    // because it selects a base, not a thematic layer.
    if (!base.overlaysOffered())
        state.truckRestrictions = state.lowEmissionZones = state.toll = state.trafficPatterns = false;
    applyMapLayers(map, state, layers, base.current());
}

} // namespace quorvane
