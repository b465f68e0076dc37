/*
 * Works out row and grid sizes from the cell counts, without creating a widget; a row is as tall
 * as its fullest day.
 */
#include "work_orders/views/DispatchGridLayout.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

double dispatchRowHeight(const DispatchResourceRow& row, double textScale)
{
    // A text scale below 1 counts as 1, so small text does not shrink the cards.
    const double scale = std::max(1.0, textScale);
    // The first day on which each work order appears in this row.
    QHash<QString, QDate> firstDay;
    for (const DispatchDayCell& cell : row.cells) {
        for (const QString& id : cell.workOrderIds) {
            if (!firstDay.contains(id))
                firstDay.insert(id, cell.day);
        }
    }
    double tallest = 160;
    for (const DispatchDayCell& cell : row.cells) {
        // At scale 1, a day with a first card, then a continued card and two other entries, needs
        // 18 + 176 + (74 + 8) + 8 + (96 + 4) = 384.
        double h = 18;
        for (qsizetype i = 0; i < cell.workOrderIds.size(); ++i) {
            const bool first = firstDay.value(cell.workOrderIds[i]) == cell.day;
            h += (first ? 176 : 74) * scale + (i > 0 ? 8 : 0);
        }
        if (!cell.workOrderIds.isEmpty() && cell.otherEntries > 0)
            h += 8;
        h += 48 * scale * cell.otherEntries + (cell.otherEntries > 1 ? 4 * (cell.otherEntries - 1) : 0);
        tallest = std::max(tallest, h);
    }
    return tallest;
}

double dispatchGridHeight(const QList<double>& rowHeights, double screenHeight)
{
    double total = kDispatchHeaderHeight + kDispatchBottomSpace;
    for (double h : rowHeights)
        total += h;
    // A screen 1000 high allows 700; one 400 high would give 280 and is raised to 320. Fewer rows
    // make the grid shorter than this limit.
    const double limit = std::clamp(screenHeight * 0.7, 320.0, 720.0);
    return std::min(total, limit);
}

int dispatchGridContentWidth(int days)
{
    return days * kDispatchDayColumnWidth + kDispatchResourceColumnWidth;
}

} // namespace quorvane
