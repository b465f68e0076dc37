#include "documents/scan/PageDetection.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace quorvane {

namespace {

constexpr double kAcceptedScore = 0.55;
constexpr int kWorkingLongerSide = 1600;

std::vector<std::vector<cv::Point>> outerContours(const cv::Mat& mask)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return contours;
}

cv::Mat closed(const cv::Mat& mask, int kernel)
{
    cv::Mat out;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel));
    cv::morphologyEx(mask, out, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 2, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

QuadCandidate scoreCvContours(const std::vector<std::vector<cv::Point>>& contours, int height, int width, int margin = 0)
{
    std::vector<Contour> converted;
    converted.reserve(contours.size());
    for (const auto& contour : contours) {
        Contour c;
        c.reserve(contour.size());
        for (const cv::Point& p : contour)
            c.push_back({p.x, p.y});
        converted.push_back(std::move(c));
    }
    return scoreContourQuads(converted, height, width, margin);
}

} // namespace

QuadCandidate scoreContourQuads(const std::vector<Contour>& contours, int height, int width, int margin, double maxAreaFraction)
{
    QuadCandidate best;
    const double imageArea = double(width) * double(height);
    if (imageArea <= 0)
        return best;
    for (const Contour& contour : contours) {
        std::vector<cv::Point> points;
        points.reserve(contour.size());
        for (const ContourPoint& p : contour)
            points.emplace_back(p.x, p.y);
        const double a = cv::contourArea(points) / imageArea;
        if (a < 0.12 || a > maxAreaFraction)
            continue;
        const double perimeter = cv::arcLength(points, true);
        for (const double epsilon : {0.02, 0.025, 0.03, 0.035, 0.04}) {
            std::vector<cv::Point> approx;
            cv::approxPolyDP(points, approx, epsilon * perimeter, true);
            if (approx.size() != 4 || !cv::isContourConvex(approx))
                continue;
            std::vector<NormalizedPoint> corners;
            for (const cv::Point& p : approx)
                corners.push_back(pixelToQuadPoint(p.x, p.y, margin, width, height));
            const DocumentQuad q = orderQuadCorners(corners);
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

QuadDetectionResult detectDocumentQuad(const QByteArray& encodedImage)
{
    if (encodedImage.isEmpty())
        return {};
    const cv::Mat raw(1, int(encodedImage.size()), CV_8UC1, const_cast<char*>(encodedImage.constData()));
    cv::Mat decoded = cv::imdecode(raw, cv::IMREAD_COLOR);
    if (decoded.empty())
        return {};
    cv::Mat image;
    const int longer = std::max(decoded.cols, decoded.rows);
    if (longer <= kWorkingLongerSide) {
        image = decoded;
    } else {
        const double s = double(kWorkingLongerSide) / longer;
        cv::resize(decoded, image, cv::Size(std::max(1, int(std::lround(decoded.cols * s))), std::max(1, int(std::lround(decoded.rows * s)))),
            0, 0, cv::INTER_AREA);
    }
    decoded.release();
    const int W = image.cols;
    const int H = image.rows;

    cv::Mat grey;
    cv::Mat blurred;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0);

    // The edges of the sheet.
    cv::Mat edges;
    cv::Canny(blurred, edges, 55, 165, 3, true);
    const QuadCandidate edge = scoreCvContours(outerContours(closed(edges, 7)), H, W);
    edges.release();

    // The bright paper against a darker surface, with Otsu's level.
    cv::Mat otsu;
    cv::threshold(blurred, otsu, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const double white = double(cv::countNonZero(otsu)) / (double(W) * H);
    QuadCandidate winner = edge;
    bool disagree = false;
    if (white >= 0.12 && white <= 0.95) {
        const QuadCandidate bright = scoreCvContours(outerContours(closed(otsu, 15)), H, W);
        disagree = edge.quad && bright.quad && quadsDiffer(*edge.quad, *bright.quad, H, W);
        if (!bright.quad || hugsImageFrame(*bright.quad, H, W))
            winner = edge;
        else if (!edge.quad || bright.score > edge.score)
            winner = bright;
    }

    const bool acceptable = winner.quad && !disagree && hasParallelOppositeEdges(*winner.quad, H, W) && winner.score >= kAcceptedScore;
    if (!acceptable)
        return {DocumentQuad{}, winner.score, false};
    return {*winner.quad, winner.score, true};
}

} // namespace quorvane
