#include "work_orders/detail/ui/FollowingDetailScroll.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace quorvane {

FollowingDetailScroll::FollowingDetailScroll(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    QScrollBar* bar = verticalScrollBar();
    // A drag of the bar, its arrows or its track: the reader scrolls.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int) { m_rules.userScrolled(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (!m_rules.metricsChanged(maximum, bar->value()))
            return;
        QPointer<FollowingDetailScroll> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->isVisible()) {
                if (self)
                    self->m_rules.jumpDone(std::nullopt);
                return;
            }
            QScrollBar* scroll = self->verticalScrollBar();
            scroll->setValue(scroll->maximum());
            self->m_rules.jumpDone(scroll->maximum());
        });
    });
}

void FollowingDetailScroll::showWorkOrder(const QString& workOrderId, QWidget* content)
{
    setObjectName(u"trip-detail-scroll-"_s + workOrderId);
    if (content) {
        content->setContentsMargins(16, 16, 16, 16);
        setWidget(content);
    }
    if (workOrderId == m_workOrderId)
        return;
    m_workOrderId = workOrderId;
    m_rules.reset();
    QPointer<FollowingDetailScroll> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->verticalScrollBar()->setValue(0);
    });
}

void FollowingDetailScroll::wheelEvent(QWheelEvent* event)
{
    if (!event->angleDelta().isNull() || !event->pixelDelta().isNull())
        m_rules.userScrolled();
    QScrollArea::wheelEvent(event);
}

} // namespace quorvane
