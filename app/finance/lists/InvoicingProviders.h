#pragma once

// The state of the invoicing screen that outlives the screen and ends with the account: the
// search text, the compact list's filters, the view mode, the selection with its select-all flag,
// the converted amounts and the progress card; and the company profile the screen's documents are
// printed with.

#include "core/models/CompanyRecords.h"
#include "core/models/DateTimeRange.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FinanceDocumentSelection;
class InvoiceAmountConversionCache;
class InvoiceViewModeController;

struct InvoiceProgressOverlay {
    QString title;
    QString message;
    bool operator==(const InvoiceProgressOverlay&) const = default;
};

extern const Provider<QString> invoiceSearchQueryProvider;
extern const Provider<std::optional<InvoiceStatus>> mobileStatusFilterProvider;
extern const Provider<std::optional<DateTimeRange>> mobileDateRangeFilterProvider;
extern const Provider<InvoiceMobileSortField> mobileSortFieldProvider;
// Reads "invoice_view_mode" once.
extern const Provider<InvoiceViewModeController> invoiceViewModeProvider;
extern const Provider<FinanceDocumentSelection> financeDocumentSelectionProvider;
extern const Provider<InvoiceAmountConversionCache> invoiceAmountConversionProvider;
extern const Provider<std::optional<InvoiceProgressOverlay>> invoiceProgressOverlayProvider;
// Sets the progress card over the invoicing screen; none removes it.
void showInvoiceProgressOverlay(ProviderContainer& account, std::optional<InvoiceProgressOverlay> card);

} // namespace quorvane
