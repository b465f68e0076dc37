#pragma once

// One document's PDF from the invoicing list: a stored note or invoice PDF opened through the
// account's document cache, an invoice PDF rendered afresh and exported to the temporary folder,
// and the invoice PDF of an e-mail.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "core/shell/ExternalOpening.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/logic/CompanyDetailsCheck.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
class DocumentCache;
class InvoicePdfRenderer;
class InvoiceRepository;

// What every invoice PDF of the list is rendered with.
struct InvoicePdfService {
    std::shared_ptr<InvoicePdfRenderer> renderer;
    QString paymentMethod = QStringLiteral("none");
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    // The "invoice_language" preference: exports and e-mails print in it.
    QString documentLanguage = QStringLiteral("en");
};

QCoro::Task<QByteArray> renderInvoicePdf(InvoicePdfService service, Invoice invoice, CompanyProfile profile,
    QString language = QStringLiteral("en"));

// The number as a file-name part: control characters and < > : " / \ | ? * become "_".
QString safeExportFileNumber(const QString& number);
// "<folder>/Invoice_<safe number>.pdf"
QString invoiceExportPath(const QString& folder, const QString& number);

// Only these types are handed to the system's opener: they run no code.
bool isOpenableExportFile(const QString& path);

// Renders in the document language, writes (replacing an earlier file) and opens; answers the path.
QCoro::Task<QString> writeAndOpenInvoicePdf(InvoicePdfService service, Invoice invoice, CompanyProfile profile,
    QString folder, std::function<void(QString)> openFile);


// A placeholder profile ("temp", "default") replaced by the stored one; a real one as it is.
// "Company profile repository is not configured." without `fetchProfile`, "Company profile not
// found. Please set up your profile first." when none is stored.
QCoro::Task<CompanyProfile> loadCompanyProfileForDocuments(CompanyProfile given,
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile);

// What the export of one invoice needs besides the screen.
struct InvoiceExportContext {
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> loadProfile;
    std::shared_ptr<CompanyDetailsCheckSurface> companyDetails;
    InvoicePdfService pdf;
    QString folder;
};

// The PDF entry of an invoice row: company details checked, "Generating PDF...", the file written
// and opened; "PDF exported successfully" or "Failed to export PDF". With `compact` (the compact
// list) the success is green and a failure names its error. Answers the path when exported.
QCoro::Task<std::optional<QString>> exportInvoicePdf(FinanceRowActionSurface surface, InvoiceExportContext context,
    Invoice invoice, bool compact = false);

// The stored PDF of a document opened from the cache of `kind`, else downloaded and cached under
// the generation the open started in. `errorTemplate` carries "{error}".
QCoro::Task<bool> openNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage, DocumentCache& cache,
    QString reference, QString kind, TextPair errorTemplate);
QCoro::Task<bool> openCreditNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, CreditNote note);
QCoro::Task<bool> openDebitNotePdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, DebitNote note);
// "Preparing PDF...", then the cache, the stored invoice PDF, or a plain authorised download.
QCoro::Task<bool> openInvoicePdfFromDialog(FinanceRowActionSurface surface, CompanyDocumentStorage& storage,
    DocumentCache& cache, Invoice invoice);

// A stored PDF of a finance document's view: "Preparing PDF...", the file through the storage's
// cache under `kind`, opened. A failure is a floating "Error opening PDF: <error>"; nothing opens
// and nothing is said once the screen is gone or the account or company changed meanwhile.
QCoro::Task<void> openStoredPdf(FinanceRowActionSurface surface, CompanyDocumentStorage& storage, DocumentCache& cache,
    QString path, QString kind = QStringLiteral("finance-note"));

// A row of the list: a debit note or credit note of the maps opens its stored PDF; any other row
// is an invoice and is exported (`compact`: as the compact list tells it).
QCoro::Task<void> exportDocumentRowPdf(FinanceRowActionSurface surface, InvoiceExportContext context,
    CompanyDocumentStorage& storage, DocumentCache& cache, Invoice row, QHash<QString, DebitNote> debitNotes,
    QHash<QString, CreditNote> creditNotes, bool compact = false);

// The invoice editor's stored PDF opened with the system: the cached copy of kind "invoice" when
// there is one, else the bytes downloaded ("Could not download the PDF file - received null
// bytes" to `message` when none came), cached under the generation the call began in and opened.
// A refusal of the opener is "Failed to open PDF: <its message>"; every failure reaches `message`
// as "Error opening PDF: <error>".
QCoro::Task<void> openInvoiceEditorPdf(DocumentCache& cache,
    std::function<QCoro::Task<std::optional<QByteArray>>(QString reference)> download,
    std::function<SystemOpener::Result(const QString& localPath)> open, QString reference,
    std::function<void(const QString& text)> message, Language language);

// The e-mail's invoice PDF in the "invoice_language" preference; "Company profile not found.
// Please set up your profile first." without a profile.
QCoro::Task<QByteArray> renderInvoicePdfForEmail(InvoicePdfService service, Invoice invoice,
    std::optional<CompanyProfile> profile);
// The stored invoice with its lines; the given one when it has no id or is not found.
QCoro::Task<Invoice> reloadInvoiceForEmail(InvoiceRepository& repository, Invoice invoice);

} // namespace quorvane
