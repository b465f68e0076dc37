/*
 * Implements equality, hashing and text for reals and free-form JSON, which the templates in
 * Record.h call for fields of those types. Equality and hash must be changed together: values that
 * realEquals or jsonEquals treats as equal have to hash alike, or hashed collections would miss
 * them. The append functions extend the caller's string, so nested values build up one text. The
 * JSON functions recurse once per nesting level.
 */
#include "core/models/Record.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace quorvane::records {

std::size_t realHash(double v, std::size_t seed) noexcept
{
    // NaNs with different bits share this hash though realEquals tells them apart; that costs a
    // collision, never a wrong match.
    if (std::isnan(v))
        return detail::mix(seed, 0x7ff8000000000000ULL);
    if (v == 0)
        return detail::mix(seed, 0); // 0.0 and -0.0 are equal
    return detail::mix(seed, detail::avalanche(std::bit_cast<std::uint64_t>(v)));
}

void appendRealText(QString& out, double v)
{
    if (std::isnan(v)) {
        out += QLatin1String("NaN");
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? QLatin1String("-Infinity") : QLatin1String("Infinity");
        return;
    }
    // Zero is handled here because the sign test further down, v < 0, is false for -0.0.
    if (v == 0) {
        out += std::signbit(v) ? QLatin1String("-0.0") : QLatin1String("0.0");
        return;
    }
    // Shortest round-trip digits, then laid out as plain decimals between 1e-6 and 1e21 and with
    // an exponent outside that range.
    char buf[64];
    // The sign is left out and written later, so that the digits can be split and padded by
    // position alone.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(v), std::chars_format::scientific);
    const std::string_view sci(buf, std::size_t(res.ptr - buf));
    const auto ePos = sci.find('e');
    std::string digits;
    for (const char c : sci.substr(0, ePos)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    // std::from_chars accepts a minus but no leading plus, so a '+' is skipped first.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(), exponent);
    const int k = int(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits

    std::string text;
    if (v < 0)
        text += '-';
    // Whole numbers: 1200 has digits "12" and n = 4, so two zeros are added, giving "1200.0".
    if (k <= n && n <= 21) {
        text += digits;
        text.append(std::size_t(n - k), '0');
        text += ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 1234.5 has digits "12345" and n = 4, giving "1234.5".
        text += digits.substr(0, std::size_t(n));
        text += '.';
        text += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00015 has digits "15" and n = -3, so three zeros follow the point.
        text += "0.";
        text.append(std::size_t(-n), '0');
        text += digits;
    } else {
        // One digit goes before the point, so the printed exponent is n - 1: 1.5e-7 has n = -6 and
        // prints "1.5e-7", while 1e21 has n = 22 and prints "1e+21".
        text += digits[0];
        if (k > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += 'e';
        text += n - 1 >= 0 ? '+' : '-';
        text += std::to_string(std::abs(n - 1));
    }
    out += QLatin1String(text.data(), qsizetype(text.size()));
}

QString realText(double v)
{
    QString out;
    appendRealText(out, v);
    return out;
}

namespace {
using Json = nlohmann::ordered_json;

bool jsonNumbersEqual(const Json& a, const Json& b)
{
    // One real is enough to compare both as doubles, which matches how jsonHash treats numbers.
    if (a.is_number_float() || b.is_number_float())
        return realEquals(a.get<double>(), b.get<double>());
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (!a.is_number_unsigned() && !b.is_number_unsigned())
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    const Json& s = a.is_number_unsigned() ? b : a;
    const Json& u = a.is_number_unsigned() ? a : b;
    // The sign is checked before the cast, since -1 would otherwise turn into the largest unsigned
    // value and could equal it.
    return s.get<std::int64_t>() >= 0 && std::uint64_t(s.get<std::int64_t>()) == u.get<std::uint64_t>();
}
} // namespace

bool jsonEquals(const Json& a, const Json& b)
{
    // Numbers come before the type check because 40 and 40.0 have different JSON types.
    if (a.is_number() && b.is_number())
        return jsonNumbersEqual(a, b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEquals(a[i], b[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // The == of ordered_json depends on member order, so members are looked up by key. With
        // equal sizes and unique keys, one pass from a to b is enough.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !jsonEquals(it.value(), *other))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

std::size_t jsonHash(const Json& v, std::size_t seed) noexcept
{
    using detail::avalanche;
    using detail::mix;
    switch (v.type()) {
    case Json::value_t::null:
        return mix(seed, detail::kNoValueHash);
    case Json::value_t::boolean:
        return mix(seed, v.get<bool>() ? 1231 : 1237);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Every number through its double value, so that 40 and 40.0 hash alike.
        return realHash(v.get<double>(), seed);
    case Json::value_t::string:
        return mix(seed, std::hash<std::string>{}(v.get_ref<const std::string&>()));
    case Json::value_t::array: {
        // Elements are folded in one after another, so their order changes the hash, as it does
        // equality.
        std::size_t h = mix(seed, v.size() + 0x51);
        for (const auto& e : v)
            h = mix(h, jsonHash(e, 0));
        return h;
    }
    case Json::value_t::object: {
        std::size_t sum = 0;
        // Addition makes member order irrelevant. Each value is hashed with seed 0, so its share
        // does not depend on its position.
        for (auto it = v.begin(); it != v.end(); ++it)
            sum += avalanche(mix(std::hash<std::string>{}(it.key()), jsonHash(it.value(), 0)));
        return mix(mix(seed, v.size() + 0x0b), sum);
    }
    default:
        return mix(seed, 0);
    }
}

// The text is for reading, not for parsing back: strings and keys are neither quoted nor escaped,
// so the string "null" and a null print alike.
void appendJsonText(QString& out, const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
        out += QLatin1String("null");
        break;
    case Json::value_t::boolean:
        out += v.get<bool>() ? QLatin1String("true") : QLatin1String("false");
        break;
    case Json::value_t::number_integer:
        out += QString::number(v.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += QString::number(v.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        appendRealText(out, v.get<double>());
        break;
    case Json::value_t::string:
        out += QString::fromStdString(v.get_ref<const std::string&>());
        break;
    case Json::value_t::array: {
        out += u'[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            appendJsonText(out, e);
        }
        out += u']';
        break;
    }
    case Json::value_t::object: {
        out += u'{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            out += QString::fromStdString(it.key());
            out += QLatin1String(": ");
            appendJsonText(out, it.value());
        }
        out += u'}';
        break;
    }
    default:
        break;
    }
}

void printText(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

} // namespace quorvane::records
