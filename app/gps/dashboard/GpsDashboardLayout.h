#pragma once

// The GPS dashboard's layouts by width, and where the selected vehicle's panel docks in the map
// area.

#include <QPoint>

namespace quorvane {

enum class GpsDashboardLayout { compact, medium, wide };
// Below 600 compact, up to 1200 medium, above it wide.
GpsDashboardLayout gpsDashboardLayoutFor(int width);

// Where the selected vehicle's panel docks in a map area of `areaWidth`.
struct GpsDetailsDocking {
    bool atBottom = false;
    int panelWidth = 0;
    // Where the map draws the selected vehicle, from its middle in pixels (x right, y down).
    QPoint focusOffset;
    friend bool operator==(const GpsDetailsDocking&, const GpsDetailsDocking&) = default;
};
GpsDetailsDocking gpsDetailsDocking(int areaWidth, bool panelShown, bool collapsed);

} // namespace quorvane
