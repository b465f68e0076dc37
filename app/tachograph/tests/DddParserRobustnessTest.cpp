// Malformed downloads: every input gives a file or a typed error, within a bounded time. Cut at
// every length, wrong tags, lengths 0 and 0xFFFF, floods of the service byte, and a seeded
// mutation run over whole files (run under the sanitizers, this finds reads past the data).

#include "tachograph/parse/DddParser.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimeZone>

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
    // The layout failed, the forward walk still finds the days.
    const ParseOutcome walked = parseDddFile(areaPointers, u"x.ddd"_qs, kTestNow);
    ASSERT_TRUE(walked.file);
    EXPECT_EQ(walked.file->dailyRecords.size(), 6);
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
