#pragma once

// The invoice editor's Save: the checks in their order (the review marks of an import, the client
// name, the number of an import, a duplicate number, the work-order price difference, work orders
// another invoice already bills, the payment-term start from the work orders' newest attachment),
// then the write through InvoiceService and what the application learns afterwards. The questions
// and messages come in through an InvoiceSaveSurface, so the flow runs without widgets.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "finance/editor/WorkOrderAmountMismatches.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class InvoiceEditorController;
class InvoiceRepository;
class InvoiceService;

// The answer of the payment-term question: keep, the attachment's day, or a picked day.
struct PaymentTermStartChoice {
    InvoiceAttachmentPaymentTermOverrideChoice choice = InvoiceAttachmentPaymentTermOverrideChoice::keepExisting;
    std::optional<QDate> pickedDate;
};

// What the save needs of the editor it runs for, cut by what it is: the editor as shown (its
// language, messages, progress and day), the questions it asks, the attachments' payment terms, and
// what the application learns after the write. The screen implements them all; tests give their own.

// The editor as the save shows itself on it.
class InvoiceSaveShownEditor {
public:
    virtual ~InvoiceSaveShownEditor() = default;

    // The language the run's messages are in.
    virtual Language language() const = 0;
    // A 4-second message; `error` draws it in the error colour.
    virtual void showMessage(const QString& text, bool error) = 0;
    // Whether the editor is still shown.
    virtual bool mounted() const = 0;
    // Throws (SessionScopeChangedError) when the account, company or key changed since the save began.
    virtual void checkStillActive() = 0;
    // The "Saving invoice..." progress while the write runs.
    virtual void showProgress(const QString& text) = 0;
    virtual void hideProgress() = 0;
    // The local calendar day of an instant (the editor's zone).
    virtual QDate localDate(const Instant& instant) const = 0;
};

// The questions the save asks before it writes.
class InvoiceSaveQuestions {
public:
    virtual ~InvoiceSaveQuestions() = default;

    // "Save anyway" answers true.
    virtual QCoro::Task<bool> confirmPriceDifference(QList<WorkOrderAmountMismatch> mismatches, QString currency) = 0;
    // "Invoice anyway" answers true; none when dismissed.
    virtual QCoro::Task<std::optional<bool>> confirmAlreadyInvoiced(QList<TripInvoiceLink> links,
        QHash<QString, QString> numbersById) = 0;
    // The payment-term question with the proposed day; none when it was not answered.
    virtual QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermStart(QDate proposed) = 0;
};

// The attachments' payment terms and the supplier's document of the first save.
class InvoiceSaveAttachmentTerms {
public:
    virtual ~InvoiceSaveAttachmentTerms() = default;

    // The company's "attachment_payment_terms_enabled"; none when it could not be read (the
    // surface told the user, and the save stops).
    virtual QCoro::Task<std::optional<bool>> attachmentPaymentTermsEnabled() = 0;
    // The newest upload time among the work orders' own attachments.
    virtual QCoro::Task<std::optional<Instant>> newestWorkOrderAttachment(QList<QString> tripIds) = 0;
    // The supplier's document the editor was opened with, stored with the first save.
    virtual std::optional<QByteArray> pendingSourceDocument() const = 0;
};

// What the application learns after the write, in order: the loaded lists, the views that show
// invoices, the customer registration (its failure is ignored here).
class InvoiceSaveAftermath {
public:
    virtual ~InvoiceSaveAftermath() = default;

    virtual void putInLoadedLists(const Invoice& saved) = 0;
    virtual QCoro::Task<void> refreshViews(Invoice saved) = 0;
    virtual QCoro::Task<void> registerCustomer(Invoice saved) = 0;
};

// Every part at once: what the save is given.
class InvoiceSaveSurface : public InvoiceSaveShownEditor,
                           public InvoiceSaveQuestions,
                           public InvoiceSaveAttachmentTerms,
                           public InvoiceSaveAftermath {
};

// While it lives, a failed completion of the saved invoice's linked work orders is kept for the
// message that follows the save (the invoice itself is stored). The repository's earlier
// listener comes back when it ends.
class WorkOrderCompletionWatch {
public:
    explicit WorkOrderCompletionWatch(InvoiceRepository& repository);
    ~WorkOrderCompletionWatch();
    WorkOrderCompletionWatch(const WorkOrderCompletionWatch&) = delete;
    WorkOrderCompletionWatch& operator=(const WorkOrderCompletionWatch&) = delete;

    // The warning in the language after a failed completion; none otherwise.
    std::optional<QString> warning(Language language) const;
    // What the save changed of the linked work orders, in the language: how many it completed
    // with their stops; none when it completed none.
    std::optional<QString> notice(Language language) const;

private:
    InvoiceRepository& m_repository;
    std::function<void(const QString&)> m_previous;
    std::function<void(qsizetype)> m_previousNotice;
    std::shared_ptr<std::optional<QString>> m_failure = std::make_shared<std::optional<QString>>();
    std::shared_ptr<qsizetype> m_completed = std::make_shared<qsizetype>(0);
};

// "Could not verify whether the selected work orders are already invoiced. Try again before saving."
QString workOrderCheckFailedText(Language language);

// What a write is for: Save, or Generate PDF (the document's line checks, no payment-term question,
// no pending-document checks).
enum class InvoiceWriteKind { save, pdf };

// "Line item <n>: Quantity must be greater than zero" (not finite or not above 0) or "Line item
// <n>: Unit price must be finite" for the first line a PDF cannot carry, counted from 1.
std::optional<QString> invoiceLinePdfProblem(const QList<LineItemDraft>& lines);

// An editor opened with a supplier's document: its unreadable dates chosen and its number typed
// (the message shown otherwise). Other editors are always ready.
bool invoiceSourceDocumentReady(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface);

// The checks of a write in their order, the blank line added to an invoice without lines; false
// when one stopped it. Throws what the active check or a line check throws.
QCoro::Task<bool> runInvoiceWriteChecks(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface, InvoiceWriteKind kind);

// Runs the checks and the write for the controller's form; the saved invoice, or none when a
// check stopped it or it failed (the form is left as it was). A write that went through and a
// later step that failed still give the saved invoice, with both messages shown.
QCoro::Task<std::optional<Invoice>> runInvoiceSave(InvoiceEditorController& controller, InvoiceRepository& repository,
    InvoiceService& service, InvoiceSaveSurface& surface);

// The newest upload time among the own attachments of the work orders; none without any.
QCoro::Task<std::optional<Instant>> newestWorkOrderAttachmentUpload(BackendClient& client, QList<QString> tripIds);

// The Invoice the form describes (before the service's own defaults), as the write gets it.
QCoro::Task<Invoice> composeInvoiceFromEditor(InvoiceEditorController& controller, InvoiceService& service);

} // namespace quorvane
