#pragma once

// A document made ready for the model: the text a PDF carries, quoted in the prompt so that
// identifiers and numbers are read exactly, and the first page as an image for a second try.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr int kPdfTextHintPages = 50;
inline constexpr qsizetype kPdfTextHintCharacters = 40000;

// "application/pdf" as the type, or bytes that begin with "%PDF".
bool looksLikePdf(const QString& mimeType, const QByteArray& bytes);
// The text of the first 50 pages, each as "\n[Page n]\n<text>\n", at most 40,000 characters; none
// for content that is not a PDF by its bytes, a PDF without text, or one that cannot be read.
std::optional<QString> readPdfTextHint(const QByteArray& bytes);
class Clock;

// Reads the PDF text hint on a worker thread of its own, waiting at most 10 s on the given clock;
// none past that. Destroying the reader waits for a reading still running.
class PdfTextHintReader {
public:
    explicit PdfTextHintReader(Clock& clock);
    ~PdfTextHintReader();
    QCoro::Task<std::optional<QString>> read(QByteArray bytes);

private:
    Clock& m_clock;
    QObject m_owner;
    // Last: its destructor waits for the reading before anything it could reach goes.
    QThreadPool m_pool;
};

// Page 1 rendered at 180 dpi as PNG (an A4 page gives 1488 × 2105 pixels); none when it cannot be.
std::optional<QByteArray> renderFirstPdfPageAsPng(const QByteArray& pdf);

} // namespace quorvane
