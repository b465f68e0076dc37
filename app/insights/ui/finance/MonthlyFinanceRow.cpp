/*
 * Lays out one month as name, two stacked amount lines and net, all computed once in the
 * constructor. The row itself and each amount line carry separate tap handlers that open different
 * drilldowns for the same month.
 */
#include "insights/ui/finance/MonthlyFinanceRow.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace quorvane {

MonthlyFinanceRow::MonthlyFinanceRow(const MonthlyFinancial& month, const FinanceDashboardView& view, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"financeMonthRow_"_qs + month.month);
    const AppTheme& theme = themeOf(parent);
    const AppStrings& strings = AppStrings::of(parent);
    // The selector uses the object name, so the name must be set first; it also keeps the border
    // off the labels inside.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                      .arg(objectName(), cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    QLabel* name = financeCard::boldLabel(month.month, objectName() + u"Month"_qs, this);
    name->setFixedWidth(72);
    row->addWidget(name);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    // The suffix does two jobs: it completes the label's object name and picks the payment side.
    // Only the exact text "Revenue" gives debit; any other suffix gives credit. Capturing by
    // reference is enough because the lambda runs only inside this constructor.
    const auto line = [&](const QString& suffix, const TextPair& label, double amount) {
        const QString text = view.amountsHidden ? financeCard::kMasked : strings(label) + u": "_qs + financeCard::amountText(amount, view);
        QLabel* value = plainTextLabel(text, objectName() + suffix, this);
        value->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        // Each amount line opens its own side of the month; the rest of the row the month's net.
        financeCard::onTap(value, financeCard::drilldownTap(view, {.paymentType = suffix == u"Revenue" ? PaymentType::debit : PaymentType::credit,
                                            .month = month.month}));
        lines->addWidget(value);
    };
    financeCard::onTap(this, financeCard::drilldownTap(view, {.kind = FinanceDashboardDrilldownKind::netProfit, .month = month.month}));
    line(u"Revenue"_qs, commonTexts::revenues, month.revenue);
    line(u"Expenses"_qs, commonTexts::expenses, month.expenses);
    row->addLayout(lines, 1);
    // A month that breaks even counts as success: revenue 1200 with expenses 1500 gives -300 in
    // the error colour, while 1500 with 1500 gives 0 in the success colour.
    const double net = month.revenue - month.expenses;
    QLabel* netLabel = financeCard::boldLabel(financeCard::amountText(net, view), objectName() + u"Net"_qs, this);
    financeCard::colourLabel(netLabel, net >= 0 ? theme.palette.success : theme.scheme.error);
    row->addWidget(netLabel);
}

} // namespace quorvane
