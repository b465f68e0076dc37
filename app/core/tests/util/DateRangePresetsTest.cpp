/*
 * Checks the date ranges behind the presets, their labels and text forms, and the edits of a
 * custom range. A UTC instant is first turned into a calendar day in Sofia and the range is worked
 * out from that day, so the table places now near midnight, clock changes and period ends. Ranges
 * are compared as text, so a change in formatShortDateRange also fails the preset rows.
 */
#include "core/runtime/CivilTime.h"
#include "core/util/DateRangePresets.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::utc;

TEST(DateRangePresets, RangesOnTheBulgarianDayAcrossDaylightSavingAndPeriodEnds)
{
    using P = DateRangePreset;
    // Current periods end today, while last week, month and year are whole periods, with weeks
    // running from Monday to Sunday. The 30 and 90 day presets go back that many days and include
    // both ends: from 15 March 2025, 30 days back is 13 February, which makes 31 dates.
    const struct {
        const char* now; // UTC
        P preset;
        const char* range;
    } cases[] = {
        // Saturday 15 March 2025.
        {"2025-03-15T10:00:00Z", P::allTime, "1/1/2020 - 15/3/2025"},
        {"2025-03-15T10:00:00Z", P::yearToDate, "1/1/2025 - 15/3/2025"},
        {"2025-03-15T10:00:00Z", P::lastYear, "1/1/2024 - 31/12/2024"},
        {"2025-03-15T10:00:00Z", P::currentMonth, "1/3/2025 - 15/3/2025"},
        {"2025-03-15T10:00:00Z", P::lastMonth, "1/2/2025 - 28/2/2025"},
        {"2025-03-15T10:00:00Z", P::currentWeek, "10/3/2025 - 15/3/2025"},
        {"2025-03-15T10:00:00Z", P::lastWeek, "3/3/2025 - 9/3/2025"},
        {"2025-03-15T10:00:00Z", P::last30Days, "13/2/2025 - 15/3/2025"},
        {"2025-03-15T10:00:00Z", P::last90Days, "15/12/2024 - 15/3/2025"},
        // A Monday: the current week is today alone.
        {"2025-03-10T09:00:00Z", P::currentWeek, "10/3/2025 - 10/3/2025"},
        {"2025-03-10T09:00:00Z", P::lastWeek, "3/3/2025 - 9/3/2025"},
        // Summer time began on Sunday 29 March 2026. 21:30 UTC on the 30th is already the 31st in Sofia.
        {"2026-03-30T21:30:00Z", P::currentWeek, "30/3/2026 - 31/3/2026"},
        {"2026-03-30T21:30:00Z", P::lastWeek, "23/3/2026 - 29/3/2026"},
        {"2026-03-30T21:30:00Z", P::last30Days, "1/3/2026 - 31/3/2026"},
        {"2026-03-30T21:30:00Z", P::last90Days, "31/12/2025 - 31/3/2026"},
        // Summer time ended on Sunday 25 October 2026.
        {"2026-10-27T12:00:00Z", P::currentWeek, "26/10/2026 - 27/10/2026"},
        {"2026-10-27T12:00:00Z", P::lastWeek, "19/10/2026 - 25/10/2026"},
        {"2026-10-27T12:00:00Z", P::last30Days, "27/9/2026 - 27/10/2026"},
        {"2026-10-27T12:00:00Z", P::last90Days, "29/7/2026 - 27/10/2026"},
        // New Year in Sofia while UTC still reads 31 December.
        {"2025-12-31T22:30:00Z", P::lastMonth, "1/12/2025 - 31/12/2025"},
        {"2025-12-31T22:30:00Z", P::yearToDate, "1/1/2026 - 1/1/2026"},
        {"2025-12-31T22:30:00Z", P::lastYear, "1/1/2025 - 31/12/2025"},
        {"2025-12-31T22:30:00Z", P::currentWeek, "29/12/2025 - 1/1/2026"},
        {"2025-12-31T22:30:00Z", P::lastWeek, "22/12/2025 - 28/12/2025"},
        // Month ends, leap February.
        {"2024-03-31T12:00:00Z", P::lastMonth, "1/2/2024 - 29/2/2024"},
        {"2026-05-31T12:00:00Z", P::lastMonth, "1/4/2026 - 30/4/2026"},
    };
    for (const auto& c : cases) {
        const DateTimeRange range = dateRangeForPreset(c.preset, utc(c.now));
        EXPECT_EQ(formatShortDateRange(range, Language::english), QString::fromLatin1(c.range)) << c.now << " " << enumName(c.preset).toStdString();
        // Both ends are midnights in local fields without a zone, so their count divides evenly by
        // a day. A Sofia midnight held as a UTC instant would be 21:00 or 22:00 of the day before
        // and leave a remainder.
        for (const Instant edge : {range.start, range.end}) {
            EXPECT_FALSE(edge.isUtc());
            EXPECT_EQ(edge.microsSinceEpoch() % civil::kMicrosPerDay, 0) << c.now << " " << enumName(c.preset).toStdString();
        }
    }
    const DateTimeRange custom{localMidnight(QDate(2025, 1, 2)), localMidnight(QDate(2025, 1, 9))};
    // custom hands back the range it is given; now, almost two years later, has no effect.
    EXPECT_EQ(dateRangeForPreset(P::custom, utc("2026-12-17T10:00:00Z"), custom), custom);
}

