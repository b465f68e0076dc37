/*
 * Holds the geometry of page outlines, with corners kept as fractions of the image. Distances,
 * angles and containment are measured after scaling to pixels, because a fraction of the width and
 * the same fraction of the height are different lengths in a photo that is not square. Helpers
 * pair corners by index, so the order given by quadCorners has to match the order of kImageCorners
 * and of pixelCorners. On top of these basic measures sit the predicates that compare two
 * candidate outlines, such as one being a cut or an extension of the other. The functions keep no
 * state, and the measuring ones take height before width.
 */
#include "documents/scan/DocumentQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quorvane {

namespace {

// A point or an edge in pixels, kept apart from NormalizedPoint so that relative and pixel values
// do not mix.
struct Vec {
    double x;
    double y;
};

std::array<Vec, 4> pixelCorners(const DocumentQuad& quad, int height, int width)
{
    std::array<Vec, 4> out{};
    const auto corners = quadCorners(quad);
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = {corners[i].x * width, corners[i].y * height};
    return out;
}

double longerSide(int height, int width)
{
    return double(std::max(height, width));
}

// Scales the axes separately before taking the length: in an image 1000 wide and 2000 high, an
// offset of 0.01 is 10 px along x but 20 px along y.
double pixelDistance(NormalizedPoint a, NormalizedPoint b, int height, int width)
{
    return std::hypot((a.x - b.x) * width, (a.y - b.y) * height);
}

bool cornersWithin(const DocumentQuad& a, const DocumentQuad& b, int height, int width, double fraction)
{
    const auto pa = quadCorners(a);
    const auto pb = quadCorners(b);
    const double limit = fraction * longerSide(height, width);
    for (std::size_t i = 0; i < 4; ++i) {
        // Written as a negated "within" test so that a NaN distance counts as too far rather than
        // slipping through.
        if (!(pixelDistance(pa[i], pb[i], height, width) <= limit))
            return false;
    }
    return true;
}

// The image's own corners in the order of quadCorners, so index j names the same corner in both.
constexpr std::array<NormalizedPoint, 4> kImageCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// The direction of the line through two points, folded to the range from 0 to pi so that walking
// an edge backwards gives the same value. fmod keeps the sign, hence the added pi: an edge going
// straight up has the angle -pi/2 and becomes pi/2.
double direction(Vec from, Vec to)
{
    double angle = std::atan2(to.y - from.y, to.x - from.x);
    angle = std::fmod(angle, std::numbers::pi);
    if (angle < 0)
        angle += std::numbers::pi;
    return angle;
}

double directionGap(double a, double b)
{
    const double d = std::abs(a - b);
    return std::min(d, std::numbers::pi - d);
}

} // namespace

