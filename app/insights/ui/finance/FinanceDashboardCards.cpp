/*
 * Maps a card id to a newly created widget, which belongs to the given parent. The dashboard's
 * grid calls it through the builder that the body supplies, with the view current at that moment.
 */
#include "insights/ui/finance/FinanceDashboardCards.h"

#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTypesCard.h"
#include "insights/ui/finance/FuelExpenditureCard.h"
#include "insights/ui/finance/InvoiceStatusCard.h"
#include "insights/ui/finance/RevenueExpensesCard.h"
#include "insights/ui/finance/TopCustomersCard.h"
#include "insights/ui/finance/UninvoicedTripAgingCard.h"
#include "insights/ui/finance/UpcomingPaymentsCard.h"
#include "insights/ui/finance/VendorExpensesCard.h"

#include <QWidget>

namespace quorvane {

QWidget* buildFinanceDashboardCard(FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
    ProviderContainer* account, const FinanceDashboardView& view, QWidget* parent)
{
    // Only the revenue and expenses, invoice status, finance types and uninvoiced trip cards
    // receive the variant; for the other four ids it has no effect here.
    switch (id) {
    case FinanceDashboardCardId::revenueExpenses:
        return new RevenueExpensesCard(account, view, variant, parent);
    // This id leads to the vendor card, not to the expense breakdown card among the key figures.
    case FinanceDashboardCardId::expenseBreakdown:
        return new VendorExpensesCard(account, view, parent);
    case FinanceDashboardCardId::paymentCalendar:
        return new UpcomingPaymentsCard(account, view, parent);
    case FinanceDashboardCardId::invoiceStatus:
        return new InvoiceStatusCard(account, view, variant, parent);
    case FinanceDashboardCardId::topCustomers:
        return new TopCustomersCard(account, view, parent);
    case FinanceDashboardCardId::financeTypes:
        return new FinanceTypesCard(account, view, variant, parent);
    case FinanceDashboardCardId::fuelExpenditureByTruck:
        return new FuelExpenditureCard(account, view, parent);
    case FinanceDashboardCardId::uninvoicedTripAging:
        return new UninvoicedTripAgingCard(account, view, variant, parent);
    // A new id without a case of its own ends up here, with no compiler warning about the missing
    // case, so callers must cope with null.
    default:
        return nullptr;
    }
}

} // namespace quorvane
