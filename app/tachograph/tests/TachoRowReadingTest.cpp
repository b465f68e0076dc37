// Saved rows read back: the activity and day forms with their defaults, zone-less older times
// read as UTC, malformed rows refused, an answer of days read from its text, and the row of the
// imports list.

#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "tachograph/data/TachoRowReading.h"
#include "tachograph/data/TachoRows.h"
#include "tachograph/tests/TachoTestTimes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace quorvane {
namespace {

using tacho::testing::utcDay;

// An activity as a saved day reads it.
TachoActivity activityOfDay(const Json& activity)
{
    // A day row needs a record_date before it reads, so a fixed date stands in and plays no part
    // in the checks. Json::array keeps the single activity a list, whatever shape its JSON has.
    const TachoDailyRecord day = records::fromJson<TachoDailyRecord>(Json{{"record_date", "2024-01-01"}, {"activities", Json::array({activity})}});
    return day.activities.value(0);
}

// Three steps share one test: a sparse activity shows the defaults, a full day written by
// tachoDayRowText must read back equal, and four faulty activities must each throw FormatError.
TEST(TachoRowReading, activitiesReadWithTheirDefaultsAndRefuseUnknownTypes)
{
    // The three optional fields are left out here so that their defaults show. The start has no
    // zone and the end has one, and the duration carries a fraction that the read cuts off rather
    // than rounds: 150.9 becomes 150.
    const TachoActivity bare = activityOfDay(Json::parse(
        R"({"type": "driving", "startTime": "2024-03-31T01:30:00", "endTime": "2024-03-31T04:00:00Z", "durationMinutes": 150.9})"));
    EXPECT_EQ(bare.type, TachoActivityType::driving);
    // utcDay takes minutes after midnight UTC, so 01:30 is 90 and 04:00 is 240. A reading in local
    // time would move the start away from 90.
    EXPECT_EQ(bare.startTime, utcDay(QDate(2024, 3, 31), 90)) << "no zone: UTC, even on a clock-change day";
    EXPECT_EQ(bare.endTime, utcDay(QDate(2024, 3, 31), 240));
    EXPECT_EQ(bare.durationMinutes, 150);
    // Both flags default to true when their keys are missing, while crewStatus defaults to 0. A
    // reader that let missing flags fall to false would change the meaning of sparse saved rows.
    EXPECT_TRUE(bare.isDriverSlot);
    EXPECT_TRUE(bare.cardInserted);
    EXPECT_EQ(bare.crewStatus, 0);

    // What the save writes reads back as it was.
    const TachoActivity written{.type = TachoActivityType::unknown, .startTime = utcDay(QDate(2024, 5, 1), 10),
        .endTime = utcDay(QDate(2024, 5, 1), 20), .durationMinutes = 10, .isDriverSlot = false, .cardInserted = false,
        .crewStatus = 1};
    // The end is minute 1439, which is 23:59, plus 123456 microseconds, so the round trip has to
    // keep the fraction of a second. It also lies before the start: reading a saved activity does
    // not demand that its times are in order.
    const TachoActivity manual{.type = TachoActivityType::work, .startTime = utcDay(QDate(2024, 5, 1), 20),
        .endTime = utcDay(QDate(1999, 12, 31), 1439).addMicros(123456), .durationMinutes = 10, .isDriverSlot = true,
        .cardInserted = false, .crewStatus = 0, .manualEntry = true};
    // Each total has its own value from 1 to 4, so two columns swapped in the writer or the reader
    // would break the equality. The registrations hold quotes, a backslash and a Cyrillic letter,
    // which the writer must put into valid JSON text. The start odometer stays unset for the null
    // check further down.
    const TachoDailyRecord day{.date = utcDay(QDate(2024, 5, 1)), .activities = {written, manual}, .totalDrivingMinutes = 1,
        .totalRestMinutes = 2, .totalWorkMinutes = 3, .totalAvailabilityMinutes = 4, .distanceKm = 12.5, .endOdometer = 9000,
        .vehicleRegistrations = {u"CB \"1\" \\ Б"_qs, u"M AB 1"_qs}};
    // The writer returns text, so parsing it first proves that it is valid JSON; the day read from
    // it is then compared as a whole.
    const Json row = Json::parse(tachoDayRowText(day));
    EXPECT_EQ(records::fromJson<TachoDailyRecord>(row), day) << row.dump();
    const Json& text = row["activities"];
    // This has to stop the test when it fails, because indexing a constant JSON array past its end
    // is undefined.
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(activityOfDay(text[0]), written);
    EXPECT_EQ(activityOfDay(text[1]), manual);
    // The fixed text pins the saved form, with six digits of fraction and a closing Z, and the
    // next check ties that form to toIsoUtc. If only the second check stood, a change of format in
    // toIsoUtc would pass unnoticed.
    EXPECT_EQ(text[1]["endTime"], "1999-12-31T23:59:00.123456Z");
    EXPECT_EQ(text[1]["endTime"], manual.endTime.toIsoUtc().toStdString());
    // An unset odometer is written as an explicit null, not left out of the row.
    EXPECT_TRUE(row["start_odometer"].is_null());
    // A day with only a date still writes its activities as an empty list, while an unset distance
    // becomes null.
    const Json empty = Json::parse(tachoDayRowText(TachoDailyRecord{.date = utcDay(QDate(2024, 5, 2))}));
    EXPECT_EQ(empty["activities"], Json::array());
    EXPECT_TRUE(empty["distance_km"].is_null());

    // One fault per activity: a type in the wrong letter case, no type, a start that is not a
    // time, and no duration. The type names are therefore matched exactly, and the duration has no
    // default.
    for (const char* bad : {R"({"type": "Driving", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "yesterday", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z"})"}) {
        EXPECT_THROW(activityOfDay(Json::parse(bad)), FormatError) << bad;
    }
}

