#pragma once

// The widening of freshly placed shaping areas when no truck road is found inside them.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>

namespace quorvane {

// The radius used on attempt 1, 2 or 3 for an area placed with radius `placed` metres: as placed,
// then doubled (250..10,000 m), then quadrupled (1,000..10,000 m); 10 km and more never grow.
qint64 widenedShapingRadius(qint64 placed, int attempt);

// The shaping points of a leg the dispatcher has just placed: without a section and not stored in
// the leg's start row.
QList<RouteManipulationPoint> newShapingPoints(const QList<RouteManipulationPoint>& points,
    const QList<RouteManipulationPoint>& stored);

// The leg's points for an attempt: the new ones widened from their placed radius, the rest as they are.
QList<RouteManipulationPoint> widenNewShapingPoints(const QList<RouteManipulationPoint>& points,
    const QList<RouteManipulationPoint>& stored, int attempt);

} // namespace quorvane
