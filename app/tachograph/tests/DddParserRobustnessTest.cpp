// Malformed downloads: every input gives a file or a typed error, within a bounded time; a file
// whose structure does not add up is marked damaged and holds only days read whole. Cut at every
// length, wrong tags, appendix bytes and lengths, pointers past the area, records that do not
// match their neighbours, floods of the service byte, and a seeded mutation run over whole files
// (run under the sanitizers, this finds reads past the data).

#include "tachograph/parse/DddParser.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvane::tacho {
namespace {

using namespace testing;

const QList<Change> kDay = {{Act::rest, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1380}};

QList<CardDay> seedDays()
{
    QList<CardDay> days;
    for (int i = 0; i < 6; ++i)
        days.append(syntheticDay(QDate(2024, 5, 1).addDays(i), 3 + i, quint16(50 + i)));
    return days;
}

QByteArray cardSeed()
{
    return cardFile(CardHolder{}, cardActivityData(seedDays(), 200, 150));
}

QByteArray vuSeed()
{
    return vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2024, 5, 1), 1000, kDay})
           + vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB") + vuGen2Activities({QDate(2024, 5, 2), 1200, kDay});
}

// A file, or an error whose offset lies within the data.
void expectFileOrTypedError(const QByteArray& bytes, const char* what)
{
    const ParseOutcome outcome = parseDddFile(bytes, u"x.ddd"_qs, kTestNow);
    ASSERT_NE(outcome.file.has_value(), outcome.error.has_value()) << what;
    if (outcome.error) {
        EXPECT_GE(outcome.error->offset, 0) << what;
        EXPECT_LE(outcome.error->offset, qMax<qsizetype>(bytes.size(), kMaxDownloadBytes)) << what;
    }
}

