#pragma once

// A resource's card in the compact dispatch board: its day cells in one card that takes drops.

#ifndef Q_MOC_RUN
#include "work_orders/dispatch/ui/DispatchBookingCard.h"
#endif

#include <QFrame>

class QLabel;

namespace quorvane {

// The narrow layout's card of one resource: an expandable tile with the row's days.
class DispatchCompactResourceCard : public QFrame, public DispatchDropTarget {
    Q_OBJECT
public:
    DispatchCompactResourceCard(DispatchBoardContextPtr context, const DispatchResourceRow& row, double textScale,
        QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool hovering() const { return m_hover; }

    bool acceptsBooking(const DispatchBooking& booking) const override;
    void setDropHover(bool hover) override;
    void dropBooking(const DispatchBooking& booking) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void retranslate();

    DispatchBoardContextPtr m_context;
    DispatchResourceRow m_row;
    double m_scale;
    bool m_expanded = false;
    bool m_hover = false;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace quorvane
