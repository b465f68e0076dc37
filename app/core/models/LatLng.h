#pragma once

#include "core/models/Record.h"

#include <cmath>

namespace quorvane {

// A geographic point: latitude and longitude in degrees.
struct LatLng {
    QUORVANE_RECORD(LatLng,
        (double) latitude,
        (double) longitude)

    // Both numbers finite, |latitude| <= 90 and |longitude| <= 180.
    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
            && std::abs(longitude) <= 180;
    }
};

} // namespace quorvane
