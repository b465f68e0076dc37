#pragma once

// The drop targets of the dispatch board: the day cell of a resource row in the wide grid, the
// strip of a row's day cells (only the days in sight exist), and the resource card of the narrow
// layout with its days.

// The record macros are more than moc's preprocessor reads.

#ifndef Q_MOC_RUN
#include "work_orders/dispatch/ui/DispatchBookingCard.h"
#endif

#include <QHash>

class QVariantAnimation;

namespace quorvane {

class DispatchDayCellView : public QWidget, public DispatchDropTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 195;

    DispatchDayCellView(DispatchBoardContextPtr context, std::shared_ptr<const DispatchResourceRow> row, int cellIndex,
        int height, double textScale, QWidget* parent = nullptr);

    const DispatchDayCell& cell() const { return m_row->cells[m_index]; }
    bool hovering() const { return m_hover; }
    bool isToday() const { return m_today; }

    bool acceptsBooking(const DispatchBooking& booking) const override;
    void setDropHover(bool hover) override;
    void dropBooking(const DispatchBooking& booking) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DispatchBoardContextPtr m_context;
    std::shared_ptr<const DispatchResourceRow> m_row;
    int m_index;
    bool m_hover = false;
    bool m_today = false;
    double m_tint = 0;
    QVariantAnimation* m_animation = nullptr;
};

// A row's day cells side by side; only the cells of the days in sight are made.
class DispatchRowCells : public QWidget {
    Q_OBJECT
public:
    DispatchRowCells(DispatchBoardContextPtr context, const DispatchResourceRow& row, int height, double textScale,
        QWidget* parent = nullptr);

    void showDays(int first, int last);

private:
    DispatchBoardContextPtr m_context;
    std::shared_ptr<const DispatchResourceRow> m_row;
    int m_height;
    double m_scale;
    QHash<int, QWidget*> m_cells;
};

} // namespace quorvane
