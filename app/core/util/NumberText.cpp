#include "core/util/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {

namespace {

// Parses an ASCII number in the usual decimal or exponent form with an optional sign. Named
// values (NaN, Infinity) and hexadecimal forms are not numbers here.
std::optional<double> parseDouble(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.'))
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> parseInteger(QStringView text)
{
    QStringView digits = text.trimmed();
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Parsed with its sign so that the most negative value does not overflow.
    const qlonglong v = (negative ? u'-' + digits.toString() : digits.toString()).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::int64_t truncateToInt64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(x);
}

// Adds one unit in the last place of a digit string that may hold one ".".
void incrementDigits(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] == '.')
            continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Whether |x| lies exactly halfway between two multiples of 10^-decimals: x = m * 2^-(decimals+1)
// with m odd, since x * 10^decimals * 2 = m * 5^decimals * 2^(e + decimals + 1) must be odd.
bool isExactHalf(double a, int decimals)
{
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent);
    std::uint64_t mantissa = std::uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    if (mantissa == 0)
        return false;
    exponent += std::countr_zero(mantissa);
    return exponent == -(decimals + 1);
}

} // namespace

QString normalizeDecimalSeparator(QStringView text)
{
    QString out = text.trimmed().toString();
    out.replace(u',', u'.');
    return out;
}

std::optional<double> parseDecimalText(QStringView text)
{
    return parseDouble(normalizeDecimalSeparator(text));
}

std::optional<double> parseDecimalOrZero(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return 0.0;
    return parseDecimalText(*text);
}

double parseLooseDouble(const nlohmann::ordered_json& value)
{
    if (value.is_null())
        return 0.0;
    if (value.is_number())
        return value.get<double>();
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    return parseDouble(text.trimmed()).value_or(0.0);
}

std::int64_t parseLooseInt(const nlohmann::ordered_json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            return u > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                ? std::numeric_limits<std::int64_t>::max()
                : std::int64_t(u);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number())
        return truncateToInt64(value.get<double>());
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    return parseInteger(text).value_or(0);
}

double truncateDecimals(double x, int to)
{
    to = std::max(to, 0);
    if (!std::isfinite(x * std::pow(10.0, to)))
        return x;
    // Cut on the shortest decimal form, not on x * 10^to: 4.35 * 100 is 434.99999999999994 in
    // binary, and cutting that would show 4.35 litres as 4.34.
    std::string digits(340, '\0');
    const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), x, std::chars_format::fixed);
    digits.resize(std::size_t(r.ptr - digits.data()));
    if (const auto point = digits.find('.'); point != std::string::npos)
        digits.resize(to == 0 ? point : std::min(digits.size(), point + 1 + std::size_t(to)));
    double cut = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), cut);
    return cut;
}

QString formatRounded(double x, int to)
{
    return fixedPointText(truncateDecimals(x, to), to);
}

QString formatTruncatedDecimal(double x, int decimals)
{
    return trimFractionZeros(formatRounded(x, decimals));
}

QString trimFractionZeros(QString numberText, QStringView point)
{
    if (!numberText.contains(point))
        return numberText;
    while (numberText.endsWith(u'0'))
        numberText.chop(1);
    if (numberText.endsWith(point))
        numberText.chop(point.size());
    return numberText;
}

QString fixedPointText(double x, int decimals)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    decimals = std::max(decimals, 0);
    const double a = std::fabs(x);
    // Largest finite value: 309 integer digits, a point, the decimals and slack.
    std::string digits(size_t(decimals) + 320, '\0');
    char* const first = digits.data();
    char* const last = first + digits.size();
    if (a != 0 && isExactHalf(a, decimals)) {
        // The shortest exact form has one digit more, a 5; round it away from zero by hand since
        // the standard conversion rounds exact halves to even.
        const auto r = std::to_chars(first, last, a, std::chars_format::fixed, decimals + 1);
        digits.resize(std::size_t(r.ptr - first - 1));
        if (decimals == 0)
            digits.pop_back(); // the point
        incrementDigits(digits);
    } else {
        const auto r = std::to_chars(first, last, a, std::chars_format::fixed, decimals);
        digits.resize(std::size_t(r.ptr - first));
    }
    const bool isZero = digits.find_first_not_of("0.") == std::string::npos;
    QString out = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    if (x < 0 && !isZero)
        out.prepend(u'-');
    return out;
}

QString shortestNumberText(double x)
{
    if (!std::isfinite(x))
        return fixedPointText(x, 0);
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

} // namespace quorvane
