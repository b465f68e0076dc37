// A work order's tachograph period and the sums of its driver's effective days.

#include "tachograph/api/TachoFileModel.h"
#include "tachograph/data/WorkOrderTachoSummary.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The strings carry no offset, so Qt reads them as local time; a stop without a slot end leaves
// `slotEndTime` unset.
TripActivity stop(const char* at, std::optional<const char*> slotEnd = std::nullopt)
{
    TripActivity activity;
    activity.dateTime = Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(at), Qt::ISODate));
    if (slotEnd)
        activity.slotEndTime = Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(*slotEnd), Qt::ISODate));
    return activity;
}

TEST(WorkOrderTachoSummaryTest, ThePeriodRunsFromTheFirstStopToTheLastStopsEnd)
{
    Trip trip;
    EXPECT_FALSE(workOrderTachoPeriod(trip)) << "no driver";
    trip.driverId = u"w1"_qs;
    EXPECT_FALSE(workOrderTachoPeriod(trip)) << "no stops";
    // The stops are listed out of order on purpose. The start, 19 December, comes from the second
    // one, and so does the end, 21 December, because its slot ends after the other stop begins.
    trip.activities = {stop("2026-12-20T08:00:00"), stop("2026-12-19T22:00:00", "2026-12-21T01:00:00")};
    EXPECT_EQ(workOrderTachoPeriod(trip), (std::pair{QDate(2026, 12, 19), QDate(2026, 12, 21)}));
    // The stops are still there, so the empty id alone has to stop the period.
    trip.driverId = QString();
    EXPECT_FALSE(workOrderTachoPeriod(trip)) << "an empty driver";
}

TEST(WorkOrderTachoSummaryTest, TheDaysSumWithTheirSourcesAndCoverage)
{
    // The rows run newest first, two share 20 December, and work or distance is null or absent in
    // some.
    const Json rows = Json::parse(R"([
        {"record_date": "2026-12-21", "total_driving_minutes": 100.7, "total_work_minutes": 30, "distance_km": 400.1,
         "source_type": "ddd", "coverage_status": "complete"},
        {"record_date": "2026-12-20", "total_driving_minutes": 35, "total_work_minutes": null, "distance_km": 12.5,
         "source_type": "eurowag", "coverage_status": "complete"},
        {"record_date": "2026-12-20", "total_driving_minutes": 0, "source_type": "ddd", "coverage_status": "complete"}
    ])");
    // The period has three days, and 19 December has no row.
    const auto twoOfThree = summarizeWorkOrderTachoRows(rows, QDate(2026, 12, 19), QDate(2026, 12, 21));
    ASSERT_TRUE(twoOfThree);
    // 100.7 + 35 + 0 is 135.7, and the fraction is dropped; rounding would give 136.
    EXPECT_EQ(twoOfThree->drivingMinutes, 135) << "fractions made whole";
    EXPECT_EQ(twoOfThree->workMinutes, 30);
    EXPECT_EQ(twoOfThree->distanceKm, 412.6);
    // The two rows of 20 December count as one day.
    EXPECT_EQ(twoOfThree->recordedDays, 2);
    EXPECT_EQ(twoOfThree->periodDays, 3);
    // Two rows are "ddd", yet the label appears once.
    EXPECT_EQ(twoOfThree->sourceLabels, QStringList({u"DDD file"_qs, u"Eurowag API"_qs}));
    EXPECT_FALSE(twoOfThree->isComplete);
    // Without the uncovered 19 December the same rows are complete.
    EXPECT_TRUE(summarizeWorkOrderTachoRows(rows, QDate(2026, 12, 20), QDate(2026, 12, 21))->isComplete);

    const Json partial = Json::parse(R"([{"record_date": "2026-12-20", "source_type": "x"}])");
    const auto missing = summarizeWorkOrderTachoRows(partial, QDate(2026, 12, 20), QDate(2026, 12, 20));
    EXPECT_FALSE(missing->isComplete) << "a missing coverage status is not complete";
    // A distance found in no row stays unset and does not become 0.
    EXPECT_FALSE(missing->distanceKm);
    EXPECT_EQ(missing->sourceLabels, QStringList({u"Unknown source"_qs}));
    EXPECT_FALSE(summarizeWorkOrderTachoRows(Json::array(), QDate(2026, 12, 20), QDate(2026, 12, 20)));
    // A period that ends before it starts throws.
    EXPECT_THROW(summarizeWorkOrderTachoRows(rows, QDate(2026, 12, 21), QDate(2026, 12, 20)), std::exception);
    EXPECT_EQ(tachoDistanceSourceLabel(u"range_gps"_qs), u"RangeGPS API"_qs);
}

} // namespace
} // namespace quorvane
