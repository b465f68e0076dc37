/*
 * Picks out the shaping points that are neither tied to a section nor stored yet, and enlarges
 * their radius from attempt to attempt.
 */
#include "routing/planning/RouteShaping.h"

#include <algorithm>

namespace quorvane {

// Placed at 100 m: 250 on attempt 2, 1000 on attempt 3. Placed at 3000 m: 6000, then 10000.
qint64 widenedShapingRadius(qint64 placed, int attempt)
{
    if (attempt <= 1 || placed >= 10000)
        return placed;
    if (attempt == 2)
        return std::clamp<qint64>(placed * 2, 250, 10000);
    return std::clamp<qint64>(placed * 4, 1000, 10000);
}

QList<RouteManipulationPoint> newShapingPoints(const QList<RouteManipulationPoint>& points,
    const QList<RouteManipulationPoint>& stored)
{
    QList<RouteManipulationPoint> fresh;
    for (const RouteManipulationPoint& p : points) {
        if (!p.sectionId && !stored.contains(p))
            fresh.append(p);
    }
    return fresh;
}

// Pass the points as placed, not an earlier attempt's result, or the factors multiply.
QList<RouteManipulationPoint> widenNewShapingPoints(const QList<RouteManipulationPoint>& points,
    const QList<RouteManipulationPoint>& stored, int attempt)
{
    QList<RouteManipulationPoint> out = points;
    for (RouteManipulationPoint& p : out) {
        if (!p.sectionId && !stored.contains(p))
            p.radiusMeters = widenedShapingRadius(p.radiusMeters, attempt);
    }
    return out;
}

} // namespace quorvane
