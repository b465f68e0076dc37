#pragma once

// The sizes of the dispatch board's resource grid, computed from the data alone so that the rows
// can be laid out and scrolled lazily.

#include <QDate>
#include <QList>
#include <QString>

namespace quorvane {

struct DispatchDayCell {
    QDate day;
    // The work orders shown in this cell, in their order.
    QList<QString> workOrderIds;
    int otherEntries = 0;
};

struct DispatchResourceRow {
    QString resourceId;
    QList<DispatchDayCell> cells;
};

inline constexpr int kDispatchResourceColumnWidth = 220;
inline constexpr int kDispatchDayColumnWidth = 195;
inline constexpr int kDispatchHeaderHeight = 54;
inline constexpr int kDispatchBottomSpace = 8;

// A work order shows a full card (176) on its first day in the row and compact cards (74) after;
// cards and other entries (48) grow with the text scale, the gaps do not; at least 160.
double dispatchRowHeight(const DispatchResourceRow& row, double textScale);
// The rows' total with the header and the bottom space, at most 70 % of the screen (320..720).
double dispatchGridHeight(const QList<double>& rowHeights, double screenHeight);
int dispatchGridContentWidth(int days);

} // namespace quorvane
