/*
 * Prepares a route draft for the map: the stop markers, the line of each leg, and the data from
 * which points are worked out. Markers and lines each have a main source and a fallback, and the
 * two are never mixed in one result.
 */
#include "work_orders/api/RouteMapInputs.h"

namespace quorvane {

QList<RouteStopMarker> routeMapStopMarkers(const RouteDraftState& draft)
{
    if (draft.stopMarkers.size() >= 2)
        return draft.stopMarkers;
    // Explicit points and fallback line are passed empty, so these points rest on the rows alone.
    QList<RouteStopMarker> markers;
    for (const LatLng& point : routeMapPoints(RouteMapData{draft.rows, {}, {}}))
        markers.append(RouteStopMarker{point, false});
    return markers;
}

QList<QList<LatLng>> routeMapLegPolylines(const RouteDraftState& draft)
{
    QList<QList<LatLng>> lines;
    for (const ActivityFormRow& row : draft.rows) {
        // Rows without a drawable line add nothing, so a line's index in the result is not its
        // row's index.
        if (!row.routePointsToNext || row.routePointsToNext->size() < 2)
            continue;
        QList<LatLng> line;
        line.reserve(row.routePointsToNext->size());
        for (const QList<double>& point : *row.routePointsToNext) {
            if (point.size() >= 2)
                line.append(LatLng{point[0], point[1]});
        }
        lines.append(std::move(line));
    }
    if (lines.isEmpty())
        return draft.legPolylines;
    return lines;
}

RouteMapData routeMapDataOf(const RouteDraftState& draft)
{
    RouteMapData data;
    data.rows = draft.rows;
    for (const RouteStopMarker& marker : draft.stopMarkers)
        data.explicitPoints.append(marker.position);
    // The gate needs only to know that some leg line can be drawn.
    for (const QList<LatLng>& leg : draft.legPolylines) {
        if (leg.size() >= 2) {
            for (const LatLng& point : leg)
                data.fallbackPolyline.append(QList<double>{point.latitude, point.longitude});
            // One drawable leg is enough, so the later ones are not copied.
            break;
        }
    }
    return data;
}

} // namespace quorvane
