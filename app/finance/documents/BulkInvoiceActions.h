#pragma once

// Actions on the ticked rows of the invoicing list: the selection resolved to fresh records, and
// PDF export, deletion, status change and duplication of invoices. Every invoice is tried; the
// failures are listed per invoice, whatever changed is refreshed, and only the failed rows stay
// ticked. A run can be cancelled between two invoices.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/FinanceDocumentActions.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceRepository;

// The ticked row ids of the account's invoicing selection: the visible rows' order first, the
// rest (ticked by select-all beyond the loaded pages) sorted, so a run goes in a steady order.
QList<QString> tickedFinanceDocumentIds(ProviderContainer& container, const QList<Invoice>& visibleRows);

// Nothing ticked: the visible rows as they are. Otherwise each ticked id re-read (notes only with
// `includeNotes`), else its visible row, else left out.
QCoro::Task<QList<Invoice>> resolveSelectedFinanceDocuments(ProviderContainer& container, QList<Invoice> visibleRows,
    bool includeNotes = false);

// The work orders' invoiced marks read again (numbers, links, page caches).
void invalidateInvoicedWorkOrderViews(ProviderContainer& container);

struct BulkProgressHandle {
    std::function<bool()> cancelled = [] { return false; };
    std::function<void()> close = [] {};
};

struct BulkActionResult {
    int total = 0;
    int successful = 0;
    int failed = 0;
    QStringList errors;
};

// What a bulk action needs of the list's screen besides its messages.
struct BulkActionSurface {
    FinanceRowActionSurface screen;
    // The note-rows guard: true when it refused the operation (it showed its own message).
    // The row ids it counts: the ticked ones, else the visible ones.
    std::function<bool(QList<QString> rowIds, QString operation)> rejectNoteRows;
    // A progress dialog the user can only cancel.
    std::function<BulkProgressHandle(QString text)> showProgress;
    std::function<QCoro::Task<bool>(int count)> confirmDelete;
    std::function<void(BulkActionResult)> showResult;
};

struct BulkRunOutcome {
    int changed = 0;
    QStringList errors;
    bool cancelled = false;
};

QCoro::Task<BulkRunOutcome> bulkExportInvoicePdfs(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows, InvoiceExportContext context);
QCoro::Task<BulkRunOutcome> bulkDeleteInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows);
QCoro::Task<BulkRunOutcome> bulkUpdateInvoiceStatus(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows, InvoiceStatus status);

// --- duplicates ---

struct DuplicateInvoiceOptions {
    QDate issueDate;
    QDate dueDate;
    std::optional<QString> truckPlate;
};

// "COPY-" and 12 upper-case hex digits of a new random UUID.
QString newDuplicateReference();
// Every plate token of the description that is the old plate (normalised) becomes the new plate.
QString replacePlateInLineDescription(const QString& description, const QString& newPlate, const QString& oldPlate);
// The unsaved copy: no id, number, PDF, term start or times; the options' dates; a draft (an
// incoming one received); lines without ids, on the chosen plate when one is given.
Invoice buildInvoiceDuplicateCopy(const Invoice& invoice, const DuplicateInvoiceOptions& options);
// Stored under a fresh reference, up to 3 references when one is taken.
QCoro::Task<Invoice> duplicateInvoice(InvoiceRepository& repository, Invoice invoice, DuplicateInvoiceOptions options);

} // namespace quorvane
