/*
 * Checks the texts that numbers become for display, and the pattern that decides which partly
 * typed decimals are allowed. The cases concentrate on rounding, on the sign of values that round
 * to zero and on how many decimals remain. Two rounding rules appear: the fixed form rounds the
 * shortest decimal text of a number, while the trimmed form rounds the value the double really
 * holds.
 */
#include "core/format/NumberFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using namespace quorvane;

TEST(NumberFormat, FixedRoundsTheShortestDecimalFormHalfAwayFromZero)
{
    // The double nearest 1.005 lies slightly below it, so rounding the stored value would give
    // 1.00. Rounding the shortest text "1.005" gives 1.01. A result made of zeros only loses its
    // minus sign: -0.004 becomes "0.00".
    const struct {
        double x;
        int decimals;
        const char* text;
    } cases[] = {
        {1.005, 2, "1.01"}, {2.675, 2, "2.68"}, {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"},
        {-0.004, 2, "0.00"}, {123, 2, "123.00"}, {0.0000005, 6, "0.000001"},
        {0.5, 0, "1"}, {1.5, 0, "2"}, {-2.5, 0, "-3"}, {2.4999, 0, "2"},
        {1e21, 2, "1000000000000000000000.00"},
        {1.7976931348623157e308, 0, nullptr}, // checked below for its length only
        {0.1 + 0.2, 2, "0.30"}, {0.1 + 0.2, 17, "0.30000000000000004"},
        {9.995, 2, "10.00"}, {-9.995, 2, "-10.00"}, // carry across the point
        {5e-324, 20, "0.00000000000000000000"},
        {123.456, 20, "123.45600000000000000000"},
        {-0.0, 1, "0.0"},
    };
    for (const auto& c : cases) {
        // The row with the largest double has no text to compare, so it is left out here and its
        // length is checked after the loop.
        if (c.text) {
            EXPECT_EQ(formatFixed(c.x, c.decimals), QString::fromLatin1(c.text)) << c.x << " " << c.decimals;
        }
    }
    EXPECT_EQ(formatFixed(1.7976931348623157e308, 0).size(), 309);
    EXPECT_EQ(formatFixed(std::nan(""), 2), QStringLiteral("NaN"));
    EXPECT_EQ(formatFixed(INFINITY, 2), QStringLiteral("Infinity"));
    EXPECT_EQ(formatFixed(-INFINITY, 2), QStringLiteral("-Infinity"));
    // The number of decimals must lie from 0 to 20, both included.
    EXPECT_THROW(formatFixed(1, -1), std::out_of_range);
    EXPECT_THROW(formatFixed(1, 21), std::out_of_range);
    EXPECT_NO_THROW(formatFixed(1, 20));
}

TEST(NumberFormat, MoneyAndGrouping)
{
    // Rounding comes before grouping: 999.995 first becomes 1000.00 and only then gets its comma.
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {0, "0.00"}, {-0.001, "0.00"}, {999.995, "1,000.00"}, {1234567.891, "1,234,567.89"},
        {-1234.5, "-1,234.50"}, {100000, "100,000.00"}, {12.345, "12.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(c.amount), QString::fromLatin1(c.text)) << c.amount;
    // Only the digits before the point are grouped, and the sign is not counted as one of them:
    // "-123456" becomes "-123,456", with no comma straight after the minus.
    EXPECT_EQ(groupThousands(u"1234567.891"), QStringLiteral("1,234,567.891"));
    EXPECT_EQ(groupThousands(u"-1234.5"), QStringLiteral("-1,234.5"));
    EXPECT_EQ(groupThousands(u"123"), QStringLiteral("123"));
    EXPECT_EQ(groupThousands(u"-123456"), QStringLiteral("-123,456"));
}

TEST(NumberFormat, SixDecimalsAndTrimmedDecimals)
{
    // Up to six decimals are kept but at least two are shown: 1.5 gives "1.50", 0.1234 keeps its
    // four digits and 1.2345678 is rounded to 1.234568.
    const struct {
        double x;
        const char* text;
    } six[] = {
        {1.5, "1.50"}, {0.1234, "0.1234"}, {12, "12.00"}, {1.2345678, "1.234568"}, {5, "5.00"},
        {-0.0000004, "0.00"},
    };
    for (const auto& c : six)
        EXPECT_EQ(formatAmountSixDecimals(c.x), QString::fromLatin1(c.text)) << c.x;
    EXPECT_EQ(formatAmountSixDecimals(std::nan("")), QStringLiteral("NaN"));

    // Here 1.005 at two decimals gives "1", not "1.01" as the fixed form would, because the stored
    // double is just under the half. 0.125 is held exactly, so it is a true half and goes up to
    // 0.13.
    const struct {
        int decimals;
        double x;
        const char* text;
    } trimmed[] = {
        {6, 3.0, "3"}, {6, 0.1 + 0.2, "0.3"}, {6, 2.5, "2.5"}, {2, 1.005, "1"}, {2, -3, "-3"},
        {2, 0.125, "0.13"}, // an exact half rounds away from zero
        {0, 29.7, "30"},    // integer zeros stay
        {2, -0.001, "0"},
        {2, 1e21, "1000000000000000000000"},
    };
    for (const auto& c : trimmed)
        EXPECT_EQ(formatDecimalTrimmed(c.decimals, c.x), QString::fromLatin1(c.text)) << c.decimals << " " << c.x;
}

TEST(NumberFormat, DecimalInputPatternAcceptsPartialNumbers)
{
    // Every part of the pattern is optional, so the empty text, a lone separator and "12." match
    // while the user is still typing.
    EXPECT_EQ(decimalInputPattern(6), QStringLiteral(R"(^\d*(?:[.,]\d{0,6})?$)"));
    EXPECT_EQ(decimalInputPattern(2, true), QStringLiteral(R"(^-?\d*(?:[.,]\d{0,2})?$)"));
    const struct {
        int decimals;
        bool negative;
        const char* text;
        bool matches;
    } cases[] = {
        {6, false, "12,345678", true}, {6, false, "12,3456789", false}, {6, false, "-1", false},
        {6, false, "", true}, {6, false, ".5", true}, {6, false, "12.", true},
        {6, false, "1.2.3", false}, {6, false, "1a", false}, {6, false, "1 000", false},
        {2, true, "-", true}, {2, true, "-0.5", true}, {2, true, "--1", false}, {2, true, "1-", false},
    };
    for (const auto& c : cases) {
        // A plain match may start anywhere in the text, so it is the ^ and $ inside the pattern
        // that make "1a" fail as a whole.
        const QRegularExpression re(decimalInputPattern(c.decimals, c.negative));
        EXPECT_EQ(re.match(QString::fromLatin1(c.text)).hasMatch(), c.matches) << c.text;
    }
}
