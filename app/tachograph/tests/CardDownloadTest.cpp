// Driver-card downloads: change words, the intervals of a day (manual entries kept), the record
// date window, the cyclic area walked from its newest record (wrapping) to its oldest, the
// vehicles used, and the holder's identity read from the identification file or, without it,
// from the text and the file name.

#include "tachograph/api/TachoFileModel.h"
#include "tachograph/parse/CardDownload.h"
#include "tachograph/parse/DddParser.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace quorvane::tacho {
namespace {

using namespace testing;

TEST(CardDownload, changeWordsDecodeEveryField)
{
    struct Case {
        quint16 word;
        bool driver;
        qint64 crew;
        bool inserted;
        TachoActivityType activity;
        int minute;
    };
    // The low 11 bits hold the minute, and above them stand the activity, card, crew and slot
    // bits. 0x1B3C is 0001 1011 0011 1100: the slot, crew and card bits are 0, the activity bits
    // are 11 (driving) and the minute is 0x33C, 828.
    const Case cases[] = {
        {0x1B3C, true, 0, true, TachoActivityType::driving, 828},
        {0xA000, false, 0, false, TachoActivityType::rest, 0},
        {0x4800 | 61, true, 1, true, TachoActivityType::availability, 61},
        {0x1000 | 1439, true, 0, true, TachoActivityType::work, 1439},
        {0x07FF, true, 0, true, TachoActivityType::rest, 2047},
    };
    for (const Case& c : cases) {
        const ActivityChange change = decodeActivityChangeInfo(c.word);
        EXPECT_EQ(change.isDriverSlot, c.driver) << c.word;
        EXPECT_EQ(change.crewStatus, c.crew) << c.word;
        EXPECT_EQ(change.cardInserted, c.inserted) << c.word;
        EXPECT_EQ(change.activity, c.activity) << c.word;
        // 0x07FF gives minute 2047, past the day's last minute 1439. The decoder hands it on
        // unchecked; dropping it is left to the steps that build the day.
        EXPECT_EQ(change.minute, c.minute) << c.word;
    }
}

// Runs the words through dayChanges and activitiesFromChanges together, so the cases hold for the
// pair. An interval lasts until the next kept change, the last one until minute 1440, and time
// before the first change becomes an unknown interval.
TEST(CardDownload, dayIntervalsFollowTheSortedChanges)
{
    const QDate date(2024, 3, 31);  // a clock-change day in Europe: UTC days are not affected
    const Instant day = utcDay(date);
    struct Case {
        const char* name;
        QList<Change> changes;
        QList<std::tuple<TachoActivityType, int, int>> expected;  // type, start minute, end minute
    };
    // In the second case both changes stand at minute 360 and only the later in the list, rest,
    // leaves an interval. In the last case minute 100 sorts before 700, which leaves 0 to 100
    // unknown.
    const Case cases[] = {
        {"rest all day", {{Act::rest, 0}}, {{TachoActivityType::rest, 0, 1440}}},
        {"unknown before the first change, one of two at a minute",
            {{Act::driving, 360}, {Act::rest, 360}},
            {{TachoActivityType::unknown, 0, 360}, {TachoActivityType::rest, 360, 1440}}},
        {"minute beyond the day dropped", {{Act::work, 0}, {Act::driving, 1500}},
            {{TachoActivityType::work, 0, 1440}}},
        {"card out is unknown", {{Act::driving, 0}, {.activity = Act::rest, .minute = 600, .cardOut = true}},
            {{TachoActivityType::driving, 0, 600}, {TachoActivityType::unknown, 600, 1440}}},
        {"card out with the activity known is a manual entry",
            {{Act::driving, 0}, manualEntry(Act::work, 600), manualEntry(Act::rest, 700)},
            {{TachoActivityType::driving, 0, 600}, {TachoActivityType::work, 600, 700},
                {TachoActivityType::rest, 700, 1440}}},
        {"unsorted changes", {{Act::work, 700}, {Act::driving, 100}},
            {{TachoActivityType::unknown, 0, 100}, {TachoActivityType::driving, 100, 700},
                {TachoActivityType::work, 700, 1440}}},
    };
    for (const Case& c : cases) {
        QList<quint16> words;
        for (const Change& change : c.changes)
            words.append(changeWord(change));
        const QList<TachoActivity> got = activitiesFromChanges(day, dayChanges(words));
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            const auto [type, start, end] = c.expected[i];
            EXPECT_EQ(got[i].type, type) << c.name << " #" << i;
            EXPECT_EQ(got[i].startTime, day.addSecs(start * 60)) << c.name << " #" << i;
            EXPECT_EQ(got[i].endTime, day.addSecs(end * 60)) << c.name << " #" << i;
            EXPECT_EQ(got[i].durationMinutes, end - start) << c.name << " #" << i;
            EXPECT_TRUE(got[i].startTime.isUtc());
            const Change& source = c.changes[qMin<qsizetype>(i, c.changes.size() - 1)];
            // Intervals and changes are paired by position only when their counts agree; the
            // unsorted case makes three intervals from two changes and is passed over. With two
            // changes at one minute the counts agree only because the unknown interval makes up
            // for the dropped change, and neither side is a manual entry.
            if (got.size() == c.changes.size()) {
                EXPECT_EQ(got[i].manualEntry, source.cardOut && source.crew) << c.name << " #" << i;
            }
        }
    }
    // The hour before the first change is unknown and enters none of the four totals: 60 + 60 +
    // 1260 is 1380, an hour short of 1440.
    const ActivityTotals totals = activityTotals(activitiesFromChanges(
        day, dayChanges({changeWord({Act::driving, 60}), changeWord({Act::work, 120}), changeWord({Act::rest, 180})})));
    EXPECT_EQ(totals.driving, 60);
    EXPECT_EQ(totals.work, 60);
    EXPECT_EQ(totals.rest, 1260);
    EXPECT_EQ(totals.availability, 0);
}

