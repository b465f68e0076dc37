/*
 * Checks the texts shown for times, durations, dates, months and currencies against fixed
 * expectations, with no state shared between the tests.
 */
#include "core/format/CompactDate.h"
#include "core/format/CurrencyChoices.h"
#include "core/format/DateTimeFormat.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(DateTimeFormat, TimesDurationsAndDates)
{
    EXPECT_EQ(formatTimeOfDay(9, 5), QStringLiteral("09:05"));
    EXPECT_EQ(formatTimeOfDay(QTime(23, 59, 59)), QStringLiteral("23:59"));

    // Negative durations round the hours down and keep the minutes between 0 and 59: -61 is -2
    // hours plus 59 minutes, hence "-2h 59m".
    const struct {
        std::int64_t minutes;
        const char* text;
    } durations[] = {
        {135, "2h 15m"}, {45, "0h 45m"}, {0, "0h 0m"}, {60, "1h 0m"}, {6000, "100h 0m"},
        {-1, "-1h 59m"}, {-60, "-1h 0m"}, {-61, "-2h 59m"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(formatMinutesHm(d.minutes), QString::fromLatin1(d.text)) << d.minutes;

    EXPECT_EQ(formatDateOrDash(QDate(2025, 3, 5)), QStringLiteral("05.03.2025"));
    EXPECT_EQ(formatDateOrDash(std::optional<QDate>(QDate(987, 12, 31))), QStringLiteral("31.12.0987"));
    EXPECT_EQ(formatDateOrDash(std::nullopt), QStringLiteral("\u2014"));
    // An invalid date is treated like a missing one.
    EXPECT_EQ(formatDateOrDash(QDate()), QStringLiteral("\u2014"));
}

TEST(CurrencyChoices, ListAndLabels)
{
    const QStringList& choices = currencyChoices();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(choices.size(), 33);
    EXPECT_EQ(choices.first(), QStringLiteral("EUR - Euro"));
    EXPECT_TRUE(isCurrencySeparatorChoice(choices[1]));
    EXPECT_EQ(choices[1], QString(16, QChar(0x2500)) + QStringLiteral(" - separator"));
    EXPECT_EQ(choices.last(), QStringLiteral("ZAR - South African Rand"));
    // Starts behind the euro and the separator, which stand outside the alphabetical order.
    for (qsizetype i = 2; i < choices.size(); ++i) {
        EXPECT_FALSE(choices[i].startsWith(QStringLiteral("BGN")));
        // At index 2 the entry before is the separator, so comparing starts at 3. The strict
        // comparison also rules out a repeated code.
        if (i > 2) {
            EXPECT_LT(choices[i - 1].left(3), choices[i].left(3)) << "order at " << i;
        }
    }

}

TEST(CompactDate, IsEightDigitsWithPaddedYear)
{
    EXPECT_EQ(formatCompactDate(QDate(2025, 3, 1)), u"20250301"_qs);
    EXPECT_EQ(formatCompactDate(QDate(2025, 12, 31)), u"20251231"_qs);
    EXPECT_EQ(formatCompactDate(QDate(999, 1, 9)), u"09990109"_qs);
}

TEST(DateTimeFormat, AMonthReadsAsItsLanguagesYearAndShortMonth)
{
    // The Bulgarian texts hold Cyrillic letters, so the expectations are read as UTF-8 and not as
    // Latin-1 like the durations above.
    const struct {
        QDate month;
        Language language;
        const char* expected;
    } cases[] = {
        {QDate(2026, 12, 1), Language::english, "Dec 2026"},
        {QDate(2027, 1, 1), Language::english, "Jan 2027"},
        {QDate(2026, 12, 1), Language::bulgarian, "12.2026 г."},
        {QDate(2027, 3, 1), Language::bulgarian, "03.2027 г."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatYearMonth(c.month, c.language), QString::fromUtf8(c.expected)) << c.expected;
}
