#include "core/util/GeoMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace quorvane;

namespace {
double dms(int degrees, int minutes, double seconds)
{
    const double magnitude = std::abs(degrees) + minutes / 60.0 + seconds / 3600.0;
    return degrees < 0 ? -magnitude : magnitude;
}
} // namespace

TEST(GeoMath, CoordinateChecks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lat;
        double lng;
        bool valid;
    } cases[] = {
        {0, 0, true}, {90, 180, true}, {-90, -180, true}, {42.7, 23.3, true},
        {90.0001, 0, false}, {0, -180.0001, false}, {nan, 0, false}, {0, inf, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidCoordinate(c.lat, c.lng), c.valid) << c.lat << "," << c.lng;
        EXPECT_EQ(isValidLatLng(LatLng{c.lat, c.lng}), c.valid) << c.lat << "," << c.lng;
    }
    EXPECT_FALSE(isValidLatLng(std::nullopt));
}

TEST(GeoMath, HaversineOnTheMeanSphere)
{
    EXPECT_NEAR(haversineKm(0, 0, 0, 1), 6371 * std::numbers::pi / 180, 1e-9);
    EXPECT_NEAR(haversineKm(0, 0, 0, 180), 6371 * std::numbers::pi, 1e-6); // a clamped to 1
    EXPECT_NEAR(distanceKmBetween({90, 0}, {-90, 0}), 6371 * std::numbers::pi, 1e-6);
    EXPECT_EQ(haversineKm(42.7, 23.3, 42.7, 23.3), 0);
}

TEST(GeoMath, VincentyMatchesPublishedGeodesics)
{
    const struct {
        LatLng from;
        LatLng to;
        double metres;
        double tolerance;
    } cases[] = {
        // Flinders Peak to Buninyong, the standard test line of Geoscience Australia.
        {{dms(-37, 57, 3.72030), dms(144, 25, 29.52440)},
            {dms(-37, 39, 10.15610), dms(143, 55, 35.38390)}, 54972.271, 0.001},
        // One degree along the equator: a * pi / 180.
        {{0, 0}, {0, 1}, 111319.490793, 0.000001},
        // Equator to pole: the WGS-84 quarter meridian.
        {{0, 0}, {90, 0}, 10001965.729, 0.001},
        {{42.6977, 23.3219}, {42.6977, 23.3219}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(vincentyDistanceMeters(c.from, c.to), c.metres, c.tolerance);

    // Nearly antipodal points do not converge; the fallback still answers about half the
    // circumference.
    const double antipodal = vincentyDistanceMeters({0, 0}, {0.5, 179.7});
    EXPECT_TRUE(std::isfinite(antipodal));
    EXPECT_NEAR(antipodal, 19.98e6, 0.06e6);
}

TEST(GeoMath, ProjectsOntoTheNearestSegment)
{
    // 0.01 degree of latitude at the equator is 1105.74 m on WGS-84.
    const auto onLine = projectPointOnPolyline({{0, 0}, {0, 1}}, {0.01, 0.5});
    ASSERT_TRUE(onLine);
    EXPECT_NEAR(onLine->point.latitude, 0, 1e-12);
    EXPECT_NEAR(onLine->point.longitude, 0.5, 1e-12);
    EXPECT_EQ(onLine->distanceMeters, 1106);
    EXPECT_EQ(onLine->segmentIndex, 0);

    // Beyond the last vertex the projection stops at it; the second segment is nearer.
    const auto beyond = projectPointOnPolyline({{0, 0}, {0, 1}, {1, 1}}, {1.5, 1});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->segmentIndex, 1);
    EXPECT_EQ(beyond->point, (LatLng{1, 1}));

    // A malformed vertex takes its two segments out; equal distances keep the first segment.
    const auto skipping = projectPointOnPolyline({{0, 0}, {0, 1}, {5}, {0, 2}, {0, 3}}, {0.5, 2.5});
    ASSERT_TRUE(skipping);
    EXPECT_EQ(skipping->segmentIndex, 3);
    const auto tie = projectPointOnPolyline({{0, 0}, {1, 0}, {0, 0}}, {0.5, 0.1});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->segmentIndex, 0);
}

TEST(GeoMath, ProjectionCrossesTheAntimeridian)
{
    const QList<QList<double>> line{{10, 179.5}, {10, -179.5}};
    for (const double lng : {179.9, -179.9}) {
        const auto p = projectPointOnPolyline(line, {10.1, lng});
        ASSERT_TRUE(p) << lng;
        EXPECT_NEAR(p->point.longitude, lng, 1e-9);
        EXPECT_NEAR(p->point.latitude, 10, 1e-9);
        EXPECT_NEAR(p->distanceMeters, 11061, 2) << lng; // 0.1 degree of latitude near 10 N
    }
}