NormalizedPoint NormalizedPoint::clamped() const
{
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

DocumentQuad DocumentQuad::withCorner(int index, NormalizedPoint point) const
{
    DocumentQuad out = *this;
    const NormalizedPoint p = point.clamped();
    switch (index) {
    case 0: out.topLeft = p; break;
    case 1: out.topRight = p; break;
    case 2: out.bottomRight = p; break;
    case 3: out.bottomLeft = p; break;
    // An index outside 0 to 3 gives back an unchanged copy, without an error.
    default: break;
    }
    return out;
}

std::array<NormalizedPoint, 4> quadCorners(const DocumentQuad& quad)
{
    return {quad.topLeft, quad.topRight, quad.bottomRight, quad.bottomLeft};
}

// Works in relative units, so the result is a share of the image and needs no size. The sign of
// the sum only tells which way the outline runs, and the absolute value drops it: the full image
// sums to 2 and gives 1.
double quadArea(const DocumentQuad& quad)
{
    const auto c = quadCorners(quad);
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const NormalizedPoint& a = c[i];
        const NormalizedPoint& b = c[(i + 1) % 4];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum == 0 ? 0.0 : std::abs(sum) / 2;
}

// Takes the cross product of each pair of successive edges. Either running direction is accepted,
// as long as the four turns share it.
bool isConvexQuad(const DocumentQuad& quad)
{
    const auto c = quadCorners(quad);
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const NormalizedPoint& a = c[i];
        const NormalizedPoint& b = c[(i + 1) % 4];
        const NormalizedPoint& d = c[(i + 2) % 4];
        const double cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
        // Repeated corners and three corners in a line give a cross product near zero and fail
        // here, as do corners that are not finite.
        if (!std::isfinite(cross) || std::abs(cross) < 1e-6)
            return false;
        const int s = cross > 0 ? 1 : -1;
        // A dented or self-crossing outline turns both ways and is caught by the change of sign.
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

bool isUsableQuad(const DocumentQuad& quad)
{
    return isConvexQuad(quad) && quadArea(quad) >= 0.01;
}

DocumentQuad orderQuadCorners(const std::vector<NormalizedPoint>& points)
{
    if (points.size() != 4)
        throw std::invalid_argument("input: Four points required (" + std::to_string(points.size()) + ")");
    std::array<NormalizedPoint, 4> p{};
    for (std::size_t i = 0; i < 4; ++i)
        p[i] = points[i].clamped();
    // Strict comparisons: on ties the earlier point wins.
    auto pick = [&p](auto key, bool largest) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < 4; ++i) {
            const double k = key(p[i]);
            const double b = key(p[best]);
            if (largest ? k > b : k < b)
                best = i;
        }
        return p[best];
    };
    // With y growing downward, x + y is smallest at the top left and largest at the bottom right,
    // while y - x is smallest at the top right and largest at the bottom left. The point (0.9,
    // 0.1) has a difference of -0.8 and so tends to be the top right.
    const auto sum = [](const NormalizedPoint& q) { return q.x + q.y; };
    const auto diff = [](const NormalizedPoint& q) { return q.y - q.x; };
    // The four picks are independent, so one point can fill two roles, for instance in a diamond
    // with equal sums. Such a repeated corner makes a zero turn, which isConvexQuad turns down.
    return {pick(sum, false), pick(diff, false), pick(sum, true), pick(diff, true)};
}

// Removes the padding before dividing by the unpadded size: px 130 with a border of 30 and a width
// of 200 gives 0.5. A point inside the padding lands on the image's edge through the clamp.
NormalizedPoint pixelToQuadPoint(double px, double py, int border, int width, int height)
{
    return NormalizedPoint{(px - border) / width, (py - border) / height}.clamped();
}

// Moves the points and also renames them, because the corner order has to hold after the turn.
// Clockwise, the old bottom-left (0, 1) maps to (0, 0) and becomes the new top-left. The two
// directions undo each other.
DocumentQuad turnQuad(const DocumentQuad& quad, bool clockwise)
{
    if (clockwise) {
        const auto turn = [](NormalizedPoint p) { return NormalizedPoint{1 - p.y, p.x}; };
        return {turn(quad.bottomLeft), turn(quad.topLeft), turn(quad.topRight), turn(quad.bottomRight)};
    }
    const auto turn = [](NormalizedPoint p) { return NormalizedPoint{p.y, 1 - p.x}; };
    return {turn(quad.topRight), turn(quad.bottomRight), turn(quad.bottomLeft), turn(quad.topLeft)};
}

double rightAngleScore(const DocumentQuad& quad, int height, int width)
{
    const auto c = pixelCorners(quad, height, width);
    double total = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec& at = c[i];
        const Vec& prev = c[(i + 3) % 4];
        const Vec& next = c[(i + 1) % 4];
        const Vec a{prev.x - at.x, prev.y - at.y};
        const Vec b{next.x - at.x, next.y - at.y};
        const double lengths = std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
        // Two coinciding corners leave no angle to measure and would divide by zero, so the whole
        // quad scores 0.
        if (lengths <= 1e-6)
            return 0;
        const double cosine = (a.x * b.x + a.y * b.y) / lengths;
        // A right angle adds 1 and a corner of 60 or 120 degrees adds 0.5; the clamp catches
        // rounding that pushes the cosine just past 1.
        total += std::clamp(1 - std::abs(cosine), 0.0, 1.0);
    }
    return total / 4;
}