TEST(DddParserRobustness, everyTruncationGivesAFileOrAnError)
{
    for (const QByteArray& seed : {cardSeed(), vuSeed()}) {
        for (qsizetype length = 0; length <= seed.size(); ++length)
            expectFileOrTypedError(seed.left(length), "truncated");
    }
    const ParseOutcome empty = parseDddFile({}, u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->cause, ParseCause::emptyFile);
    const ParseOutcome large = parseDddFile(QByteArray(kMaxDownloadBytes + 1, '\0'), u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(large.error);
    EXPECT_EQ(large.error->cause, ParseCause::tooLarge);
}

TEST(DddParserRobustness, wrongTagsAndExtremeLengths)
{
    QByteArray zeroLength = cardBlock(0x0520, {}) + cardBlock(0x0504, {});
    QByteArray hugeLength;
    putU16(hugeLength, 0x0504);
    putU8(hugeLength, 0);
    putU16(hugeLength, 0xFFFF);
    hugeLength += QByteArray(100, '\x01');
    QByteArray wrongTag = cardSeed();
    wrongTag[0] = '\x7F';  // the chain breaks at its first block
    // Without wrapping, so that the forward walk can find every day once the pointers fail.
    QByteArray areaPointers = cardFile(CardHolder{}, cardActivityData(seedDays(), 400, 0));
    const qsizetype activityAt = areaPointers.indexOf(QByteArray("\x05\x04\x00", 3));
    areaPointers[activityAt + 5 + 2] = '\xFF';  // newest-record pointer past the area
    areaPointers[activityAt + 5 + 3] = '\xFF';
    for (const QByteArray& bytes : {zeroLength, hugeLength, wrongTag, areaPointers})
        expectFileOrTypedError(bytes, "malformed");

    const ParseOutcome noNumber = parseDddFile(zeroLength, u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(noNumber.error);
    EXPECT_EQ(noNumber.error->cause, ParseCause::noCardNumber);
    EXPECT_EQ(noNumber.error->offset, 5);  // the identification file's data
    EXPECT_EQ(parseErrorText(*noNumber.error), u"no card number at byte 5"_qs);
    // The pointer does not check out: no day is guessed from the bytes.
    const ParseOutcome walked = parseDddFile(areaPointers, u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(walked.file);
    EXPECT_TRUE(walked.file->dailyRecords.isEmpty());
    EXPECT_EQ(walked.file->damagedPart, u"driver_activity"_qs);
}

// Every day of a damaged read is a day of the whole file, as the whole file has it.
void expectOnlyWholeDays(const TachoFile& damaged, const TachoFile& whole, const std::string& what)
{
    for (const TachoDailyRecord& day : damaged.dailyRecords) {
        const auto same = std::find_if(whole.dailyRecords.cbegin(), whole.dailyRecords.cend(),
            [&](const TachoDailyRecord& w) { return w.date == day.date; });
        ASSERT_NE(same, whole.dailyRecords.cend()) << what << ": a day the file does not hold";
        // The day's vehicles come from another file, which the damage may have taken.
        TachoDailyRecord own = day;
        TachoDailyRecord expected = *same;
        own.vehicleRegistrations.clear();
        expected.vehicleRegistrations.clear();
        EXPECT_EQ(own, expected) << what << ": a day not read whole";
    }
}

// A damaged read is a clear error or a file marked damaged with only whole days; never a whole file.
void expectDamaged(const QByteArray& bytes, const TachoFile& whole, const std::string& what)
{
    const ParseOutcome outcome = parseDddFile(bytes, u"x.ddd"_qs, kTestNow);
    ASSERT_NE(outcome.file.has_value(), outcome.error.has_value()) << what;
    if (!outcome.file)
        return;
    EXPECT_TRUE(outcome.file->damagedPart) << what << ": read as a whole file";
    expectOnlyWholeDays(*outcome.file, whole, what);
}

struct CardSeed {
    QByteArray bytes;
    qsizetype activityAt = 0;  // the activity block's header
    QList<qsizetype> blockStarts;
};

CardSeed cardSeedOf(int generation)
{
    QList<CardVehicle> vehicles = {{.odometerBegin = 1, .odometerEnd = 90,
        .firstUse = QDateTime(QDate(2024, 5, 1), QTime(6, 0), QTimeZone::utc()),
        .lastUse = QDateTime(QDate(2024, 5, 4), QTime(6, 0), QTimeZone::utc()), .registration = "CB1234AB",
        .vin = "WMA06XZZ7CP012345"}};
    QList<CardDay> days = seedDays();
    days[2].changes.append(manualEntry(Act::work, 1430));
    CardSeed seed{.bytes = cardFile(CardHolder{}, cardActivityData(days, 200, 150),
        cardVehiclesUsedData(vehicles, 4, generation), generation), .activityAt = 0, .blockStarts = {}};
    qsizetype pos = 0;
    while (auto block = readCardBlock(seed.bytes, pos)) {
        seed.blockStarts.append(block->dataOffset - 5);
        if (block->tag == kCardActivityTag && seed.activityAt == 0)
            seed.activityAt = block->dataOffset - 5;
    }
    return seed;
}

TEST(DddParserRobustness, damagedCardFilesAreNeverWholeFiles)
{
    for (int generation : {1, 2}) {
        const CardSeed seed = cardSeedOf(generation);
        const ParseOutcome intact = parseDddFile(seed.bytes, u"x.ddd"_qs, kTestNow);
        ASSERT_TRUE(intact.file);
        ASSERT_FALSE(intact.file->damagedPart) << generation;
        ASSERT_EQ(intact.file->dailyRecords.size(), 6);
        const TachoFile& whole = *intact.file;
        const std::string gen = "generation " + std::to_string(generation) + ": ";

        // Cut at every byte: at each block's start, inside its header, inside its data.
        for (qsizetype length = 1; length < seed.bytes.size(); ++length)
            expectDamaged(seed.bytes.left(length), whole, gen + "cut at " + std::to_string(length));
        for (qsizetype start : seed.blockStarts) {
            if (start == 0)
                continue;
            const ParseOutcome cut = parseDddFile(seed.bytes.left(start), u"x.ddd"_qs, kTestNow);
            ASSERT_NE(cut.file.has_value(), cut.error.has_value());
            if (cut.file) {
                EXPECT_TRUE(cut.file->damagedPart) << gen << "cut at the block at " << start;
            }
        }

        const qsizetype data = seed.activityAt + 5;
        const qsizetype area = data + 4;
        const quint16 newest = quint16((quint8(seed.bytes[data + 2]) << 8) | quint8(seed.bytes[data + 3]));
        const auto withU16 = [&](qsizetype at, quint16 value) {
            QByteArray bytes = seed.bytes;
            bytes[at] = char(value >> 8);
            bytes[at + 1] = char(value & 0xFF);
            return bytes;
        };
        const auto areaAt = [](qsizetype r) { return r % 200; };
        struct Variant {
            std::string name;
            QByteArray bytes;
            qsizetype daysKept;
        };
        const quint16 newestLength = quint16((quint8(seed.bytes[area + areaAt(newest + 2)]) << 8)
                                             | quint8(seed.bytes[area + areaAt(newest + 3)]));
        QByteArray unknownTag = seed.bytes;
        unknownTag[seed.blockStarts[1]] = '\x7E';
        QByteArray badAppendix = seed.bytes;
        badAppendix[seed.activityAt + 2] = '\x09';
        const std::vector<Variant> variants = {
            {"activity length past the end", withU16(seed.activityAt + 3, 0xFFF0), -1},
            {"activity length too short", withU16(seed.activityAt + 3, 150), -1},
            {"activity length too long by two", withU16(seed.activityAt + 3, 206), -1},
            {"newest pointer past the area", withU16(data + 2, 200), 0},
            {"oldest pointer past the area", withU16(data, 0x7000), 0},
            {"newest record longer than the area holds", withU16(area + areaAt(newest + 2), 400), 0},
            {"newest record's length not even", withU16(area + areaAt(newest + 2), newestLength + 1), 0},
            {"newest record's previous length past the oldest", withU16(area + areaAt(newest), 190), 1},
            {"previous length does not match the record", withU16(area + areaAt(newest), newestLength + 4), 1},
            {"presence counter not BCD", withU16(area + areaAt(newest + 8), 0x00AF), 0},
            {"record date outside the window", withU16(area + areaAt(newest + 4), 0x0100), 0},
            {"unknown tag", unknownTag, -1},
            {"unknown appendix", badAppendix, -1},
        };
        for (const Variant& v : variants) {
            expectDamaged(v.bytes, whole, gen + v.name);
            const ParseOutcome outcome = parseDddFile(v.bytes, u"x.ddd"_qs, kTestNow);
            if (outcome.file && v.daysKept >= 0) {
                EXPECT_EQ(outcome.file->damagedPart, u"driver_activity"_qs) << gen << v.name;
                EXPECT_EQ(outcome.file->dailyRecords.size(), v.daysKept) << gen << v.name;
            }
        }
    }
}

TEST(DddParserRobustness, aDayAfterItsSuccessorIsDamage)
{
    // Days written out of order: the walk back meets a later date than the one it came from.
    QList<CardDay> days = seedDays();
    std::swap(days[3].day, days[4].day);
    const ParseOutcome outcome =
        parseDddFile(cardFile(CardHolder{}, cardActivityData(days, 300, 20)), u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(outcome.file);
    EXPECT_EQ(outcome.file->damagedPart, u"driver_activity"_qs);
    ASSERT_EQ(outcome.file->dailyRecords.size(), 2);
    EXPECT_EQ(outcome.file->dailyRecords[0].date, utcDay(QDate(2024, 5, 6)));
}

TEST(DddParserRobustness, truncatedVehicleUnitFilesAreNeverWholeFiles)
{
    const QByteArray seed = vuSeed();
    const ParseOutcome intact = parseDddFile(seed, u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(intact.file);
    ASSERT_FALSE(intact.file->damagedPart);
    ASSERT_EQ(intact.file->dailyRecords.size(), 2);
    // A unit's download is as many transfers as were asked for: one cut between two transfers is a
    // shorter download, whole. Every other cut is damage.
    const QList<qsizetype> transferEnds = {623, 937, 1050};
    for (qsizetype length = 1; length < seed.size(); ++length) {
        if (!transferEnds.contains(length))
            expectDamaged(seed.left(length), *intact.file, "cut at " + std::to_string(length));
    }
    for (qsizetype end : transferEnds)
        EXPECT_FALSE(parseDddFile(seed.left(end), u"x.ddd"_qs, kTestNow).file->damagedPart) << end;
}

TEST(DddParserRobustness, serviceByteFloodsStayLinear)
{
    // 4 MiB each: a quadratic scan would take minutes.
    const qsizetype size = 4 * 1024 * 1024;
    QByteArray activities;
    QByteArray headers;
    const QByteArray header("\x76\x22\x06\x00\x04\x00\x01\x66\x32\x00\x00", 11);
    while (activities.size() < size) {
        activities += QByteArray("\x76\x22", 2);
        headers += header;
    }
    QByteArray overview;
    while (overview.size() < size)
        overview += QByteArray("\x76\x21\x0A\x00\x01\x00\x01", 7);
    for (const QByteArray& bytes : {QByteArray(size, '\x76'), activities, headers, overview}) {
        QElapsedTimer timer;
        timer.start();
        expectFileOrTypedError(bytes, "flood");
        EXPECT_LT(timer.elapsed(), 20000);
    }
}

TEST(DddParserRobustness, seededMutationsNeverCrash)
{
    QRandomGenerator random(91);
    const QList<QByteArray> seeds = {cardSeed(), vuSeed()};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = seeds[round % seeds.size()];
        const int mutations = 1 + int(random.bounded(8));
        for (int m = 0; m < mutations; ++m) {
            const qsizetype at = random.bounded(bytes.size());
            switch (random.bounded(5)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes[at] = char(0xFF); bytes[qMin(at + 1, bytes.size() - 1)] = char(0xFF); break;
            case 2: bytes[at] = 0; break;
            case 3: bytes.truncate(at + 1); break;
            default: bytes.insert(at, bytes.mid(random.bounded(bytes.size()), 1 + random.bounded(40))); break;
            }
        }
        expectFileOrTypedError(bytes, "mutated");
    }
}

} // namespace
} // namespace quorvane::tacho
