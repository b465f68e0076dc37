/*
 * Base of the analysis cards: a fixed title above content that a subclass draws in rebuild(). A
 * subclass calls follow() to subscribe to its figure and draw for the first time; later changes of
 * figure or view schedule another rebuild.
 */
#include "insights/ui/finance/FinanceFigureCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/ScreenState.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

namespace quorvane {

FinanceFigureCard::FinanceFigureCard(const QString& objectName, const TextPair& title, ProviderContainer* account,
    FinanceDashboardView view, QWidget* parent)
    : QFrame(parent), m_account(account), m_view(std::move(view))
{
    setObjectName(objectName);
    // The card is itself the frame, so a temporary outlined card serves only to copy its style
    // sheet and is deleted before it can remain as a child of the parent.
    QFrame* frame = financeCard::outlinedCard(objectName, parent);
    setStyleSheet(frame->styleSheet());
    delete frame;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(8);
    m_column->addWidget(financeCard::boldLabel(AppStrings::of(parent)(title), objectName + u"Title"_qs, this));
}

FinanceFigureCard::~FinanceFigureCard() = default;

void FinanceFigureCard::setView(FinanceDashboardView view)
{
    m_view = std::move(view);
    // The old scope's subscription goes first. m_listen is empty until follow() has run, and it
    // reads m_view when called, so the view must be stored before this point.
    m_subscription.reset();
    if (m_listen)
        m_subscription = m_listen();
    scheduleRebuild();
}

void FinanceFigureCard::scheduleRebuild()
{
    runOnceNextTurn(this, m_pending, [this] { rebuild(); });
}

FreshContent FinanceFigureCard::freshContent()
{
    // Kept widgets move to the card itself before the old content is replaced; as its children
    // they would be destroyed with it.
    for (const QPointer<QWidget>& kept : m_kept) {
        if (kept && m_content && m_content->isAncestorOf(kept)) {
            kept->hide();
            kept->setParent(this);
        }
    }
    return FreshContent(m_column, m_content, this, objectName() + u"Body"_qs);
}

void FinanceFigureCard::keepAcrossRebuilds(QWidget* widget)
{
    // Entries of destroyed widgets have turned null and are dropped here, and a widget registered
    // on every rebuild is still listed once.
    m_kept.removeAll(nullptr);
    if (!m_kept.contains(widget))
        m_kept.append(widget);
}

} // namespace quorvane