// Both edges belong to the window: 1 January 2014 and 1 January 2025, each at 00:00:00, are
// inside, while one second before the first or after the second is outside.
TEST(CardDownload, recordDateWindowIncludesBothNewYears)
{
    const RecordDateWindow window = recordDateWindow(kTestNow);
    struct Case {
        QDateTime at;
        bool inside;
    };
    const Case cases[] = {
        {QDateTime(QDate(2014, 1, 1), QTime(0, 0), QTimeZone::utc()), true},
        {QDateTime(QDate(2013, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), false},
        {QDateTime(QDate(2013, 1, 1), QTime(0, 0), QTimeZone::utc()), false},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()), true},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1), QTimeZone::utc()), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.contains(c.at.toSecsSinceEpoch()), c.inside) << c.at.toString(Qt::ISODate).toStdString();
}

// Returns the days oldest first. The second argument of syntheticDay runs from 2 to 6 and starts
// again, and the third counts up from 100, so neighbouring days differ in more than their date.
QList<CardDay> daysFrom(QDate first, int count)
{
    QList<CardDay> days;
    for (int i = 0; i < count; ++i)
        days.append(syntheticDay(first.addDays(i), 2 + i % 5, quint16(100 + i)));
    return days;
}

// Each case places the oldest record at firstOffset of the area and lets the later ones follow,
// over the end if need be. The parser goes back from the newest, so its days come in the reverse
// order: with six days, got.days[0] is compared with days[5].
TEST(CardDownload, cyclicAreaIsWalkedBackFromTheNewestRecordAcrossItsEnd)
{
    const QDate first(2024, 5, 1);
    struct Case {
        const char* name;
        int days;
        qsizetype areaSize;
        qsizetype firstOffset;
    };
    // The offset against the size decides what the end cuts: with 190 and 185 only five bytes of
    // the oldest record fit before the end, so its header goes on at the start of the area.
    const Case cases[] = {
        {"no wrap", 5, 400, 0},
        {"wraps between records", 6, 240, 120},
        {"header split over the end", 6, 190, 185},
        {"changes split over the end", 7, 230, 100},
        {"28 days in a small area", 28, 900, 850},
        {"one day", 1, 100, 40},
    };
    for (const Case& c : cases) {
        const QList<CardDay> days = daysFrom(first, c.days);
        const QByteArray file = cardFile(CardHolder{}, cardActivityData(days, c.areaSize, c.firstOffset));
        const CardActivityRead got = parseCardActivityRecords(file, recordDateWindow(kTestNow));
        EXPECT_FALSE(got.damage) << c.name;
        ASSERT_EQ(got.days.size(), c.days) << c.name;
        for (int i = 0; i < c.days; ++i) {
            const CardDay& expected = days[c.days - 1 - i];
            EXPECT_EQ(got.days[i].date, utcDay(expected.day)) << c.name << " #" << i;
            EXPECT_EQ(got.days[i].distanceKm, double(expected.distanceKm)) << c.name << " #" << i;
            EXPECT_EQ(got.days[i].activities.size(), expected.changes.size()) << c.name << " #" << i;
        }
    }
}

