#pragma once

// What the editor's route map draws of the route draft: its stop markers and leg lines, with the
// same rules as the gate that decides when the map first appears.

#include "work_orders/api/RouteMapGate.h"
#include "work_orders/api/RouteDraftState.h"

#include <QList>

namespace quorvane {

// The draft's own markers when it has two or more (highlight kept); else one plain marker per
// placed row whose address needs no resolution, in row order.
QList<RouteStopMarker> routeMapStopMarkers(const RouteDraftState& draft);
// The rows' legs of two points or more, in row order; without any, the draft's own leg lines.
QList<QList<LatLng>> routeMapLegPolylines(const RouteDraftState& draft);
// The draft as the route-map gate reads it.
RouteMapData routeMapDataOf(const RouteDraftState& draft);

} // namespace quorvane
