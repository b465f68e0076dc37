#pragma once

// The dispatch board's wide body: one row per truck or driver and one column per day, the
// resource column and the header pinned while the days and the rows scroll. Row heights come from
// the data alone. Only the rows (and, through `visibleDays`, the day cells) within sight of the
// viewport exist as widgets: they are made as they scroll in and dropped as they scroll out. The
// board's own cells, headers, compact list and empty state are hooks that the board fills; by
// default they show plain texts.

#include "work_orders/views/DispatchGridLayout.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QScrollBar;

namespace quorvane {

struct DispatchGridHooks {
    std::function<QWidget*(const QList<QDate>& days)> dayHeader;
    std::function<QWidget*()> cornerHeader;
    std::function<QWidget*(const DispatchResourceRow& row, int height)> dayCells;
    std::function<QWidget*(const DispatchResourceRow& row, int height)> resourceCell;
    std::function<QWidget*()> compactList;
    std::function<QWidget*()> emptyState;
    // Tells a row's strip of day cells which days (indexes, inclusive) are within sight.
    std::function<void(QWidget* dayCells, int firstDay, int lastDay)> visibleDays;
};

class DispatchResourceGrid : public QWidget {
public:
    explicit DispatchResourceGrid(DispatchGridHooks hooks = {}, QWidget* parent = nullptr);

    void setData(QList<QDate> days, QList<DispatchResourceRow> rows);
    // What the grid shows for its width and data: "empty", "compact" or "grid".
    QString mode() const { return m_mode; }
    QScrollBar* horizontalBar() const { return m_horizontal; }
    QScrollBar* verticalBar() const { return m_vertical; }
    const QList<double>& rowHeights() const { return m_heights; }
    int gridHeight() const { return m_gridHeight; }
    // The indexes of the rows that exist as widgets now.
    QList<int> liveRows() const;
    // Scrolls row `index` into sight (so that its widgets exist).
    void scrollToRow(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    void syncRows(int top, int bottom);
    double textScale() const;

    DispatchGridHooks m_hooks;
    QList<QDate> m_days;
    QList<DispatchResourceRow> m_rows;
    QList<double> m_heights;
    QString m_mode;
    int m_gridHeight = 0;
    QWidget* m_body = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_list = nullptr;
    QList<QWidget*> m_pinned;
    struct LiveRow {
        QWidget* cells = nullptr;
        QWidget* resource = nullptr;
    };
    QHash<int, LiveRow> m_live;
    QList<double> m_offsets;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
};

} // namespace quorvane
