// The provider answer readers and plans on their own: the AdvanceGPS CSV line reader, sign-in
// answer test, vehicle and history rows, the Central European wall clock on both switch days, the
// window plans of both providers, the RangeGPS readers, the summaries, the merge scores and the
// back-off delays.

#include "core/runtime/Json.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/AdvanceGpsFormat.h"
#include "gps/providers/GpsHistorySummaries.h"
#include "gps/providers/RangeGpsFormat.h"
#include "partners/api/OfflinePlaceGeocoder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The parse result is dereferenced without a test, so pass only well-formed ISO text. A typo in a
// literal would not show up as a normal test failure.
Instant utc(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// Gives the provider's wall clock as a plain number, which is not yet an instant. It has to go
// through providerWallTimeToUtc before it can be compared with a value from utc. As above, the
// text must parse.
std::int64_t wall(const char* text)
{
    return *parseProviderWallTime(QString::fromLatin1(text));
}

TEST(AdvanceGpsCsv, LinesSplitAtCommasOutsideQuotes)
{
    // Quotes switch comma splitting off and on and are then dropped. A doubled quote is no escape,
    // so "say ""hi""" comes out as say hi without inner quotes. An opening quote that is never
    // closed keeps the later commas in its field. An empty line still gives one empty field, and a
    // trailing comma adds an empty last one.
    const struct {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"a,\"b,c\", d", {u"a"_s, u"b,c"_s, u"d"_s}},
        {"", {u""_s}},
        {"one", {u"one"_s}},
        {" x , ,y,", {u"x"_s, u""_s, u"y"_s, u""_s}},
        {"\"unbalanced,rest", {u"unbalanced,rest"_s}},
        {"\"say \"\"hi\"\"\",2", {u"say hi"_s, u"2"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCsvLine(QString::fromLatin1(c.line)), c.fields) << c.line;
    // A header name is paired with the cell at its place, up to the shorter of the two.
    const auto rows = readAdvanceGpsVehicles(u"VEHICLE ID,DBID\n1,2,3\n1\n"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].vehicleId, u"1"_s);
    EXPECT_EQ(rows[0].dbid, u"2"_s);
    // The second row has one cell for two headings, so its dbid is absent rather than an empty
    // string.
    EXPECT_EQ(rows[1].dbid, std::nullopt);
}

TEST(AdvanceGpsCsv, OnlyACsvNamingPlateAndPositionIsASignIn)
{
    // Headings match in any letter case, with or without quotes and surrounding spaces, and after
    // leading blank lines. A heading line alone is enough, since an account may have no vehicles.
    // The refused cases show that the right names do not suffice: an HTML page containing them
    // fails, and so does a table whose body holds an error text.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"REG NUMBER,LAT,LON\nCA1111AA,42.1,23.2\n", true},
        {"\"reg number\",\"lat\",\"lon\",\"speed\"", true},
        {"\n\n  VEHICLE ID, REG NUMBER ,LAT,LON\n", true},
        {"REG NUMBER,LAT,SPEED\nCA1,1,2", false},
        {"<!DOCTYPE html><html>REG NUMBER,LAT,LON</html>", false},
        {"<html><body>REG NUMBER,LAT,LON", false},
        {"REG NUMBER,LAT,LON\nInternal ERROR", false},
        {"Invalid username or password", false},
        {"Access denied", false},
        {"   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLoginAnswer(QString::fromLatin1(c.text)), c.accepted) << c.text;
}

TEST(AdvanceGpsCsv, VehicleRowsBecomeVehiclesOfTheBoundAccount)
{
    // The first row packs in the awkward cells: a comma inside a quoted plate, an empty speed, a
    // direction of x, two report times an hour apart and a fuel of abc. The second row stops after
    // its speed, so all later columns are missing.
    const QString answer = u"VEHICLE ID,DBID,REG NUMBER,MODEL,LAT,LON,SPEED,DIRECTION,LAST REPORT,LAST REPORT UTC,"
                           u"ODOMETER,IGNITION,FUEL,TAHO_D1_PRESENT,TAHO_D2_PRESENT,TACHO.CDDT.DR1,DRIVER\n"
                           u"V-1,501,\"CA 1111, AA\",Actros,42.5,23.25,,x,2025-01-01T01:00:00,2025-01-01T00:00:00Z,"
                           u"12.5,1,abc,1,0,4:30,Georgi\n"
                           u"\n"
                           u"V-2,,CB2,,,,7\n"_s;
    const QList<AdvanceGpsExtendedVehicle> rows = readAdvanceGpsVehicles(answer);
    // The blank line between the two rows is skipped and does not become an empty vehicle.
    ASSERT_EQ(rows.size(), 2);
    const GpsVehicle v = toGpsVehicle(rows[0], u"acc-1"_s, u"Main"_s);
    EXPECT_EQ(v.id, u"V-1"_s);
    EXPECT_EQ(v.name, u"CA 1111, AA"_s);
    // The plate column fills both fields, so a vehicle from this provider is shown under its
    // plate.
    EXPECT_EQ(v.plate, v.name);
    EXPECT_EQ(v.model, u"Actros"_s);
    EXPECT_EQ(v.position, (LatLng{42.5, 23.25}));
    EXPECT_EQ(v.speed, 0.0);     // missing: 0
    EXPECT_EQ(v.direction, 0.0); // unreadable: 0
    EXPECT_EQ(v.lastReportAt, utc("2025-01-01T00:00:00Z")); // the UTC column wins
    EXPECT_EQ(v.odometerKm, 12.5);
    EXPECT_EQ(v.fuel, std::nullopt); // unreadable: absent
    EXPECT_EQ(v.ignition, true);
    EXPECT_TRUE(v.driver1CardPresent);
    EXPECT_FALSE(v.driver2CardPresent);
    // The tachograph cell stays as text and is not turned into minutes.
    EXPECT_EQ(v.tachoCddt, u"4:30"_s);
    EXPECT_EQ(v.accountId, u"acc-1"_s);
    EXPECT_EQ(v.accountLabel, u"Main"_s);
    EXPECT_EQ(v.provider, GpsProvider::advanceGps);
    // This conversion leaves telemetry unset, and mergeScore rates a vehicle without telemetry
    // lower than one that has it.
    EXPECT_FALSE(v.telemetry.has_value());
    EXPECT_EQ(rows[0].dbid, u"501"_s);
    EXPECT_EQ(rows[1].speed, 7.0);
    // Empty latitude and longitude cells read as 0,0, and the row is still kept with its speed of
    // 7.
    EXPECT_EQ(rows[1].position, (LatLng{0, 0}));
    // Headings without rows give an empty list, whether or not the line ends with a newline.
    EXPECT_TRUE(readAdvanceGpsVehicles(u"VEHICLE ID,REG NUMBER\n"_s).isEmpty());
    EXPECT_TRUE(readAdvanceGpsVehicles(u"VEHICLE ID,REG NUMBER"_s).isEmpty());
}

TEST(AdvanceGpsWallClock, SwitchDaysConvertBothWays)
{
    // Winter time is UTC+1 and summer time UTC+2, so noon in July is 10:00Z and noon in January
    // 11:00Z. The cases one second before and exactly at each switch pin the boundary. In the
    // spring gap order is not kept: 02:30 becomes 01:30Z, which is later than the 01:00Z of 03:00.
    const struct {
        const char* wallTime;
        const char* instant;
    } toUtc[] = {
        {"2024-07-01 12:00:00", "2024-07-01T10:00:00Z"},
        {"2024-01-15 12:00:00", "2024-01-15T11:00:00Z"},
        // Autumn: 02:30 happens twice; the later instant is taken.
        {"2024-10-27 02:30:00", "2024-10-27T01:30:00Z"},
        {"2024-10-27 01:59:59", "2024-10-26T23:59:59Z"},
        {"2024-10-27 03:00:00", "2024-10-27T02:00:00Z"},
        // Spring: 02:30 never happens; read as UTC+1.
        {"2024-03-31 02:30:00", "2024-03-31T01:30:00Z"},
        {"2024-03-31 01:59:59", "2024-03-31T00:59:59Z"},
        {"2024-03-31 03:00:00", "2024-03-31T01:00:00Z"},
        {"2025-03-30 12:00:00", "2025-03-30T10:00:00Z"},
    };
    for (const auto& c : toUtc)
        EXPECT_EQ(providerWallTimeToUtc(wall(c.wallTime)), utc(c.instant)) << c.wallTime;
    // The way back has no ambiguity, because each instant has one wall time. In spring 01:59:59 is
    // followed by 03:00:00. In autumn 02:59:59 is followed by 02:00:00, so wall times formatted
    // from rising instants can fall.
    EXPECT_EQ(formatProviderDateTime(providerWallTime(utc("2024-03-05T06:00:00Z"))), u"2024-03-05 07:00:00"_s);
    EXPECT_EQ(formatProviderDateTime(providerWallTime(utc("2024-03-31T00:59:59Z"))), u"2024-03-31 01:59:59"_s);
    EXPECT_EQ(formatProviderDateTime(providerWallTime(utc("2024-03-31T01:00:00Z"))), u"2024-03-31 03:00:00"_s);
    EXPECT_EQ(formatProviderDateTime(providerWallTime(utc("2024-10-27T00:59:59Z"))), u"2024-10-27 02:59:59"_s);
    EXPECT_EQ(formatProviderDateTime(providerWallTime(utc("2024-10-27T01:00:00Z"))), u"2024-10-27 02:00:00"_s);
    // The statistics' dates are the provider's calendar days, not the computer's.
    EXPECT_EQ(formatProviderDate(providerWallTime(utc("2024-12-31T23:30:00Z"))), u"2025-01-01"_s);
    // A day that is not in the calendar is refused, not rolled over into March, even though 2024
    // is a leap year with 29 February.
    EXPECT_FALSE(parseProviderWallTime(u"2024-02-30 10:00:00"_s));
    EXPECT_FALSE(parseProviderWallTime(u"yesterday"_s));
}

TEST(AdvanceGpsHistory, WindowsRunToTheEndOfTheFifthProviderDay)
{
    // The start is 11:00 on 1 March by the provider's clock, and that part day counts as the first
    // of five. The windows therefore cover 1 to 5, 6 to 10 and 11 to 12 March, with the last cut
    // at the requested end.
    const auto plan = splitAdvanceGpsHistoryRange(utc("2024-03-01T10:00:00Z"), utc("2024-03-12T10:00:00Z"));
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].end, providerWallTimeToUtc(wall("2024-03-05 23:59:59.999999")));
    // Both ends of a window belong to it, so the next starts one microsecond later. Starting at
    // the same microsecond could fetch a point twice, and a wider step could lose one.
    EXPECT_EQ(plan[1].start, plan[0].end.addMicros(1));
    EXPECT_EQ(plan[1].end, providerWallTimeToUtc(wall("2024-03-10 23:59:59.999999")));
    EXPECT_EQ(plan[2].end, utc("2024-03-12T10:00:00Z"));

    // One day, and 40 days (8 windows).
    EXPECT_EQ(splitAdvanceGpsHistoryRange(utc("2024-05-01T00:00:00Z"), utc("2024-05-01T20:00:00Z")).size(), 1);
    // In summer time 22:00Z is midnight, so this range is exactly 1 May 00:00:00 to 9 June
    // 23:59:59: 31 + 9 = 40 provider days, or 8 windows of 5. Counting in UTC days would touch 41.
    EXPECT_EQ(splitAdvanceGpsHistoryRange(utc("2024-04-30T22:00:00Z"), utc("2024-06-09T21:59:59Z")).size(), 8);
    // 101 windows reach 505 days; more fails.
    EXPECT_EQ(splitAdvanceGpsHistoryRange(utc("2020-01-01T00:00:00Z"), utc("2021-05-19T12:00:00Z")).size(), 101);
    // The exception is caught by hand because its text is checked as well as its type. The range
    // spans about 547 days, which would need some 110 windows.
    try {
        splitAdvanceGpsHistoryRange(utc("2020-01-01T00:00:00Z"), utc("2021-06-30T00:00:00Z"));
        FAIL() << "no failure";
    } catch (const GpsClientError& e) {
        EXPECT_EQ(e.toString(), u"AdvanceGPS history range produced too many chunks"_s);
    }
}

