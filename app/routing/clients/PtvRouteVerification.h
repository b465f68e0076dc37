#pragma once

// The geometry the PTV client's second looks at a truck route need: via points along a permitted
// corridor, and the end of a long loop in a route.

#include "core/models/LatLng.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The waypoints with via points of radius 5,000 m along the corridor: each inner requested
// waypoint at its nearest corridor index (searching forward), then up to min(11, 25 - waypoints)
// extra points at index round(k * (n - 1) / (extra + 1)), skipping the ends, used indexes and
// points within 5 km of a requested waypoint; ordered by corridor index, then insertion.
QList<RouteWaypoint> corridorWaypoints(const QList<LatLng>& corridor, const QList<RouteWaypoint>& waypoints);

// Per segment of at least 3 points, checkpoints every 1,000 m or more of driving; of the pairs
// with 10-60 km of driving between them, at least 5 km from the segment's ends, whose straight
// distance is at least 3,000 m and at most half the driving, the one with the largest excess above
// 15,000 m gives its later checkpoint.
std::optional<LatLng> findDetourLoopPoint(const QList<QList<LatLng>>& segments);

// The query parameters of a request address ("path?a=1&b=2"), in order, values as written.
QList<std::pair<QString, QString>> ptvQueryItems(const QString& address);
// The address with every parameter `name` replaced by `values` (at the first one's place, or at the
// end when it had none).
QString withPtvQueryValues(const QString& address, const QString& name, const QList<QString>& values);
// A comma list without one entry, the others in their order.
QString withoutResult(const QString& results, const QString& entry);

} // namespace quorvane