bool hasParallelOppositeEdges(const DocumentQuad& quad, int height, int width)
{
    const auto c = pixelCorners(quad, height, width);
    const double top = direction(c[0], c[1]);
    const double bottom = direction(c[3], c[2]);
    const double left = direction(c[0], c[3]);
    const double right = direction(c[1], c[2]);
    return directionGap(top, bottom) <= 0.25 && directionGap(left, right) <= 0.25;
}

// Tests the inner corners against the line through each outer edge. The outer quad must be convex
// and run top-left, top-right, bottom-right, bottom-left, because the inside is taken to be where
// the cross product is positive.
bool quadContainsQuad(const DocumentQuad& outer, const DocumentQuad& inner, int height, int width, double tolerance)
{
    const auto a = pixelCorners(outer, height, width);
    const auto b = pixelCorners(inner, height, width);
    const double slack = longerSide(height, width) * tolerance;
    for (std::size_t j = 0; j < 4; ++j) {
        const Vec e{a[(j + 1) % 4].x - a[j].x, a[(j + 1) % 4].y - a[j].y};
        const double length = std::hypot(e.x, e.y);
        for (const Vec& corner : b) {
            const double cross = e.x * (corner.y - a[j].y) - e.y * (corner.x - a[j].x);
            // The cross product is the edge length times the signed distance, so the slack is
            // multiplied by the length instead of dividing. With a 1000 px top edge and a slack of
            // 10 px, a corner 8 px above gives -8000 against a limit of -10000 and still counts as
            // inside.
            if (cross < -length * slack)
                return false;
        }
    }
    return true;
}

bool quadsDiffer(const DocumentQuad& a, const DocumentQuad& b, int height, int width)
{
    // Nested quads do not count as differing, however far apart their corners are.
    if (quadContainsQuad(a, b, height, width) || quadContainsQuad(b, a, height, width))
        return false;
    const auto pa = pixelCorners(a, height, width);
    const auto pb = pixelCorners(b, height, width);
    const double limit = 0.05 * longerSide(height, width);
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::hypot(pa[i].x - pb[i].x, pa[i].y - pb[i].y) > limit)
            return true;
    }
    return false;
}

bool hugsImageFrame(const DocumentQuad& quad, int height, int width)
{
    // Accepts distances from 10 to 18 px. A side counts below only when both its ends lie in that
    // band, so a slanted side does not.
    const auto near = [](double d) { return std::abs(d - 14) <= 4; };
    int sides = 0;
    sides += near(quad.topLeft.x * width) && near(quad.bottomLeft.x * width);
    sides += near((1 - quad.topRight.x) * width) && near((1 - quad.bottomRight.x) * width);
    sides += near(quad.topLeft.y * height) && near(quad.topRight.y * height);
    sides += near((1 - quad.bottomLeft.y) * height) && near((1 - quad.bottomRight.y) * height);
    return sides > 2;
}

bool quadsAgree(const DocumentQuad& a, const DocumentQuad& b, int height, int width)
{
    return cornersWithin(a, b, height, width, 0.015);
}

bool quadsRoughlyAgree(const DocumentQuad& a, const DocumentQuad& b, int height, int width)
{
    return cornersWithin(a, b, height, width, 0.03);
}

