/*
 * Cuts pages out of their photos along the four chosen corners, straightens them and lays them out
 * as an A4 PDF. cropScanPage does the geometry for both callers: cropScanPreview feeds it the
 * small, already turned preview, and renderScanPdf the full-size PNG with the turns still to
 * apply. Corners are fractions of the picture's size, so one quad fits both. The preview path
 * answers failure with nullopt, whereas the PDF path throws and yields no document.
 */
#include "documents/scan/ScanPdf.h"

#include "documents/scan/ScanImageCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace quorvane {

namespace {

// A4 is 210 × 297 mm, and a point is 1/72 inch: 210 / 25.4 × 72 = 595.2756.
constexpr double kA4WidthPt = 595.2756;
constexpr double kA4HeightPt = 841.8898;

int roundedDistance(const cv::Point2f& a, const cv::Point2f& b)
{
    return int(std::lround(std::hypot(double(a.x - b.x), double(a.y - b.y))));
}

} // namespace

QByteArray cropScanPage(const DocumentQuad& quad, const QByteArray& encodedImage, int rotation)
{
    cv::Mat decoded = decodeScanImageUnchanged(encodedImage);
    if (decoded.empty() || !isUsableQuad(quad))
        throw ScanFormatError("Invalid crop source or corners.");
    cv::Mat turned;
    // The mask keeps the low two bits, so 5 counts as 1 and -1 as 3. Turning comes before the
    // corners are placed because the quad refers to the turned picture.
    switch (rotation & 3) {
    case 1: cv::rotate(decoded, turned, cv::ROTATE_90_CLOCKWISE); break;
    case 2: cv::rotate(decoded, turned, cv::ROTATE_180); break;
    case 3: cv::rotate(decoded, turned, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: turned = decoded.clone(); break;
    }
    decoded.release();
    // Fractions map to pixel centres, so 1.0 lands on the last pixel: in a picture 101 wide, 0.5
    // gives 50.
    const float wr = float(turned.cols - 1);
    const float hr = float(turned.rows - 1);
    const auto at = [wr, hr](NormalizedPoint p) { return cv::Point2f(float(p.x) * wr, float(p.y) * hr); };
    const cv::Point2f source[4] = {at(quad.topLeft), at(quad.topRight), at(quad.bottomRight), at(quad.bottomLeft)};
    // Takes the longer of each pair of opposite edges, so the shorter is stretched: distances of
    // 799 and 819 give a width of 820, the + 1 counting both end pixels. At least 2 keeps the
    // destination corners apart, without which no transform exists.
    const int width = std::max(std::max(roundedDistance(source[0], source[1]), roundedDistance(source[3], source[2])) + 1, 2);
    const int height = std::max(std::max(roundedDistance(source[0], source[3]), roundedDistance(source[1], source[2])) + 1, 2);
    const cv::Point2f destination[4] = {{0, 0}, {float(width - 1), 0}, {float(width - 1), float(height - 1)}, {0, float(height - 1)}};
    // Pairs corners by index, so both arrays must run top left, top right, bottom right, bottom
    // left.
    const cv::Mat transform = cv::getPerspectiveTransform(source, destination, cv::DECOMP_LU);
    cv::Mat out;
    // Samples that fall past the picture's border repeat its edge pixels instead of turning black.
    cv::warpPerspective(turned, out, transform, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    turned.release();
    QByteArray encoded = encodeScanPng(out);
    if (encoded.isEmpty())
        throw ScanFormatError("Failed to encode cropped image.");
    return encoded;
}

std::optional<QByteArray> cropScanPreview(const ScanPage& page)
{
    if (page.error || !isUsableQuad(page.quad))
        return std::nullopt;
    try {
        // Rotation is 0 because previewPng already has the page's turns.
        return cropScanPage(page.quad, page.previewPng, 0);
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray renderScanPdf(const QList<ScanPage>& pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer, so it is destroyed first, even on a throw,
        // while its device still exists.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kA4WidthPt, kA4HeightPt), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // At 72 dpi one painter unit is one point, which lets the A4 constants serve as
        // coordinates.
        writer.setResolution(72);
        QPainter painter;
        bool first = true;
        for (const ScanPage& page : pages) {
            // An error page has an empty pngPath, so it fails to open and ends the whole PDF.
            QFile file(page.pngPath);
            if (!file.open(QIODevice::ReadOnly))
                throw ScanFormatError("Invalid crop source or corners.");
            const QByteArray cropped = cropScanPage(page.quad, file.readAll(), page.rotationQuarterTurns);
            file.close();
            const QImage image = QImage::fromData(cropped, "png");
            if (image.isNull())
                throw ScanFormatError("Failed to encode cropped image.");
            // Beginning the painter opens the first page itself; newPage is for the later ones. An
            // empty list never begins it, hence the check before end().
            if (first) {
                if (!painter.begin(&writer))
                    throw ScanFormatError("The PDF could not be started.");
                first = false;
            } else if (!writer.newPage()) {
                throw ScanFormatError("The PDF could not take another page.");
            }
            const QRectF area(0, 0, kA4WidthPt, kA4HeightPt);
            painter.fillRect(area, Qt::white);
            // Fits the crop inside the page and centres it: a square one becomes 595.28 points
            // wide, with about 123.3 left above and below.
            const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
            painter.drawImage(target, image);
        }
        if (!first)
            painter.end();
    }
    return pdf;
}

} // namespace quorvane
