/*
 * Splits one breakdown by type into a revenue side and an expense side, and opens the finance
 * drill-down for a tapped type with that side's payment direction. The constructor follows
 * typeBreakdown, and rebuild() fills the card from its state, stopping early when showFigureState
 * returns false. The list variant builds new panels on each full rebuild; otherwise two donut
 * panels are built once, kept, and given later figures through setRows().
 */
#include "insights/ui/finance/FinanceTypesCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "insights/ui/finance/FinanceTypeDonutPanel.h"
#include "insights/ui/finance/FinanceTypeRankedPanel.h"

#include <QColor>
#include <QWidget>

namespace quorvane {

namespace {

// The greys that follow each side's leading colour, which gives a side five colours in all. The
// list is built on the first call and shared by later ones.
const QList<QColor>& slateTones()
{
    static const QList<QColor> tones{QColor(0x47, 0x55, 0x69), QColor(0x64, 0x74, 0x8B), QColor(0x94, 0xA3, 0xB8),
        QColor(0xCB, 0xD5, 0xE1)};
    return tones;
}

} // namespace

FinanceTypesCard::FinanceTypesCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
    QWidget* parent)
    : FinanceFigureCard(u"financeTypes"_qs, commonTexts::type, account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::typeBreakdown);
}

void FinanceTypesCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::typeBreakdown);
    if (!financeCard::showFigureState(state, u"financeTypes"_qs, column, body))
        return;
    // The dereference relies on showFigureState having returned true. The panels take their rows
    // by value, so they do not lean on this reference after the call.
    const FinanceTypeBreakdown& breakdown = *state->valueOrNull();
    const FinanceDashboardView view = m_view;
    // A copy of the view is enough for the list panels, since they are built again with the view
    // of that moment. The donut panels live longer and read m_view on the tap instead.
    const auto tap = [view](PaymentType direction) {
        return [view, direction](const FinanceTypeTotal& row) {
            openFinanceDrilldown(view, {.paymentType = direction, .type = row.label});
        };
    };
    if (m_variant == FinanceDashboardCardVariant::list) {
        // Revenue goes with debit and expenses with credit. The donut branch below keeps the same
        // pairing; if they differed, a type would open the other side's documents.
        column->addWidget(new FinanceTypeRankedPanel(u"financeTypesIncome"_qs, strings(commonTexts::revenues),
            breakdown.incomeTypes, financeCard::success(this), strings(financeTexts::noIncomeTypes), view, tap(PaymentType::debit), body));
        column->addSpacing(12);
        column->addWidget(new FinanceTypeRankedPanel(u"financeTypesExpense"_qs, strings(commonTexts::expenses),
            breakdown.expenseTypes, financeCard::danger(this), strings(financeTexts::noExpenseTypes), view, tap(PaymentType::credit), body));
        return;
    }
    // m_chart is null before the first build and again once the widget is destroyed. Both panels
    // are created as its children and go with it, so this one check covers all three pointers.
    if (m_chart) {
        // The same panels move their donuts to this scope's types.
        m_income->setRows(breakdown.incomeTypes, view);
        m_expense->setRows(breakdown.expenseTypes, view);
    } else {
        m_chart = new QWidget(body);
        m_chart->setObjectName(u"financeTypesChart"_qs);
        m_chart->setFixedHeight(300);
        keepAcrossRebuilds(m_chart);
        auto* sides = new QHBoxLayout(m_chart);
        sides->setContentsMargins(0, 0, 0, 0);
        sides->setSpacing(16);
        QList<QColor> income{financeCard::success(this)};
        income.append(slateTones());
        QList<QColor> expense{financeCard::danger(this)};
        expense.append(slateTones());
        // Each side opens its documents in the scope of the card's view at the time of the tap.
        const auto tapNow = [this](PaymentType direction) {
            return [this, direction](const FinanceTypeTotal& row) {
                openFinanceDrilldown(m_view, {.paymentType = direction, .type = row.label});
            };
        };
        m_income = new FinanceTypeDonutPanel(u"financeTypesIncome"_qs, strings(commonTexts::revenues), breakdown.incomeTypes,
            income, strings(financeTexts::noIncomeTypes), view, tapNow(PaymentType::debit), m_chart);
        m_expense = new FinanceTypeDonutPanel(u"financeTypesExpense"_qs, strings(commonTexts::expenses),
            breakdown.expenseTypes, expense, strings(financeTexts::noExpenseTypes), view, tapNow(PaymentType::credit), m_chart);
        // Equal stretch factors share the width evenly between the two sides.
        sides->addWidget(m_income, 1);
        sides->addWidget(m_expense, 1);
    }
    // Adding a kept chart to the new column moves it to that column's widget. Qt hides a widget
    // whose parent changes, hence the show() that follows.
    column->addWidget(m_chart);
    m_chart->show();
}

} // namespace quorvane
