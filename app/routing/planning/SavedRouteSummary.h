#pragma once

// What the read-only route of a saved work order shows: the stored route line, the numbered stops
// that can be placed on the map, the legs between the stops and the figures of the whole route.
// Nothing is calculated: everything comes from the work order as stored. No widgets.

#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/planning/RouteMapModel.h"
#include "work_orders/api/WorkOrderRouteTexts.h"

#include <QList>

#include <optional>

namespace quorvane {

struct SavedRouteSummary {
    QList<LatLng> routeLine;
    // Stops with a usable position, numbered by their place among all stops (gaps where a stop
    // has none).
    QList<RouteMapMarker> markers;
    // The leg after each stop but the last.
    QList<RouteLegSummary> legs;
    std::optional<double> distanceMeters;
    std::optional<qint64> durationSeconds;
    std::optional<double> tollEuro;

    bool hasRoute() const { return routeLine.size() >= 2; }
};

SavedRouteSummary savedRouteSummary(const Trip& trip);

} // namespace quorvane
