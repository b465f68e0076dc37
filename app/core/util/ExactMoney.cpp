/*
 * Does money arithmetic on decimal digit strings instead of binary fractions. A double becomes
 * digits and a scale, products are formed on the digits, and the result is rounded to signed whole
 * cents before it is turned back into a double. The digit helpers expect magnitudes without
 * leading zeros, and each one that builds a magnitude strips them from its result. Pay is built
 * from these steps after its inputs are checked; the period functions at the end work on dates
 * alone.
 */
#include "core/util/ExactMoney.h"

#include "core/runtime/AppErrors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvane {
namespace {

std::string stripLeadingZeros(std::string digits)
{
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    digits.erase(0, first);
    return digits;
}

// Magnitudes as decimal digit strings.
int compareMagnitudes(const std::string& a, const std::string& b)
{
    // Without leading zeros the longer string is the larger number, so 99 is below 100; at equal
    // length text order is numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addMagnitudes(const std::string& a, const std::string& b)
{
    std::string out;
    int carry = 0;
    // The loop goes on while a carry is left, which adds the extra leading digit: 99 + 1 gives
    // 100.
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int digit = carry;
        if (i < a.size())
            digit += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            digit += b[b.size() - 1 - i] - '0';
        out.push_back(char('0' + digit % 10));
        carry = digit / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripLeadingZeros(out);
}

// a − b for a ≥ b.
std::string subtractMagnitudes(const std::string& a, const std::string& b)
{
    std::string out;
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int digit = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size())
            digit -= b[b.size() - 1 - i] - '0';
        borrow = digit < 0 ? 1 : 0;
        // A negative digit borrows ten from the next place: 100 − 1 gives 9, 9, 0 from the right,
        // read as 099 and stripped to 99.
        out.push_back(char('0' + digit + borrow * 10));
    }
    std::reverse(out.begin(), out.end());
    return stripLeadingZeros(out);
}

std::string multiplyMagnitudes(const std::string& a, const std::string& b)
{
    // A product has at most as many digits as both factors together. Column sums are gathered
    // first and carried afterwards: 12 × 34 gives 0, 3, 10, 8, then 0, 4, 0, 8, so 408.
    std::vector<int> sums(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            sums[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = sums.size() - 1; k > 0; --k) {
        sums[k - 1] += sums[k] / 10;
        sums[k] %= 10;
    }
    std::string out;
    for (int digit : sums)
        out.push_back(char('0' + digit));
    return stripLeadingZeros(out);
}

// Signed whole cents.
struct Cents {
    bool negative = false;
    std::string digits = "0";
};

Cents addCents(const Cents& a, const Cents& b)
{
    if (a.negative == b.negative)
        return {a.negative, addMagnitudes(a.digits, b.digits)};
    const int order = compareMagnitudes(a.digits, b.digits);
    // Opposite amounts cancel to the default value, so zero never carries a minus sign.
    if (order == 0)
        return {};
    if (order > 0)
        return {a.negative, subtractMagnitudes(a.digits, b.digits)};
    return {b.negative, subtractMagnitudes(b.digits, a.digits)};
}

// Half away from zero: the magnitude is cut to cents and raised by one when the first digit cut
// off is 5 or more (twice the remainder is then at least the divisor).
Cents roundToCents(const ExactDecimal& value)
{
    Cents cents{value.negative, value.digits};
    if (value.scale <= 2) {
        // Zero is left as a single 0, since the sign check below compares with exactly that text.
        // Other values are filled up to cents: 3 with scale 0 becomes 300.
        if (cents.digits != "0")
            cents.digits.append(size_t(2 - value.scale), '0');
    } else {
        const size_t cut = size_t(value.scale - 2);
        std::string padded = value.digits;
        // Padding leaves at least one digit in front of the cut: 0.004 is digit 4 with scale 3,
        // becomes 04, and rounds to 0. For 1.005 the cut leaves 100 and drops a 5, which gives
        // 101.
        if (padded.size() <= cut)
            padded.insert(0, cut + 1 - padded.size(), '0');
        const bool up = padded[padded.size() - cut] >= '5';
        cents.digits = stripLeadingZeros(padded.substr(0, padded.size() - cut));
        if (up)
            cents.digits = addMagnitudes(cents.digits, "1");
    }
    // A small negative amount such as −0.004 rounds to plain zero.
    if (cents.digits == "0")
        cents.negative = false;
    return cents;
}

double centsToEuros(const Cents& cents)
{
    // The decimal text is converted in one step, so 101 cents give the double nearest to 1.01. It
    // holds no decimal point, so the locale's separator plays no part.
    const std::string text = (cents.negative ? "-" : "") + cents.digits + "e-2";
    return std::strtod(text.c_str(), nullptr);
}

void requireFiniteNonNegative(double value, const QString& message)
{
    if (!std::isfinite(value) || value < 0)
        throw ArgumentError(message);
}

} // namespace

