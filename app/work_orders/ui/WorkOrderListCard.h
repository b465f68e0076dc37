#pragma once

// One work order of the narrow list: its number, status and PDF mark, the party line with the
// truck and revenue chips, the route's two ends with their dates and the stop progress. A tap
// reports itself, a press held for half a second reports a long press instead; in selection mode
// a tick box leads the header.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QElapsedTimer>
#include <QFrame>

namespace quorvane {

class WorkOrderListCard : public QFrame {
    Q_OBJECT
public:
    WorkOrderListCard(const Trip& trip, bool selectionMode, bool selected, QWidget* parent = nullptr);

    static constexpr int longPressMs = 500;

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QElapsedTimer m_pressed;
};

} // namespace quorvane
