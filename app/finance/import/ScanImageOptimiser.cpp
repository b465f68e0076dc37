/*
 * Decodes a JPEG or PNG in memory, turns it upright, shrinks it if needed and encodes it again in
 * the same format; an empty result tells the caller to keep the bytes it has.
 */
#include "finance/import/ScanImageOptimiser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace quorvane {

QByteArray optimiseImageForExtraction(const QByteArray& bytes, const QString& mimeType)
{
    const bool jpeg = mimeType == u"image/jpeg"_s;
    if (!jpeg && mimeType != u"image/png"_s)
        return {};
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, jpeg ? "jpeg" : "png");
    // A phone photo lies on its side until its orientation is applied.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Measured after the orientation is applied. A 4000 x 3000 picture becomes 2400 x 1800; one
    // within the limit is not enlarged.
    if (std::max(image.width(), image.height()) > kScanLongestEdge)
        image = image.scaled(kScanLongestEdge, kScanLongestEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(kScanJpegQuality);
    // An equal length counts as no gain, even when the picture was scaled down.
    if (!writer.write(image) || out.size() >= bytes.size())
        return {};
    return out;
}

} // namespace quorvane
