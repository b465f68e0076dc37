// Which geofences hold a truck's position: a circle by geodesic distance, a polygon by its ring
// (also a concave one), a geofence of some trucks only for them, and shapes that cannot be tested.

#include "geofences/GeofenceGeometry.h"

#include <gtest/gtest.h>

namespace quorvane::backend::geofences {
namespace {

using Json = nlohmann::json;

// Builds geofences from coordinate JSON and checks which positions and trucks they hold.
// monitoredGeofence yields an empty result for a shape it cannot test, so good shapes are
// dereferenced at once and bad ones are expected to be false. This helper turns latitude and
// longitude pairs, in that order, into the list of lat/lng objects it takes.
Json points(std::initializer_list<std::pair<double, double>> list)
{
    Json out = Json::array();
    for (const auto& [lat, lng] : list)
        out.push_back(Json{{"lat", lat}, {"lng", lng}});
    return out;
}

TEST(GeofenceGeometry, PointsInsideCirclesAndPolygons)
{
    // 0.001 degrees of latitude are some 111 m.
    const auto circle = *monitoredGeofence(QStringLiteral("c"), {}, QStringLiteral("circle"), points({{42.0, 23.0}}), 500.0);
    // A "U" opening north: its notch (42.05..42.1, 23.04..23.06) is outside.
    const auto u = *monitoredGeofence(QStringLiteral("u"), {}, QStringLiteral("polygon"),
        points({{42.0, 23.0}, {42.0, 23.1}, {42.1, 23.1}, {42.1, 23.06}, {42.05, 23.06}, {42.05, 23.04}, {42.1, 23.04},
            {42.1, 23.0}}),
        std::nullopt);
    // With a radius of 500 m, 0.004 degrees north is about 445 m and inside, 0.005 about 556 m and
    // outside. The notch point lies within the U's bounding box, so only the ring can exclude it:
    // going east it meets edges at 23.06 and 23.1, an even number, while the left arm's point
    // meets three.
    const struct {
        const char* name;
        const MonitoredGeofence& geofence;
        GeoPoint point;
        bool inside;
    } cases[] = {
        {"the centre", circle, {42.0, 23.0}, true},
        {"440 m north", circle, {42.004, 23.0}, true},
        {"560 m north", circle, {42.005, 23.0}, false},
        {"inside the U's left arm", u, {42.08, 23.02}, true},
        {"in the U's notch", u, {42.08, 23.05}, false},
        {"below the notch", u, {42.02, 23.05}, true},
        {"east of the bounds", u, {42.02, 23.2}, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.geofence.contains(item.point), item.inside);
    }
    EXPECT_NEAR(geodesicMeters({42.0, 23.0}, {42.001, 23.0}), 111.2, 0.5);
}

TEST(GeofenceGeometry, AssignedTrucksAndUntestableShapes)
{
    auto mine = *monitoredGeofence(QStringLiteral("b"), {}, QStringLiteral("circle"), points({{42.0, 23.0}}), 500.0);
    mine.assignedTruckIds = {QStringLiteral("t1")};
    const auto every = *monitoredGeofence(QStringLiteral("a"), {}, QStringLiteral("circle"), points({{42.0, 23.0}}), 900.0);
    // The list holds b before a, yet the expected answer is a, b, so the result does not follow
    // the input order. A geofence without assigned trucks holds for both trucks.
    const std::vector<MonitoredGeofence> fences{mine, every};
    EXPECT_EQ(insideGeofences(fences, QStringLiteral("t1"), {42.0, 23.0}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(insideGeofences(fences, QStringLiteral("t2"), {42.0, 23.0}), QStringList{QStringLiteral("a")});
    // Refused in turn: a circle without extent, a ring of two points, a latitude given as text,
    // which is not converted, and an unknown type.
    EXPECT_FALSE(monitoredGeofence({}, {}, QStringLiteral("circle"), points({{42.0, 23.0}}), 0.0));
    EXPECT_FALSE(monitoredGeofence({}, {}, QStringLiteral("polygon"), points({{42.0, 23.0}, {42.1, 23.0}}), std::nullopt));
    EXPECT_FALSE(monitoredGeofence({}, {}, QStringLiteral("circle"), Json::array({Json{{"lat", "42"}, {"lng", 23}}}), 10.0));
    EXPECT_FALSE(monitoredGeofence({}, {}, QStringLiteral("square"), points({{42.0, 23.0}}), 10.0));
}

} // namespace
} // namespace quorvane::backend::geofences
