/*
 * Finds the outline of a paper sheet in a photo by letting several segmentations propose quads and
 * weighing them against each other. Each mask goes through contours to scoreContourQuads, which
 * yields the best four-cornered shape and its score. QuadSearch holds the shared readings, the
 * standing candidate and the flags that steps leave for later ones, so the steps must run in the
 * order detectDocumentQuad calls them. Early steps pick a starting quad, middle ones try to cut or
 * extend it, and the last ones accept it, replace it or report that no sheet was found.
 */
#include "documents/scan/PageDetection.h"

#include "documents/scan/DetectionSteps.h"
#include "documents/scan/ScanImageCodec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

// The lowest score for a quad to be taken as a sheet; it is on the scale of scoreContourQuads and
// has to move with its weights.
constexpr double kAcceptedScore = 0.55;
// Larger photos are reduced to this, which bounds the work and the range over which the fixed
// pixel sizes below have to hold.
constexpr int kWorkingLongerSide = 1600;

// The sheet spans the photo's width and reaches its bottom while its top lies lower than the top.
bool spansWidthWithTopLower(const DocumentQuad& q)
{
    // One top corner below 0.05 is enough, so a tilted top edge also counts.
    return q.topLeft.x <= 0.05 && q.bottomLeft.x <= 0.05 && q.topRight.x >= 0.95 && q.bottomRight.x >= 0.95 && q.bottomLeft.y >= 0.95
        && q.bottomRight.y >= 0.95 && (q.topLeft.y > 0.05 || q.topRight.y > 0.05);
}

bool clearOfSideBorders(const DocumentQuad& q)
{
    return q.topLeft.x > 0.02 && q.bottomLeft.x > 0.02 && q.topRight.x < 0.98 && q.bottomRight.x < 0.98;
}

// A colour quad running corner to corner across the photo with the two other corners inside.
bool isDiagonalColourQuad(const DocumentQuad& q)
{
    // First the diagonal from the top right to the bottom left, then the one from the top left to
    // the bottom right.
    return (q.topRight.x >= 0.98 && q.topRight.y <= 0.06 && q.bottomLeft.x <= 0.02 && q.bottomLeft.y >= 0.95 && q.topLeft.y > 0.06
               && q.bottomRight.y < 0.95)
        || (q.topLeft.x <= 0.02 && q.topLeft.y <= 0.06 && q.bottomRight.x >= 0.98 && q.bottomRight.y >= 0.95 && q.topRight.y > 0.06
            && q.bottomLeft.y < 0.95);
}

} // namespace

// Area weighs 0.68 and is full from three quarters of the image on; squareness weighs 0.32. A
// perfect rectangle over 0.6 of the image scores 0.68 × 0.8 + 0.32 = 0.864, and one covering less
// than about a quarter stays below kAcceptedScore.
QuadCandidate scoreContourQuads(const CvContours& contours, int height, int width, int margin, double maxAreaFraction)
{
    QuadCandidate best;
    const double imageArea = double(width) * double(height);
    if (imageArea <= 0)
        return best;
    for (const auto& points : contours) {
        const double a = cv::contourArea(points) / imageArea;
        // Drops specks and, with a limit below 1, the contour of a mask that is white almost
        // everywhere.
        if (a < 0.12 || a > maxAreaFraction)
            continue;
        const double perimeter = cv::arcLength(points, true);
        // Simplifies more and more coarsely until four corners remain. The first tolerance that
        // gives a usable quad ends the tries for this contour, which keeps the corners as close to
        // it as possible.
        for (const double epsilon : {0.02, 0.025, 0.03, 0.035, 0.04}) {
            std::vector<cv::Point> approx;
            cv::approxPolyDP(points, approx, epsilon * perimeter, true);
            if (approx.size() != 4 || !cv::isContourConvex(approx))
                continue;
            std::vector<NormalizedPoint> corners;
            for (const cv::Point& p : approx)
                corners.push_back(pixelToQuadPoint(p.x, p.y, margin, width, height));
            const DocumentQuad q = orderQuadCorners(corners);
            // Clamping and reordering can flatten the shape or repeat a corner, so convexity is
            // tested again on the final quad.
            if (!isConvexQuad(q) || quadArea(q) < 0.01)
                continue;
            const double score = 0.68 * std::min(1.0, a / 0.75) + 0.32 * rightAngleScore(q, height, width);
            if (score > best.score) {
                best.score = score;
                best.quad = q;
            }
            break;
        }
    }
    return best;
}

