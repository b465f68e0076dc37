/*
 * Checks the corner geometry that page detection and cropping rest on, with hand-written quads and
 * single-colour PNGs, so that expected values can be worked out on paper. Corners are fractions of
 * the image, listed clockwise from the top-left, and the shape comparisons are given the image
 * height before the width. Many checks come in pairs, one value just within a limit and one just
 * past it, so changing a tolerance shows up here. The tests share two small helpers but no state,
 * and can run in any order.
 */
#include "documents/scan/DocumentQuad.h"
#include "documents/scan/ScanPages.h"
#include "documents/scan/ScanPdf.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace quorvane;

namespace {

// Encodes in memory: QImage writes through a QBuffer that has to be open for writing first, and
// the bytes land in `out`.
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

// Clockwise from the top-left, the order of the DocumentQuad corners, so `withCorner` index 2 is
// the bottom-right one.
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
        // Usable asks for more than convex: the quad must also cover at least 0.01 of the image,
        // which is why the two flags part at 0.0099.
        bool usable;
    };
    const double side0099 = std::sqrt(0.0099);
    // The bow-tie's area is 0 because its two halves wind in opposite directions and cancel. The
    // tiny square turns by 0.0009 x 0.0009 = 8.1e-7 at each corner, too little to count as a turn.
    // With three corners on a line the outline is a triangle of 0.8 x 0.8 / 2 = 0.32: plenty of
    // area, but still not convex.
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
    // A point outside the image is pulled back to its edge: (1.2, -0.1) becomes (1, 0).
    const DocumentQuad clamped = orderQuadCorners({{1.2, -0.1}, {0.1, 0.1}, {0.1, 0.9}, {0.9, 0.9}});
    EXPECT_EQ(clamped.topRight, (NormalizedPoint{1, 0}));
    for (const std::size_t count : {3u, 5u}) {
        std::vector<NormalizedPoint> points(count);
        EXPECT_THROW(orderQuadCorners(points), std::invalid_argument);
    }
    // The padding of 30 px comes off before the division by the image size: (40 - 30) / 100 = 0.1
    // and (30 - 30) / 100 = 0.
    EXPECT_EQ(pixelToQuadPoint(40, 30, 30, 100, 100), (NormalizedPoint{0.1, 0.0}));
    // (1.3, -0.2) is clamped to (1, 0), which is where the whole-image quad already has its
    // top-right corner.
    EXPECT_EQ(DocumentQuad{}.withCorner(1, {1.3, -0.2}), DocumentQuad{});
    EXPECT_EQ(DocumentQuad{}.withCorner(2, {0.8, 0.7}).bottomRight, (NormalizedPoint{0.8, 0.7}));
}

