/*
 * Shrinks image-only PDFs until a mail fits its size limits. prepareEmailAttachments walks the
 * attachments from largest to smallest and hands each sizeable PDF to compressScannedPdf, together
 * with a callback that tests the whole message with the candidate in place. That function rules
 * out files that would lose something, then has renderPdfAsJpegPages draw the pages at falling
 * resolutions and keeps the smallest result. Every way of giving up returns none, which leaves the
 * attachment as it was.
 */
#include "finance/documents/ScanOptimisation.h"

#include "core/pdf/PdfPageRenderer.h"
#include "finance/documents/PdfBundling.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvane {

namespace {

// Either sign is enough, so "scan.PDF" typed as application/octet-stream still counts.
bool isPdfAttachment(const InMemoryFile& file)
{
    return file.mimeType.toLower() == u"application/pdf"_qs || file.fileName.toLower().endsWith(u".pdf"_qs);
}

qint64 totalBytes(const QList<InMemoryFile>& files)
{
    return std::accumulate(files.begin(), files.end(), qint64(0),
        [](qint64 sum, const InMemoryFile& file) { return sum + file.bytes.size(); });
}

// Returns empty bytes when the writer fails, which renderPdfAsJpegPages takes as a reason to give
// up.
QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // Laid on white: a page's transparent parts are paper.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        // Premultiplied colour never exceeds its alpha, so adding 255 - a lays the pixel on white
        // and cannot pass 255. Half-transparent black (0, a = 128) becomes 127, and a clear pixel
        // becomes 255.
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < flat.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            // Fetched for each row because QImage pads rows to four bytes: five RGB pixels take 15
            // bytes but the next row starts at 16.
            uchar* out = flat.scanLine(y);
            for (int x = 0; x < flat.width(); ++x) {
                const int a = qAlpha(in[x]);
                out[3 * x] = uchar(qRed(in[x]) + (255 - a));
                out[3 * x + 1] = uchar(qGreen(in[x]) + (255 - a));
                out[3 * x + 2] = uchar(qBlue(in[x]) + (255 - a));
            }
        }
    }
    if (!writer.write(flat))
        return {};
    return bytes;
}

} // namespace

// A plain substring search in which one hit anywhere decides, so even an empty /Annots array keeps
// the file as it is.
bool pdfMustStayOriginal(const QByteArray& bytes)
{
    static const char* const markers[] = {"/ByteRange", "/SigFlags", "/FT /Sig", "/Type /Sig", "/AcroForm", "/Annots",
        "/EmbeddedFiles", "/Encrypt", "/XFA"};
    return std::any_of(std::begin(markers), std::end(markers), [&](const char* marker) { return bytes.contains(marker); });
}

bool pdfHasRasterContent(const QByteArray& bytes)
{
    static const QRegularExpression image(u"/Subtype\\s*/Image"_qs);
    // Latin-1 maps each byte to one character, so binary streams cannot upset the conversion. The
    // pattern accepts "/Subtype/Image" with or without whitespace between the names.
    return image.match(QString::fromLatin1(bytes)).hasMatch();
}

QCoro::Task<std::optional<QByteArray>> renderPdfAsJpegPages(QByteArray source, int dpi, int quality)
{
    const PdfPageRenderer document(source);
    if (!document.isReady())
        co_return std::nullopt;
    QList<JpegPage> pages;
    for (int index = 0; index < document.pageCount(); ++index) {
        const QSizeF points = document.pagePointSize(index);
        // A point is 1/72 inch: an A4 page of 595 x 842 points at 300 dpi becomes 2479 x 3508
        // pixels, about 8.7 million and within the limit.
        const int width = int(std::lround(points.width() * dpi / 72.0));
        const int height = int(std::lround(points.height() * dpi / 72.0));
        // The product is taken in 64 bits, as two large int sides could overflow before the
        // comparison.
        if (width < 1 || height < 1 || qint64(width) * height > kMaximumRenderedPixels)
            co_return std::nullopt;
        QImage rendered = document.render(index, QSize(width, height));
        if (rendered.isNull())
            co_return std::nullopt;
        // Encoding leaves the calling thread free, and the await inside the loop means pages are
        // encoded one after another and stay in order.
        QFuture<QByteArray> encoding = QtConcurrent::run([image = std::move(rendered), quality] {
            QThread::currentThread()->setObjectName(u"email-scan-jpeg"_qs);
            return encodeJpeg(image, quality);
        });
        QByteArray jpeg = co_await std::move(encoding);
        if (jpeg.isEmpty())
            co_return std::nullopt;
        // Stores the size in points and not in pixels, so the page keeps its dimensions at every
        // dpi.
        pages.append({std::move(jpeg), points.width(), points.height()});
    }
    if (pages.isEmpty())
        co_return std::nullopt;
    co_return jpegPagesAsPdf(pages);
}