TEST(AdvanceGpsHistory, RequestedFieldsAreNormalised)
{
    // An absent list, a blank one and one with a space after a comma all end in the full default
    // list; the last is not trimmed and used in part. An accepted list loses duplicates and empty
    // names but keeps the order of first appearance.
    const QString defaults = advanceGpsDefaultHistoryFields();
    EXPECT_EQ(normalizeHistoryFields(std::nullopt), defaults);
    EXPECT_EQ(normalizeHistoryFields(u" "_s), defaults);
    EXPECT_EQ(normalizeHistoryFields(u"lat, lon"_s), defaults);
    EXPECT_EQ(normalizeHistoryFields(u"lat,plate,lat,,"_s), u"lat,plate"_s);
}

TEST(AdvanceGpsHistory, AnswersWithAndWithoutHeaderRows)
{
    // The current time is handed in, so the value used for an unreadable time can be compared
    // exactly.
    const Instant now = utc("2025-01-01T00:00:00Z");
    // The answer carries its own heading row, whose names are matched in mixed case. The blank
    // line adds no point, while the row with the broken time is kept along with its other cells.
    const QList<GpsHistoryPoint> headed = readAdvanceGpsHistory(
        u"HAPPENS,Lat,LON,speed,ign,cb_kmmeter\n2024-07-01 12:00:00,42.5,23.5,50,TRUE,100.5\n\n"
        u"garbage-time,1,2,x,0\n"_s,
        advanceGpsDefaultHistoryFields(), now);
    ASSERT_EQ(headed.size(), 2);
    EXPECT_EQ(headed[0].happens, utc("2024-07-01T10:00:00Z"));
    EXPECT_EQ(headed[0].position, (LatLng{42.5, 23.5}));
    // This flag tells a measured speed from one that could not be read. The second row's speed of
    // x clears it, so use the flag before relying on the number.
    EXPECT_TRUE(headed[0].hasSpeed);
    EXPECT_EQ(headed[0].ignition, true);
    EXPECT_EQ(headed[0].cbKmmeter, 100.5);
    EXPECT_EQ(headed[1].happens, now); // an unreadable time is now
    EXPECT_FALSE(headed[1].hasSpeed);
    EXPECT_EQ(headed[1].ignition, false);

    // Without a heading row the requested field list names the columns by position, and the first
    // line is already data. Passing a list that differs from the request would put values under
    // the wrong names.
    const QList<GpsHistoryPoint> bare =
        readAdvanceGpsHistory(u"2024-01-15 12:00:00,42,23,10\n2024-01-15 12:00:30,42.1,23.1,11"_s, u"happens,lat,lon,speed"_s, now);
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(bare[0].happens, utc("2024-01-15T11:00:00Z"));
    EXPECT_EQ(bare[1].speed, 11.0);
    // A blank answer means no points and is not a failure, unlike the plain error texts below.
    EXPECT_TRUE(readAdvanceGpsHistory(u"  "_s, advanceGpsDefaultHistoryFields(), now).isEmpty());

    // A refusal arrives as ordinary text in place of the CSV. It must raise an error carrying the
    // provider's words, since reading it as data would look like a vehicle without history.
    for (const QString& line : {u"Invalid vehicle"_s, u"Vehicle not found"_s, u"ERROR 17"_s}) {
        try {
            readAdvanceGpsHistory(line, advanceGpsDefaultHistoryFields(), now);
            FAIL() << line.toStdString();
        } catch (const GpsClientError& e) {
            EXPECT_EQ(e.toString(), u"API Error: "_s + line);
        }
    }
}

