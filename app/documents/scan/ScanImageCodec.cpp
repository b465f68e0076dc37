#include "documents/scan/ScanImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <png.h>

#include <cstring>

namespace quorvane {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ARGB32 pixels are read as B, G, R, A bytes");

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromRawData(kPngSignature, 8));
}

// Every page of a scan is a PNG of ours: libpng reads it straight into the matrix in the order the
// matrix wants (no intermediate image, no second copy). `format` is one of libpng's simplified
// formats; empty when the bytes cannot be read.
cv::Mat readPng(const QByteArray& bytes, png_uint_32 format, int type)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    image.format = format;
    cv::Mat out(int(image.height), int(image.width), type);
    if (!png_image_finish_read(&image, nullptr, out.data, png_int_32(out.step), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

// A deep copy of the image's pixels, which are in the matrix's channel order already.
cv::Mat matOf(const QImage& image, int type)
{
    const cv::Mat view(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()), size_t(image.bytesPerLine()));
    return view.clone();
}

} // namespace

cv::Mat decodeScanImageColour(const QByteArray& encoded)
{
    if (isPng(encoded))
        return readPng(encoded, PNG_FORMAT_BGR, CV_8UC3);
    QImage image;
    if (encoded.isEmpty() || !image.loadFromData(encoded))
        return {};
    return matOf(image.convertToFormat(QImage::Format_BGR888), CV_8UC3);
}

cv::Mat decodeScanImageUnchanged(const QByteArray& encoded)
{
    if (isPng(encoded)) {
        png_image header;
        std::memset(&header, 0, sizeof header);
        header.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&header, encoded.constData(), size_t(encoded.size())))
            return {};
        const png_uint_32 stored = header.format;
        png_image_free(&header);
        if (stored & PNG_FORMAT_FLAG_ALPHA)
            return readPng(encoded, PNG_FORMAT_BGRA, CV_8UC4);
        if (!(stored & PNG_FORMAT_FLAG_COLOR))
            return readPng(encoded, PNG_FORMAT_GRAY, CV_8UC1);
        return readPng(encoded, PNG_FORMAT_BGR, CV_8UC3);
    }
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
    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(image.cols);
    out.height = png_uint_32(image.rows);
    switch (image.channels()) {
    case 1: out.format = PNG_FORMAT_GRAY; break;
    case 3: out.format = PNG_FORMAT_BGR; break;
    case 4: out.format = PNG_FORMAT_BGRA; break;
    default: return {};
    }
    // The fast form (quick filter, lowest compression), as the pages are read back at once.
    out.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&out, nullptr, &size, 0, image.data, png_int_32(image.step), nullptr) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, image.data, png_int_32(image.step), nullptr))
        return {};
    bytes.truncate(qsizetype(size));
    return bytes;
}

} // namespace quorvane
