/*
 * Draws a picture on an A4 portrait page with 20 mm margins and returns the PDF's bytes. The
 * picture is scaled to the room with its proportions kept, centred across and placed at the top.
 * Bytes that Qt cannot decode throw an ArgumentError.
 */
#include "extraction/api/OcrDocuments.h"

#include "core/runtime/AppErrors.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace quorvane {

QByteArray convertImageToPdf(const QByteArray& bytes, Language language)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        throw ArgumentError(ocrDocumentTexts::unreadablePicture.pick(language));
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    {
        // The block ends painter and writer, in that order, before out is returned; the PDF is
        // complete only then.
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