TEST(TachoRowReading, dayRowsReadTotalsDistancesAndOdometers)
{
    // The row mixes a null total, totals that are left out, a whole number for the distance and a
    // fraction for the odometer. Only the record_date is required here.
    const TachoDailyRecord day = records::fromJson<TachoDailyRecord>(Json::parse(R"({"record_date": "2024-03-05",
        "total_driving_minutes": null, "total_rest_minutes": 600, "distance_km": 12, "end_odometer": 1234.9})"));
    EXPECT_EQ(day.date, utcDay(QDate(2024, 3, 5)));
    // A null total reads as 0, unlike a missing odometer, which stays unset as checked below. Code
    // that uses the day can therefore tell an unknown odometer from zero, but not an unknown
    // total.
    EXPECT_EQ(day.totalDrivingMinutes, 0);
    EXPECT_EQ(day.totalRestMinutes, 600);
    EXPECT_EQ(day.distanceKm, 12.0);
    // Odometers are cut to whole kilometres, so 1234.9 gives 1234 and not 1235.
    EXPECT_EQ(day.endOdometer, 1234);
    EXPECT_FALSE(day.startOdometer);
    EXPECT_TRUE(day.activities.isEmpty());
    EXPECT_TRUE(day.vehicleRegistrations.isEmpty());
    EXPECT_EQ(records::fromJson<TachoDailyRecord>(Json::parse(R"({"record_date": "2024-03-05", "vehicle_registrations": ["CB1234AB", "M AB 1"]})"))
                  .vehicleRegistrations,
        (QList<QString>{u"CB1234AB"_qs, u"M AB 1"_qs}));
    // One unreadable activity fails the whole day; it is not dropped from the list.
    EXPECT_THROW(records::fromJson<TachoDailyRecord>(Json::parse(R"({"record_date": "2024-03-05", "activities": [{"type": "nap"}]})")),
        FormatError);
}

