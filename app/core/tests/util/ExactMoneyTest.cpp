/*
 * Checks money arithmetic that works on the decimal form of a double instead of its binary value,
 * and the pay and period functions that go with it. Amounts are compared without a tolerance,
 * since a result in cents has to be the same double as the literal. Refusals are read through
 * failureOf, which turns the message of an ArgumentError into a value a table row can hold.
 */
#include "core/util/ExactMoney.h"

#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace quorvane;

namespace {

// An empty result means that run finished without an ArgumentError; another exception type passes
// through and fails the test.
QString failureOf(auto&& run)
{
    try {
        run();
    } catch (const ArgumentError& error) {
        return error.message();
    }
    return {};
}

} // namespace

// Products are rounded once to cents, half away from zero, on the exact decimal of each factor:
// binary doubles like 1.005 (stored below 1.005) still round up.
TEST(ExactMoney, ProductsRoundOnceToTheCent)
{
    // Rounding comes after the multiplication: 1e-7 x 1e7 gives 1, while a factor rounded to cents
    // first would give 0. The rows at 1e21 are beyond a 64-bit count of cents.
    const struct {
        double a;
        double b;
        double euros;
    } cases[] = {
        {0.1, 3, 0.3}, {1.005, 1, 1.01}, {-1.005, 1, -1.01}, {1.005, -1, -1.01},
        {123.456, 0.35, 43.21},  // 43.2096
        {2.5, 0.35, 0.88},       // 0.875, the half goes up
        {-2.5, 0.35, -0.88},     // and away from zero below it
        {1234.5, 0.25, 308.63},  // 308.625
        {0.004, 1, 0.0}, {0.005, 1, 0.01}, {-0.004, 1, 0.0},
        {1e21, 1, 1e21}, {1.5e21, 2, 3e21}, {1e-7, 1e7, 1.0},
        {0, -3, 0.0}, {7, 0.1, 0.7}, {12, 45.67, 548.04},
    };
    for (const auto& c : cases) {
        const double product = multiplyMoneyExact(c.a, c.b);
        EXPECT_EQ(product, c.euros) << c.a << " x " << c.b;
        // -0.0 == 0.0 is true, so the line above can't see the sign. 0 x -3 in plain doubles gives
        // -0.0.
        EXPECT_FALSE(std::signbit(product) && product == 0) << "no negative zero from " << c.a << " x " << c.b;
    }
}

TEST(ExactMoney, SumsAddRoundedCentsExactly)
{
    // Each value is rounded before it is added: 43.2096 and 0.875 become 43.21 and 0.88, so 44.09,
    // while rounding the plain sum of 44.0846 would give 44.08.
    const struct {
        std::vector<double> values;
        double euros;
    } cases[] = {
        {{}, 0.0}, {{0.1, 0.2}, 0.3}, {{1.005, 1.005}, 2.02}, {{-1.005, 1.005}, 0.0},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1.0}, {{43.2096, 0.875}, 44.09},
        {{1e21, 0.01}, 1e21 + 0.01}, {{-5, 2.495}, -2.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sumMoneyExact(c.values), c.euros) << c.values.size() << " values";
}

TEST(ExactMoney, DecimalsAreTheShortestTextWithoutExponent)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"}, {1234.5, "1234.5"}, {1200, "1200"}, {0.35, "0.35"}, {-2.50, "-2.5"}, {0, "0"}, {-0.0, "0"},
        {1e21, "1000000000000000000000"}, {1.5e21, "1500000000000000000000"}, {1e-7, "0.0000001"},
        {123.456, "123.456"}, {3.0, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatExactDecimal(c.value), QString::fromLatin1(c.text)) << c.text;

    // The value is digits x 10^-scale without trailing zeros, so a large number has a negative
    // scale: 15 x 10^20. The sign is kept apart from the digits.
    const ExactDecimal large = toExactDecimal(1.5e21);
    EXPECT_EQ(large.digits, "15");
    EXPECT_EQ(large.scale, -20);
    const ExactDecimal small = toExactDecimal(-0.125);
    EXPECT_TRUE(small.negative);
    EXPECT_EQ(small.digits, "125");
    EXPECT_EQ(small.scale, 3);
}

