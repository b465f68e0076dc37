/*
 * Turns a main PDF and a list of attachments into one PDF plus the files that could not be
 * converted. Each attachment is routed by type, converted, and checked for pages before it joins
 * the bundle; a failed conversion keeps the file as an original instead of stopping the run. A bad
 * main PDF, an empty attachment or a failed merge does stop it with an exception. Order is kept:
 * the main PDF first, then attachments as given.
 */
#include "finance/documents/PdfBundling.h"

#include "core/runtime/AppErrors.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>


#include <memory>

#include <qcoro/qcorofuture.h>

namespace quorvane {

namespace {

constexpr double kTextMargin = 56.69291338582677;
constexpr int kPieceLength = 500;

} // namespace

// Either the MIME type or the file name is enough, and PDF is tested first: "scan.pdf" declared as
// image/png takes the PDF route. Both are lowercased, so the patterns need only lower case.
PdfConversionRoute pdfConversionRoute(const InMemoryFile& file)
{
    static const QRegularExpression imageName(u"\\.(jpe?g|png|gif|bmp|tiff?|webp)$"_qs);
    const QString mime = file.mimeType.toLower();
    const QString name = file.fileName.toLower();
    if (mime == u"application/pdf"_qs || name.endsWith(u".pdf"_qs))
        return PdfConversionRoute::pdf;
    if (mime.startsWith(u"image/"_qs) || imageName.match(name).hasMatch())
        return PdfConversionRoute::image;
    if (mime == u"text/plain"_qs || name.endsWith(u".txt"_qs))
        return PdfConversionRoute::text;
    return PdfConversionRoute::none;
}

// Cuts by code point rather than UTF-16 unit, so a surrogate pair is never split. A line of 1200
// code points gives pieces of 500, 500 and 200; an empty line gives one empty piece, so the
// renderer still adds a block for it.
QStringList splitTextIntoPieces(const QString& line)
{
    const QList<uint> points = line.toUcs4();
    if (points.isEmpty())
        return {QString()};
    QStringList pieces;
    for (qsizetype start = 0; start < points.size(); start += kPieceLength) {
        const qsizetype n = std::min<qsizetype>(kPieceLength, points.size() - start);
        pieces.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + start), n));
    }
    return pieces;
}



QByteArray renderImageFileAsPdf(const InMemoryFile& file)
{
    return imageBytesAsPdf(file.bytes, file.fileName);
}

// Lays the file name as a heading and the text below it in one document, then paints that document
// page by page. Bytes that are not valid UTF-8 throw instead of printing replacement characters.
QByteArray renderTextFileAsPdf(const InMemoryFile& file, const PdfFont& font)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(file.bytes);
    if (utf8.hasError())
        throw FormatError(u"The text file is not UTF-8: "_qs + file.fileName);

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one painter unit is one point, so the area measured in points below serves
    // directly as painter coordinates.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kTextMargin, kTextMargin, kTextMargin, kTextMargin), QPageLayout::Point));
    const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);

    QTextDocument document;
    // The page layout already holds the margins; a document margin would be added on top of them.
    document.setDocumentMargin(0);
    document.setPageSize(area.size());
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFont(font.at(14));
    QTextBlockFormat headingBlock;
    headingBlock.setBottomMargin(12);
    cursor.setBlockFormat(headingBlock);
    cursor.setBlockCharFormat(heading);
    cursor.insertText(file.fileName, heading);
    QTextCharFormat body;
    body.setFont(font.at(10));
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_qs);
    for (const QString& line : text.split(lineBreak))
        for (const QString& piece : splitTextIntoPieces(line)) {
            // Each piece gets its own block, so a line longer than one piece continues as a new
            // paragraph.
            cursor.insertBlock(QTextBlockFormat(), body);
            // An empty line keeps its height.
            cursor.insertText(piece.isEmpty() ? u" "_qs : piece, body);
        }

    QPainter painter(&writer);
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        // The document is one tall strip: for page index 2 the origin moves up two page heights,
        // and the clip rectangle selects the matching slice.
        painter.translate(0, -page * area.height());
        document.drawContents(&painter, QRectF(0, page * area.height(), area.width(), area.height()));
        painter.restore();
    }
    // Ending the painter finishes the PDF in the buffer; before that the bytes are incomplete.
    painter.end();
    return out;
}



