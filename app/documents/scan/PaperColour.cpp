/*
 * Finds a sheet of paper by colour: pale, bright pixels become a mask, the mask becomes contours,
 * and a scorer passed in by the caller turns the contours into a quad. The sweeps near the end
 * repeat that search with a changing threshold and, past the first plain attempt, accept a quad
 * only when two neighbouring settings agree on it. A second group of functions judges an existing
 * quad by probing pixels just outside and just inside its sides. Refinement then pushes the sides
 * out to the contour. Quads are held in fractions of the image, so the code converts to pixels
 * with width - 1 and height - 1 when it reads single pixels. The functions keep no state between
 * calls.
 */
#include "documents/scan/DetectionSteps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace quorvane {

namespace {

struct PixelVec {
    double x;
    double y;
};

// Expects 8-bit BGR. The result has hue 0 to 179 (half degrees) and saturation and value 0 to 255,
// the scales on which the thresholds below are written.
cv::Mat hsvOf(const cv::Mat& image)
{
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    return hsv;
}

// Both bounds are inclusive, so two ranges that must not overlap need limits one apart.
cv::Mat colourRange(const cv::Mat& hsv, cv::Scalar low, cv::Scalar high)
{
    cv::Mat out;
    cv::inRange(hsv, low, high, out);
    return out;
}

// The divisor is the whole mask, even when the set pixels were limited to some region first. A 1%
// limit therefore means 1% of the image, not of that region.
double share(const cv::Mat& mask)
{
    return double(cv::countNonZero(mask)) / (double(mask.cols) * mask.rows);
}

double shareOfBoth(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat both;
    cv::bitwise_and(a, b, both);
    return share(both);
}

bool inside(const cv::Mat& m, int x, int y)
{
    return x >= 0 && y >= 0 && x < m.cols && y < m.rows;
}

// A point off the image counts as not set, so callers may probe past the border without checking
// first. The arguments are x then y, the reverse of the row and column order of at().
bool isSet(const cv::Mat& mask, int x, int y)
{
    return inside(mask, x, y) && mask.at<uchar>(y, x) != 0;
}

// Needs a size of at least 1, since with 0 the upper bound would lie below the lower one.
int clampTo(long v, int size)
{
    return int(std::clamp<long>(v, 0, size - 1));
}

// Sorts its own copy. One outlier among three readings, such as a line of print on the paper,
// cannot change the result much.
double median3(std::array<int, 3> v)
{
    std::sort(v.begin(), v.end());
    return v[1];
}

// Side `side` of the quad (0 top, 1 right, 2 bottom, 3 left, each from corner `side` to the next)
// in pixels of a `width` × `height` image: its start, its vector and unit direction, and its ten
// sample steps; no side when its length is 0.
struct PixelSide {
    double x0;
    double y0;
    double dx;
    double dy;
    // The corners run clockwise on screen, so (uy, -ux) points out of the sheet and (-uy, ux) into
    // it. For the top side u is (1, 0), and the outward direction is (0, -1), which is up.
    double ux;
    double uy;

    // The sample point i tenths along the side.
    double px(int i) const { return x0 + i * dx / 10; }
    double py(int i) const { return y0 + i * dy / 10; }
};

std::optional<PixelSide> pixelSide(const DocumentQuad& quad, int side, int width, int height)
{
    const auto c = quadCorners(quad);
    const NormalizedPoint a = c[std::size_t(side)];
    const NormalizedPoint b = c[std::size_t((side + 1) % 4)];
    const double dx = (b.x - a.x) * (width - 1);
    const double dy = (b.y - a.y) * (height - 1);
    const double length = std::hypot(dx, dy);
    // Written as a negation so that a length that is not a number is refused too, before the
    // division below.
    if (!(length > 0))
        return std::nullopt;
    return PixelSide{a.x * (width - 1), a.y * (height - 1), dx, dy, dx / length, dy / length};
}

// The sheet's outline, filled, inverted: what lies outside the quad.
cv::Mat outsideOf(const DocumentQuad& quad, int height, int width)
{
    // The filled polygon includes its own outline, so pixels on the sheet's edge count as inside
    // and are missing from the returned mask.
    cv::Mat inner = cv::Mat::zeros(height, width, CV_8UC1);
    std::vector<cv::Point> polygon;
    for (const NormalizedPoint& p : quadCorners(quad))
        polygon.emplace_back(int(std::lround(p.x * (width - 1))), int(std::lround(p.y * (height - 1))));
    const std::vector<std::vector<cv::Point>> polygons{polygon};
    cv::fillPoly(inner, polygons, cv::Scalar(255), cv::LINE_8, 0);
    cv::Mat outside;
    cv::bitwise_not(inner, outside);
    return outside;
}

} // namespace

