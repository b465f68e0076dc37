// The route comparison as a screen asks for it, against the real local backend: the work order read
// by the repository, its GPS history from the in-process stores (none by default), the card's
// loader with its refresh marker, and a new revision of the work order starting a new comparison.

#include "routing/planning/RouteComparisonProviders.h"
#include "routing/api/TripGpsRepository.h"
#include "routing/tests/RouteComparisonSeed.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;
using testing::drivenWithDetour;

class RouteComparisonProvidersTest : public ::testing::Test, public testing::ComparisonBackend {};

TEST_F(RouteComparisonProvidersTest, WithoutGpsHistoryOnlyThePlannedLineIsShown)
{
    auto container = accountContainer(false);
    const Trip trip = readTrip(*container);
    auto compare = routeComparisonLoader(*container, RouteComparisonFetchPolicy::allowBackfill);
    const std::optional<RouteComparison> comparison = runTask(compare->compare(trip, std::nullopt, std::nullopt, true));
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->tripId, tripId);
    EXPECT_EQ(comparison->plannedPoints.size(), 3);
    EXPECT_TRUE(comparison->actualPoints.isEmpty());
    EXPECT_FALSE(comparison->isAnalysable()) << "the card's no-history view";
}

TEST_F(RouteComparisonProvidersTest, StoredHistoryIsComparedAndRefreshFetchesOnce)
{
    stored.points.insert(tripId, drivenWithDetour());
    account.track = drivenWithDetour();
    auto container = accountContainer(true);
    const Trip trip = readTrip(*container);
    auto compare = routeComparisonLoader(*container);

    const std::optional<RouteComparison> first = runTask(compare->compare(trip, std::nullopt, std::nullopt, false));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isAnalysable());
    ASSERT_EQ(first->offRouteSections.size(), 1);
    EXPECT_GT(first->offRouteSections.first().worstGapKm, 5.0);
    EXPECT_EQ(account.historyCalls, 0) << "the card's policy reads stored data only";

    // The same request again is the comparison already made.
    const int reads = stored.reads;
    EXPECT_TRUE(runTask(compare->compare(trip, std::nullopt, std::nullopt, false)));
    EXPECT_EQ(stored.reads, reads);

    // "Refresh from GPS": one fetch from the provider, then the marker is spent.
    EXPECT_TRUE(runTask(compare->compare(trip, std::nullopt, std::nullopt, true)));
    EXPECT_EQ(account.historyCalls, 1);
    const RouteComparisonRefreshKey key{trip.id, trip.updatedAt, std::nullopt, std::nullopt};
    ASSERT_TRUE(container->read(routeComparisonRefreshProvider(key)));
    EXPECT_FALSE(container->read(routeComparisonRefreshProvider(key))->pending());
    EXPECT_TRUE(runTask(compare->compare(trip, std::nullopt, std::nullopt, false)));
    EXPECT_EQ(account.historyCalls, 1);

    // A colleague's save: the new revision is a new comparison, read from the stores again.
    seed.exec(u"update public.trips set additional_comments = 'changed', updated_at = now() + interval '1 second' where id = $1"_s,
        Json::array({tripId.toStdString()}));
    const Trip newer = readTrip(*container);
    ASSERT_NE(newer.updatedAt, trip.updatedAt);
    EXPECT_TRUE(runTask(compare->compare(newer, std::nullopt, std::nullopt, false)));
    EXPECT_GT(stored.reads, reads);
}

} // namespace
} // namespace quorvane
