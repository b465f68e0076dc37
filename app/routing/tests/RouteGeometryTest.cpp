/*
 * Checks the polyline geometry behind route comparison on lines built from known distances and
 * bearings, so the expected numbers can be worked out by hand. The helpers lay out straight and
 * bowed lines from one start; the tests feed them through densifying and resampling, the same-road
 * test, the nearest-point index and the section analysis. Section indexes point into the
 * basePoints of their own analysis, and choices are looked up by the section's key, so both have
 * to come from the same analysis.
 */
#include "routing/api/RouteGeometry.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// A line from `start` on `bearing`, a vertex every `step` metres over `metres`.
QList<LatLng> line(LatLng start, double bearing, double metres, double step)
{
    QList<LatLng> out{start};
    // Stops before the full length, which is added on its own below, so the end is exact and not
    // doubled; a step equal to the length gives just two points.
    for (double d = step; d < metres; d += step)
        out.append(vincentyDestination(start, bearing, d));
    out.append(vincentyDestination(start, bearing, metres));
    return out;
}

// The base line with a bow of `offset` metres to the east between `from` and `to` metres.
QList<LatLng> bowed(LatLng start, double metres, double from, double to, double offset)
{
    QList<LatLng> out;
    for (double d = 0; d <= metres; d += 100) {
        LatLng p = vincentyDestination(start, 0, d);
        // A half sine, zero at both ends and full at the middle: between 20,000 and 23,000 m with
        // 500 m, the vertex at 21,500 m lies 500 m east. A negative offset goes west, and equal
        // bounds leave the line straight.
        if (d > from && d < to) {
            const double t = (d - from) / (to - from);
            p = vincentyDestination(p, 90, offset * std::sin(t * 3.14159265358979));
        }
        out.append(p);
    }
    return out;
}

const LatLng kStart{45.0, 10.0};

TEST(RouteGeometry, DensifyAndResample)
{
    const QList<LatLng> km = line(kStart, 0, 1000, 1000);
    const QList<LatLng> dense = densifyPolyline(km, 25);
    // One 1000 m segment cut at 25 m gives 40 pieces, hence 41 points.
    EXPECT_EQ(dense.size(), 41);
    for (qsizetype i = 1; i < dense.size(); ++i)
        EXPECT_LE(vincentyDistanceMeters(dense[i - 1], dense[i]), 25.0001);
    EXPECT_THROW(densifyPolyline({kStart}, 25), FormatError);
    try {
        // 200 km at half a metre would take about 400,000 points, which is refused rather than
        // thinned.
        densifyPolyline(line(kStart, 0, 200000, 200000), 0.5);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"Route exceeds accurate toll matching point limit."_s);
    }

    // A single point is doubled so that the result still has two ends, while an empty line stays
    // empty.
    EXPECT_EQ(resamplePolyline({kStart}, 150), (QList<LatLng>{kStart, kStart}));
    EXPECT_EQ(resamplePolyline(line(kStart, 0, 100, 100), 150).size(), 2);
    const QList<LatLng> every150 = resamplePolyline(km, 150);
    ASSERT_EQ(every150.size(), 8); // 0, 150, ..., 900 m and the end
    EXPECT_NEAR(vincentyDistanceMeters(kStart, every150[6]), 900, 0.5);
    EXPECT_TRUE(resamplePolyline({}, 150).isEmpty());
}

TEST(RouteGeometry, SameRoadWhateverItsVertices)
{
    const QList<LatLng> a = line(kStart, 20, 50000, 200);
    const QList<LatLng> b = line(kStart, 20, 50000, 77);
    EXPECT_TRUE(isSameRouteGeometry(a, b));
    EXPECT_TRUE(isSameRouteGeometry(b, a));
    // A detour of 500 m off the road for a stretch is another route, as is another end.
    EXPECT_FALSE(isSameRouteGeometry(bowed(kStart, 50000, 20000, 23000, 500), bowed(kStart, 50000, 20000, 23000, 0)));
    // Ends 70 m beyond the other line; the next one starts 61 m beside it.
    EXPECT_FALSE(isSameRouteGeometry(a, line(kStart, 20, 50070, 200)));
    EXPECT_FALSE(isSameRouteGeometry(a, line(vincentyDestination(kStart, 90, 61), 20, 50000, 200)));
    EXPECT_FALSE(isSameRouteGeometry({kStart}, a));
    // 40 m beside the road still counts as the same road.
    EXPECT_TRUE(isSameRouteGeometry(bowed(kStart, 50000, 10000, 40000, 40), bowed(kStart, 50000, 10000, 40000, 0)));
}

