#pragma once

// The work-order detail's vertical scroll area: follows growing content while the reader who
// scrolled by hand is at the end, and starts at the top for another work order.

#ifndef Q_MOC_RUN
#include "work_orders/detail/FollowingScrollRules.h"
#endif

#include <QScrollArea>
#include <QString>

namespace quorvane {

class FollowingDetailScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit FollowingDetailScroll(QWidget* parent = nullptr);
    // Named "trip-detail-scroll-<id>"; another id than before starts over at the top.
    void showWorkOrder(const QString& workOrderId, QWidget* content);
    const FollowingScrollRules& rules() const { return m_rules; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_workOrderId;
    FollowingScrollRules m_rules;
};

} // namespace quorvane
