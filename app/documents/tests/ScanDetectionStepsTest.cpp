// The pieces page detection is built from, each on a small scene drawn with OpenCV: the pixel
// evidence of paper inside and background outside, the colour mask, the refinement to a contour
// and the sweeps' chains.

#include "documents/scan/DetectionSteps.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quorvane;

namespace {

const cv::Scalar kWood(40, 78, 120);
const cv::Scalar kGrey(110, 110, 110);
// Neutral white: a yellowish tint of only 5 in saturation already counts as warm for some tests.
const cv::Scalar kPaper(242, 242, 242);

DocumentQuad box(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A `width` × `height` photo of `surface` with the paper filling `sheet` (relative to the photo).
cv::Mat scene(int width, int height, cv::Scalar surface, const DocumentQuad& sheet)
{
    cv::Mat image(height, width, CV_8UC3, surface);
    std::vector<cv::Point> polygon;
    for (const NormalizedPoint& p : quadCorners(sheet))
        polygon.emplace_back(int(std::lround(p.x * (width - 1))), int(std::lround(p.y * (height - 1))));
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{polygon}, kPaper);
    return image;
}

QuadScorer scorerFor(const cv::Mat& image, double maxArea = 0.97)
{
    return [h = image.rows, w = image.cols, maxArea](const CvContours& contours, int margin) {
        return scoreContourQuads(contours, h, w, margin, maxArea);
    };
}

double cornerGap(const DocumentQuad& a, const DocumentQuad& b)
{
    double gap = 0;
    const auto pa = quadCorners(a);
    const auto pb = quadCorners(b);
    for (std::size_t i = 0; i < 4; ++i)
        gap = std::max({gap, std::abs(pa[i].x - pb[i].x), std::abs(pa[i].y - pb[i].y)});
    return gap;
}

} // namespace

TEST(ScanPaperEvidence, BorderSidesMustLookBrightInside)
{
    const cv::Mat grey(800, 1000, CV_8UC1, cv::Scalar(120));
    EXPECT_TRUE(borderSidesLookBright(box(0.1, 0.1, 0.9, 0.9), cv::Mat(800, 1000, CV_8UC1, cv::Scalar(0)), 200))
        << "no side on the frame: nothing to look at";
    const DocumentQuad topOnFrame = box(0.2, 0.0, 0.8, 0.8);
    EXPECT_TRUE(borderSidesLookBright(topOnFrame, grey, 160)) << "120 >= 0.7 x 160";
    EXPECT_FALSE(borderSidesLookBright(topOnFrame, grey, 180));
}