// Sorts the four corners into unchanged, moved outward, or neither. With a longer side of 1600 and
// the default limits, up to 32 px is unchanged and from 56 px on is moved; a shift of 40 px is
// neither and makes both final tests fail.
bool extendsAtCorners(const DocumentQuad& larger, int height, int width, const DocumentQuad& smaller, bool twoOppositeAllowed, double moved,
    double same)
{
    if (!(quadArea(larger) > quadArea(smaller) + 0.01))
        return false;
    const auto p = quadCorners(larger);
    const auto q = quadCorners(smaller);
    const double longer = longerSide(height, width);
    int unchanged = 0;
    std::vector<int> outward;
    for (std::size_t j = 0; j < 4; ++j) {
        const double d = pixelDistance(q[j], p[j], height, width);
        if (d <= same * longer) {
            ++unchanged;
        } else if (d >= moved * longer
            && pixelDistance(p[j], kImageCorners[j], height, width) < pixelDistance(q[j], kImageCorners[j], height, width)) {
            outward.push_back(int(j));
        }
    }
    if (unchanged == 3 && outward.size() == 1)
        return true;
    // Opposite corners are two places apart in the corner order: 0 and 2, or 1 and 3.
    return twoOppositeAllowed && unchanged == 2 && outward.size() == 2 && std::abs(outward[0] - outward[1]) == 2;
}

// Asks extendsAtCorners with the roles turned round: the old quad is the larger one that reaches
// out. The three kept corners may drift by up to 3% of the longer side here, more than the default
// 2%.
bool isBetterShapedCut(const DocumentQuad& old, const DocumentQuad& cut, int height, int width)
{
    return quadArea(cut) >= 0.8 * quadArea(old) && hasParallelOppositeEdges(cut, height, width)
        && rightAngleScore(cut, height, width) > rightAngleScore(old, height, width) + 0.05
        && extendsAtCorners(old, height, width, cut, false, 0.035, 0.03);
}

bool isBottomCut(const DocumentQuad& cut, int height, int width, const DocumentQuad& old)
{
    const double limit = 0.035 * longerSide(height, width);
    const double nearTop = 0.02 * longerSide(height, width);
    // Both bottom corners have to rise by more than the limit, so a cut that lifts just one of
    // them does not qualify.
    return quadArea(cut) >= 0.7 * quadArea(old) && quadContainsQuad(old, cut, height, width)
        && pixelDistance(old.topLeft, cut.topLeft, height, width) <= nearTop
        && pixelDistance(old.topRight, cut.topRight, height, width) <= nearTop
        && (old.bottomLeft.y - cut.bottomLeft.y) * height > limit && (old.bottomRight.y - cut.bottomRight.y) * height > limit;
}

bool extendsToImageTop(const DocumentQuad& taller, int height, int width, const DocumentQuad& current)
{
    const double nearBottom = 0.02 * longerSide(height, width);
    // The top corners may move sideways by less than 0.02 of the width, so the page grows upward
    // along its own sides and does not widen.
    return quadArea(taller) > quadArea(current) + 0.03 && taller.topLeft.y < 0.04 && taller.topRight.y < 0.04
        && std::abs(taller.topLeft.x - current.topLeft.x) < 0.02 && std::abs(taller.topRight.x - current.topRight.x) < 0.02
        && pixelDistance(taller.bottomLeft, current.bottomLeft, height, width) <= nearBottom
        && pixelDistance(taller.bottomRight, current.bottomRight, height, width) <= nearBottom;
}

bool colourReachesHigher(const DocumentQuad& colour, int height, int width, const DocumentQuad& current)
{
    const double limit = 0.035 * longerSide(height, width);
    const DocumentQuad& k = current;
    // The top-left corner is the low one here; the return below is the mirror image for the top
    // right, with each x limit reflected, such as 0.06 against 0.94. A change to one limit needs
    // its counterpart changed too.
    if (k.topLeft.y > 0.06 && k.topLeft.x <= 0.06 && k.bottomLeft.x <= 0.02 && k.topRight.x >= 0.97 && k.bottomRight.x >= 0.97
        && colour.topLeft.x <= 0.02 && (k.topLeft.y - colour.topLeft.y) * height >= limit)
        return true;
    return k.topRight.y > 0.06 && k.topRight.x >= 0.94 && k.bottomRight.x >= 0.98 && k.topLeft.x <= 0.03 && k.bottomLeft.x <= 0.03
        && colour.topRight.x >= 0.98 && (k.topRight.y - colour.topRight.y) * height >= limit;
}