// An answer of saved days read straight from its text gives what its document gives read row by
// row (as the pages of days were read): every kind of value a day holds, rows left out, repeated
// keys, numbers beyond 64 bits, failing rows, and bodies that are no list or no JSON.
TEST(TachoRowReading, anAnswerOfDaysReadsAsItsDocumentRowByRow)
{
    // This is the yardstick for tachoDaysOfAnswer: it decodes the whole body into a document and
    // reads each row with the same records::fromJson that single rows use. The cases below compare
    // against its result, so the rules for skipping, counting and failing are set here.
    const auto rowByRow = [](const QByteArray& body) {
        TachoDayAnswer read;
        const Json rows = rest::decodeBody(body, 200);
        if (!rows.is_array())
            throw std::runtime_error("tacho_daily_records: not a list");
        for (const Json& row : rows) {
            // Rows are counted before the filter, so skipped ones count too. The case of rows left
            // out has seven rows and only one day.
            ++read.rows;
            const auto id = row.is_object() ? row.find("import_id") : row.end();
            // A row without a text import_id is passed over before its other columns are read, so
            // a bad date in such a row causes no failure: the row with import_id 5 and record_date
            // x is skipped.
            if (!row.is_object() || id == row.end() || !id->is_string())
                continue;
            read.days.append({QString::fromStdString(id->get<std::string>()), records::fromJson<TachoDailyRecord>(row)});
        }
        // The last row is kept whatever its kind, even if it was skipped as a day. An empty list
        // leaves the default value, as back() on an empty array is undefined.
        if (!rows.empty())
            read.last = rows.back();
        return read;
    };
    // Turns a failure into its dynamic type name and message, so two readers count as equal only
    // if they throw the same type with the same text. An empty string means that nothing was
    // thrown.
    const auto failureOf = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const std::exception& failure) {
            return typeid(failure).name() + std::string(": ") + failure.what();
        }
        return {};
    };
    // The start has an offset and microseconds, so 06:00 at +02:00 is 04:00 UTC; the end has no
    // zone and stays 07:30. Together with the cut duration they give the values checked at the end
    // of the test.
    const std::string activity = R"({"type": "driving", "startTime": "2024-03-05T06:00:00.123456+02:00",
        "endTime": "2024-03-05T07:30:00", "durationMinutes": 90.7, "isDriverSlot": false, "cardInserted": true, "crew_status": 1})";
    // A lower-case z must be taken as UTC too, and the null flag must behave like a missing one.
    const std::string rest = R"({"type": "rest", "startTime": "2024-03-05T07:30:00Z", "endTime": "2024-03-05T08:00:00z",
        "durationMinutes": 30, "isDriverSlot": null})";
    struct Case {
        const char* name;
        std::string body;
    };
    // The cases give only a body and no expected result, since rowByRow supplies it. In the
    // repeated keys the earlier and later values differ on purpose, so a reader that kept the
    // first would give another import, another date or a failure on the type nap. The distance
    // 1e400 lies beyond the largest double, about 1.8e308.
    const Case cases[] = {
        {"days of two imports", R"([{"id": "d1", "import_id": "i1", "record_date": "2024-03-05", "activities": [)" + activity + ", " + rest
             + R"(], "total_driving_minutes": 90.9, "total_rest_minutes": 30, "total_work_minutes": null, "distance_km": 640.5,
             "start_odometer": 9007199254740993, "end_odometer": -12, "source_type": "ddd"},
             {"id": "d2", "import_id": "импорт", "record_date": "2024-03-04T00:00:00+00:00", "activities": []},
             {"id": "d3", "import_id": "i1", "record_date": "2024-03-03", "activities": null, "distance_km": 1e2}])"},
        {"rows left out", R"([7, null, "day", {"import_id": null, "record_date": "2024-03-05"}, {"import_id": 5, "record_date": "x"},
             {"record_date": "2024-03-05"}, {"import_id": "i2", "record_date": "2024-03-02"}])"},
        {"repeated keys", R"([{"import_id": "i1", "import_id": "i2", "record_date": "2024-03-01", "record_date": "2024-03-02",
             "total_rest_minutes": 5, "total_rest_minutes": null, "activities": [{"type": "nap", "type": "work",
             "startTime": "2024-03-02T01:00:00Z", "endTime": "2024-03-02T02:00:00Z", "durationMinutes": 60}]}])"},
        {"numbers beyond 64 bits", R"([{"import_id": "i1", "record_date": "2024-03-05", "end_odometer": 123456789012345678901234567890}])"},
        {"an unknown activity", R"([{"import_id": "i1", "record_date": "2024-03-05", "activities": [{"type": "nap"}]}])"},
        {"a time that is none", R"([{"import_id": "i1", "record_date": "yesterday"}])"},
        {"a distance as text", R"([{"import_id": "i1", "record_date": "2024-03-05", "distance_km": "12"}])"},
        {"a flag as a number", R"([{"import_id": "i1", "record_date": "2024-03-05", "activities": [{"type": "work",
             "startTime": "2024-03-02T01:00:00Z", "endTime": "2024-03-02T02:00:00Z", "durationMinutes": 60, "cardInserted": 1}]}])"},
        {"activities that are no list", R"([{"import_id": "i1", "record_date": "2024-03-05", "activities": {}}])"},
        {"a distance beyond doubles", R"([{"import_id": "i1", "record_date": "2024-03-05", "distance_km": 1e400}])"},
        {"no rows", "[]"},
        {"no list", R"({"import_id": "i1"})"},
        {"an empty body", ""},
        {"no JSON", R"([{"import_id": )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QByteArray::fromStdString(c.body);
        // Failures are compared first, and a body that fails by the yardstick ends its case there,
        // because neither reader then has a result to compare.
        const std::string failure = failureOf([&] { return rowByRow(body); });
        EXPECT_EQ(failureOf([&] { return tachoDaysOfAnswer(body); }), failure);
        if (!failure.empty())
            continue;
        const TachoDayAnswer expected = rowByRow(body);
        const TachoDayAnswer read = tachoDaysOfAnswer(body);
        EXPECT_EQ(read.days, expected.days);
        EXPECT_EQ(read.rows, expected.rows);
        EXPECT_EQ(read.last, expected.last);
    }
    // What the table's first answer holds, read by either.
    const TachoDayAnswer two = tachoDaysOfAnswer(QByteArray::fromStdString(cases[0].body));
    // The indexes below need all three days. They come in the order of their rows, although the
    // second belongs to another import.
    ASSERT_EQ(two.days.size(), 3);
    EXPECT_EQ(two.days[1].first, u"импорт"_qs);
    const TachoDailyRecord& first = two.days[0].second;
    ASSERT_EQ(first.activities.size(), 2);
    EXPECT_EQ(first.activities[0].startTime, utcDay(QDate(2024, 3, 5), 4 * 60).addMicros(123456));
    EXPECT_EQ(first.activities[0].endTime, utcDay(QDate(2024, 3, 5), 7 * 60 + 30)) << "no zone: UTC";
    EXPECT_EQ(first.activities[0].durationMinutes, 90);
    EXPECT_TRUE(first.activities[1].isDriverSlot) << "a null flag keeps its default";
    EXPECT_EQ(first.totalDrivingMinutes, 90);
    // The saved value is 2 to the power 53 plus 1, which a double cannot hold, so it becomes the
    // even neighbour ending in 992. A direct integer parse would keep the 993 and differ from the
    // document's reading.
    EXPECT_EQ(first.startOdometer, 9007199254740992) << "read as a real number, as its document reads it";
    EXPECT_EQ(two.last.value("id", std::string()), "d3");
}

