// Vehicle-unit downloads: first- and second-generation activity transfers, the choice between two
// transfers of one day, midnight odometers chained into distances, the vehicles of the overview
// with their nation, slots without a card, transfers that do not fit, the unit's identity, and
// the dispatch between card and vehicle-unit files.

#include "tachograph/api/TachoFileModel.h"
#include "tachograph/parse/DddParser.h"
#include "tachograph/parse/VehicleUnitDownload.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace quorvane::tacho {
namespace {

using namespace testing;

// Builds vehicle-unit downloads in memory and checks what is read back from them. Builders turn a
// `VuDay` or a vehicle into transfer bytes, which can be joined to form a file;
// `readVehicleUnitDownload` reads them within a date window into days, vehicles and possible
// damage. `parseDddFile` sits above it: it tells card files from unit files, derives the unit's
// identity and returns the finished file. The window is taken from the fixed `kTestNow`, so the
// dates used here do not drift out of range as time passes. This working day is shared by several
// tests, and its last change runs on to midnight.
const QList<Change> kWorkingDay = {{Act::availability, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1380}};

TEST(VehicleUnitDownload, activityTransfersOfBothGenerationsGiveTheirDays)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const VuDay day{.day = QDate(2024, 5, 2), .odometer = 120500, .changes = kWorkingDay};
    // The zero counts in the second case make the parts around the activity changes shorter, so a
    // reader relying on fixed positions instead of the stored counts would miss the changes.
    const Case cases[] = {
        {"first generation", vuGen1Activities(day)},
        {"first generation, no insertions or places", vuGen1Activities(day, 0, 0)},
        {"second generation", vuGen2Activities(day)},
        {"second generation version 2", vuGen2Activities(day, 0x32)},
    };
    for (const Case& c : cases) {
        // The totals checked below follow from the gaps between changes: availability 0 to 360 is
        // 360 minutes, driving to 600 is 240, work to 1380 is 780, and rest to 1440 is 60.
        // Together they fill the 1440 minutes of the day.
        const QList<TachoDailyRecord> days = readVehicleUnitDownload(c.bytes, recordDateWindow(kTestNow)).days;
        ASSERT_EQ(days.size(), 1) << c.name;
        EXPECT_EQ(days[0].date, utcDay(QDate(2024, 5, 2))) << c.name;
        EXPECT_EQ(days[0].endOdometer, 120500) << c.name;
        ASSERT_EQ(days[0].activities.size(), 4) << c.name;
        EXPECT_EQ(days[0].totalDrivingMinutes, 240) << c.name;
        EXPECT_EQ(days[0].totalWorkMinutes, 780) << c.name;
        EXPECT_EQ(days[0].totalRestMinutes, 60) << c.name;
        EXPECT_EQ(days[0].totalAvailabilityMinutes, 360) << c.name;
        EXPECT_TRUE(isVehicleUnitDownload(c.bytes)) << c.name;
    }
}

TEST(VehicleUnitDownload, dayRules)
{
    struct Case {
        const char* name;
        QList<Change> changes;
        QList<std::pair<int, int>> intervals;  // start, end minutes
    };
    // An interval ends at the next accepted driver-slot change, or at minute 1440. In the first
    // case minute 30 follows 1380, so it is dropped and rest still runs to midnight. The
    // co-driver's change at 60 must not split the driver's work. Time before a first change at 300
    // stays uncovered instead of being filled with a guess. A zero word has to be read as rest at
    // midnight, not as padding.
    const Case cases[] = {
        {"clock stepped back: later changes dropped",
            {{Act::work, 0}, {Act::driving, 360}, {Act::rest, 1380}, {Act::work, 30}},
            {{0, 360}, {360, 1380}, {1380, 1440}}},
        {"co-driver slot never appears", {{Act::work, 0}, {.activity = Act::driving, .minute = 60, .coDriver = true}},
            {{0, 1440}}},
        {"no interval before the first change", {{Act::driving, 300}}, {{300, 1440}}},
        {"rest at 00:00 is a change (the word 0x0000)", {{Act::rest, 0}, {Act::driving, 300}}, {{0, 300}, {300, 1440}}},
    };
    for (const Case& c : cases) {
        const QList<TachoDailyRecord> days = readVehicleUnitDownload(
            vuGen2Activities(VuDay{.day = QDate(2024, 5, 3), .changes = c.changes}), recordDateWindow(kTestNow)).days;
        ASSERT_EQ(days.size(), 1) << c.name;
        // Sizes are asserted before the loop because it indexes both lists with the same position.
        ASSERT_EQ(days[0].activities.size(), c.intervals.size()) << c.name;
        for (qsizetype i = 0; i < c.intervals.size(); ++i) {
            EXPECT_EQ(days[0].activities[i].startTime, utcDay(QDate(2024, 5, 3)).addSecs(c.intervals[i].first * 60)) << c.name;
            EXPECT_EQ(days[0].activities[i].endTime, utcDay(QDate(2024, 5, 3)).addSecs(c.intervals[i].second * 60)) << c.name;
            EXPECT_TRUE(days[0].activities[i].isDriverSlot) << c.name;
        }
    }
    // A first-generation transfer read by the array layout would give no day; one whose date lies
    // outside the window gives none either.
    EXPECT_TRUE(readVehicleUnitDownload(vuGen1Activities(VuDay{.day = QDate(2001, 1, 1), .changes = kWorkingDay}),
        recordDateWindow(kTestNow)).days.isEmpty());
}

