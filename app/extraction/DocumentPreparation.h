#pragma once

// A document made ready for the model: the text a PDF carries, quoted in the prompt so that
// identifiers and numbers are read exactly, and the first page as an image for a second try.

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvane {

inline constexpr int kPdfTextHintPages = 50;
inline constexpr qsizetype kPdfTextHintCharacters = 40000;

// "application/pdf" as the type, or bytes that begin with "%PDF".
bool looksLikePdf(const QString& mimeType, const QByteArray& bytes);
// The text of the first 50 pages, each as "\n[Page n]\n<text>\n", at most 40,000 characters; none
// for content that is not a PDF by its bytes, a PDF without text, or one that cannot be read.
std::optional<QString> readPdfTextHint(const QByteArray& bytes);
// Page 1 rendered at 180 dpi as PNG (an A4 page gives 1488 × 2105 pixels); none when it cannot be.
std::optional<QByteArray> renderFirstPdfPageAsPng(const QByteArray& pdf);

} // namespace quorvane
