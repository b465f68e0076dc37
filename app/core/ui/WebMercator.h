#pragma once

// Spherical Web Mercator (EPSG:3857) as raster tile servers lay it out: at zoom z the world is a
// square of 256 * 2^z pixels, x growing east from longitude -180 and y growing south from the
// northern limit of the projection.

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::webMercator {

inline constexpr int kTileSize = 256;
// The latitude at which the projection becomes a square; tile servers cover nothing beyond it.
inline constexpr double kMaxLatitude = 85.0511287798066;

struct GeoPoint {
    double lat = 0;
    double lng = 0;
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// The side of the world in pixels at `zoom` (fractional zooms scale the tiles in between).
inline double worldSize(double zoom)
{
    return kTileSize * std::exp2(zoom);
}

inline QPointF project(GeoPoint point, double zoom)
{
    const double lat = std::clamp(point.lat, -kMaxLatitude, kMaxLatitude);
    const double size = worldSize(zoom);
    const double x = (point.lng + 180.0) / 360.0 * size;
    const double sinLat = std::sin(lat * std::numbers::pi / 180.0);
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi)) * size;
    return {x, y};
}

inline GeoPoint unproject(QPointF pixel, double zoom)
{
    const double size = worldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1 - 2 * pixel.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {std::clamp(lat, -kMaxLatitude, kMaxLatitude), lng};
}

// The largest zoom (at most `maxZoom`, at least `minZoom`) at which the points' bounding box fits
// into `viewport` less `padding` on every side; with one point or a viewport too small, `maxZoom`
// or `minZoom` respectively.
inline double zoomToFit(const QRectF& boundsAtZoom0, QSizeF viewport, double padding, double minZoom, double maxZoom)
{
    const double width = viewport.width() - 2 * padding;
    const double height = viewport.height() - 2 * padding;
    if (width <= 1 || height <= 1)
        return minZoom;
    double zoom = maxZoom;
    if (boundsAtZoom0.width() > 0)
        zoom = std::min(zoom, std::log2(width / boundsAtZoom0.width()));
    if (boundsAtZoom0.height() > 0)
        zoom = std::min(zoom, std::log2(height / boundsAtZoom0.height()));
    return std::clamp(zoom, minZoom, maxZoom);
}

} // namespace quorvane::webMercator
