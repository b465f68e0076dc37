/*
 * Converts the app's coordinates and point lists into the map's own types, builds styled polylines
 * from them, and scales fonts for the view. The helpers build on one another, from a single point
 * up to a whole line, and are inline because several sources include this header.
 */
#pragma once

// What the RouteMapView files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/ui/RouteMapView.h"

#include <QProgressBar>
#include <QScrollArea>
#include <algorithm>

namespace quorvane {

using webMercator::GeoPoint;

namespace texts {
inline constexpr TextPair actual{"Actual GPS path", "Действителен GPS маршрут"};
} // namespace texts

namespace routeMapViewParts {

using namespace Qt::Literals::StringLiterals;

inline GeoPoint geo(LatLng p)
{
    return {p.latitude, p.longitude};
}

inline QList<GeoPoint> geoLine(const QList<LatLng>& points)
{
    QList<GeoPoint> line;
    line.reserve(points.size());
    for (const LatLng& p : points)
        line.append(geo(p));
    return line;
}

inline MapPolyline line(QString id, const QList<LatLng>& points, QColor color, QColor outline, double width)
{
    MapPolyline polyline;
    polyline.id = std::move(id);
    polyline.points = geoLine(points);
    polyline.color = color;
    polyline.outline = outline;
    polyline.width = width;
    return polyline;
}

// Fonts of the theme may be set in pixels or in points.
inline QFont scaledFont(QFont font, double factor)
{
    // Qt reports -1 for the unit a font was not set in, so the positive one is scaled. Pixels must
    // be whole and at least 1: 13 px by 1.15 is 14.95, set as 15. Points keep their fraction: 10
    // pt by 0.85 is 8.5.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace routeMapViewParts

} // namespace quorvane