TEST(GeoMath, ProjectionNeedsTwoUsableVertices)
{
    EXPECT_FALSE(projectPointOnPolyline({}, {0, 0}));
    EXPECT_FALSE(projectPointOnPolyline({{0, 0}}, {0, 0}));
    EXPECT_FALSE(projectPointOnPolyline({{0, 0}, {1}}, {0, 0}));
    const auto zeroLength = projectPointOnPolyline({{1, 1}, {1, 1}}, {1, 1});
    ASSERT_TRUE(zeroLength);
    EXPECT_EQ(zeroLength->distanceMeters, 0);
}

TEST(GeoMath, VincentyDirectMatchesThePublishedLine)
{
    // Flinders Peak to Buninyong again, solved from the start's azimuth and the distance.
    const LatLng end = vincentyDestination({dms(-37, 57, 3.72030), dms(144, 25, 29.52440)},
        dms(306, 52, 5.37), 54972.271);
    EXPECT_NEAR(end.latitude, dms(-37, 39, 10.15610), 1e-8);
    EXPECT_NEAR(end.longitude, dms(143, 55, 35.38390), 1e-8);
    // Going back the measured distance lands where the inverse formula says.
    const LatLng sofia{42.6977, 23.3219};
    const LatLng far = vincentyDestination(sofia, 77.5, 812345.0);
    EXPECT_NEAR(vincentyDistanceMeters(sofia, far), 812345.0, 0.001);
}

TEST(GeoMath, BearingAndDestinationOnTheRouteSphere)
{
    const struct {
        LatLng from;
        LatLng to;
        double bearing;
    } bearings[] = {
        {{0, 0}, {1, 0}, 0},
        {{0, 0}, {0, 1}, 90},
        {{1, 0}, {0, 0}, 180},
        {{0, 1}, {0, 0}, 270},
        {{0, 179.5}, {0, -179.5}, 90}, // across the antimeridian
    };
    for (const auto& c : bearings)
        EXPECT_NEAR(bearingDegrees(c.from, c.to), c.bearing, 1e-9) << c.from.longitude;

    // One degree of arc on the 6,378,137 m sphere, and the destination formula undoes it.
    const double degree = kRouteSphereRadiusMeters * std::numbers::pi / 180;
    EXPECT_NEAR(haversineMeters({0, 0}, {0, 1}), degree, 1e-6);
    EXPECT_NEAR(haversineMeters({0, 0}, {0, 1}, 6371000.0), 6371000.0 * std::numbers::pi / 180, 1e-6);
    const LatLng from{48.1, 11.5}, to{52.5, 13.4};
    const LatLng back = destinationPoint(from, bearingDegrees(from, to), haversineMeters(from, to));
    EXPECT_NEAR(back.latitude, to.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, to.longitude, 1e-9);
    EXPECT_NEAR(destinationPoint({0, 179.9}, 90, degree).longitude, -179.1, 1e-9);
}

TEST(GeoMath, NearestPointOnGreatCircleSegments)
{
    // Beside the middle of an equator stretch: the foot on the equator.
    const LatLng foot = nearestPointOnSegment({0.5, 0.5}, {0, 0}, {0, 1});
    EXPECT_NEAR(foot.latitude, 0, 1e-12);
    EXPECT_NEAR(foot.longitude, 0.5, 1e-12);
    // Beyond an end: clamped to that end.
    EXPECT_EQ(nearestPointOnSegment({0.2, 1.5}, {0, 0}, {0, 1}), (LatLng{0, 1}));
    EXPECT_EQ(nearestPointOnSegment({0.2, -0.5}, {0, 0}, {0, 1}), (LatLng{0, 0}));
    // A segment of no length is its start.
    EXPECT_EQ(nearestPointOnSegment({3, 3}, {1, 1}, {1, 1}), (LatLng{1, 1}));

    const QList<QList<LatLng>> lines{{{10, 10}, {10, 11}}, {{0, 0}}, {{0, 0}, {0, 1}}};
    const auto nearest = nearestPointOnPolylines(lines, {0.1, 0.3});
    ASSERT_TRUE(nearest);
    EXPECT_NEAR(nearest->latitude, 0, 1e-12);
    EXPECT_NEAR(nearest->longitude, 0.3, 1e-9);
    EXPECT_FALSE(nearestPointOnPolylines({{{1, 1}}, {}}, {0, 0}));
}
