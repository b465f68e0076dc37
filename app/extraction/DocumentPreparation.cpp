/*
 * Prepares a PDF for the model in two independent ways: its text, collected page by page up to
 * fixed limits, and its first page as a PNG. Both work in memory and answer with none when there
 * is nothing usable. The reader class runs the text reading that its settings name on one worker
 * thread and stops waiting at a time limit, so a slow document delays the caller only that long.
 */
#include "extraction/DocumentPreparation.h"

#include "core/pdf/PdfPageRenderer.h"
#include "core/pdf/PdfText.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/WorkerThread.h"
#include "documents/api/AttachmentFiles.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

bool looksLikePdf(const QString& mimeType, const QByteArray& bytes)
{
    // Either sign is enough: a PDF sent under a generic type is known by its first bytes, and the
    // declared type is accepted whatever the bytes are.
    return mimeType == u"application/pdf"_s || (bytes.size() >= 4 && bytes.startsWith("%PDF"));
}

std::optional<QString> readPdfTextHint(const QByteArray& bytes)
{
    // Under 4 bytes, a JPEG or a PNG: no text to read; anything else is offered to the PDF reader.
    if (pdfTextHintMimeType(bytes) != u"application/pdf"_s)
        return std::nullopt;
    try {
        // Read from memory: the document never lands in a file another user of the machine could see.
        const PdfTextDocument document(bytes);
        QString collected;
        const int pages = std::min(document.pageCount(), kPdfTextHintPages);
        // Ends at whichever limit comes first, so later pages are not even opened once the text is
        // full.
        for (int index = 0; index < pages && collected.size() < kPdfTextHintCharacters; ++index) {
            const QString text = document.page(index).plainText().trimmed();
            if (text.isEmpty())
                continue;
            // The label keeps the page's place in the document: with a blank second page, the
            // labels run 1, 3.
            const QString chunk = u"\n[Page %1]\n"_s.arg(index + 1) + text + u"\n"_s;
            // The page heading counts towards the limit too. With 39,990 characters collected,
            // just 10 of the next chunk are added and the loop ends.
            collected += chunk.left(kPdfTextHintCharacters - collected.size());
        }
        if (collected.trimmed().isEmpty())
            return std::nullopt;
        return collected;
    } catch (const std::exception& error) {
        // The log names the error's type but leaves out its message.
        qDebug().noquote() << u"PDF text hint unavailable (%1); using vision."_s.arg(QString::fromLatin1(typeid(error).name()));
        return std::nullopt;
    }
}

std::optional<QByteArray> renderFirstPdfPageAsPng(const QByteArray& pdf)
{
    const PdfPageRenderer document(pdf);
    if (!document.isReady() || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF points = document.pagePointSize(0);
    // PDF points are 1/72 inch, so a 612 × 792 point page gives 1530 × 1980 pixels.
    const QSize pixels(int(std::lround(points.width() * 180.0 / 72.0)), int(std::lround(points.height() * 180.0 / 72.0)));
    // A page without a usable size, or one that rounds to 0 pixels on a side, is not rendered.
    if (pixels.isEmpty())
        return std::nullopt;
    const QImage page = document.render(0, pixels);
    if (page.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!page.save(&out, "PNG"))
        return std::nullopt;
    return png;
}

PdfTextHintReader::PdfTextHintReader(Clock& clock, PdfTextHintSettings settings)
    : m_clock(clock)
    , m_settings(std::move(settings))
{
    // One thread makes readings queue, and the time spent queueing counts towards the limit of the
    // waiting call.
    m_pool.setMaxThreadCount(1);
}

PdfTextHintReader::~PdfTextHintReader() = default;

QCoro::Task<std::optional<QString>> PdfTextHintReader::read(QByteArray bytes)
{
    if (!m_settings.extractPdfText)
        co_return std::nullopt;
    // Shared with the reading, because one that outlasts the limit still writes its result after
    // this call has returned.
    auto hint = std::make_shared<std::optional<QString>>();
    // Everything is passed as a parameter and nothing captured: a coroutine's parameters live in
    // its frame, while captures would go with this temporary lambda.
    auto reading = [](QThreadPool& pool, QObject* owner, QByteArray document, PdfTextHintSettings settings,
                       std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<void> {
        // The job owns its copy of the document and of the reading function, so it uses nothing of
        // the caller's frame.
        auto work = onWorkerThread(pool, owner, [document, read = settings.extractPdfText] { return read(document); });
        *into = co_await std::move(work);
    }(m_pool, &m_owner, std::move(bytes), m_settings, hint);
    const bool inTime = co_await waitWithin(std::move(reading), m_clock, m_settings.timeLimit);
    if (!inTime) {
        qDebug().noquote() << QStringLiteral("PDF text hint failed (TimeoutException); using vision.");
        co_return std::nullopt;
    }
    co_return *hint;
}

} // namespace quorvane
