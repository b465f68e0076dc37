#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace quorvane {

// Reading and writing numbers as users type them and as loosely typed JSON carries them.
// Numeric fields accept "." or "," as the decimal separator; nothing here groups thousands.

// Trimmed, every "," replaced by ".".
QString normalizeDecimalSeparator(QStringView text);
// The finite number the text spells after `normalizeDecimalSeparator`, or none. A text with both
// a thousands and a decimal separator ("1,234.5") is not a number.
std::optional<double> parseDecimalText(QStringView text);
// 0.0 for no text or a blank one; otherwise `parseDecimalText`.
std::optional<double> parseDecimalOrZero(const std::optional<QString>& text);
// A JSON value as a real number: null -> 0.0, a number as it is, anything else its text parsed,
// 0.0 when that fails.
double parseLooseDouble(const nlohmann::ordered_json& value);
// A JSON value as an integer: null -> 0, a number truncated toward zero (clamped to the 64-bit
// range; NaN -> 0), anything else its text parsed as a decimal integer, 0 when that fails.
std::int64_t parseLooseInt(const nlohmann::ordered_json& value);

// Cuts `x` toward zero to `to` decimals (2.679 -> 2.67, -2.679 -> -2.67, 4.35 -> 4.35), on its
// shortest decimal form; a value whose scaled form is not finite is returned unchanged.
double truncateDecimals(double x, int to = 2);
// `truncateDecimals` printed with exactly `to` decimals.
QString formatRounded(double x, int to = 2);
// `formatRounded` without trailing zeros and point: 12.50 -> "12.5", 100.00 -> "100".
QString formatTruncatedDecimal(double x, int decimals = 2);

// Drops the trailing zeros of a number text's decimals, then a trailing point: "12.50" -> "12.5",
// "100.00" -> "100". A text without a point is returned as it is (its zeros are integer digits).
// `point` is the decimal point of the text's locale ("," in Bulgarian).
QString trimFractionZeros(QString numberText, QStringView point = u".");

// `x` with exactly `decimals` decimals, rounded on its exact binary value with halves away from
// zero (1.005 -> "1.00" because its binary value lies below 1.005; 0.125 -> "0.13"). NaN and the
// infinities print as "NaN", "Infinity", "-Infinity"; a result of zero never carries a sign.
QString fixedPointText(double x, int decimals);

// The shortest decimal text that reads back as `x`, with at least one decimal: 42.6977, 23.0,
// 1e-07 stays "1e-07". NaN and the infinities as in fixedPointText.
QString shortestNumberText(double x);

} // namespace quorvane
