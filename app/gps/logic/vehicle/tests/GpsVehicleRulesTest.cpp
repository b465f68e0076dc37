// The rules of a live vehicle's views: its live status, the number, age and duration formats, the
// active work order's texts, the CAN warnings, the tachograph card model and allowances (times on
// the Sofia clock whatever the machine's zone), and the ETA zone choice.

#include "core/util/SofiaTime.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#include "testing/LocalTimeZone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Calls the rules as plain functions on small hand-built vehicles, drivers and orders and compares
// the exact texts, keys and colours they return. Many tests walk a table whose rows hold an input
// beside its expected result, often in both languages. Instants are written in UTC through this
// helper, so an expected clock time such as 18:10 already contains the Sofia offset. The current
// time is passed in where a rule needs it, so the results do not depend on when the tests run.
Instant utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}

// Sets just what the status rules read. An argument left out stays empty, which means unknown and
// not zero: no speed and a speed of 0 are separate cases below.
GpsVehicle vehicle(std::optional<double> speed, std::optional<bool> ignition, std::optional<QString> activity = {},
    std::optional<double> rpm = {})
{
    GpsVehicle v;
    v.id = u"v1"_s;
    v.name = u"CB 1234 AB"_s;
    v.speed = speed;
    v.ignition = ignition;
    v.driverWorkState = activity;
    v.engineRpm = rpm;
    return v;
}

// The compact card reads the ignition first: a parked truck that still reports speed is "Parked"
// and grey with its speed shown; the speed is rounded only after the 0.1 km/h threshold.
TEST(GpsVehicleStatus, TheCompactCardsMotionReadsTheIgnitionFirstAndShowsTheRoundedSpeed)
{
    // 0.1 is not above the threshold, so that row is idle and shows no speed, while 0.2 passes it
    // and then rounds to 0 km/h. The last row's DRIVING activity changes nothing here, though it
    // decides the status key in the next test.
    struct Case {
        GpsVehicle vehicle;
        const char* en;
        const char* bg;
        QRgb color;
    } cases[] = {
        {vehicle(0.1, true), "Idle", "Неактивен", 0xFFFF9800},
        {vehicle(0.2, true), "Driving - 0 km/h", "В движение - 0 км/ч", 0xFF4CAF50},
        {vehicle(56.4, false), "Parked - 56 km/h", "Паркиран - 56 км/ч", 0xFF9E9E9E},
        {vehicle(56.5, true), "Driving - 57 km/h", "В движение - 57 км/ч", 0xFF4CAF50},
        {vehicle(std::nullopt, true), "Idle", "Неактивен", 0xFFFF9800},
        {vehicle(30, std::nullopt), "Unknown - 30 km/h", "Неизвестен - 30 км/ч", 0xFF9E9E9E},
        {vehicle(0, false, u"DRIVING"_s), "Parked", "Паркиран", 0xFF9E9E9E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gpsMotionLine(Language::english, c.vehicle), QString::fromUtf8(c.en));
        EXPECT_EQ(gpsMotionLine(Language::bulgarian, c.vehicle), QString::fromUtf8(c.bg));
        // The dot's colour is checked beside the text because both must tell the same story: the
        // truck at 56.4 km/h with its ignition off is grey as well as "Parked".
        EXPECT_EQ(gpsTelemetryDotColor(c.vehicle).rgba(), c.color) << c.en;
    }
    EXPECT_EQ(gpsMotionStateLabel(Language::english, vehicle(56.4, false)), u"Parked"_s);
    EXPECT_EQ(gpsProviderBadgeText(GpsProvider::rangeGps), u"Ra"_s);
    EXPECT_EQ(gpsProviderBadgeText(GpsProvider::advanceGps), u"Ad"_s);
    EXPECT_EQ(gpsProviderBadgeText(GpsProvider::eurowag), u"Eu"_s);
}

