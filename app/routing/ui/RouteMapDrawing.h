#pragma once

// What a route map draws for its inputs: the lines, the markers and the shaping points' areas,
// in the colours every route map gives the same meaning. Plain values; the widget that shows them
// is RouteMapView.

#include "core/runtime/TextPair.h"
#include "core/ui/TileMapWidget.h"
#include "routing/planning/RouteMapModel.h"

#include <QColor>
#include <QList>

namespace quorvane {

// Colours that carry meaning on every route map.
namespace routeMapColors {
inline const QColor selected{0x3E, 0x11, 0xF0};
inline const QColor selectedOutline{0x1E, 0x02, 0x87};
inline const QColor alternative{0xBF, 0xC9, 0xF6};
inline const QColor alternativeOutline{0x41, 0x3A, 0xD8};
inline const QColor streetViewOn{0xFB, 0xBC, 0x04};
inline const QColor plannedComparison{0x1E, 0x88, 0xE5};
inline const QColor actualPath{0xD4, 0x51, 0x08};
inline const QColor shapingPoint{0xF5, 0x9E, 0x0B};
} // namespace routeMapColors

// The lines and markers the map draws for a set of inputs (alternatives selectable by id
// "option:<index of the option>", shaping points "shape:<leg>:<point>").
QList<MapPolyline> routeMapPolylines(const RouteMapInputs& inputs);
QList<MapMarker> routeMapMarkers(const RouteMapInputs& inputs, Language language);
// The shaping points' areas while editing.
QList<MapArea> routeMapAreas(const RouteMapInputs& inputs);
// What the map draws is the same for both (busy and canSelectWhileBusy do not count).
bool sameDrawnRouteMap(const RouteMapInputs& a, const RouteMapInputs& b);

} // namespace quorvane
