/*
 * Turns doubles into display text and builds the pattern for numeric input. formatFixed rounds on
 * decimal digits held in a string, not on the binary value, and formatMoney and
 * formatAmountSixDecimals build on it. formatDecimalTrimmed goes through fixedPointText instead,
 * so the two routes can differ on a tie such as 1.005. formatAmountWithCurrency cuts where the
 * others round, and does its own grouping.
 */
#include "core/format/NumberFormat.h"

#include "core/util/NumberText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quorvane {

namespace {

// Adds one to a decimal number held as text. When each digit is 9 the text grows: "999" becomes
// "1000", which turns 9.999 at two decimals into "10.00".
void incrementDigits(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString formatFixed(double x, int decimals)
{
    if (decimals < 0 || decimals > 20)
        throw std::out_of_range("fractionDigits: " + std::to_string(decimals) + " is not between 0 and 20");
    if (!std::isfinite(x))
        return fixedPointText(x, 0); // "NaN", "Infinity", "-Infinity"

    // The shortest digits that read back as |x|, as mantissa and decimal exponent.
    char buffer[64];
    // Without a format argument to_chars picks the shorter of fixed and scientific notation, so
    // 1e22 arrives as "1e+22" and the exponent has to be parsed below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x));
    const std::string_view shortest(buffer, std::size_t(written.ptr - buffer));
    const auto e = shortest.find('e');
    const std::string_view mantissa = shortest.substr(0, e);
    const int exponent = e == std::string_view::npos ? 0 : std::stoi(std::string(shortest.substr(e + 1)));
    const auto point = mantissa.find('.');
    const long pointPosition = long(point == std::string_view::npos ? mantissa.size() : point);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits.push_back(c);
    }

    // The first `keep` digits make up the result, rounded half up on the next one.
    const long keep = pointPosition + exponent + decimals;
    // For 1.005 at two decimals the digits are "1005" and keep is 1 + 0 + 2 = 3: "100" is kept,
    // the next digit 5 raises it to "101", and the point makes it "1.01".
    std::string rounded;
    if (keep < long(digits.size())) {
        if (keep > 0)
            rounded = digits.substr(0, std::size_t(keep));
        if (rounded.empty())
            rounded = "0";
        // At keep 0 the first digit decides: 0.0005 at three decimals raises "0" to "1" and gives
        // "0.001". Below 0 the value is too small to round up.
        if (keep >= 0 && digits[std::size_t(keep)] >= '5')
            incrementDigits(rounded);
    } else {
        rounded = digits + std::string(std::size_t(keep) - digits.size(), '0');
    }
    const auto firstNonZero = rounded.find_first_not_of('0');
    const bool isZero = firstNonZero == std::string::npos;
    rounded.erase(0, isZero ? rounded.size() : firstNonZero);
    if (rounded.size() < std::size_t(decimals) + 1)
        rounded.insert(0, std::size_t(decimals) + 1 - rounded.size(), '0');
    if (decimals > 0)
        rounded.insert(rounded.size() - std::size_t(decimals), 1, '.');

    QString out = QString::fromLatin1(rounded.data(), qsizetype(rounded.size()));
    if (x < 0 && !isZero)
        out.prepend(u'-');
    return out;
}

QString formatMoney(double amount)
{
    return groupThousands(formatFixed(amount, 2));
}

QString groupThousands(QStringView numberText)
{
    const bool negative = numberText.startsWith(u'-');
    const QStringView unsigned_ = negative ? numberText.mid(1) : numberText;
    const qsizetype point = unsigned_.indexOf(u'.');
    const QStringView integer = point < 0 ? unsigned_ : unsigned_.left(point);

    QString out;
    out.reserve(numberText.size() + integer.size() / 3 + 1);
    if (negative)
        out.append(u'-');
    // Counts digits from the right: in "1234" three are left at i = 1, so the comma goes before
    // the 2. The sign was taken off first, or "-123" would become "-,123".
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out.append(u',');
        out.append(integer[i]);
    }
    if (point >= 0)
        out.append(unsigned_.mid(point));
    return out;
}

QString formatAmountSixDecimals(double x)
{
    QString text = formatFixed(x, 6);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text;
    while (text.size() > point + 3 && text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString formatDecimalTrimmed(int decimals, double x)
{
    if (!std::isfinite(x) || x == std::trunc(x))
        return fixedPointText(x, 0);
    return trimFractionZeros(fixedPointText(x, decimals));
}

QString decimalInputPattern(int decimals, bool allowNegative)
{
    // With 2 decimals this gives ^\d*(?:[.,]\d{0,2})?$, which also accepts an empty text and "5.",
    // so a half-typed number passes.
    return QStringLiteral("^") + (allowNegative ? QStringLiteral("-?") : QString())
        + QStringLiteral(R"(\d*(?:[.,]\d{0,)") + QString::number(decimals) + QStringLiteral("})?$");
}

// Rounding to a millionth of a cent first removes binary noise: 0.29 * 100 is 28.999999999999996,
// which a plain cut would show as 0.28.
QString formatAmountWithCurrency(double amount, const QString& currency)
{
    // Whole cents, cut toward zero: the figure never shows more than was earned.
    const double cents = std::trunc(std::round(amount * 100.0 * 1e6) / 1e6);
    const bool negative = cents < 0;
    const qint64 whole = qint64(std::fabs(cents));
    QString integer = QString::number(whole / 100);
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
        integer.insert(at, u',');
    const QString fraction = QString::number(whole % 100).rightJustified(2, u'0');
    return (negative && whole != 0 ? QStringLiteral("-") : QString()) + integer + u'.' + fraction + u' ' + currency;
}

} // namespace quorvane
