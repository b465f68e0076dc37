#include "core/ui/CompactWideSwitcher.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ScreenState.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QStackedLayout>

#include <utility>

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

CompactWideSwitcher::CompactWideSwitcher(QWidget* page, Forms forms) : QObject(page), m_forms(std::move(forms))
{
    if (m_forms.wide == WideForm::kept) {
        m_stack = new QStackedLayout(page);
        m_wide = make(m_forms.makeWide);
        m_stack->insertWidget(0, m_wide);
    } else {
        m_alone = new QVBoxLayout(page);
        m_alone->setContentsMargins(0, 0, 0, 0);
        m_wide = make(m_forms.makeWide);
        m_alone->addWidget(m_wide);
    }
    placed(m_wide);
    page->installEventFilter(this);
}

QWidget* CompactWideSwitcher::make(const std::function<QWidget*()>& factory) const
{
    // A page still being made outside the window (its own constructor's first form) builds in
    // whatever place its maker set; one shown in the window builds its new forms in its own place.
    const auto* page = static_cast<const QWidget*>(parent());
    if (!page->window()->isVisible())
        return factory();
    const AppStrings::BuildingIn building(page);
    return factory();
}

QWidget* CompactWideSwitcher::shownPage() const
{
    if (m_stack)
        return m_stack->currentWidget();
    return m_compact ? m_compact.data() : m_wide;
}

QWidget* CompactWideSwitcher::placed(QWidget* form)
{
    // The page's width chooses the form, so no form holds the page (and the window) wider than
    // the width it was chosen for: a wide form's least width would keep a narrow window wide.
    QSizePolicy policy = form->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    form->setSizePolicy(policy);
    if (m_forms.placed)
        m_forms.placed(form);
    return form;
}

void CompactWideSwitcher::applyLayout(PageLayout layout)
{
    // Making or placing a form may resize the page (a form's size, a refresh that lays the page
    // out): that width is applied once the form is in place, so that it never makes a second one.
    if (m_applying) {
        m_pendingLayout = layout;
        return;
    }
    m_applying = true;
    applyLayoutNow(layout);
    while (m_pendingLayout)
        applyLayoutNow(*std::exchange(m_pendingLayout, std::nullopt));
    m_applying = false;
}

void CompactWideSwitcher::applyLayoutNow(PageLayout layout)
{
    if (layout == m_layout && (layout != PageLayout::compact || m_compact))
        return;
    m_layout = layout;
    if (m_alone) {
        switchAlone(layout == PageLayout::compact);
        return;
    }
    if (layout == PageLayout::compact) {
        m_compact = make(m_forms.makeCompact);
        m_stack->addWidget(m_compact);
        m_stack->setCurrentWidget(m_compact);
        placed(m_compact);
        return;
    }
    if (m_compact) {
        m_stack->removeWidget(m_compact);
        m_compact->deleteLater();
        m_compact = nullptr;
    }
    m_stack->setCurrentWidget(m_wide);
    if (m_forms.refreshWide)
        m_forms.refreshWide();
}

void CompactWideSwitcher::switchAlone(bool compact)
{
    if (!compact && m_wide) {
        // From list to master-detail or back: the same form.
        if (m_forms.refreshWide)
            m_forms.refreshWide();
        return;
    }
    // The shown form goes before the other is made, so that one form lives at a time.
    QWidget* old = compact ? m_wide : m_compact.data();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_wide = nullptr;
    m_compact = nullptr;
    QWidget* form = nullptr;
    if (compact)
        m_compact = form = make(m_forms.makeCompact);
    else
        m_wide = form = make(m_forms.makeWide);
    m_alone->addWidget(form);
    placed(form);
    if (!compact && m_forms.refreshWide)
        m_forms.refreshWide();
}

bool CompactWideSwitcher::eventFilter(QObject* watched, QEvent* event)
{
    // The page's layout has taken the new size by now: the filter sees the event after it.
    if (event->type() == QEvent::Resize)
        applyLayout(pageLayoutForWidth(static_cast<QResizeEvent*>(event)->size().width()));
    if (m_stack)
        rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuildWide(); });
    return QObject::eventFilter(watched, event);
}

void CompactWideSwitcher::rebuildWide()
{
    QWidget* old = m_wide;
    const bool wideShown = m_stack->currentWidget() == old;
    m_wide = make(m_forms.makeWide);
    m_stack->insertWidget(0, m_wide);
    placed(m_wide);
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
    if (wideShown)
        m_stack->setCurrentWidget(m_wide);
    if (m_forms.refreshWide)
        m_forms.refreshWide();
}

} // namespace quorvane
