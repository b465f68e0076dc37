/*
 * Reads typed members out of one JSON object. The getters for a kind go through ofKind, which
 * looks the member up with find, tests its kind and reports a mismatch to the optional handler;
 * each getter then converts the value it gets back. The Or forms only put a fallback in place of
 * an absent result. The reader holds a reference to the JSON and copies nothing, so that value
 * must outlive the reader.
 */
#include "core/runtime/JsonReader.h"

#include <cmath>

namespace quorvane {

const Json* JsonReader::find(std::string_view key) const
{
    if (!m_object.is_object())
        return nullptr;
    const auto it = m_object.find(key);
    // A null member stops here, so it never reaches the wrong-kind handler.
    if (it == m_object.end() || it->is_null())
        return nullptr;
    // The pointer leads into the JSON being read and is good only while that object lives and its
    // members are not changed.
    return &*it;
}

template <typename Matches>
const Json* JsonReader::ofKind(std::string_view key, std::string_view expected, Matches matches) const
{
    const Json* value = find(key);
    if (!value)
        return nullptr;
    if (matches(*value))
        return value;
    // The handler normally leaves by throwing. Without one, or when it returns, the mismatch reads
    // like a missing member.
    if (m_onWrongKind)
        m_onWrongKind(WrongKind{key, expected, *value});
    return nullptr;
}

std::optional<QString> JsonReader::text(std::string_view key, TextOf accepted) const
{
    const Json* value = ofKind(key, "a text", [accepted](const Json& v) {
        return v.is_string() || accepted == TextOf::anyValue ||
               (accepted == TextOf::stringsAndIntegers && v.is_number_integer());
    });
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string&>());
    // A non-string gets this far only if the kind test let it through, so in this mode it is an
    // integer: 12 becomes "12". Under anyValue it falls to the dump below, where true becomes
    // "true".
    if (accepted == TextOf::stringsAndIntegers)
        return QString::number(value->get<qint64>());
    return QString::fromStdString(value->dump());
}

QString JsonReader::textOr(std::string_view key, const QString& fallback, TextOf accepted) const
{
    std::optional<QString> found = text(key, accepted);
    return found ? *std::move(found) : fallback;
}

std::optional<QString> JsonReader::nonEmptyText(std::string_view key) const
{
    std::optional<QString> found = text(key);
    // An empty string gives none without troubling the handler; a member that is not a string
    // still goes to it through text.
    return found && !found->isEmpty() ? found : std::nullopt;
}

std::optional<double> JsonReader::number(std::string_view key) const
{
    // Integers pass too and become doubles, so those beyond 2^53 may be rounded.
    const Json* value = ofKind(key, "a number", [](const Json& v) { return v.is_number(); });
    return value ? std::optional<double>(value->get<double>()) : std::nullopt;
}

double JsonReader::numberOr(std::string_view key, double fallback) const
{
    return number(key).value_or(fallback);
}

namespace {

// Within the 64-bit range, so that the cut cannot overflow.
bool hasWholePart(double d)
{
    // Both bounds are 2^63, which a double holds exactly, while the largest qint64 (2^63 - 1)
    // would round up to it. Hence the strict comparison at the top.
    return std::isfinite(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0;
}

} // namespace

std::optional<qint64> JsonReader::integer(std::string_view key, IntegerOf accepted) const
{
    // The conversion itself serves as the kind test, so a real that does not fit, such as 1e19, is
    // reported to the handler instead of silently reading as none.
    const Json* value = ofKind(key, "an integer", [accepted](const Json& v) { return integerOf(v, accepted).has_value(); });
    return value ? integerOf(*value, accepted) : std::nullopt;
}

std::optional<qint64> JsonReader::integerOf(const Json& value, IntegerOf accepted)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (accepted == IntegerOf::wholePartOfAnyNumber && value.is_number_float() && hasWholePart(value.get<double>()))
        return qint64(std::trunc(value.get<double>()));
    return std::nullopt;
}

std::optional<bool> JsonReader::flag(std::string_view key) const
{
    const Json* value = ofKind(key, "a truth value", [](const Json& v) { return v.is_boolean(); });
    return value ? std::optional<bool>(value->get<bool>()) : std::nullopt;
}

bool JsonReader::flagOr(std::string_view key, bool fallback) const
{
    return flag(key).value_or(fallback);
}

std::optional<Instant> JsonReader::instant(std::string_view key) const
{
    const Json* value = ofKind(key, "a text", [](const Json& v) { return v.is_string(); });
    return value ? Instant::parseIsoUtf8(value->get_ref<const std::string&>()) : std::nullopt;
}

const Json* JsonReader::object(std::string_view key) const
{
    return ofKind(key, "an object", [](const Json& v) { return v.is_object(); });
}

const Json* JsonReader::array(std::string_view key) const
{
    return ofKind(key, "a list", [](const Json& v) { return v.is_array(); });
}

} // namespace quorvane
