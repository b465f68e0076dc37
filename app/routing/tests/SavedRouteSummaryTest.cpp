// The read-only route of a saved work order: which stops reach the map and with which numbers,
// when the stored line counts as a route, and where the whole route's figures come from.

#include "routing/planning/SavedRouteSummary.h"
#include "domain/tests/catalogue/TripStops.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Distance, time and toll describe the leg from this stop to the next, so the last stop of a trip
// is given zeros.
TripActivity placedStop(double lat, double lng, double metres, qint64 seconds, std::optional<double> toll = std::nullopt)
{
    TripActivity stop = testing::tripStop(TripActivityType::loading, u"Somewhere"_s, {}, lat, lng);
    stop.distanceToNext = metres;
    stop.timeToNext = seconds;
    stop.tollCostToNext = toll;
    return stop;
}

TEST(SavedRouteSummary, OneStoredPointIsNoRouteButTheStopsStillReachTheMap)
{
    Trip trip;
    trip.activities = {placedStop(42.70, 23.32, 146'000, 5400), placedStop(42.15, 24.75, 0, 0)};
    // One point cannot form a line. The markers come from the stops instead, so both are still
    // there.
    trip.plannedRoutePolyline = QList<QList<double>>{{42.70, 23.32}};
    const SavedRouteSummary summary = savedRouteSummary(trip);
    EXPECT_FALSE(summary.hasRoute());
    ASSERT_EQ(summary.markers.size(), 2);
    EXPECT_EQ(summary.markers[0].stopNumber, 1);
    EXPECT_EQ(summary.markers[1].stopNumber, 2);
    EXPECT_EQ(summary.markers[1].stopCount, 2);
}

TEST(SavedRouteSummary, AStopWithoutAUsablePositionKeepsTheOthersNumbers)
{
    Trip trip;
    // Latitude 91 and longitude 181 are out of range, and the first stop loses its longitude
    // below. That leaves the third stop alone on the map, still numbered 3 of 4.
    trip.activities = {placedStop(42.70, 23.32, 1, 1), placedStop(91.0, 24.00, 1, 1), placedStop(42.15, 24.75, 1, 1), placedStop(42.5, 181, 0, 0)};
    // The latitude stays set: half a position counts as none.
    trip.activities[0].lng.reset();
    const SavedRouteSummary summary = savedRouteSummary(trip);
    ASSERT_EQ(summary.markers.size(), 1);
    EXPECT_EQ(summary.markers[0].stopNumber, 3);
    EXPECT_EQ(summary.markers[0].stopCount, 4);
    // Four stops give three legs, whether or not their positions can be used.
    EXPECT_EQ(summary.legs.size(), 3) << "every stop keeps its place in the list";
}

TEST(SavedRouteSummary, TheWorkOrdersTotalsWinOverTheSumOfItsLegs)
{
    // An empty optional among the expected values means that the figure must be missing, not zero.
    struct Case {
        const char* name;
        std::optional<double> totalDistance;
        std::optional<qint64> totalDuration;
        double secondLegMetres;
        std::optional<double> distance;
        std::optional<qint64> duration;
    };
    // The legs add up to 146,000 + 100,000 = 246,000 m and 5400 + 3600 = 9000 s. They stand in
    // when a stored total is missing, zero or not a number. In the last row a leg has no distance,
    // so the sum is withheld and not given as 146,000 m, while the stored 3600 s still wins over
    // 9000. Distance and duration are decided separately.
    const QList<Case> cases{
        {"stored totals", 300'000.0, 12'000, 100'000, 300'000.0, 12'000},
        {"no stored totals", std::nullopt, std::nullopt, 100'000, 246'000.0, 9000},
        {"zero distance, zero duration", 0.0, 0, 100'000, 246'000.0, 9000},
        {"not a number", std::nan(""), std::nullopt, 100'000, 246'000.0, 9000},
        {"a leg without distance", 0.0, 3600, 0, std::nullopt, 3600},
    };
    for (const Case& c : cases) {
        Trip trip;
        trip.activities = {placedStop(42.70, 23.32, 146'000, 5400, 12.5), placedStop(42.15, 24.75, c.secondLegMetres, 3600, 8.0),
            placedStop(42.50, 27.46, 0, 0)};
        trip.totalDistance = c.totalDistance;
        trip.totalDuration = c.totalDuration;
        const SavedRouteSummary summary = savedRouteSummary(trip);
        EXPECT_EQ(summary.distanceMeters, c.distance) << c.name;
        EXPECT_EQ(summary.durationSeconds, c.duration) << c.name;
        // The tolls are summed from the legs in every case, 12.5 + 8.0, whatever the stored totals
        // say. Both values are exact in binary, so comparing for equality is fine.
        EXPECT_EQ(summary.tollEuro, 20.5) << c.name;
    }
}

// A single stop has no leg, so the figures stay empty and do not become sums of 0.
TEST(SavedRouteSummary, FewerThanTwoStopsHaveNoFigures)
{
    Trip trip;
    trip.activities = {placedStop(42.70, 23.32, 0, 0)};
    const SavedRouteSummary summary = savedRouteSummary(trip);
    EXPECT_TRUE(summary.legs.isEmpty());
    EXPECT_FALSE(summary.distanceMeters);
    EXPECT_FALSE(summary.durationSeconds);
    EXPECT_FALSE(summary.tollEuro);
}

} // namespace
} // namespace quorvane
