// A provider's daily chart read as a driver's days: which entries count, how totals are read,
// and that no total leaves its day.

#include "tachograph/TachoProviderDays.h"

#include <gtest/gtest.h>

namespace {

using quorvane::backend::readEurowagChartDays;
using quorvane::backend::TachoProviderDay;
using Json = nlohmann::json;

// Gives readEurowagChartDays one answer that mixes good and unusable entries and checks the days
// that come back, then checks that answers without a list of days give none.
TEST(TachoProviderDays, aDailyChartGivesOneDayPerDateWithItsKnownTotals)
{
    const Json answer = Json::parse(R"({"ok": true, "data": {"days": [
        {"day": "2026-12-28T00:00:00+01:00", "activitiesSummary": {"durations": {"Driving": "3:30", "Other work": 45, "Rest": "11:00", "Availability": 20}}},
        {"day": "2026-12-29", "activitiesSummary": {"durations": {"Unknown": 30}}},
        {"day": "not a day", "activitiesSummary": {"durations": {"Driving": 10}}},
        {"day": "2026-12-30", "activitiesSummary": {"durations": {"Driving": "bad", "Rest": "25:00", "Break": "0:45"}}},
        {"day": "2026-12-31", "activitiesSummary": {"durations": {"Driving": 60}}},
        {"day": "2026-12-31", "activitiesSummary": {"durations": {"Driving": 90}}},
        {"day": "2027-01-01", "activitiesSummary": {"durations": {"Driving": -5}}},
        {"day": "2027-01-02"},
        7
    ]}})");
    const QList<TachoProviderDay> days = readEurowagChartDays(answer);
    // Nine entries leave three days, as 31 December appears twice. The negative total, the missing
    // summary and the bare 7 give no day.
    ASSERT_EQ(days.size(), 3);
    // The date is kept as written; midnight at +01:00 turned into UTC would fall on 27 December.
    EXPECT_EQ(days[0].day, QDate(2026, 12, 28));
    // "3:30" is 3 * 60 + 30 = 210, while a bare number is already in minutes.
    EXPECT_EQ(days[0].drivingMinutes, 210);
    EXPECT_EQ(days[0].workMinutes, 45);
    EXPECT_EQ(days[0].restMinutes, 660);
    EXPECT_EQ(days[0].availabilityMinutes, 20);
    EXPECT_EQ(days[1].day, QDate(2026, 12, 30)) << "a day with no known total is left out";
    EXPECT_EQ(days[1].drivingMinutes, 0);
    // 25:00 and 0:45 add up to 1545 minutes, but the result stops at 24 * 60.
    EXPECT_EQ(days[1].restMinutes, 1440) << "rest and break together never pass one day";
    EXPECT_EQ(days[2].day, QDate(2026, 12, 31));
    EXPECT_EQ(days[2].drivingMinutes, 90) << "a later entry of the same day replaces the earlier";

    for (const char* unreadable : {"null", "[]", R"({"data": null})", R"({"data": {"days": {}}})"})
        EXPECT_TRUE(readEurowagChartDays(Json::parse(unreadable)).isEmpty()) << unreadable;
}

} // namespace