TEST(ExactMoney, NotFiniteValuesAndBadPayInputsFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        EXPECT_EQ(failureOf([&] { toExactDecimal(bad); }), u"Must be finite"_qs);
        EXPECT_EQ(failureOf([&] { multiplyMoneyExact(bad, 1); }), u"Must be finite"_qs);
        EXPECT_EQ(failureOf([&] { formatExactDecimal(bad); }), u"Must be finite"_qs);
        const double values[] = {1, bad};
        EXPECT_EQ(failureOf([&] { sumMoneyExact(values); }), u"Must be finite"_qs);
    }

    const QString quantities = u"Pay quantities must be finite and non-negative"_qs;
    const QString rates = u"Pay rates must be finite and non-negative"_qs;
    // A missing rate adds nothing to the pay, but a given rate is checked even if its quantity is
    // zero: an infinite drop-off rate with 0 drop-offs is refused.
    const struct {
        qint64 dropoffs;
        std::optional<double> kmRate;
        std::optional<double> dropoffRate;
        double km;
        double euros;
        QString failure;
    } cases[] = {
        {7, 0.35, 12.5, 123.456, 130.71, {}},  // 43.21 + 87.50
        {0, std::nullopt, std::nullopt, 500, 0.0, {}},
        {3, std::nullopt, 10, 0, 30.0, {}},
        {1, 0.25, 0, 1234.5, 308.63, {}},
        {0, 0.35, 0, -1, 0, quantities}, {0, 0.35, 0, nan, 0, quantities}, {-1, 0.35, 0, 1, 0, quantities},
        {0, -0.01, 0, 1, 0, rates}, {0, 0.35, inf, 1, 0, rates}, {0, nan, 0, 1, 0, rates},
    };
    for (const auto& c : cases) {
        // Stays -1 when the call throws. The euros of a refused row are a filler, so only accepted
        // rows compare them.
        double euros = -1;
        EXPECT_EQ(failureOf([&] { euros = payForDistanceAndDropoffs(c.dropoffs, c.kmRate, c.dropoffRate, c.km); }), c.failure)
            << c.km << " km, " << c.dropoffs << " drop-offs";
        if (c.failure.isEmpty()) {
            EXPECT_EQ(euros, c.euros) << c.km << " km, " << c.dropoffs << " drop-offs";
        }
    }
}

// Calendar days, both ends included; the spring and autumn clock changes in March and October
// change nothing.
TEST(ExactMoney, PeriodDaysCountCalendarDates)
{
    // From midnight on 1 March to midnight on 31 March is 30 days less an hour where clocks go
    // forward, so elapsed time cut to whole days would lose a day.
    const struct {
        QDate start;
        QDate end;
        qint64 days;
    } cases[] = {
        {QDate(2025, 5, 5), QDate(2025, 5, 5), 1}, {QDate(2025, 3, 1), QDate(2025, 3, 31), 31},
        {QDate(2025, 10, 1), QDate(2025, 10, 31), 31}, {QDate(2024, 2, 1), QDate(2024, 2, 29), 29},
        {QDate(2025, 12, 15), QDate(2026, 1, 14), 31}, {QDate(2024, 1, 1), QDate(2024, 12, 31), 366},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countPeriodDays(c.start, c.end), c.days) << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(failureOf([&] { requirePeriodOrder(c.start, c.end); }), QString());
    }
    const QString order = u"Period end must be on or after period start"_qs;
    EXPECT_EQ(failureOf([] { countPeriodDays(QDate(2025, 5, 5), QDate(2025, 5, 4)); }), order);
    EXPECT_EQ(failureOf([] { requirePeriodOrder(QDate(2025, 5, 5), QDate(2025, 5, 4)); }), order);
}