TEST(ScanPaperEvidence, DarkBandAboveTheTopEdge)
{
    struct Case {
        const char* name;
        int below;
        double top;
        bool band;
    };
    for (const Case& c : {Case{"30 over 95", 95, 0.3, true}, Case{"30 over 85", 85, 0.3, false}, Case{"top at 0.05: every sample skipped", 95, 0.05, false}}) {
        SCOPED_TRACE(c.name);
        cv::Mat grey(800, 1000, CV_8UC1, cv::Scalar(c.below));
        grey.rowRange(0, int(c.top * 799)).setTo(30);
        cv::Mat image;
        cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
        EXPECT_EQ(darkBandAboveTop(grey, image, box(0.1, c.top, 0.9, 0.9)), c.band);
    }
    // No dark band, but a wood-brown surface above the sheet.
    const cv::Mat onWood = scene(1000, 800, kWood, box(0.2, 0.3, 0.8, 0.9));
    cv::Mat grey;
    cv::cvtColor(onWood, grey, cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(darkBandAboveTop(grey, onWood, box(0.2, 0.3, 0.8, 0.9)));
}

TEST(ScanPaperEvidence, WarmSurfaceBeyondAnEdge)
{
    const DocumentQuad sheet = box(0.2, 0.2, 0.8, 0.9);
    const cv::Mat onWood = scene(1000, 800, kWood, sheet);
    EXPECT_TRUE(edgeBordersWarmSurface(onWood, sheet, false));
    EXPECT_TRUE(edgeBordersWarmSurface(onWood, sheet, true));
    EXPECT_FALSE(edgeBordersWarmSurface(scene(1000, 800, kGrey, sheet), sheet, false)) << "grey is no warm surface";
    const DocumentQuad high = box(0.2, 0.05, 0.8, 0.9);
    EXPECT_FALSE(edgeBordersWarmSurface(scene(1000, 800, kWood, high), high, false)) << "a top edge at 0.05 is not sampled";
}

TEST(ScanPaperEvidence, SidesSeparatePaperFromBackground)
{
    const DocumentQuad sheet = box(0.2, 0.2, 0.8, 0.85);
    const cv::Mat onWood = scene(1000, 800, kWood, sheet);
    EXPECT_TRUE(sidesSeparatePaperFromBackground(onWood, sheet));
    EXPECT_FALSE(sidesSeparatePaperFromBackground(onWood, box(0.3, 0.3, 0.7, 0.75))) << "paper on both sides of every edge";
    EXPECT_FALSE(sidesSeparatePaperFromBackground(onWood, {{0.2, 0.2}, {0.2, 0.2}, {0.8, 0.85}, {0.2, 0.85}})) << "a side of length 0";
    // Dark grey surface: background only with the Otsu level's dark range.
    const cv::Mat onGrey = scene(1000, 800, cv::Scalar(40, 40, 40), sheet);
    EXPECT_FALSE(sidesSeparatePaperFromBackground(onGrey, sheet));
    EXPECT_TRUE(sidesSeparatePaperFromBackground(onGrey, sheet, {.level = 140}));

    // A sheet running off the left edge: its left side has no outside to look at.
    const DocumentQuad offLeft = box(0.0, 0.2, 0.7, 0.85);
    const cv::Mat cut = scene(1000, 800, kWood, offLeft);
    EXPECT_FALSE(sidesSeparatePaperFromBackground(cut, offLeft, {.level = 150}));
    EXPECT_TRUE(sidesSeparatePaperFromBackground(cut, offLeft, {.level = 150, .nearBorder = true}));
    EXPECT_FALSE(sidesSeparatePaperFromBackground(cut, offLeft, {.level = 150, .nearBorderStrict = true}))
        << "the strict form counts no border columns";
}

TEST(ScanPaperColour, ColourMaskCandidates)
{
    // Almost nothing coloured or dark: no candidate before any contour work.
    cv::Mat light(600, 800, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::rectangle(light, cv::Rect(10, 10, 40, 40), cv::Scalar(20, 20, 20), cv::FILLED);
    bool scored = false;
    const QuadScorer watching = [&](const CvContours&, int) {
        scored = true;
        return QuadCandidate{};
    };
    EXPECT_FALSE(colourMaskCandidate(light, watching, 85, {}).quad.has_value());
    EXPECT_FALSE(scored);

    const DocumentQuad sheet = box(0.2, 0.15, 0.75, 0.9);
    const cv::Mat onWood = scene(1000, 800, kWood, sheet);
    const QuadCandidate found = colourMaskCandidate(onWood, scorerFor(onWood), 85, {});
    ASSERT_TRUE(found.quad.has_value());
    EXPECT_LT(cornerGap(*found.quad, sheet), 0.005);
    EXPECT_GT(found.score, 0.55);
    // Excluding warm pixels leaves the sheet; a warm surface outside is there when asked for.
    EXPECT_TRUE(colourMaskCandidate(onWood, scorerFor(onWood), 85, {.excludeWarm = true, .requireWarmOutside = true}).quad.has_value());
    const cv::Mat onGrey = scene(1000, 800, cv::Scalar(40, 40, 40), sheet);
    EXPECT_TRUE(colourMaskCandidate(onGrey, scorerFor(onGrey), 85, {}).quad.has_value());
    EXPECT_FALSE(colourMaskCandidate(onGrey, scorerFor(onGrey), 85, {.requireWarmOutside = true}).quad.has_value());

    // A sheet over the whole width with a dark strip above and below: 98.5% paper.
    const DocumentQuad nearlyAll = box(0.0, 0.0075, 1.0, 0.9925);
    const cv::Mat filling = scene(1000, 800, cv::Scalar(20, 20, 20), nearlyAll);
    const auto accept = [](const DocumentQuad&) { return true; };
    const auto refuse = [](const DocumentQuad&) { return false; };
    EXPECT_FALSE(colourMaskCandidate(filling, scorerFor(filling), 85, {}).quad.has_value()) << "above 0.97 of the frame";
    EXPECT_TRUE(colourMaskCandidate(filling, scorerFor(filling, 1.0), 85, {.nearFullFrame = true, .verifier = accept}).quad.has_value());
    EXPECT_FALSE(colourMaskCandidate(filling, scorerFor(filling, 1.0), 85, {.nearFullFrame = true}).quad.has_value()) << "no verifier";
    EXPECT_FALSE(colourMaskCandidate(filling, scorerFor(filling, 1.0), 85, {.nearFullFrame = true, .verifier = refuse}).quad.has_value());
}

TEST(ScanPaperColour, ContourRefinementMovesSidesOutByAtMostTwoAndAHalfPercent)
{
    const cv::Mat image(800, 1000, CV_8UC3, kGrey);
    const DocumentQuad quad = box(0.2, 0.2, 0.8, 0.8);
    // The outline found on a mask padded by 30 px, its top 10 px above the quad's and its bottom
    // `below` px under it.
    const auto outline = [](int below) {
        return CvContours{{{230, 180}, {830, 180}, {830, 670 + below}, {230, 670 + below}}};
    };
    const DocumentQuad moved = refineToContour(quad, outline(20), image, 30, false);
    EXPECT_NEAR(moved.bottomLeft.y, 0.8 + 20.0 / 800, 1e-9);
    EXPECT_NEAR(moved.bottomRight.y, 0.8 + 20.0 / 800, 1e-9);
    EXPECT_NEAR(moved.topLeft.y, 0.2, 1e-9) << "the top only with top on";
    EXPECT_NEAR(refineToContour(quad, outline(20), image, 30, true).topLeft.y, 0.2 - 10.0 / 800, 1e-9);
    EXPECT_EQ(refineToContour(quad, outline(30), image, 30, false), quad) << "3% below: another outline";
    EXPECT_EQ(refineToContour(quad, CvContours{{{30, 30}, {90, 30}, {90, 90}, {30, 90}}}, image, 30, true), quad) << "no outline of its size";
}

TEST(ScanContourSweeps, ChainsNeedAnchoredReferencesAndAgreement)
{
    const cv::Mat grey(700, 1000, CV_8UC1, cv::Scalar(100));
    int calls = 0;
    std::vector<int> margins;
    const QuadScorer counting = [&](const CvContours&, int margin) {
        ++calls;
        margins.push_back(margin);
        return QuadCandidate{};
    };
    EXPECT_FALSE(thresholdSweepCandidate(grey, counting, false, false, box(0.2, 0.2, 0.8, 0.8)).quad.has_value());
    EXPECT_EQ(calls, 0) << "a floating reference is not swept without any placement";

    // The opening sweep on a 1000 × 700 mask pads by ceil(0.11 × 700) + 30 = 107 px, four openings.
    cv::Mat mask(700, 1000, CV_8UC1, cv::Scalar(0));
    cv::rectangle(mask, cv::Rect(200, 100, 600, 500), cv::Scalar(255), cv::FILLED);
    EXPECT_FALSE(openingSweepCandidate(mask, counting, [](const DocumentQuad&, double) { return true; }).quad.has_value());
    EXPECT_EQ(margins, (std::vector<int>{107, 107, 107, 107}));

    // The same mask scored for real: two openings agree and the first of them is the answer.
    const QuadScorer real = [](const CvContours& contours, int margin) { return scoreContourQuads(contours, 700, 1000, margin); };
    const QuadCandidate opened = openingSweepCandidate(mask, real, [](const DocumentQuad&, double) { return true; });
    ASSERT_TRUE(opened.quad.has_value());
    EXPECT_LT(cornerGap(*opened.quad, box(0.2, 100.0 / 700, 0.8, 600.0 / 700)), 0.005);
    EXPECT_FALSE(openingSweepCandidate(mask, real, [](const DocumentQuad&, double) { return false; }).quad.has_value());
}

TEST(ScanPaperColour, SweepsTrustOnlyAgreeingRuns)
{
    const DocumentQuad sheet = box(0.2, 0.15, 0.75, 0.9);
    const cv::Mat onWood = scene(1000, 800, kWood, sheet);
    const QuadScorer scorer = scorerFor(onWood);
    const auto accept = [](const DocumentQuad&) { return true; };
    const auto refuse = [](const DocumentQuad&) { return false; };

    const QuadCandidate floors = valueFloorSweep(onWood, scorer, accept, 150);
    ASSERT_TRUE(floors.quad.has_value());
    EXPECT_LT(cornerGap(*floors.quad, sheet), 0.005);
    EXPECT_FALSE(valueFloorSweep(onWood, scorer, refuse, 150).quad.has_value());

    const QuadCandidate warm = warmSurfaceSweep(onWood, scorer, true);
    ASSERT_TRUE(warm.quad.has_value());
    EXPECT_LT(cornerGap(*warm.quad, sheet), 0.005);
    EXPECT_TRUE(warmSaturationSweep(onWood, scorer, accept).quad.has_value());
    EXPECT_FALSE(warmSaturationSweep(onWood, scorer, refuse).quad.has_value());

    const QuadCandidate search = colourCandidateSearch(onWood, scorerFor(onWood, 1.0), accept);
    ASSERT_TRUE(search.quad.has_value());
    EXPECT_LT(cornerGap(*search.quad, sheet), 0.005);
    // A grey photo with no paper: every series ends empty.
    const cv::Mat bare(800, 1000, CV_8UC3, kGrey);
    EXPECT_FALSE(colourCandidateSearch(bare, scorerFor(bare, 1.0), accept).quad.has_value());
}

// Whole detection runs on scenes where the edges and Otsu's threshold alone take the wrong outline.
TEST(ScanPageDetection, RepairsOnDrawnScenes)
{
    struct Board {
        cv::Rect2d at;
        cv::Scalar colour;
    };
    struct Case {
        const char* name;
        int width;
        int height;
        cv::Scalar surface;
        DocumentQuad sheet;
        std::vector<Board> boards;
        bool detected;
    };
    // A pale warm-hued board: paper to the brightness and plain colour masks, not to the warm ones.
    const cv::Scalar beige(175, 200, 220);
    const Case cases[] = {
        // The edges and Otsu see nothing below 0.97 of the frame; the near-full-frame colour series does.
        {"filling the frame but for dark strips", 1000, 800, cv::Scalar(20, 20, 20), box(0.0, 0.0075, 1.0, 0.9925), {}, true},
        // Every mask but the warm ones runs the sheet on into the board to the bottom: cut off above it.
        {"on a beige board running off the bottom", 1000, 800, kWood, box(0.25, 0.1, 0.75, 0.8), {{{0.25, 0.8, 0.5, 0.2}, beige}}, true},
        {"below a beige board touching the top", 1000, 800, kWood, box(0.25, 0.2, 0.75, 0.9), {{{0.25, 0.0, 0.5, 0.2}, beige}}, true},
        {"below a beige board, off the left edge", 1000, 800, kWood, box(0.0, 0.2, 0.7, 0.9), {{{0.0, 0.0, 0.7, 0.2}, beige}}, true},
        // The board is wider than the sheet: no four-sided outline until the value floor drops it.
        {"on a wider beige board", 1000, 800, kWood, box(0.25, 0.1, 0.75, 0.8), {{{0.15, 0.8, 0.7, 0.2}, beige}}, true},
        // Three corners on the frame's and one pulled in: no page shape to trust.
        {"one corner pulled in", 1000, 1000, kWood, {{0.0, 0.0}, {1.0, 0.0}, {0.85, 0.85}, {0.0, 1.0}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat image(c.height, c.width, CV_8UC3, c.surface);
        for (const Board& b : c.boards) {
            cv::rectangle(image, cv::Rect(int(b.at.x * c.width), int(b.at.y * c.height), int(b.at.width * c.width), int(b.at.height * c.height)),
                b.colour, cv::FILLED);
        }
        std::vector<cv::Point> polygon;
        for (const NormalizedPoint& p : quadCorners(c.sheet))
            polygon.emplace_back(int(std::lround(p.x * (c.width - 1))), int(std::lround(p.y * (c.height - 1))));
        cv::fillPoly(image, std::vector<std::vector<cv::Point>>{polygon}, kPaper);
        std::vector<uchar> png;
        cv::imencode(".png", image, png);
        const QuadDetectionResult result = detectDocumentQuad(QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
        EXPECT_EQ(result.detected, c.detected);
        if (c.detected) {
            EXPECT_LT(cornerGap(result.quad, c.sheet), 0.005);
            EXPECT_GE(result.confidence, 0.55);
        } else {
            EXPECT_EQ(result.quad, DocumentQuad{});
            EXPECT_GT(result.confidence, 0.55) << "the best score considered is passed on";
        }
    }
}
