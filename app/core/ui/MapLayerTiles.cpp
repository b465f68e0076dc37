/*
 * Builds the raster sources beside the street tiles and puts them on a map. MapLayerTiles makes
 * its sources once from the settings, and applyMapLayers combines them with the switch state into
 * one base and a list of overlays. MapProviderTilePool instead makes sources on demand, one per
 * endpoint identity, and holds a limited number. The providers at the end supply both with the
 * common base settings and the clock.
 */
#include "core/ui/MapLayerTiles.h"

#include "core/runtime/ProviderContainer.h"
#include "core/ui/TileMapWidget.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Taken from a state with the four thematic switches on and satellite off, so the keys of
// m_overlays are the very names applyMapLayers later looks up.
const QStringList& overlayLayers()
{
    static const QStringList layers = MapOverlayState{true, true, true, true, false}.activeLayers();
    return layers;
}

// Adds one path segment with exactly one slash before it when the path has none at its end:
// "/tiles" and "/tiles/" with "toll" both give "/tiles/toll", and an empty path gives "/toll".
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
    // An unset variable yields an invalid QUrl, which the MapLayerTiles constructor passes over,
    // so that layer has no source.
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
    // With satellite view on but no imagery source, the map stays on `streets`.
    map.setBaseTileSource(state.satelliteView && imagery ? *imagery : streets);
    QList<MapTileSource*> overlays;
    if (layers) {
        for (const QString& layer : state.activeLayers()) {
            if (MapTileSource* source = layers->overlay(layer))
                overlays.append(source);
        }
    }
    // Handed over even when empty, which is what the map must get once the last layer is switched
    // off.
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
            // Keeps the list ordered by last use. splice relinks the node without copying it, so
            // `it` stays valid and the entry is now the front.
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
    // The new source sits at the front, so it cannot be the one dropped: a ninth endpoint removes
    // the entry unused for longest. Asking for that one again makes a new source, with a different
    // pointer.
    while (m_sources.size() > size_t(kMaxSources))
        m_sources.pop_back();
    return made;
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
