/*
 * Shows up to five customers from the customer revenue source as ranked rows, with a button below
 * that opens a dialog over the complete list. The constructor follows the source and rebuild()
 * reads its state. A row and a dialog entry lead to the same drilldown, the debit side narrowed to
 * the customer's name.
 */
#include "insights/ui/finance/TopCustomersCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RankedAmountRow.h"
#include "core/ui/TextLabels.h"
#include "finance/api/FinanceDashboardSources.h"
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

TopCustomersCard::TopCustomersCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeTopCustomers"_qs, insightsSharedTexts::topCustomersByRevenue, account, std::move(view), parent)
{
    follow(&FinanceDashboardSources::customerRevenue);
}

void TopCustomersCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::customerRevenue);
    auto* search = new WrappingTextButton(strings(financeTexts::searchAllCustomers), body);
    search->setObjectName(u"financeTopCustomersSearchAll"_qs);
    // Null both when there is no state and when the state has no value yet; the button is enabled
    // only when there is a list to search.
    const QList<CounterpartyTotal>* customers = state ? state->valueOrNull() : nullptr;
    search->setEnabled(customers != nullptr);
    // Used for the rows here and handed on to the dialog, so both describe a customer alike. It
    // captures nothing and can be copied freely. Count and word are joined without a space, so any
    // gap must come from the text.
    const auto subtitle = [](const CounterpartyTotal& customer, const AppStrings& texts) {
        return QString::number(customer.documentCount) + texts(financeTexts::invoices);
    };
    // The button keeps its place in the card even when there are no figures. Past this point
    // `customers` is dereferenced, so it must not be null.
    if (!financeCard::showFigureState(state, u"financeTopCustomers"_qs, column, body)) {
        column->addWidget(search, 0, Qt::AlignLeft);
        return;
    }
    // No return here: the loop below then runs zero times, and the button is still connected and
    // placed.
    if (customers->isEmpty()) {
        column->addWidget(financeCard::centredText(strings(financeTexts::noCustomers), u"financeTopCustomersEmpty"_qs, body));
    }
    // Takes the first five in the order of the source, without sorting; the rank is just the
    // position plus one.
    for (qsizetype i = 0; i < customers->size() && i < 5; ++i) {
        const CounterpartyTotal& customer = customers->at(i);
        auto* row = new RankedAmountRow(int(i + 1), financeCard::drilldownTap(m_view, {.paymentType = PaymentType::debit, .entity = customer.name}),
            customer.name, m_view.amountsHidden ? financeCard::kMasked : subtitle(customer, strings), customer.amount, m_view.amountsHidden,
            m_view.currency, body);
        row->setObjectName(u"financeTopCustomer_"_qs + QString::number(i + 1));
        column->addWidget(row);
    }
    // Copies for the click handler, which runs after this method has returned, when the state
    // behind `customers` may have changed.
    const QList<CounterpartyTotal> all = *customers;
    const FinanceDashboardView view = m_view;
    connect(search, &QPushButton::clicked, this, [this, all, view, subtitle] {
        showCounterpartyTotalsDialog(this, u"financeCustomerDialog"_qs, insightsSharedTexts::topCustomersByRevenue, financeTexts::searchCustomer,
            all, view, subtitle, [view](const CounterpartyTotal& customer) {
                openFinanceDrilldown(view, {.paymentType = PaymentType::debit, .entity = customer.name});
            });
    });
    column->addWidget(search, 0, Qt::AlignLeft);
}

} // namespace quorvane