TEST(AdvanceGpsStatistics, ConsumptionIsDistanceWeighted)
{
    // Rows count by distance: (30 x 100 + 20 x 300) / 400 = 22.5, where a plain average would give
    // 25. The figures are read from strings here and from numbers in the next case.
    EXPECT_DOUBLE_EQ(*advanceGpsStatisticsConsumption(
                         R"({"status":"OK","report_data":[{"spentFuel100":"30","distance":"100"},{"spentFuel100":"20","distance":"300"}]})"),
        22.5);
    // A single object in place of the row list is accepted, and one row simply gives its own
    // value.
    EXPECT_DOUBLE_EQ(*advanceGpsStatisticsConsumption(R"({"status":"OK","report_data":{"spentFuel100":28,"distance":10}})"), 28.0);
    // The outer value may be a list without a status, and its items may hold the row directly or
    // inside report_data. Here (25 x 50 + 35 x 50) / 100 = 30.
    EXPECT_DOUBLE_EQ(*advanceGpsStatisticsConsumption(R"([{"report_data":{"spentFuel100":"25","distance":"50"}},{"spentFuel100":"35","distance":"50"}])"), 30.0);
    // An error status discards the figures even though they are complete.
    EXPECT_FALSE(advanceGpsStatisticsConsumption(R"({"status":"ERROR","report_data":[{"spentFuel100":"30","distance":"100"}]})"));
    // A row with zero consumption and a row without a distance both drop out. With nothing left
    // the result is absent rather than 0, which would read as a real consumption.
    EXPECT_FALSE(advanceGpsStatisticsConsumption(R"({"status":"OK","report_data":[{"spentFuel100":"0","distance":"100"},{"spentFuel100":"30"}]})"));
    EXPECT_FALSE(advanceGpsStatisticsConsumption("not json"));
    EXPECT_FALSE(advanceGpsStatisticsConsumption(""));
}

// Builds a history point with just the readings the two fuel summaries need. The tank level feeds
// the summary from tank drops, and the running total of fuel feeds the other one.
GpsHistoryPoint sample(const char* at, std::optional<double> km, std::optional<double> tank, std::optional<double> totalFuel = {})
{
    GpsHistoryPoint p;
    p.happens = utc(at);
    p.cbKmmeter = km;
    p.cbTankLiters = tank;
    p.totalFuelLiters = totalFuel;
    return p;
}

