// Driver-card downloads: change words, the intervals of a day, the record date window, the cyclic
// area walked from its newest record (wrapping), the fallback walks, and the holder's identity
// read from the identification file or, without it, from the text and the file name.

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
        EXPECT_EQ(change.minute, c.minute) << c.word;
    }
    EXPECT_TRUE(isFillerChangeWord(0x0000));
    EXPECT_TRUE(isFillerChangeWord(0xFFFF));
}

TEST(CardDownload, dayIntervalsFollowTheSortedChanges)
{
    const QDate date(2024, 3, 31);  // a clock-change day in Europe: UTC days are not affected
    const Instant day = utcDay(date);
    struct Case {
        const char* name;
        QList<Change> changes;
        QList<std::tuple<TachoActivityType, int, int>> expected;  // type, start minute, end minute
    };
    const Case cases[] = {
        {"rest all day", {{Act::rest, 0}}, {{TachoActivityType::rest, 0, 1440}}},
        {"unknown before the first change, one of two at a minute",
            {{Act::driving, 360}, {Act::rest, 360}},
            {{TachoActivityType::unknown, 0, 360}, {TachoActivityType::rest, 360, 1440}}},
        {"minute beyond the day dropped", {{Act::work, 0}, {Act::driving, 1500}},
            {{TachoActivityType::work, 0, 1440}}},
        {"card out is unknown", {{Act::driving, 0}, {.activity = Act::rest, .minute = 600, .cardOut = true}},
            {{TachoActivityType::driving, 0, 600}, {TachoActivityType::unknown, 600, 1440}}},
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
        }
    }
    const ActivityTotals totals = activityTotals(activitiesFromChanges(
        day, dayChanges({changeWord({Act::driving, 60}), changeWord({Act::work, 120}), changeWord({Act::rest, 180})})));
    EXPECT_EQ(totals.driving, 60);
    EXPECT_EQ(totals.work, 60);
    EXPECT_EQ(totals.rest, 1260);
    EXPECT_EQ(totals.availability, 0);
}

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

QList<CardDay> daysFrom(QDate first, int count)
{
    QList<CardDay> days;
    for (int i = 0; i < count; ++i)
        days.append(syntheticDay(first.addDays(i), 2 + i % 5, quint16(100 + i)));
    return days;
}

TEST(CardDownload, cyclicAreaIsWalkedBackFromTheNewestRecordAcrossItsEnd)
{
    const QDate first(2024, 5, 1);
    struct Case {
        const char* name;
        int days;
        qsizetype areaSize;
        qsizetype firstOffset;
    };
    const Case cases[] = {
        {"no wrap", 5, 400, 0},
        {"wraps between records", 6, 240, 120},
        {"header split over the end", 6, 190, 185},
        {"changes split over the end", 7, 230, 100},
        {"28 days in a small area", 28, 900, 850},
    };
    for (const Case& c : cases) {
        const QList<CardDay> days = daysFrom(first, c.days);
        const QByteArray file = cardFile(CardHolder{}, cardActivityData(days, c.areaSize, c.firstOffset));
        const QList<TachoDailyRecord> got = parseCardActivityRecords(file, recordDateWindow(kTestNow));
        ASSERT_EQ(got.size(), c.days) << c.name;
        for (int i = 0; i < c.days; ++i) {
            const CardDay& expected = days[c.days - 1 - i];
            EXPECT_EQ(got[i].date, utcDay(expected.day)) << c.name << " #" << i;
            EXPECT_EQ(got[i].distanceKm, double(expected.distanceKm)) << c.name << " #" << i;
            EXPECT_EQ(got[i].activities.size(), expected.changes.size()) << c.name << " #" << i;
        }
    }
}

TEST(CardDownload, walkStopsAtTheOldestRecordAndSkipsEmptyDays)
{
    // Stale bytes of an overwritten record stand before the oldest one: the walk ends at the oldest.
    QList<CardDay> days = daysFrom(QDate(2024, 5, 1), 4);
    days[1].changes.clear();  // a record without changes gives no day in the walk
    QByteArray activity = cardActivityData(days, 300, 60);
    const QByteArray stale = cardDayRecord(syntheticDay(QDate(2024, 4, 1), 3, 7), 0);
    activity.replace(4 + 2, stale.size(), stale);
    activity[4 + 60] = 0;
    activity[4 + 61] = 58;  // the oldest record's "previous length" points at the stale bytes
    const QList<TachoDailyRecord> got = parseCardActivityRecords(cardFile(CardHolder{}, activity), recordDateWindow(kTestNow));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].date, utcDay(QDate(2024, 5, 4)));
    EXPECT_EQ(got[2].date, utcDay(QDate(2024, 5, 1)));
}