TEST(ScanQuadGeometry, FourClockwiseTurnsGiveTheQuadBackAndATurnKeepsTheCornersOnThePaper)
{
    // An irregular quad, since with a square a turn that mixed up the corners could go unnoticed.
    const DocumentQuad quad{{0.1, 0.2}, {0.8, 0.15}, {0.9, 0.85}, {0.2, 0.9}};
    DocumentQuad turned = quad;
    for (int i = 0; i < 4; ++i)
        turned = turnQuad(turned, true);
    // A clockwise turn takes (x, y) to (1 - y, x). The repeated subtraction from 1 leaves rounding
    // errors, so the corners are compared within 1e-12.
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
    // The first two corners coincide, so one side has no length and no angle; the score is 0
    // instead of a division by zero.
    EXPECT_DOUBLE_EQ(rightAngleScore({{0.1, 0.1}, {0.1, 0.1}, {0.9, 0.9}, {0.1, 0.9}}, 1000, 1000), 0.0);
    // A trapezoid whose top edge is tilted against its bottom edge by 0.3 rad, then by 0.2 rad.
    const auto tilted = [](double angle) {
        // The top edge is 0.8 wide, so lowering its left end by 0.8 x tan(angle) tilts it by that
        // angle: about 0.25 for 0.3 rad and 0.16 for 0.2 rad. In a square image the angle is the
        // same in pixels as in fractions.
        const double rise = 0.8 * std::tan(angle);
        return DocumentQuad{{0.1, 0.2 + rise}, {0.9, 0.2}, {0.9, 0.9}, {0.1, 0.9}};
    };
    EXPECT_FALSE(hasParallelOppositeEdges(tilted(0.3), 1000, 1000));
    EXPECT_TRUE(hasParallelOppositeEdges(tilted(0.2), 1000, 1000));

    EXPECT_TRUE(quadContainsQuad(square(0.1, 0.9), square(0.2, 0.8), 1000, 1000));
    // Containment has some slack: 5 px outside the outer quad still passes, 20 px does not.
    EXPECT_TRUE(quadContainsQuad(square(0.1, 0.9), square(0.095, 0.8), 1000, 1000));
    EXPECT_FALSE(quadContainsQuad(square(0.1, 0.9), square(0.08, 0.8), 1000, 1000));
    // A quad nested in another does not count as different, though it has only a quarter of the
    // area. The two side by side below share just a third of each, and do.
    EXPECT_FALSE(quadsDiffer(square(0.1, 0.9), square(0.3, 0.7), 1000, 1000));
    EXPECT_TRUE(quadsDiffer({{0.0, 0.1}, {0.6, 0.1}, {0.6, 0.9}, {0.0, 0.9}}, {{0.4, 0.1}, {1.0, 0.1}, {1.0, 0.9}, {0.4, 0.9}}, 1000, 1000));
    // 14 px inside the frame on every side of a 1000 × 800 image.
    EXPECT_TRUE(hugsImageFrame({{0.014, 0.0175}, {0.986, 0.0175}, {0.986, 0.9825}, {0.014, 0.9825}}, 800, 1000));
    EXPECT_FALSE(hugsImageFrame(square(0.1, 0.9), 800, 1000));
}

// The comparisons the detection's repairs decide with, in a 1000 × 1000 image unless said.
TEST(ScanQuadShapes, AgreementAndCornerExtensions)
{
    // 1000 × 600: the limit is 15 px of the longer side.
    const DocumentQuad base = square(0.2, 0.6);
    // 15 px is 0.015 of the longer side and still agrees, 16 px does not. Measured on the 600 px
    // side the limit would be 9 px and this check would fail. The rough comparison allows twice as
    // much, 30 px.
    EXPECT_TRUE(quadsAgree(base, base.withCorner(0, {0.215, 0.2}), 600, 1000));
    EXPECT_FALSE(quadsAgree(base, base.withCorner(0, {0.216, 0.2}), 600, 1000));
    EXPECT_TRUE(quadsRoughlyAgree(base, base.withCorner(0, {0.23, 0.2}), 600, 1000));
    EXPECT_FALSE(quadsRoughlyAgree(base, base.withCorner(0, {0.231, 0.2}), 600, 1000));

    struct Case {
        const char* name;
        DocumentQuad larger;
        DocumentQuad smaller;
        // Whether two diagonally opposite corners may both move outwards; a neighbouring pair is
        // refused even when this is set.
        bool twoOpposite;
        bool extends;
    };
    const DocumentQuad page = square(0.2, 0.8);
    const Case cases[] = {
        {"one corner further out", page.withCorner(2, {0.9, 0.9}), page, false, true},
        {"one corner further in", page.withCorner(2, {0.7, 0.7}), page, false, false},
        {"hardly larger", page.withCorner(2, {0.81, 0.81}), page, false, false},
        // 0.03 of the longer side: neither the same nor moved.
        {"moved too little", square(0.2, 0.8).withCorner(0, {0.18, 0.18}).withCorner(2, {0.9, 0.9}), page, false, false},
        {"opposite corners, allowed", page.withCorner(0, {0.1, 0.1}).withCorner(2, {0.9, 0.9}), page, true, true},
        {"opposite corners, not allowed", page.withCorner(0, {0.1, 0.1}).withCorner(2, {0.9, 0.9}), page, false, false},
        {"neighbouring corners", page.withCorner(0, {0.1, 0.1}).withCorner(1, {0.9, 0.1}), page, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extendsAtCorners(c.larger, 1000, 1000, c.smaller, c.twoOpposite), c.extends);
    }

    // A better-shaped cut: the old quad's skewed bottom-right corner pulled in to a rectangle.
    const DocumentQuad skewed = page.withCorner(2, {0.95, 0.88});
    EXPECT_TRUE(isBetterShapedCut(skewed, page, 1000, 1000));
    EXPECT_FALSE(isBetterShapedCut(page, skewed, 1000, 1000));
    EXPECT_FALSE(isBetterShapedCut(square(0.2, 0.95), square(0.2, 0.8).withCorner(2, {0.95, 0.95}), 1000, 1000))
        << "three corners moved";

    // The merge takes the outermost corners where the colour quad confirms the extension.
    // The extension's bottom-left lies 14 px inside the current one's: still the same corner.
    const DocumentQuad reaching = page.withCorner(1, {0.9, 0.1}).withCorner(3, {0.21, 0.79});
    // The top-right comes from the extension at (0.9, 0.1). The bottom-left stays at (0.2, 0.8),
    // because the current corner lies further out than the extension's (0.21, 0.79).
    const std::optional<DocumentQuad> merged = mergeCornerExtension(reaching, reaching, 1000, 1000, page);
    // ASSERT ends the test here if there is no merge, so the empty optional is not dereferenced
    // below.
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(*merged, (DocumentQuad{{0.2, 0.2}, {0.9, 0.1}, {0.8, 0.8}, {0.2, 0.8}}));
    EXPECT_FALSE(mergeCornerExtension(reaching, page, 1000, 1000, page).has_value()) << "the colour quad does not reach there";
    EXPECT_FALSE(mergeCornerExtension(page, page, 1000, 1000, reaching).has_value()) << "no extension";
}

