#include "gps/dashboard/GpsDashboardLayout.h"

namespace quorvane {

GpsDashboardLayout gpsDashboardLayoutFor(int width)
{
    if (width < 600)
        return GpsDashboardLayout::compact;
    return width > 1200 ? GpsDashboardLayout::wide : GpsDashboardLayout::medium;
}

GpsDetailsDocking gpsDetailsDocking(int areaWidth, bool panelShown, bool collapsed)
{
    GpsDetailsDocking docking;
    docking.atBottom = areaWidth < 920;
    if (docking.atBottom)
        docking.panelWidth = areaWidth;
    else
        docking.panelWidth = collapsed ? 420 : 580;
    if (!panelShown || collapsed)
        docking.focusOffset = QPoint(0, 0);
    else if (docking.atBottom)
        docking.focusOffset = QPoint(0, -150);
    else
        // The middle of what a panel at the right leaves free lies half its width to the left.
        docking.focusOffset = QPoint(-docking.panelWidth / 2, 0);
    return docking;
}

} // namespace quorvane
