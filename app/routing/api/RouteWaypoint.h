#pragma once

// The requested points of a route and the positions of a track to match.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/runtime/Instant.h"

#include <optional>

namespace quorvane {

struct RouteWaypoint {
    QUORVANE_RECORD(RouteWaypoint,
        (LatLng) position,
        // None for a stop the route must reach; metres for a shaping circle it must pass through.
        (std::optional<qint64>) radius,
        // Read by the hybrid client only.
        (bool) requiresComparison)
};

struct TrackPosition {
    QUORVANE_RECORD(TrackPosition,
        (double) latitude,
        (double) longitude,
        (std::optional<double>) heading,
        (std::optional<Instant>) timestamp)
};

} // namespace quorvane
