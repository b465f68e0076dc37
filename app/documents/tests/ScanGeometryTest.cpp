#include "documents/scan/DocumentQuad.h"
#include "documents/scan/ScanPages.h"
#include "documents/scan/ScanPdf.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace quorvane;

namespace {

QByteArray pngOf(int width, int height, QColor colour = Qt::gray)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

DocumentQuad square(double from, double to)
{
    return {{from, from}, {to, from}, {to, to}, {from, to}};
}

} // namespace

TEST(ScanQuadGeometry, AreaConvexityAndUsability)
{
    struct Case {
        const char* name;
        DocumentQuad quad;
        double area;
        bool convex;
        bool usable;
    };
    const double side0099 = std::sqrt(0.0099);
    const Case cases[] = {
        {"whole image", DocumentQuad{}, 1.0, true, true},
        {"centre quarter", square(0.25, 0.75), 0.25, true, true},
        {"anticlockwise", {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}}, 0.25, true, true},
        {"bow-tie", {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}, 0.0, false, false},
        // Every turn of the outline below 1e-6.
        {"tiny turns", square(0.5, 0.5009), 0.0009 * 0.0009, false, false},
        {"three corners on a line", {{0.1, 0.1}, {0.5, 0.1}, {0.9, 0.1}, {0.5, 0.9}}, 0.32, false, false},
        {"area 0.0099", {{0, 0}, {side0099, 0}, {side0099, side0099}, {0, side0099}}, 0.0099, true, false},
        {"area 0.01", square(0.2, 0.3), 0.01, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(quadArea(c.quad), c.area, 1e-9);
        EXPECT_EQ(isConvexQuad(c.quad), c.convex);
        EXPECT_EQ(isUsableQuad(c.quad), c.usable);
    }
}

TEST(ScanQuadGeometry, CornersAreOrderedClampedAndMappedToPixels)
{
    const DocumentQuad ordered = orderQuadCorners({{0.9, 0.1}, {0.1, 0.9}, {0.1, 0.1}, {0.9, 0.9}});
    EXPECT_EQ(ordered, square(0.1, 0.9));
    const DocumentQuad clamped = orderQuadCorners({{1.2, -0.1}, {0.1, 0.1}, {0.1, 0.9}, {0.9, 0.9}});
    EXPECT_EQ(clamped.topRight, (NormalizedPoint{1, 0}));
    for (const std::size_t count : {3u, 5u}) {
        std::vector<NormalizedPoint> points(count);
        EXPECT_THROW(orderQuadCorners(points), std::invalid_argument);
    }
    EXPECT_EQ(pixelToQuadPoint(40, 30, 30, 100, 100), (NormalizedPoint{0.1, 0.0}));
    EXPECT_EQ(DocumentQuad{}.withCorner(1, {1.3, -0.2}), DocumentQuad{});
    EXPECT_EQ(DocumentQuad{}.withCorner(2, {0.8, 0.7}).bottomRight, (NormalizedPoint{0.8, 0.7}));
}

TEST(ScanQuadGeometry, FourClockwiseTurnsGiveTheQuadBackAndATurnKeepsTheCornersOnThePaper)
{
    const DocumentQuad quad{{0.1, 0.2}, {0.8, 0.15}, {0.9, 0.85}, {0.2, 0.9}};
    DocumentQuad turned = quad;
    for (int i = 0; i < 4; ++i)
        turned = turnQuad(turned, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quadCorners(turned)[i].x, quadCorners(quad)[i].x, 1e-12);
        EXPECT_NEAR(quadCorners(turned)[i].y, quadCorners(quad)[i].y, 1e-12);
    }
    // Clockwise the old bottom-left comes to the top-left.
    EXPECT_EQ(turnQuad(quad, true).topLeft, (NormalizedPoint{1 - 0.9, 0.2}));
    const DocumentQuad back = turnQuad(turnQuad(quad, true), false);
    EXPECT_NEAR(back.topLeft.x, quad.topLeft.x, 1e-12);
    EXPECT_NEAR(back.bottomRight.y, quad.bottomRight.y, 1e-12);
}

