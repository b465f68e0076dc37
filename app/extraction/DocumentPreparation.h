#pragma once

// A document made ready for the model: the text a PDF carries, quoted in the prompt so that
// identifiers and numbers are read exactly, and the first page as an image for a second try.

#include "extraction/api/PdfTextHintSettings.h"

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
class Clock;

// Reads the PDF text hint with the settings' reading on a worker thread of its own, waiting at
// most the settings' limit on the given clock; none past that. Destroying the reader waits for a
// reading still running.
class PdfTextHintReader {
public:
    explicit PdfTextHintReader(Clock& clock, PdfTextHintSettings settings = {});
    ~PdfTextHintReader();
    QCoro::Task<std::optional<QString>> read(QByteArray bytes);

private:
    Clock& m_clock;
    PdfTextHintSettings m_settings;
    QObject m_owner;
    // Last: its destructor waits for the reading before anything it could reach goes.
    QThreadPool m_pool;
};

// Page 1 rendered at 180 dpi as PNG (an A4 page gives 1488 × 2105 pixels); none when it cannot be.
std::optional<QByteArray> renderFirstPdfPageAsPng(const QByteArray& pdf);

} // namespace quorvane
