#pragma once

// The points of a route as the route comparison reads them: a planned line's or a driven track's
// positions, the driven ones with their time.

#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>

#include <optional>

namespace quorvane {

struct TrackPoint {
    double latitude = 0;
    double longitude = 0;
    std::optional<Instant> recordedAt;
    friend bool operator==(const TrackPoint&, const TrackPoint&) = default;
};

struct PlannedRouteGeometry {
    QList<TrackPoint> points;
    PlannedRouteGeometrySource source = PlannedRouteGeometrySource::unavailable;
    friend bool operator==(const PlannedRouteGeometry&, const PlannedRouteGeometry&) = default;
};

} // namespace quorvane
