#pragma once

namespace quorvane {

// A geographic position in degrees on WGS-84.
struct LatLng {
    double latitude = 0;
    double longitude = 0;

    friend constexpr bool operator==(const LatLng&, const LatLng&) = default;
};

} // namespace quorvane