QCoro::Task<std::optional<InMemoryFile>> compressScannedPdf(InMemoryFile attachment,
    std::function<bool(const InMemoryFile&)> fits)
{
    // These byte searches are cheap and come first, before the PDF is opened and its pages are
    // read.
    if (pdfMustStayOriginal(attachment.bytes) || !pdfHasRasterContent(attachment.bytes))
        co_return std::nullopt;
    try {
        int pageCount = 0;
        {
            const PdfPageRenderer opened(attachment.bytes);
            if (!opened.isReady())
                co_return std::nullopt;
            pageCount = opened.pageCount();
            if (pageCount < 1 || pageCount > kMaximumScanPages)
                co_return std::nullopt;
            // One page with text rules out the whole file, because a JPEG page has no text left to
            // select or search.
            for (int page = 0; page < pageCount; ++page)
                if (!opened.pageText(page).trimmed().isEmpty())
                    co_return std::nullopt;
        }
        std::optional<InMemoryFile> best;
        for (const ScanRenderSetting& setting : kScanRenderSettings) {
            auto rendering = renderPdfAsJpegPages(attachment.bytes, setting.dpi, setting.quality);
            std::optional<QByteArray> rendered = co_await std::move(rendering);
            if (!rendered)
                co_return std::nullopt;
            // A candidate must beat both the original and the best so far. With a 10 MB file, 12
            // MB at 300 dpi is passed over and 6 MB at 200 dpi is kept; if that fits, 150 dpi is
            // not rendered.
            if (rendered->size() < attachment.bytes.size() && (!best || rendered->size() < best->bytes.size())) {
                best = InMemoryFile{*rendered, attachment.fileName, u"application/pdf"_qs};
                // Without a callback, or when nothing fits, the settings run to the end and the
                // smallest candidate is still returned, since it may help together with other
                // files.
                if (fits && fits(*best))
                    break;
            }
        }
        if (!best)
            co_return std::nullopt;
        // The result is opened again before it may replace the original, so a copy that cannot be
        // read or has lost pages is dropped.
        const PdfPageRenderer check(best->bytes);
        if (!check.isReady() || check.pageCount() != pageCount)
            co_return std::nullopt;
        co_return best;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Scan optimisation failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    co_return std::nullopt;
}

QCoro::Task<AttachmentPreparation> prepareEmailAttachments(QList<InMemoryFile> attachments, QString htmlBody,
    QByteArray mainDocument)
{
    AttachmentPreparation result;
    result.attachments = attachments;
    result.totalBytesBefore = totalBytes(attachments);
    const qint64 mainSize = mainDocument.size();
    // Sorts positions and not the files, so the attachments keep the order in which they were
    // passed.
    QList<int> order(attachments.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return attachments[a].bytes.size() > attachments[b].bytes.size(); });
    for (const int position : order) {
        // Checked before each file, so a message that already fits is left untouched and each
        // saving counts for the next decision.
        if (emailFitsGmailLimits(mainSize, htmlBody, result.attachments))
            break;
        const InMemoryFile& original = result.attachments[position];
        if (!isPdfAttachment(original) || original.bytes.size() < kMinimumScanBytes)
            continue;
        const QList<InMemoryFile> working = result.attachments;
        // The callback refers to `working`, which outlives it because the task is awaited within
        // the same pass of the loop. Each trial is a copy, so trying a candidate changes neither
        // `working` nor the result.
        auto compressing = compressScannedPdf(original, [&working, position, mainSize, htmlBody](const InMemoryFile& candidate) {
            QList<InMemoryFile> trial = working;
            trial[position].bytes = candidate.bytes;
            return emailFitsGmailLimits(mainSize, htmlBody, trial);
        });
        const std::optional<InMemoryFile> smaller = co_await std::move(compressing);
        if (!smaller || smaller->bytes.isEmpty() || smaller->bytes.size() >= result.attachments[position].bytes.size())
            continue;
        InMemoryFile& replaced = result.attachments[position];
        // Must come before the bytes are replaced, as it records the old size. Name and MIME type
        // stay as they were.
        result.compressed.append({replaced.fileName, replaced.bytes.size(), smaller->bytes.size()});
        replaced.bytes = smaller->bytes;
    }
    result.totalBytesAfter = totalBytes(result.attachments);
    // May still be false: attachments are shrunk but not removed, so the caller has to look at
    // this before sending.
    result.fits = emailFitsGmailLimits(mainSize, htmlBody, result.attachments);
    co_return result;
}

} // namespace quorvane
