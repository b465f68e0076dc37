#pragma once

// The arithmetic of the stop list's drag reorder: the gap under the pointer, where the dragged
// stop ends, and the auto-scroll step near the edges of the scrolled area.

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace quorvane {

// Gap i lies before row i; the lower half of a row gives the gap after it.
int gapIndexAt(int rowIndex, double localY, double rowHeight);
// The index the dragged row ends at for a gap, counted after its removal; none when the dragged
// stop is not among the rows.
std::optional<int> finalIndexForGap(const QList<QString>& stopIds, const QString& draggedStopId, int gap);
// Whether dropping into the gap changes the order.
bool moveChangesOrder(const QList<QString>& stopIds, const QString& draggedStopId, std::optional<int> gap);
// Pixels to scroll for a pointer at y in a zone from top to bottom: up to 12 px a tick within 60 px
// of an edge, growing linearly, negative at the top.
double autoScrollStep(double y, double top, double bottom);
// Alt+Arrow: the new index, or none when the row stays.
std::optional<int> keyboardMoveTarget(int index, int delta, int count);

// Where the drag's overview panel of all stops goes: beside the dragged card, inside the visible
// area V (with 12 px to spare), so that the dragged stop's overview row starts level with the card.
struct ReorderOverviewPlacement {
    QRectF panel;         // header and list, in the coordinates of V and the card
    double listHeight = 0;
    double initialScroll = 0; // the overview list's offset that centres the dragged stop
    friend bool operator==(const ReorderOverviewPlacement&, const ReorderOverviewPlacement&) = default;
};
// `headerHeight` and `rowHeight` are the measured text heights already raised to their minimums
// (80 and 72); `width` is min(360, V.width - 24).
ReorderOverviewPlacement placeReorderOverview(const QRectF& visible, const QRectF& draggedCard, int index, int count,
    double width, double headerHeight, double rowHeight);

} // namespace quorvane