TEST(CardDownload, theWalkEndsAtTheOldestRecord)
{
    // An overwritten record's bytes stand before the oldest one, and the oldest record's previous
    // length still names it: the walk ends at the oldest pointer all the same.
    const QList<CardDay> days = daysFrom(QDate(2024, 5, 1), 4);
    // The area begins after two 2-byte pointers, so area offset 60, where the oldest record
    // starts, is byte 4 + 60 of the data.
    QByteArray activity = cardActivityData(days, 300, 60);
    const QByteArray stale = cardDayRecord(syntheticDay(QDate(2024, 4, 1), 3, 7), 0);
    // Replacing exactly as many bytes as the stale record has keeps the length of the data, so the
    // other offsets stay valid. Its date, 1 April 2024, lies within the window, so the date check
    // alone would not turn it away.
    activity.replace(4 + 2, stale.size(), stale);
    // The oldest record's previous length is set to 58, high byte first: 60 - 58 = 2, the area
    // offset of the stale record.
    activity[4 + 60] = 0;
    activity[4 + 61] = 58;
    const CardActivityRead got = parseCardActivityRecords(cardFile(CardHolder{}, activity), recordDateWindow(kTestNow));
    EXPECT_FALSE(got.damage);
    ASSERT_EQ(got.days.size(), 4);
    EXPECT_EQ(got.days[0].date, utcDay(QDate(2024, 5, 4)));
    EXPECT_EQ(got.days[3].date, utcDay(QDate(2024, 5, 1)));
    // A fresh card: both pointers at the start and nothing written.
    const CardActivityRead fresh =
        parseCardActivityRecords(cardFile(CardHolder{}, cardActivityData({}, 300)), recordDateWindow(kTestNow));
    // An area with no record yet is an empty result, not damage.
    EXPECT_FALSE(fresh.damage);
    EXPECT_TRUE(fresh.days.isEmpty());
}

TEST(CardDownload, manualEntriesAreKeptAndMarked)
{
    // The changes split the day into manual rest from 0 to 300, manual work to 420, driving to 900
    // and unknown time to 1440.
    CardDay day{.day = QDate(2024, 5, 7), .distanceKm = 12,
        .changes = {manualEntry(Act::rest, 0), manualEntry(Act::work, 300), {Act::driving, 420},
            {.activity = Act::rest, .minute = 900, .cardOut = true}}};
    for (int generation : {1, 2}) {
        const ParseOutcome outcome =
            parseDddFile(cardFile(CardHolder{}, cardActivityData({day}, 200, 30), {}, generation), u"c.ddd"_qs, kTestNow);
        ASSERT_TRUE(outcome.file) << generation;
        ASSERT_EQ(outcome.file->dailyRecords.size(), 1) << generation;
        const TachoDailyRecord& got = outcome.file->dailyRecords[0];
        ASSERT_EQ(got.activities.size(), 4) << generation;
        EXPECT_EQ(got.activities[0].type, TachoActivityType::rest);
        EXPECT_TRUE(got.activities[0].manualEntry);
        // cardInserted stays false for a manual entry. In the stored form, driverPeriodsFromStored
        // is what counts such an entry as made with the card.
        EXPECT_FALSE(got.activities[0].cardInserted);
        EXPECT_EQ(got.activities[0].crewStatus, 0) << "the bit tells known from unknown, not crew";
        EXPECT_EQ(got.activities[1].type, TachoActivityType::work);
        EXPECT_TRUE(got.activities[1].manualEntry);
        EXPECT_FALSE(got.activities[2].manualEntry);
        // With the card out and the crew bit clear, the activity in the word does not count: it
        // says rest, and the interval is unknown.
        EXPECT_EQ(got.activities[3].type, TachoActivityType::unknown);
        EXPECT_FALSE(got.activities[3].manualEntry);
        EXPECT_EQ(got.totalWorkMinutes, 120);
        // The 540 minutes from 900 on are unknown and must not be added to the rest, which would
        // then be 840.
        EXPECT_EQ(got.totalRestMinutes, 300);
        EXPECT_EQ(got.totalDrivingMinutes, 480);
    }
}

