#include "core/ui/CompactWideSwitcher.h"

#include "core/ui/ScreenState.h"

#include <QEvent>
#include <QResizeEvent>
#include <QStackedLayout>

namespace quorvane {

namespace {
constexpr double compactBelow = 600;
constexpr double masterDetailAbove = 900;
} // namespace

PageLayout pageLayoutForWidth(double width)
{
    if (width < compactBelow)
        return PageLayout::compact;
    return width <= masterDetailAbove ? PageLayout::list : PageLayout::masterDetail;
}

CompactWideSwitcher::CompactWideSwitcher(QWidget* page, Forms forms)
    : QObject(page), m_forms(std::move(forms)), m_stack(new QStackedLayout(page))
{
    m_wide = m_forms.makeWide();
    m_stack->insertWidget(0, m_wide);
    page->installEventFilter(this);
}

void CompactWideSwitcher::applyLayout(PageLayout layout)
{
    if (layout == m_layout && (layout != PageLayout::compact || m_compact))
        return;
    m_layout = layout;
    if (layout == PageLayout::compact) {
        m_compact = m_forms.makeCompact();
        m_stack->addWidget(m_compact);
        m_stack->setCurrentWidget(m_compact);
        return;
    }
    if (m_compact) {
        m_stack->removeWidget(m_compact);
        m_compact->deleteLater();
        m_compact = nullptr;
    }
    m_stack->setCurrentWidget(m_wide);
    m_forms.refreshWide();
}

bool CompactWideSwitcher::eventFilter(QObject* watched, QEvent* event)
{
    // The page's layout has taken the new size by now: the filter sees the event after it.
    if (event->type() == QEvent::Resize)
        applyLayout(pageLayoutForWidth(static_cast<QResizeEvent*>(event)->size().width()));
    rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuildWide(); });
    return QObject::eventFilter(watched, event);
}

void CompactWideSwitcher::rebuildWide()
{
    QWidget* old = m_wide;
    const bool wideShown = m_stack->currentWidget() == old;
    m_wide = m_forms.makeWide();
    m_stack->insertWidget(0, m_wide);
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
    if (wideShown)
        m_stack->setCurrentWidget(m_wide);
    m_forms.refreshWide();
}

} // namespace quorvane
