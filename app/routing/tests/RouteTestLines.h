#pragma once

// Lines for the route tests, walked on from their last point.

#include "core/models/LatLng.h"
#include "core/util/GeoMath.h"

#include <QList>

namespace quorvane::testing {

// `line` carried on `steps` times by `stepMetres` along `bearing` (degrees), a point at each step.
inline QList<LatLng> walkOn(QList<LatLng> line, double bearing, int steps, double stepMetres = 1000)
{
    for (int i = 0; i < steps; ++i)
        line.append(vincentyDestination(line.last(), bearing, stepMetres));
    return line;
}

} // namespace quorvane::testing
