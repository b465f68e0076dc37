/*
 * Reads a picked file whole into memory; anything over the limit is refused, not cut short.
 */
#include "tariffs/ui/ScreenshotFiles.h"

#include <QFile>

namespace quorvane {

QByteArray readScreenshotFile(const QString& path)
{
    constexpr qint64 kLimit = 20 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLimit)
        return {};
    return file.read(kLimit);
}

} // namespace quorvane