TEST(RouteGeometry, ProximityIndexFindsTheNearestWithin)
{
    const ProximityIndex index(resamplePolyline(line(kStart, 0, 10000, 1000), 150));
    // 3000 m is 20 times 150, so a sample lies right beside this point and the distance is the
    // plain 100 m.
    const LatLng beside = vincentyDestination(vincentyDestination(kStart, 0, 3000), 90, 100);
    const auto near = index.nearestWithin(beside, 120);
    ASSERT_TRUE(near);
    EXPECT_NEAR(vincentyDistanceMeters(index.points()[*near], beside), 100, 1);
    // 50 m farther out the nearest sample is about 150 m away, beyond the 120 m asked for.
    EXPECT_FALSE(index.nearestWithin(vincentyDestination(beside, 90, 50), 120));
    // Near the pole, the longitude cells widen.
    const ProximityIndex polar(resamplePolyline(line({89.5, 0}, 90, 3000, 500), 150));
    // A degree of longitude is only about 1 km here, so 1500 m east crosses more than one.
    EXPECT_TRUE(polar.nearestWithin(vincentyDestination({89.5, 0}, 90, 1500), 120));
}

TEST(RouteGeometry, SectionsWhereAlternativesLeaveTheBase)
{
    const QList<LatLng> base = bowed(kStart, 60000, 0, 0, 0);
    // Identical alternative: no section.
    EXPECT_TRUE(analyzeRouteSections({base, base}).sections.isEmpty());
    EXPECT_TRUE(analyzeRouteSections({}).sections.isEmpty());

    // Two alternatives leave over overlapping stretches: one section, three variants.
    const QList<LatLng> first = bowed(kStart, 60000, 20000, 30000, 2000);
    const QList<LatLng> second = bowed(kStart, 60000, 21000, 31000, -3000);
    const RouteSectionAnalysis analysis = analyzeRouteSections({base, first, second});
    ASSERT_EQ(analysis.sections.size(), 1);
    const RouteSection& section = analysis.sections.first();
    // The base comes first as 0, followed by the alternatives' places in the list.
    EXPECT_EQ(section.variantAlternatives, (QList<int>{0, 1, 2}));
    EXPECT_LT(section.start, section.end);
    EXPECT_EQ(section.key(), QString::number(section.start) + u':' + QString::number(section.end));
    EXPECT_EQ(section.variants.first().first(), analysis.basePoints[section.start]);
    for (const QList<LatLng>& variant : section.variants) {
        EXPECT_EQ(variant.first(), analysis.basePoints[section.start]);
        EXPECT_EQ(variant.last(), analysis.basePoints[section.end]);
    }

    // A short excursion (under 2 km off the base) and one whose base stretch is short are no sections.
    EXPECT_TRUE(analyzeRouteSections({base, bowed(kStart, 60000, 20000, 21200, 300)}).sections.isEmpty());
    // A second, distant detour of the same alternative makes a second section.
    QList<LatLng> twice = bowed(kStart, 60000, 10000, 15000, 1500);
    const QList<LatLng> later = bowed(kStart, 60000, 40000, 45000, 1500);
    // Comparing index by index works because these lines have their vertices at the same 601
    // distances.
    for (qsizetype i = 0; i < twice.size(); ++i)
        if (later[i] != base[i])
            twice[i] = later[i];
    EXPECT_EQ(analyzeRouteSections({base, twice}).sections.size(), 2);
}

TEST(RouteSectionChoices, VariantsChosenFollowedAndSampled)
{
    // The detour leaves the base between 23.3 and 23.7 and is up to 0.15° of latitude away, which
    // makes one section.
    const QList<LatLng> base{{42.0, 23.0}, {42.0, 24.0}};
    const QList<LatLng> detour{{42.0, 23.0}, {42.0, 23.3}, {42.15, 23.5}, {42.0, 23.7}, {42.0, 24.0}};
    const RouteSectionAnalysis analysis = analyzeRouteSections({base, detour});
    ASSERT_EQ(analysis.sections.size(), 1);
    const RouteSection& section = analysis.sections.first();
    EXPECT_EQ(variantIndexOfAlternative(section, 1), 1);
    EXPECT_EQ(variantIndexOfAlternative(section, 7), 0) << "an alternative without a variant takes the base";
    // Choices map a section key to a variant's index in that section, not to the number of an
    // alternative.
    const QMap<QString, int> onDetour{{section.key(), 1}};
    EXPECT_TRUE(alternativeMatchesSectionChoice(section, onDetour, 1));
    EXPECT_FALSE(alternativeMatchesSectionChoice(section, onDetour, 0));
    EXPECT_FALSE(alternativeMatchesSectionChoice(section, {}, 1)) << "no choice";

    EXPECT_TRUE(routeFollowsSectionChoices(analysis, detour, onDetour));
    EXPECT_FALSE(routeFollowsSectionChoices(analysis, base, onDetour));
    EXPECT_TRUE(routeFollowsSectionChoices(analysis, base, {}));
    // Samples come from the chosen variant where the given route does not pass it; the detour
    // itself therefore yields none.
    const QList<std::pair<LatLng, QString>> samples = sectionSamplePoints(analysis, base, onDetour, 3);
    ASSERT_EQ(samples.size(), 3);
    for (const auto& [point, key] : samples) {
        EXPECT_EQ(key, section.key());
        EXPECT_GT(point.latitude, 42.003) << "only points the base route misses";
    }
    EXPECT_TRUE(sectionSamplePoints(analysis, detour, onDetour, 3).isEmpty());
    EXPECT_TRUE(sectionSamplePoints(analysis, base, onDetour, 0).isEmpty());
}

} // namespace
} // namespace quorvane
