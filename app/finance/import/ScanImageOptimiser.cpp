#include "finance/import/ScanImageOptimiser.h"

#include "core/runtime/AppErrors.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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
    if (std::max(image.width(), image.height()) > kScanLongestEdge)
        image = image.scaled(kScanLongestEdge, kScanLongestEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(kScanJpegQuality);
    if (!writer.write(image) || out.size() >= bytes.size())
        return {};
    return out;
}

QByteArray convertImageToPdf(const QByteArray& bytes, Language language)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        throw ArgumentError(kUnreadablePicture.pick(language));
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&target);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
            QPageLayout::Millimeter));
        writer.setResolution(150);
        QPainter painter(&writer);
        const QRect room = painter.viewport();
        const QSize fitted = image.size().scaled(room.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(room.topLeft() + QPoint((room.width() - fitted.width()) / 2, 0), fitted), image);
    }
    return out;
}

} // namespace quorvane
