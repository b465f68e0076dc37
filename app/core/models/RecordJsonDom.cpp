/*
 * Turns values of a parsed simdjson document into an ordered JSON document or into the texts,
 * dates and numbers that record fields hold. The header's valueFromElement picks the conversion by
 * field type. Each conversion checks the element's type first, because the value_unsafe calls that
 * follow skip that check, and a mismatch ends in throwElementType.
 */
#include "core/models/RecordJsonDom.h"

#include <algorithm>

namespace quorvane::records::detail {

using simdjson::dom::element_type;

const char* elementTypeName(JsonElement value)
{
    switch (value.type()) {
    case element_type::ARRAY: return "array";
    case element_type::OBJECT: return "object";
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: return "number";
    case element_type::STRING: return "string";
    case element_type::BOOL: return "boolean";
    case element_type::NULL_VALUE: return "null";
    }
    return "null";
}

void throwElementType(JsonElement value, const char* expected)
{
    // The path starts empty; the list and map branches of valueFromElement add their index or key
    // with within() as the exception passes outwards.
    throw RecordJsonException({}, std::string("expected ") + expected + ", found " + elementTypeName(value));
}

nlohmann::ordered_json elementToJson(JsonElement value)
{
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case element_type::ARRAY: {
        Json out(Json::value_t::array);
        auto& items = out.get_ref<Json::array_t&>();
        const simdjson::dom::array array = value.get_array().value_unsafe();
        // Only a hint: simdjson caps the size it reports for very large arrays, and push_back
        // grows the vector past it.
        items.reserve(array.size());
        for (const JsonElement item : array)
            items.push_back(elementToJson(item));
        return out;
    }
    case element_type::OBJECT: {
        // Straight into the ordered object's vector, made at its full size once: growing it
        // copies every member it holds (their keys are constant).
        Json out(Json::value_t::object);
        auto& entries = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        const simdjson::dom::object object = value.get_object().value_unsafe();
        entries.reserve(object.size());
        for (const simdjson::dom::key_value_pair member : object) {
            // Appending to the underlying vector bypasses the ordered object's own key lookup, so
            // repeats are sought here: {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}. The search is
            // linear for each member.
            const auto repeated = std::find_if(entries.begin(), entries.end(),
                [&](const auto& entry) { return entry.first == member.key; });
            if (repeated != entries.end())
                repeated->second = elementToJson(member.value);
            else
                entries.emplace_back(std::string(member.key), elementToJson(member.value));
        }
        return out;
    }
    case element_type::INT64: return Json(value.get_int64().value_unsafe());
    case element_type::UINT64: return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(value.get_double().value_unsafe());
    case element_type::STRING: return Json(std::string(value.get_string().value_unsafe()));
    case element_type::BOOL: return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return Json(nullptr);
    }
    return Json(nullptr);
}

namespace {
// The view points into the parser's storage, so it must be used before that parser is reused or
// destroyed.
std::string_view elementString(JsonElement value)
{
    if (value.type() != element_type::STRING)
        throwElementType(value, "a text");
    return value.get_string().value_unsafe();
}
} // namespace

QString elementToText(JsonElement value)
{
    const std::string_view text = elementString(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Instant elementToInstant(JsonElement value, const JsonRules& rules)
{
    return instantFromUtf8(elementString(value), rules);
}

QDate elementToDate(JsonElement value)
{
    return dateFromUtf8(elementString(value));
}

std::int64_t elementToInteger(JsonElement value, const JsonRules& rules)
{
    // Under this rule even integers pass through a double, so 9007199254740993 arrives as
    // 9007199254740992, and a non-number is reported as "expected a number".
    if (rules.numbersAsFiniteReals)
        return integerOfFiniteReal(elementToReal(value));
    switch (value.type()) {
    case element_type::INT64: return value.get_int64().value_unsafe();
    // simdjson reports this type only for integers above the signed 64-bit maximum.
    case element_type::UINT64: return integerFromUnsigned(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        if (const auto whole = integerFromReal(value.get_double().value_unsafe(), rules))
            return *whole;
        break;
    default: break;
    }
    throwElementType(value, "an integer");
}

double elementToReal(JsonElement value)
{
    switch (value.type()) {
    case element_type::INT64: return double(value.get_int64().value_unsafe());
    case element_type::UINT64: return double(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return value.get_double().value_unsafe();
    default: throwElementType(value, "a number");
    }
}

// Tells the map reader whether a failed value is superseded. With two "a" members at positions 0
// and 1, after = 0 gives true and after = 1 gives false. Positions count every member, repeats
// included, so the caller must advance its counter after failures too.
bool hasLaterKey(simdjson::dom::object object, std::size_t after, std::string_view key)
{
    std::size_t at = 0;
    for (const simdjson::dom::key_value_pair member : object) {
        if (at++ > after && member.key == key)
            return true;
    }
    return false;
}

} // namespace quorvane::records::detail