TEST(DateRangePresets, LabelsAndShortForms)
{
    EXPECT_EQ(dateRangePresetLabel(DateRangePreset::last30Days, Language::english), QStringLiteral("30 days"));
    EXPECT_EQ(dateRangePresetLabel(DateRangePreset::yearToDate, Language::bulgarian),
              QString::fromUtf8("От началото на годината"));
    EXPECT_EQ(formatRangeDate(QDate(2026, 3, 1), Language::english), QStringLiteral("1/3/2026"));
    // A Bulgarian reader's dates are written the way the rest of the Bulgarian interface writes them.
    EXPECT_EQ(formatRangeDate(QDate(2026, 3, 1), Language::bulgarian), QStringLiteral("01.03.2026"));
    EXPECT_EQ(formatShortDateRange({localMidnight(QDate(2026, 12, 4)), localMidnight(QDate(2026, 12, 4))}, Language::bulgarian),
              QStringLiteral("04.12.2026 - 04.12.2026"));
    EXPECT_EQ(dayOf(localMidnight(QDate(1999, 12, 31))), QDate(1999, 12, 31));
}

TEST(DateRangePresets, CustomDialogEditsKeepTheDateValidAndOrdered)
{
    // A day the new month lacks becomes that month's last day: 31 March moved to February 2025
    // gives the 28th.
    EXPECT_EQ(withMonth(QDate(2025, 3, 31), 2), QDate(2025, 2, 28));
    EXPECT_EQ(withYear(QDate(2024, 2, 29), 2025), QDate(2025, 2, 28));
    EXPECT_EQ(withYear(QDate(2025, 2, 28), 2024), QDate(2024, 2, 28));
    EXPECT_EQ(withDay(QDate(2025, 4, 10), 30), QDate(2025, 4, 30));
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2025, 12), 31);

    // The list starts at 2020, like the all-time preset, and includes the year of the given date.
    EXPECT_EQ(customRangeYears(QDate(2026, 12, 17)), (QList<int>{2020, 2021, 2022, 2023, 2024, 2025, 2026}));

    OrderedDateRange range{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    // A start after the end pulls the end along, so 5 April replaces 31 March. The setEnd below
    // does the same the other way, and the range shrinks to one day instead of being reversed.
    range.setStart(QDate(2025, 4, 5));
    EXPECT_EQ(range.end, QDate(2025, 4, 5));
    range.setEnd(QDate(2025, 1, 1));
    EXPECT_EQ(range.start, QDate(2025, 1, 1));
    EXPECT_EQ(range.end, QDate(2025, 1, 1));
}