TEST(VehicleUnitDownload, twoTransfersOfOneDayKeepTheRicherOne)
{
    const QDate date(2024, 5, 4);
    const QList<Change> two = {{Act::work, 0}, {Act::driving, 600}};
    const QList<Change> three = {{Act::work, 0}, {Act::driving, 600}, {Act::rest, 700}};
    struct Case {
        const char* name;
        VuDay first;
        VuDay second;
        qsizetype intervals;
        std::optional<qint64> odometer;
    };
    // The number of intervals decides first, wherever the transfer stands in the file: two changes
    // give 2 intervals, three give 3. The odometer is looked at when the numbers are equal, and if
    // both transfers have one, the earlier transfer stays. The winner is kept whole, so in the
    // second case the odometer is 10 and not the loser's 20.
    const Case cases[] = {
        {"more intervals win", {date, 10, two}, {date, 20, three}, 3, 20},
        {"fewer intervals lose", {date, 10, three}, {date, 20, two}, 3, 10},
        {"equal: the one with an odometer", {date, std::nullopt, two}, {date, 30, two}, 2, 30},
        {"equal: the first stays", {date, 10, two}, {date, 40, two}, 2, 10},
    };
    for (const Case& c : cases) {
        // Both transfers are joined in one download, so the choice is made inside a single read
        // and not between two files.
        const QList<TachoDailyRecord> days = readVehicleUnitDownload(
            vuGen2Activities(c.first) + vuGen2Activities(c.second), recordDateWindow(kTestNow)).days;
        ASSERT_EQ(days.size(), 1) << c.name;
        EXPECT_EQ(days[0].activities.size(), c.intervals) << c.name;
        EXPECT_EQ(days[0].endOdometer, c.odometer) << c.name;
    }
}

TEST(VehicleUnitDownload, midnightOdometersChainIntoDistances)
{
    struct Case {
        const char* name;
        QList<std::optional<qint64>> odometers;
        QList<std::optional<double>> distances;
        QList<std::optional<qint64>> starts;
    };
    // A distance is the day's midnight odometer minus the last known one. In the first case day
    // three has no reading, so day four uses 1250: 1400 - 1250 = 150. A lower reading gives no
    // distance but becomes the new base, hence 950 - 900 = 50. An equal reading is a real distance
    // of 0, which must stay distinct from an unknown one.
    const Case cases[] = {
        {"gap counted into the next day", {1000, 1250, std::nullopt, 1400}, {std::nullopt, 250.0, std::nullopt, 150.0},
            {std::nullopt, 1000, std::nullopt, 1250}},
        {"lower odometer restarts", {1000, 900, 950}, {std::nullopt, std::nullopt, 50.0}, {std::nullopt, std::nullopt, 900}},
        {"same odometer is a zero distance", {500, 500}, {std::nullopt, 0.0}, {std::nullopt, 500}},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        // Dates rise by one from 1 May, so the position in the lists is also the day's place in
        // the chain.
        for (qsizetype i = 0; i < c.odometers.size(); ++i) {
            VuDay day{.day = QDate(2024, 5, 1).addDays(i), .changes = kWorkingDay};
            if (c.odometers[i])
                day.odometer = quint32(*c.odometers[i]);
            bytes += vuGen2Activities(day);
        }
        const QList<TachoDailyRecord> days = readVehicleUnitDownload(bytes, recordDateWindow(kTestNow)).days;
        ASSERT_EQ(days.size(), c.odometers.size()) << c.name;
        // The reader returns these days oldest first, matching the order of the expected lists;
        // the finished file from `parseDddFile` has them the other way round.
        for (qsizetype i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].distanceKm, c.distances[i]) << c.name << " #" << i;
            EXPECT_EQ(days[i].startOdometer, c.starts[i]) << c.name << " #" << i;
        }
    }
}

