#pragma once

// The reading of finance documents (invoices, supplier invoices, credit notes) from a PDF or a
// photo by the document extraction service. The service itself is outside; the application talks
// to it through InvoiceDocumentExtractor only, so that it can be swapped for the in-process fake
// in tests and on machines without it. With no extractor registered the import is not offered.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr qint64 kOcrDocumentMaxBytes = 20 * 1024 * 1024;

namespace ocrDocumentTexts {
inline constexpr TextPair empty{"The selected file is empty.", "Избраният файл е празен."};
inline constexpr TextPair tooLarge{"The selected file is too large for OCR. Please use a file under 20 MB.",
    "Избраният файл е твърде голям за OCR. Използвайте файл под 20 MB."};
// "%1" is the file's detected MIME type.
inline constexpr TextPair unsupported{"Unsupported OCR file type (%1). Please use PDF, JPG, or PNG.",
    "Неподдържан тип файл за OCR (%1). Използвайте PDF, JPG или PNG."};
} // namespace ocrDocumentTexts

// A document checked for the extraction: the bytes it reads and the bytes kept with the draft
// (an image re-encoded by the optimiser, else the original).
struct PreparedInvoiceDocument {
    QByteArray original;
    QString mimeType;
    QByteArray stored;
    QString fileName;
};

// Re-encodes a photo or scan (bytes, MIME type) into smaller bytes; PDFs are never handed to it.
using OcrImageOptimiser = std::function<QByteArray(const QByteArray& bytes, const QString& mimeType)>;

// ArgumentError with the user's text (in `language`) for an empty file, one above 20 MiB, or a
// type other than PDF, JPEG or PNG (by its name's extension, any letter case).
// The same type check by the file's name alone, so that a file of another type is never read.
void checkOcrFileType(const QString& fileName, Language language = Language::english);
PreparedInvoiceDocument prepareOcrDocument(QByteArray bytes, const QString& fileName,
    const OcrImageOptimiser& optimiser = {}, Language language = Language::english);


struct OcrDiagnostics {
    QStringList warnings;
    QStringList notes;
};

struct OcrExtractionResult {
    // The invoice-shaped data; none when nothing was extracted.
    std::optional<Invoice> invoice;
    // Why nothing was extracted; none when the invoice is there.
    std::optional<OcrFailureReason> failure;
    // The service's own words for quota and time-out.
    QString message;
    OcrDiagnostics diagnostics;
};

struct InvoiceExtractionRequest {
    QByteArray bytes;
    QString mimeType;
    // The own company, so that the reader can tell it from the counterpart.
    std::optional<QString> companyName;
    std::optional<QString> eik;
    std::optional<QString> vatNumber;
    // Outgoing (debit) or incoming (credit); none for a credit note.
    std::optional<PaymentType> direction;
};

class InvoiceDocumentExtractor {
public:
    virtual ~InvoiceDocumentExtractor() = default;
    // Never throws for a document it cannot read: the result says why.
    virtual QCoro::Task<OcrExtractionResult> extract(InvoiceExtractionRequest request) = 0;
};

// The account's extractor; none (the default) hides the import choices.
extern const Provider<std::shared_ptr<InvoiceDocumentExtractor>> invoiceDocumentExtractorProvider;

// The three texts a failed extraction can show, as each import words them.
struct OcrFailureTexts {
    TextPair generic;
    TextPair unreadable;
    TextPair validation;
};

// The user's message for a failed extraction: the service's own text for quota and time-out
// (the generic text when it gave none).
QString describeOcrFailure(const OcrFailureTexts& texts, const OcrExtractionResult& result, Language language);

// The checks the extracted invoice must pass before it can be saved, as texts for the user.
QStringList extractionWarningTexts(const Invoice& invoice, Language language);

} // namespace quorvane
