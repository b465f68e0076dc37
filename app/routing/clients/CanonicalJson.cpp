/*
 * Writes a JSON value as one fixed text and hashes that text, so equal content gives equal bytes.
 * The writer walks the value recursively, sorts the keys of each object on the way and hands reals
 * to a formatter of their own. The fingerprint is taken from this text alone, so a change to
 * escaping, key order or number format changes stored fingerprints. Nothing is kept between calls.
 */
#include "routing/clients/CanonicalJson.h"

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace quorvane {

namespace canonical_json {

// Expects UTF-8 and copies bytes from 0x80 up unchanged, so text outside ASCII is not escaped.
// Only the quote, the backslash and control characters below 0x20 are.
void writeString(QByteArray& out, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // control characters and index outside the hex table.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(char(c));
            }
        }
    }
    out.append('"');
}

// For example U+1F600 begins with the surrogate 0xD83D and so sorts before U+FF01, although its
// UTF-8 bytes sort after it.
bool keyLess(const std::string& a, const std::string& b)
{
    // Code-unit order of the UTF-16 texts, which differs from UTF-8 byte order only above U+FFFF.
    return QString::fromStdString(a) < QString::fromStdString(b);
}

std::vector<std::string> sortedKeys(const Json& object)
{
    std::vector<std::string> keys;
    keys.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end(), keyLess);
    return keys;
}

void write(QByteArray& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.append('{');
        bool first = true;
        for (const std::string& key : sortedKeys(value)) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, key);
            out.append(':');
            write(out, value.at(key));
        }
        out.append('}');
        break;
    }
    case Json::value_t::array: {
        out.append('[');
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out.append(',');
            first = false;
            write(out, element);
        }
        out.append(']');
        break;
    }
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string&>());
        break;
    case Json::value_t::boolean:
        out.append(value.get<bool>() ? "true" : "false");
        break;
    case Json::value_t::number_integer:
        out.append(QByteArray::number(qint64(value.get<std::int64_t>())));
        break;
    // Kept apart from signed integers so that values above 2^63 - 1 keep their digits. Integers
    // get no decimal point, so 40 and 40.0 are different texts.
    case Json::value_t::number_unsigned:
        out.append(QByteArray::number(quint64(value.get<std::uint64_t>())));
        break;
    case Json::value_t::number_float:
        out.append(canonicalRealText(value.get<double>()));
        break;
    default:
        out.append("null");
        break;
    }
}

} // namespace canonical_json

QByteArray canonicalRealText(double value)
{
    if (!std::isfinite(value))
        return "null"; // JSON has no such numbers
    // Zero is settled here because the sign test at the end, value < 0, is false for negative zero
    // and would lose its sign.
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest digits that read back, and the decimal exponent.
    char buffer[64];
    // Without a precision to_chars gives the shortest digits that read back exactly, independent
    // of the locale. The sign is taken off here and put back at the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    // 1234.5 arrives as 1.2345e+03, which leaves the digits 12345 and the exponent 3, so k is 5
    // and n is 4.
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(e + 1));
    const int k = int(digits.size());
    const int n = exponent + 1; // the decimal point sits after n digits

    std::string text;
    // A whole number: 40 has the digit 4 and n = 2, so one zero is filled in and the text is 40.0.
    if (k <= n && n <= 21) {
        text = digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12345 with n = 4 gives 1234.5.
        text = digits.substr(0, std::size_t(n)) + '.' + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.000001 has n = -5 and gets five zeros after the point; 1e-7 has n = -6 and falls
        // through to the exponent form.
        text = "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        // A single digit gets no point, so 1e-7 stays 1e-7, while 1.5e-7 keeps its fraction. The
        // exponent has a sign but no leading zeros.
        text = digits.substr(0, 1);
        if (k > 1)
            text += '.' + digits.substr(1);
        text += 'e';
        text += n - 1 >= 0 ? '+' : '-';
        text += std::to_string(std::abs(n - 1));
    }
    if (value < 0)
        text.insert(text.begin(), '-');
    return QByteArray::fromStdString(text);
}

// Returns a rebuilt copy and leaves scalars as they are. The text and the fingerprint do not need
// it beforehand, since the writer sorts keys itself.
Json canonicalizeJson(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (const std::string& key : canonical_json::sortedKeys(value))
            out[key] = canonicalizeJson(value.at(key));
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(canonicalizeJson(element));
        return out;
    }
    return value;
}

QByteArray canonicalJsonText(const Json& value)
{
    QByteArray out;
    canonical_json::write(out, value);
    return out;
}

QString canonicalJsonFingerprint(const Json& value)
{
    return QString::fromLatin1(QCryptographicHash::hash(canonicalJsonText(value), QCryptographicHash::Sha256).toHex());
}

} // namespace quorvane