TEST(GpsHistorySummaries, FuelFromTankDropsAndTotalFuel)
{
    // 20 L over 100 km, then a refuel (ignored), then 125 L/100 km (ignored), then 10 L over 50 km.
    const auto advance = advanceGpsFuelSummary({sample("2024-05-01T10:00:00Z", 1000, 500), sample("2024-05-01T11:00:00Z", 1100, 480),
        sample("2024-05-01T12:00:00Z", 1150, 700), sample("2024-05-01T12:30:00Z", 1190, 650),
        sample("2024-05-01T13:00:00Z", 1240, 640)});
    ASSERT_TRUE(advance);
    // The 50 km of the refuelling leg and the 40 km of the implausible leg are left out together
    // with their fuel, leaving 100 + 50 km. Keeping their distance would push the consumption
    // down.
    EXPECT_DOUBLE_EQ(advance->distanceKm, 150);
    EXPECT_DOUBLE_EQ(advance->fuelLiters, 30);
    // 30 L over 150 km is 20 L/100 km.
    EXPECT_DOUBLE_EQ(advance->consumptionLPer100, 20);
    // The period still spans the first to the last sample, although two legs between them are not
    // counted.
    EXPECT_EQ(advance->from, utc("2024-05-01T10:00:00Z"));
    EXPECT_EQ(advance->to, utc("2024-05-01T13:00:00Z"));
    EXPECT_EQ(advance->source, u"advance_gps_history"_s);
    // The sole leg burns 50 L over 40 km, which is 125 L/100 km. It is dropped and no leg remains,
    // so there is no summary.
    EXPECT_FALSE(advanceGpsFuelSummary({sample("2024-05-01T10:00:00Z", 1000, 500), sample("2024-05-01T11:00:00Z", 1040, 450)}));

    // Over the 1000 km used below, 50 L is 5 L/100 km and 800 L is 80, and both limits are
    // themselves accepted. 49 L gives 4.9 and 801 L gives 80.1, so neither is reported.
    const struct {
        double fuel;
        bool reported;
    } range[] = {{60, true}, {900, false}, {49, false}, {50, true}, {800, true}, {801, false}};
    for (const auto& c : range) {
        // The later sample comes first on purpose: the summary has to put them in time order, or
        // distance and fuel would both be negative.
        const auto summary = rangeGpsFuelSummary(
            {sample("2024-05-01T13:00:00Z", 2000, std::nullopt, 100 + c.fuel), sample("2024-05-01T10:00:00Z", 1000, std::nullopt, 100)});
        EXPECT_EQ(summary.has_value(), c.reported) << c.fuel;
        if (summary) {
            EXPECT_DOUBLE_EQ(summary->consumptionLPer100, c.fuel / 10);
            EXPECT_EQ(summary->source, u"range_totalfuel"_s);
            EXPECT_EQ(summary->from, utc("2024-05-01T10:00:00Z"));
        }
    }
}

TEST(GpsHistorySummaries, OdometerDistanceOnlyWhenPlausible)
{
    using Samples = QList<std::pair<Instant, std::optional<double>>>;
    const Instant t0 = utc("2024-05-01T10:00:00Z");
    // The distance is the last reading minus the first, once the samples are in time order and
    // those without a reading are set aside. A falling or negative odometer, 201 km in one hour,
    // or two samples at the same moment make the whole result absent. The month-long case covers
    // 25690.014 km in about 510 hours, roughly 50 km/h, so it stands.
    const struct {
        const char* name;
        Samples samples;
        std::optional<double> distance;
    } cases[] = {
        {"steady", {{t0, 100.0}, {t0.addSecs(3600), 180.0}, {t0.addSecs(7200), 250.0}}, 150.0},
        {"unsorted", {{t0.addSecs(3600), 180.0}, {t0, 100.0}}, 80.0},
        // Readings of whole metres: their difference is whole metres too, not 0.19999999999999998.
        {"to the metre", {{t0, 0.1}, {t0.addSecs(60), 0.3}}, 0.2},
        {"metres over a month", {{t0, 423049.6}, {t0.addSecs(1835001), 448739.614}}, 25690.014},
        {"gap skipped", {{t0, 100.0}, {t0.addSecs(1800), std::nullopt}, {t0.addSecs(3600), 150.0}}, 50.0},
        {"one sample", {{t0, 100.0}}, std::nullopt},
        {"falls", {{t0, 100.0}, {t0.addSecs(3600), 90.0}}, std::nullopt},
        {"too fast", {{t0, 100.0}, {t0.addSecs(3600), 301.0}}, std::nullopt},
        {"no time", {{t0, 100.0}, {t0, 101.0}}, std::nullopt},
        {"no time passes", {{t0, 100.0}, {t0, 100.0}}, std::nullopt},
        {"negative", {{t0, -1.0}, {t0.addSecs(60), 1.0}}, std::nullopt},
        {"last missing", {{t0, 1.0}, {t0.addSecs(60), std::nullopt}}, std::nullopt},
    };
    // The comparison is exact, without a tolerance, so it relies on the result being rounded to
    // the metre.
    for (const auto& c : cases)
        EXPECT_EQ(odometerPlausibleDistance(c.samples), c.distance) << c.name;
}