TEST(VehicleUnitDownload, vehiclesComeFromTheOverviewWithTheirNation)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList registrations;
        QList<std::optional<QString>> vins;
        QList<std::optional<QString>> countries;
    };
    // The nation code becomes a two-letter country: 0x0D gives DE and 0x1A gives IT. The 14-byte
    // record carries no nation, so its country must stay empty rather than fall back to a default.
    // The last case joins two overviews of the same vehicle, which must not list it twice.
    const Case cases[] = {
        {"second-generation identification", vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB"), {u"CB1234AB"_qs},
            {u"WMA06XZZ7CP012345"_qs}, {u"BG"_qs}},
        {"second-generation nation of another country", vuGen2Overview("WMA06XZZ7CP012345", "M AB 123", 0x24, 0x21, 0x0D),
            {u"M AB 123"_qs}, {u"WMA06XZZ7CP012345"_qs}, {u"DE"_qs}},
        {"registration number record of 14 bytes (no nation)", vuGen2Overview("WMA06XZZ7CP012345", "ABCDEFGHIJKLM", 0x0B),
            {u"ABCDEFGHIJKLM"_qs}, {u"WMA06XZZ7CP012345"_qs}, {std::nullopt}},
        {"first-generation overview", vuGen1Overview("YS2R4X20005399401", "CB1234AB", 0x1A), {u"CB1234AB"_qs},
            {u"YS2R4X20005399401"_qs}, {u"IT"_qs}},
        {"repeated overview counted once",
            vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB") + vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB", 0x24, 0x31),
            {u"CB1234AB"_qs}, {u"WMA06XZZ7CP012345"_qs}, {u"BG"_qs}},
    };
    for (const Case& c : cases) {
        const VuRead read = readVehicleUnitDownload(c.bytes, recordDateWindow(kTestNow));
        // An overview without activity transfers is a complete download, so the missing days are
        // not damage.
        EXPECT_FALSE(read.damage) << c.name;
        ASSERT_EQ(read.vehicles.size(), c.registrations.size()) << c.name;
        for (qsizetype i = 0; i < read.vehicles.size(); ++i) {
            EXPECT_EQ(read.vehicles[i].vehicleRegistration, c.registrations[i]) << c.name;
            EXPECT_EQ(read.vehicles[i].vin, c.vins[i]) << c.name;
            EXPECT_EQ(read.vehicles[i].vehicleCountry, c.countries[i]) << c.name;
        }
    }
    // The unit's country is its vehicle's nation.
    const ParseOutcome unit = parseDddFile(vuGen2Overview("WMA06XZZ7CP012345", "M AB 123", 0x24, 0x21, 0x0D)
                                               + vuGen2Activities({QDate(2024, 5, 2), 1200, kWorkingDay}),
        u"2024-05-02.ddd"_qs, kTestNow);
    // The file name holds just a date, so the country DE can come from nowhere but the overview.
    ASSERT_TRUE(unit.file);
    EXPECT_EQ(unit.file->driver.countryCode, u"DE"_qs);
    EXPECT_FALSE(unit.file->damagedPart);
    ASSERT_EQ(unit.file->dailyRecords.size(), 1);
    // The day was built from a date, an odometer and changes alone; its registration is therefore
    // attached from the overview in the same download.
    EXPECT_EQ(unit.file->dailyRecords[0].vehicleRegistrations, QList<QString>{u"M AB 123"_qs});
}