// Coordinates found in the padded mask are larger by pad in x and y, and whoever reads them has to
// subtract it again.
cv::Mat paddedMask(const cv::Mat& mask, int pad)
{
    cv::Mat out;
    cv::copyMakeBorder(mask, out, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

// Dilates the given number of times, then erodes as often, which fills gaps narrower than the
// kernel. Beyond the mask everything reads as black, so the erosion would eat into paper touching
// the image border; padding the mask first prevents that.
cv::Mat closedMask(const cv::Mat& mask, int kernel, int iterations)
{
    cv::Mat out;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel));
    cv::morphologyEx(mask, out, cv::MORPH_CLOSE, element, cv::Point(-1, -1), iterations, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

// The reverse of closing: erodes, then dilates, so bridges and specks narrower than the kernel
// vanish while larger areas keep roughly their shape.
cv::Mat openedMask(const cv::Mat& mask, int kernel)
{
    cv::Mat out;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel));
    cv::morphologyEx(mask, out, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

// Holes in the paper are ignored. Straight runs are reduced to their end points, so a contour is a
// list of vertices and not of every border pixel.
CvContours outerContours(const cv::Mat& mask)
{
    CvContours contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return contours;
}

// One attempt at one setting: split the pixels into paper and background, clean the paper mask,
// let the scorer pick a quad, then reject it unless enough background lies outside it. An empty
// candidate with score 0 means some step refused.
QuadCandidate colourMaskCandidate(const cv::Mat& image, const QuadScorer& scorer, double saturationLimit, const ColourMaskOptions& options)
{
    const int width = image.cols;
    const int height = image.rows;
    const cv::Mat hsv = hsvOf(image);
    const double minimumBackground = options.nearFullFrame ? 0.003 : 0.01;
    // The + 1 here and the - 1 below make background the exact complement of paper for
    // whole-number limits. With a limit of 85 and a floor of 45, paper has saturation up to 85 and
    // value from 45, and background is the rest.
    const cv::Mat coloured = colourRange(hsv, {0, saturationLimit + 1, 0}, {179, 255, 255});
    cv::Mat background;
    cv::bitwise_or(coloured, colourRange(hsv, {0, 0, 0}, {179, 255, options.valueFloor - 1}), background);
    if (share(background) < minimumBackground)
        return {};

    cv::Mat paper = colourRange(hsv, {0, 0, options.valueFloor}, {179, saturationLimit, 255});
    // Pale wood or warm light can be weak enough in saturation to pass as paper, so warm hues are
    // cut out of the mask. The wide range accepts hue 0 to 45 from saturation 5, the narrow one
    // hue 5 to 35 from the given minimum. Background is left as computed above.
    if (options.excludeWarm) {
        const cv::Mat warm = colourRange(hsv, {options.warmWide ? 0.0 : 5.0, options.warmWide ? 5.0 : options.warmMinimumSaturation, 45},
            {options.warmWide ? 45.0 : 35.0, 255, 255});
        cv::Mat notWarm;
        cv::bitwise_not(warm, notWarm);
        cv::bitwise_and(paper, notWarm, paper);
    }
    const double p = share(paper);
    // The near-full-frame mode takes over where paper covers 97% to 99.7% of the image; the normal
    // mode accepts 12% to 99%.
    if (p < (options.nearFullFrame ? 0.97 : 0.12) || p > (options.nearFullFrame ? 0.997 : 0.99))
        return {};

    // The padding of 30 exceeds the 7 pixels that a 15-pixel kernel reaches, so a sheet touching
    // the image border keeps its edge. The same 30 must go to the scorer and to refineToContour,
    // or the quad would be shifted.
    cv::Mat closed = closedMask(paddedMask(paper, 30), 15);
    paper.release();
    if (options.openMask)
        closed = openedMask(closed, 7);
    const CvContours contours = outerContours(closed);
    closed.release();
    const QuadCandidate c = scorer(contours, 30);
    if (!c.quad)
        return {};
    // A quad this large is close to the whole-image answer, so here a verifier is mandatory:
    // without one the candidate is dropped. The check further down merely skips a missing
    // verifier.
    if (options.nearFullFrame && !(quadArea(*c.quad) >= 0.97 && options.verifier && options.verifier(*c.quad)))
        return {};

    const cv::Mat outside = outsideOf(*c.quad, height, width);
    if (options.requireWarmOutside && shareOfBoth(colourRange(hsv, {5, 35, 45}, {35, 255, 255}), outside) < 0.01)
        return {};
    // The earlier share counted background anywhere, including a coloured picture printed on the
    // sheet. It has to be met again by pixels outside the quad.
    if (shareOfBoth(background, outside) < minimumBackground)
        return {};
    // With under 1% of coloured pixels outside, the surroundings differ from paper by darkness
    // alone, which is weaker evidence, so the verifier gets a say if there is one.
    if (shareOfBoth(coloured, outside) < 0.01 && options.verifier && !options.verifier(*c.quad))
        return {};
    DocumentQuad result = *c.quad;
    // refineTop has no effect on its own, because refinement runs only with excludeWarm or
    // refineSides. The score returned below still belongs to the quad before refinement.
    if (options.excludeWarm || options.refineSides)
        result = refineToContour(result, contours, image, 30, options.refineTop, options.refineSides);
    return {c.score, result};
}

// Tests nine points along the top or bottom edge, each with three probes outward and three inward,
// and needs seven points with warm surface outside and white paper inside. For a top edge at row
// 500 of 1001 the outer rows are 480, 460 and 440.
bool edgeBordersWarmSurface(const cv::Mat& image, const DocumentQuad& quad, bool bottom)
{
    const int width = image.cols;
    const int height = image.rows;
    const cv::Mat hsv = hsvOf(image);
    const cv::Mat warm = colourRange(hsv, {5, bottom ? 20.0 : 35.0, 45}, {35, 255, 255});
    const cv::Mat white = colourRange(hsv, {0, 0, 45}, {179, 45, 255});
    const NormalizedPoint a = bottom ? quad.bottomLeft : quad.topLeft;
    const NormalizedPoint b = bottom ? quad.bottomRight : quad.topRight;
    int count = 0;
    for (int i = 1; i <= 9; ++i) {
        const double s = i / 10.0;
        const double y = a.y + s * (b.y - a.y);
        // Closer than 6% to the image border the farthest outer probe would leave the image.
        // Skipped points still count against the seven, so at most two may be lost.
        if ((!bottom && y < 0.06) || (bottom && y > 0.94))
            continue;
        const int column = int(std::lround((width - 1) * (a.x + s * (b.x - a.x))));
        int outsideHits = 0;
        int insideHits = 0;
        for (const double d : {0.02, 0.04, 0.06}) {
            const int outsideRow = int(std::lround((bottom ? y + d : y - d) * (height - 1)));
            const int insideRow = int(std::lround(std::clamp(bottom ? y - d : y + d, 0.0, 1.0) * (height - 1)));
            outsideHits += isSet(warm, column, outsideRow);
            // The white and warm ranges overlap at low saturation, so a pixel in both is not
            // accepted as paper.
            insideHits += isSet(white, column, insideRow) && !isSet(warm, column, insideRow);
        }
        if (outsideHits >= 2 && insideHits >= 2)
            ++count;
    }
    return count >= 7;
}

// Checks the four sides for background outside and paper inside. A side whose probes mostly leave
// the image cannot pass here, which is why the near-border options hand over to
// sidesSeparateNearBorder.
bool sidesSeparatePaperFromBackground(const cv::Mat& image, const DocumentQuad& quad, const SideTestOptions& options)
{
    const int width = image.cols;
    const int height = image.rows;
    const cv::Mat hsv = hsvOf(image);
    const cv::Mat warm = options.level ? colourRange(hsv, {0, 5, 45}, {45, 255, 255}) : colourRange(hsv, {5, 20, 45}, {35, 255, 255});
    const bool half = options.nearBorderStrict || (options.nearBorder && !options.noWarm);
    // Halving the level admits shaded paper. With a level of 180, halved, paper starts at value 90
    // while the dark background below ends at 45, and values between count as neither. Unhalved,
    // both limits are 180 and background wins the tie.
    const double floor = std::max(options.level.value_or(45.0) * (half ? 0.5 : 1.0), 45.0);
    const cv::Mat paper = colourRange(hsv, {0, 0, floor}, {179, options.level ? 85.0 : 45.0, 255});
    // With noWarm and no level the background stays empty, so the test cannot succeed.
    cv::Mat background = options.noWarm ? cv::Mat(cv::Mat::zeros(height, width, CV_8UC1)) : warm.clone();
    if (options.level) {
        const double darkTop = half ? 45.0 : std::max(*options.level, 45.0);
        cv::bitwise_or(background, colourRange(hsv, {0, 0, 0}, {179, 255, darkTop}), background);
    }
    if (options.nearBorder || options.nearBorderStrict)
        return sidesSeparateNearBorder(image, quad, paper, background, options.nearBorder);

    int total = 0;
    for (int k = 0; k < 4; ++k) {
        const std::optional<PixelSide> side = pixelSide(quad, k, width, height);
        if (!side)
            return false;
        const double ux = side->ux;
        const double uy = side->uy;
        int good = 0;
        for (int i = 1; i <= 9; ++i) {
            const double px = side->px(i);
            const double py = side->py(i);
            int outsideHits = 0;
            int insideHits = 0;
            for (const double d : {0.02, 0.04, 0.06}) {
                // Probe distances are fractions of the height for top and bottom and of the width
                // for left and right, measured at right angles to the side.
                const double offset = d * (k % 2 == 0 ? height : width);
                const int ox = int(std::lround(px + uy * offset));
                const int oy = int(std::lround(py - ux * offset));
                const int ix = int(std::lround(px - uy * offset));
                const int iy = int(std::lround(py + ux * offset));
                // A pair counts only if both its points are in the image. Two of the three pairs
                // must succeed, so a sample nearer than about 4% to the border is lost.
                if (!inside(image, ox, oy) || !inside(image, ix, iy))
                    continue;
                outsideHits += isSet(background, ox, oy);
                insideHits += isSet(paper, ix, iy) && !isSet(background, ix, iy);
            }
            if (outsideHits >= 2 && insideHits >= 2)
                ++good;
        }
        if (good <= 5)
            return false;
        total += good;
    }
    // Six good samples on every side make only 24 of 36, which is not enough: 6, 7, 8 and 8 pass
    // with 29, while four sevens fail with 28.
    return total > 28;
}

// The near-border form of the side test: outer probes are squeezed into whatever gap is left
// between the sheet and the image border. paper and background must have the size of the image.
bool sidesSeparateNearBorder(const cv::Mat& image, const DocumentQuad& quad, const cv::Mat& paper, const cv::Mat& background, bool borderColumns)
{
    const int width = image.cols;
    const int height = image.rows;
    const auto paperOnly = [&](int x, int y) { return isSet(paper, x, y) && !isSet(background, x, y); };
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        const std::optional<PixelSide> side = pixelSide(quad, k, width, height);
        if (!side)
            return false;
        const double ux = side->ux;
        const double uy = side->uy;
        const double nx = uy;
        const double ny = -ux;
        const bool sideways = k % 2 == 1;
        int good = 0;
        for (int i = 1; i <= 9; ++i) {
            const double px = side->px(i);
            const double py = side->py(i);
            constexpr double kNone = std::numeric_limits<double>::infinity();
            // The distance from the sample to the image border along the outward direction, taken
            // per axis with the nearer one winning. An axis the direction hardly moves along gets
            // infinity, which avoids dividing by almost zero.
            const double ex = std::abs(nx) <= 1e-6 ? kNone : (nx > 0 ? (width - 1 - px) / nx : px / -nx);
            const double ey = std::abs(ny) <= 1e-6 ? kNone : (ny > 0 ? (height - 1 - py) / ny : py / -ny);
            const double e = std::max(0.0, std::min(ex, ey));
            int borderHits = 0;
            // Where a left or right side lies within 1% of the border there may be no background
            // to see, so paper reaching the image's edge columns counts instead. At width 1000 the
            // columns are 0, 3 and 5 pixels in from the edge.
            if (borderColumns && sideways && e <= 0.01 * width) {
                const int row = clampTo(std::lround(py), height);
                for (int c = 0; c < 3; ++c) {
                    const int step = int(std::lround(0.0025 * width * c));
                    const int column = k == 1 ? width - 1 - step : step;
                    borderHits += paperOnly(column, row);
                }
            }
            int insideHits = 0;
            int outsideHits = 0;
            for (int s = 1; s <= 3; ++s) {
                const double offset = 0.02 * s * (sideways ? width : height);
                const int ix = int(std::lround(px - uy * offset));
                const int iy = int(std::lround(py + ux * offset));
                if (inside(image, ix, iy))
                    insideHits += paperOnly(ix, iy);
                if (e >= 2) {
                    // Caps the probes at a quarter, half and three quarters of the gap. At width
                    // 1000 with 29 pixels left, the wanted 20, 40 and 60 become 7.25, 14.5 and
                    // 21.75. Below 2 pixels of gap no outer probe is made.
                    const double reach = std::min(offset, s * e / 4);
                    const int ox = clampTo(std::lround(px + nx * reach), width);
                    const int oy = clampTo(std::lround(py + ny * reach), height);
                    outsideHits += isSet(background, ox, oy);
                }
            }
            if (insideHits >= 2 && (borderHits >= 2 || outsideHits >= 2))
                ++good;
        }
        if (good < 6)
            return false;
        total += good;
    }
    return total > 28;
}

// Sides away from the image border are skipped, so a quad touching no border passes. A touching
// side needs six of nine samples whose median brightness, read 1%, 2% and 3% of the longer side
// inward, reaches 0.7 of the level: 140 for a level of 200.
bool borderSidesLookBright(const DocumentQuad& quad, const cv::Mat& grey, double level)
{
    const int width = grey.cols;
    const int height = grey.rows;
    const double longer = std::max(width, height);
    const std::array<bool, 4> onBorder{topOnBorder(quad), rightOnBorder(quad), bottomOnBorder(quad), leftOnBorder(quad)};
    for (int k = 0; k < 4; ++k) {
        if (!onBorder[std::size_t(k)])
            continue;
        const std::optional<PixelSide> side = pixelSide(quad, k, width, height);
        if (!side)
            return false;
        const double ux = side->ux;
        const double uy = side->uy;
        int bright = 0;
        for (int i = 1; i <= 9; ++i) {
            const double px = side->px(i);
            const double py = side->py(i);
            std::array<int, 3> values{};
            for (std::size_t j = 0; j < 3; ++j) {
                const double d = 0.01 * double(j + 1) * longer;
                const int x = clampTo(std::lround(px - uy * d), width);
                const int y = clampTo(std::lround(py + ux * d), height);
                values[j] = grey.at<uchar>(y, x);
            }
            bright += median3(values) >= 0.7 * level;
        }
        if (bright < 6)
            return false;
    }
    return true;
}

// Accepts either a dark strip above the top edge or, failing that, a warm surface there. grey is
// read as 8-bit, single channel.
bool darkBandAboveTop(const cv::Mat& grey, const cv::Mat& image, const DocumentQuad& quad)
{
    const int width = grey.cols;
    const int height = grey.rows;
    int count = 0;
    for (int i = 1; i <= 9; ++i) {
        const double s = i / 10.0;
        const double y = quad.topLeft.y + s * (quad.topRight.y - quad.topLeft.y);
        // Keeps the 6% probe above the edge within the image. Such a point adds nothing to the
        // count, and seven of nine are still needed.
        if (y < 0.06)
            continue;
        const int column = clampTo(std::lround((quad.topLeft.x + s * (quad.topRight.x - quad.topLeft.x)) * (width - 1)), width);
        std::array<int, 3> above{};
        std::array<int, 3> below{};
        std::size_t j = 0;
        for (const double d : {0.02, 0.04, 0.06}) {
            above[j] = grey.at<uchar>(clampTo(std::lround((y - d) * (height - 1)), height), column);
            below[j] = grey.at<uchar>(clampTo(std::lround(std::clamp(y + d, 0.0, 1.0) * (height - 1)), height), column);
            ++j;
        }
        const double a = median3(above);
        const double b = median3(below);
        // Both conditions matter: the strip must be dark in itself and the paper clearly brighter.
        // A median of 30 above needs at least 90 below.
        count += a <= 35 && b >= a + 60;
    }
    return count >= 7 || edgeBordersWarmSurface(image, quad, false);
}

// Approves replacing the current quad by one that spans the full width, provided it is only a
// small change: no corner may move more than 2% of the longer side, 80 pixels in a 4000 by 3000
// image. The brightness and top-edge tests then have to agree.
bool fullWidthCandidateOk(const DocumentQuad& candidate, const cv::Mat& blurredGrey, const DocumentQuad& current, const cv::Mat& image,
    double level)
{
    if (!(candidate.topLeft.x <= 0.02 && candidate.bottomLeft.x <= 0.02 && candidate.topRight.x >= 0.98 && candidate.bottomRight.x >= 0.98))
        return false;
    const int width = image.cols;
    const int height = image.rows;
    const auto p = quadCorners(candidate);
    const auto k = quadCorners(current);
    const double limit = 0.02 * std::max(width, height);
    for (std::size_t j = 0; j < 4; ++j) {
        if (std::hypot((p[j].x - k[j].x) * width, (p[j].y - k[j].y) * height) > limit)
            return false;
    }
    return borderSidesLookBright(candidate, blurredGrey, level) && darkBandAboveTop(blurredGrey, image, candidate);
}

// Moves sides outward to the farthest contour vertex beyond them and never inward, since the four
// distances start at 0. The bottom is always refined, the top and the sides on request. The quad
// comes back unchanged when no contour fits or a shift is too large.
DocumentQuad refineToContour(const DocumentQuad& quad, const CvContours& contours, const cv::Mat& image, int margin, bool top, bool sides)
{
    const double width = image.cols;
    const double height = image.rows;
    const double area = quadArea(quad);
    const std::vector<cv::Point>* outline = nullptr;
    for (const auto& contour : contours) {
        const double a = std::abs(cv::contourArea(contour)) / (width * height);
        // Takes the first contour whose area is within 10% of the quad's. The margin shifts a
        // contour but does not change its area, so it needs no correction here.
        if (a >= 0.9 * area && a <= 1.1 * area) {
            outline = &contour;
            break;
        }
    }
    // The width check protects the division in yAt for the bottom edge. The other three edges have
    // their own check in the loop before they are evaluated.
    if (!outline || quad.bottomRight.x <= quad.bottomLeft.x)
        return quad;
    const NormalizedPoint tl = quad.topLeft;
    const NormalizedPoint tr = quad.topRight;
    const NormalizedPoint br = quad.bottomRight;
    const NormalizedPoint bl = quad.bottomLeft;
    // The y of an edge from p to q at column x, or the x of a side at row y, in pixels.
    const auto yAt = [&](NormalizedPoint p, NormalizedPoint q, double x) { return (p.y + (q.y - p.y) * (x / width - p.x) / (q.x - p.x)) * height; };
    const auto xAt = [&](NormalizedPoint p, NormalizedPoint q, double y) { return (p.x + (q.x - p.x) * (y / height - p.y) / (q.y - p.y)) * width; };
    double up = 0;
    double left = 0;
    double right = 0;
    double down = 0;
    for (const cv::Point& raw : *outline) {
        // Removes the padding, so that x and y are pixels of the unpadded image.
        const double x = raw.x - margin;
        const double y = raw.y - margin;
        if (top && tr.x > tl.x && x >= tl.x * width && x <= tr.x * width)
            up = std::max(up, yAt(tl, tr, x) - y);
        if (sides && tl.y < bl.y && y >= tl.y * height && y <= bl.y * height)
            left = std::max(left, xAt(tl, bl, y) - x);
        if (sides && tr.y < br.y && y >= tr.y * height && y <= br.y * height)
            right = std::max(right, x - xAt(tr, br, y));
        if (x >= bl.x * width && x <= br.x * width)
            down = std::max(down, y - yAt(bl, br, x));
    }
    const double limit = 0.025 * std::max(width, height);
    // One shift above 2.5% of the longer side, 100 pixels at 4000, cancels the whole refinement,
    // because the contour then probably includes something other than the sheet.
    if (up > limit || left > limit || right > limit || down > limit)
        return quad;
    // A shift applies to both corners of its side. A vertex 12 pixels above the top edge in an
    // image 3000 high lowers y of both top corners by 0.004, and clamping keeps the result within
    // the image.
    return {
        NormalizedPoint{tl.x - left / width, tl.y - up / height}.clamped(),
        NormalizedPoint{tr.x + right / width, tr.y - up / height}.clamped(),
        NormalizedPoint{br.x + right / width, br.y + down / height}.clamped(),
        NormalizedPoint{bl.x - left / width, bl.y + down / height}.clamped(),
    };
}

// Tries the plain setting first and trusts its quad at once. The two fallbacks need agreement
// between neighbouring steps. If they fail too, the empty first candidate is returned.
QuadCandidate colourCandidateSearch(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier)
{
    const int width = image.cols;
    const int height = image.rows;
    const QuadCandidate first = colourMaskCandidate(image, scorer, 85, {.verifier = verifier});
    if (first.quad)
        return first;
    // first has no quad at this point, so the step at 45 cannot match anything and the two floors
    // have to agree with each other.
    QuadCandidate previous = first;
    for (const double floor : {45.0, 65.0}) {
        QuadCandidate c = colourMaskCandidate(image, scorer, 85, {.valueFloor = floor, .nearFullFrame = true, .verifier = verifier});
        if (c.quad && previous.quad && quadsAgree(*previous.quad, *c.quad, height, width))
            return previous;
        previous = std::move(c);
    }
    previous = first;
    for (const double limit : {45.0, 40.0, 35.0, 30.0}) {
        QuadCandidate c = colourMaskCandidate(image, scorer, limit, {.requireWarmOutside = true, .verifier = verifier});
        if (c.quad && previous.quad && quadsAgree(*previous.quad, *c.quad, height, width))
            return previous;
        // A step that finds nothing also replaces previous, so agreement must come from adjacent
        // limits. If 45 fails and 40 and 35 agree, the quad from 40 is returned.
        previous = std::move(c);
    }
    return first;
}

// Lowers the saturation limit step by step with warm pixels removed from the paper, and returns
// the earlier of the first two neighbours that agree. They are compared after refinement, and no
// verifier is involved.
QuadCandidate warmSurfaceSweep(const cv::Mat& image, const QuadScorer& scorer, bool requireWarmOutside)
{
    QuadCandidate previous;
    for (const double limit : {45.0, 40.0, 35.0, 30.0}) {
        QuadCandidate c = colourMaskCandidate(image, scorer, limit, {.excludeWarm = true, .requireWarmOutside = requireWarmOutside, .refineTop = true});
        if (c.quad && previous.quad && quadsAgree(*previous.quad, *c.quad, image.rows, image.cols))
            return previous;
        previous = std::move(c);
    }
    return {};
}

// Raises the brightness floor in steps from the level towards 255. A level of 155 gives floors of
// 155, 163, 171, 179 and 187.
QuadCandidate valueFloorSweep(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier, double level, bool noWarm,
    bool openMask, bool refineSides)
{
    const double m = std::max(level, 45.0);
    QuadCandidate previous;
    for (const double t : {0.0, 0.08, 0.16, 0.24, 0.32}) {
        const ColourMaskOptions options{.valueFloor = t * (255 - m) + m,
            .warmWide = true,
            .excludeWarm = !noWarm,
            .openMask = openMask,
            .refineSides = refineSides,
            .refineTop = true};
        QuadCandidate c = colourMaskCandidate(image, scorer, 85, options);
        // The verifier sees the refined quad and must be callable, as it is used without a check.
        // A rejected candidate is emptied, which also breaks the chain of agreement.
        if (!c.quad || !verifier(*c.quad))
            c = {};
        // Returns the later of the two agreeing candidates, the one with the higher floor, unlike
        // the saturation sweeps, which return the earlier.
        if (c.quad && previous.quad && quadsAgree(*previous.quad, *c.quad, image.rows, image.cols))
            return c;
        previous = std::move(c);
    }
    return {};
}

// Stricter than the other sweeps: the quads for 14 and 18 must both be found, pass the verifier
// and agree, and a single failure ends the search. The result is the one from 14, where more warm
// pixels are excluded. The verifier must be callable.
QuadCandidate warmSaturationSweep(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier)
{
    QuadCandidate first;
    for (const double saturation : {14.0, 18.0}) {
        QuadCandidate c = colourMaskCandidate(image, scorer, 85, {.warmMinimumSaturation = saturation, .excludeWarm = true, .refineTop = true});
        if (!c.quad || !verifier(*c.quad))
            return {};
        if (!first.quad) {
            first = std::move(c);
            continue;
        }
        return quadsAgree(*first.quad, *c.quad, image.rows, image.cols) ? first : QuadCandidate{};
    }
    return {};
}

} // namespace quorvane
