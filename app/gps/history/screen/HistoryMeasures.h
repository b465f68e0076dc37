#pragma once

#include "core/runtime/Instant.h"
#include "core/util/GeoMath.h"

#include <cmath>
#include <cstdint>

namespace quorvane::historyMeasures {

// An instant as microseconds since the epoch, for comparing and subtracting.
inline std::int64_t micros(Instant t) { return t.toUtc().microsSinceEpoch(); }

// The distance between two fixes in whole metres; 0 when it cannot be computed.
inline double roundedMeters(const LatLng& a, const LatLng& b)
{
    const double meters = vincentyDistanceMeters(a, b);
    return std::isfinite(meters) ? std::round(meters) : 0;
}

} // namespace quorvane::historyMeasures
