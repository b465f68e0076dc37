#pragma once

// Records read straight from a parsed answer, by the same declaration as RecordJson.h (keys,
// options, forms, rules, defaults, errors), without building an ordered document first.
//
//     thread_local simdjson::dom::parser parser;
//     simdjson::dom::element rows = parser.parse(body.constData(), body.size());
//     for (simdjson::dom::element row : rows.get_array().value())
//         trips.append(records::fromElement<Trip>(row));
//
// simdjson's parsed form is a flat tape that is read in one pass; the ordered document of the
// same answer costs an allocation for every key and value and its destruction afterwards, which
// was most of the time of a bulk read. The result and the failures are those of fromJson over
// the document the same answer gives (a repeated key: its last value counts).
//
// Where a field's value comes from elsewhere than the row (a column decrypted before the read, a
// part of the row brought into its current shape), the caller hands it in as a document of that
// value alone, in the field's declaration position: it is read as fromJson reads it. A field
// with a form of its own gets a small document of its value, as the form takes one.

#include "core/models/RecordJson.h"

#include <simdjson.h>

#include <cmath>
#include <deque>
#include <optional>
#include <span>

namespace quorvane::records {

using JsonElement = simdjson::dom::element;

namespace detail {
// The JSON type name nlohmann gives the same value ("string", "number", ...).
const char* elementTypeName(JsonElement value);
[[noreturn]] void throwElementType(JsonElement value, const char* expected);
// The ordered document of the element: same values, same key order, a repeated key's last value
// at its first place.
nlohmann::ordered_json elementToJson(JsonElement value);
QString elementToText(JsonElement value);
Instant elementToInstant(JsonElement value, const JsonRules& rules);
QDate elementToDate(JsonElement value);
std::int64_t elementToInteger(JsonElement value, const JsonRules& rules);
double elementToReal(JsonElement value);
bool hasLaterKey(simdjson::dom::object object, std::size_t after, std::string_view key);
} // namespace detail

// A document handed in for a key of the row that a field reads besides or instead of its own
// (QUORVANE_JSON_INSTEAD, QUORVANE_JSON_FOLD); a null value reads as the key missing.
struct OtherDocument {
    std::string_view key;
    const nlohmann::ordered_json* value = nullptr;
};

template <typename T> void valueFromElement(JsonElement e, T& out, const JsonRules& rules);
template <Record R> R fromElement(JsonElement e, std::span<const nlohmann::ordered_json* const> given = {},
    std::span<const OtherDocument> others = {});
template <Record R, typename D> R fromElementAs(JsonElement e, std::span<const nlohmann::ordered_json* const> given = {});

template <typename T>
void valueFromElement(JsonElement e, T& out, const JsonRules& rules)
{
    using namespace detail;
    using simdjson::dom::element_type;
    if constexpr (IsOptional<T>::value) {
        if (e.type() == element_type::NULL_VALUE) {
            out.reset();
        } else {
            typename T::value_type v{};
            valueFromElement(e, v, rules);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        out = elementToText(e);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (e.type() != element_type::BOOL)
            throwElementType(e, "a truth value");
        out = e.get_bool().value_unsafe();
    } else if constexpr (isInteger<T>) {
        out = static_cast<T>(elementToInteger(e, rules));
    } else if constexpr (isReal<T>) {
        out = static_cast<T>(elementToReal(e));
        if (rules.numbersAsFiniteReals && !std::isfinite(double(out)))
            throw RecordJsonException({}, "is not a finite number");
    } else if constexpr (std::is_same_v<T, Instant>) {
        out = elementToInstant(e, rules);
    } else if constexpr (std::is_same_v<T, QDate>) {
        out = elementToDate(e);
    } else if constexpr (DomainEnum<T>) {
        if (e.type() != element_type::STRING) {
            if (rules.enumFailureAsInvalidArgument)
                throwUnknownEnumText(elementToJson(e).dump(), enumStoredTexts<T>(), true);
            throwElementType(e, "a text");
        }
        out = enumFromJsonText<T>(e.get_string().value_unsafe(), rules);
    } else if constexpr (isJson<T>) {
        out = elementToJson(e);
    } else if constexpr (Record<T>) {
        out = fromElement<T>(e);
    } else if constexpr (IsList<T>::value || IsSet<T>::value) {
        if (e.type() != element_type::ARRAY)
            throwElementType(e, "an array");
        const simdjson::dom::array items = e.get_array().value_unsafe();
        out.clear();
        out.reserve(qsizetype(items.size()));
        std::size_t i = 0;
        try {
            for (const JsonElement item : items) {
                if constexpr (IsJsonList<T>::value) {
                    if (rules.jsonListsHoldObjects && item.type() != element_type::OBJECT)
                        throwElementType(item, "an object");
                }
                typename T::value_type v{};
                valueFromElement(item, v, rules);
                out.insert(out.end(), std::move(v));
                ++i;
            }
        } catch (const RecordJsonException& failure) {
            throw failure.within("[" + std::to_string(i) + "]");
        }
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        if (e.type() != element_type::OBJECT)
            throwElementType(e, "an object");
        const simdjson::dom::object members = e.get_object().value_unsafe();
        out.clear();
        std::size_t at = 0;
        for (const simdjson::dom::key_value_pair member : members) {
            const std::string key(member.key);
            try {
                typename T::mapped_type v{};
                valueFromElement(member.value, v, rules);
                out.insert(keyFromJson<typename T::key_type>(key), std::move(v));
            } catch (const RecordJsonException& failure) {
                // A repeated key's last value counts; an earlier one is no failure.
                if (!hasLaterKey(members, at, member.key))
                    throw failure.within(key);
            }
            ++at;
        }
    } else {
        static_assert(alwaysFalse<T>, "no JSON form for this field type");
    }
}

namespace detail {

// The fields of one object as readRecord asks for them (by the declaration D of R's stored form):
// for each field position, its value in the object (the last of a repeated key), else the given
// document of it.
template <Record R, typename D = R>
class ElementFields {
public:
    ElementFields(JsonElement row, std::span<const nlohmann::ordered_json* const> given, std::span<const OtherDocument> others)
        : m_row(row.get_object().value_unsafe())
        , m_given(given)
        , m_others(others)
    {
        const auto& index = jsonKeyIndex<R, D>();
        for (const simdjson::dom::key_value_pair member : m_row) {
            const auto hit = index.find(member.key);
            if (hit != index.end()) {
                m_found[hit->second] = member.value;
                m_present[hit->second] = true;
            }
        }
    }

    FieldPresence locate(std::size_t i, const JsonFieldOption& option, const std::string& key)
    {
        m_document = i < m_given.size() ? m_given[i] : nullptr;
        if (m_document)
            return m_document->is_null() ? FieldPresence::null : FieldPresence::value;
        bool present = m_present[i];
        m_element = m_found[i];
        if (!option.embeddedIn.empty())
            present = embedded(option.embeddedIn, key);
        if (!present)
            return FieldPresence::missing;
        return m_element.type() == simdjson::dom::element_type::NULL_VALUE ? FieldPresence::null : FieldPresence::value;
    }

    template <typename T>
    void read(const JsonFieldOption& option, T& into, const JsonRules& rules) const
    {
        if (m_document) {
            if (option.codec.read)
                option.codec.read(*m_document, &into);
            else
                valueFromJson(*m_document, into, rules);
        } else if (option.codec.read) {
            const nlohmann::ordered_json value = elementToJson(m_element);
            option.codec.read(value, &into);
        } else {
            valueFromElement(m_element, into, rules);
        }
    }

    // The value under another key of the row, as a document: the one handed in for it, else the
    // row's own (the last of its repeats); none when it is missing or null.
    const nlohmann::ordered_json* other(std::string_view key)
    {
        for (const OtherDocument& handed : m_others) {
            if (handed.key == key)
                return handed.value && !handed.value->is_null() ? handed.value : nullptr;
        }
        std::optional<JsonElement> found;
        for (const simdjson::dom::key_value_pair member : m_row) {
            if (member.key == key)
                found = member.value;
        }
        if (!found || found->type() == simdjson::dom::element_type::NULL_VALUE)
            return nullptr;
        return &m_otherDocuments.emplace_back(elementToJson(*found));
    }

private:
    // The member `key` of the object under `object` (each the last of its repeats).
    bool embedded(std::string_view object, std::string_view key)
    {
        bool found = false;
        for (const simdjson::dom::key_value_pair member : m_row) {
            if (member.key == object) {
                found = member.value.type() == simdjson::dom::element_type::OBJECT;
                if (found)
                    m_element = member.value;
            }
        }
        if (!found)
            return false;
        found = false;
        const simdjson::dom::object members = m_element.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair member : members) {
            if (member.key == key) {
                m_element = member.value;
                found = true;
            }
        }
        return found;
    }

    simdjson::dom::object m_row;
    std::span<const nlohmann::ordered_json* const> m_given;
    std::span<const OtherDocument> m_others;
    std::deque<nlohmann::ordered_json> m_otherDocuments;
    std::array<JsonElement, fieldCount<R>()> m_found{};
    std::array<bool, fieldCount<R>()> m_present{};
    JsonElement m_element;
    const nlohmann::ordered_json* m_document = nullptr;
};

template <Record R, typename D = R>
R readRecordFromElement(JsonElement e, std::span<const nlohmann::ordered_json* const> given,
    std::span<const OtherDocument> others)
{
    if constexpr (!std::is_same_v<R, D>) {
        // As readRecord<R, D> treats a value that is no object.
        if constexpr (requires(const nlohmann::ordered_json& j) { D::jsonNotAnObject(j); }) {
            if (e.type() != simdjson::dom::element_type::OBJECT)
                return readRecord<R, D>(elementToJson(e));
        }
    }
    if (e.type() != simdjson::dom::element_type::OBJECT)
        throwElementType(e, "an object");
    ElementFields<R, D> fields(e, given, others);
    return readRecordFields<R, D>(fields);
}

} // namespace detail

// R read from an element as fromJson<R> reads the element's document. `given` holds, by field
// position (jsonKeyIndex), documents read in place of the row's own values; null where none.
// `others`: documents read in place of the row's values of other keys that fields read.
template <Record R>
R fromElement(JsonElement e, std::span<const nlohmann::ordered_json* const> given, std::span<const OtherDocument> others)
{
    if constexpr (detail::upgradesRows<R>) {
        // Rows of older shapes are brought into the current one as documents; a caller that
        // hands in the parts the upgrade touches, already in shape, has the rest read from here.
        if (given.empty())
            return fromJson<R>(detail::elementToJson(e));
    }
    if constexpr (requires(const nlohmann::ordered_json& j) { { R::fromJson(j) } -> std::same_as<R>; }) {
        // A record with a form of its own reads its document.
        return R::fromJson(detail::elementToJson(e));
    } else if constexpr (jsonRulesOf<R>().failuresAsFormat) {
        try {
            return detail::readRecordFromElement<R>(e, given, others);
        } catch (const RecordJsonException& failure) {
            detail::throwAsFormat(R::recordName, failure);
        }
    } else {
        return detail::readRecordFromElement<R>(e, given, others);
    }
}

// R read from an element by another declaration D of its stored form, as fromJsonAs<R, D> reads
// the element's document; `given` as fromElement takes it.
template <Record R, typename D>
R fromElementAs(JsonElement e, std::span<const nlohmann::ordered_json* const> given)
{
    if constexpr (requires(const RecordJsonException& failure) { D::jsonFailure(failure); }) {
        try {
            return detail::readRecordFromElement<R, D>(e, given, {});
        } catch (const RecordJsonException& failure) {
            D::jsonFailure(failure);
            throw;
        }
    } else if constexpr (jsonRulesOf<R, D>().failuresAsFormat) {
        try {
            return detail::readRecordFromElement<R, D>(e, given, {});
        } catch (const RecordJsonException& failure) {
            detail::throwAsFormat(R::recordName, failure);
        }
    } else {
        return detail::readRecordFromElement<R, D>(e, given, {});
    }
}

} // namespace quorvane::records
