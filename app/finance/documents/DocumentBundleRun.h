#pragma once

// Preparing bundled documents for a bulk mail: each document re-read (its PDF made when it has
// none and is wanted), its related files fetched, and everything joined into one PDF with the
// originals beside it; three documents at a time, progress per document, and one document's
// failure kept as its own message while the others go on. Only the run's abort check stops it.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/EmailZipPackaging.h"
#include "finance/documents/PdfBundling.h"
#include "finance/documents/RelatedDocuments.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct BulkEmailContentOptions {
    bool includeDocumentPdf = true;
    bool includeWorkOrderPdfs = false;
    bool includeAttachments = false;
};

// Thrown by the abort check: the screen went, or the account or company changed.
class BulkEmailAbortedError : public std::runtime_error {
public:
    BulkEmailAbortedError() : std::runtime_error("Bulk email aborted") {}
};
class NoMatchingFilesError : public std::runtime_error {
public:
    NoMatchingFilesError() : std::runtime_error("No matching files") {}
};
class DocumentReloadError : public std::runtime_error {
public:
    DocumentReloadError() : std::runtime_error("Document reload failed") {}
};
class DocumentPdfUnavailableError : public std::runtime_error {
public:
    DocumentPdfUnavailableError() : std::runtime_error("Document PDF unavailable") {}
};
class AttachmentDownloadError : public std::runtime_error {
public:
    explicit AttachmentDownloadError(QStringList names) : std::runtime_error("Attachment download failed"), fileNames(std::move(names)) {}
    QStringList fileNames;
};

struct ReloadedDocument {
    Invoice document;
    bool pdfRegenerated = false;
};

// What a run reads through; each a function so the run holds no repository of its own.
struct BundleContext {
    // The row re-read (its PDF made and stored when `withPdf` and it has none); none when gone.
    std::function<QCoro::Task<std::optional<ReloadedDocument>>(Invoice row, bool withPdf)> reloadDocument;
    // The stored PDF (through the document cache); none or empty when there is none.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString reference)> loadDocumentPdf;
    std::shared_ptr<InvoiceEmailService> related;
    DocumentBundler* bundler = nullptr;
    std::function<void()> abortCheck = [] {};
};

struct BulkEmailProgressUpdate {
    QString title;
    QString detail;
    int completed = 0;
    QString currentDocument;
};

struct DocumentBundleOutcome {
    QString documentKey;
    QString documentNumber;
    std::variant<DocumentBundle, QString> result;
};

class CompanyDocumentStorage;
class DocumentCache;
class ProviderContainer;

// The preferences and profile one run prints with.
struct BundleRunSettings {
    QString language = QStringLiteral("en");
    QString paymentMethod = QStringLiteral("none");
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    // The profile the caller loaded; none: fetched when a PDF must be made.
    std::optional<CompanyProfile> profile;
    std::function<void()> abortCheck = [] {};
};

// The run's sources in the signed-in account: rows re-read through its repositories (a missing
// note or invoice PDF rendered and stored), PDFs through `storage` and `cache` (kind "invoice").
BundleContext accountBundleContext(ProviderContainer& account, DocumentBundler& bundler, CompanyDocumentStorage& storage,
    DocumentCache* cache, std::shared_ptr<InvoiceEmailService> related, BundleRunSettings settings);

// "Invoice_<number>_documents.pdf" (DebitNote_, CreditNote_ for notes).
QString bundleFileName(const Invoice& row);

QCoro::Task<DocumentBundle> prepareBundle(BundleContext context, Invoice row, BulkEmailContentOptions options);
// One outcome per document in input order; only BulkEmailAbortedError passes.
QCoro::Task<QList<DocumentBundleOutcome>> bundleAll(BundleContext context, QList<Invoice> documents,
    BulkEmailContentOptions options, Language language, std::function<void(BulkEmailProgressUpdate)> progress);

} // namespace quorvane
