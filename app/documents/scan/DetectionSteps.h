#pragma once

// The pieces page detection is built from, on the working image of one detection run (8-bit BGR,
// at most 1600 px on its longer side): the contour scorer, the grey-level and colour masks that
// propose a sheet, the sweeps that trust a proposal only when two successive settings agree, and
// the pixel evidence that checks paper inside and background outside a proposal. Everything here
// is stateless; the matrices made on the way are released on return, also when OpenCV throws.

#include "documents/scan/PageDetection.h"

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

using CvContours = std::vector<std::vector<cv::Point>>;
// Scores the outer contours of a mask that was padded by `margin` px.
using QuadScorer = std::function<QuadCandidate(const CvContours& contours, int margin)>;
using QuadVerifier = std::function<bool(const DocumentQuad& quad)>;
using ScoredQuadVerifier = std::function<bool(const DocumentQuad& quad, double score)>;

// The best four-cornered outline among the outer contours of a mask of `width` × `height` that was
// padded by `margin` px: contours covering 0.12 to `maxAreaFraction` of the image, simplified to a
// convex four-point polygon, scored 0.68 × min(1, area / 0.75) + 0.32 × rightAngleScore; among
// equal scores the first contour's.
QuadCandidate scoreContourQuads(const CvContours& contours, int height, int width, int margin = 0, double maxAreaFraction = 0.97);

// Masks at fixed levels above Otsu's (0 to 24% of the way to white, or the wide series from 0%),
// padded by 30 px and closed; the first of two successive agreeing quads (the later one with any
// placement). Without any placement the reference must have a side on the frame.
QuadCandidate thresholdSweepCandidate(const cv::Mat& grey, const QuadScorer& scorer, bool wideSweep, bool anyPlacement,
    const DocumentQuad& reference);
// Openings of 10 to 22% of the shorter side that cut the sheet off from what touches it; the
// earlier of two successive verified and agreeing quads.
QuadCandidate openingSweepCandidate(const cv::Mat& mask, const QuadScorer& scorer, const ScoredQuadVerifier& verifier);

// The sheet as low-saturation, bright pixels in HSV.
struct ColourMaskOptions {
    double valueFloor = 45;
    double warmMinimumSaturation = 20;
    bool warmWide = false;
    bool excludeWarm = false;
    bool nearFullFrame = false;
    bool openMask = false;
    bool requireWarmOutside = false;
    bool refineSides = false;
    bool refineTop = false;
    QuadVerifier verifier = {};
};
QuadCandidate colourMaskCandidate(const cv::Mat& image, const QuadScorer& scorer, double saturationLimit, const ColourMaskOptions& options);

// Warm-hued surface outside and white paper inside the top (or bottom) edge at 7 of 9 samples.
bool edgeBordersWarmSurface(const cv::Mat& image, const DocumentQuad& quad, bool bottom);

struct SideTestOptions {
    std::optional<double> level;
    bool nearBorder = false;
    bool nearBorderStrict = false;
    bool noWarm = false;
};
// Paper inside and background outside along all four sides (more than 28 of 36 samples).
bool sidesSeparatePaperFromBackground(const cv::Mat& image, const DocumentQuad& quad, const SideTestOptions& options = {});
// The same for sides that may lie on the frame: the outside is looked at only as far as the frame.
bool sidesSeparateNearBorder(const cv::Mat& image, const DocumentQuad& quad, const cv::Mat& paper, const cv::Mat& background, bool borderColumns);
// Every side on the frame shows paper-bright grey just inside it (0.7 × the Otsu level).
bool borderSidesLookBright(const DocumentQuad& quad, const cv::Mat& grey, double level);
// A dark band above the top edge and bright paper below it, or a warm surface above it.
bool darkBandAboveTop(const cv::Mat& grey, const cv::Mat& image, const DocumentQuad& quad);
// A full-width adaptive quad that the current quad confirms, bright at the frame and dark above.
bool fullWidthCandidateOk(const DocumentQuad& candidate, const cv::Mat& blurredGrey, const DocumentQuad& current, const cv::Mat& image,
    double level);
// The quad moved out to the contour it came from, where that sticks out by at most 2.5% of the
// longer side; unchanged otherwise.
DocumentQuad refineToContour(const DocumentQuad& quad, const CvContours& contours, const cv::Mat& image, int margin, bool top,
    bool sides = false);

// The colour searches: one plain run, then the near-full-frame and warm-outside series.
QuadCandidate colourCandidateSearch(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier);
QuadCandidate warmSurfaceSweep(const cv::Mat& image, const QuadScorer& scorer, bool requireWarmOutside);
QuadCandidate valueFloorSweep(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier, double level, bool noWarm = false,
    bool openMask = false, bool refineSides = false);
QuadCandidate warmSaturationSweep(const cv::Mat& image, const QuadScorer& scorer, const QuadVerifier& verifier);

// Shared mask steps: zero padding, rectangle closing and opening with a zero border, outer contours.
cv::Mat paddedMask(const cv::Mat& mask, int pad);
cv::Mat closedMask(const cv::Mat& mask, int kernel, int iterations = 2);
cv::Mat openedMask(const cv::Mat& mask, int kernel);
CvContours outerContours(const cv::Mat& mask);

} // namespace quorvane