bool cornerPulledIn(const DocumentQuad& quad, int height, int width)
{
    const auto c = quadCorners(quad);
    int near = 0;
    std::size_t other = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::abs(c[i].x - kImageCorners[i].x) <= 0.05 && std::abs(c[i].y - kImageCorners[i].y) <= 0.05)
            ++near;
        else
            other = i;
    }
    // The index of the odd corner means something only when exactly three are near, so the count
    // is tested first.
    return near == 3 && pixelDistance(c[other], kImageCorners[other], height, width) > 0.1 * longerSide(height, width);
}

std::optional<DocumentQuad> mergeCornerExtension(const DocumentQuad& extension, const DocumentQuad& confirming, int height, int width,
    const DocumentQuad& current)
{
    if (!extendsAtCorners(extension, height, width, current))
        return std::nullopt;
    const auto p = quadCorners(extension);
    const auto k = quadCorners(current);
    const auto r = quadCorners(confirming);
    const double longer = longerSide(height, width);
    for (std::size_t j = 0; j < 4; ++j) {
        // Where the extension leaves the current quad by the distance that counts as moved, the
        // confirming quad must have its corner close by. Corners that stayed put need no backing.
        if (pixelDistance(k[j], p[j], height, width) >= 0.035 * longer && pixelDistance(p[j], r[j], height, width) > 0.02 * longer)
            return std::nullopt;
    }
    // Takes the outer value of each axis separately, so a merged corner can draw x from one quad
    // and y from the other: (0.10, 0.12) and (0.04, 0.14) at the top left give (0.04, 0.12).
    const DocumentQuad merged{
        {std::min(current.topLeft.x, extension.topLeft.x), std::min(current.topLeft.y, extension.topLeft.y)},
        {std::max(current.topRight.x, extension.topRight.x), std::min(current.topRight.y, extension.topRight.y)},
        {std::max(current.bottomRight.x, extension.bottomRight.x), std::max(current.bottomRight.y, extension.bottomRight.y)},
        {std::min(current.bottomLeft.x, extension.bottomLeft.x), std::max(current.bottomLeft.y, extension.bottomLeft.y)},
    };
    if (!quadContainsQuad(merged, current, height, width))
        return std::nullopt;
    return merged;
}

// Both ends of a side must lie on the frame in these four tests, so a page touching it with one
// corner has no side there.
bool topOnBorder(const DocumentQuad& quad)
{
    return quad.topLeft.y <= 0.02 && quad.topRight.y <= 0.02;
}

bool rightOnBorder(const DocumentQuad& quad)
{
    return quad.topRight.x >= 0.98 && quad.bottomRight.x >= 0.98;
}

bool bottomOnBorder(const DocumentQuad& quad)
{
    return quad.bottomLeft.y >= 0.98 && quad.bottomRight.y >= 0.98;
}

bool leftOnBorder(const DocumentQuad& quad)
{
    return quad.topLeft.x <= 0.02 && quad.bottomLeft.x <= 0.02;
}

bool hasSideOnBorder(const DocumentQuad& quad)
{
    return topOnBorder(quad) || rightOnBorder(quad) || bottomOnBorder(quad) || leftOnBorder(quad);
}

// Looser than leftOnBorder and rightOnBorder: a single corner is enough.
bool touchesSideBorder(const DocumentQuad& quad)
{
    return quad.topLeft.x <= 0.02 || quad.bottomLeft.x <= 0.02 || quad.topRight.x >= 0.98 || quad.bottomRight.x >= 0.98;
}

// The comparisons are strict, so a corner at exactly 0.02 counts as on the border, in line with
// the side tests above.
bool cornerClearOfBorder(NormalizedPoint point)
{
    return point.x > 0.02 && point.x < 0.98 && point.y > 0.02 && point.y < 0.98;
}

} // namespace quorvane
