#include "core/ui/MapLayerTiles.h"

#include "core/ui/TileMapWidget.h"
#include "core/runtime/ProviderContainer.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QStringList& overlayLayers()
{
    static const QStringList layers = MapOverlayState{true, true, true, true, false}.activeLayers();
    return layers;
}

QUrl below(QUrl host, const QString& part)
{
    QString path = host.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    host.setPath(path + part);
    return host;
}

} // namespace

MapLayerTileSettings mapLayerTileSettingsFromEnvironment()
{
    MapLayerTileSettings settings;
    settings.satelliteHost = QUrl(qEnvironmentVariable("QUORVANE_SATELLITE_TILE_HOST"));
    settings.overlayHost = QUrl(qEnvironmentVariable("QUORVANE_OVERLAY_TILE_HOST"));
    return settings;
}

MapLayerTiles::MapLayerTiles(MapLayerTileSettings settings, const MapTileSettings& base, Clock& clock, QObject* parent)
    : QObject(parent)
{
    // Only web addresses are asked: a setting cannot point the map at a file or another scheme.
    const auto usable = [](const QUrl& url) { return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s); };
    if (usable(settings.satelliteHost)) {
        MapTileSettings imagery = base;
        imagery.host = settings.satelliteHost;
        imagery.attribution = settings.satelliteAttribution;
        m_satellite = std::make_unique<MapTileSource>(nullptr, clock, imagery);
    }
    if (usable(settings.overlayHost)) {
        for (const QString& layer : overlayLayers()) {
            MapTileSettings overlay = base;
            overlay.host = below(settings.overlayHost, layer);
            overlay.attribution.clear();
            m_overlays.insert(layer, std::make_shared<MapTileSource>(nullptr, clock, overlay, 256));
        }
    }
}

MapLayerTiles::~MapLayerTiles() = default;

MapTileSource* MapLayerTiles::overlay(const QString& layer) const
{
    const auto found = m_overlays.constFind(layer);
    return found == m_overlays.cend() ? nullptr : found->get();
}

void applyMapLayers(TileMapWidget& map, const MapOverlayState& state, const MapLayerTiles* layers, MapTileSource& streets)
{
    MapTileSource* imagery = layers ? layers->satellite() : nullptr;
    map.setBaseTileSource(state.satelliteView && imagery ? *imagery : streets);
    QList<MapTileSource*> overlays;
    if (layers) {
        for (const QString& layer : state.activeLayers()) {
            if (MapTileSource* source = layers->overlay(layer))
                overlays.append(source);
        }
    }
    map.setOverlayTileSources(overlays);
}

MapProviderTilePool::MapProviderTilePool(const MapTileSettings& base, Clock& clock, QObject* parent)
    : QObject(parent), m_base(base), m_clock(clock)
{
}

MapProviderTilePool::~MapProviderTilePool() = default;

std::shared_ptr<MapTileSource> MapProviderTilePool::source(const MapTileEndpoint& endpoint)
{
    const QString identity = endpoint.identity();
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
        if (it->first == identity) {
            m_sources.splice(m_sources.begin(), m_sources, it);
            return m_sources.front().second;
        }
    }
    MapTileSettings settings = m_base;
    settings.host = endpoint.host;
    settings.headers = endpoint.headers;
    settings.query = endpoint.query;
    settings.attribution = endpoint.attribution;
    auto made = std::make_shared<MapTileSource>(nullptr, m_clock, settings);
    m_sources.emplace_front(identity, made);
    while (m_sources.size() > size_t(kMaxSources))
        m_sources.pop_back();
    return made;
}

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
    const bool same = next == m_current && fellBack == m_fellBack && overlays == m_overlaysOffered;
    disconnect(m_refusal);
    m_current = std::move(next);
    m_fellBack = fellBack;
    m_overlaysOffered = overlays;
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
    if (!base.overlaysOffered())
        state.truckRestrictions = state.lowEmissionZones = state.toll = state.trafficPatterns = false;
    applyMapLayers(map, state, layers, base.current());
}

const Provider<MapLayerTileSettings> mapLayerTileSettingsProvider{"mapLayerTileSettings",
    [](Ref&) { return mapLayerTileSettingsFromEnvironment(); }};

const Provider<MapLayerTiles> mapLayerTilesProvider{"mapLayerTiles", [](Ref& ref) {
    return std::make_unique<MapLayerTiles>(ref.watch(mapLayerTileSettingsProvider), ref.watch(mapTileSettingsProvider), ref.clock());
}};

const Provider<MapProviderTilePool> mapProviderTilePoolProvider{"mapProviderTilePool", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<MapProviderTilePool>(ref.watch(mapTileSettingsProvider), ref.clock());
}};

} // namespace quorvane