TEST(RangeGpsReaders, PositionsReadStrictlyWithTheirDefaults)
{
    // One position holding many shapes at once: a partial date, fractional and negative numbers,
    // driver times as minutes and as text, and the word null used as a name.
    const Json element = parseJson(R"({"deviceId":"1234","coordinate":{"latitude":42.5,"longitude":23.25},
        "ignitionState":"ON","totaldistance":123456789,"totalfuel":5000,"dateTime":{"year":2026,"month":3},
        "tachograph":2.6,"temp2":-3,"indicators":{"car_battery":true,"handbrake":true},
        "drivers":[{"id":"D1","cardinslot":true,"firstName":"  Ivan ","drivingTimeFromBreak":125,
            "tachoCounters":{"driveFromBreak":"1:00","remainingShift":-5,"dailyDrive":"0:00"},"counters":{"weeklyDrive":75}},
            {"name":"null","cardHolderName":"HOLDER","card_number":" 77 "}],
        "country":{"code":"BG"},"inputs":3})");
    const RangeGpsExtendedPosition p = readRangeGpsExtendedPosition(element);
    // Only year and month are sent. The missing day becomes the first and the missing time
    // midnight UTC.
    EXPECT_EQ(p.time, utc("2026-03-01T00:00:00Z"));
    // A fractional state is rounded, so 2.6 becomes 3. The short rest count in the driver answer
    // is cut off instead.
    EXPECT_EQ(p.tachograph, 3);
    // The name table knows only device 1, so the name is built from the device number and is used
    // as the plate too.
    const GpsVehicle v = rangeGpsPositionToVehicle(p, {{u"1"_s, u"Other"_s}}, u"acc"_s, u"Label"_s);
    EXPECT_EQ(v.name, u"Vehicle 1234"_s);
    EXPECT_EQ(v.plate, v.name);
    // The provider counts metres and thousandths of a litre; dividing by 1000 gives 123456.789 km
    // and 5 L.
    EXPECT_DOUBLE_EQ(*v.odometerKm, 123456.789);
    EXPECT_DOUBLE_EQ(*v.totalFuel, 5);
    EXPECT_EQ(v.temperature2, -3.0);
    ASSERT_TRUE(v.telemetry);
    EXPECT_TRUE(v.telemetry->warnings.batteryWarning);
    EXPECT_TRUE(v.telemetry->warnings.handbrake);
    // A warning that the answer does not mention reads as off.
    EXPECT_FALSE(v.telemetry->warnings.oilPressure);
    // The list holds just the sensors that sent a value, so the second sensor's reading stands at
    // index 0.
    EXPECT_EQ(v.telemetry->temperatures, QList<double>{-3.0});
    EXPECT_EQ(v.telemetry->country->code, u"BG"_s);
    ASSERT_EQ(v.telemetry->drivers.size(), 2);
    const GpsDriverTachoState& first = v.telemetry->drivers[0];
    EXPECT_EQ(first.driverName, u"Ivan"_s);
    EXPECT_TRUE(first.cardInserted);
    // The 125 minutes of drivingTimeFromBreak win over the 1:00 in tachoCounters and become 2:05.
    // The negative remainingShift is left out, while a zero is a valid duration and stays. The 75
    // minutes from the other counters object become 1:15.
    const QList<GpsActivityDuration> expected{{u"drive_from_break"_s, u"Drive from break"_s, u"2:05"_s},
        {u"daily_drive"_s, u"Daily drive"_s, u"0:00"_s}, {u"weekly_drive"_s, u"Weekly drive"_s, u"1:15"_s}};
    EXPECT_EQ(first.activityDurations, expected);
    // The text null counts as no name, so the card holder's name is used.
    EXPECT_EQ(v.telemetry->drivers[1].driverName, u"HOLDER"_s);
    EXPECT_EQ(v.telemetry->drivers[1].cardNumber, u"77"_s);

    const Json bare = parseJson(R"({"deviceId":"9"})");
    // A live position without a date falls back to 1 January 2024, whereas the history reader
    // below falls back to 1970.
    EXPECT_EQ(readRangeGpsExtendedPosition(bare).time, utc("2024-01-01T00:00:00Z"));
    // A device listed with an empty name keeps it; the built name is for devices missing from the
    // table.
    EXPECT_EQ(rangeGpsPositionToVehicle(readRangeGpsExtendedPosition(bare), {{u"9"_s, u""_s}}, {}, {}).name, u""_s);

    // Wrong JSON types are errors here and are not converted: numbers sent as text, a number for a
    // flag, a fraction for a whole number, or a number for the device id. Other readers are
    // looser, as history takes a speed of "55".
    for (const char* mistyped : {R"({"coordinate":{"latitude":"42.5"}})", R"({"drivers":[{"cardinslot":1}]})",
             R"({"indicators":{"esp":"yes"}})", R"({"speed":"50"})", R"({"inputs":1.5})",
             R"({"dateTime":{"year":"2026"}})", R"({"deviceId":17})"}) {
        EXPECT_THROW(readRangeGpsExtendedPosition(parseJson(mistyped)), RangeGpsTypeError) << mistyped;
    }
    // The number 1 and the text "1" are the same device, and the later entry B replaces A. An
    // empty id is dropped, and a missing name becomes an empty string.
    EXPECT_EQ(readRangeGpsDeviceNames(parseJson(R"({"deviceList":[{"deviceId":1,"deviceName":"A"},{"deviceId":""},
        {"deviceId":"1","deviceName":"B"},{"deviceId":"2"}]})")),
        (QHash<QString, QString>{{u"1"_s, u"B"_s}, {u"2"_s, u""_s}}));
}

