#pragma once

// The document imports as the invoicing screen starts them: the real file chooser, progress
// dialog, messages, duplicate question and editors behind the import's surface.

#include "finance/import/InvoiceImport.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct PageContext;

// Whether the account can read documents at all; without an extractor the import choices are
// hidden and only manual entry is offered.
bool financeDocumentImportAvailable(ProviderContainer& account);

// The surface of a run started over `over`: it counts as mounted while `over` lives.
std::shared_ptr<FinanceImportSurface> financeImportSurface(const PageContext& context, QPointer<QWidget> over);

// The Add menu's invoice: the direction and the way, then the import or the manual editor.
QCoro::Task<void> startNewInvoice(PageContext context, QWidget* screen);
// The import of one invoice of `direction` from a PDF or a scan.
QCoro::Task<void> importInvoiceFromDocument(PageContext context, QWidget* screen, PaymentType direction);
// The bulk import of supplier documents over `screen`, ending with the overview of its rows.
QCoro::Task<void> bulkImportInvoices(PageContext context, QWidget* screen);

// The import of one received credit note from a PDF or a scan.
QCoro::Task<void> importCreditNote(PageContext context, QWidget* screen);

} // namespace quorvane
