// The map's raster layers: the base tiles, a coarser cached tile standing in for one not yet here,
// and the overlays over them.

#include "core/ui/TileMapWidget.h"

#include "core/ui/MapTileSource.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
constexpr int kMaxFallbackLevels = 4;
} // namespace

void TileMapWidget::paintTiles(QPainter& painter)
{
    if (!m_source)
        return;
    const int z = tileZoom();
    paintTileLayer(painter, *m_source, z, true);
    // Overlays without a coarser stand-in: a stretched transparent mark would sit in the wrong place.
    for (const QPointer<MapTileSource>& overlay : std::as_const(m_overlays)) {
        if (overlay && z >= overlay->settings().minZoom && z <= overlay->settings().maxZoom)
            paintTileLayer(painter, *overlay, z, false);
    }
}

void TileMapWidget::paintTileLayer(QPainter& painter, MapTileSource& layer, int z, bool fallback)
{
    const double scale = std::exp2(m_zoom - z);
    const double tile = webMercator::kTileSize * scale;
    const QPointF centerPixel = webMercator::project(m_center, z) * scale;
    const QPointF origin = centerPixel - QPointF(width() / 2.0, height() / 2.0);
    const qint64 n = qint64(1) << z;
    const int firstX = int(std::floor(origin.x() / tile));
    const int lastX = int(std::floor((origin.x() + width()) / tile));
    const int firstY = std::max(0, int(std::floor(origin.y() / tile)));
    const int lastY = int(std::min<qint64>(n - 1, qint64(std::floor((origin.y() + height()) / tile))));
    struct Missing {
        MapTileKey key;
        double distance;
    };
    QList<Missing> missing;
    const QPointF middle(width() / 2.0, height() / 2.0);
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int x = int(((tx % n) + n) % n);
            const QRectF target(tx * tile - origin.x(), ty * tile - origin.y(), tile, tile);
            // Edges on whole pixels, rounded alike: neighbours meet without hairline gaps and a tile
            // at a whole zoom is drawn unscaled.
            const QRectF snapped(QPointF(std::round(target.left()), std::round(target.top())),
                                 QPointF(std::round(target.right()), std::round(target.bottom())));
            const MapTileKey key{z, x, ty};
            if (const QImage* image = layer.cached(key)) {
                painter.drawImage(snapped, *image);
                continue;
            }
            const QPointF offset = target.center() - middle;
            missing.append({key, offset.x() * offset.x() + offset.y() * offset.y()});
            for (int up = 1; fallback && up <= kMaxFallbackLevels && z - up >= 0; ++up) {
                const MapTileKey parent{z - up, x >> up, ty >> up};
                const QImage* image = layer.cached(parent);
                if (!image)
                    continue;
                const double part = double(webMercator::kTileSize) / (1 << up);
                const QRectF source((x & ((1 << up) - 1)) * part, (ty & ((1 << up) - 1)) * part, part, part);
                painter.drawImage(snapped, *image, source);
                break;
            }
        }
    }
    // The source serves the newest request first: ask for the middle of the view last.
    std::sort(missing.begin(), missing.end(), [](const Missing& a, const Missing& b) { return a.distance > b.distance; });
    for (const Missing& m : std::as_const(missing))
        layer.request(m.key);
}

} // namespace quorvane