// A saved day that does not read fails with the message of its first fault, in the order the
// row is read (its activities first, each activity's type and duration before its times, then
// the day's date, totals, distance, odometers and registrations), whether read from its document
// or from the answer's text.
TEST(TachoRowReading, aDayThatDoesNotReadFailsWithTheMessageOfItsFirstFault)
{
    // A fragment without braces, so that it can be joined into activities that need valid times
    // before their own fault is reached.
    const std::string times = R"("startTime": "2024-03-05T06:00:00Z", "endTime": "2024-03-05T07:00:00Z")";
    const std::string good = R"({"type": "rest", "durationMinutes": 60, )" + times + "}";
    // The faulty activity comes second, after one that reads, so the reader must get through a
    // good entry and still report the fault in the next.
    const auto withActivity = [&](const std::string& activity) {
        return R"({"record_date": "2024-03-05", "activities": [)" + good + ", " + activity + "]}";
    };
    // Rows with two faults fix the order of the checks, which does not follow the order of keys in
    // the text. With distance_km as x written before total_rest_minutes as text, the message names
    // the total, because totals are read before the distance. Likewise an activity with a bad
    // startTime and no duration reports the missing duration.
    const struct {
        std::string row;
        const char* failure;
    } cases[] = {
        {"{}", "Tachograph row has no text record_date"},
        {R"({"record_date": 5})", "Tachograph row has no text record_date"},
        {R"({"record_date": "yesterday"})", "Tachograph row has an invalid time record_date"},
        {R"({"record_date": "2024-03-05", "activities": {}})", "Tachograph day activities are not a list"},
        {R"({"record_date": "yesterday", "activities": "none"})", "Tachograph day activities are not a list"},
        {withActivity("5"), "Tachograph row is not an object"},
        {withActivity("{}"), "Tachograph activity type must be one of rest, availability, work, driving, unknown"},
        {withActivity(R"({"type": "Driving", "durationMinutes": 1})"),
            "Tachograph activity type must be one of rest, availability, work, driving, unknown"},
        {withActivity(R"({"type": 5, "durationMinutes": "x"})"),
            "Tachograph activity type must be one of rest, availability, work, driving, unknown"},
        {withActivity(R"({"type": "rest", "startTime": "x"})"), "Tachograph activity has no duration"},
        {withActivity(R"({"type": "rest", "durationMinutes": null})"), "Tachograph activity has no duration"},
        {withActivity(R"({"type": "rest", "durationMinutes": "1", "startTime": "x"})"),
            "Tachograph row field durationMinutes is not a number"},
        {withActivity(R"({"type": "rest", "durationMinutes": 1})"), "Tachograph row has no text startTime"},
        {withActivity(R"({"type": "rest", "durationMinutes": 1, "startTime": "x", "endTime": 5})"),
            "Tachograph row has an invalid time startTime"},
        {withActivity(R"({"type": "rest", "durationMinutes": 1, "startTime": "2024-03-05T06:00:00Z", "endTime": 5})"),
            "Tachograph row has no text endTime"},
        {withActivity(R"({"type": "work", "durationMinutes": 1, )" + times + R"(, "isDriverSlot": 1, "manualEntry": 1})"),
            "Tachograph activity field isDriverSlot is not a boolean"},
        {withActivity(R"({"type": "work", "durationMinutes": 1, )" + times + R"(, "cardInserted": "yes"})"),
            "Tachograph activity field cardInserted is not a boolean"},
        {withActivity(R"({"type": "work", "durationMinutes": 1, )" + times + R"(, "crew_status": "1", "manualEntry": 1})"),
            "Tachograph row field crew_status is not a number"},
        {withActivity(R"({"type": "work", "durationMinutes": 1, )" + times + R"(, "manualEntry": "no"})"),
            "Tachograph activity field manualEntry is not a boolean"},
        {R"({"record_date": "2024-03-05", "total_driving_minutes": true})", "Tachograph row field total_driving_minutes is not a number"},
        {R"({"record_date": "2024-03-05", "distance_km": "x", "total_rest_minutes": "5"})",
            "Tachograph row field total_rest_minutes is not a number"},
        {R"({"record_date": "2024-03-05", "total_work_minutes": []})", "Tachograph row field total_work_minutes is not a number"},
        {R"({"record_date": "2024-03-05", "total_availability_minutes": {}})",
            "Tachograph row field total_availability_minutes is not a number"},
        {R"({"record_date": "2024-03-05", "distance_km": true, "start_odometer": "1"})", "Tachograph row field distance_km is not a number"},
        {R"({"record_date": "2024-03-05", "start_odometer": "1", "end_odometer": "2"})", "Tachograph row field start_odometer is not a number"},
        {R"({"record_date": "2024-03-05", "end_odometer": [1]})", "Tachograph row field end_odometer is not a number"},
        {R"({"record_date": "2024-03-05", "vehicle_registrations": "CB1234AB"})",
            "Tachograph row field vehicle_registrations is not a list"},
        {R"({"record_date": "2024-03-05", "vehicle_registrations": ["CB1234AB", 5]})",
            "Tachograph row field vehicle_registrations holds no text"},
    };
    // Only FormatError is caught, so any other exception type fails the test instead of being
    // compared. The word read stands for success and matches none of the expected messages.
    const auto failureOf = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const FormatError& failure) {
            return failure.message().toStdString();
        }
        return "read";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(failureOf([&] { return records::fromJson<TachoDailyRecord>(Json::parse(c.row)); }), c.failure);
        Json row = Json::parse(c.row);
        // The answer's reader passes over rows without a text import_id, so without this column
        // the faulty row would be skipped and no failure would come.
        row["import_id"] = "i1";
        const QByteArray body = QByteArray::fromStdString("[" + row.dump() + "]");
        EXPECT_EQ(failureOf([&] { return tachoDaysOfAnswer(body); }), c.failure);
    }
    // These are checked only through fromJson, since in an answer a row that is no object is
    // skipped rather than refused.
    for (const char* row : {"[]", "5", "\"2024-03-05\"", "null"})
        EXPECT_EQ(failureOf([&] { return records::fromJson<TachoDailyRecord>(Json::parse(row)); }), "Tachograph row is not an object") << row;
}

