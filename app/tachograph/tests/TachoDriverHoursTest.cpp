// A driver's hours from one row of the hours page: the coverage and recency that make the figures
// usable, the status from what is left, and a fresh provider snapshot standing in for them.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "tachograph/data/TachoDriverHours.h"

#include <gtest/gtest.h>

#include <QDate>

namespace quorvane {
namespace {

using Json = nlohmann::ordered_json;

// Takes the row through the same JSON reading as a real answer and then works out the hours at the
// given moment. A FormatError passes through to the caller, which the failing rows below depend
// on.
TachoDriverHours driverHoursOfRow(const Json& row, Instant now)
{
    return driverHoursAt(records::fromJson<TachoHoursRow>(row), now);
}

// 14 days up to Friday 8 January 2027: a rest to 06:00, then the day's driving from 06:00 with its
// break after 4 h 30; today's driving ends at `todayDrivingEnd` (minutes after 06:00), then rest.
Json rowWithDays(int todayDriving, int days = 14, const char* coverage = "complete")
{
    // The days are added oldest first, so with 14 of them index 13 is today and index 12
    // yesterday. Other tests change single days by these indexes.
    Json records = Json::array();
    const QDate today(2027, 1, 8);
    for (int i = days - 1; i >= 0; --i) {
        const QDate date = today.addDays(-i);
        const QString d = date.toString(Qt::ISODate);
        // Turns minutes after midnight into a UTC time on that day, padded to two digits: 630
        // becomes 10:30. It is valid only below 1440, as the hour does not roll over into the next
        // day.
        auto at = [&](int minute) {
            return QStringLiteral("%1T%2:%3:00Z").arg(d).arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')).toStdString();
        };
        // Earlier days all have 240 minutes of driving, below the 270 that call for a break, so
        // only today's value decides the break figures.
        const int driving = i == 0 ? todayDriving : 240;
        Json activities = Json::array({
            {{"type", "rest"}, {"startTime", at(0)}, {"endTime", at(360)}, {"isDriverSlot", true}, {"cardInserted", true}},
            {{"type", "driving"}, {"startTime", at(360)}, {"endTime", at(360 + driving)}, {"isDriverSlot", true}, {"cardInserted", true}},
        });
        // Only past days get a closing rest. Today's timeline stops where the driving ends, which
        // makes driving the current activity and lets a test age the timeline by moving the clock
        // on.
        if (i != 0)
            activities.push_back({{"type", "rest"}, {"startTime", at(360 + driving)}, {"endTime", d.toStdString() + "T23:59:00Z"},
                {"isDriverSlot", true}, {"cardInserted", true}});
        records.push_back({{"subject_id", "s1"}, {"record_date", d.toStdString()}, {"activities", activities},
            {"coverage_status", coverage}, {"source_type", "ddd"}});
    }
    return Json{{"id", "s1"}, {"worker_id", "w1"}, {"display_name", "Ivan Petrov"}, {"open_findings", 2}, {"records", records}};
}

// Now: Friday 8 January 2027, 06:00 plus `minutes`.
Instant friday(int minutes)
{
    // Shares its origin with the driving in the rows, so a row with 180 minutes driven read at
    // friday(180) is seen at the very moment its timeline ends.
    return Instant::parseIso(u"2027-01-08T06:00:00Z"_qs)->addSecs(qint64(minutes) * 60);
}

// The minutes until the break are worked out even when the data is too thin or too old for a
// status, so both are checked in every case.
TEST(TachoDriverHours, statusFollowsCoverageRecencyAndWhatIsLeft)
{
    struct Case {
        const char* name;
        Json row;
        Instant now;
        TachoAvailabilityStatus status;
        qint64 untilBreak;
    };
    // The break falls due after 270 minutes: 180 driven leaves 90. Both limits of 30 minutes are
    // inclusive: 30 left is already due soon while 31 is not, and a timeline 30 minutes old still
    // counts while one of 31 does not. Records that are null leave the full 270.
    const Case cases[] = {
        {"no records", Json{{"id", "s1"}, {"records", nullptr}}, friday(0), TachoAvailabilityStatus::insufficientData, 270},
        {"driving for 3 h", rowWithDays(180), friday(180), TachoAvailabilityStatus::available, 90},
        {"31 minutes before the break", rowWithDays(239), friday(239), TachoAvailabilityStatus::available, 31},
        {"30 minutes before the break", rowWithDays(240), friday(240), TachoAvailabilityStatus::breakDueSoon, 30},
        {"4 h 30 driven", rowWithDays(270), friday(270), TachoAvailabilityStatus::restRequired, 0},
        {"12 days of the window", rowWithDays(180, 12), friday(180), TachoAvailabilityStatus::insufficientData, 90},
        {"a day not complete", rowWithDays(180, 14, "partial"), friday(180), TachoAvailabilityStatus::insufficientData, 90},
        {"the timeline 31 minutes old", rowWithDays(180), friday(211), TachoAvailabilityStatus::insufficientData, 90},
        {"the timeline 30 minutes old", rowWithDays(180), friday(210), TachoAvailabilityStatus::available, 90},
    };
    for (const Case& c : cases) {
        const TachoDriverHours hours = driverHoursOfRow(c.row, c.now);
        EXPECT_EQ(hours.status, c.status) << c.name;
        EXPECT_EQ(hours.minutesUntilBreak, c.untilBreak) << c.name;
    }
    // At 270 driven nothing is left before the break, so the driver is next available only after
    // the break, counted from the given moment and not from a recorded time.
    const TachoDriverHours due = driverHoursOfRow(rowWithDays(270), friday(270));
    EXPECT_EQ(due.availableAt, friday(270 + 45)) << "a 45-minute break from now";
    EXPECT_EQ(due.reviewCount, 2);
    EXPECT_EQ(due.workerId, u"w1"_qs);
    EXPECT_EQ(due.dailyDrivingMinutes, 270);
    // Monday is 4 January, so four full days come before today: 960 + 270 = 1230 minutes.
    EXPECT_EQ(due.weeklyDrivingMinutes, 4 * 240 + 270) << "Monday to Friday in UTC";
    // The fortnight starts on Monday 28 December, eleven days before today: 2640 + 270 = 2910. The
    // rows reach back to 26 December, and those first two days are left out.
    EXPECT_EQ(due.fortnightDrivingMinutes, 11 * 240 + 270) << "this week and all of the last";
    EXPECT_EQ(due.currentActivity, u"driving"_qs);
}

TEST(TachoDriverHours, theSourceIsTheLastRecordsInAnswerOrder)
{
    Json mixed = rowWithDays(180);
    // Yesterday's source is changed while today's stays, and the label is expected not to move:
    // neither an earlier record nor a mixture of sources decides it.
    mixed["records"][12]["source_type"] = "eurowag";
    Json providerLast = mixed;
    providerLast["records"][13]["source_type"] = "advance_gps";
    Json unknown = mixed;
    // A last record without a source gets a label of its own, different from the one for a row
    // that has no records at all.
    unknown["records"][13]["source_type"] = nullptr;
    const std::pair<Json, const char*> cases[] = {
        {Json{{"id", "s1"}, {"records", Json::array()}}, "No historical source"},
        {mixed, "DDD file"},
        {providerLast, "AdvanceGPS API"},
        {unknown, "Unknown source"},
    };
    for (const auto& [row, label] : cases)
        EXPECT_EQ(driverHoursOfRow(row, friday(180)).sourceLabel, QString::fromLatin1(label)) << label;
}

TEST(TachoDriverHours, aFreshCompleteSnapshotStandsForTheRecords)
{
    // The row below the snapshot has 180 minutes driven, so its own figure is 90 until the break.
    // Any other number in a result shows that the snapshot was used.
    auto withSnapshot = [](Json snapshot) {
        Json row = rowWithDays(180);
        row["snapshot"] = std::move(snapshot);
        return row;
    };
    // Observed at 09:00, which is friday(180), the same moment at which the recorded timeline
    // ends. The 300 minutes until the break are above the 270 a driver can have, so the result is
    // capped there.
    const Json complete{{"observed_at", "2027-01-08T09:00:00Z"}, {"daily_driving_minutes", 200}, {"weekly_driving_minutes", 1000},
        {"minutes_until_break", 300}, {"fortnight_remaining_minutes", 2000}, {"minutes_until_shift_end", 120},
        {"current_activity", "work"}};
    struct Case {
        const char* name;
        Json snapshot;
        Instant now;
        TachoAvailabilityStatus status;
        qint64 untilBreak;
    };
    // The two variants separate a shift end of 0, which makes the driver unavailable, from a
    // missing one, which leaves the status undecided. Both still take the break figure from the
    // snapshot.
    Json ended = complete;
    ended["minutes_until_shift_end"] = 0;
    Json noShift = complete;
    noShift.erase("minutes_until_shift_end");
    // A snapshot counts up to 30 minutes on either side of the given moment. At 31 minutes it is
    // set aside and the records answer with 90, but their timeline is just as old by then, so the
    // status is insufficient data.
    const Case cases[] = {
        {"fresh: 300 shows 270", complete, friday(180 + 30), TachoAvailabilityStatus::available, 270},
        {"30 minutes ahead applies", complete, friday(180 - 30), TachoAvailabilityStatus::available, 270},
        {"31 minutes old does not", complete, friday(180 + 31), TachoAvailabilityStatus::insufficientData, 90},
        {"the shift has ended", ended, friday(180), TachoAvailabilityStatus::unavailable, 270},
        {"no shift end", noShift, friday(180), TachoAvailabilityStatus::insufficientData, 270},
    };
    for (const Case& c : cases) {
        const TachoDriverHours hours = driverHoursOfRow(withSnapshot(c.snapshot), c.now);
        EXPECT_EQ(hours.status, c.status) << c.name;
        EXPECT_EQ(hours.minutesUntilBreak, c.untilBreak) << c.name;
    }
    const TachoDriverHours fresh = driverHoursOfRow(withSnapshot(complete), friday(180));
    // The 200 minutes come from the snapshot and leave 340; the recorded 180 would have left 360.
    EXPECT_EQ(fresh.dailyRemainingMinutes, 540 - 200) << "without extensions left the limit is 9 h";
    EXPECT_EQ(fresh.currentActivity, u"work"_qs);
}

// Each column of the row by itself: missing, null or of another kind its default, and the rows
// that do not read failing with the FormatError they name.
TEST(TachoDriverHours, eachColumnReadsItsValueElseItsDefault)
{
    // Copied out of the temporary row at once, so the list stays valid after that row is gone.
    const Json days = rowWithDays(180)["records"];
    struct Case {
        const char* name;
        Json row;
        QString subjectId;
        std::optional<QString> workerId;
        QString displayName;
        qint64 reviewCount;
        QString sourceLabel;
        bool complete;
    };
    // Each column has a value of a kind it does not take, and a snapshot that is a text is ignored
    // like a missing one. The records remain good, so the source and the coverage are still read
    // from them.
    Json otherKinds{{"id", 7}, {"worker_id", 7}, {"display_name", true}, {"open_findings", "3"}, {"records", days},
        {"snapshot", "fresh"}};
    Json nulls{{"id", nullptr}, {"worker_id", nullptr}, {"display_name", nullptr}, {"open_findings", nullptr},
        {"records", days}, {"snapshot", nullptr}};
    Json dayColumns = rowWithDays(180);
    // Looped by reference so that the changes reach the row itself; a copy of each day would leave
    // it as it was.
    for (Json& day : dayColumns["records"]) {
        day["record_date"] = day["record_date"].get<std::string>() + "T23:00:00+02:00";
        day["source_type"] = 1;
    }
    // One day with a coverage that is not a text is enough to make the whole row incomplete,
    // although the other 13 stay complete.
    dayColumns["records"][13]["coverage_status"] = true;
    // An object in place of the list reads as no activities. The day itself still counts, so the
    // coverage stays complete while the driving falls to 0.
    Json activitiesNoList = rowWithDays(180);
    for (Json& day : activitiesNoList["records"])
        day["activities"] = Json::object();
    // Without its columns a row gets an empty subject, no worker, a general name and no findings.
    // A fraction is cut and not rounded, 2.9 to 2, and a negative count is raised to 0. With no
    // readable days the coverage is never complete.
    const Case cases[] = {
        {"every column", rowWithDays(180), u"s1"_qs, u"w1"_qs, u"Ivan Petrov"_qs, 2, u"DDD file"_qs, true},
        {"only the days", Json{{"records", days}}, QString(), std::nullopt, u"Driver"_qs, 0, u"DDD file"_qs, true},
        {"columns of other kinds", otherKinds, QString(), std::nullopt, u"Driver"_qs, 0, u"DDD file"_qs, true},
        {"null columns", nulls, QString(), std::nullopt, u"Driver"_qs, 0, u"DDD file"_qs, true},
        {"findings cut, never below 0", Json{{"open_findings", 2.9}}, QString(), std::nullopt, u"Driver"_qs, 2,
            u"No historical source"_qs, false},
        {"negative findings", Json{{"open_findings", -4}}, QString(), std::nullopt, u"Driver"_qs, 0,
            u"No historical source"_qs, false},
        {"days that are no list", Json{{"records", Json{{"a", 1}}}}, QString(), std::nullopt, u"Driver"_qs, 0,
            u"No historical source"_qs, false},
        {"a day's time and other kinds", dayColumns, u"s1"_qs, u"w1"_qs, u"Ivan Petrov"_qs, 2, u"Unknown source"_qs, false},
        {"activities that are no list", activitiesNoList, u"s1"_qs, u"w1"_qs, u"Ivan Petrov"_qs, 2, u"DDD file"_qs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TachoDriverHours hours = driverHoursOfRow(c.row, friday(180));
        EXPECT_EQ(hours.subjectId, c.subjectId);
        EXPECT_EQ(hours.workerId, c.workerId);
        EXPECT_EQ(hours.displayName, c.displayName);
        EXPECT_EQ(hours.reviewCount, c.reviewCount);
        EXPECT_EQ(hours.sourceLabel, c.sourceLabel);
        EXPECT_EQ(hours.hasCompleteCoverage, c.complete);
    }
    EXPECT_EQ(driverHoursOfRow(activitiesNoList, friday(180)).dailyDrivingMinutes, 0) << "no activities read";
    // The time and offset after the date do not stop the day from being read.
    EXPECT_EQ(driverHoursOfRow(dayColumns, friday(180)).latestRecordDate, QDate(2027, 1, 8)) << "the date as written";

    // Gives the message of a FormatError, or the word "read" when the row was accepted, so a row
    // that wrongly passes shows up in the comparison. Any other exception is not caught and fails
    // the test.
    const auto failureOf = [](const Json& row) -> QString {
        try {
            driverHoursOfRow(row, friday(180));
        } catch (const FormatError& e) {
            return e.message();
        }
        return u"read"_qs;
    };
    const QString noDay = u"Driver hours record without a readable day"_qs;
    // Adds the given day after 14 good ones, which shows that a single unreadable day fails the
    // whole row and is not skipped.
    const auto withDay = [&days](Json day) {
        Json list = days;
        list.push_back(std::move(day));
        return Json{{"id", "s1"}, {"records", list}};
    };
    // A day fails when its date is missing, null, a number, free text or a date the calendar
    // lacks, such as 30 February, and also when the day is not an object. This is stricter than
    // the other columns, which fall back to a default.
    const std::pair<Json, QString> failures[] = {
        {Json::array(), u"Driver hours row is not an object"_qs},
        {Json(nullptr), u"Driver hours row is not an object"_qs},
        {Json("s1"), u"Driver hours row is not an object"_qs},
        {withDay(Json{{"source_type", "ddd"}}), noDay},
        {withDay(Json{{"record_date", nullptr}}), noDay},
        {withDay(Json{{"record_date", 20270108}}), noDay},
        {withDay(Json{{"record_date", "2027-02-30"}}), noDay},
        {withDay(Json{{"record_date", "8 January"}}), noDay},
        {withDay(Json("2027-01-08")), noDay},
        {withDay(Json(nullptr)), noDay},
    };
    // The row is printed as JSON because several rows expect the same message and could not be
    // told apart by it.
    for (const auto& [row, message] : failures)
        EXPECT_EQ(failureOf(row), message) << row.dump();
}

} // namespace
} // namespace quorvane
