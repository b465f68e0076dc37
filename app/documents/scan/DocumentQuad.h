#pragma once

// The crop outline of a scanned page: four corners relative to the image (0 the left or top edge,
// 1 the right or bottom edge), always top-left, top-right, bottom-right, bottom-left, and the
// geometry that detection, the corner editor and the crop share.

#include <array>
#include <optional>
#include <vector>

namespace quorvane {

struct NormalizedPoint {
    double x = 0;
    double y = 0;

    NormalizedPoint clamped() const;
    bool operator==(const NormalizedPoint&) const = default;
};

struct DocumentQuad {
    NormalizedPoint topLeft{0, 0};
    NormalizedPoint topRight{1, 0};
    NormalizedPoint bottomRight{1, 1};
    NormalizedPoint bottomLeft{0, 1};

    // A copy with corner `index` (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left)
    // replaced by `point`, clamped to the image.
    DocumentQuad withCorner(int index, NormalizedPoint point) const;
    bool operator==(const DocumentQuad&) const = default;
};

struct QuadDetectionResult {
    DocumentQuad quad;
    double confidence = 0;
    bool detected = false;
};

std::array<NormalizedPoint, 4> quadCorners(const DocumentQuad& quad);
// The shoelace area; 1 for the whole image.
double quadArea(const DocumentQuad& quad);
// Strictly convex: every turn of the outline at least 1e-6 and all in one direction.
bool isConvexQuad(const DocumentQuad& quad);
// Convex and at least a hundredth of the image: what the crop accepts.
bool isUsableQuad(const DocumentQuad& quad);
// Four points in any order, clamped; std::invalid_argument "Four points required" otherwise.
DocumentQuad orderQuadCorners(const std::vector<NormalizedPoint>& points);

// A point found in a mask of `width` × `height` that was padded by `border` px, relative and clamped.
NormalizedPoint pixelToQuadPoint(double px, double py, int border, int width, int height);

// The quad turned with its page by a quarter turn, each corner still on the same spot of the paper.
DocumentQuad turnQuad(const DocumentQuad& quad, bool clockwise);

// Shape measures in pixels of an image of `width` × `height`.
// The mean over the corners of 1 − |cos| of the corner's angle; 1 for a rectangle.
double rightAngleScore(const DocumentQuad& quad, int height, int width);
// Top against bottom and left against right edge differ in direction by at most 0.25 rad.
bool hasParallelOppositeEdges(const DocumentQuad& quad, int height, int width);
// Every corner of `inner` lies inside `outer` or at most tolerance × the longer side outside it.
bool quadContainsQuad(const DocumentQuad& outer, const DocumentQuad& inner, int height, int width, double tolerance = 0.01);
// Neither contains the other and some corner lies more than 5% of the longer side from its partner.
bool quadsDiffer(const DocumentQuad& a, const DocumentQuad& b, int height, int width);
// More than two sides run 10 to 18 px inside the image's frame: the outline of the photo's border.
bool hugsImageFrame(const DocumentQuad& quad, int height, int width);

// Every corner of `a` within 1.5% (agree) or 3% (roughly agree) of the longer side of its partner in `b`.
bool quadsAgree(const DocumentQuad& a, const DocumentQuad& b, int height, int width);
bool quadsRoughlyAgree(const DocumentQuad& a, const DocumentQuad& b, int height, int width);
// `larger` is `smaller` reaching further out toward the image's own corner at exactly one corner (or,
// when allowed, at two opposite corners), the other corners staying put: larger by more than 1% of
// the image, an outward corner at least `moved` × the longer side away, a same one at most `same`.
bool extendsAtCorners(const DocumentQuad& larger, int height, int width, const DocumentQuad& smaller, bool twoOppositeAllowed = false,
    double moved = 0.035, double same = 0.02);
// `cut` is `old` with a corner pulled in, at least 80% of its area, parallel and clearly squarer.
bool isBetterShapedCut(const DocumentQuad& old, const DocumentQuad& cut, int height, int width);
// `cut` keeps the top corners of `old` and ends more than 3.5% of the longer side higher.
bool isBottomCut(const DocumentQuad& cut, int height, int width, const DocumentQuad& old);
// `taller` is `current` with its top raised to the image's top edge, the bottom kept.
bool extendsToImageTop(const DocumentQuad& taller, int height, int width, const DocumentQuad& current);
// `current` spans the width with one top corner lower than the colour quad's, by 3.5% of the longer side.
bool colourReachesHigher(const DocumentQuad& colour, int height, int width, const DocumentQuad& current);
// Three corners within 0.05 of the image's corners, the fourth more than 10% of the longer side from its own.
bool cornerPulledIn(const DocumentQuad& quad, int height, int width);
// The outermost corners of `current` and `extension` where `extension` reaches further out at one
// corner that `confirming` backs (within 2% of the longer side); none otherwise.
std::optional<DocumentQuad> mergeCornerExtension(const DocumentQuad& extension, const DocumentQuad& confirming, int height, int width,
    const DocumentQuad& current);

// Which sides lie on the image's frame (within 0.02 of it).
bool topOnBorder(const DocumentQuad& quad);
bool rightOnBorder(const DocumentQuad& quad);
bool bottomOnBorder(const DocumentQuad& quad);
bool leftOnBorder(const DocumentQuad& quad);
bool hasSideOnBorder(const DocumentQuad& quad);
// Some corner at the left or right frame (x ≤ 0.02 or ≥ 0.98).
bool touchesSideBorder(const DocumentQuad& quad);
// 0.02 < x < 0.98 and 0.02 < y < 0.98.
bool cornerClearOfBorder(NormalizedPoint point);

} // namespace quorvane