ExactDecimal toExactDecimal(double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("Must be finite"));
    char buffer[64];
    // This form of to_chars writes the shortest text that reads back as the same double, which is
    // why 0.1 becomes a single digit 1 and not its long binary expansion.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value));
    const std::string text(buffer, written.ptr);
    const size_t e = text.find_first_of("eE");
    const std::string digitText = text.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    const size_t point = digitText.find('.');
    const int fraction = point == std::string::npos ? 0 : int(digitText.size() - point - 1);
    std::string digits = digitText;
    if (point != std::string::npos)
        digits.erase(point, 1);
    ExactDecimal exact;
    exact.digits = stripLeadingZeros(digits);
    exact.negative = std::signbit(value) && exact.digits != "0";
    // The exponent moves the decimal point: 1.5e-7 gives digits 15 and scale 1 + 7 = 8, while 1e21
    // gives digit 1 and scale −21.
    exact.scale = fraction - exponent;
    return exact;
}

double multiplyMoneyExact(double a, double b)
{
    const ExactDecimal x = toExactDecimal(a);
    const ExactDecimal y = toExactDecimal(b);
    ExactDecimal product;
    product.digits = multiplyMagnitudes(x.digits, y.digits);
    product.negative = (x.negative != y.negative) && product.digits != "0";
    // Scales add as the digits multiply: 1.25 × 0.5 is 625 with scale 3, which rounds to 63 cents.
    product.scale = x.scale + y.scale;
    return centsToEuros(roundToCents(product));
}

double sumMoneyExact(std::span<const double> values)
{
    Cents total;
    // Rounding comes before adding, so 0.005 + 0.005 gives 0.02, not 0.01.
    for (double value : values)
        total = addCents(total, roundToCents(toExactDecimal(value)));
    return centsToEuros(total);
}

QString formatExactDecimal(double value)
{
    const ExactDecimal exact = toExactDecimal(value);
    if (exact.digits == "0")
        return QStringLiteral("0");
    std::string text;
    if (exact.scale > 0) {
        std::string digits = exact.digits;
        const size_t scale = size_t(exact.scale);
        // Zeros in front guarantee an integer digit: 0.35 is held as 35 with scale 2 and becomes
        // 035, split into 0 and 35.
        if (digits.size() < scale + 1)
            digits.insert(0, scale + 1 - digits.size(), '0');
        std::string fraction = digits.substr(digits.size() - scale);
        // If the fraction holds nothing but zeros, npos + 1 wraps to 0 and the whole fraction is
        // erased, so no point is written.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text = digits.substr(0, digits.size() - scale);
        if (!fraction.empty())
            text += "." + fraction;
    } else {
        text = exact.digits + std::string(size_t(-exact.scale), '0');
    }
    if (exact.negative)
        text.insert(0, 1, '-');
    return QString::fromStdString(text);
}

double payForDistanceAndDropoffs(qint64 dropoffs, std::optional<double> perKmRate, std::optional<double> perDropoffRate,
                                 double kilometers)
{
    const QString quantities = QStringLiteral("Pay quantities must be finite and non-negative");
    requireFiniteNonNegative(kilometers, quantities);
    if (dropoffs < 0)
        throw ArgumentError(quantities);
    const double kmRate = perKmRate.value_or(0.0);
    const double dropoffRate = perDropoffRate.value_or(0.0);
    const QString rates = QStringLiteral("Pay rates must be finite and non-negative");
    requireFiniteNonNegative(kmRate, rates);
    requireFiniteNonNegative(dropoffRate, rates);
    // Each part is rounded on its own: 12.5 km at 0.35 is 4.375, so 4.38, and 3 drop-offs at 1.2
    // are 3.60, together 7.98.
    const double amounts[] = {multiplyMoneyExact(kilometers, kmRate), multiplyMoneyExact(double(dropoffs), dropoffRate)};
    return sumMoneyExact(amounts);
}

void requirePeriodOrder(const QDate& start, const QDate& end)
{
    if (end < start)
        throw ArgumentError(QStringLiteral("Period end must be on or after period start"));
}

qint64 countPeriodDays(const QDate& start, const QDate& end)
{
    requirePeriodOrder(start, end);
    // daysTo counts the steps between dates, so the first day is added: 30 March to 1 April is 2
    // steps and 3 days.
    return start.daysTo(end) + 1;
}

} // namespace quorvane