TEST(VehicleUnitDownload, aSlotWithoutACardKeepsItsActivity)
{
    // Driving recorded in the driver slot with no card inserted, in both generations.
    const QList<Change> changes = {{Act::work, 0}, {.activity = Act::driving, .minute = 600, .cardOut = true},
        {.activity = Act::rest, .minute = 604, .cardOut = true}, {Act::work, 700}};
    // The changes at 0, 600, 604 and 700 give four intervals, and the driving one lasts 604 - 600
    // = 4 minutes.
    const VuDay day{.day = QDate(2024, 5, 6), .odometer = 5000, .changes = changes};
    for (const QByteArray& bytes : {vuGen1Activities(day), vuGen2Activities(day)}) {
        const QList<TachoDailyRecord> days = readVehicleUnitDownload(bytes, recordDateWindow(kTestNow)).days;
        ASSERT_EQ(days.size(), 1);
        ASSERT_EQ(days[0].activities.size(), 4);
        const TachoActivity& driving = days[0].activities[1];
        EXPECT_EQ(driving.type, TachoActivityType::driving);
        // Both flags are checked because a missing card must be reported as such and not be
        // mistaken for a manual entry.
        EXPECT_FALSE(driving.cardInserted);
        EXPECT_FALSE(driving.manualEntry);
        EXPECT_EQ(driving.durationMinutes, 4);
        // Rest without a card also keeps its type, and the four driving minutes still count in the
        // day's total; dropping card-out intervals would hide driving done without a card.
        EXPECT_EQ(days[0].activities[2].type, TachoActivityType::rest);
        EXPECT_EQ(days[0].totalDrivingMinutes, 4);
    }
}

TEST(VehicleUnitDownload, aTransferThatDoesNotFitIsDamage)
{
    // The download is an overview, a first-generation day and a second-generation day. The sizes
    // noted between the appends are the offsets where the two days start, and the damage cases
    // compare against them.
    QByteArray whole = vuGen1Overview("YS2R4X20005399401", "CB1234AB");
    const qsizetype gen1End = whole.size();
    whole += vuGen1Activities({QDate(2024, 5, 1), 1000, kWorkingDay});
    const qsizetype secondAt = whole.size();
    whole += vuGen2Activities({QDate(2024, 5, 2), 1200, kWorkingDay});
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype days;
        qsizetype damageAt;
    };
    QByteArray unknownCode = whole;
    // The transfer code is the second byte of a transfer, hence the + 1. Writing to the copy
    // leaves `whole` unchanged, since QByteArray detaches on write.
    unknownCode[secondAt + 1] = '\x29';
    QByteArray longArray = whole;
    // The index steps over the two bytes that open the transfer, the five-byte header and
    // four-byte value of the first array, and the type byte of the next one. That lands on the
    // leading byte of the odometer array's size, where 0x7F claims far more bytes than remain.
    longArray[secondAt + 2 + 5 + 4 + 1] = '\x7F';  // the odometer array's size past the end
    // Sixty-nine bytes are the closing array as a whole, five of header and 64 of signature. The
    // remainder ends exactly between two arrays, so the reader has to notice that an array is
    // absent, not that one is cut short.
    QByteArray noSignature = whole.left(whole.size() - 69);
    // The damage offset is the start of the transfer that failed, not the byte where reading
    // stopped: the long odometer array still reports `secondAt`. Days before it are kept and the
    // broken one is left out whole, so cutting inside the first day leaves none. Two stray bytes
    // at the end cost no day and are reported at `whole.size()`.
    const Case cases[] = {
        {"cut inside the second day", whole.left(whole.size() - 10), 1, secondAt},
        {"cut inside the first-generation day", whole.left(gen1End + 50), 0, gen1End},
        {"unknown transfer code", unknownCode, 1, secondAt},
        {"array size past the end", longArray, 1, secondAt},
        {"no signature array", noSignature, 1, secondAt},
        {"bytes after the last transfer", whole + QByteArray("\x00\x01", 2), 2, whole.size()},
    };
    for (const Case& c : cases) {
        const VuRead read = readVehicleUnitDownload(c.bytes, recordDateWindow(kTestNow));
        // Asserted first because the next lines dereference the optional.
        ASSERT_TRUE(read.damage) << c.name;
        EXPECT_EQ(read.damage->part, u"vu_transfer"_qs) << c.name;
        EXPECT_EQ(read.damage->offset, c.damageAt) << c.name;
        EXPECT_EQ(read.days.size(), c.days) << c.name;
        // Damage does not reject the file. Even the case without a readable day yields one, and
        // the damaged part is passed on so that callers can tell a partial read from a complete
        // one.
        const ParseOutcome outcome = parseDddFile(c.bytes, u"unit.ddd"_qs, kTestNow);
        ASSERT_TRUE(outcome.file) << c.name;
        EXPECT_EQ(outcome.file->damagedPart, u"vu_transfer"_qs) << c.name;
    }
    // The unaltered bytes read without damage, which shows that the failures above come from the
    // alterations and not from the builders.
    EXPECT_FALSE(readVehicleUnitDownload(whole, recordDateWindow(kTestNow)).damage);
}

