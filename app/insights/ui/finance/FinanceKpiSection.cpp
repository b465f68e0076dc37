/*
 * Shows six key figure cards fed by three sources: the summary, the invoicing coverage and the
 * truck finances. Each source has its own subscription, and a change in one of them schedules a
 * rebuild that replaces all six cards. A card whose source has no value yet is drawn as a loading
 * or error card in the same place. View changes renew the subscriptions and rebuild on a later
 * turn, while a width change rebuilds at once.
 */
#include "insights/ui/finance/FinanceKpiSection.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "insights/ui/finance/EqualColumnsLayout.h"
#include "insights/ui/finance/FinanceBreakdownCard.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceCollectionsCard.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceNetProfitCard.h"
#include "insights/ui/finance/FinanceOrderStatusCard.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "insights/ui/finance/FinanceTruckFinanceCard.h"

#include <QPointer>
#include <QWidget>

namespace quorvane {

FinanceKpiSection::FinanceKpiSection(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : QWidget(parent), m_account(account), m_view(std::move(view))
{
    setObjectName(QStringLiteral("financeKpiSection"));
    m_grid = new EqualColumnsLayout(1, 12, this);
    listen();
    rebuild();
}

FinanceKpiSection::~FinanceKpiSection() = default;

void FinanceKpiSection::listen()
{
    // Dropped before the check below, so a view without sources does not leave the section
    // following the previous scope.
    m_summary.reset();
    m_coverage.reset();
    m_trucks.reset();
    if (!m_account || !m_view.sources)
        return;
    // The three callbacks and setView share one pending flag for the same rebuild, which reads all
    // sources afresh whichever of them changed.
    m_summary = m_account->listen(m_view.sources->summary()(m_view.scope),
        [this] { runOnceNextTurn(this, m_pending, [this] { rebuild(); }); });
    m_coverage = m_account->listen(m_view.sources->invoicingCoverage()(m_view.scope),
        [this] { runOnceNextTurn(this, m_pending, [this] { rebuild(); }); });
    m_trucks = m_account->listen(m_view.sources->truckFinance()(m_view.scope),
        [this] { runOnceNextTurn(this, m_pending, [this] { rebuild(); }); });
}

void FinanceKpiSection::setView(FinanceDashboardView view)
{
    m_view = std::move(view);
    // Must follow the assignment above, because listen() takes the sources and scope from m_view.
    listen();
    runOnceNextTurn(this, m_pending, [this] { rebuild(); });
}

void FinanceKpiSection::setWide(bool wide)
{
    // Resizing calls this often; without the early return each step would destroy and recreate the
    // cards.
    if (wide == m_wide && !m_cards.isEmpty())
        return;
    m_wide = wide;
    rebuild();
}

void FinanceKpiSection::rebuild()
{
    // Deleted at once, not on a later turn, so old and new cards with the same object names never
    // exist side by side. A card already destroyed elsewhere has become null here, and deleting
    // null does nothing.
    for (const QPointer<QWidget>& card : m_cards)
        delete card.data();
    m_cards.clear();
    const AppStrings& strings = AppStrings::of(this);
    // Without an account or sources the state pointers stay null, and stateCard draws null as
    // loading, so all six cards show a progress bar.
    const bool readable = m_account && m_view.sources;
    const AsyncValue<FinanceSummary>* summary = readable ? &m_account->read(m_view.sources->summary()(m_view.scope)) : nullptr;
    const AsyncValue<TripInvoicingSummary>* coverage =
        readable ? &m_account->read(m_view.sources->invoicingCoverage()(m_view.scope)) : nullptr;
    // The value is asked for first: a state that holds one gets its full card, and only without
    // one does stateCard look at loading or error. The pointer refers to the account's state and
    // is used only during this call.
    const FinanceSummary* s = summary ? summary->valueOrNull() : nullptr;
    // Four cards share the summary, so they switch between figures and loading or error together.
    // `make` runs immediately, which makes capturing locals by reference sound.
    const auto summaryCard = [&](const QString& name, auto make) -> QWidget* {
        return s ? make(*s) : financeCard::stateCard(name, summary, financeTexts::kpiError, this);
    };
    m_cards.append(summaryCard(u"financeRevenueBreakdown"_qs, [&](const FinanceSummary& v) {
        return financeCard::breakdownCard(u"financeRevenueBreakdown"_qs, strings(financeTexts::revenueBreakdown), materialIcon::trendingUp,
            financeCard::success(this), strings(commonTexts::revenues), v.totalRevenue, v.totalRevenueWithoutVat, v.totalRevenueVat, PaymentType::debit, m_view, this);
    }));
    // Mirrors the revenue card with the expense amounts, the danger colour and credit in place of
    // debit as payment type.
    m_cards.append(summaryCard(u"financeExpenseBreakdown"_qs, [&](const FinanceSummary& v) {
        return financeCard::breakdownCard(u"financeExpenseBreakdown"_qs, strings(financeTexts::expenseBreakdown), materialIcon::trendingDown,
            financeCard::danger(this), strings(commonTexts::expenses), v.totalExpenses, v.totalExpensesWithoutVat, v.totalExpensesVat, PaymentType::credit, m_view, this);
    }));
    m_cards.append(summaryCard(u"financeNetProfit"_qs, [&](const FinanceSummary& v) { return financeCard::netProfitCard(v, m_view, this); }));
    m_cards.append(summaryCard(u"financeCollections"_qs, [&](const FinanceSummary& v) { return financeCard::collectionsCard(v, m_view, this); }));
    const TripInvoicingSummary* c = coverage ? coverage->valueOrNull() : nullptr;
    // Depends on the coverage alone, so a failed summary does not hide it; the truck card below is
    // independent in the same way.
    m_cards.append(c ? financeCard::orderStatusCard(*c, m_view, this) : financeCard::stateCard(u"financeOrderStatus"_qs, coverage, commonTexts::errorPrefix, this));
    const AsyncValue<QList<TruckFinance>>* trucks =
        readable ? &m_account->read(m_view.sources->truckFinance()(m_view.scope)) : nullptr;
    const QList<TruckFinance>* t = trucks ? trucks->valueOrNull() : nullptr;
    m_cards.append(t ? financeCard::truckFinanceCard(*t, m_view, this) : financeCard::stateCard(u"financeTruckFinance"_qs, trucks, commonTexts::errorPrefix, this));
    m_grid->setColumns(m_wide ? 3 : 1);
    // The order of appending above is the order in the grid: with three columns the first row
    // holds revenue, expenses and net profit.
    for (QWidget* card : m_cards)
        m_grid->addWidget(card);
    // On this turn: until the layout showed them on the next, a frame drew the section empty and the
    // cards below it squeezed into the room the loading cards had left them.
    showInLayoutNow({m_cards.cbegin(), m_cards.cend()});
}

} // namespace quorvane
