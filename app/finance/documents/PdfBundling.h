#pragma once

// Related files as PDF pages and one combined PDF per document: PDFs pass as they are, images
// become one page per frame (JPEG bytes embedded untouched, other formats decoded and embedded
// losslessly), plain text becomes flowing pages, and everything that opens is joined page by page
// without re-encoding (engine/PdfAssembly.h). What cannot be joined travels as an original.

#include "core/pdf/PdfResources.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/documents/engine/PdfAssembly.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class PdfConversionRoute { pdf, image, text, none };
// By the lower-cased MIME type and file name.
PdfConversionRoute pdfConversionRoute(const InMemoryFile& file);

// A line as pieces of at most 500 code points; an empty line is one empty piece.
QStringList splitTextIntoPieces(const QString& line);

// One A4 page per frame; FormatError "Could not decode <file name>". Safe on any thread.
QByteArray renderImageFileAsPdf(const InMemoryFile& file);
// The file name in 14 points, then every line in pieces of 500 code points in 10 points, A4 with
// 2 cm margins. FormatError when the bytes are not UTF-8.
QByteArray renderTextFileAsPdf(const InMemoryFile& file, const PdfFont& font);

struct CombinedPdfResult {
    std::optional<InMemoryFile> pdf;
    int documents = 0;
    QList<InMemoryFile> originals;
};

class DocumentBundler {
public:
    explicit DocumentBundler(PdfResources& resources) : m_resources(resources) {}

    // PDF bytes, or none when the file cannot become PDF pages. Images are converted on the
    // worker "invoice-email-image-pdf".
    QCoro::Task<std::optional<QByteArray>> convertToPdf(InMemoryFile file);
    // The main PDF's pages first, then every related file that becomes a PDF, in order; checked
    // by counting the pages of the result. ArgumentError "No documents to bundle".
    QCoro::Task<CombinedPdfResult> combineIntoPdf(QList<InMemoryFile> files, std::optional<QByteArray> mainPdf,
        QString fileName);

private:
    PdfResources& m_resources;
};

} // namespace quorvane
