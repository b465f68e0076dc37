// The widening of newly placed shaping areas: the table of radii per attempt, and which points
// count as new.

#include "routing/planning/RouteShaping.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RouteShaping, WideningTable)
{
    const struct {
        qint64 placed;
        qint64 first, second, third;
    } cases[] = {
        {50, 50, 250, 1000},        // doubled and quadrupled lifted to the floors
        {100, 100, 250, 1000},
        {200, 200, 400, 1000},
        {500, 500, 1000, 2000},
        {1000, 1000, 2000, 4000},
        {3000, 3000, 6000, 10000},  // capped at 10 km
        {6000, 6000, 10000, 10000},
        {9999, 9999, 10000, 10000},
        {10000, 10000, 10000, 10000}, // 10 km and more never grow
        {25000, 25000, 25000, 25000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widenedShapingRadius(c.placed, 1), c.first) << c.placed;
        EXPECT_EQ(widenedShapingRadius(c.placed, 2), c.second) << c.placed;
        EXPECT_EQ(widenedShapingRadius(c.placed, 3), c.third) << c.placed;
    }
}

TEST(RouteShaping, OnlyNewPointsWiden)
{
    const RouteManipulationPoint stored{.lat = 42.4, .lng = 24.0, .radiusMeters = 500};
    const RouteManipulationPoint section{.lat = 42.5, .lng = 25.0, .radiusMeters = 500, .sectionId = u"s1"_s};
    const RouteManipulationPoint placed{.lat = 42.6, .lng = 26.0, .radiusMeters = 500};
    const QList<RouteManipulationPoint> points{stored, section, placed};
    EXPECT_EQ(newShapingPoints(points, {stored}), QList<RouteManipulationPoint>{placed});
    const QList<RouteManipulationPoint> widened = widenNewShapingPoints(points, {stored}, 3);
    EXPECT_EQ(widened[0].radiusMeters, 500);
    EXPECT_EQ(widened[1].radiusMeters, 500);
    EXPECT_EQ(widened[2].radiusMeters, 2000);
}

} // namespace
} // namespace quorvane