TEST(GpsVehicleStatus, MovementFirstThenTheIgnitionAlone)
{
    // The row with 900 rpm and no ignition value is "unknown", because the status key does not
    // look at the engine. The row with DRIVING and the ignition off is "driving", because movement
    // is asked first.
    struct Case {
        GpsVehicle vehicle;
        const char* key;
        const char* en;
        const char* bg;
        QRgb color;
    } cases[] = {
        {vehicle(0.1, true), "idle", "Idle", "Неактивен", 0xFFFF9800},
        {vehicle(0.11, true), "driving", "Driving", "В движение", 0xFF4CAF50},
        {vehicle(std::nullopt, false), "parked", "Parked", "Паркиран", 0xFF9E9E9E},
        {vehicle(0, std::nullopt, {}, 900), "unknown", "Unknown", "Неизвестен", 0xFF9E9E9E},
        {vehicle(0, false, u"DRIVING"_s), "driving", "Driving", "В движение", 0xFF4CAF50},
        {vehicle(std::nullopt, std::nullopt), "unknown", "Unknown", "Неизвестен", 0xFF9E9E9E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gpsVehicleStatusKey(c.vehicle), QString::fromLatin1(c.key)) << c.key;
        EXPECT_EQ(gpsVehicleStatusLabel(Language::english, c.vehicle), QString::fromUtf8(c.en));
        EXPECT_EQ(gpsVehicleStatusLabel(Language::bulgarian, c.vehicle), QString::fromUtf8(c.bg));
        EXPECT_EQ(gpsVehicleStatusColor(c.vehicle).rgba(), c.color) << c.key;
    }
    // A driver of the telemetry block who is driving moves the vehicle too.
    GpsVehicle standing = vehicle(0, true);
    // The speed is 0 and the vehicle's own activity is empty, so the driver alone can turn this
    // vehicle from idle to driving. His activity is written "Driving" and the table's "DRIVING":
    // the letter case makes no difference.
    GpsVehicleTelemetry telemetry;
    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    driver.activity = u"Driving"_s;
    telemetry.drivers = {driver};
    // This assignment copies the block, so the driver has to be in it before this point.
    standing.telemetry = telemetry;
    EXPECT_EQ(gpsVehicleStatusKey(standing), u"driving"_s);
    // The same input has the key "unknown" in the table above: a turning engine counts for the
    // movement state only.
    EXPECT_EQ(gpsVehicleMovementState(vehicle(0, std::nullopt, {}, 900)), u"idle"_s);
    EXPECT_EQ(gpsVehicleSpeedText(vehicle(54.6, true)), u"55"_s);
    EXPECT_EQ(gpsVehicleSpeedText(vehicle(54.4, true)), u"54"_s);
    EXPECT_EQ(gpsVehicleSpeedText(vehicle(std::nullopt, true)), u"0"_s);
    EXPECT_EQ(gpsProviderBadgeColor(GpsProvider::rangeGps), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(gpsProviderBadgeColor(GpsProvider::eurowag), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(gpsProviderBadgeColor(GpsProvider::advanceGps), QColor(0x4C, 0xAF, 0x50));
}

TEST(GpsVehicleFormats, GroupedCompactAndCoordinateNumbers)
{
    // Rounding comes before grouping: 1234.56 with one decimal becomes 1234.6 and then "1 234.6",
    // and 1234567.8 with none becomes 1234568 and then "1 234 568".
    EXPECT_EQ(formatSpaceGroupedNumber(1234567.8, 1), u"1 234 567.8"_s);
    EXPECT_EQ(formatSpaceGroupedNumber(950, 0), u"950"_s);
    EXPECT_EQ(formatSpaceGroupedNumber(1234.56, 1), u"1 234.6"_s);
    EXPECT_EQ(formatSpaceGroupedNumber(1234567.8, 0), u"1 234 568"_s);
    EXPECT_EQ(formatSpaceGroupedNumber(123456.7, 1), u"123 456.7"_s);
    // Without its blank the text is 1234.5.6. The whole part 1234 is grouped, the fraction 5 is
    // kept and the second fraction is dropped.
    EXPECT_EQ(groupDigitsWithSpaces(u"12 34.5.6"_s), u"1 234.5"_s);

    // The unit is chosen after rounding: 999.6 reads 1.0K, never "1000".
    const std::pair<double, const char*> compact[] = {{999, "999"}, {999.4, "999"}, {999.6, "1.0K"}, {1000, "1.0K"},
        {15300, "15.3K"}, {999960, "1.0M"}, {999940, "999.9K"}, {2500000, "2.5M"}, {0, "0"}};
    // The step from K to M follows the same rule: 999960 is 999.96 thousand, which would round to
    // 1000.0K and so reads 1.0M, while 999940 rounds to 999.9 and stays in K.
    for (const auto& [value, text] : compact)
        EXPECT_EQ(formatCompactNumber(value), QString::fromLatin1(text)) << value;

    EXPECT_EQ(gpsCoordinateText(LatLng{42.6977082, 23.3218671}), u"42.697708, 23.321867"_s);
    EXPECT_EQ(shortenedGpsAddress(u"Sofia|Bulgaria|BG"_s), u"Sofia"_s);
    EXPECT_EQ(shortenedGpsAddress(u"Plovdiv"_s), u"Plovdiv"_s);
    EXPECT_EQ(gpsIgnitionText(Language::english, std::nullopt), u"OFF"_s);
    EXPECT_EQ(gpsIgnitionText(Language::bulgarian, true), u"ВКЛ"_s);
}

TEST(GpsVehicleFormats, RelativeUpdateTimeTruncatesItsUnits)
{
    const Instant now = utc(2026, 6, 1, 12, 0);
    // A negative age puts the time after now, here by five minutes, as when a device's clock runs
    // ahead; it reads as just now. Just under a full day, 23 h 59 min, still reads 23h, and 49
    // hours read 2d.
    const struct {
        std::int64_t agoSeconds;
        const char* en;
        const char* bg;
    } cases[] = {
        {59, "Just now", "Току-що"},
        {-300, "Just now", "Току-що"},
        {5 * 60, "5 min ago", "преди 5 мин"},
        {59 * 60, "59 min ago", "преди 59 мин"},
        {60 * 60, "1h ago", "преди 1ч"},
        {23 * 3600 + 59 * 60, "23h ago", "преди 23ч"},
        {24 * 3600, "1d ago", "преди 1д"},
        {2 * 86400 + 3600, "2d ago", "преди 2д"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatRelativeUpdateTime(Language::english, now.addSecs(-c.agoSeconds), now), QString::fromUtf8(c.en));
        EXPECT_EQ(formatRelativeUpdateTime(Language::bulgarian, now.addSecs(-c.agoSeconds), now), QString::fromUtf8(c.bg));
    }
}

TEST(GpsVehicleFormats, BatteryAndDotColours)
{
    // Each limit is tried just below and exactly on it: 11.5 V is already orange and 12.2 V
    // already green.
    EXPECT_EQ(gpsBatteryColor(11.49), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(gpsBatteryColor(11.5), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(gpsBatteryColor(12.19), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(gpsBatteryColor(12.2), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(gpsTelemetryDotColor(vehicle(0.1, true)), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(gpsTelemetryDotColor(vehicle(0.2, true)), QColor(0x4C, 0xAF, 0x50));
    // Speed does not count without a known ignition: even 50 km/h stays grey.
    EXPECT_EQ(gpsTelemetryDotColor(vehicle(50, std::nullopt)), QColor(0x9E, 0x9E, 0x9E));
}

TEST(GpsActiveOrderTexts, PinnedCoordinatesCustomerNamesAndNextStops)
{
    // A number may come without decimals, as 151 does. Latitude 95 and longitude 181 lie outside
    // the ranges of 90 and 180 degrees, and decimal commas are refused because the comma already
    // separates the two numbers.
    const struct {
        const char* text;
        std::optional<PinnedCoordinates> pinned;
    } coordinates[] = {
        {"42.69, 23.32", PinnedCoordinates{42.69, 23.32}},
        {" 42.69;23.32 ", PinnedCoordinates{42.69, 23.32}},
        {"-33.9, 151", PinnedCoordinates{-33.9, 151}},
        {"95, 23", std::nullopt},
        {"42, 181", std::nullopt},
        {"42,69 23,32", std::nullopt},
        {"Sofia, Bulgaria", std::nullopt},
        {"1234.5, 23", std::nullopt},
    };
    // The doubles are compared exactly, so parsing must give the same value as the literal in the
    // table. An expected none matches only a none.
    for (const auto& c : coordinates)
        EXPECT_EQ(parsePinnedCoordinates(QString::fromLatin1(c.text)), c.pinned) << c.text;

    // A name is hidden only when v, iv and ct are all present. With iv or ct absent the text
    // counts as an ordinary name and is shown as it is, braces included.
    const std::pair<std::optional<QString>, std::optional<QString>> names[] = {
        {std::nullopt, std::nullopt},
        {u"   "_s, std::nullopt},
        {u"  ACME Ltd "_s, u"ACME Ltd"_s},
        {uR"({"v":"v1","iv":"abc","ct":"xyz"})"_s, std::nullopt},
        {uR"({"v":"v1","ct":"xyz"})"_s, uR"({"v":"v1","ct":"xyz"})"_s},
        {uR"({"v":"v1","iv":"abc"})"_s, uR"({"v":"v1","iv":"abc"})"_s},
    };
    for (const auto& [input, shown] : names)
        EXPECT_EQ(displayableCustomerName(input), shown) << input.value_or(u"<none>"_s).toStdString();

    TripActivity stop;
    // An address that parses as coordinates pins the stop by itself, with no lat or lng set, and
    // is written again with five decimals.
    stop.address = u"42.69, 23.32"_s;
    NextStopDisplay display = nextStopDisplayFor(stop);
    EXPECT_TRUE(display.pinned);
    EXPECT_EQ(display.locationText, u"42.69000, 23.32000"_s);
    EXPECT_FALSE(display.label.has_value());
    // With no address text the stop's own lat and lng are used, in the same five-decimal form. The
    // company name becomes the label once its blanks are trimmed.
    stop.address = u""_s;
    stop.lat = 42.1;
    stop.lng = 24.75;
    stop.companyName = u"  Depot "_s;
    display = nextStopDisplayFor(stop);
    EXPECT_TRUE(display.pinned);
    EXPECT_EQ(display.locationText, u"42.10000, 24.75000"_s);
    EXPECT_EQ(display.label, u"Depot"_s);
    // Half a position is no position: with lat gone, lng alone neither pins the stop nor gives a
    // text.
    stop.lat.reset();
    display = nextStopDisplayFor(stop);
    EXPECT_FALSE(display.pinned);
    EXPECT_TRUE(display.locationText.isEmpty());
    // Latitude 95 is out of range, so the address is not taken as a pin and is shown exactly as
    // written.
    stop.address = u"95, 23"_s;
    EXPECT_EQ(nextStopDisplayFor(stop).locationText, u"95, 23"_s);

    // Without a next stop type the stage decides, and a heading stage then gets the general label
    // rather than "Loading". With a type, as in the third check, the label names the type.
    EXPECT_EQ(activeOrderStageLabel(Language::english, std::nullopt, GpsActiveOrderStage::completed), u"Completed"_s);
    EXPECT_EQ(activeOrderStageLabel(Language::bulgarian, std::nullopt, GpsActiveOrderStage::headingToLoading), u"Персонализирано"_s);
    EXPECT_EQ(activeOrderStageLabel(Language::english, TripActivityType::unloading, GpsActiveOrderStage::headingToUnloading), u"Unloading"_s);
    ActiveWorkOrderSummary summary;
    summary.completedStops = 2;
    summary.totalStops = 5;
    EXPECT_EQ(activeOrderProgressText(summary), u"2/5"_s);
    EXPECT_EQ(liveRouteStatusLabel(Language::english, GpsRoutePreviewStatus::rerouteFailed), u"Live route update failed"_s);
}

TEST(GpsCanWarnings, ActiveWarningsKeepTheirOrder)
{
    // The values fill the lamps in the order of the struct's members. A lamp added at the end of
    // the struct would get no value from this list, so extend it together with the expected texts.
    GpsVehicleWarnings all{true, true, true, true, true, true, true, true, true, true, true};
    const QList<GpsCanWarning> active = activeCanWarnings(Language::english, all);
    QStringList texts;
    for (const GpsCanWarning& w : active)
        texts.append(w.text);
    // Comparing the whole list checks the number of warnings and their order at once; a lamp that
    // moved would fail here even with its text unchanged.
    EXPECT_EQ(texts, (QStringList{u"Check engine"_s, u"Engine temperature"_s, u"Fuel reserve"_s, u"Oil pressure"_s,
                         u"Brake system fault"_s, u"Low engine coolant"_s, u"Low brake fluid"_s, u"Oil level"_s,
                         u"Battery warning"_s, u"Doors or trunk open"_s, u"Handbrake"_s}));
    GpsVehicleWarnings one;
    one.handbrake = true;
    // The size is asserted first because first() must not be called on an empty list.
    ASSERT_EQ(activeCanWarnings(Language::bulgarian, one).size(), 1);
    EXPECT_EQ(activeCanWarnings(Language::bulgarian, one).first().text, u"Ръчна спирачка"_s);
    EXPECT_TRUE(anyCanWarning(one));
    EXPECT_TRUE(activeCanWarnings(Language::english, GpsVehicleWarnings{}).isEmpty());
    EXPECT_FALSE(anyCanWarning(GpsVehicleWarnings{}));
}

// The value comes before the label here, while the struct takes key, label, value. Most tests give
// no label, so it comes last and may be left out.
GpsActivityDuration duration(const char* key, const char* value, const char* label = "")
{
    return GpsActivityDuration{QString::fromLatin1(key), QString::fromLatin1(label), QString::fromLatin1(value)};
}

TEST(GpsTachoModel, DriversWithDataAndTheirCards)
{
    // A driver whose name is only blanks is skipped, and the next driver's name is returned
    // trimmed. If no driver has a real name the result is none.
    GpsDriverTachoState blank = GpsDriverTachoState::empty();
    blank.driverName = u"   "_s;
    GpsDriverTachoState padded = GpsDriverTachoState::empty();
    padded.driverName = u"  Ivan Petrov "_s;
    EXPECT_EQ(firstDriverName({blank, padded}), u"Ivan Petrov"_s);
    EXPECT_FALSE(firstDriverName({blank}).has_value());

    // Each row changes one thing on an empty driver, so a true shows that this one thing is
    // enough. Allowances with no value inside do not count, but a score object does even with
    // nothing filled in, and so does a status other than the initial one.
    const struct {
        const char* what;
        std::function<void(GpsDriverTachoState&)> change;
        bool hasData;
    } cases[] = {
        {"nothing", [](GpsDriverTachoState&) {}, false},
        {"plain key", [](GpsDriverTachoState& d) { d.activityDurations = {duration("drive", "1:00")}; }, false},
        {"upper-case api key", [](GpsDriverTachoState& d) { d.activityDurations = {duration("API_drive", "1:00")}; }, true},
        {"website key", [](GpsDriverTachoState& d) { d.activityDurations = {duration("website_rest", "1:00")}; }, true},
        {"an allowance", [](GpsDriverTachoState& d) { d.remainingTimes = GpsDriverRemainingTimes{}; d.remainingTimes->reducedRestsLeft = 1; }, true},
        {"empty allowances", [](GpsDriverTachoState& d) { d.remainingTimes = GpsDriverRemainingTimes{}; }, false},
        {"scores", [](GpsDriverTachoState& d) { d.score = GpsDriverScore{}; }, true},
        {"work-time status", [](GpsDriverTachoState& d) { d.workTimeStatus = GpsTelemetryFeatureStatus::noData; }, true},
        {"behaviour status", [](GpsDriverTachoState& d) { d.scoreStatus = GpsTelemetryFeatureStatus::notEntitled; }, true},
    };
    for (const auto& c : cases) {
        GpsDriverTachoState driver = GpsDriverTachoState::empty();
        c.change(driver);
        EXPECT_EQ(hasTachographData(driver), c.hasData) << c.what;
        // The card built from a driver must agree with the check on the raw state, or a view could
        // open a card with nothing on it. The plain "drive" row therefore has to leave the card
        // empty too.
        EXPECT_EQ(TachoDriverCardModel::fromVehicleDriver(driver).hasContent(), c.hasData) << c.what;
    }

    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    // The input is out of order and repeats categories. "api_driver_rest" holds both words and
    // counts as drive, since drive is tried before rest. "api_x" tells nothing by its key and is a
    // break by its label. "api_other" fits no category and is left out.
    driver.activityDurations = {duration("api_rest", "9:00"), duration("drive", "5:00"), duration("api_driver_rest", "2:10"),
        duration("api_work_a", "0:30"), duration("website_work_b", "0:00"), duration("api_x", "1:11", "Break"), duration("api_other", "3:00")};
    const TachoDriverCardModel model = TachoDriverCardModel::fromVehicleDriver(driver);
    // Seven durations give four entries, one for each category, in the fixed order drive, work,
    // break, rest whatever order they came in.
    ASSERT_EQ(model.activities.size(), 4);
    EXPECT_EQ(model.activities.at(0).key, u"drive"_s);
    EXPECT_EQ(model.activities.at(0).value, u"2:10"_s);
    EXPECT_EQ(model.activities.at(1).value, u"0:00"_s);   // the later work duration wins
    EXPECT_EQ(model.activities.at(2).key, u"break"_s);
    EXPECT_EQ(model.activities.at(3).value, u"9:00"_s);
    // Only the zero work entry is replaced: 75 minutes become 1:15, while 0 or no minutes leave
    // 0:00. The drive entry keeps the provider's 2:10 even when minutes are given.
    EXPECT_EQ(model.shownActivities(75).at(1).value, u"1:15"_s);
    EXPECT_EQ(model.shownActivities(0).at(1).value, u"0:00"_s);
    EXPECT_EQ(model.shownActivities(std::nullopt).at(1).value, u"0:00"_s);
    EXPECT_EQ(model.shownActivities(75).at(0).value, u"2:10"_s);

    // The sign goes before the hours, so -5 minutes read "-0:05". Hours do not wrap and are not
    // padded: 600 minutes are "10:00".
    const std::pair<std::optional<qint64>, std::optional<QString>> hours[] = {
        {0, u"0:00"_s}, {75, u"1:15"_s}, {600, u"10:00"_s}, {-5, u"-0:05"_s}, {std::nullopt, std::nullopt}};
    for (const auto& [minutes, text] : hours)
        EXPECT_EQ(formatMinutesAsHours(minutes), text);
    for (const char* zero : {"0:00", " 00:00 ", "0", ""})
        EXPECT_TRUE(isZeroDurationText(QString::fromLatin1(zero))) << zero;
    EXPECT_FALSE(isZeroDurationText(u"0:01"_s));

    EXPECT_FALSE(gpsFeatureStatusNote(Language::english, GpsTelemetryFeatureStatus::available, false).has_value());
    // The last argument picks the wording: true asks for the driver behaviour note, false for the
    // work-time one.
    EXPECT_EQ(gpsFeatureStatusNote(Language::english, GpsTelemetryFeatureStatus::noData, true),
        u"No Driver Behavior scores are available for this month."_s);
}

// Runs with the machine in another zone than Bulgaria's: every time of the block stays Sofia's.
class TachoAllowanceTimes : public ::testing::Test {
protected:
    // The fixture holds the zone for the length of each test. Code that formatted by the machine's
    // zone would give 11:10 where the first case below expects 18:10.
    const testing::LocalTimeZone m_zone{"America/New_York"};
};

TEST_F(TachoAllowanceTimes, ShiftEndsFollowsTheSofiaOffsetOfItsEndAcrossBothClockChanges)
{
    GpsDriverRemainingTimes reduced;
    reduced.reducedRestsLeft = 2;
    // The hours are added to the instant, and the result is then read on the Sofia clock. For the
    // March case 00:00 UTC plus 13 h is 13:00 UTC, 16:00 in summer time; adding 13 to the wall
    // clock's 02:00 would give 15:00. In October the same sum gives 15:00 and not 16:00.
    const struct {
        Instant start;
        std::optional<GpsDriverRemainingTimes> allowances;
        const char* value;
    } cases[] = {
        // 05:10 Sofia summer time = 02:10 UTC.
        {utc(2026, 7, 1, 2, 10), reduced, "18:10 / 20:10"},
        {utc(2026, 7, 1, 2, 10), std::nullopt, "18:10"},
        // 23:30 Sofia winter time ends at 12:30 the next day.
        {utc(2026, 1, 10, 21, 30), std::nullopt, "12:30"},
        // Started in winter on 29 March 2026 at 00:00 UTC (02:00 EET), ends after the change in summer.
        {utc(2026, 3, 29, 0, 0), std::nullopt, "16:00"},
        // Started in summer on 25 October 2026 at 00:00 UTC (03:00 EEST), ends in winter.
        {utc(2026, 10, 25, 0, 0), std::nullopt, "15:00"},
    };
    for (const auto& c : cases) {
        const auto estimate = shiftEndEstimate(Language::english, c.start, c.allowances);
        ASSERT_TRUE(estimate.has_value());
        EXPECT_EQ(estimate->value, QString::fromLatin1(c.value));
        EXPECT_EQ(estimate->context, u"BG time"_s);
    }
    // With no reduced rests left the 15-hour end is dropped, and a single time remains as if no
    // allowances had been given.
    reduced.reducedRestsLeft = 0;
    EXPECT_EQ(shiftEndEstimate(Language::bulgarian, utc(2026, 7, 1, 2, 10), reduced)->value, u"18:10"_s);
    EXPECT_EQ(shiftEndEstimate(Language::bulgarian, utc(2026, 7, 1, 2, 10), reduced)->context, u"БГ време"_s);

    // Without a work-period start the provider's latest end is used: 15:45 UTC is 18:45 in Sofia
    // in July.
    GpsDriverRemainingTimes provider;
    provider.shiftLatestEnd = utc(2026, 7, 1, 15, 45);
    const auto fromProvider = shiftEndEstimate(Language::english, std::nullopt, provider);
    ASSERT_TRUE(fromProvider.has_value());
    EXPECT_EQ(fromProvider->value, u"18:45"_s);
    EXPECT_FALSE(shiftEndEstimate(Language::english, std::nullopt, GpsDriverRemainingTimes{}).has_value());
}

TEST_F(TachoAllowanceTimes, RowsInBuildOrderAndByGroup)
{
    // The provider gives what is left, and the row shows what is used: 540 less 270 is 270
    // minutes, "4:30 / 9:00", and 5400 less 600 is 4800, "80:00 / 90:00".
    GpsDriverRemainingTimes a;
    a.dayNormMinutes = 540;
    a.dayRemainingMinutes = 270;
    a.twoWeeksNormMinutes = 5400;
    a.twoWeeksRemainingMinutes = 600;
    a.shiftRemainingMinutes = 120;
    a.shiftStartedAt = utc(2026, 7, 1, 3, 0);
    a.nextBreakAt = utc(2026, 7, 1, 8, 30);
    a.tenHourExtensionsLeft = 0;
    a.reducedRestsLeft = 3;
    // The driving minutes are 0 and not none, so the work-today row appears with 0:00. There is no
    // work-period start either, so the shift shows as shift-left instead of shift-ends.
    const QList<TachoAllowanceRow> rows = tachoAllowanceRows(Language::english, a, 0, std::nullopt, true);
    QStringList keys;
    for (const TachoAllowanceRow& row : rows)
        keys.append(row.key);
    EXPECT_EQ(keys, (QStringList{u"daily-driving"_s, u"two-week-driving"_s, u"work-today"_s, u"shift-left"_s, u"shift-started"_s,
                        u"next-break"_s, u"ten-hour-extensions"_s, u"reduced-rests"_s}));
    EXPECT_EQ(rows.at(0).value, u"4:30 / 9:00"_s);
    EXPECT_EQ(rows.at(1).value, u"80:00 / 90:00"_s);
    EXPECT_EQ(rows.at(2).value, u"0:00"_s);
    EXPECT_EQ(rows.at(4).value, u"06:00"_s);
    EXPECT_EQ(rows.at(4).context, u"BG time"_s);
    EXPECT_EQ(rows.at(5).value, u"11:30"_s);
    // None left is still worth a row: a count of 0 shows as "0/2", and only an absent value leaves
    // the row out.
    EXPECT_EQ(rows.at(6).value, u"0/2"_s);
    EXPECT_EQ(rows.at(7).value, u"3/3"_s);

    GpsDriverRemainingTimes normOnly;
    // A norm without a remaining time reads as nothing driven yet.
    normOnly.dayNormMinutes = 540;
    EXPECT_EQ(tachoAllowanceRows(Language::english, normOnly, std::nullopt, std::nullopt, true).at(0).value, u"0:00 / 9:00"_s);
    GpsDriverRemainingTimes leftOnly;
    // A remaining time without a norm cannot be set against a total, so the row changes its key to
    // today-left and shows just the time left, 125 minutes as 2:05.
    leftOnly.dayRemainingMinutes = 125;
    const auto left = tachoAllowanceRows(Language::english, leftOnly, std::nullopt, std::nullopt, true);
    // It is the only row although work today was asked for, because the driving minutes are none.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).key, u"today-left"_s);
    EXPECT_EQ(left.at(0).value, u"2:05"_s);
    // The GPS work-period start wins over the shift's remaining time.
    const auto withStart = tachoAllowanceRows(Language::english, a, std::nullopt, utc(2026, 7, 1, 2, 10), false);
    // The shift row is now third because the last argument switched work-today off; otherwise it
    // would stand one place lower.
    EXPECT_EQ(withStart.at(2).key, u"shift-ends"_s);
    EXPECT_EQ(withStart.at(2).value, u"18:10 / 20:10"_s);

    // The input has shift-started before shift-ends and the result turns them round, so the two
    // belong to different groups. A key without a known group, like "custom", is kept and comes
    // last.
    QList<TachoAllowanceRow> mixed{{u"reduced-rests"_s, {}, {}, {}}, {u"custom"_s, {}, {}, {}}, {u"shift-started"_s, {}, {}, {}},
        {u"daily-driving"_s, {}, {}, {}}, {u"shift-ends"_s, {}, {}, {}}, {u"work-today"_s, {}, {}, {}}, {u"two-week-left"_s, {}, {}, {}}};
    QStringList ordered;
    for (const TachoAllowanceRow& row : orderAllowanceRowsByGroup(mixed))
        ordered.append(row.key);
    EXPECT_EQ(ordered, (QStringList{u"daily-driving"_s, u"two-week-left"_s, u"work-today"_s, u"shift-ends"_s, u"shift-started"_s,
                           u"reduced-rests"_s, u"custom"_s}));
}

TEST(GpsEtaZone, TheFirstKnownZoneWins)
{
    // Runs before any zone name is looked up, since the rule accepts only names that are known
    // zones.
    ensureTimeZonesInitialized();
    EtaPrediction prediction;
    // An unknown zone name is passed over as if it were absent, and the search goes on to the next
    // stop.
    prediction.details = Json{{"targetTimeZone", "Mars/Olympus"}};
    // The index counts from 0, so 1 means the second stop, Madrid; Berlin must never be the answer
    // here.
    prediction.targetActivityIndex = 1;
    ActiveWorkOrderSummary order;
    TripActivity first;
    first.timeZone = u"Europe/Berlin"_s;
    TripActivity second;
    second.timeZone = u" Europe/Madrid "_s;
    order.trip.activities = {first, second};
    TripActivity next;
    next.timeZone = u"Europe/Sofia"_s;
    order.nextStop = next;
    EXPECT_EQ(resolveEtaTargetTimeZone(prediction, order), u"Europe/Sofia"_s);
    // With the next stop's zone gone the target stop decides, and the blanks around its name are
    // trimmed.
    order.nextStop->timeZone.reset();
    EXPECT_EQ(resolveEtaTargetTimeZone(prediction, order), u"Europe/Madrid"_s);
    // The order has two stops, so index 7 points at none. The result is none, not the zone of the
    // nearest or first stop.
    prediction.targetActivityIndex = 7;
    EXPECT_FALSE(resolveEtaTargetTimeZone(prediction, order).has_value());
    // The prediction's own zone is trimmed as well, and it needs neither a valid index nor a next
    // stop with a zone.
    prediction.details = Json{{"targetTimeZone", " Europe/Athens "}};
    EXPECT_EQ(resolveEtaTargetTimeZone(prediction, order), u"Europe/Athens"_s);
    prediction.details.reset();
    EXPECT_FALSE(resolveEtaTargetTimeZone(prediction, std::nullopt).has_value());
}

// Only the client's own name for a vehicle its provider left unnamed is put in the reader's words;
// a name the provider or the user gave stays as it is, in both languages.
TEST(GpsVehicleRules, AnUnnamedVehicleIsCalledByItsDeviceNumberInTheReadersWords)
{
    struct Case {
        const char* id;
        const char* name;
        const char* english;
        const char* bulgarian;
    };
    // The name is translated only if it is "Vehicle " followed by this vehicle's own id. In the
    // third row the number belongs to another id, so the text counts as a given name and stays
    // English for a Bulgarian reader.
    const Case cases[] = {
        {"1003", "Vehicle 1003", "Vehicle 1003", "Превозно средство 1003"},
        {"1001", "CA1234AB", "CA1234AB", "CA1234AB"},
        {"1004", "Vehicle 1003", "Vehicle 1003", "Vehicle 1003"},
        {"", "Vehicle ", "Vehicle ", "Vehicle "},
    };
    for (const Case& c : cases) {
        // This local variable hides the vehicle() helper inside the loop; only the id and the name
        // matter to the rule.
        GpsVehicle vehicle;
        vehicle.id = QString::fromUtf8(c.id);
        vehicle.name = QString::fromUtf8(c.name);
        EXPECT_EQ(gpsVehicleShownName(vehicle, Language::english), QString::fromUtf8(c.english)) << c.id;
        EXPECT_EQ(gpsVehicleShownName(vehicle, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.id;
    }
}

} // namespace
} // namespace quorvane::testing