// Answers nullopt when no route fits, while a failing conversion throws. PDF bytes pass through
// unchecked here; combineIntoPdf counts their pages.
QCoro::Task<std::optional<QByteArray>> DocumentBundler::convertToPdf(InMemoryFile file)
{
    switch (pdfConversionRoute(file)) {
    case PdfConversionRoute::pdf:
        co_return file.bytes;
    case PdfConversionRoute::image: {
        // Image rendering runs on a pool thread with its own copy of the file, so the awaiting
        // thread stays free. Text is rendered directly in the coroutine instead.
        QFuture<QByteArray> rendering = QtConcurrent::run([file] {
            QThread::currentThread()->setObjectName(u"invoice-email-image-pdf"_qs);
            return renderImageFileAsPdf(file);
        });
        co_return co_await std::move(rendering);
    }
    case PdfConversionRoute::text: {
        auto loading = m_resources.loadPdfRegularFont();
        const PdfFont font = co_await std::move(loading);
        co_return renderTextFileAsPdf(file, font);
    }
    case PdfConversionRoute::none:
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<CombinedPdfResult> DocumentBundler::combineIntoPdf(QList<InMemoryFile> files, std::optional<QByteArray> mainPdf,
    QString fileName)
{
    if (!mainPdf && files.isEmpty())
        throw ArgumentError(u"No documents to bundle"_qs);
    CombinedPdfResult result;
    QList<QByteArray> opened;
    int totalPages = 0;
    if (mainPdf) {
        const std::optional<int> pages = pdfPageCount(*mainPdf);
        // An unreadable main PDF ends the run, since it cannot be set aside as an original the way
        // an attachment can.
        if (!pages || *pages == 0)
            throw StateError(u"The invoice PDF has no pages: "_qs + fileName);
        opened.append(*mainPdf);
        totalPages += *pages;
    }
    for (const InMemoryFile& file : files) {
        if (file.bytes.isEmpty())
            throw StateError(u"The document is empty: "_qs + file.fileName);
        QString error;
        std::optional<QByteArray> pdf;
        try {
            auto converting = convertToPdf(file);
            pdf = co_await std::move(converting);
        } catch (const AppError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        std::optional<int> pages;
        if (pdf) {
            pages = pdfPageCount(*pdf);
            // A conversion that yields no usable pages counts as failed: clearing the value sends
            // the file down the same path as an exception.
            if (!pages || *pages == 0) {
                error = pages ? u"The document has no pages"_qs : u"The document does not open as a PDF"_qs;
                pdf.reset();
            }
        }
        if (!pdf) {
            // An empty error means the type has no route, which is expected and not logged.
            if (!error.isEmpty())
                qWarning().noquote() << u"Keeping original document %1: %2"_qs.arg(file.fileName, error);
            result.originals.append(file);
            continue;
        }
        opened.append(*pdf);
        totalPages += *pages;
        if (!mainPdf)
            mainPdf = *pdf;
    }
    std::optional<QByteArray> bundle;
    // A single PDF is passed on byte for byte, without a merge.
    if (opened.size() == 1) {
        bundle = opened.first();
    } else if (opened.size() >= 2) {
        try {
            bundle = mergePdfDocuments(opened);
        } catch (const std::exception&) {
            throw StateError(u"Could not merge the invoice documents"_qs);
        }
        // Guards against a merge that drops pages: inputs of 2 and 3 pages must give 5. A result
        // that cannot be counted compares unequal and throws as well.
        if (pdfPageCount(*bundle) != totalPages)
            throw StateError(u"The merged invoice PDF is missing pages"_qs);
    }
    // When nothing could be converted, no PDF is set and the result holds originals only.
    if (bundle)
        result.pdf = InMemoryFile{*bundle, fileName, u"application/pdf"_qs};
    // Counts source documents, not output files: a main PDF, two converted attachments and one
    // original give 4.
    result.documents = int(opened.size() + result.originals.size());
    co_return result;
}

} // namespace quorvane
