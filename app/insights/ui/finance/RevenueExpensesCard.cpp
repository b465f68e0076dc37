/*
 * Shows the monthly data of the finance summary in one of two forms, a scrolling list or a chart,
 * chosen by the variant fixed at construction. The constructor follows the summary source, and
 * rebuild() reads that same source and fills fresh content from it. Taps on curve points and
 * legend entries lead to drilldowns.
 */
#include "insights/ui/finance/RevenueExpensesCard.h"

#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "insights/ui/finance/MonthlyFinanceList.h"
#include "insights/ui/finance/RevenueExpensesChart.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace quorvane {

RevenueExpensesCard::RevenueExpensesCard(ProviderContainer* account, FinanceDashboardView view,
    FinanceDashboardCardVariant variant, QWidget* parent)
    : FinanceFigureCard(u"financeRevenueExpenses"_qs, insightsSharedTexts::revenueVsExpenses, account, std::move(view), parent),
      m_variant(variant)
{
    follow(&FinanceDashboardSources::summary);
}

void RevenueExpensesCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    // The body is 278 px high in every state and variant, so the card does not jump when its
    // content changes.
    body->setFixedHeight(250 + 28);
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    // The value is dereferenced without a check inside this branch, so a true result has to mean
    // that the state holds one.
    if (financeCard::showFigureState(state, u"financeRevenueExpenses"_qs, column, body, 1, Qt::AlignVCenter)) {
        const QList<MonthlyFinancial>& months = state->valueOrNull()->monthlyData;
        if (months.isEmpty()) {
            column->addWidget(financeCard::centredText(strings(insightsSharedTexts::noDataAvailable), u"financeRevenueExpensesEmpty"_qs, body), 1);
        } else if (m_variant == FinanceDashboardCardVariant::list) {
            column->addWidget(new MonthlyFinanceList(months, m_view, body), 1);
        } else {
            auto* chart = new RevenueExpensesChart(months, m_view.amountsHidden, body, m_view.currency);
            // The handler keeps its own copies of the view and the months: `months` is a reference
            // into the state's value, and a tap comes long after this method has returned.
            connect(chart, &RevenueExpensesChart::pointTapped, this, [view = m_view, months](int line, int month) {
                if (month < 0 || month >= months.size())
                    return;
                openFinanceDrilldown(view, {.paymentType = line == 0 ? PaymentType::debit : PaymentType::credit,
                                               .month = months[month].month});
            });
            column->addWidget(chart, 1);
        }
    }
    // The legend, whatever the state.
    auto* legend = new QHBoxLayout;
    // This stretch and the one after the entries centre the legend.
    legend->addStretch(1);
    for (const auto& [name, text, colour] : {std::tuple{u"financeLegendRevenue"_qs, strings(commonTexts::revenues), financeCard::kRevenueColour},
             std::tuple{u"financeLegendExpenses"_qs, strings(commonTexts::expenses), financeCard::kExpensesColour}}) {
        legend->addWidget(financeCard::colourSquare(colour, body));
        QLabel* entry = financeCard::mutedLabel(text, name, body);
        // The entry's object name also decides its payment side. No month is set here, unlike the
        // drilldown of a tapped point.
        financeCard::onTap(entry, financeCard::drilldownTap(m_view,
                         {.paymentType = name == u"financeLegendRevenue" ? PaymentType::debit : PaymentType::credit}));
        legend->addWidget(entry);
        legend->addSpacing(12);
    }
    legend->addStretch(1);
    column->addLayout(legend);
}

} // namespace quorvane
