// The planned leg that a predicted arrival measures the truck's way to its target stop along.

#include "eta/EtaStopFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace quorvane::backend::eta;
using Json = nlohmann::json;

// Checks which stretch of a work order's planned route leads to a given stop. Stops are built as
// JSON, with or without a line of their own to the next stop, and handed to plannedLegTo together
// with the whole planned route and the target's index. The resulting points become plain pairs and
// are compared exactly, without a tolerance; an empty leg means that none could be determined.
Json stop(double lat, double lng, Json line = nullptr)
{
    Json s = {{"lat", lat}, {"lng", lng}};
    if (!line.is_null())
        s["routePointsToNext"] = std::move(line);
    return s;
}

std::vector<std::pair<double, double>> pairs(const std::vector<Point>& line)
{
    std::vector<std::pair<double, double>> out;
    for (const Point& p : line)
        out.emplace_back(p.lat, p.lng);
    return out;
}

TEST(EtaPlannedLeg, TheLegRunsFromThePreviousStopToTheTargetAndNoneLeadsToTheFirst)
{
    // Sofia, Plovdiv and Burgas on one planned route, a point of it between each two.
    const Json sofia = stop(42.6977, 23.3219);
    const Json plovdiv = stop(42.1354, 24.7453);
    const Json burgas = stop(42.5048, 27.4626);
    const Json route = Json::array({{42.6977, 23.3219}, {42.40, 24.00}, {42.1354, 24.7453}, {42.30, 26.00}, {42.5048, 27.4626}});
    using Line = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        Json activities;
        Json plannedRoute;
        int index;
        Line leg;
    };
    // The previous stop's own line wins over the route and is returned unchanged. A piece cut from
    // the route is framed by the two stops themselves, so its ends appear twice here, where the
    // route passes exactly through them: Sofia, Sofia, the point between, Plovdiv, Plovdiv.
    const Case cases[] = {
        {"to the first stop", Json::array({sofia, plovdiv}), route, 0, {}},
        {"the previous stop's own line", Json::array({stop(42.6977, 23.3219, Json::array({{42.6977, 23.3219}, {42.1354, 24.7453}})), plovdiv}),
            route, 1, {{42.6977, 23.3219}, {42.1354, 24.7453}}},
        {"the route's piece to a stop in its middle", Json::array({sofia, plovdiv, burgas}), route, 1,
            {{42.6977, 23.3219}, {42.6977, 23.3219}, {42.40, 24.00}, {42.1354, 24.7453}, {42.1354, 24.7453}}},
        {"the route's piece from a stop in its middle", Json::array({sofia, plovdiv, burgas}), route, 2,
            {{42.1354, 24.7453}, {42.1354, 24.7453}, {42.30, 26.00}, {42.5048, 27.4626}, {42.5048, 27.4626}}},
        {"a route that misses the target", Json::array({sofia, stop(43.2141, 27.9147)}), route, 1, {}},
        {"a target without coordinates", Json::array({sofia, Json{{"address", "Plovdiv"}}}), route, 1, {}},
        {"no planned route", Json::array({sofia, plovdiv}), nullptr, 1, {}},
        {"beyond the stops", Json::array({sofia, plovdiv}), route, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs(plannedLegTo(c.activities, c.plannedRoute, c.index)), c.leg) << c.name;
}

} // namespace
