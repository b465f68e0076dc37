/*
 * Computes distances, bearings, destinations and nearest points for positions given in degrees,
 * converting to radians inside each formula. Spherical formulas serve the quick measurements, and
 * Vincenty's iterations serve the ellipsoid, with the spherical distance as fallback when the
 * inverse iteration does not settle. Nearest points are found in two ways: with unit vectors on
 * the sphere for lists of LatLng, and on a flat local projection for raw coordinate lists, where
 * the ellipsoid distance is taken once for the winner. No state is kept between calls.
 */
#include "core/util/GeoMath.h"

#include <algorithm>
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
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by a full turn:
    // 190 gives 10 and then −170, while −190 gives −10, 350 and then 170.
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
    // Both ends of each range are valid, so −180 and 180 are both accepted although they name the
    // same meridian.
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
    // Rounding can push the sum slightly above 1 for nearly opposite points, and the square root
    // of 1 − a would then be NaN.
    a = std::clamp(a, 0.0, 1.0);
    // 12742 is twice the 6371 km radius; it takes in the factor 2 of the haversine formula.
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
    // U1 and U2 are the reduced latitudes, which place the points on an auxiliary sphere. lambda
    // is the longitude difference on that sphere; it starts at the real difference L and is
    // corrected in each pass.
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
        // This return also protects the division by sinSigma below.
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
        // 1e-12 radians is less than a hundredth of a millimetre on the ground. The limit of 200
        // passes ends the loop when this is never reached.
        if (std::fabs(lambda - previous) < 1e-12) {
            converged = true;
            break;
        }
    }
    if (!converged)
        return distanceKmBetween(p, q) * 1000;

    // The values left by the last pass go into the series that turns the angle sigma into metres.
    // Along the equator uSq is 0, so A is 1, B is 0 and the result is simply b × sigma.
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

// Same formula as haversineKm, but the result has the unit of the radius passed in. The default
// radius is about 0.1 % larger than the 6371 km used there, so distances from the two functions
// should not be compared with each other.
double haversineMeters(LatLng p, LatLng q, double radiusMeters)
{
    const double dLat = (q.latitude - p.latitude) * kDegToRad;
    const double dLon = (q.longitude - p.longitude) * kDegToRad;
    const double sinLat = std::sin(dLat / 2);
    const double sinLon = std::sin(dLon / 2);
    double a = sinLat * sinLat
        + std::cos(p.latitude * kDegToRad) * std::cos(q.latitude * kDegToRad) * sinLon * sinLon;
    a = std::clamp(a, 0.0, 1.0);
    return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * radiusMeters;
}

double bearingDegrees(LatLng from, LatLng to)
{
    const double phi1 = from.latitude * kDegToRad;
    const double phi2 = to.latitude * kDegToRad;
    const double dLambda = (to.longitude - from.longitude) * kDegToRad;
    // y is the eastward and x the northward part of the direction, so atan2(y, x) measures
    // clockwise from north.
    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    const double degrees = std::atan2(y, x) / kDegToRad;
    // atan2 gives −180 to 180. Due west comes out as −90 and becomes 270; fmod brings a sum of 360
    // or more back below 360.
    return std::fmod(degrees + 360.0, 360.0);
}

LatLng destinationPoint(LatLng from, double bearing, double distanceMeters, double radiusMeters)
{
    // The distance as an angle at the sphere's centre; distance and radius must therefore share a
    // unit.
    const double delta = distanceMeters / radiusMeters;
    const double theta = bearing * kDegToRad;
    const double phi1 = from.latitude * kDegToRad;
    const double lambda1 = from.longitude * kDegToRad;
    const double sinPhi2 = std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta);
    // Rounding near a pole can take the sine just outside −1 to 1, where asin would return NaN.
    const double phi2 = std::asin(std::clamp(sinPhi2, -1.0, 1.0));
    const double lambda2 = lambda1
        + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1), std::cos(delta) - std::sin(phi1) * sinPhi2);
    // The sum can pass the antimeridian: 180.5 is returned as −179.5.
    return LatLng{.latitude = phi2 / kDegToRad, .longitude = wrapLongitude(lambda2 / kDegToRad)};
}

