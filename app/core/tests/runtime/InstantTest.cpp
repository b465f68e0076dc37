/*
 * Pins down how Instant reads and writes ISO-style texts, to the microsecond and with its UTC or
 * local flag. Tables of fixed texts set the accepted shapes and the expected counts since the
 * epoch. A large product of text pieces then holds the two public parsers, parseIso for QString
 * and parseIsoUtf8 for UTF-8 bytes, to the pattern-based parser in detail. The last tests go the
 * other way, from microseconds to text, and compare the result with a second reading or with Qt's
 * calendar. The describe helper reduces a parse result to one string, so that a refusal, the count
 * and the flag are compared in a single check.
 */
#include "core/runtime/Instant.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using quorvane::Instant;

// An offset is subtracted to reach UTC: 10:11:12.5+02:00 becomes 08:11:12.500000Z. The wire form
// writes six fraction digits whatever the input had, and a date alone counts as midnight UTC.
TEST(Instant, ParsesBackendFormsAndKeepsMicroseconds)
{
    struct Case {
        const char* text;
        const char* isoUtc;
        bool utc;
    } cases[] = {
        {"2025-03-01T08:11:12.123456+00:00", "2025-03-01T08:11:12.123456Z", true},
        {"2025-03-01 08:11:12.123456+00", "2025-03-01T08:11:12.123456Z", true},
        {"2025-03-01T10:11:12.5+02:00", "2025-03-01T08:11:12.500000Z", true},
        {"2025-03-01T08:11:12Z", "2025-03-01T08:11:12.000000Z", true},
        {"2025-03-01", "2025-03-01T00:00:00.000000Z", true},
        {"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z", true},
    };
    // The ASSERT guards the dereferences after it, because reading an empty optional is undefined.
    for (const auto& c : cases) {
        const auto parsed = Instant::parseIso(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toIsoUtc(), QString::fromUtf8(c.isoUtc)) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
    // A text of the right shape is still refused when the calendar has no such month or day, as
    // with month 13 or 30 February.
    for (const char* bad : {"", "2025-13-01", "yesterday", "2025-02-30T00:00:00Z"})
        EXPECT_FALSE(Instant::parseIso(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Instant, TextFormAndEqualityFollowTheUtcFlag)
{
    const auto utc = *Instant::parseIso(u"2024-05-06T07:08:09Z");
    // The text form shortens a fraction without microseconds to three digits, .000, and writes six
    // otherwise, .123456. The Z appears only on a UTC instant.
    EXPECT_EQ(utc.toTextForm(), QStringLiteral("2024-05-06 07:08:09.000Z"));
    EXPECT_EQ(utc.addMicros(123456).toTextForm(), QStringLiteral("2024-05-06 07:08:09.123456Z"));
    // A time without a zone gives a local instant, unlike a date alone, which is UTC.
    const auto local = *Instant::parseIso(u"2024-05-06T07:08:09");
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toTextForm(), QStringLiteral("2024-05-06 07:08:09.000"));
    // The flag takes part in equality: the same count of microseconds is a different instant when
    // marked local.
    EXPECT_NE(utc, Instant::fromLocalMicros(utc.microsSinceEpoch()));
    EXPECT_EQ(utc, Instant::fromUtcMicros(utc.microsSinceEpoch()));
}

namespace {

// The flag is part of the string, so a right count with the wrong flag still fails, for example "0
// utc" against "0 local".
std::string describe(const std::optional<Instant>& value)
{
    if (!value)
        return "none";
    return std::to_string(value->microsSinceEpoch()) + (value->isUtc() ? " utc" : " local");
}

} // namespace

TEST(Instant, ReadsEachAcceptedShapeToTheMicrosecond)
{
    constexpr std::int64_t kDay = 86'400'000'000;
    // 2025-03-01 is day 20148 since 1970-01-01. The rows add hours and a rest in microseconds:
    // 08:11:12.123456 is 8 hours plus 11 * 60 + 12 = 672 seconds plus 123456.
    constexpr std::int64_t k2025_03_01 = 20148 * kDay;
    constexpr std::int64_t kHour = 3'600'000'000;
    // Digits after the sixth are cut, not rounded: .123456789 and .1234567 both give 123456. A
    // negative offset is added, so 08:11:12-0130 is 09:41:12 UTC, which is 9 hours and 2472
    // seconds. 24:00:00 on 2024-02-29 is midnight of the next day, day 19783. Years run from 0001
    // to 9999, and counts before the epoch are negative.
    struct Case {
        const char* text;
        std::optional<std::int64_t> micros;
        bool utc;
    } cases[] = {
        {"2025-03-01T08:11:12.123456Z", k2025_03_01 + 8 * kHour + 672'123'456, true},
        {"2025-03-01T08:11:12.123456789z", k2025_03_01 + 8 * kHour + 672'123'456, true},
        {"2025-03-01T08:11:12,1234567+00:00", k2025_03_01 + 8 * kHour + 672'123'456, true},
        {"2025-03-01T08:11:12.1Z", k2025_03_01 + 8 * kHour + 672'100'000, true},
        {"2025-03-01 08:11:12-0130", k2025_03_01 + 9 * kHour + 2'472'000'000, true},
        {"2025-03-01T08:11:12+08", k2025_03_01 + 672'000'000, true},
        {"2025-03-01T08:11:12.5", k2025_03_01 + 8 * kHour + 672'500'000, false},
        {"2025-03-01T08:11", k2025_03_01 + 8 * kHour + 660'000'000, false},
        {"2025-03-01Z", k2025_03_01, true},
        {"2025-03-01", k2025_03_01, true},
        {"2024-02-30", std::nullopt, false},
        {" 2025-03-01T08:11:12Z ", k2025_03_01 + 8 * kHour + 672'000'000, true},
        {"2025-03-01T08:11:12 +01:00", k2025_03_01 + 7 * kHour + 672'000'000, true},
        {"2024-02-29T24:00:00Z", 19783 * kDay, true},
        {"0001-01-01T00:00:00Z", -719162 * kDay, true},
        {"9999-12-31T23:59:59.999999Z", 2932897 * kDay - 1, true},
        {"1969-12-31T23:59:59.999999+00:00", -1, true},
        {"2025-03-01T08:11:12.Z", std::nullopt, false},
        {"2025-03-01T08:11:12.1234567890Z", std::nullopt, false},
        {"2023-02-29T00:00:00Z", std::nullopt, false},
        {"0000-01-01T00:00:00Z", std::nullopt, false},
        {"2025-03-01T25:00:00Z", std::nullopt, false},
        {"2025-03-01T08:60:00Z", std::nullopt, false},
        {"2025-03-01t08:11:12Z", std::nullopt, false},
        {"2025-03-01T08:11:12+1", std::nullopt, false},
        {"2025-03-01T08:11:12+01:0", std::nullopt, false},
        {"2025-03-01T08:11:12ZZ", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // For a refused text the utc column is not looked at, since describe gives "none" whatever
        // the flag.
        const std::optional<Instant> expected
            = c.micros ? std::optional(c.utc ? Instant::fromUtcMicros(*c.micros) : Instant::fromLocalMicros(*c.micros))
                       : std::nullopt;
        EXPECT_EQ(describe(Instant::parseIso(QString::fromUtf8(c.text))), describe(expected)) << c.text;
        EXPECT_EQ(describe(Instant::parseIsoUtf8(c.text)), describe(expected)) << c.text;
    }
}

// The shortcut for the common shape must answer every text as the full grammar does.
TEST(Instant, ShortcutAgreesWithTheFullGrammar)
{
    // The pieces multiply to 15 * 6 * 11 * 9 * 18 = 160380 texts, most of them malformed. The
    // dates mix leap and common years, days and months out of range, a one-digit month and a
    // letter O in place of a zero.
    const char* dates[] = {"2025-03-01", "2024-02-29", "2023-02-29", "2100-02-29", "2000-02-29", "0000-01-01",
        "0001-01-01", "9999-12-31", "1969-12-31", "2025-00-10", "2025-13-10", "2025-04-31", "2025-04-00", "2025-4-01",
        "2O25-03-01"};
    const char* separators[] = {"T", " ", "t", "  ", "_", ""};
    const char* times[] = {"00:00:00", "23:59:59", "24:00:00", "24:59:60", "25:00:00", "12:60:00", "12:00:61",
        "12:30", "7:08:09", "12:3a:00", ""};
    const char* fractions[] = {"", ".", ",5", ".1", ".123456", ".0000001", ".999999999", ".1234567890", ".12a"};
    // The last zone is a digit outside ASCII, two bytes in UTF-8 and one QChar in the wide text. A
    // parser that takes any Unicode digit would differ here from one that takes only ASCII digits.
    const char* zones[] = {"", "Z", "z", "+00:00", "-03:30", "+0530", "+05", "+5", "+05:3", "+05:", "+99:99", " Z",
        "Z ", "\n", "Q", "+05:30:00", "-0", "\xd9\xa2"};
    for (const char* date : dates) {
        for (const char* separator : separators) {
            for (const char* time : times) {
                for (const char* fraction : fractions) {
                    for (const char* zone : zones) {
                        const std::string text = std::string(date) + separator + time + fraction + zone;
                        const QString wide = QString::fromStdString(text);
                        const std::string expected = describe(quorvane::detail::parseIsoByPattern(wide));
                        // ASSERT stops at the first text that differs, so one fault does not print
                        // thousands of failures.
                        ASSERT_EQ(describe(Instant::parseIso(wide)), expected) << text;
                        ASSERT_EQ(describe(Instant::parseIsoUtf8(text)), expected) << text;
                    }
                }
            }
        }
    }
}

TEST(Instant, WireFormRoundTripsToTheMicrosecond)
{
    // The values include both sides of the epoch and the first and last microsecond of the years
    // 0001 to 9999. Each goes through both written forms and both parsers.
    for (const std::int64_t micros : {std::int64_t(0), std::int64_t(-1), std::int64_t(1), std::int64_t(1'734'500'000'123'456),
             std::int64_t(-62'135'596'800'000'000), std::int64_t(253'402'300'799'999'999), std::int64_t(951'782'400'000'001)}) {
        const Instant instant = Instant::fromUtcMicros(micros);
        EXPECT_EQ(Instant::parseIsoUtf8(instant.toIsoUtc().toStdString()), instant) << micros;
        EXPECT_EQ(Instant::parseIso(instant.toTextForm()), instant) << micros;
    }
}

namespace quorvane {
namespace {

// The wire form is written digit by digit; across leap days, centuries, the epoch and before it,
// it reads as the calendar does.
TEST(Instant, WireFormAgreesWithTheCalendar)
{
    const std::int64_t day = 86400LL * 1000000;
    const std::int64_t starts[] = {0, -1, -day, 951782400LL * 1000000 /* 2000-02-29 */, 4107542400LL * 1000000 /* 2100-03-01 */,
        -2208988800LL * 1000000 /* 1900-01-01 */, 253402300799LL * 1000000 /* 9999-12-31 23:59:59 */};
    for (const std::int64_t start : starts) {
        // Each step is a day, an hour and 123457 microseconds, so date, hour and fraction all
        // change together. 400 steps cover about 416 days, enough to pass every month end after
        // each start.
        for (std::int64_t step = 0; step < 400; ++step) {
            const std::int64_t micros = start + step * (day + 3600LL * 1000000 + 123457);
            const Instant instant = Instant::fromUtcMicros(micros);
            // Division in C++ rounds toward zero, so a negative count is rounded down by hand to
            // keep the fraction in 0..999999. For -1 this gives second -1 and fraction 999999,
            // which reads 23:59:59.999999 on the last day of 1969.
            const std::int64_t secs = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
            const std::int64_t frac = micros - secs * 1000000;
            const QString expected = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(u"yyyy-MM-ddTHH:mm:ss"_qs)
                                     + u'.' + QString::number(frac).rightJustified(6, u'0') + u'Z';
            ASSERT_EQ(instant.toIsoUtc(), expected) << micros;
        }
    }
}

} // namespace
} // namespace quorvane
