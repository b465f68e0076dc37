/*
 * Fills a dashboard card with a ranked list of expense totals and a button that opens the whole
 * list in a dialog. The constructor follows the same source that rebuild() reads, so the two must
 * name the same member. Each rebuild lays the content out again on fresh widgets and ends early
 * when there is no figure to show or the list is empty. A row and a dialog entry lead to the same
 * drilldown, credit payments of that vendor by name.
 */
#include "insights/ui/finance/VendorExpensesCard.h"

#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RankedAmountRow.h"
#include "core/ui/TextLabels.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/finance/CounterpartyTotalsDialog.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "core/ui/WrappingTextButton.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace quorvane {

VendorExpensesCard::VendorExpensesCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeVendorExpenses"_qs, insightsSharedTexts::expensesByVendor, account, std::move(view), parent)
{
    follow(&FinanceDashboardSources::vendorExpenses);
}

void VendorExpensesCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::vendorExpenses);
    // The code below dereferences state and rows unchecked, so a true result has to mean that a
    // value is present.
    if (!financeCard::showFigureState(state, u"financeVendorExpenses"_qs, column, body))
        return;
    const QList<CounterpartyTotal>* rows = state->valueOrNull();
    if (rows->isEmpty()) {
        column->addWidget(financeCard::centredText(strings(financeTexts::noExpenses), u"financeVendorExpensesEmpty"_qs, body));
        return;
    }
    // Nothing is sorted here, so the rank is the order the source delivers. Index 0 becomes rank 1
    // and financeVendor_1; a list of three gives three rows.
    for (qsizetype i = 0; i < rows->size() && i < 5; ++i) {
        const CounterpartyTotal& vendor = rows->at(i);
        // Hidden amounts mask the document count too. Otherwise 1 has its own text, and any other
        // count, say 4, is the number followed by the suffix.
        const QString count = m_view.amountsHidden ? financeCard::kMasked
            : vendor.documentCount == 1           ? strings(commonTexts::oneDocument)
                                                  : QString::number(vendor.documentCount) + strings(commonTexts::documentsSuffix);
        auto* row = new RankedAmountRow(int(i + 1), financeCard::drilldownTap(m_view, {.paymentType = PaymentType::credit, .entity = vendor.name}),
            vendor.name, count, vendor.amount, m_view.amountsHidden,
            m_view.currency, body);
        row->setObjectName(u"financeVendor_"_qs + QString::number(i + 1));
        column->addWidget(row);
    }
    // The click comes later, when the state that rows points into may have been replaced, so the
    // handler captures its own list and view by value.
    const QList<CounterpartyTotal> all = *rows;
    const FinanceDashboardView view = m_view;
    auto* search = new WrappingTextButton(strings(financeTexts::searchAllVendors), body);
    search->setObjectName(u"financeVendorSearchAll"_qs);
    connect(search, &QPushButton::clicked, this, [this, all, view] {
        showCounterpartyTotalsDialog(this, u"financeVendorDialog"_qs, insightsSharedTexts::expensesByVendor, financeTexts::searchVendor, all, view,
            [](const CounterpartyTotal& vendor, const AppStrings& strings) { return fuelDocumentsText(vendor.documentCount, strings); },
            [view](const CounterpartyTotal& vendor) {
                openFinanceDrilldown(view, {.paymentType = PaymentType::credit, .entity = vendor.name});
            });
    });
    column->addWidget(search, 0, Qt::AlignLeft);
}

} // namespace quorvane
