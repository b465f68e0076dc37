#include "documents/scan/DocumentQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quorvane {

namespace {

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
    default: break;
    }
    return out;
}

std::array<NormalizedPoint, 4> quadCorners(const DocumentQuad& quad)
{
    return {quad.topLeft, quad.topRight, quad.bottomRight, quad.bottomLeft};
}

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

bool isConvexQuad(const DocumentQuad& quad)
{
    const auto c = quadCorners(quad);
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const NormalizedPoint& a = c[i];
        const NormalizedPoint& b = c[(i + 1) % 4];
        const NormalizedPoint& d = c[(i + 2) % 4];
        const double cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
        if (!std::isfinite(cross) || std::abs(cross) < 1e-6)
            return false;
        const int s = cross > 0 ? 1 : -1;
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
    const auto sum = [](const NormalizedPoint& q) { return q.x + q.y; };
    const auto diff = [](const NormalizedPoint& q) { return q.y - q.x; };
    return {pick(sum, false), pick(diff, false), pick(sum, true), pick(diff, true)};
}

NormalizedPoint pixelToQuadPoint(double px, double py, int border, int width, int height)
{
    return NormalizedPoint{(px - border) / width, (py - border) / height}.clamped();
}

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
        if (lengths <= 1e-6)
            return 0;
        const double cosine = (a.x * b.x + a.y * b.y) / lengths;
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
            if (cross < -length * slack)
                return false;
        }
    }
    return true;
}

bool quadsDiffer(const DocumentQuad& a, const DocumentQuad& b, int height, int width)
{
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
    const auto near = [](double d) { return std::abs(d - 14) <= 4; };
    int sides = 0;
    sides += near(quad.topLeft.x * width) && near(quad.bottomLeft.x * width);
    sides += near((1 - quad.topRight.x) * width) && near((1 - quad.bottomRight.x) * width);
    sides += near(quad.topLeft.y * height) && near(quad.topRight.y * height);
    sides += near((1 - quad.bottomLeft.y) * height) && near((1 - quad.bottomRight.y) * height);
    return sides > 2;
}

} // namespace quorvane
