#pragma once

// Actions on the ticked rows of the invoicing list: the selection resolved to fresh records, and
// PDF export, deletion, status change, duplication and attached files of invoices. Every invoice
// is tried; the failures are listed per invoice and whatever changed is refreshed. Export, delete
// and status keep only the failed rows ticked; duplicates and attachments, which act on an
// explicit choice, untick all. A run can be cancelled between two invoices.

#include "core/runtime/ProviderContainer.h"
#include "documents/api/AttachmentFiles.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/editor/InvoiceSaveFlow.h"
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
// The dates of the copies and, when given, the truck plate of all their lines.
struct DuplicateInvoiceOptions {
    QDate issueDate;
    QDate dueDate;
    std::optional<QString> truckPlate;
};

// The files and label the user picked for the ticked invoices.
struct PickedInvoiceAttachments {
    QList<PickedAttachmentFile> files;
    std::optional<QString> label;
};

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

// The dialogs and checks of the list's screen that a bulk run asks for.
class BulkActionDialogs {
public:
    virtual ~BulkActionDialogs() = default;
    // The note-rows guard: true when it refused the operation (it showed its own message).
    // The row ids it counts: the ticked ones, else the visible ones.
    virtual bool rejectNoteRows(QList<QString> rowIds, QString operation) = 0;
    // A progress dialog the user can only cancel.
    virtual BulkProgressHandle showProgress(QString text) = 0;
    virtual QCoro::Task<bool> confirmDelete(int count) = 0;
    // The result dialog of a run with failures.
    virtual void showResult(BulkActionResult result) = 0;
    // The copies' dates and plate for `count` invoices; none when the dialog was closed.
    virtual QCoro::Task<std::optional<DuplicateInvoiceOptions>> chooseDuplicateOptions(QList<QString> plates, int count) = 0;
    // The files to attach and their label; none when the user gave up.
    virtual QCoro::Task<std::optional<PickedInvoiceAttachments>> pickAttachments() = 0;
    // Whether the attached files restart the payment terms (keep, today, a day); answers keep at
    // once when the company does not ask; none when the question was not answered.
    virtual QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermOverride() = 0;
    // Invoices the run stored (the duplicates), while the screen is there: the fleet's
    // full-service reminders follow supplier invoices for a truck's service.
    virtual QCoro::Task<void> resetFullServiceReminders(QList<Invoice> stored) = 0;
};

// What a bulk action needs of the list's screen: its messages and its dialogs, which outlive
// the screen for as long as a run holds them.
struct BulkActionSurface {
    FinanceRowActionSurface screen;
    std::shared_ptr<BulkActionDialogs> dialogs;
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

// Copies of the ticked invoices (ticked invoice rows only, never the visible ones) with the
// dates and plate the user chose; the failures go to the result dialog.
QCoro::Task<BulkRunOutcome> bulkDuplicateInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows);
// The company's truck plates for the copies' vehicle: trimmed, upper-cased, one per normalised
// plate, sorted.
QCoro::Task<QList<QString>> duplicateTruckPlateChoices(ProviderContainer& container);

// The picked files added to every ticked invoice, the payment terms restarted as chosen and an
// incoming draft or sent invoice made received.
QCoro::Task<BulkRunOutcome> bulkAttachFilesToInvoices(ProviderContainer& container, BulkActionSurface surface,
    QList<Invoice> visibleRows);
// The payment terms counted from today (or the picked day) for the invoice.
QCoro::Task<Invoice> applyAttachmentPaymentTermStart(ProviderContainer& container, PaymentTermStartChoice choice,
    Invoice invoice);
// An incoming invoice in draft or sent becomes received (its PDF made again); none when nothing
// changed or the invoice is gone.
QCoro::Task<std::optional<Invoice>> markIncomingInvoiceReceivedAfterAttachment(ProviderContainer& container,
    QString invoiceId);

// --- duplicates ---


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