TEST(RangeGpsReaders, DriverDirectoryAndTachoAnswers)
{
    // A driver needs an id after trimming, so the entry without one and the entry whose id is the
    // text null are dropped. Both spellings of the name fields are read, and a numeric device id
    // is turned into text.
    const QList<RangeGpsDriver> drivers = readRangeGpsDrivers(parseJson(R"({"driverList":[
        {"id":" 7 ","firstname":"Ivan","last_name":null,"tacho_id":"T7","deviceId":12},{"firstName":"NoId"},
        {"id":"null"}]})"));
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers[0].id, u"7"_s);
    EXPECT_EQ(drivers[0].fullName(), u"Ivan"_s);
    EXPECT_EQ(drivers[0].tachoId, u"T7"_s);
    EXPECT_EQ(drivers[0].deviceId, u"12"_s);

    // The remaining day time is the daily maximum minus the time driven: 540 - 600 = -60. The
    // overrun stays negative so that it can be shown. The two-week value arrives as text, and 2.7
    // short rests count as 2 whole ones.
    const RangeGpsDriverTacho full = readRangeGpsDriverTacho(parseJson(R"({"dayRideMax":540,"dayRide":600,"ride2weekleft":"900",
        "short_rest_days_left":2.7,"work":45})"));
    ASSERT_TRUE(full.remainingTimes);
    EXPECT_EQ(full.remainingTimes->dayRemainingMinutes, -60);
    EXPECT_EQ(full.remainingTimes->twoWeeksRemainingMinutes, 900);
    EXPECT_EQ(full.remainingTimes->reducedRestsLeft, 2);
    // Once one activity is known all four are listed in this order, with 0:00 for those not sent.
    // The code below reads them by index, so the order matters.
    const QList<GpsActivityDuration> durations{{u"api_drive"_s, u"Drive"_s, u"10:00"_s}, {u"api_work"_s, u"Work"_s, u"0:45"_s},
        {u"api_break"_s, u"Break"_s, u"0:00"_s}, {u"api_rest"_s, u"Rest"_s, u"0:00"_s}};
    EXPECT_EQ(full.activityDurations, durations);
    const RangeGpsDriverTacho workOnly = readRangeGpsDriverTacho(parseJson(R"({"work":45})"));
    // Work time alone says nothing about remaining driving time, so that part is absent and not
    // filled with zeros.
    EXPECT_FALSE(workOnly.remainingTimes);
    EXPECT_EQ(workOnly.activityDurations[0].duration, u"0:00"_s);
    EXPECT_EQ(workOnly.activityDurations[1].duration, u"0:45"_s);
    EXPECT_TRUE(readRangeGpsDriverTacho(parseJson("{}")).activityDurations.isEmpty());

    // The merge replaces only the first driver and keeps its identity.
    GpsVehicle vehicle;
    GpsVehicleTelemetry telemetry;
    GpsDriverTachoState a = GpsDriverTachoState::empty();
    a.driverId = u"D1"_s;
    a.driverName = u"Old"_s;
    GpsDriverTachoState b = GpsDriverTachoState::empty();
    b.driverId = u"D2"_s;
    telemetry.drivers = {a, b};
    vehicle.telemetry = telemetry;
    const GpsVehicle merged = mergeRangeGpsDriverTacho(vehicle, full, u" New "_s);
    ASSERT_EQ(merged.telemetry->drivers.size(), 2);
    EXPECT_EQ(merged.telemetry->drivers[0].driverId, u"D1"_s);
    EXPECT_EQ(merged.telemetry->drivers[0].driverName, u"New"_s);
    EXPECT_EQ(merged.telemetry->drivers[0].activityDurations, durations);
    EXPECT_EQ(merged.telemetry->drivers[1], b);
    // The text null is no name, so the driver keeps the old one.
    EXPECT_EQ(mergeRangeGpsDriverTacho(vehicle, full, u"null"_s).telemetry->drivers[0].driverName, u"Old"_s);
    // A vehicle without telemetry comes back unchanged, and no driver is made up for it.
    EXPECT_EQ(mergeRangeGpsDriverTacho(GpsVehicle{}, full, u"X"_s), GpsVehicle{});
}

TEST(RangeGpsReaders, HistoryPositionsAreDatedInUtc)
{
    // The points are listed latest first with an undated one at the end, so the expected order
    // below shows that the reader sorts them by time.
    const QList<GpsHistoryPoint> points = parseRangeGpsHistory(parseJson(R"({"positionList":[
        {"dateTime":{"year":2024,"month":7,"day":1,"hour":12,"minute":0,"seconds":30},"coordinate":{"latitude":42,"longitude":23},
         "speed":"55","totaldistance":100050,"totalfuel":30500,"ignitionState":"on","enginespeed":0,"address":"N/A",
         "location":{"label":"Sofia Ring"}},
        {"dateTime":{"year":2024,"month":7,"day":1,"hour":12,"minute":0,"seconds":0},"totaldistance":100000,"totalfuel":30000,
         "drivers":[{"worktype":" DRIVE "}],"address":{"city":"Sofia","country":"BG"}},
        {"coordinate":{"latitude":1,"longitude":2},"totaldistance":-5}]})"));
    ASSERT_EQ(points.size(), 3);
    // Without a time: 1 January 1970, first.
    EXPECT_EQ(points[0].happens, utc("1970-01-01T00:00:00Z"));
    // A negative odometer value is treated as absent.
    EXPECT_EQ(points[0].cbKmmeter, std::nullopt);
    EXPECT_EQ(points[1].happens, utc("2024-07-01T12:00:00Z"));
    EXPECT_EQ(points[1].driverWorktype, u"DRIVE"_s);
    // An address object is joined from its parts, city before country.
    EXPECT_EQ(points[1].address, u"Sofia, BG"_s);
    EXPECT_FALSE(points[1].hasSpeed);
    // 12:00:30 stays as sent. The CSV provider's times are wall clock and get converted, but
    // shifting these would make them wrong by one or two hours.
    EXPECT_EQ(points[2].happens, utc("2024-07-01T12:00:30Z"));
    EXPECT_TRUE(points[2].hasSpeed);
    EXPECT_EQ(points[2].speed, 55.0);
    EXPECT_EQ(points[2].ignition, true);
    EXPECT_EQ(points[2].engine, true); // engine speed 0 with ignition on
    // The address N/A is a placeholder, so the label of the location is used.
    EXPECT_EQ(points[2].address, u"Sofia Ring"_s);
    // 0.05 km after the point before: no consumption.
    EXPECT_EQ(points[2].consumptionLPer100, std::nullopt);
    // Speed may be text, but date parts may not: a text hour raises an error instead of falling
    // back to a default date.
    EXPECT_THROW(parseRangeGpsHistory(parseJson(R"({"positionList":[{"dateTime":{"hour":"1"}}]})")), RangeGpsTypeError);
}

