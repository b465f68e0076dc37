#pragma once

// One invoice e-mailed to its client: its PDF (stored, or rendered in memory), its related files
// offered in the review dialog, large scans optimised and reviewed, the send, and a draft marked
// sent in the account once the PDF went out, even when the screen closed meanwhile.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/RelatedDocuments.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr TextPair kEmailSentButStatusNotSaved{"Email sent; the document status could not be saved: ",
    "Имейлът е изпратен; статусът на документа не може да бъде запазен: "};

// "Invoice sent successfully to <recipient>".
QString invoiceEmailSuccessMessage(Language language, const QString& recipient);
// "Invoice attachment" for the invoice's own files, else "Work Order <n>".
QString emailAttachmentLabel(const RelatedDocumentDescriptor& descriptor, Language language);
// The review dialog's request for an invoice: its PDF first, the related files unticked.
DocumentEmailRequest invoiceEmailRequest(const QString& recipient, const QString& companyName, const Invoice& invoice,
    qint64 pdfSize, const QList<RelatedDocumentDescriptor>& candidates, Language language);

// The related files of invoices in the signed-in account: its rows, work orders and storage.
std::shared_ptr<InvoiceEmailService> accountInvoiceEmailService(ProviderContainer& account);
// The e-mail's PDF settings of the account's invoicing preferences.
InvoicePdfService accountInvoicePdfService(ProviderContainer& account);

// The whole action; true only when the mail was sent. Every failure is shown, never thrown.
QCoro::Task<bool> emailInvoice(ProviderContainer& account, DocumentEmailSurface surface, Invoice invoice);

// A stored credit or debit note of the invoicing list e-mailed as it is: its stored PDF, or one
// made and stored once the company details were checked; a draft or received note that went out
// with its PDF becomes sent. True only when the mail was sent; never throws.
QCoro::Task<bool> emailNoteRow(ProviderContainer& account, DocumentEmailSurface surface, Invoice row);

// One e-mail run of a note from its editor. With save-first the editor's values are stored by
// `store` (the editor's own save handler: numbering, a credit note's source PDF) before anything
// is sent; the stored note then goes out as a note row does. The note the run stored last is
// kept for the editor, also after a failure.
template <typename Note>
class NoteEmailActions {
public:
    NoteEmailActions(ProviderContainer& account, DocumentEmailSurface surface, std::function<QCoro::Task<Note>(Note)> store = {});

    // True only when the mail was sent. Storing fails with its error (then nothing is sent); a
    // failure of the sending itself is shown and answers false. `sourcePdf` (credit notes) only
    // tells that the note will be stored with a PDF and needs none made.
    QCoro::Task<bool> send(Note note, bool saveFirst = false, std::optional<QByteArray> sourcePdf = std::nullopt);
    const std::optional<Note>& lastStored() const { return m_lastStored; }

private:
    ProviderContainer& m_account;
    DocumentEmailSurface m_surface;
    std::function<QCoro::Task<Note>(Note)> m_store;
    std::optional<Note> m_lastStored;
};

extern template class NoteEmailActions<CreditNote>;
extern template class NoteEmailActions<DebitNote>;
using CreditNoteEmailActions = NoteEmailActions<CreditNote>;
using DebitNoteEmailActions = NoteEmailActions<DebitNote>;

} // namespace quorvane
