/*
 * Defines the account-scoped providers that hold the invoicing screen's state. Plain values start
 * empty or at a default and are replaced through the account's container, while the view mode, the
 * selection and the conversion cache are objects built on the heap.
 */
#include "finance/lists/InvoicingProviders.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceAmountConversion.h"
#include "finance/lists/InvoicingScreenModel.h"

using namespace Qt::StringLiterals;

namespace quorvane {

const Provider<QString> invoiceSearchQueryProvider{"invoiceSearchQuery", ProviderScope::account, [](Ref&) { return QString(); }};

// An empty optional means that no status is chosen; the date range below works the same way.
const Provider<std::optional<InvoiceStatus>> mobileStatusFilterProvider{"mobileStatusFilter", ProviderScope::account,
    [](Ref&) { return std::optional<InvoiceStatus>(); }};

const Provider<std::optional<DateTimeRange>> mobileDateRangeFilterProvider{"mobileDateRangeFilter", ProviderScope::account,
    [](Ref&) { return std::optional<DateTimeRange>(); }};

const Provider<InvoiceMobileSortField> mobileSortFieldProvider{"mobileSortField", ProviderScope::account,
    [](Ref&) { return InvoiceMobileSortField::createdAt; }};

// The one provider here that depends on another: the controller is built on the preference store.
const Provider<InvoiceViewModeController> invoiceViewModeProvider{"invoiceViewMode", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<InvoiceViewModeController>(ref.watch(localPreferenceStoreProvider));
}};

// The header merely declares this class; building it needs the full type, hence its include here.
const Provider<FinanceDocumentSelection> financeDocumentSelectionProvider{"financeDocumentSelection", ProviderScope::account,
    [](Ref&) { return std::make_unique<FinanceDocumentSelection>(); }};

const Provider<InvoiceAmountConversionCache> invoiceAmountConversionProvider{"invoiceAmountConversion", ProviderScope::account,
    [](Ref&) { return std::make_unique<InvoiceAmountConversionCache>(); }};

const Provider<std::optional<InvoiceProgressOverlay>> invoiceProgressOverlayProvider{"invoiceProgressOverlay",
    ProviderScope::account, [](Ref&) { return std::optional<InvoiceProgressOverlay>(); }};

// Replaces the card held so far, so there is one at most.
void showInvoiceProgressOverlay(ProviderContainer& account, std::optional<InvoiceProgressOverlay> card)
{
    account.set(invoiceProgressOverlayProvider, std::move(card));
}

} // namespace quorvane