LatLng vincentyDestination(LatLng from, double bearing, double distanceMeters)
{
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double b = (1 - f) * a;

    const double alpha1 = bearing * kDegToRad;
    const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
    const double tanU1 = (1 - f) * std::tan(from.latitude * kDegToRad);
    const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
    // sigma1 is the angle on the auxiliary sphere from the equator to the start, measured along
    // the geodesic. It and sinAlpha stay fixed while sigma is refined.
    const double sigma1 = std::atan2(tanU1, cosAlpha1);
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));

    // The first estimate leaves out the correction deltaSigma, which itself depends on sigma; each
    // pass computes it from the latest sigma and adds it to this same base.
    double sigma = distanceMeters / (b * A);
    double sinSigma = 0, cosSigma = 0, cos2SigmaM = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        cos2SigmaM = std::cos(2 * sigma1 + sigma);
        sinSigma = std::sin(sigma);
        cosSigma = std::cos(sigma);
        const double deltaSigma = B * sinSigma
            * (cos2SigmaM
                + B / 4
                    * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                        - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
        const double previous = sigma;
        sigma = distanceMeters / (b * A) + deltaSigma;
        if (std::fabs(sigma - previous) < 1e-12)
            break;
    }
    // The loop changes sigma after taking its sine and cosine, so they are taken again for the
    // final value.
    sinSigma = std::sin(sigma);
    cosSigma = std::cos(sigma);
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    const double x = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    const double phi2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1,
        (1 - f) * std::sqrt(sinAlpha * sinAlpha + x * x));
    const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    // lambda is the longitude difference on the auxiliary sphere; this correction turns it into
    // the difference L on the ellipsoid, the reverse of the step in vincentyDistanceMeters.
    const double L = lambda
        - (1 - C) * f * sinAlpha * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    return LatLng{.latitude = phi2 / kDegToRad, .longitude = wrapLongitude(from.longitude + L / kDegToRad)};
}

