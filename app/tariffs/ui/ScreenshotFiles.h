#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// The picked screenshot's bytes; empty for a file that cannot be read, is empty or is above 20 MiB.
QByteArray readScreenshotFile(const QString& path);

} // namespace quorvane
