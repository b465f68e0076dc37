/*
 * Pins down how numbers are read from user text and from loosely typed JSON, and how doubles are
 * cut, rounded and written as text. Most tests run a table of inputs through one or two functions
 * and stream the input, so a failing row can be told from its neighbours. The two readers differ:
 * user text may hold a decimal comma and gives nullopt when unreadable, while JSON text takes no
 * comma and falls back to zero. The writers differ too: truncation works on the decimal digits,
 * fixed-point output on the exact binary value.
 */
#include "core/util/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace quorvane;
using Json = nlohmann::ordered_json;

TEST(NumberText, ParsesDecimalTextWithPointOrComma)
{
    EXPECT_EQ(normalizeDecimalSeparator(u" 1,5 "), QStringLiteral("1.5"));
    const struct {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"12.5", 12.5}, {u"12,5", 12.5}, {u" 7 ", 7.0}, {u".5", 0.5}, {u",5", 0.5}, {u"5.", 5.0},
        {u"-3,25", -3.25}, {u"+2", 2.0}, {u"1e3", 1000.0},
        {u"", std::nullopt}, {u"   ", std::nullopt},
        {u"1,234.5", std::nullopt}, // thousands and decimal separator together
        {u"1.2.3", std::nullopt}, {u"1 234", std::nullopt}, {u"abc", std::nullopt},
        {u"12abc", std::nullopt}, {u"-", std::nullopt}, {u".", std::nullopt},
        {u"NaN", std::nullopt}, {u"Infinity", std::nullopt}, {u"1e999", std::nullopt},
        {u"0x10", std::nullopt}, {u"１２", std::nullopt}, // full-width digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimalText(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();

    // Absent and blank text count as zero, but unreadable text stays nullopt, so a caller can tell
    // an empty field from a mistyped one.
    EXPECT_EQ(parseDecimalOrZero(std::nullopt), 0.0);
    EXPECT_EQ(parseDecimalOrZero(QStringLiteral("  ")), 0.0);
    EXPECT_EQ(parseDecimalOrZero(QStringLiteral("3,5")), 3.5);
    EXPECT_EQ(parseDecimalOrZero(QStringLiteral("x")), std::nullopt);
}

TEST(NumberText, LooseJsonNumbersFallBackToZero)
{
    // The two readings of a value are independent. The number 7.9 is cut to 7 for the integer, but
    // the text "4.25" is no integer and gives 0. Out of range, a JSON number stops at the nearest
    // int64 limit, while integer text that overflows gives 0.
    const struct {
        Json value;
        double asDouble;
        std::int64_t asInt;
    } cases[] = {
        {Json(), 0.0, 0},
        {Json(7), 7.0, 7},
        {Json(7.9), 7.9, 7},
        {Json(-7.9), -7.9, -7},
        {Json("42"), 42.0, 42},
        {Json(" -5 "), -5.0, -5},
        {Json("4.25"), 4.25, 0},   // not an integer text
        {Json("4,5"), 0.0, 0},     // loose values are not user input: no decimal comma
        {Json("abc"), 0.0, 0},
        {Json(true), 0.0, 0},
        {Json::object(), 0.0, 0},
        {Json(1e30), 1e30, std::numeric_limits<std::int64_t>::max()},
        {Json(-1e30), -1e30, std::numeric_limits<std::int64_t>::min()},
        {Json(std::numeric_limits<std::uint64_t>::max()), 18446744073709551615.0,
            std::numeric_limits<std::int64_t>::max()},
        {Json("9223372036854775808"), 9223372036854775808.0, 0}, // overflows an integer
        {Json("-9223372036854775808"), -9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseLooseDouble(c.value), c.asDouble) << c.value.dump();
        EXPECT_EQ(parseLooseInt(c.value), c.asInt) << c.value.dump();
    }
    // NaN has no nearest limit to stop at as 1e30 does, so it gives 0.
    EXPECT_EQ(parseLooseInt(Json(std::nan(""))), 0);
}