TEST(CardDownload, vehiclesUsedOfBothGenerationsAndTheDaysTheyCover)
{
    const auto at = [](QDate day, int hour) { return QDateTime(day, QTime(hour, 0), QTimeZone::utc()); };
    const QList<CardVehicle> vehicles = {
        {.odometerBegin = 100200, .odometerEnd = 100650, .firstUse = at(QDate(2024, 5, 1), 6),
            .lastUse = at(QDate(2024, 5, 2), 18), .nation = 0x07, .registration = "CB1234AB",
            .vin = "WMA06XZZ7CP012345"},
        {.odometerBegin = 55000, .odometerEnd = 55400, .firstUse = at(QDate(2024, 5, 3), 7),
            .lastUse = at(QDate(2024, 5, 3), 19), .nation = 0x0D, .registration = "M AB 123", .vin = "YS2R4X20005399401"},
    };
    for (int generation : {1, 2}) {
        const QByteArray file = cardFile(CardHolder{}, cardActivityData(daysFrom(QDate(2024, 5, 1), 4), 400, 10),
            cardVehiclesUsedData(vehicles, 5, generation), generation);
        const ParseOutcome outcome = parseDddFile(file, u"c.ddd"_qs, kTestNow);
        ASSERT_TRUE(outcome.file) << generation;
        const TachoFile& got = *outcome.file;
        EXPECT_FALSE(got.damagedPart) << generation;
        ASSERT_EQ(got.vehicleUsages.size(), 2) << generation;
        const TachoVehicleUsage& newest = got.vehicleUsages[0];
        EXPECT_EQ(newest.vehicleRegistration, u"M AB 123"_qs);
        EXPECT_EQ(newest.vehicleCountry, u"DE"_qs);
        EXPECT_EQ(newest.startOdometer, 55000);
        EXPECT_EQ(newest.endOdometer, 55400);
        EXPECT_EQ(newest.startTime, Instant::fromUtcMicros(at(QDate(2024, 5, 3), 7).toMSecsSinceEpoch() * 1000));
        // Only the second-generation record carries the VIN, so the same vehicle read from a
        // first-generation file has none.
        EXPECT_EQ(newest.vin, generation == 2 ? std::optional<QString>(u"YS2R4X20005399401"_qs) : std::nullopt);
        EXPECT_EQ(got.vehicleUsages[1].vehicleCountry, u"BG"_qs);
        ASSERT_EQ(got.dailyRecords.size(), 4);
        // Newest first: 4 May (no vehicle), 3 May, 2 May, 1 May.
        EXPECT_TRUE(got.dailyRecords[0].vehicleRegistrations.isEmpty());
        EXPECT_EQ(got.dailyRecords[1].vehicleRegistrations, QList<QString>{u"M AB 123"_qs});
        // A usage covers each UTC day it touches: first use on 1 May at 06:00 and last use on 2
        // May at 18:00 give the vehicle to both days.
        EXPECT_EQ(got.dailyRecords[2].vehicleRegistrations, QList<QString>{u"CB1234AB"_qs});
        EXPECT_EQ(got.dailyRecords[3].vehicleRegistrations, QList<QString>{u"CB1234AB"_qs});
    }
    // A file whose size is no whole number of records, or whose pointer lies past them, is damaged.
    QByteArray ragged = cardVehiclesUsedData(vehicles, 3);
    ragged.chop(5);
    QByteArray pointer = cardVehiclesUsedData(vehicles, 3, 1, 3);
    for (const QByteArray& data : {ragged, pointer}) {
        const ParseOutcome outcome = parseDddFile(
            cardFile(CardHolder{}, cardActivityData(daysFrom(QDate(2024, 5, 1), 2), 200), data), u"c.ddd"_qs, kTestNow);
        ASSERT_TRUE(outcome.file);
        // Damage in the vehicle data is named in damagedPart, while the daily records, read from
        // their own block, are kept.
        EXPECT_EQ(outcome.file->damagedPart, u"vehicles_used"_qs);
        EXPECT_EQ(outcome.file->dailyRecords.size(), 2);
    }
}

