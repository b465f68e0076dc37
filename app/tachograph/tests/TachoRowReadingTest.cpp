// Saved rows read back: the activity and day forms with their defaults, zone-less older times
// read as UTC, malformed rows refused, an answer of days read from its text, and the row of the
// imports list.

#include "core/backend/RestQuery.h"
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
    const TachoDailyRecord day = tachoDailyRecordFromJson(Json{{"record_date", "2024-01-01"}, {"activities", Json::array({activity})}});
    return day.activities.value(0);
}

TEST(TachoRowReading, activitiesReadWithTheirDefaultsAndRefuseUnknownTypes)
{
    const TachoActivity bare = activityOfDay(Json::parse(
        R"({"type": "driving", "startTime": "2024-03-31T01:30:00", "endTime": "2024-03-31T04:00:00Z", "durationMinutes": 150.9})"));
    EXPECT_EQ(bare.type, TachoActivityType::driving);
    EXPECT_EQ(bare.startTime, utcDay(QDate(2024, 3, 31), 90)) << "no zone: UTC, even on a clock-change day";
    EXPECT_EQ(bare.endTime, utcDay(QDate(2024, 3, 31), 240));
    EXPECT_EQ(bare.durationMinutes, 150);
    EXPECT_TRUE(bare.isDriverSlot);
    EXPECT_TRUE(bare.cardInserted);
    EXPECT_EQ(bare.crewStatus, 0);

    // What the save writes reads back as it was.
    const TachoActivity written{.type = TachoActivityType::unknown, .startTime = utcDay(QDate(2024, 5, 1), 10),
        .endTime = utcDay(QDate(2024, 5, 1), 20), .durationMinutes = 10, .isDriverSlot = false, .cardInserted = false,
        .crewStatus = 1};
    const TachoActivity manual{.type = TachoActivityType::work, .startTime = utcDay(QDate(2024, 5, 1), 20),
        .endTime = utcDay(QDate(1999, 12, 31), 1439).addMicros(123456), .durationMinutes = 10, .isDriverSlot = true,
        .cardInserted = false, .crewStatus = 0, .manualEntry = true};
    const TachoDailyRecord day{.date = utcDay(QDate(2024, 5, 1)), .activities = {written, manual}, .totalDrivingMinutes = 1,
        .totalRestMinutes = 2, .totalWorkMinutes = 3, .totalAvailabilityMinutes = 4, .distanceKm = 12.5, .endOdometer = 9000,
        .vehicleRegistrations = {u"CB \"1\" \\ Б"_qs, u"M AB 1"_qs}};
    const Json row = Json::parse(tachoDayRowText(day));
    EXPECT_EQ(tachoDailyRecordFromJson(row), day) << row.dump();
    const Json& text = row["activities"];
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(activityOfDay(text[0]), written);
    EXPECT_EQ(activityOfDay(text[1]), manual);
    EXPECT_EQ(text[1]["endTime"], "1999-12-31T23:59:00.123456Z");
    EXPECT_EQ(text[1]["endTime"], manual.endTime.toIsoUtc().toStdString());
    EXPECT_TRUE(row["start_odometer"].is_null());
    const Json empty = Json::parse(tachoDayRowText(TachoDailyRecord{.date = utcDay(QDate(2024, 5, 2))}));
    EXPECT_EQ(empty["activities"], Json::array());
    EXPECT_TRUE(empty["distance_km"].is_null());

    for (const char* bad : {R"({"type": "Driving", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "yesterday", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z"})"}) {
        EXPECT_THROW(activityOfDay(Json::parse(bad)), FormatError) << bad;
    }
}

TEST(TachoRowReading, dayRowsReadTotalsDistancesAndOdometers)
{
    const TachoDailyRecord day = tachoDailyRecordFromJson(Json::parse(R"({"record_date": "2024-03-05",
        "total_driving_minutes": null, "total_rest_minutes": 600, "distance_km": 12, "end_odometer": 1234.9})"));
    EXPECT_EQ(day.date, utcDay(QDate(2024, 3, 5)));
    EXPECT_EQ(day.totalDrivingMinutes, 0);
    EXPECT_EQ(day.totalRestMinutes, 600);
    EXPECT_EQ(day.distanceKm, 12.0);
    EXPECT_EQ(day.endOdometer, 1234);
    EXPECT_FALSE(day.startOdometer);
    EXPECT_TRUE(day.activities.isEmpty());
    EXPECT_TRUE(day.vehicleRegistrations.isEmpty());
    EXPECT_EQ(tachoDailyRecordFromJson(Json::parse(R"({"record_date": "2024-03-05", "vehicle_registrations": ["CB1234AB", "M AB 1"]})"))
                  .vehicleRegistrations,
        (QList<QString>{u"CB1234AB"_qs, u"M AB 1"_qs}));
    EXPECT_THROW(tachoDailyRecordFromJson(Json::parse(R"({"record_date": "2024-03-05", "activities": [{"type": "nap"}]})")),
        FormatError);
}

