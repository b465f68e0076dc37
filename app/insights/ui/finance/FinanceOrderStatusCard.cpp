/*
 * Builds a card that splits the work orders into invoiced and uninvoiced, with a total and a note
 * on how revenue is dated. One local function writes the figures of the three rows, so they share
 * one format and are masked together.
 */
#include "insights/ui/finance/FinanceOrderStatusCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QFrame>
#include <QWidget>

namespace quorvane::financeCard {

QWidget* orderStatusCard(const TripInvoicingSummary& s, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeOrderStatus"_qs;
    QFrame* card = titledCard(name, strings(financeTexts::orderStatus), parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    // Masking hides the count as well as the amount; otherwise 3 orders read "3 • " followed by
    // the formatted amount.
    const auto countAmount = [&view](int count, double amount) {
        return view.amountsHidden ? kMasked : QString::number(count) + u" • "_qs + formatAmountWithCurrency(amount, view.currency);
    };
    column->addWidget(legendRow(name + u"Invoiced"_qs, strings(commonTexts::invoiced),
        countAmount(s.invoicedCount, s.invoicedRevenue), success(parent), card));
    column->addWidget(legendRow(name + u"Uninvoiced"_qs, strings(commonTexts::uninvoiced),
        countAmount(s.uninvoicedCount, s.uninvoicedRevenue), warning(parent), card));
    // The total is added up here from the two rows above, so it cannot disagree with them: 3 and 2
    // orders show 5.
    column->addWidget(legendRow(name + u"Total"_qs, strings(commonTexts::total),
        countAmount(s.invoicedCount + s.uninvoicedCount, s.invoicedRevenue + s.uninvoicedRevenue), slate(parent), card));
    column->addWidget(mutedLabel(strings(financeTexts::orderNote), name + u"Note"_qs, card));
    column->addStretch(1);
    return card;
}

} // namespace quorvane::financeCard