TEST(CardDownload, holderIdentityComesFromTheIdentificationFile)
{
    // Only the names and the nation are set. The card number, authority and dates expected below
    // come from the defaults of CardHolder, so a change to those breaks this test.
    CardHolder holder;
    holder.surname = "M\xDCLLER";
    holder.firstNames = "ANNA MARIA";
    holder.nation = 0x0D;
    const QByteArray file = cardFile(holder, cardActivityData(daysFrom(QDate(2024, 5, 1), 2), 200));
    const std::optional<CardIdentity> got = parseDriverIdentification(file, u"driver.ddd"_qs);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->driver.cardNumber, u"0000000123456700"_qs);
    // 0xDC is Ü in Latin-1. Names in capitals keep a capital only at the start of each word, so
    // ANNA MARIA becomes Anna Maria.
    EXPECT_EQ(got->driver.lastName, u"M\u00fcller"_qs);
    EXPECT_EQ(got->driver.firstName, u"Anna Maria"_qs);
    EXPECT_EQ(got->driver.countryCode, u"DE"_qs);
    EXPECT_EQ(got->driver.issuingAuthority, u"IA AA"_qs);
    EXPECT_EQ(got->validFrom, utcDay(QDate(2022, 3, 1)));
    EXPECT_EQ(got->validTo, utcDay(QDate(2027, 2, 28)));

    CardHolder cyrillic;
    // The code page has to reach the decoding of the name: read as Latin-1, the same bytes would
    // give ¿ÕâàÞÒ.
    cyrillic.codePage = 5;
    cyrillic.surname = "\xBF\xD5\xE2\xE0\xDE\xD2";  // Петров in ISO 8859-5
    cyrillic.cardNumber = "BG12345678901234";
    const std::optional<CardIdentity> bg = parseDriverIdentification(cardFile(cyrillic, {}), {});
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->driver.lastName, u"\u041f\u0435\u0442\u0440\u043e\u0432"_qs);
    EXPECT_EQ(bg->driver.cardNumber, u"BG12345678901234"_qs);
    EXPECT_EQ(bg->driver.countryCode, u"BG"_qs);
}