// An answer of saved days read straight from its text gives what its document gives read row by
// row (as the pages of days were read): every kind of value a day holds, rows left out, repeated
// keys, numbers beyond 64 bits, failing rows, and bodies that are no list or no JSON.
TEST(TachoRowReading, anAnswerOfDaysReadsAsItsDocumentRowByRow)
{
    const auto rowByRow = [](const QByteArray& body) {
        TachoDayAnswer read;
        const Json rows = rest::decodeBody(body, 200);
        if (!rows.is_array())
            throw std::runtime_error("tacho_daily_records: not a list");
        for (const Json& row : rows) {
            ++read.rows;
            const auto id = row.is_object() ? row.find("import_id") : row.end();
            if (!row.is_object() || id == row.end() || !id->is_string())
                continue;
            read.days.append({QString::fromStdString(id->get<std::string>()), tachoDailyRecordFromJson(row)});
        }
        if (!rows.empty())
            read.last = rows.back();
        return read;
    };
    const auto failureOf = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const std::exception& failure) {
            return typeid(failure).name() + std::string(": ") + failure.what();
        }
        return {};
    };
    const std::string activity = R"({"type": "driving", "startTime": "2024-03-05T06:00:00.123456+02:00",
        "endTime": "2024-03-05T07:30:00", "durationMinutes": 90.7, "isDriverSlot": false, "cardInserted": true, "crew_status": 1})";
    const std::string rest = R"({"type": "rest", "startTime": "2024-03-05T07:30:00Z", "endTime": "2024-03-05T08:00:00z",
        "durationMinutes": 30, "isDriverSlot": null})";
    struct Case {
        const char* name;
        std::string body;
    };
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
    ASSERT_EQ(two.days.size(), 3);
    EXPECT_EQ(two.days[1].first, u"импорт"_qs);
    const TachoDailyRecord& first = two.days[0].second;
    ASSERT_EQ(first.activities.size(), 2);
    EXPECT_EQ(first.activities[0].startTime, utcDay(QDate(2024, 3, 5), 4 * 60).addMicros(123456));
    EXPECT_EQ(first.activities[0].endTime, utcDay(QDate(2024, 3, 5), 7 * 60 + 30)) << "no zone: UTC";
    EXPECT_EQ(first.activities[0].durationMinutes, 90);
    EXPECT_TRUE(first.activities[1].isDriverSlot) << "a null flag keeps its default";
    EXPECT_EQ(first.totalDrivingMinutes, 90);
    EXPECT_EQ(first.startOdometer, 9007199254740992) << "read as a real number, as its document reads it";
    EXPECT_EQ(two.last.value("id", std::string()), "d3");
}

TEST(TachoRowReading, importRowsAndFiles)
{
    const Json row = Json::parse(R"({"id": "i1", "file_name": "unit.ddd", "driver_card_number": "VU_CB1234AB",
        "driver_first_name": "CB1234AB", "driver_last_name": "", "driver_country_code": null,
        "imported_at": "2024-05-02T08:00:00+00:00", "source_type": null})");
    const TachoImportRecord record = tachoImportRecordFromJson(row);
    EXPECT_EQ(record.sourceType, u"legacy_parsed"_qs);
    EXPECT_EQ(tachoImportDisplayName(record), u"CB1234AB"_qs);
    EXPECT_EQ(record.importedAt, utcDay(QDate(2024, 5, 2), 8 * 60));

    const TachoFile file = tachoFileFromRows(row,
        Json::parse(R"([{"record_date": "2024-05-02"}, {"record_date": "2024-05-01"}])"),
        Json::parse(R"([{"vehicle_registration": "CB1234AB", "start_odometer": 10.5}])"));
    EXPECT_EQ(file.driver.countryCode, u"XX"_qs);
    EXPECT_EQ(file.driver.issuingAuthority, u"Vehicle unit"_qs);
    ASSERT_EQ(file.dailyRecords.size(), 2);
    EXPECT_EQ(file.dailyRecords[0].date, utcDay(QDate(2024, 5, 2)));
    EXPECT_EQ(file.vehicleUsages[0].startOdometer, 10);
    EXPECT_THROW(tachoImportRecordFromJson(Json::parse(R"({"id": "i1", "file_name": "a", "driver_card_number": "c"})")), FormatError)
        << "a row without its time cannot be listed";
}

TEST(TachoRowReading, storagePathsAreNamedByTheContent)
{
    EXPECT_EQ(tachoStoragePath(u"c1"_qs, u"ab"_qs), u"c1/ab/ab.ddd"_qs);
    EXPECT_EQ(contentSha256Hex("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
}

} // namespace
} // namespace quorvane