TEST(NumberText, TruncationCutsTowardZero)
{
    EXPECT_DOUBLE_EQ(truncateDecimals(2.679), 2.67);
    EXPECT_DOUBLE_EQ(truncateDecimals(-2.679), -2.67);
    EXPECT_DOUBLE_EQ(truncateDecimals(1.23456, 3), 1.234);
    // 4.35 * 100 is 434.99999999999994 in binary, so a plain cut would give 4.34. The exact
    // comparison shows that no digit is lost.
    EXPECT_EQ(truncateDecimals(4.35), 4.35);
    // -0.0 compares equal to 0.0, so this line says nothing about the sign; the -0.001 row below
    // checks it on the text.
    EXPECT_EQ(truncateDecimals(-1e-9), 0.0);
    EXPECT_EQ(truncateDecimals(123456789.987654, 0), 123456789.0);
    EXPECT_EQ(truncateDecimals(1e308), 1e308); // scaled value overflows: unchanged
    EXPECT_TRUE(std::isnan(truncateDecimals(std::nan(""))));

    // Both columns are cut, whatever the name formatRounded suggests: 2.679 gives 2.67, not 2.68.
    // formatRounded keeps the requested number of decimals, while formatTruncatedDecimal drops
    // trailing fraction zeros and a point left bare.
    const struct {
        double x;
        int decimals;
        const char* rounded;
        const char* trimmed;
    } cases[] = {
        {2.679, 2, "2.67", "2.67"},
        {12.5, 2, "12.50", "12.5"},
        {100, 2, "100.00", "100"},
        {100, 0, "100", "100"}, // integer zeros stay
        {1.2345, 3, "1.234", "1.234"},
        {-0.001, 2, "0.00", "0"}, // no "-0"
        {-12.349, 2, "-12.34", "-12.34"},
        // x * 100 lies just below the whole number in binary; the decimal digits are cut.
        {0.29, 2, "0.29", "0.29"},
        {4.35, 2, "4.35", "4.35"},
        {1.15, 2, "1.15", "1.15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatRounded(c.x, c.decimals), QString::fromUtf8(c.rounded)) << c.x;
        EXPECT_EQ(formatTruncatedDecimal(c.x, c.decimals), QString::fromUtf8(c.trimmed)) << c.x;
    }
}

TEST(NumberText, FractionZerosGoOnlyAfterTheLocalesPoint)
{
    // The point is passed in because the text alone is ambiguous: the zeros of "1,000" are kept
    // when the point is a full stop, while "12,50" loses its last zero when it is a comma. When
    // only zeros follow the point, the point goes too.
    const struct {
        const char* text;
        const char16_t* point;
        const char* trimmed;
    } cases[] = {
        {"12.50", u".", "12.5"},
        {"100.00", u".", "100"},
        {"1,000", u".", "1,000"},   // grouping, no point: its zeros are integer digits
        {"100", u".", "100"},
        {"12,50", u",", "12,5"},    // Bulgarian
        {"1 000,00", u",", "1 000"},
        {"1 000", u",", "1 000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimFractionZeros(QString::fromUtf8(c.text), c.point), QString::fromUtf8(c.trimmed)) << c.text;
}

TEST(NumberText, FixedPointRoundsTheExactBinaryValueHalfAwayFromZero)
{
    // Halves are judged on the stored double, not on the digits typed. 9.995 is stored slightly
    // low and gives 9.99, while 0.125 is exact in binary, a true half, and gives 0.13. A negative
    // value that rounds to zero loses its minus sign.
    const struct {
        double x;
        int decimals;
        const char* text;
    } cases[] = {
        {1.005, 2, "1.00"},   // binary value just below 1.005
        {2.675, 2, "2.67"},   // likewise
        {0.125, 2, "0.13"},   // an exact half: away from zero, not to even
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"}, {0.5, 0, "1"}, {1.5, 0, "2"}, {-2.5, 0, "-3"},
        {9.995, 2, "9.99"},   // below the half
        {99.5, 0, "100"},     // carry into a new digit
        {0.3, 6, "0.300000"},
        {1e21, 2, "1000000000000000000000.00"},
        {-0.004, 2, "0.00"},
        {std::numeric_limits<double>::denorm_min(), 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedPointText(c.x, c.decimals), QString::fromUtf8(c.text)) << c.x << " " << c.decimals;
    EXPECT_EQ(fixedPointText(std::nan(""), 2), QStringLiteral("NaN"));
    EXPECT_EQ(fixedPointText(-INFINITY, 2), QStringLiteral("-Infinity"));
}