TEST(CardDownload, withoutTheLayoutTheTextAndFileNameRulesApply)
{
    // An identification file too short for its layout: the number and names stand as text.
    const QByteArray text = " 0000000987654300 DOE JOHN extra Avtomobilna administratsiya ";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString fileName;
        std::optional<QString> first;
        std::optional<QString> last;
        QString country;
    };
    // The text puts the surname first, so DOE JOHN gives the first name John, while the file name
    // puts the first name before the surname: Alpha, then Bravo. XX is the result when neither the
    // text nor the file name yields a country.
    const Case cases[] = {
        {"names near the identification tag", cardBlock(0x0520, text), u"x.ddd"_qs, u"John"_qs, u"Doe"_qs, u"XX"_qs},
        {"names from the file name", cardBlock(0x0520, " 0000000987654300 "), u"BG_X_Alpha_Bravo_20240102.ddd"_qs,
            u"Alpha"_qs, u"Bravo"_qs, u"BG"_qs},
        {"unknown file-name country not taken", cardBlock(0x0520, " 0000000987654300 "), u"driver.ddd"_qs,
            std::nullopt, std::nullopt, u"XX"_qs},
        {"country found in the text", cardBlock(0x0520, " 0000000987654300 xxRO "), u"driver.ddd"_qs, std::nullopt,
            std::nullopt, u"RO"_qs},
        {"number by the sliding window", QByteArray("\x01\x02", 2) + "0000000987654300" + "\x03", {}, std::nullopt,
            std::nullopt, u"XX"_qs},
    };
    for (const Case& c : cases) {
        const std::optional<CardIdentity> got = parseDriverIdentification(c.bytes, c.fileName);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->driver.cardNumber, u"0000000987654300"_qs) << c.name;
        EXPECT_EQ(got->driver.firstName, c.first) << c.name;
        EXPECT_EQ(got->driver.lastName, c.last) << c.name;
        EXPECT_EQ(got->driver.countryCode, c.country) << c.name;
    }
    EXPECT_EQ(parseDriverIdentification(cardBlock(0x0520, text), {})->driver.issuingAuthority,
        u"IA \"Avtomobilna administratsiya\""_qs);
    // Without a card number there is no identity at all, and a long run of letters is not taken
    // for a number.
    EXPECT_FALSE(parseDriverIdentification(QByteArray(300, 'A'), u"a.ddd"_qs));
}

TEST(CardDownload, wholeCardFileParsesToUtcDaysNewestFirst)
{
    const QList<CardDay> days = daysFrom(QDate(2024, 3, 28), 6);  // across the spring clock change
    // The oldest record starts 40 bytes before the end of the 320-byte area, so the whole-file
    // path also meets records that wrap.
    const QByteArray file = cardFile(CardHolder{}, cardActivityData(days, 320, 280));
    const ParseOutcome outcome = parseDddFile(file, u"card export 2024.DDD"_qs, kTestNow);
    ASSERT_TRUE(outcome.file);
    const TachoFile& parsed = *outcome.file;
    EXPECT_EQ(parsed.importedAt, kTestNow);
    EXPECT_EQ(parsed.driver.lastName, u"Petrov"_qs);
    ASSERT_EQ(parsed.dailyRecords.size(), 6);
    EXPECT_EQ(tachoDateKey(parsed.dailyRecords.first().date), u"2024-04-02"_qs);
    EXPECT_EQ(tachoDateKey(parsed.dailyRecords.last().date), u"2024-03-28"_qs);
    for (const TachoDailyRecord& day : parsed.dailyRecords) {
        ASSERT_FALSE(day.activities.isEmpty());
        // Each day is filled up to 24:00 UTC, 31 March too, although the local day has only 23
        // hours in much of Europe.
        EXPECT_EQ(day.activities.last().endTime, day.date.addSecs(86400)) << tachoDateKey(day.date).toStdString();
    }
    EXPECT_EQ(parsed.cardValidTo, utcDay(QDate(2027, 2, 28)));
}

TEST(CardDownload, fileModelRules)
{
    EXPECT_EQ(tachoDateKey(utcDay(QDate(2024, 3, 5), 1439)), u"2024-03-05"_qs);
    // The year is padded to four digits, which keeps the keys in date order when they are sorted
    // as text.
    EXPECT_EQ(tachoDateKey(utcDay(QDate(987, 1, 2))), u"0987-01-02"_qs);
    // One step before the epoch belongs to the day before; a division that rounds toward zero
    // would give 1 January 1970.
    EXPECT_EQ(tachoUtcDayOf(-1), utcDay(QDate(1969, 12, 31)));
    // Only the last extension goes: the dot in card.v2 stays, and the one in the directory has no
    // effect.
    EXPECT_EQ(tachoFileBaseName(u"/a/b.c/card.v2.ddd"_qs), u"card.v2"_qs);
    EXPECT_EQ(tachoFileBaseName(u".ddd"_qs), u".ddd"_qs);
}

} // namespace
} // namespace quorvane::tacho