TEST(ScanQuadShapes, RightAnglesParallelEdgesContainmentAndAgreement)
{
    EXPECT_DOUBLE_EQ(rightAngleScore(square(0.1, 0.9), 1000, 1000), 1.0);
    EXPECT_DOUBLE_EQ(rightAngleScore({{0.1, 0.1}, {0.1, 0.1}, {0.9, 0.9}, {0.1, 0.9}}, 1000, 1000), 0.0);
    // A trapezoid whose top edge is tilted against its bottom edge by 0.3 rad, then by 0.2 rad.
    const auto tilted = [](double angle) {
        const double rise = 0.8 * std::tan(angle);
        return DocumentQuad{{0.1, 0.2 + rise}, {0.9, 0.2}, {0.9, 0.9}, {0.1, 0.9}};
    };
    EXPECT_FALSE(hasParallelOppositeEdges(tilted(0.3), 1000, 1000));
    EXPECT_TRUE(hasParallelOppositeEdges(tilted(0.2), 1000, 1000));

    EXPECT_TRUE(quadContainsQuad(square(0.1, 0.9), square(0.2, 0.8), 1000, 1000));
    EXPECT_TRUE(quadContainsQuad(square(0.1, 0.9), square(0.095, 0.8), 1000, 1000));
    EXPECT_FALSE(quadContainsQuad(square(0.1, 0.9), square(0.08, 0.8), 1000, 1000));
    EXPECT_FALSE(quadsDiffer(square(0.1, 0.9), square(0.3, 0.7), 1000, 1000));
    EXPECT_TRUE(quadsDiffer({{0.0, 0.1}, {0.6, 0.1}, {0.6, 0.9}, {0.0, 0.9}}, {{0.4, 0.1}, {1.0, 0.1}, {1.0, 0.9}, {0.4, 0.9}}, 1000, 1000));
    // 14 px inside the frame on every side of a 1000 × 800 image.
    EXPECT_TRUE(hugsImageFrame({{0.014, 0.0175}, {0.986, 0.0175}, {0.986, 0.9825}, {0.014, 0.9825}}, 800, 1000));
    EXPECT_FALSE(hugsImageFrame(square(0.1, 0.9), 800, 1000));
}

TEST(ScanPageCrop, OutputSizesFollowTheQuadAndTheTurns)
{
    struct Case {
        const char* name;
        int width;
        int height;
        DocumentQuad quad;
        int rotation;
        QSize expected;
    };
    const double side0099 = std::sqrt(0.0099);
    const Case cases[] = {
        {"whole image", 1000, 700, DocumentQuad{}, 0, QSize(1000, 700)},
        {"a quarter turn", 1000, 700, DocumentQuad{}, 1, QSize(700, 1000)},
        {"six turns act as two", 1000, 700, DocumentQuad{}, 6, QSize(1000, 700)},
        {"two by two", 2, 2, DocumentQuad{}, 0, QSize(2, 2)},
        {"area 0.01", 1000, 1000, square(0.2, 0.3), 0, QSize(101, 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = QImage::fromData(cropScanPage(c.quad, pngOf(c.width, c.height), c.rotation), "png");
        EXPECT_EQ(out.size(), c.expected);
    }
    const DocumentQuad tooSmall{{0, 0}, {side0099, 0}, {side0099, side0099}, {0, side0099}};
    try {
        cropScanPage(tooSmall, pngOf(100, 100));
        ADD_FAILURE() << "a quad of 0.0099 was cropped";
    } catch (const ScanFormatError& e) {
        EXPECT_STREQ(e.what(), "Invalid crop source or corners.");
    }
    EXPECT_THROW(cropScanPage(DocumentQuad{}, QByteArray("not an image")), ScanFormatError);

    ScanPage page;
    page.previewPng = pngOf(400, 300);
    page.quad = square(0.25, 0.75);
    EXPECT_EQ(QImage::fromData(*cropScanPreview(page)).size(), QSize(201, 151));
    page.error = CmrCropErrorCode::corruptImage;
    EXPECT_FALSE(cropScanPreview(page).has_value());
}