TEST(RangeGpsHistory, RangeChecksAndDayWindows)
{
    const Instant now = utc("2025-01-10T00:00:00Z");
    // An empty range is widened by one second so that the request has a length.
    const auto same = normalizeRangeGpsHistoryRange(utc("2025-01-01T00:00:00Z"), utc("2025-01-01T00:00:00Z"), now);
    EXPECT_EQ(same.second, utc("2025-01-01T00:00:01Z"));
    // An end in the future is cut back to the current time.
    EXPECT_EQ(normalizeRangeGpsHistoryRange(utc("2025-01-09T00:00:00Z"), utc("2025-02-01T00:00:00Z"), now).second, now);
    // The day count is the whole days between the two times plus one. Here 31 days and 23 hours
    // count as 32, which is still allowed. One hour later, in the failures below, it is 32 + 1 =
    // 33 and is refused.
    EXPECT_NO_THROW(normalizeRangeGpsHistoryRange(utc("2024-12-01T00:00:00Z"), utc("2025-01-01T23:00:00Z"), now));
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } failures[] = {
        {"2025-01-11T00:00:00Z", "2025-01-12T00:00:00Z", "Start date cannot be in the future"},
        {"2024-12-01T00:00:00Z", "2025-01-02T00:00:00Z",
            "RangeGPS history supports maximum 32 days per request window (requested: 33 days)"},
    };
    for (const auto& c : failures) {
        try {
            normalizeRangeGpsHistoryRange(utc(c.from), utc(c.to), now);
            FAIL() << c.error;
        } catch (const GpsClientError& e) {
            EXPECT_EQ(e.toString(), QString::fromLatin1(c.error));
        }
    }
    const Instant start = utc("2025-01-01T00:00:00Z");
    // The end belongs to the range, so 86399 seconds fill one day window. One second more touches
    // the first moment of the next day and needs a second window.
    EXPECT_EQ(splitRangeGpsHistoryRange(start, start.addSecs(86399)).size(), 1);
    const auto two = splitRangeGpsHistoryRange(start, start.addSecs(86400));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].start, start.addSecs(86400));
    EXPECT_EQ(two[0].end.addMicros(1), two[1].start);
    EXPECT_EQ(splitRangeGpsHistoryRange(start, start.addSecs(3 * 86400 - 1)).size(), 3);
    EXPECT_THROW(splitRangeGpsHistoryRange(start, start.addSecs(-1)), GpsClientError);

    // Only a whole number of seconds from zero up is taken, with spaces around it allowed. A wait
    // of 0 is a real answer and differs from no value, which leaves the delay to the caller.
    const struct {
        const char* value;
        std::optional<std::chrono::seconds> wait;
    } retryAfter[] = {{"3", std::chrono::seconds(3)}, {" 0 ", std::chrono::seconds(0)}, {"-1", std::nullopt},
        {"1.5", std::nullopt}, {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : retryAfter)
        EXPECT_EQ(rangeGpsRetryAfter(QByteArray(c.value)), c.wait) << c.value;
}

// Sets only identity, plate and provider, so that a test adds the other scored fields itself.
GpsVehicle liveVehicle(const char* id, const char* account, const char* plate)
{
    GpsVehicle v;
    v.id = QString::fromLatin1(id);
    v.accountId = QString::fromLatin1(account);
    v.plate = QString::fromLatin1(plate);
    v.name = v.plate;
    v.provider = GpsProvider::rangeGps;
    return v;
}

TEST(LiveVehicleMerge, KeysScoresAndTheKeptVehicle)
{
    GpsVehicle v = liveVehicle("7", "acc", "CA 1234 AB");
    EXPECT_EQ(gpsVehicleKey(v), u"rangeGps|acc|7"_s);
    v.accountId.reset();
    // Without an account the middle part is empty but both separators stay, so the key keeps its
    // three parts.
    EXPECT_EQ(gpsVehicleKey(v), u"rangeGps||7"_s);
    // A bare vehicle id also finds its vehicle. A full key has to match the account as well, and
    // an empty key matches nothing.
    EXPECT_EQ(findGpsVehicleByKey({liveVehicle("abc", "x", "P")}, u"abc"_s)->accountId, u"x"_s);
    EXPECT_FALSE(findGpsVehicleByKey({liveVehicle("abc", "x", "P")}, u"rangeGps|y|abc"_s));
    EXPECT_FALSE(findGpsVehicleByKey({liveVehicle("abc", "x", "P")}, u""_s));

    // A dash stands for no plate and earns nothing, which leaves the base score of 40.
    GpsVehicle scored = liveVehicle("1", "a", "-");
    EXPECT_EQ(mergeScore(scored, false), 40);
    scored.plate = u"CA1"_s;
    scored.fuel = 1;
    scored.speed = 1;
    scored.accountLabel = u" L "_s;
    scored.lastReportAt = utc("2025-01-01T00:00:00Z");
    EXPECT_EQ(mergeScore(scored, true), 1000 + 100 + 40 + 10 + 5 + 3 + 1);
    GpsVehicleTelemetry telemetry;
    scored.telemetry = telemetry;
    // Even empty telemetry lifts the part that was 40 to 60, giving 179 in all.
    EXPECT_EQ(mergeScore(scored, false), 100 + 60 + 19);
    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    driver.activityDurations = {{u"API_drive"_s, u"Drive"_s, u"1:00"_s}};
    telemetry.drivers = {driver};
    // The telemetry was copied into the vehicle earlier, so it has to be assigned again after its
    // drivers change. The driver's durations add 500, for a total of 679, which is still below the
    // 1000 that a default account brings.
    scored.telemetry = telemetry;
    EXPECT_EQ(mergeScore(scored, false), 100 + 560 + 19);

    // The default account's vehicle is kept whatever the order; others keep their first place.
    const GpsVehicle fromDefault = liveVehicle("7", "main", "CA 1234 AB");
    // The same vehicle in another account with the plate written differently: spaces and letter
    // case do not keep the two apart.
    const GpsVehicle fromOther = liveVehicle("7", "other", "ca1234ab");
    const auto isDefault = [](const QString& account) { return account == u"main"_s; };
    for (const QList<GpsVehicle>& order : {QList<GpsVehicle>{fromDefault, fromOther}, QList<GpsVehicle>{fromOther, fromDefault}}) {
        // The unrelated vehicle goes first, so index 1 shows that the merged vehicle takes the
        // place where its plate first appeared, whichever copy wins.
        const QList<GpsVehicle> merged = mergeAccountVehicles(QList<GpsVehicle>{liveVehicle("1", "x", "A")} + order, isDefault);
        ASSERT_EQ(merged.size(), 2);
        EXPECT_EQ(merged[1].accountId, u"main"_s);
    }
    // On a tie the later report wins.
    GpsVehicle early = fromOther;
    early.lastReportAt = utc("2025-01-01T00:00:00Z");
    GpsVehicle late = liveVehicle("7", "third", "CA1234AB");
    late.lastReportAt = utc("2025-01-01T00:05:00Z");
    // No account is the default here, so the two copies score the same and the report five minutes
    // later decides. Both orders are tried, since a rule of first or last wins would pass one of
    // them.
    EXPECT_EQ(mergeAccountVehicles({early, late}, {})[0].accountId, u"third"_s);
    EXPECT_EQ(mergeAccountVehicles({late, early}, {})[0].accountId, u"third"_s);
    // Other plates stay apart.
    EXPECT_EQ(mergeAccountVehicles({fromOther, liveVehicle("7", "z", "CB 1 AA")}, {}).size(), 2);
}

