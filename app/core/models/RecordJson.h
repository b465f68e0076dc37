#pragma once

// The generic JSON mapping of records, driven by the same field list as their value semantics.
//
//     nlohmann::ordered_json j = records::toJson(company);   // {"id": ..., "vat_number": ...}
//     Company c = records::fromJson<Company>(j);             // throws RecordJsonException
//
// Keys are the field names in snake_case ("vatNumber" -> "vat_number") unless the record declares
// `static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;`.
// Values: text as strings; integers as JSON integers; reals as JSON reals (40.0 stays 40.0);
// truth values; instants as UTC ISO-8601 texts with microseconds and "Z"; dates as yyyy-MM-dd;
// enumerations as their stored values; nested records as objects; lists and sets as arrays; maps
// with text or enumeration keys as objects; JSON objects as they are; no value as null.
//
// Reading fails as a whole, with the path of the offending field, when a required field is
// missing or null or a value has the wrong type. An optional field that is missing or null reads
// as no value. A record whose backend form defaults some missing or null keys names those fields
// and gives the defaults:
//
//     static constexpr std::array jsonDefaultedFields{std::string_view("usageCount")};
//     static CustomerDriver jsonDefaults() { CustomerDriver d; d.usageCount = 1; return d; }
// Records whose backend form differs (defaults for missing keys, renamed keys,
// encrypted columns) map those fields themselves and may use these helpers for the rest.

#include "core/models/Record.h"

#include <QStringView>

#include <array>
#include <stdexcept>
#include <string>

namespace quorvane::records {

enum class JsonKeyStyle { snakeCase, asDeclared };

// "vatNumber" -> "vat_number": a "_" before every capital letter, which becomes lower case.
std::string toSnakeCase(std::string_view camelCase);

// A JSON value that does not fit the record it is read into.
class RecordJsonException : public std::runtime_error {
public:
    RecordJsonException(std::string path, const std::string& problem);
    // The field path, such as "activities[2].lat".
    const std::string& path() const noexcept { return m_path; }
    // The same failure one level further out.
    RecordJsonException within(std::string_view outer) const;

private:
    RecordJsonException(std::string path, std::string problem, int);
    std::string m_path;
    std::string m_problem;
};

template <Record R>
constexpr JsonKeyStyle jsonKeyStyleOf() noexcept
{
    if constexpr (requires { R::jsonKeyStyle; })
        return R::jsonKeyStyle;
    else
        return JsonKeyStyle::snakeCase;
}

// The JSON keys of R's fields, in declaration order; computed once per record type.
template <Record R>
const std::array<std::string, fieldCount<R>()>& jsonKeys()
{
    static const auto keys = [] {
        std::array<std::string, fieldCount<R>()> out;
        std::size_t i = 0;
        forEachFieldDescriptor<R>([&](const auto& field) {
            out[i++] = jsonKeyStyleOf<R>() == JsonKeyStyle::snakeCase ? toSnakeCase(field.name)
                                                                      : std::string(field.name);
        });
        return out;
    }();
    return keys;
}

namespace detail {
using Json = nlohmann::ordered_json;

[[noreturn]] void throwJsonType(const Json& value, const char* expected);
QString jsonToText(const Json& value);
Instant jsonToInstant(const Json& value);
QDate jsonToDate(const Json& value);
std::int64_t jsonToInteger(const Json& value);
double jsonToReal(const Json& value);

template <typename K>
std::string jsonKeyOf(const K& key)
{
    if constexpr (std::is_same_v<K, QString>)
        return key.toStdString();
    else if constexpr (DomainEnum<K>)
        return storedValue(key).toStdString();
    else
        static_assert(alwaysFalse<K>, "JSON object keys are texts or enumerations");
}

// The member whose stored value is `text` (UTF-8, as JSON holds it).
template <DomainEnum E>
E enumFromJsonText(std::string_view text)
{
    const auto& members = EnumSpec<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].stored == text)
            return static_cast<E>(i);
    }
    throw RecordJsonException({}, "unknown stored value \"" + std::string(text) + "\"");
}

template <typename K>
K keyFromJson(const std::string& key)
{
    if constexpr (std::is_same_v<K, QString>)
        return QString::fromStdString(key);
    else
        return enumFromJsonText<K>(key);
}
} // namespace detail

namespace detail {
template <Record R>
R jsonInitial()
{
    if constexpr (requires { { R::jsonDefaults() } -> std::same_as<R>; })
        return R::jsonDefaults();
    else
        return R{};
}

template <Record R>
constexpr bool isJsonDefaulted(std::string_view field) noexcept
{
    if constexpr (requires { R::jsonDefaultedFields; }) {
        for (const std::string_view name : R::jsonDefaultedFields) {
            if (name == field)
                return true;
        }
    }
    return false;
}
} // namespace detail

template <typename T> nlohmann::ordered_json valueToJson(const T& v);
template <typename T> void valueFromJson(const nlohmann::ordered_json& j, T& out);
template <Record R> nlohmann::ordered_json toJson(const R& r);
template <Record R> R fromJson(const nlohmann::ordered_json& j);

