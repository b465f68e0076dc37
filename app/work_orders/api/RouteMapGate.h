#pragma once

// Whether the route map of a work order can be drawn, and the flag that keeps it shown once it
// was: a map appears only when its stops are placed on trustworthy coordinates, and does not
// disappear again when later data would not pass.

#include "core/models/LatLng.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>

#include <functional>
#include <memory>

namespace quorvane {

struct RouteMapData {
    QList<ActivityFormRow> rows;
    QList<QList<double>> fallbackPolyline;
    // Points given by the caller; used when there are at least two.
    QList<LatLng> explicitPoints;
};

// The explicit points when at least two, else one per placed row that needs no resolution.
QList<LatLng> routeMapPoints(const RouteMapData& data);
// The rows' legs of at least two points, else the fallback polyline when it has two.
QList<QList<QList<double>>> routeMapPolylines(const RouteMapData& data);
bool canShowMap(const RouteMapData& data);

class RouteMapGate {
public:
    // `afterFrame` runs a callback once the current frame is drawn; `alive` tells whether the
    // section is still on screen when it runs.
    RouteMapGate(std::function<void(std::function<void()>)> afterFrame, std::function<bool()> alive);

    bool mapShown() const { return *m_mapShown; }
    // At the start and at every new route data.
    void update(const RouteMapData& data);

private:
    // Shows the map once the current frame is drawn, when the section is still on screen.
    void scheduleMapActivation();

    std::function<void(std::function<void()>)> m_afterFrame;
    std::function<bool()> m_alive;
    // Shared with a scheduled activation, which may run after the gate is gone.
    std::shared_ptr<bool> m_mapShown = std::make_shared<bool>(false);
};

} // namespace quorvane