TEST(LiveVehicleBackoff, DelaysGrowToFiveMinutesAndStatusesPause)
{
    const Instant now = utc("2025-01-01T00:00:00Z");
    const auto ordinary = std::make_exception_ptr(std::runtime_error("down"));
    std::optional<VehicleFailureBackoff> record;
    const int expected[] = {15, 30, 60, 120, 300, 300};
    for (const int seconds : expected) {
        // Both jitter limits start from the same record, so trying them does not raise the failure
        // count. Jitter is applied after the five-minute cap: the longest delay is 300 x 1.15 =
        // 345 seconds.
        for (const double jitter : {0.85, 1.15}) {
            const VehicleFailureBackoff next = recordVehicleFetchFailure(record, ordinary, now, jitter);
            const std::int64_t delayMs = (next.nextRetryAt.microsSinceEpoch() - now.microsSinceEpoch()) / 1000;
            // The first step gives 15 x 1000 x 0.85 = 12750 ms. The message cuts this to whole
            // seconds and says 12s.
            EXPECT_EQ(delayMs, std::llround(seconds * 1000 * jitter)) << seconds;
            EXPECT_FALSE(next.reconnectRequired);
            EXPECT_TRUE(next.message.endsWith(u" Retrying after "_s + QString::number(delayMs / 1000) + u"s."_s))
                << next.message.toStdString();
        }
        // The record moves on once per step, which is why six steps leave six failures.
        record = recordVehicleFetchFailure(record, ordinary, now, 1.0);
    }
    EXPECT_EQ(record->failures, 6);

    // Status 401 asks for a new connection. The jitter of 0.9 has no effect on the retry time, and
    // the message names the status and the error type but leaves out the exception's own text.
    const VehicleFailureBackoff paused =
        recordVehicleFetchFailure(std::nullopt, std::make_exception_ptr(EurowagRequestException(u"unauthorized"_s, 401)), now, 0.9);
    EXPECT_TRUE(paused.reconnectRequired);
    EXPECT_EQ(paused.nextRetryAt, now.addSecs(15)); // the plain step
    EXPECT_EQ(paused.message,
        u"GPS provider=eurowag operation=vehicles status=401 error=EurowagRequestException Automatic refresh is paused until reconnect."_s);

    // The wait named by the server replaces the first step of 15 seconds and is not jittered,
    // otherwise 42 x 1.1 would give 46.2 seconds.
    const VehicleFailureBackoff told = recordVehicleFetchFailure(std::nullopt,
        std::make_exception_ptr(EurowagRequestException(u"busy"_s, 503, std::chrono::seconds(42))), now, 1.1);
    EXPECT_FALSE(told.reconnectRequired);
    EXPECT_EQ(told.nextRetryAt, now.addSecs(42));
    EXPECT_TRUE(told.message.endsWith(u" Retrying after 42s."_s));
}

// The shipped city list's lines, as the live labels read them.
QByteArray cityLine(const char* name, const char* latitude, const char* longitude, int columns = 19)
{
    // The columns start as filler, and the ones the reader uses are then set by index: name 1,
    // latitude 4, longitude 5 and country 8. The size checks keep a short line from being written
    // past its end.
    QList<QByteArray> fields(columns, QByteArray("x"));
    fields[1] = name;
    if (columns > 5) {
        fields[4] = latitude;
        fields[5] = longitude;
    }
    if (columns > 8)
        fields[8] = "BG";
    return fields.join('\t');
}

TEST(OfflineCityLabels, CityLinesAreCheckedOneByOne)
{
    // One fault per line: the short line has good coordinates but just 8 columns, and the next bad
    // ones have a latitude slightly over 90 or made of letters. The limits themselves, 90 and
    // -180, are accepted.
    const QList<QByteArray> lines{cityLine("Short", "42", "23", 8), cityLine("North", "90", "-180"),
        cityLine("TooFar", "90.0001", "10"), cityLine("Letters", "abc", "10"), cityLine("Sofia", "42.69751", "23.32415")};
    const QList<OfflineCity> cities = convertCitiesText(lines.join('\n'));
    // A bad line is skipped without stopping the rest, and the good ones keep their order.
    ASSERT_EQ(cities.size(), 2);
    EXPECT_EQ(cities[0].name, u"North"_s);
    EXPECT_EQ(cities[0].lat, 90.0);
    EXPECT_EQ(cities[0].lng, -180.0);
    EXPECT_EQ(cities[1].name, u"Sofia"_s);
    EXPECT_EQ(cities[1].country, u"BG"_s);
    // When no line at all is usable the reader throws and does not return an empty list, so a
    // broken data file is noticed at once.
    try {
        convertCitiesText(cityLine("Short", "42", "23", 8) + '\n' + cityLine("Letters", "abc", "10"));
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No valid cities in offline geocoding data");
    }
}

} // namespace
} // namespace quorvane