template <typename T>
nlohmann::ordered_json valueToJson(const T& v)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        return v.has_value() ? valueToJson(*v) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, QString>) {
        return v.toStdString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (isInteger<T>) {
        return static_cast<std::int64_t>(v);
    } else if constexpr (isReal<T>) {
        return static_cast<double>(v);
    } else if constexpr (std::is_same_v<T, Instant>) {
        return v.toIsoUtc().toStdString();
    } else if constexpr (std::is_same_v<T, QDate>) {
        return v.toString(Qt::ISODate).toStdString();
    } else if constexpr (DomainEnum<T>) {
        return storedValue(v).toStdString();
    } else if constexpr (isJson<T>) {
        return v;
    } else if constexpr (Record<T>) {
        return toJson(v);
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        for (const auto& e : v)
            out.push_back(valueToJson(e));
        return out;
    } else if constexpr (IsSet<T>::value) {
        // Sorted where the members have an order, so that equal sets write equal texts.
        QList<typename T::value_type> members(v.cbegin(), v.cend());
        if constexpr (std::totally_ordered<typename T::value_type>)
            std::sort(members.begin(), members.end());
        return valueToJson(members);
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        Json out = Json::object();
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            out[jsonKeyOf(it.key())] = valueToJson(it.value());
        return out;
    } else {
        static_assert(alwaysFalse<T>, "no JSON form for this field type");
    }
}

template <typename T>
void valueFromJson(const nlohmann::ordered_json& j, T& out)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            valueFromJson(j, v);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        out = jsonToText(j);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throwJsonType(j, "a truth value");
        out = j.get<bool>();
    } else if constexpr (isInteger<T>) {
        out = static_cast<T>(jsonToInteger(j));
    } else if constexpr (isReal<T>) {
        out = static_cast<T>(jsonToReal(j));
    } else if constexpr (std::is_same_v<T, Instant>) {
        out = jsonToInstant(j);
    } else if constexpr (std::is_same_v<T, QDate>) {
        out = jsonToDate(j);
    } else if constexpr (DomainEnum<T>) {
        if (!j.is_string())
            throwJsonType(j, "a text");
        out = enumFromJsonText<T>(j.get_ref<const std::string&>());
    } else if constexpr (isJson<T>) {
        out = j;
    } else if constexpr (Record<T>) {
        out = fromJson<T>(j);
    } else if constexpr (IsList<T>::value || IsSet<T>::value) {
        if (!j.is_array())
            throwJsonType(j, "an array");
        out.clear();
        out.reserve(qsizetype(j.size()));
        std::size_t i = 0;
        try {
            for (; i < j.size(); ++i) {
                typename T::value_type e{};
                valueFromJson(j[i], e);
                out.insert(out.end(), std::move(e));
            }
        } catch (const RecordJsonException& e) {
            throw e.within("[" + std::to_string(i) + "]");
        }
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        if (!j.is_object())
            throwJsonType(j, "an object");
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                typename T::mapped_type v{};
                valueFromJson(it.value(), v);
                out.insert(keyFromJson<typename T::key_type>(it.key()), std::move(v));
            } catch (const RecordJsonException& e) {
                throw e.within(it.key());
            }
        }
    } else {
        static_assert(alwaysFalse<T>, "no JSON form for this field type");
    }
}

// A record with a backend form of its own (`static R fromJson(const ordered_json&)` and
// `ordered_json toJson() const`) is read and written through it, also where it is nested.
template <Record R>
nlohmann::ordered_json toJson(const R& r)
{
    if constexpr (requires { { r.toJson() } -> std::same_as<nlohmann::ordered_json>; })
        return r.toJson();
    const auto& keys = jsonKeys<R>();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::size_t i = 0;
    forEachFieldDescriptor<R>(
        [&](const auto& field) { out[keys[i++]] = valueToJson(r.*(field.member)); });
    return out;
}

template <Record R>
R fromJson(const nlohmann::ordered_json& j)
{
    if constexpr (requires { { R::fromJson(j) } -> std::same_as<R>; })
        return R::fromJson(j);
    if (!j.is_object())
        detail::throwJsonType(j, "an object");
    const auto& keys = jsonKeys<R>();
    R r = detail::jsonInitial<R>();
    std::size_t i = 0;
    forEachFieldDescriptor<R>([&](const auto& field) {
        const std::string& key = keys[i++];
        using T = typename std::remove_cvref_t<decltype(field)>::Type;
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) {
            if (detail::isJsonDefaulted<R>(field.name))
                return;
            if constexpr (detail::IsOptional<T>::value)
                (r.*(field.member)).reset();
            else
                throw RecordJsonException(key, it == j.end() ? "is missing" : "is null");
            return;
        }
        try {
            valueFromJson(*it, r.*(field.member));
        } catch (const RecordJsonException& e) {
            throw e.within(key);
        }
    });
    return r;
}

} // namespace quorvane::records
