/*
 * Does the arithmetic of reordering stops by drag or keyboard without changing the list itself. A
 * pointer position gives a gap, the gap gives a final index, and comparing that with the present
 * index tells whether a drop does anything.
 */
#include "work_orders/stops/StopReorder.h"

#include <algorithm>

namespace quorvane {

int gapIndexAt(int rowIndex, double localY, double rowHeight)
{
    return localY > rowHeight / 2 ? rowIndex + 1 : rowIndex;
}

std::optional<int> finalIndexForGap(const QList<QString>& stopIds, const QString& draggedStopId, int gap)
{
    const qsizetype dragged = stopIds.indexOf(draggedStopId);
    if (dragged < 0)
        return std::nullopt;
    // With the dragged row at 1, gap 3 gives index 2, while gaps 1 and 2 both give 1.
    return dragged < gap ? gap - 1 : gap;
}

bool moveChangesOrder(const QList<QString>& stopIds, const QString& draggedStopId, std::optional<int> gap)
{
    if (draggedStopId.isEmpty() || !gap)
        return false;
    const std::optional<int> target = finalIndexForGap(stopIds, draggedStopId, *gap);
    return target && *target != stopIds.indexOf(draggedStopId);
}

double autoScrollStep(double y, double top, double bottom)
{
    constexpr double edge = 60;
    constexpr double maxStep = 12;
    // 15 px below the top edge gives -12 * 45 / 60 = -9; beyond the edge the clamp holds the step
    // at 12.
    if (y < top + edge)
        return -maxStep * std::clamp((top + edge - y) / edge, 0.0, 1.0);
    if (y > bottom - edge)
        return maxStep * std::clamp((y - bottom + edge) / edge, 0.0, 1.0);
    return 0;
}

std::optional<int> keyboardMoveTarget(int index, int delta, int count)
{
    if (count <= 0)
        return std::nullopt;
    const int target = std::clamp(index + delta, 0, count - 1);
    return target == index ? std::nullopt : std::optional<int>(target);
}

ReorderOverviewPlacement placeReorderOverview(const QRectF& visible, const QRectF& draggedCard, int index, int count,
    double width, double headerHeight, double rowHeight)
{
    ReorderOverviewPlacement out;
    const double full = count * rowHeight;
    // Shows at least one row, however little room there is.
    out.listHeight = std::min(full, std::max(rowHeight, visible.height() - headerHeight - 24));
    const double minLeft = visible.left() + 12;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    const double left = std::clamp(draggedCard.center().x() - width - 24, minLeft,
        std::max(minLeft, visible.right() - width - 12));
    const double minTop = visible.top() + 12;
    const double top = std::clamp(draggedCard.center().y() - headerHeight - index * rowHeight - rowHeight / 2, minTop,
        std::max(minTop, visible.bottom() - (out.listHeight + headerHeight) - 12));
    out.panel = QRectF(left, top, width, headerHeight + out.listHeight);
    // Ten rows of 72 in a 360 high list with index 5 give 360 - 180 + 36 = 216.
    out.initialScroll = std::clamp(index * rowHeight - out.listHeight / 2 + rowHeight / 2, 0.0,
        std::max(0.0, full - out.listHeight));
    return out;
}

} // namespace quorvane
