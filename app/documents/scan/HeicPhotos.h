#pragma once

// HEIC/HEIF photos decoded with libheif, upright by their own rotation and mirror, as PNG.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The primary image of the file as PNG (zlib level 6); std::runtime_error with libheif's message
// when it cannot be read or decoded.
QByteArray heicFileToPng(QString inputPath);

// heicFileToPng on the serialized background thread.
QCoro::Task<QByteArray> convertHeicFileInBackground(QString inputPath);

} // namespace quorvane
