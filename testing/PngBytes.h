#pragma once

// A picture as the bytes of a PNG file, for tests and fakes that hand pictures around.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quorvane::testing {

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace quorvane::testing
