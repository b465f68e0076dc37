#pragma once

// The photo or scan kept with an imported draft, made smaller: a picture with an edge longer than
// the extraction ever needs is scaled down, and a JPEG is written again at a fixed quality. The
// format stays what it was, so the stored file keeps its name and type.

#include <QByteArray>
#include <QString>

namespace quorvane {

inline constexpr int kScanLongestEdge = 2400;
inline constexpr int kScanJpegQuality = 85;

// The smaller bytes; empty (the original is kept) when the picture does not decode, is not JPEG
// or PNG, or would not get smaller.
QByteArray optimiseImageForExtraction(const QByteArray& bytes, const QString& mimeType);

} // namespace quorvane
