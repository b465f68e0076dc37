#pragma once

// The dispatch board's wide body: one row per truck or driver and one column per day, the
// resource column and the header pinned while the days and the rows scroll. Row heights come from
// the data alone. Only the rows (and, through `visibleDays`, the day cells) within sight of the
// viewport exist as widgets: they are made as they scroll in and dropped as they scroll out. The
// board's own cells, headers, compact list and empty state come from its DispatchGridParts; the
// plain parts show plain texts.

#include "work_orders/views/DispatchGridLayout.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QScrollBar;

namespace quorvane {

// What the grid places in its cells. Each call makes a new widget, which the grid takes over.
class DispatchGridParts {
public:
    virtual ~DispatchGridParts() = default;
    virtual QWidget* dayHeader(const QList<QDate>& days);
    virtual QWidget* cornerHeader();
    virtual QWidget* dayCells(const DispatchResourceRow& row, int height);
    virtual QWidget* resourceCell(const DispatchResourceRow& row, int height);
    virtual QWidget* compactList();
    virtual QWidget* emptyState();
    // Tells a row's strip of day cells which days (indexes, inclusive) are within sight; the plain
    // strip has every day made already.
    virtual void showDays(QWidget* dayCells, int firstDay, int lastDay);
};

class DispatchResourceGrid : public QWidget {
public:
    // Null `parts`: the plain parts.
    explicit DispatchResourceGrid(std::unique_ptr<DispatchGridParts> parts = nullptr, QWidget* parent = nullptr);
    ~DispatchResourceGrid() override;

    void setData(QList<QDate> days, QList<DispatchResourceRow> rows);
    // What the grid shows for its width and data: "empty", "compact" or "grid".
    QString mode() const { return m_mode; }
    QScrollBar* horizontalBar() const { return m_horizontal; }
    QScrollBar* verticalBar() const { return m_vertical; }
    const QList<double>& rowHeights() const { return m_heights; }
    int gridHeight() const { return m_gridHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void place();
    void syncRows(int top, int bottom);
    double textScale() const;

    std::unique_ptr<DispatchGridParts> m_parts;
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