TEST(CardDownload, forwardWalkTakesOverWhenThePointerDoesNotCheckOut)
{
    struct Case {
        const char* name;
        qsizetype missesBefore;  // unreadable 2-byte positions before the records
        int expectedDays;
    };
    const Case cases[] = {
        {"records straight after the pointers", 0, 3},
        {"31 misses crossed", 31, 3},
    };
    for (const Case& c : cases) {
        QByteArray data;
        putU16(data, 0);
        putU16(data, 0xFFF0);  // no record there
        for (qsizetype i = 0; i < c.missesBefore; ++i)
            putU16(data, 0x0101);
        const QList<CardDay> days = daysFrom(QDate(2024, 5, 1), 3);
        quint16 previous = 0;
        for (const CardDay& day : days) {
            const QByteArray record = cardDayRecord(day, previous);
            data += record;
            previous = quint16(record.size());
        }
        data += QByteArray(40, '\0');
        const QList<TachoDailyRecord> got =
            parseCardActivityRecords(cardBlock(0x0504, data), recordDateWindow(kTestNow));
        EXPECT_EQ(got.size(), c.expectedDays) << c.name;
        if (!got.isEmpty()) {
            EXPECT_EQ(got.first().date, utcDay(QDate(2024, 5, 1))) << c.name << ": area order";
        }
    }
    // A record without changes becomes a day of rest with its distance in the forward walk.
    QByteArray data;
    putU16(data, 0);
    putU16(data, 0xFFF0);
    data += cardDayRecord(CardDay{.day = QDate(2024, 5, 9), .distanceKm = 42}, 0);
    const QList<TachoDailyRecord> rest = parseCardActivityRecords(cardBlock(0x0504, data), recordDateWindow(kTestNow));
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(rest[0].totalRestMinutes, 1440);
    EXPECT_EQ(rest[0].distanceKm, 42.0);
}

TEST(CardDownload, holderIdentityComesFromTheIdentificationFile)
{
    CardHolder holder;
    holder.surname = "M\xDCLLER";
    holder.firstNames = "ANNA MARIA";
    holder.nation = 0x0D;
    const QByteArray file = cardFile(holder, cardActivityData(daysFrom(QDate(2024, 5, 1), 2), 200));
    const std::optional<CardIdentity> got = parseDriverIdentification(file, u"driver.ddd"_qs);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->driver.cardNumber, u"0000000123456700"_qs);
    EXPECT_EQ(got->driver.lastName, u"M\u00fcller"_qs);
    EXPECT_EQ(got->driver.firstName, u"Anna Maria"_qs);
    EXPECT_EQ(got->driver.countryCode, u"DE"_qs);
    EXPECT_EQ(got->driver.issuingAuthority, u"IA AA"_qs);
    EXPECT_EQ(got->validFrom, utcDay(QDate(2022, 3, 1)));
    EXPECT_EQ(got->validTo, utcDay(QDate(2027, 2, 28)));

    CardHolder cyrillic;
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
    EXPECT_FALSE(parseDriverIdentification(QByteArray(300, 'A'), u"a.ddd"_qs));
}

TEST(CardDownload, wholeCardFileParsesToUtcDaysNewestFirst)
{
    const QList<CardDay> days = daysFrom(QDate(2024, 3, 28), 6);  // across the spring clock change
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
        EXPECT_EQ(day.activities.last().endTime, day.date.addSecs(86400)) << tachoDateKey(day.date).toStdString();
    }
    EXPECT_EQ(parsed.cardValidTo, utcDay(QDate(2027, 2, 28)));
}

TEST(CardDownload, fileModelRules)
{
    EXPECT_EQ(tachoDateKey(utcDay(QDate(2024, 3, 5), 1439)), u"2024-03-05"_qs);
    EXPECT_EQ(tachoDateKey(utcDay(QDate(987, 1, 2))), u"0987-01-02"_qs);
    EXPECT_EQ(tachoUtcDayOf(-1), utcDay(QDate(1969, 12, 31)));
    EXPECT_EQ(tachoFileBaseName(u"/a/b.c/card.v2.ddd"_qs), u"card.v2"_qs);
    EXPECT_EQ(tachoFileBaseName(u".ddd"_qs), u".ddd"_qs);
}

} // namespace
} // namespace quorvane::tacho
