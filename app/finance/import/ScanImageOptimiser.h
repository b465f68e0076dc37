#pragma once

// The photo or scan kept with an imported draft, made smaller: a picture with an edge longer than
// the extraction ever needs is scaled down, and a JPEG is written again at a fixed quality. The
// format stays what it was, so the stored file keeps its name and type.

#include "core/runtime/TextPair.h"

#include <QByteArray>
#include <QString>

namespace quorvane {

inline constexpr int kScanLongestEdge = 2400;
inline constexpr int kScanJpegQuality = 85;
inline constexpr TextPair kUnreadablePicture{"The picture could not be read.", "Изображението не може да бъде прочетено."};

// The smaller bytes; empty (the original is kept) when the picture does not decode, is not JPEG
// or PNG, or would not get smaller.
QByteArray optimiseImageForExtraction(const QByteArray& bytes, const QString& mimeType);

// A photo or scan as a one-page A4 PDF, the picture fitted inside 2 cm margins at its own aspect
// ratio: how a batch import stores an invoice that came as a picture. ArgumentError when the
// bytes are no picture.
QByteArray convertImageToPdf(const QByteArray& image, Language language = Language::english);

} // namespace quorvane
