#pragma once

#include <QString>
#include <QStringView>

namespace quorvane {

// The one text form of numbers and amounts, whatever the interface language: "." as the decimal
// point and "," between thousands.

// `x` with exactly `decimals` decimals (0 to 20, else std::out_of_range), rounded half away from
// zero on the shortest decimal form that reads back as `x`: 1.005 -> "1.01", 2.675 -> "2.68",
// -0.004 -> "0.00". NaN and the infinities print as "NaN", "Infinity", "-Infinity".
QString formatFixed(double x, int decimals = 2);
// Two decimals with grouped thousands: -1234.5 -> "-1,234.50".
QString formatMoney(double amount);
// Puts "," between groups of three integer digits of a `formatFixed` text.
QString groupThousands(QStringView numberText);
// Six decimals without trailing zeros beyond the second: 1.5 -> "1.50", 0.1234 -> "0.1234".
QString formatAmountSixDecimals(double x);
// The shortest text with at most `decimals` decimals: whole numbers without a point (5),
// otherwise rounded on the exact binary value with trailing zeros dropped (2.5 -> "2.5",
// 1.005 with 2 -> "1").
QString formatDecimalTrimmed(int decimals, double x);
// The pattern a numeric field's whole text must match: digits, then optionally "." or "," and
// at most `decimals` digits; a leading "-" when negatives are allowed.
QString decimalInputPattern(int decimals, bool allowNegative = false);
// An amount of the dashboards: cut toward zero to whole cents, "," between thousands, a blank and
// the currency: 1234.567 -> "1,234.56 EUR".
QString formatAmountWithCurrency(double amount, const QString& currency);

} // namespace quorvane
