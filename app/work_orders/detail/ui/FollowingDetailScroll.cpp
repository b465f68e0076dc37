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
    m_host = new QWidget;
    m_host->setObjectName(u"trip-detail-scroll-content"_s);
    m_hostLayout = new QVBoxLayout(m_host);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    m_hostLayout->setSpacing(0);
    setWidget(m_host);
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
    if (content && content != m_content) {
        if (m_content)
            takeContent();
        content->setContentsMargins(16, 16, 16, 16);
        if (content->parentWidget() != m_host)
            content->setParent(m_host);
        // First among the host's children, so that a lookup meets it before any hidden body
        // that is still waiting to be deleted.
        content->lower();
        m_hostLayout->addWidget(content);
        // Showing lays the content out at its current size: at the width it will have, every
        // wrapped text is measured once, not once for a stand-in width and again.
        const int width = viewport()->testAttribute(Qt::WA_Resized) || isVisible() ? viewport()->width() : m_widthHint;
        if (width > 0)
            content->resize(width, content->height());
        content->show();
        m_content = content;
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

void FollowingDetailScroll::setContentWidthHint(int width)
{
    m_widthHint = width;
}

QWidget* FollowingDetailScroll::takeContent()
{
    QWidget* content = m_content;
    m_content = nullptr;
    if (content) {
        m_hostLayout->removeWidget(content);
        content->hide();
    }
    return content;
}

void FollowingDetailScroll::wheelEvent(QWheelEvent* event)
{
    if (!event->angleDelta().isNull() || !event->pixelDelta().isNull())
        m_rules.userScrolled();
    QScrollArea::wheelEvent(event);
}

} // namespace quorvane