namespace {

// A direction from the earth's centre: x points to latitude 0, longitude 0, y to longitude 90 on
// the equator and z to the north pole. Working with vectors leaves no jump at the antimeridian.
struct Vec3 {
    double x, y, z;
};

Vec3 unitVector(LatLng p)
{
    const double phi = p.latitude * kDegToRad, lambda = p.longitude * kDegToRad;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

LatLng fromUnitVector(Vec3 v)
{
    // Dividing by the length lets v be other than a unit vector, but it must not be zero.
    const double norm = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return LatLng{.latitude = std::asin(std::clamp(v.z / norm, -1.0, 1.0)) / kDegToRad,
        .longitude = std::atan2(v.y, v.x) / kDegToRad};
}

Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double angleBetween(Vec3 a, Vec3 b)
{
    const Vec3 c = cross(a, b);
    // atan2 stays accurate for tiny angles, where the cosine rounds to 1 and acos would give 0.
    // The 1e-12 test in nearestPointOnSegment depends on this.
    return std::atan2(std::sqrt(dot(c, c)), dot(a, b));
}

} // namespace

LatLng nearestPointOnSegment(LatLng point, LatLng start, LatLng end)
{
    const Vec3 a = unitVector(start), b = unitVector(end), p = unitVector(point);
    // For ends this close the cross product is almost zero and gives no usable normal to divide
    // by.
    if (angleBetween(a, b) < 1e-12)
        return start;
    const Vec3 normal = cross(a, b);
    // The normal is not of unit length, so the component along it is divided by its squared
    // length.
    const double normalSq = dot(normal, normal);
    // The foot of `p` on the great circle through a and b: p minus its component along the normal.
    const double along = dot(p, normal) / normalSq;
    const Vec3 foot{p.x - along * normal.x, p.y - along * normal.y, p.z - along * normal.z};
    const double footNorm = std::sqrt(dot(foot, foot));
    if (footNorm < 1e-15)
        return start; // the point is a pole of the great circle: every point is equally near
    // With the foot on the way from a to b, both a × f and f × b point the same way as the normal;
    // beyond either end, one of them turns round.
    const Vec3 f{foot.x / footNorm, foot.y / footNorm, foot.z / footNorm};
    // Inside the arc when both half-planes agree; otherwise the nearer end.
    if (dot(cross(a, f), normal) >= 0 && dot(cross(f, b), normal) >= 0)
        return fromUnitVector(f);
    // An exact tie goes to the start.
    return angleBetween(p, a) <= angleBetween(p, b) ? start : end;
}

std::optional<LatLng> nearestPointOnPolylines(const QList<QList<LatLng>>& polylines, LatLng point)
{
    std::optional<LatLng> best;
    double bestDistance = 0;
    for (const QList<LatLng>& line : polylines) {
        // Lines with no point or one point have no stretch and are passed over.
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const LatLng candidate = nearestPointOnSegment(point, line[i], line[i + 1]);
            const double distance = haversineMeters(point, candidate);
            // The strict comparison keeps the earliest candidate among equal distances.
            if (!best || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::optional<PolylineProjection> projectPointOnPolyline(const QList<QList<double>>& polyline,
    LatLng position)
{
    if (polyline.size() < 2)
        return std::nullopt;
    // A degree of longitude shrinks with latitude, to half at 60 degrees. Using the position's
    // latitude for every segment keeps the squared distances, in degrees of latitude, comparable
    // with each other.
    const double k = std::cos(position.latitude * kDegToRad);

    std::optional<PolylineProjection> best;
    double bestDistanceSq = 0;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const QList<double>& from = polyline[i];
        const QList<double>& to = polyline[i + 1];
        // One short vertex removes both segments that touch it. segmentIndex still counts them, so
        // it matches the vertex numbers of the input.
        if (from.size() < 2 || to.size() < 2)
            continue;
        // The short way round: from 179.5 to −179.5 the raw difference −359 becomes 1.
        const double dLng = wrapLongitude(to[1] - from[1]);
        const double dLat = to[0] - from[0];
        // Measured from the segment's midpoint so that a segment across the antimeridian stays
        // next to a position on either side of it.
        const double w = wrapLongitude(from[1] + dLng / 2 - position.longitude);
        // The start relative to the position. With that segment and a position at −179.8, w is
        // −0.2 and the start lies 0.7 degrees to the west, before scaling by k.
        const double x0 = (w - dLng / 2) * k;
        const double y0 = from[0] - position.latitude;
        const double dx = dLng * k;
        const double dy = dLat;
        const double lengthSq = dx * dx + dy * dy;
        // t is the share of the segment at the foot of the perpendicular, held to 0..1 so that the
        // result stays between the ends. Two equal vertices give 0 instead of a division by zero.
        const double t = lengthSq == 0 ? 0 : std::clamp(-(x0 * dx + y0 * dy) / lengthSq, 0.0, 1.0);
        const double ex = x0 + dx * t;
        const double ey = y0 + dy * t;
        const double distanceSq = ex * ex + ey * ey;
        // On an exact tie, as can happen at a shared vertex, the earlier segment stays.
        if (!best || distanceSq < bestDistanceSq) {
            bestDistanceSq = distanceSq;
            best = PolylineProjection{
                LatLng{from[0] + dLat * t, wrapLongitude(from[1] + dLng * t)}, 0, int(i)};
        }
    }
    // The flat distances serve for ranking alone; the 0 stored above is replaced here by the
    // ellipsoid distance, rounded to whole metres.
    if (best)
        best->distanceMeters = std::llround(vincentyDistanceMeters(best->point, position));
    return best;
}

} // namespace quorvane