// One import row is used twice: read alone as a list entry, and combined with day and usage rows
// into a whole file by tachoFileFromRows.
TEST(TachoRowReading, importRowsAndFiles)
{
    const Json row = Json::parse(R"({"id": "i1", "file_name": "unit.ddd", "driver_card_number": "VU_CB1234AB",
        "driver_first_name": "CB1234AB", "driver_last_name": "", "driver_country_code": null,
        "imported_at": "2024-05-02T08:00:00+00:00", "source_type": null})");
    const TachoImportRecord record = records::fromJson<TachoImportRecord>(row);
    // A null source_type takes the same default as a missing one.
    EXPECT_EQ(record.sourceType, u"legacy_parsed"_qs);
    // The empty last name adds nothing to the shown name, not even a trailing space.
    EXPECT_EQ(tachoImportDisplayName(record), u"CB1234AB"_qs);
    EXPECT_EQ(record.importedAt, utcDay(QDate(2024, 5, 2), 8 * 60));

    const TachoFile file = tachoFileFromRows(row,
        Json::parse(R"([{"record_date": "2024-05-02"}, {"record_date": "2024-05-01"}])"),
        Json::parse(R"([{"vehicle_registration": "CB1234AB", "start_odometer": 10.5}])"));
    // The record may have no country, but the file's driver always gets a code here: the null
    // column becomes XX. For this row, whose card number starts with VU_, the issuing authority
    // reads Vehicle unit.
    EXPECT_EQ(file.driver.countryCode, u"XX"_qs);
    EXPECT_EQ(file.driver.issuingAuthority, u"Vehicle unit"_qs);
    ASSERT_EQ(file.dailyRecords.size(), 2);
    // The day rows arrive newest first and stay in that order; building the file does not sort
    // them by date.
    EXPECT_EQ(file.dailyRecords[0].date, utcDay(QDate(2024, 5, 2)));
    EXPECT_EQ(file.vehicleUsages[0].startOdometer, 10);
    EXPECT_THROW(records::fromJson<TachoImportRecord>(Json::parse(R"({"id": "i1", "file_name": "a", "driver_card_number": "c"})")), FormatError)
        << "a row without its time cannot be listed";
}

