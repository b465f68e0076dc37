#pragma once

// The dialogs of an invoice row: the action dialog (open the stored PDF, edit, the notes issued
// against it) and the delete confirmation, which waits for the backend's answer before it closes.

// moc cannot read the record macros.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/lists/RelatedDocuments.h"
#endif

#include "finance/ui/InvoiceRelationPanels.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

class OriginalInvoiceLinkBanner;
class OriginalInvoiceLookup;

// What the invoice action dialog reads; what the user picks in it is told by its signals.
struct InvoiceActionDialogSeams {
    std::function<QCoro::Task<RelatedNotes>()> loadRelatedNotes;
    // The invoice's linked work orders, listed when it links any (none: no list).
    std::function<QCoro::Task<QList<Trip>>()> loadLinkedWorkOrders;
};

class InvoiceActionDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceActionDialog(const Invoice& invoice, InvoiceActionDialogSeams seams, QWidget* parent);
    RelatedNotesPanel* relatedNotes() const { return m_notes; }
    // None when the invoice links no work order.
    LinkedWorkOrdersPanel* linkedWorkOrders() const { return m_workOrders; }

signals:
    // Each told after the dialog closed.
    void pdfRequested();
    void editRequested();
    void workOrderRequested(const QString& id);

private:
    InvoiceActionDialogSeams m_seams;
    RelatedNotesPanel* m_notes = nullptr;
    LinkedWorkOrdersPanel* m_workOrders = nullptr;
};

struct NoteActionDialogSeams {
    // Looks the original invoice number up for the banner (none: no banner).
    OriginalInvoiceLookup* lookup = nullptr;
    // The note's own original invoice number and payment type, as the banner reads them.
    std::optional<QString> originalInvoiceNumber;
    std::optional<PaymentType> paymentType;
    // Each runs after the dialog closed (none: no tile).
    std::function<void()> viewPdf;
    std::function<void()> edit;
    std::function<void()> email;
};

// A stored note row's actions: the original-invoice banner, View PDF, edit and e-mail.
class NoteActionDialog : public QDialog {
    Q_OBJECT
public:
    NoteActionDialog(const Invoice& row, NoteActionDialogSeams seams, QWidget* parent);
    OriginalInvoiceLinkBanner* banner() const { return m_banner; }

protected:
    bool event(QEvent* event) override;

private:
    NoteActionDialogSeams m_seams;
    OriginalInvoiceLinkBanner* m_banner = nullptr;
};

// A note row with a stored PDF shows the action dialog (returned); one without opens its editor.
NoteActionDialog* showNoteActionDialog(QWidget* context, const Invoice& row, NoteActionDialogSeams seams);

// An invoice with a stored PDF shows the action dialog (returned); none for one without, which the
// caller opens in its editor instead.
InvoiceActionDialog* showInvoiceActionDialog(QWidget* context, const Invoice& invoice, InvoiceActionDialogSeams seams);

// None on success, else the error's text.
using InvoiceDeletion = std::function<QCoro::Task<std::optional<QString>>(Invoice)>;

// "Delete Invoice": Delete waits for the deletion with both buttons disabled and closes the dialog
// only with the answer; a refused deletion is shown on `context` as "Failed to delete invoices: "
// and the error. True when the invoice was deleted.
QCoro::Task<bool> confirmDeleteInvoice(QPointer<QWidget> context, Invoice invoice, InvoiceDeletion deleteInvoice);

// The deletion of a note row; it reports its own failure and runs `closeDialog` once the note is
// gone. Answers whether it was deleted.
using NoteDeletion = std::function<QCoro::Task<bool>(std::function<void()> closeDialog)>;
// "Delete Credit Note" / "Delete Debit Note" by the row's kind: Cancel, or Delete which waits for
// the backend with both buttons off and leaves the dialog open (buttons on again) on a refusal.
QCoro::Task<bool> confirmDeleteNoteRow(QPointer<QWidget> context, Invoice row, NoteDeletion deleteNote);

} // namespace quorvane
