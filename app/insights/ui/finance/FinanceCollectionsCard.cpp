/*
 * Builds the card of money owed and expected: one coloured row each for the outstanding, overdue
 * and projected cash flow amounts and the VAT position, with the total VAT in muted text beneath.
 * It draws a finished summary and keeps no state, so changed figures or another view need a new
 * card.
 */
#include "insights/ui/finance/FinanceCollectionsCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QFrame>
#include <QWidget>

namespace quorvane::financeCard {

QWidget* collectionsCard(const FinanceSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeCollections"_qs;
    QFrame* card = titledCard(name, strings(financeTexts::collections), parent);
    // The cast is unchecked and relies on titledCard giving its frame a vertical box layout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(legendRow(name + u"Outstanding"_qs, strings(financeTexts::outstanding),
        amountText(s.outstandingAmount, view), info(parent), card));
    column->addWidget(legendRow(name + u"Overdue"_qs, strings(financeTexts::overdue), amountText(s.overdueAmount, view),
        danger(parent), card));
    column->addWidget(legendRow(name + u"CashFlow"_qs, strings(financeTexts::cashFlow),
        amountText(s.projectedCashFlow, view), teal(parent), card));
    const FinanceVatPosition vatPosition = financeVatPosition(s);
    // One flag picks both the label and the colour, so the two cannot disagree: payable takes the
    // warning colour, recoverable the success colour.
    column->addWidget(legendRow(name + u"Vat"_qs,
        strings(vatPosition.payable ? financeTexts::vatPayable : financeTexts::vatRecoverable),
        amountText(vatPosition.amount, view), vatPosition.payable ? warning(parent) : success(parent), card));
    column->addSpacing(4);
    column->addWidget(mutedLabel(strings(commonTexts::totalVat) + u": "_qs + amountText(s.totalVat, view),
        name + u"TotalVat"_qs, card));
    // Takes up spare height, so the rows stay together at the top of a taller card.
    column->addStretch(1);
    return card;
}

} // namespace quorvane::financeCard