TachoImportRecord readImport(const Json& row)
{
    return records::fromJson<TachoImportRecord>(row);
}

// Each column of an import row: the id, file, card and time are required, a text column of
// another kind fails naming it, a time without a zone is UTC, and no source type is a legacy one.
TEST(TachoRowReading, importRowColumnsAndTheirFailures)
{
    // Only the four required columns are present, so the comparison below shows what each optional
    // one becomes when missing: unset, except for the source type, which gets its default.
    const Json base = Json::parse(R"({"id": "i1", "file_name": "a.ddd", "driver_card_number": "C1", "imported_at": "2024-05-02T08:00:00"})");
    const TachoImportRecord plain = readImport(base);
    EXPECT_EQ(plain, (TachoImportRecord{u"i1"_qs, u"a.ddd"_qs, u"C1"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, utcDay(QDate(2024, 5, 2), 8 * 60), u"legacy_parsed"_qs}));
    Json full = base;
    // update overwrites imported_at with 10:00 at +02:00, which is the same moment as the
    // zone-less 08:00 in the base row. The unknown key named other must be ignored.
    full.update(Json::parse(R"({"driver_first_name": "Ivan", "driver_last_name": null, "driver_country_code": "BG",
        "worker_id": "w1", "truck_id": "t1", "imported_at": "2024-05-02T10:00:00+02:00", "source_type": "api", "other": 5})"));
    const TachoImportRecord read = readImport(full);
    EXPECT_EQ(read.driverFirstName, u"Ivan"_qs);
    EXPECT_EQ(read.driverLastName, std::nullopt);
    EXPECT_EQ(read.driverCountryCode, u"BG"_qs);
    EXPECT_EQ(read.workerId, u"w1"_qs);
    EXPECT_EQ(read.truckId, u"t1"_qs);
    EXPECT_EQ(read.importedAt, utcDay(QDate(2024, 5, 2), 8 * 60));
    EXPECT_EQ(read.sourceType, u"api"_qs);

    // Required columns report that the row has no text, optional ones that the field is not text,
    // so the message tells the two kinds apart. The last entry has two faults and shows that id is
    // read before worker_id.
    const struct {
        const char* change;
        const char* message;
    } broken[] = {
        {R"({"id": null})", "Tachograph row has no text id"},
        {R"({"id": 5})", "Tachograph row has no text id"},
        {R"({"file_name": ["a"]})", "Tachograph row has no text file_name"},
        {R"({"driver_card_number": true})", "Tachograph row has no text driver_card_number"},
        {R"({"imported_at": null})", "Tachograph row has no text imported_at"},
        {R"({"imported_at": 20240502})", "Tachograph row has no text imported_at"},
        {R"({"imported_at": "yesterday"})", "Tachograph row has an invalid time imported_at"},
        {R"({"driver_first_name": 1})", "Tachograph row field driver_first_name is not text"},
        {R"({"worker_id": {}})", "Tachograph row field worker_id is not text"},
        {R"({"source_type": false})", "Tachograph row field source_type is not text"},
        {R"({"id": 5, "worker_id": 1})", "Tachograph row has no text id"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.change);
        Json row = base;
        // update stores a null as a value and does not remove the key, so the null entries test a
        // column that is present but null. A column that is missing altogether is tested after the
        // loop with erase.
        row.update(Json::parse(item.change));
        try {
            readImport(row);
            // Reached only if the broken row was read. It records a failure without throwing, so
            // the catch below does not swallow it and the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
    Json noCard = base;
    noCard.erase("driver_card_number");
    EXPECT_THROW(readImport(noCard), FormatError);
    for (const char* notARow : {"null", "[]", "\"i1\""}) {
        try {
            readImport(Json::parse(notARow));
            ADD_FAILURE() << notARow;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), u"Tachograph row is not an object"_qs);
        }
    }
}

