// Saved rows read back: the activity and day forms with their defaults, zone-less older times
// read as UTC, malformed rows refused, and the row of the imports list.

#include "core/runtime/AppErrors.h"
#include "tachograph/data/TachoRowReading.h"
#include "tachograph/data/TachoRows.h"
#include "tachograph/tests/TachoTestTimes.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using tacho::testing::utcDay;

TEST(TachoRowReading, activitiesReadWithTheirDefaultsAndRefuseUnknownTypes)
{
    const TachoActivity bare = tachoActivityFromJson(Json::parse(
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
    EXPECT_EQ(tachoActivityFromJson(tachoActivityJson(written)), written);

    for (const char* bad : {R"({"type": "Driving", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "yesterday", "endTime": "2024-01-01T00:01:00Z", "durationMinutes": 1})",
             R"({"type": "rest", "startTime": "2024-01-01T00:00:00Z", "endTime": "2024-01-01T00:01:00Z"})"}) {
        EXPECT_THROW(tachoActivityFromJson(Json::parse(bad)), FormatError) << bad;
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
    EXPECT_THROW(tachoDailyRecordFromJson(Json::parse(R"({"record_date": "2024-03-05", "activities": [{"type": "nap"}]})")),
        FormatError);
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

TEST(TachoRowReading, safeFileNamesAndPaths)
{
    struct Case {
        QString name;
        QString safe;
    };
    const Case cases[] = {{u"card export 2024.DDD"_qs, u"card_export_2024.DDD"_qs}, {u"../../etc/passwd"_qs, u".._.._etc_passwd"_qs},
        {u"карта.ddd"_qs, u"_____.ddd"_qs}, {u".."_qs, u"download"_qs}, {QString(), u"download"_qs}};
    for (const Case& c : cases)
        EXPECT_EQ(tachoSafeFileName(c.name), c.safe) << c.name.toStdString();
    EXPECT_EQ(tachoStoragePath(u"c1"_qs, u"ab"_qs, u"a b.ddd"_qs), u"c1/ab/a_b.ddd"_qs);
    EXPECT_EQ(contentSha256Hex("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);
}

} // namespace
} // namespace quorvane