// Looks for a quad that holds still while the brightness level rises. One level can cut out a
// chance shape; two neighbouring levels that agree within 1.5% of the longer side are taken as
// proof.
QuadCandidate thresholdSweepCandidate(const cv::Mat& grey, const QuadScorer& scorer, bool wideSweep, bool anyPlacement, const DocumentQuad& reference)
{
    if (!anyPlacement && !hasSideOnBorder(reference))
        return {};
    const int width = grey.cols;
    const int height = grey.rows;
    double otsu = 0;
    {
        cv::Mat discarded;
        // The call is made for the Otsu level it returns; the mask itself is not used.
        otsu = cv::threshold(grey, discarded, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    }
    static const std::vector<double> wide{0, 0.01, 0.02, 0.04, 0.08, 0.16, 0.24};
    static const std::vector<double> any{0.08, 0.16, 0.24, 0.32};
    static const std::vector<double> plain{0.08, 0.16, 0.24};
    const std::vector<double>& fractions = wideSweep ? wide : anyPlacement ? any : plain;
    QuadCandidate previous;
    for (const double t : fractions) {
        cv::Mat mask;
        // The fraction runs from Otsu's level up to white: with a level of 155, a fraction of 0.08
        // gives 163.
        cv::threshold(grey, mask, t * (255 - otsu) + otsu, 255, cv::THRESH_BINARY);
        const double f = double(cv::countNonZero(mask)) / (double(width) * height);
        if (f < 0.12 || f > 0.97) {
            // Forgetting the previous quad means that agreement can come only from two successive
            // levels.
            previous = {};
            continue;
        }
        // The margin handed to the scorer must equal the padding, or the corners come out shifted.
        QuadCandidate c = scorer(outerContours(closedMask(paddedMask(mask, 30), 15)), 30);
        if (c.quad && previous.quad && (anyPlacement || hasSideOnBorder(*c.quad)) && quadsAgree(*previous.quad, *c.quad, height, width))
            return anyPlacement ? c : previous;
        previous = std::move(c);
    }
    return {};
}

// Cuts bridges between the sheet and other bright areas with growing openings, and accepts a quad
// that passes the verifier and agrees with its predecessor at two successive sizes. The earlier
// one is returned, since the smaller opening changes the outline less.
QuadCandidate openingSweepCandidate(const cv::Mat& mask, const QuadScorer& scorer, const ScoredQuadVerifier& verifier)
{
    const int shorter = std::min(mask.cols, mask.rows);
    // Leaves room for half of the largest opening plus 30 px. A shorter side of 990 gives 109 + 30
    // = 139.
    const int pad = int(std::ceil(0.22 * shorter / 2)) + 30;
    const cv::Mat closed = closedMask(paddedMask(mask, pad), 15);
    QuadCandidate previous;
    for (const double f : {0.10, 0.14, 0.18, 0.22}) {
        // The lowest bit is set to make the size odd, so that it has a centre pixel: 0.22 of 990
        // rounds to 218 and becomes 219.
        const int k = std::max(int(std::lround(f * shorter)) | 1, 3);
        QuadCandidate c = scorer(outerContours(openedMask(closed, k)), pad);
        if (c.quad && verifier(*c.quad, c.score)) {
            if (previous.quad && quadsAgree(*previous.quad, *c.quad, mask.rows, mask.cols))
                return previous;
            previous = std::move(c);
        } else {
            previous = {};
        }
    }
    return {};
}

namespace {

// The photo at its working size with what every step of the search reads of it, the candidates
// found so far and the one that currently stands. The steps run in the order detectDocumentQuad
// calls them; each reads what the ones before it left.
struct QuadSearch {
    explicit QuadSearch(cv::Mat working)
        : image(std::move(working)), W(image.cols), H(image.rows), plainScorer(scorer(0.97))
    {
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0);
    }

    bool parallel(const DocumentQuad& q) const { return hasParallelOppositeEdges(q, H, W); }

    QuadScorer scorer(double maxArea) const
    {
        // Captures the sizes by value and not the search object, so the returned scorer stands on
        // its own.
        return QuadScorer([H = H, W = W, maxArea](const CvContours& contours, int margin) {
            return scoreContourQuads(contours, H, W, margin, maxArea);
        });
    }

    // Steps that mend the quad go through here so that colourChosen is cleared; otherwise
    // slantedOnWarmSurface would judge the new quad as if colour had supplied it.
    void replace(const QuadCandidate& by)
    {
        current = by;
        colourChosen = false;
    }

    // The sheet's edges.
    void findEdgeCandidate()
    {
        cv::Mat edges;
        cv::Canny(blurred, edges, 55, 165, 3, true);
        // Closing joins small breaks in the edge lines, without which the outline would fall apart
        // into open pieces that enclose little area.
        edge = scoreContourQuads(outerContours(closedMask(edges, 7)), H, W);
    }

    // Bright paper against a darker surface, with Otsu's level.
    void findOtsuCandidate()
    {
        level = cv::threshold(blurred, otsuMask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        const double white = double(cv::countNonZero(otsuMask)) / (double(W) * H);
        // The edge candidate stands unless a bright one beats it below, including when the mask is
        // nearly empty or nearly full and is not searched at all.
        winner = edge;
        if (white >= 0.12 && white <= 0.95) {
            const QuadCandidate bright = scoreContourQuads(outerContours(closedMask(otsuMask, 15)), H, W);
            // Two quads that contradict each other block most mending steps until something
            // settles the conflict.
            disagree = edge.quad && bright.quad && quadsDiffer(*edge.quad, *bright.quad, H, W);
            if (!bright.quad || hugsImageFrame(*bright.quad, H, W)) {
                winner = edge;
            } else if (!edge.quad || bright.score > edge.score) {
                // An equal score keeps the edge candidate.
                winner = bright;
                otsuPreferred = bright.quad;
            }
        }
    }

    // Paper by its colour.
    void findColourCandidate()
    {
        // The area limit of 1.0 lets a sheet that fills the photo through, which plainScorer would
        // drop. The brightness test reads Otsu's level, so findOtsuCandidate has to come first.
        colour = colourCandidateSearch(image, scorer(1.0), [&](const DocumentQuad& q) { return borderSidesLookBright(q, blurred, level); });
        // The colour quad scores lower yet reaches further out at a corner: a hint that the winner
        // misses part of the page, not a replacement for it.
        colourExtends = colour.quad && winner.quad && colour.score < winner.score && extendsAtCorners(*colour.quad, H, W, *winner.quad, true);
        skewed = !colour.quad && winner.quad && !parallel(*winner.quad);
        // Empty when neither edges nor brightness gave a quad. colourExtends and skewed cannot
        // both hold, as one needs a colour quad and the other its absence.
        reference = (colourExtends || skewed || !edge.quad) ? winner.quad : edge.quad;
    }

    // Fixed levels above Otsu's, when nothing better is at hand.
    void sweepFixedLevels()
    {
        // Set before the early return, because the later steps work on the current quad even when
        // no sweep runs.
        current = winner;
        if ((colour.quad && !colourExtends) || disagree || !reference)
            return;
        // For a skewed reference the scorer lets through nothing but better-shaped cuts, so other
        // shapes cannot form the agreeing pair in the sweep.
        const QuadScorer shapeScorer = [&](const CvContours& contours, int margin) {
            QuadCandidate r = plainScorer(contours, margin);
            if (skewed && !(r.quad && isBetterShapedCut(*reference, *r.quad, H, W)))
                return QuadCandidate{};
            return r;
        };
        const QuadCandidate sweep = thresholdSweepCandidate(blurred, shapeScorer, colourExtends, skewed, *reference);
        const bool betterShape = skewed && sweep.quad && isBetterShapedCut(*reference, *sweep.quad, H, W);
        bool rejected = !sweep.quad || sweep.score < kAcceptedScore;
        // A sweep that is not a better-shaped cut has to grow: it must cover the reference and be
        // larger than it, by more than 2% of the image unless colour already hinted at an
        // extension.
        if (!rejected && !betterShape)
            rejected = quadArea(*sweep.quad) <= quadArea(*reference) + (colourExtends ? 0 : 0.02) || !quadContainsQuad(*sweep.quad, *reference, H, W);
        if (!rejected)
            rejected = !parallel(*sweep.quad);
        if (!rejected && colourExtends) {
            // A sweep that merely reaches out at one corner or at two opposite ones is not taken.
            // sweepTaken then stays false, so weighAdaptiveMends sets colourHigher and leaves the
            // question to the adaptive step.
            if (!extendsAtCorners(*sweep.quad, H, W, *reference, true)) {
                current = sweep;
                sweepTaken = true;
            }
        } else if (!rejected) {
            current = sweep;
        }
    }

    // The colour candidate where it is sound and covers the current one.
    void preferSoundColour()
    {
        if (colour.quad && !colourExtends && colour.score >= kAcceptedScore && parallel(*colour.quad)) {
            // Covering the current quad is not enough: the colour quad must also be clearly larger
            // or score higher.
            if (!current.quad
                || (quadContainsQuad(*colour.quad, *current.quad, H, W)
                    && (quadArea(*colour.quad) > quadArea(*current.quad) + 0.02 || colour.score > current.score))) {
                current = colour;
                // A sound colour quad settles the conflict between edges and brightness, which
                // reopens the mending steps below.
                disagree = false;
                colourChosen = true;
            }
        }
    }

    // A sheet on a warm-hued surface, running off the bottom or touching the top.
    void mendOnWarmSurface()
    {
        if (disagree || !current.quad)
            return;
        const DocumentQuad q = *current.quad;
        // Both top corners must lie on the same side of 0.06. A top edge with one corner above and
        // one below it fits neither case and is left alone.
        const bool offBottom = q.topLeft.y > 0.06 && q.topRight.y > 0.06 && q.bottomLeft.y > 0.95 && q.bottomRight.y > 0.95;
        const bool atTop = q.topLeft.y < 0.06 && q.topRight.y < 0.06;
        if (offBottom || atTop) {
            const QuadCandidate warm = warmSurfaceSweep(image, plainScorer, atTop);
            if (warm.quad && warm.score >= kAcceptedScore && parallel(*warm.quad)) {
                // The first case accepts a sheet that ends higher than the current quad. The
                // second accepts a moderately smaller quad inside it, keeping at least 70% of its
                // area, if its sides divide paper from background.
                if (isBottomCut(*warm.quad, H, W, q) && edgeBordersWarmSurface(image, *warm.quad, true)) {
                    replace(warm);
                } else if (quadArea(*warm.quad) >= 0.7 * quadArea(q) && quadArea(*warm.quad) < quadArea(q) - 0.02
                    && quadContainsQuad(q, *warm.quad, H, W) && sidesSeparatePaperFromBackground(image, *warm.quad)) {
                    replace(warm);
                }
            }
        }
    }

    // A quad touching the top whose real top edge lies lower.
    void lowerTopEdge()
    {
        if (disagree || !current.quad || !(current.quad->topLeft.y < 0.06 && current.quad->topRight.y < 0.06))
            return;
        const DocumentQuad q = *current.quad;
        const double lower = 0.035 * std::max(W, H);
        // Up to three passes, stopping at the first find: with warm areas handled as usual, then
        // with noWarm, then with noWarm for quads standing clear of the sides.
        for (const auto& [noWarm, offSides] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
            const auto verifier = [&, noWarm = noWarm, offSides = offSides](const DocumentQuad& c) {
                // Each pass takes one kind of placement: the first two want a quad that touches a
                // side border, the third one that touches none.
                if (offSides != clearOfSideBorders(c))
                    return false;
                // Both top corners must drop by more than 3.5% of the longer side, 56 px at 1600,
                // while at least 70% of the area stays.
                return quadArea(c) >= 0.7 * quadArea(q) && quadArea(c) < quadArea(q) - 0.02 && (c.topLeft.y - q.topLeft.y) * H > lower
                    && (c.topRight.y - q.topRight.y) * H > lower && quadContainsQuad(q, c, H, W, noWarm ? 0.02 : 0.01) && parallel(c)
                    && sidesSeparatePaperFromBackground(image, c, {.level = level, .nearBorder = true, .noWarm = noWarm});
            };
            const QuadCandidate found = valueFloorSweep(image, plainScorer, verifier, level, noWarm, offSides, true);
            if (found.quad && found.score >= kAcceptedScore) {
                replace(found);
                break;
            }
        }
    }

    // A full-width sheet whose top is joined to something bright: openings cut it free.
    void cutTopFreeByOpenings()
    {
        if (disagree || !current.quad || !spansWidthWithTopLower(*current.quad) || darkBandAboveTop(grey, image, *current.quad))
            return;
        const DocumentQuad q = *current.quad;
        const double currentScore = current.score;
        const QuadCandidate opened = openingSweepCandidate(otsuMask, plainScorer, [&](const DocumentQuad& c, double score) {
            // The current quad is passed as the larger one, so the cut may pull in a single corner
            // and must leave the other three in place. It also has to beat the current score, as
            // mere similarity is no gain.
            return score > currentScore && quadArea(c) >= 0.9 * quadArea(q) && parallel(c) && extendsAtCorners(q, H, W, c);
        });
        if (opened.quad)
            replace(opened);
    }

    // What the adaptive threshold may still mend.
    void weighAdaptiveMends()
    {
        // Stays false without a current quad, which sends tryAdaptiveCandidate to work in that
        // case as well.
        isParallel = current.quad && parallel(*current.quad);
        pulledIn = isParallel && cornerPulledIn(*current.quad, H, W);
        topGap = isParallel && spansWidthWithTopLower(*current.quad) && !darkBandAboveTop(grey, image, *current.quad);
        // A sweep already taken has answered the colour hint, so colourHigher then stays false.
        if (!sweepTaken)
            colourHigher = colourExtends || (current.quad && colour.quad && colourReachesHigher(*colour.quad, H, W, *current.quad));
    }

    // The adaptive candidate.
    void tryAdaptiveCandidate()
    {
        // A parallel quad with nothing left to mend needs no further candidate.
        if (isParallel && !pulledIn && !topGap && !colourHigher)
            return;
        // The neighbourhood spans about 30% of the longer side, wide enough to follow uneven light
        // without following the print. OpenCV requires an odd size: 480 becomes 481.
        const int blockSize = std::max(int(std::lround(std::max(W, H) * 0.3)) | 1, 51);
        cv::Mat adaptive;
        cv::adaptiveThreshold(blurred, adaptive, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, blockSize, 5);
        const double f = double(cv::countNonZero(adaptive)) / (double(W) * H);
        if (!(f >= 0.12 && f <= 0.95))
            return;
        const int pad = colourHigher ? 30 : 0;
        if (colourHigher)
            adaptive = paddedMask(adaptive, pad);
        const CvContours contours = outerContours(closedMask(adaptive, 15));
        adaptive.release();
        const QuadCandidate d = scoreContourQuads(contours, H, W, pad);
        std::optional<DocumentQuad> refined;
        // Refining is tried here only to settle a conflict. A refined quad therefore implies that
        // d.quad exists, which edgeRescue relies on when it reads it.
        if (disagree && d.quad)
            refined = refineToContour(*d.quad, contours, image, pad, true, true);
        const bool edgeRescue = disagree && edge.quad && refined && touchesSideBorder(*refined) && quadsRoughlyAgree(*edge.quad, *d.quad, H, W)
            && quadContainsQuad(*refined, *edge.quad, H, W)
            && sidesSeparatePaperFromBackground(image, *refined, {.level = level, .nearBorder = true});
        // Needs the absence of a conflict while edgeRescue needs one, so at most one of the two
        // holds.
        const bool widthRescue = colourHigher && !disagree && d.quad && current.quad && fullWidthCandidateOk(*d.quad, blurred, *current.quad, image, level);
        std::optional<DocumentQuad> merged;
        if (colourHigher && d.quad && colour.quad && current.quad)
            merged = mergeCornerExtension(*d.quad, *colour.quad, H, W, *current.quad);
        std::optional<DocumentQuad> q;
        // From the most specific evidence to the least: a settled conflict, a full-width sheet, a
        // corner backed by colour, then the plain adaptive quad.
        if (edgeRescue)
            q = refined;
        else if (widthRescue)
            q = refineToContour(*d.quad, contours, image, pad, true);
        else if (merged)
            q = merged;
        else
            q = d.quad;
        bool replaces = q && d.score >= kAcceptedScore && !hugsImageFrame(*q, H, W) && parallel(*q);
        // A parallel quad already stands, so the new one must be the mend that was asked for,
        // either a top raised to the image's edge or one corner reaching out, and not just another
        // shape.
        if (replaces && !edgeRescue && !widthRescue && isParallel)
            replaces = (topGap && extendsToImageTop(*q, H, W, *current.quad)) || extendsAtCorners(*q, H, W, *current.quad);
        // Rescues and merges may win with a lower score, because other evidence backs them; a
        // plain candidate has to score higher.
        if (replaces)
            replaces = edgeRescue || widthRescue || merged || !current.quad || d.score > current.score;
        if (replaces) {
            DocumentQuad placed = *q;
            // The sheet is taken to run off the top, so the small remaining gap is closed.
            if (topGap) {
                placed.topLeft.y = 0;
                placed.topRight.y = 0;
            }
            // Marks the colour hint as answered; acceptOrLastResort would otherwise refuse the
            // quad while colourHigher is set.
            if (edgeRescue || widthRescue || merged)
                sweepTaken = true;
            topGapRescued = topGap;
            pulledInRescued = pulledIn;
            if (edgeRescue)
                disagree = false;
            // The score is that of the adaptive quad, even where the corners were refined, merged
            // or moved to the top.
            replace({d.score, placed});
        }
    }

    // Acceptance, else the value-floor sweep as the last resort: the result when the search ends here.
    std::optional<QuadDetectionResult> acceptOrLastResort() const
    {
        // A flag raised by weighAdaptiveMends and not answered since counts against the quad, just
        // like a low score or an unsettled conflict.
        const bool unacceptable = !current.quad || disagree || (colourHigher && !sweepTaken) || (pulledIn && !pulledInRescued)
            || (topGap && !topGapRescued) || !parallel(*current.quad) || current.score < kAcceptedScore;
        const auto clearOfBorder = [](const DocumentQuad& q) {
            for (const NormalizedPoint& p : quadCorners(q)) {
                if (!cornerClearOfBorder(p))
                    return false;
            }
            return true;
        };
        // The quad rests on brightness alone: no edges or colour found a quad, and no corner is
        // near the frame. It may stand, but a better-shaped cut is looked for first.
        const bool otsuFloating = !unacceptable && !edge.quad && !colour.quad && otsuPreferred && *otsuPreferred == *current.quad && clearOfBorder(*current.quad);
        if (!unacceptable && !otsuFloating)
            return std::nullopt;
        const auto finalVerifier = [&](const DocumentQuad& c) {
            if (!parallel(c))
                return false;
            if (otsuFloating) {
                const DocumentQuad& p = *otsuPreferred;
                // Here the cut must lie inside the floating quad with one corner pulled in, keep
                // 90% of its area and be squarer by more than 0.02.
                if (!(quadArea(c) >= 0.9 * quadArea(p) && extendsAtCorners(p, H, W, c, false, 0.03, 0.015) && quadContainsQuad(p, c, H, W)
                        && rightAngleScore(c, H, W) > rightAngleScore(p, H, W) + 0.02))
                    return false;
            }
            return sidesSeparatePaperFromBackground(image, c, {.level = level});
        };
        const QuadCandidate last = valueFloorSweep(image, plainScorer, finalVerifier, level);
        if (last.quad && last.score >= kAcceptedScore)
            return QuadDetectionResult{*last.quad, last.score, true};
        // Nothing was found: the result carries the full-image quad and the last score with
        // detected false. A floating quad without a better cut instead falls through and stands.
        if (unacceptable)
            return QuadDetectionResult{DocumentQuad{}, current.score, false};
        return std::nullopt;
    }

    // A colour quad running corner to corner is a sheet on a warm surface seen at a slant: the
    // result when the chosen quad is one.
    std::optional<QuadDetectionResult> slantedOnWarmSurface() const
    {
        // Applies only while the colour quad still stands unchanged, since replace clears
        // colourChosen.
        if (!(colourChosen && current.quad && colour.quad && *current.quad == *colour.quad && isDiagonalColourQuad(*current.quad)))
            return std::nullopt;
        const DocumentQuad k = *current.quad;
        const QuadCandidate diagonal = warmSaturationSweep(image, plainScorer, [&](const DocumentQuad& c) {
            return clearOfSideBorders(c) && quadArea(c) >= 0.7 * quadArea(k) && quadArea(c) < quadArea(k) - 0.02 && parallel(c)
                && sidesSeparatePaperFromBackground(image, c, {.level = level, .nearBorderStrict = true});
        });
        if (diagonal.quad && diagonal.score >= kAcceptedScore)
            return QuadDetectionResult{*diagonal.quad, diagonal.score, true};
        // Without a confirmed smaller sheet the diagonal quad is not returned as a detection; its
        // corners are withheld and just the score is passed on.
        return QuadDetectionResult{DocumentQuad{}, current.score, false};
    }

    // The photo at working size, its grey and blurred readings.
    cv::Mat image;
    // Must stay declared after the image and before plainScorer: members are initialised in this
    // order, and the scorer copies both sizes when it is built.
    int W;
    int H;
    QuadScorer plainScorer;
    cv::Mat grey;
    cv::Mat blurred;

    // The edge and Otsu candidates, and which of them stands.
    QuadCandidate edge;
    cv::Mat otsuMask;
    // Otsu's level on the blurred grey image, from 0 to 255; later checks measure brightness
    // against it.
    double level = 0;
    QuadCandidate winner;
    bool disagree = false;
    std::optional<DocumentQuad> otsuPreferred;

    // The colour candidate and the quad the fixed levels are measured against.
    QuadCandidate colour;
    bool colourExtends = false;
    bool skewed = false;
    std::optional<DocumentQuad> reference;

    // The quad that currently stands and how it came to.
    QuadCandidate current;
    bool sweepTaken = false;
    bool colourChosen = false;

    // What the adaptive threshold is to mend, and what it mended.
    bool isParallel = false;
    bool pulledIn = false;
    bool topGap = false;
    bool colourHigher = false;
    bool topGapRescued = false;
    bool pulledInRescued = false;
};

// The decoded photo with its longer side at most the working size.
cv::Mat atWorkingSize(cv::Mat image)
{
    const int longer = std::max(image.cols, image.rows);
    if (longer > kWorkingLongerSide) {
        const double s = double(kWorkingLongerSide) / longer;
        cv::Mat reduced;
        // Each side is kept at 1 px or more, since a very thin photo would round to nothing: 16000
        // × 4 shrinks by 0.1 and 0.4 rounds to 0.
        cv::resize(image, reduced, cv::Size(std::max(1, int(std::lround(image.cols * s))), std::max(1, int(std::lround(image.rows * s)))), 0, 0,
            cv::INTER_AREA);
        image = reduced;
    }
    return image;
}

} // namespace

QuadDetectionResult detectDocumentQuad(const QByteArray& encodedImage)
{
    // Empty or undecodable data gives the default result, the full image with detected false, and
    // no exception from here.
    if (encodedImage.isEmpty())
        return {};
    cv::Mat image = decodeScanImageColour(encodedImage);
    if (image.empty())
        return {};
    QuadSearch search(atWorkingSize(std::move(image)));
    search.findEdgeCandidate();
    search.findOtsuCandidate();
    search.findColourCandidate();
    search.sweepFixedLevels();
    search.preferSoundColour();
    search.mendOnWarmSurface();
    search.lowerTopEdge();
    search.cutTopFreeByOpenings();
    search.weighAdaptiveMends();
    search.tryAdaptiveCandidate();
    if (const std::optional<QuadDetectionResult> ended = search.acceptOrLastResort())
        return *ended;
    if (const std::optional<QuadDetectionResult> ended = search.slantedOnWarmSurface())
        return *ended;
    // The quad exists at this point, because acceptOrLastResort has already returned a result when
    // there was none. Its corners are relative, so they fit the full-size photo without scaling
    // back.
    return {*search.current.quad, search.current.score, true};
}

} // namespace quorvane