TachoVehicleUsage readUsage(const Json& row)
{
    return records::fromJson<TachoVehicleUsage>(row);
}

// A vehicle-usage row: the registration required, odometers cut to whole kilometres, times
// without a zone UTC; a column of another kind fails naming it.
TEST(TachoRowReading, vehicleUsageColumnsAndTheirFailures)
{
    // The registration alone makes a valid row; the comparison with an otherwise default usage
    // shows that nothing else is filled in.
    EXPECT_EQ(readUsage(Json::parse(R"({"vehicle_registration": "CB1234AB"})")), (TachoVehicleUsage{u"CB1234AB"_qs}));
    // Odometers are cut toward zero, not rounded down: 1200.9 gives 1200, and -3.5 gives -3 rather
    // than -4. The end time moves from 12:00 at +02:00 to 10:00 UTC.
    const TachoVehicleUsage read = readUsage(Json::parse(R"({"vehicle_registration": "CB1234AB", "vehicle_country": "BG",
        "start_time": "2024-05-02T08:00:00", "end_time": "2024-05-02T12:00:00+02:00", "start_odometer": 1200.9,
        "end_odometer": -3.5, "vin": null, "other": [1]})"));
    EXPECT_EQ(read.vehicleCountry, u"BG"_qs);
    EXPECT_EQ(read.startTime, utcDay(QDate(2024, 5, 2), 8 * 60));
    EXPECT_EQ(read.endTime, utcDay(QDate(2024, 5, 2), 10 * 60));
    EXPECT_EQ(read.startOdometer, 1200);
    EXPECT_EQ(read.endOdometer, -3);
    EXPECT_EQ(read.vin, std::nullopt);

    // An optional time can fail in two ways: a number is reported as not text, while text that is
    // no time is reported as an invalid time.
    const struct {
        const char* change;
        const char* message;
    } broken[] = {
        {R"({"vehicle_registration": null})", "Tachograph row has no text vehicle_registration"},
        {R"({"vehicle_registration": 5})", "Tachograph row has no text vehicle_registration"},
        {R"({"vehicle_country": 1})", "Tachograph row field vehicle_country is not text"},
        {R"({"vin": true})", "Tachograph row field vin is not text"},
        {R"({"start_time": 5})", "Tachograph row field start_time is not text"},
        {R"({"end_time": "later"})", "Tachograph row has an invalid time end_time"},
        {R"({"start_odometer": "1200"})", "Tachograph row field start_odometer is not a number"},
        {R"({"end_odometer": [1]})", "Tachograph row field end_odometer is not a number"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.change);
        // Each case starts from a fresh valid row, so its one change is the only possible cause of
        // the failure.
        Json row = Json::parse(R"({"vehicle_registration": "CB1234AB"})");
        row.update(Json::parse(item.change));
        try {
            readUsage(row);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
    for (const char* notARow : {"null", "[]"}) {
        try {
            readUsage(Json::parse(notARow));
            ADD_FAILURE() << notARow;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), u"Tachograph row is not an object"_qs);
        }
    }
}

TEST(TachoRowReading, storagePathsAreNamedByTheContent)
{
    // The second argument, the content's hash in use, serves as both the folder and the file name,
    // so equal content under the same first part gives the same path.
    EXPECT_EQ(tachoStoragePath(u"c1"_qs, u"ab"_qs), u"c1/ab/ab.ddd"_qs);
    // This is the well-known SHA-256 test value for the three bytes abc. It also fixes lower-case
    // hex digits, since a change of letter case would change the paths built from it.
    EXPECT_EQ(contentSha256Hex("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
}

} // namespace
} // namespace quorvane