TEST(VehicleUnitDownload, identityOfTheUnit)
{
    struct Case {
        QString fileName;
        QList<TachoVehicleUsage> usages;
        QString cardNumber;
        QString country;
    };
    // Without a vehicle the identity is the file name less its extension. "BG_unit" yields the
    // country BG, but the leading "AB" of "AB1234CD" is not taken for one and gives XX. A known
    // vehicle takes precedence over the name, so the date in the third file name does not become
    // the number.
    const Case cases[] = {
        {u"AB1234CD.ddd"_qs, {}, u"VU_AB1234CD"_qs, u"XX"_qs},
        {u"BG_unit.ddd"_qs, {}, u"VU_BG_unit"_qs, u"BG"_qs},
        {u"2024-05-01.ddd"_qs, {{.vehicleRegistration = u"EB1234AB"_qs, .vehicleCountry = u"BG"_qs}}, u"VU_EB1234AB"_qs,
            u"BG"_qs},
    };
    for (const Case& c : cases) {
        const TachoDriver driver = vehicleUnitIdentity(c.fileName, c.usages);
        EXPECT_EQ(driver.cardNumber, c.cardNumber);
        // Cutting three characters removes the "VU_" prefix, so the first name is the bare
        // registration or file name.
        EXPECT_EQ(driver.firstName, c.cardNumber.mid(3));
        EXPECT_EQ(driver.countryCode, c.country) << c.fileName.toStdString();
        EXPECT_EQ(driver.issuingAuthority, u"Vehicle unit"_qs);
        EXPECT_TRUE(driver.cardNumber.startsWith(u"VU_"));
    }
}

TEST(VehicleUnitDownload, wholeFilesOfBothGenerations)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray gen1 = vuGen1Overview("YS2R4X20005399401", "CB1234AB");
    QByteArray gen2 = vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB");
    for (int i = 0; i < 3; ++i) {
        // The midnight odometers are 1000, 1300 and 1600, from which the distance and the usage
        // range below are worked out.
        const VuDay day{.day = QDate(2024, 5, 1).addDays(i), .odometer = quint32(1000 + 300 * i), .changes = kWorkingDay};
        gen1 += vuGen1Activities(day);
        gen2 += vuGen2Activities(day);
    }
    for (const Case& c : {Case{"first generation", gen1}, Case{"second generation", gen2}}) {
        const ParseOutcome outcome = parseDddFile(c.bytes, u"unit.ddd"_qs, kTestNow);
        ASSERT_TRUE(outcome.file) << c.name;
        const TachoFile& file = *outcome.file;
        // The file is called "unit.ddd", so this number shows that the overview's registration
        // reached the identity.
        EXPECT_EQ(file.driver.cardNumber, u"VU_CB1234AB"_qs) << c.name;
        ASSERT_EQ(file.dailyRecords.size(), 3) << c.name;
        EXPECT_EQ(file.dailyRecords[0].date, utcDay(QDate(2024, 5, 3))) << c.name << ": newest first";
        // The newest day is first, so its distance is 1600 - 1300 = 300. Distances have to be
        // chained in date order before the days are reversed, or this value would be lost.
        EXPECT_EQ(file.dailyRecords[0].distanceKm, 300.0) << c.name;
        // Three days of one vehicle merge into a single usage reaching from the first midnight
        // odometer, 1000, to the last, 1600.
        ASSERT_EQ(file.vehicleUsages.size(), 1) << c.name;
        EXPECT_EQ(file.vehicleUsages[0].startOdometer, 1000) << c.name;
        EXPECT_EQ(file.vehicleUsages[0].endOdometer, 1600) << c.name;
    }
}

TEST(VehicleUnitDownload, aCardFileWithTransferBytesStaysACard)
{
    // A valid unit transfer is placed after a complete card, so finding transfer bytes somewhere
    // in the data must not be enough to choose the unit reader.
    const QByteArray card = cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2024, 5, 1), 3, 5)}, 100))
                            + vuGen2Activities(VuDay{.day = QDate(2024, 5, 2), .changes = kWorkingDay});
    EXPECT_FALSE(isVehicleUnitDownload(card));
    const ParseOutcome outcome = parseDddFile(card, u"c.ddd"_qs, kTestNow);
    ASSERT_TRUE(outcome.file);
    // The "VU_" prefix marks identities made up for units; its absence shows that the card path
    // supplied the driver.
    EXPECT_FALSE(outcome.file->driver.cardNumber.startsWith(u"VU_"));
}

} // namespace
} // namespace quorvane::tacho
