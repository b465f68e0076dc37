/*
 * Turns a period's totals into a card of three results: gross profit, net amount and VAT balance.
 * The card function computes the amounts and picks their colours, and profitRow() lays out one
 * result for it. The gross row alone is wrapped in a link to the documents behind the figures.
 */
#include "insights/ui/finance/FinanceNetProfitCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FigureRows.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "insights/ui/finance/FigureLineLayout.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace quorvane::financeCard {

namespace {

// A result of the net profit card: the label at the left, the amount above the percent at the right.
QWidget* profitRow(const QString& name, const QString& label, double amount, double base, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent)
{
    QFrame* box = tintedBox(name, colour, parent);
    auto* row = new FigureLineLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    // The three labels are made together from the amount and its base; this function only places
    // them, the percent under the amount.
    const FigureTexts texts = figureTexts(name, label, amount, base, colour, view, box);
    row->addWidget(texts.label);
    auto* values = new QVBoxLayout;
    values->setSpacing(2);
    texts.amount->setAlignment(Qt::AlignRight);
    values->addWidget(texts.amount);
    texts.percent->setAlignment(Qt::AlignRight);
    values->addWidget(texts.percent);
    row->addLayout(values);
    return box;
}

} // namespace

QWidget* netProfitCard(const FinanceSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    // When a total is its net part plus its VAT, gross equals net plus VAT balance: revenue 1200
    // (1000 + 200) less expenses 600 (500 + 100) gives 600 = 500 + 100.
    const double grossProfit = s.totalRevenue - s.totalExpenses;
    const double netAmount = s.totalRevenueWithoutVat - s.totalExpensesWithoutVat;
    const double vatBalance = s.totalRevenueVat - s.totalExpensesVat;
    const QString name = u"financeNetProfit"_qs;
    QFrame* card = outlinedCard(name, parent);
    // The cast is unchecked, so it relies on outlinedCard() giving its card a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    // The header takes its colour from the gross result, so it can be in the success colour above
    // a net row in the danger colour: gross 10 with a VAT balance of 15 leaves net -5.
    column->addWidget(cardHeader(materialIcon::trendingUp, grossProfit >= 0 ? success(parent) : danger(parent),
        strings(commonTexts::netProfit), name, card));
    auto* gross = new SourceDocumentsLink(drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::netProfit}),
        profitRow(name + u"Gross"_qs, strings(financeTexts::grossProfit), grossProfit, s.totalRevenue,
            grossProfit >= 0 ? success(parent) : danger(parent), view, card),
        card);
    gross->setObjectName(name + u"GrossLink"_qs);
    // Without margins of its own the link keeps the gross row in line with the two plain rows
    // below.
    gross->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(gross);
    column->addWidget(profitRow(name + u"Net"_qs, strings(commonTexts::netAmount), netAmount, s.totalRevenueWithoutVat,
        netAmount >= 0 ? success(parent) : danger(parent), view, card));
    // The colours turn round here: a balance from zero up gets the warning colour, one below zero
    // the success colour.
    column->addWidget(profitRow(name + u"Vat"_qs, strings(financeTexts::vatBalance), vatBalance, s.totalRevenueVat,
        vatBalance >= 0 ? warning(parent) : success(parent), view, card));
    column->addStretch(1);
    return card;
}

} // namespace quorvane::financeCard
