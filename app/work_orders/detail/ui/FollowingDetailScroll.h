#pragma once

// The work-order detail's vertical scroll area: follows growing content while the reader who
// scrolled by hand is at the end, and starts at the top for another work order.

#ifndef Q_MOC_RUN
#include "work_orders/detail/FollowingScrollRules.h"
#endif

#include <QPointer>
#include <QScrollArea>
#include <QString>

class QVBoxLayout;

namespace quorvane {

class FollowingDetailScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit FollowingDetailScroll(QWidget* parent = nullptr);
    // Named "trip-detail-scroll-<id>"; another id than before starts over at the top. `content`
    // is to be built as a child of contentHost().
    void showWorkOrder(const QString& workOrderId, QWidget* content);
    // Where content is built: it never moves from there, since moving a long body into the area
    // would style every widget in it again.
    QWidget* contentHost() const { return m_host; }
    QWidget* content() const { return m_content; }
    // The content shown, out of the layout and hidden; it stays a child of the host (moving it
    // out costs as much as moving it in) until its owner deletes it.
    QWidget* takeContent();
    // The width content will have before the area is first laid out (0: unknown).
    void setContentWidthHint(int width);
    const FollowingScrollRules& rules() const { return m_rules; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_host = nullptr;
    QVBoxLayout* m_hostLayout = nullptr;
    QPointer<QWidget> m_content;
    int m_widthHint = 0;
    QString m_workOrderId;
    FollowingScrollRules m_rules;
};

} // namespace quorvane
