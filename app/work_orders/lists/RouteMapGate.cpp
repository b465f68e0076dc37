/*
 * Decides from the route data whether a map can be drawn and, once it can, sets a shown flag that
 * is never cleared here. update checks the data and leaves the switch to a callback run through
 * afterFrame.
 */
#include "work_orders/api/RouteMapGate.h"

namespace quorvane {

QList<LatLng> routeMapPoints(const RouteMapData& data)
{
    // A single explicit point makes no route, so the rows' resolved locations are used instead.
    if (data.explicitPoints.size() >= 2)
        return data.explicitPoints;
    QList<LatLng> points;
    for (const ActivityFormRow& row : data.rows) {
        if (row.location && row.location->isValid() && !activityNeedsAddressResolution(row))
            points.append(*row.location);
    }
    return points;
}

QList<QList<QList<double>>> routeMapPolylines(const RouteMapData& data)
{
    QList<QList<QList<double>>> lines;
    for (const ActivityFormRow& row : data.rows) {
        if (row.routePointsToNext && row.routePointsToNext->size() >= 2)
            lines.append(*row.routePointsToNext);
    }
    // The fallback line is used only when no row has a drawable one.
    if (lines.isEmpty() && data.fallbackPolyline.size() >= 2)
        lines.append(data.fallbackPolyline);
    return lines;
}

bool canShowMap(const RouteMapData& data)
{
    if (routeMapPoints(data).size() < 2 && routeMapPolylines(data).isEmpty())
        return false;
    // One unresolved address holds the map back, however many points the other rows give.
    for (const ActivityFormRow& row : data.rows) {
        if (activityNeedsAddressResolution(row))
            return false;
    }
    return true;
}

RouteMapGate::RouteMapGate(std::function<void(std::function<void()>)> afterFrame, std::function<bool()> alive)
    : m_afterFrame(std::move(afterFrame))
    , m_alive(std::move(alive))
{
}

void RouteMapGate::update(const RouteMapData& data)
{
    if (*m_mapShown || !canShowMap(data))
        return;
    scheduleMapActivation();
}

void RouteMapGate::scheduleMapActivation()
{
    // Captures the flag and the liveness check, not the gate. Several updates may queue this
    // before the flag is set; the later runs then change nothing.
    m_afterFrame([shown = m_mapShown, alive = m_alive] {
        if (alive() && !*shown)
            *shown = true;
    });
}

} // namespace quorvane