TEST(ScanQuadShapes, CutsRaisesAndPulledInCorners)
{
    const DocumentQuad page{{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.95}, {0.2, 0.95}};
    // Bottom raised by 5% of the side (more than 3.5%), the top kept.
    EXPECT_TRUE(isBottomCut({{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.9}, {0.2, 0.9}}, 1000, 1000, page));
    EXPECT_FALSE(isBottomCut({{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.92}, {0.2, 0.92}}, 1000, 1000, page)) << "raised by 3%";
    EXPECT_FALSE(isBottomCut({{0.2, 0.15}, {0.8, 0.15}, {0.8, 0.9}, {0.2, 0.9}}, 1000, 1000, page)) << "the top moved";

    // Only the top may differ: it has to reach the image edge while the other sides stay put. A
    // top at 0.05 is higher than 0.2 but still 50 px short of the edge.
    const DocumentQuad lowTop{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.95}, {0.2, 0.95}};
    EXPECT_TRUE(extendsToImageTop({{0.2, 0.0}, {0.8, 0.0}, {0.8, 0.95}, {0.2, 0.95}}, 1000, 1000, lowTop));
    EXPECT_FALSE(extendsToImageTop({{0.2, 0.05}, {0.8, 0.05}, {0.8, 0.95}, {0.2, 0.95}}, 1000, 1000, lowTop)) << "top not at the edge";
    EXPECT_FALSE(extendsToImageTop({{0.1, 0.0}, {0.8, 0.0}, {0.8, 0.95}, {0.2, 0.95}}, 1000, 1000, lowTop)) << "left moved";

    // A full-width quad whose top-left lies lower than the colour quad's, then the mirror case.
    const DocumentQuad fullWidth{{0.01, 0.2}, {0.99, 0.1}, {0.99, 0.99}, {0.01, 0.99}};
    EXPECT_TRUE(colourReachesHigher({{0.0, 0.1}, {0.99, 0.1}, {0.99, 0.99}, {0.0, 0.99}}, 1000, 1000, fullWidth));
    EXPECT_FALSE(colourReachesHigher({{0.0, 0.17}, {0.99, 0.1}, {0.99, 0.99}, {0.0, 0.99}}, 1000, 1000, fullWidth)) << "3% higher";
    const DocumentQuad rightLower{{0.01, 0.1}, {0.99, 0.2}, {0.99, 0.99}, {0.01, 0.99}};
    EXPECT_TRUE(colourReachesHigher({{0.01, 0.1}, {0.99, 0.1}, {0.99, 0.99}, {0.01, 0.99}}, 1000, 1000, rightLower));
    // The colour quad starts 0.1 higher here too, but the other quad runs from 0.3 to 0.7 instead
    // of across the full width.
    EXPECT_FALSE(colourReachesHigher(square(0.2, 0.8), 1000, 1000, square(0.3, 0.7)));

    // Needs three corners on the frame's and the fourth well inside: 0.15 from both edges counts,
    // 0.04 does not, and neither does a second corner that has left the frame.
    EXPECT_TRUE(cornerPulledIn(DocumentQuad{}.withCorner(2, {0.85, 0.85}), 1000, 1000));
    EXPECT_FALSE(cornerPulledIn(DocumentQuad{}.withCorner(2, {0.96, 0.96}), 1000, 1000));
    EXPECT_FALSE(cornerPulledIn(DocumentQuad{}.withCorner(2, {0.85, 0.85}).withCorner(0, {0.2, 0.2}), 1000, 1000));

    // Both ends of a side must lie within 0.02 of the same border; the top edge at 0.02 and 0.01
    // does.
    EXPECT_TRUE(hasSideOnBorder({{0.3, 0.02}, {0.7, 0.01}, {0.7, 0.8}, {0.3, 0.8}}));
    EXPECT_FALSE(hasSideOnBorder(square(0.03, 0.97)));
    // The same 0.02 seen from the other side: a corner is clear only if both coordinates are
    // further in than that, so x = 0.02 is enough to fail whatever y is.
    EXPECT_TRUE(cornerClearOfBorder({0.021, 0.979}));
    EXPECT_FALSE(cornerClearOfBorder({0.02, 0.5}));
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
    // An odd number of quarter turns swaps width and height, and turns count modulo 4. A partial
    // crop comes out a pixel over its nominal size, 0.1 of 1000 giving 101, while the whole image
    // keeps its size exactly.
    const Case cases[] = {
        {"whole image", 1000, 700, DocumentQuad{}, 0, QSize(1000, 700)},
        {"a quarter turn", 1000, 700, DocumentQuad{}, 1, QSize(700, 1000)},
        {"six turns act as two", 1000, 700, DocumentQuad{}, 6, QSize(1000, 700)},
        {"two by two", 2, 2, DocumentQuad{}, 0, QSize(2, 2)},
        {"area 0.01", 1000, 1000, square(0.2, 0.3), 0, QSize(101, 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The crop is returned as PNG bytes. If they could not be decoded the image would be null
        // with size 0 x 0, so the size check covers that too.
        const QImage out = QImage::fromData(cropScanPage(c.quad, pngOf(c.width, c.height), c.rotation), "png");
        EXPECT_EQ(out.size(), c.expected);
    }
    // Just below the area of 0.01 that the last case above still crops.
    const DocumentQuad tooSmall{{0, 0}, {side0099, 0}, {side0099, side0099}, {0, side0099}};
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE is reached
    // only if nothing was thrown.
    try {
        cropScanPage(tooSmall, pngOf(100, 100));
        ADD_FAILURE() << "a quad of 0.0099 was cropped";
    } catch (const ScanFormatError& e) {
        EXPECT_STREQ(e.what(), "Invalid crop source or corners.");
    }
    // The quad is fine here and the bytes are not; both kinds of bad input raise the same
    // exception type.
    EXPECT_THROW(cropScanPage(DocumentQuad{}, QByteArray("not an image")), ScanFormatError);

    ScanPage page;
    page.previewPng = pngOf(400, 300);
    page.quad = square(0.25, 0.75);
    EXPECT_EQ(QImage::fromData(*cropScanPreview(page)).size(), QSize(201, 151));
    // Image and quad are unchanged and gave a preview just before, so the error code alone
    // suppresses it.
    page.error = CmrCropErrorCode::corruptImage;
    EXPECT_FALSE(cropScanPreview(page).has_value());
}
