#include "core/util/GeoMath.h"

#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Into [-180, 180) when outside [-180, 180]; 180 itself stays.
double wrapLongitude(double x)
{
    if (x >= -180 && x <= 180)
        return x;
    double m = std::fmod(x + 180, 360.0);
    if (m < 0)
        m += 360;
    return m - 180;
}

} // namespace

bool isValidLatLng(const std::optional<LatLng>& point)
{
    return point && isValidCoordinate(point->latitude, point->longitude);
}

bool isValidCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
        && longitude >= -180 && longitude <= 180;
}

double haversineKm(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = (lat2 - lat1) * kDegToRad;
    const double dLon = (lon2 - lon1) * kDegToRad;
    const double sinLat = std::sin(dLat / 2);
    const double sinLon = std::sin(dLon / 2);
    double a = sinLat * sinLat
        + std::cos(lat1 * kDegToRad) * std::cos(lat2 * kDegToRad) * sinLon * sinLon;
    a = std::clamp(a, 0.0, 1.0);
    return std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 12742.0;
}

double distanceKmBetween(LatLng p, LatLng q)
{
    return haversineKm(p.latitude, p.longitude, q.latitude, q.longitude);
}

double vincentyDistanceMeters(LatLng p, LatLng q)
{
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double b = (1 - f) * a;

    const double L = (q.longitude - p.longitude) * kDegToRad;
    const double U1 = std::atan((1 - f) * std::tan(p.latitude * kDegToRad));
    const double U2 = std::atan((1 - f) * std::tan(q.latitude * kDegToRad));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
    bool converged = false;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        if (sinSigma == 0)
            return 0; // coincident points
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1 - sinAlpha * sinAlpha;
        // On the equator cos²α is 0 and the term vanishes.
        cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
        const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sinAlpha
            * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::fabs(lambda) > std::numbers::pi) // nearly antipodal: diverges
            break;
        if (std::fabs(lambda - previous) < 1e-12) {
            converged = true;
            break;
        }
    }
    if (!converged)
        return distanceKmBetween(p, q) * 1000;

    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma = B * sinSigma
        * (cos2SigmaM
            + B / 4
                * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                    - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma)
                        * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    return b * A * (sigma - deltaSigma);
}

std::optional<PolylineProjection> projectPointOnPolyline(const QList<QList<double>>& polyline,
    LatLng position)
{
    if (polyline.size() < 2)
        return std::nullopt;
    const double k = std::cos(position.latitude * kDegToRad);

    std::optional<PolylineProjection> best;
    double bestDistanceSq = 0;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const QList<double>& from = polyline[i];
        const QList<double>& to = polyline[i + 1];
        if (from.size() < 2 || to.size() < 2)
            continue;
        const double dLng = wrapLongitude(to[1] - from[1]);
        const double dLat = to[0] - from[0];
        // Measured from the segment's midpoint so that a segment across the antimeridian stays
        // next to a position on either side of it.
        const double w = wrapLongitude(from[1] + dLng / 2 - position.longitude);
        const double x0 = (w - dLng / 2) * k;
        const double y0 = from[0] - position.latitude;
        const double dx = dLng * k;
        const double dy = dLat;
        const double lengthSq = dx * dx + dy * dy;
        const double t = lengthSq == 0 ? 0 : std::clamp(-(x0 * dx + y0 * dy) / lengthSq, 0.0, 1.0);
        const double ex = x0 + dx * t;
        const double ey = y0 + dy * t;
        const double distanceSq = ex * ex + ey * ey;
        if (!best || distanceSq < bestDistanceSq) {
            bestDistanceSq = distanceSq;
            best = PolylineProjection{
                LatLng{from[0] + dLat * t, wrapLongitude(from[1] + dLng * t)}, 0, int(i)};
        }
    }
    if (best)
        best->distanceMeters = std::llround(vincentyDistanceMeters(best->point, position));
    return best;
}

} // namespace quorvane
