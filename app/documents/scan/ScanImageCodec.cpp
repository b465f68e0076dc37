#include "documents/scan/ScanImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace quorvane {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ARGB32 pixels are read as B, G, R, A bytes");

namespace {

// A deep copy of the image's pixels, which are in the matrix's channel order already.
cv::Mat matOf(const QImage& image, int type)
{
    const cv::Mat view(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()), size_t(image.bytesPerLine()));
    return view.clone();
}

} // namespace

cv::Mat decodeScanImageColour(const QByteArray& encoded)
{
    QImage image;
    if (encoded.isEmpty() || !image.loadFromData(encoded))
        return {};
    return matOf(image.convertToFormat(QImage::Format_BGR888), CV_8UC3);
}

cv::Mat decodeScanImageUnchanged(const QByteArray& encoded)
{
    QImage image;
    if (encoded.isEmpty() || !image.loadFromData(encoded))
        return {};
    if (image.hasAlphaChannel())
        // ARGB32 keeps each pixel as one 32-bit value, which is B, G, R, A in memory on this
        // little-endian platform: OpenCV's BGRA.
        return matOf(image.convertToFormat(QImage::Format_ARGB32), CV_8UC4);
    const QImage::Format format = image.format();
    if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
        || (format == QImage::Format_Indexed8 && image.isGrayscale()))
        return matOf(image.convertToFormat(QImage::Format_Grayscale8), CV_8UC1);
    return matOf(image.convertToFormat(QImage::Format_BGR888), CV_8UC3);
}

QByteArray encodeScanPng(const cv::Mat& image)
{
    if (image.empty() || image.depth() != CV_8U)
        return {};
    QImage::Format format;
    switch (image.channels()) {
    case 1: format = QImage::Format_Grayscale8; break;
    case 3: format = QImage::Format_BGR888; break;
    case 4: format = QImage::Format_ARGB32; break;
    default: return {};
    }
    const QImage view(image.data, image.cols, image.rows, qsizetype(image.step), format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 89 is zlib's level 1, the fast level that OpenCV's encoder wrote by default.
    if (!view.save(&buffer, "PNG", 89))
        return {};
    return bytes;
}

} // namespace quorvane
