#pragma once

// Money to the cent without binary rounding: every number becomes an exact decimal (its shortest
// decimal text read as digits and a scale), products are formed exactly and rounded once to
// whole cents, half away from zero, and cents are added exactly. Money itself stays a double of
// euros whose value is always a whole number of cents divided by 100.
//
// Periods are calendar dates, both ends included; time of day and clock changes do not count.

#include <QDate>
#include <QString>

#include <optional>
#include <span>
#include <string>

namespace quorvane {

// mantissa × 10^(−scale); the mantissa is held as its decimal digits (no leading zeros, "0" for
// zero) so that no product or sum of them ever loses a digit. The scale may be negative.
struct ExactDecimal {
    bool negative = false;
    std::string digits = "0";
    int scale = 0;
};

// ArgumentError "Must be finite" for NaN and the infinities.
ExactDecimal toExactDecimal(double value);
// The product rounded once to cents, as euros (0.1 × 3 = 0.3, 1.005 × 1 = 1.01, −1.005 × 1 = −1.01).
double multiplyMoneyExact(double a, double b);
// Each value rounded to cents, the cents added exactly, as euros; no values give 0.
double sumMoneyExact(std::span<const double> values);
// The shortest decimal text without trailing zeros and without an exponent: 1234.5, 1200, 0.35,
// 1e21 as a 1 and 21 zeros. NaN and the infinities fail as `toExactDecimal` does.
QString formatExactDecimal(double value);

// Kilometre pay plus drop-off pay, each rounded to cents. Missing rates count as 0.
// ArgumentError "Pay quantities must be finite and non-negative" for a negative or not finite
// distance or a negative count; "Pay rates must be finite and non-negative" for such a rate.
double payForDistanceAndDropoffs(qint64 dropoffs, std::optional<double> perKmRate, std::optional<double> perDropoffRate,
                                 double kilometers);

// ArgumentError "Period end must be on or after period start" when end is before start.
void requirePeriodOrder(const QDate& start, const QDate& end);
// Calendar days from start to end, both included (1 for one day); fails as `requirePeriodOrder`.
qint64 countPeriodDays(const QDate& start, const QDate& end);

} // namespace quorvane
