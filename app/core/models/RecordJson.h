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
// with text or enumeration keys as objects, and so are lists of (key, value) pairs, in the
// list's order (a map whose order is its own); JSON objects as they are; no value as null.
//
// Reading fails as a whole, with the path of the offending field, when a required field is
// missing or null or a value has the wrong type. An optional field that is missing or null reads
// as no value. A field declared with a default (`((int) usageCount, 1)`, Record.h) reads as its
// default when its key is missing or null, and is written as any other value. A record whose
// backend form defaults some missing or null keys to values its declaration does not hold names
// those fields and gives the defaults:
//
//     static constexpr std::array jsonDefaultedFields{std::string_view("usageCount")};
//     static CustomerDriver jsonDefaults() { CustomerDriver d; d.usageCount = 1; return d; }
//
// A record whose stored form differs field by field says so beside its declaration, in one place:
//
//     template <typename Self = TripActivity>
//     static constexpr auto jsonFields()
//     {
//         return std::array{
//             QUORVANE_JSON_KEY(dateTime, "dateTime"),                  // a key of its own
//             QUORVANE_JSON_FORM(dateTime, WallClockTimeForm),          // a form of its own
//             QUORVANE_JSON_OMIT_NULL(label),                           // written only with a value
//             QUORVANE_JSON_LENIENT(category),                          // unreadable reads as default
//             QUORVANE_JSON_EMBEDDED(customerName, "customers", "name"), // from a joined row
//             QUORVANE_JSON_SKIP(position),                             // neither read nor written
//             QUORVANE_JSON_INTO_ROW(query, QueryAndFixedKeysForm),      // its key and fixed ones after it
//             QUORVANE_JSON_INSTEAD(items, "invoice_line_items", LinesInOrderForm), // another key first
//             QUORVANE_JSON_FOLD(tripIds, "primary_trip_id", AppendTripForm),      // a legacy key folded in
//             QUORVANE_JSON_FROM_ROW(total, TotalOfLinesForm)};                    // from the whole row
//     }
//
// A lenient field never fails the read: a value that is missing, null, of another kind, an
// unknown stored value or an unreadable text gives the field's default (its value in
// `jsonDefaults()`, else none, empty, 0 or false). An embedded field is read from a member of an
// object embedded in the row (a join such as `customers(name)`); an absent or null object reads as
// a missing value (a failure for a required field), and the field is never written. A field from
// the row is given by its form's read of the whole row (a total over several keys), never written.
//
// INTO_ROW writes the field through its form's `writeIntoRow(row, value)`, which puts the field's
// key into the row and after it the keys of fixed value that the row's reader expects there (a
// query's filters that are always off); it is read from its own key as any field.
//
// INSTEAD reads the field from another key of the row through a form when that key holds a value
// (and then ignores the field's own key); FOLD reads the field as usual and then hands the value
// under the other key, when there is one, to the form's read with the field as read so far. Both
// only read: the field is written under its own key.
//
// A form is a tag type; `JsonForm<Tag, Self>` is specialised beside the code that reads and
// writes it (a form over encrypted columns lives with the encryption), and is looked up only where
// the record's JSON mapping is used. A form with `static void absent(T&)` (or `absent(T&, const
// Self&)`, given the fields read before it, or `absent(T&, const Self&, const JsonReadContext&)`,
// given the moment of a read by fromJsonAt too) says itself what a missing or null value means: a
// default of its own, from those fields or from that moment, or a failure of its own. A form
// with `static constexpr bool readsNull = true;` reads a null value as any other: only a missing
// key is absent then. Rules that hold for every field of a record:
//
//     static constexpr records::JsonRules jsonRules{.enumFailureAsArgument = true, ...};
//
// `static void jsonFailure(const RecordJsonException&)` throws a failure to read in the record's
// own words (the path and the problem are there to build them from).
// `static constexpr std::array jsonReadOrder{std::string_view("activities"), ...}` reads the fields
// it names first, in its order, and the others after them as declared: a row with several faults
// fails with the first in that order.
// `static void jsonAfterRead(R&)` mends values after a read (`jsonAfterRead(R&, const
// JsonReadContext&)` given the moment of a read by fromJsonAt as well), and `static jsonNotAnObject(const
// Json&)` throws the record's own failure for a row that is not an object (or, returning R, says
// what such a value reads as).
//
// The same record may be stored in another form elsewhere (the lines of a note row are read more
// leniently than those of an invoice): a struct D declares that form as R would (`jsonFields<Self
// = R>()`, rules, defaults) and `fromJsonAs<R, D>(j)` reads by it.
//
// Build cost: a record's mapping is compiled in each file that reads or writes it, with the
// mappings of the records nested in it. Nested records whose mappings make a file slow to compile
// have them compiled once: their header (after what their forms need, outside any namespace) says
//
//     QUORVANE_RECORD_JSON_EXTERN(quorvane::TripActivity)
//
// and one .cpp file that includes it says QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripActivity).

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"

#include <QStringView>

#include <array>
#include <unordered_map>
#include <vector>
#include <stdexcept>
#include <string>

namespace quorvane::records {

// "vatNumber" -> "vat_number": a "_" before every capital letter, which becomes lower case.
std::string toSnakeCase(std::string_view camelCase);

// A JSON value that does not fit the record it is read into.
class RecordJsonException : public std::runtime_error {
public:
    RecordJsonException(std::string path, const std::string& problem);
    // The field path, such as "activities[2].lat".
    const std::string& path() const noexcept { return m_path; }
    // What is wrong, without the path ("is missing").
    const std::string& problem() const noexcept { return m_problem; }
    // The same failure one level further out.
    RecordJsonException within(std::string_view outer) const;

private:
    RecordJsonException(std::string path, std::string problem, int);
    std::string m_path;
    std::string m_problem;
};

// Where the stored form of R is declared: R itself, or a declaration D of another stored form of
// the same record (read with fromJsonAs<R, D>): D gives the key style, rules, field options and
// defaults as R would, its `jsonFields<Self = R>()` naming R's fields.
template <Record R, typename D = R>
constexpr JsonKeyStyle jsonKeyStyleOf() noexcept
{
    if constexpr (requires { D::jsonKeyStyle; })
        return D::jsonKeyStyle;
    else
        return JsonKeyStyle::snakeCase;
}

template <Record R, typename D = R>
constexpr JsonRules jsonRulesOf() noexcept
{
    if constexpr (requires { D::jsonRules; })
        return D::jsonRules;
    else
        return JsonRules{};
}

// The options of one field, merged over all entries that name it.
template <Record R, typename D = R>
JsonFieldOption jsonFieldOptionOf(std::string_view field)
{
    JsonFieldOption merged{field};
    if constexpr (requires { D::template jsonFields<R>(); }) {
        static constexpr auto options = D::template jsonFields<R>();
        for (const JsonFieldOption& option : options) {
            if (option.field != field)
                continue;
            if (!option.key.empty())
                merged.key = option.key;
            if (option.codec.type)
                merged.codec = option.codec;
            if (!option.embeddedIn.empty())
                merged.embeddedIn = option.embeddedIn;
            if (!option.otherKey.empty()) {
                merged.otherKey = option.otherKey;
                merged.otherCodec = option.otherCodec;
                merged.otherReplaces = option.otherReplaces;
            }
            merged.omitWhenNull = merged.omitWhenNull || option.omitWhenNull;
            merged.lenient = merged.lenient || option.lenient;
            merged.skipped = merged.skipped || option.skipped;
            merged.fromRow = merged.fromRow || option.fromRow;
            if (option.writeIntoRow)
                merged.writeIntoRow = option.writeIntoRow;
        }
    }
    return merged;
}

// The JSON keys of R's fields, in declaration order; computed once per record type.
template <Record R, typename D = R>
const std::array<std::string, fieldCount<R>()>& jsonKeys()
{
    static const auto keys = [] {
        std::array<std::string, fieldCount<R>()> out;
        std::size_t i = 0;
        forEachFieldDescriptor<R>([&](const auto& field) {
            const JsonFieldOption option = jsonFieldOptionOf<R, D>(field.name);
            if (!option.key.empty())
                out[i++] = std::string(option.key);
            else
                out[i++] = jsonKeyStyleOf<R, D>() == JsonKeyStyle::snakeCase ? toSnakeCase(field.name)
                                                                             : std::string(field.name);
        });
        return out;
    }();
    return keys;
}

// The key of one field of R by its declared name; empty for a name R does not declare.
template <Record R>
std::string_view jsonKeyOfField(std::string_view field)
{
    const auto& keys = jsonKeys<R>();
    std::size_t i = 0;
    std::string_view found;
    forEachFieldDescriptor<R>([&](const auto& descriptor) {
        if (descriptor.name == field)
            found = keys[i];
        ++i;
    });
    return found;
}

// The options of R's fields, in declaration order; computed once per record type.
template <Record R, typename D = R>
const std::array<JsonFieldOption, fieldCount<R>()>& jsonFieldOptions()
{
    static const auto options = [] {
        std::array<JsonFieldOption, fieldCount<R>()> out;
        std::size_t i = 0;
        forEachFieldDescriptor<R>([&](const auto& field) { out[i++] = jsonFieldOptionOf<R, D>(field.name); });
        return out;
    }();
    return options;
}

// The field position of each JSON key of the row itself (embedded fields are found through their
// object); computed once per record type.
template <Record R, typename D = R>
const std::unordered_map<std::string_view, std::size_t>& jsonKeyIndex()
{
    static const auto index = [] {
        std::unordered_map<std::string_view, std::size_t> out;
        const auto& keys = jsonKeys<R, D>();
        const auto& options = jsonFieldOptions<R, D>();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (options[i].embeddedIn.empty())
                out.emplace(keys[i], i);
        }
        return out;
    }();
    return index;
}

namespace detail {
using Json = nlohmann::ordered_json;

[[noreturn]] void throwJsonType(const Json& value, const char* expected);
QString jsonToText(const Json& value);
Instant jsonToInstant(const Json& value);
QDate jsonToDate(const Json& value);
std::int64_t jsonToInteger(const Json& value);
double jsonToReal(const Json& value);
// The same under a record's rules.
Instant jsonToInstant(const Json& value, const JsonRules& rules);
std::int64_t jsonToInteger(const Json& value, const JsonRules& rules);
std::string instantToJsonText(const Instant& value, const JsonRules& rules);
// The conversions behind them, for any reader of JSON texts and numbers: the same values, the
// same failures.
Instant instantFromUtf8(std::string_view text, const JsonRules& rules);
QDate dateFromUtf8(std::string_view text);
std::int64_t integerFromUnsigned(std::uint64_t value);
// A real that reads as an integer under the rules; none when it does not.
std::optional<std::int64_t> integerFromReal(double value, const JsonRules& rules);
// The whole part of a finite real (numbersAsFiniteReals); a failure for one that is not finite.
std::int64_t integerOfFiniteReal(double value);
double jsonToReal(const Json& value, const JsonRules& rules);
[[noreturn]] void throwUnknownEnumText(std::string_view text, const std::vector<std::string_view>& supported,
    bool asInvalidArgument = false);
[[noreturn]] void throwMissingEnumValue(const std::vector<std::string_view>& supported, bool asInvalidArgument = false);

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
std::vector<std::string_view> enumStoredTexts()
{
    std::vector<std::string_view> out;
    for (const auto& member : EnumSpec<E>::members)
        out.push_back(member.stored);
    return out;
}

template <DomainEnum E>
E enumFromJsonText(std::string_view text, const JsonRules& rules = {})
{
    const auto& members = EnumSpec<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].stored == text)
            return static_cast<E>(i);
    }
    if (rules.enumFailureAsArgument || rules.enumFailureAsInvalidArgument)
        throwUnknownEnumText(text, enumStoredTexts<E>(), rules.enumFailureAsInvalidArgument);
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
template <Record R, typename D = R>
R jsonInitial()
{
    if constexpr (requires { { D::jsonDefaults() } -> std::same_as<R>; })
        return D::jsonDefaults();
    else
        return R{};
}

template <Record R, typename D = R>
constexpr bool isJsonDefaulted(std::string_view field) noexcept
{
    if constexpr (requires { R::recordFieldHasDefault(field); }) {
        if (R::recordFieldHasDefault(field))
            return true;
    }
    if constexpr (requires { D::jsonDefaultedFields; }) {
        for (const std::string_view name : D::jsonDefaultedFields) {
            if (name == field)
                return true;
        }
    }
    return false;
}
} // namespace detail

template <typename T> nlohmann::ordered_json valueToJson(const T& v, const JsonRules& rules);
template <typename T> void valueFromJson(const nlohmann::ordered_json& j, T& out, const JsonRules& rules);
template <Record R> nlohmann::ordered_json toJson(const R& r);
template <Record R> R fromJson(const nlohmann::ordered_json& j);
template <Record R> R fromJson(nlohmann::ordered_json&& j);

namespace detail {
template <typename T> struct IsJsonList : std::false_type {};
template <typename E> struct IsJsonList<QList<E>> : std::bool_constant<isJson<E>> {};
// A list of (key, value) pairs with text or enumeration keys: an object in the list's order.
template <typename T> struct IsKeyedList : std::false_type {};
template <typename K, typename V>
struct IsKeyedList<QList<std::pair<K, V>>> : std::bool_constant<std::is_same_v<K, QString> || DomainEnum<K>> {};
} // namespace detail

template <typename T>
nlohmann::ordered_json valueToJson(const T& v, const JsonRules& rules)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        return v.has_value() ? valueToJson(*v, rules) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, QString>) {
        return v.toStdString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (isInteger<T>) {
        return static_cast<std::int64_t>(v);
    } else if constexpr (isReal<T>) {
        return static_cast<double>(v);
    } else if constexpr (std::is_same_v<T, Instant>) {
        return instantToJsonText(v, rules);
    } else if constexpr (std::is_same_v<T, QDate>) {
        return v.toString(Qt::ISODate).toStdString();
    } else if constexpr (DomainEnum<T>) {
        return storedValue(v).toStdString();
    } else if constexpr (isJson<T>) {
        return v;
    } else if constexpr (Record<T>) {
        return toJson(v);
    } else if constexpr (IsKeyedList<T>::value) {
        Json out = Json::object();
        for (const auto& [key, value] : v)
            out[jsonKeyOf(key)] = valueToJson(value, rules);
        return out;
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        for (const auto& e : v)
            out.push_back(valueToJson(e, rules));
        return out;
    } else if constexpr (IsSet<T>::value) {
        // Sorted where the members have an order, so that equal sets write equal texts.
        QList<typename T::value_type> members(v.cbegin(), v.cend());
        if constexpr (std::totally_ordered<typename T::value_type>)
            std::sort(members.begin(), members.end());
        return valueToJson(members, rules);
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        Json out = Json::object();
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            out[jsonKeyOf(it.key())] = valueToJson(it.value(), rules);
        return out;
    } else {
        static_assert(alwaysFalse<T>, "no JSON form for this field type");
    }
}

template <typename T>
nlohmann::ordered_json valueToJson(const T& v)
{
    return valueToJson(v, JsonRules{});
}

template <typename T>
void valueFromJson(const nlohmann::ordered_json& j, T& out, const JsonRules& rules)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            valueFromJson(j, v, rules);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        out = jsonToText(j);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throwJsonType(j, "a truth value");
        out = j.get<bool>();
    } else if constexpr (isInteger<T>) {
        out = static_cast<T>(jsonToInteger(j, rules));
    } else if constexpr (isReal<T>) {
        out = static_cast<T>(jsonToReal(j, rules));
    } else if constexpr (std::is_same_v<T, Instant>) {
        out = jsonToInstant(j, rules);
    } else if constexpr (std::is_same_v<T, QDate>) {
        out = jsonToDate(j);
    } else if constexpr (DomainEnum<T>) {
        if (!j.is_string()) {
            if (rules.enumFailureAsInvalidArgument)
                throwUnknownEnumText(j.dump(), enumStoredTexts<T>(), true);
            throwJsonType(j, "a text");
        }
        out = enumFromJsonText<T>(j.get_ref<const std::string&>(), rules);
    } else if constexpr (isJson<T>) {
        out = j;
    } else if constexpr (Record<T>) {
        out = fromJson<T>(j);
    } else if constexpr (IsKeyedList<T>::value) {
        if (!j.is_object())
            throwJsonType(j, "an object");
        out.clear();
        out.reserve(qsizetype(j.size()));
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                typename T::value_type::second_type v{};
                valueFromJson(it.value(), v, rules);
                out.append({keyFromJson<typename T::value_type::first_type>(it.key()), std::move(v)});
            } catch (const RecordJsonException& e) {
                throw e.within(it.key());
            }
        }
    } else if constexpr (IsList<T>::value || IsSet<T>::value) {
        if (!j.is_array())
            throwJsonType(j, "an array");
        out.clear();
        out.reserve(qsizetype(j.size()));
        std::size_t i = 0;
        try {
            for (; i < j.size(); ++i) {
                if constexpr (IsJsonList<T>::value) {
                    if (rules.jsonListsHoldObjects && !j[i].is_object())
                        throwJsonType(j[i], "an object");
                }
                typename T::value_type e{};
                valueFromJson(j[i], e, rules);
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
                valueFromJson(it.value(), v, rules);
                out.insert(keyFromJson<typename T::key_type>(it.key()), std::move(v));
            } catch (const RecordJsonException& e) {
                throw e.within(it.key());
            }
        }
    } else {
        static_assert(alwaysFalse<T>, "no JSON form for this field type");
    }
}

template <typename T>
void valueFromJson(const nlohmann::ordered_json& j, T& out)
{
    valueFromJson(j, out, JsonRules{});
}

// R written by its declaration alone; see fromJsonAsDeclared.
template <Record R>
nlohmann::ordered_json toJsonAsDeclared(const R& r)
{
    constexpr JsonRules rules = jsonRulesOf<R>();
    const auto& keys = jsonKeys<R>();
    const auto& options = jsonFieldOptions<R>();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::size_t i = 0;
    forEachFieldDescriptor<R>([&](const auto& field) {
        const JsonFieldOption& option = options[i];
        const std::string& key = keys[i++];
        if (!option.embeddedIn.empty() || option.skipped || option.fromRow)
            return;
        const auto& value = r.*(field.member);
        if constexpr (detail::IsOptional<std::remove_cvref_t<decltype(value)>>::value) {
            if (option.omitWhenNull && !value.has_value())
                return;
        }
        if (option.writeIntoRow)
            option.writeIntoRow(out, &value);
        else if (option.codec.write)
            option.codec.write(out[key], &value);
        else
            out[key] = valueToJson(value, rules);
    });
    return out;
}

// A record with a backend form of its own (`static R fromJson(const ordered_json&)` and
// `ordered_json toJson() const`) is read and written through it, also where it is nested.
template <Record R>
nlohmann::ordered_json toJson(const R& r)
{
    if constexpr (requires { { r.toJson() } -> std::same_as<nlohmann::ordered_json>; })
        return r.toJson();
    else
        return toJsonAsDeclared(r);
}

namespace detail {
[[noreturn]] void throwAsFormat(std::string_view recordName, const RecordJsonException& failure);

// The member `key` of the object embedded under `object`; null when either is absent.
const nlohmann::ordered_json* embeddedMember(const nlohmann::ordered_json& row, std::string_view object,
    const std::string& key);

enum class FieldPresence { missing, null, value };

// The fields of one object of a document as readRecordFields asks for them.
template <Record R, typename D = R>
class DocumentFields {
public:
    explicit DocumentFields(const nlohmann::ordered_json& row) : m_row(row)
    {
        // One pass over the object's keys: an ordered object finds a key by walking its entries,
        // which for every field of a wide record is most of the cost of a read.
        const auto& index = jsonKeyIndex<R, D>();
        for (auto entry = row.begin(); entry != row.end(); ++entry) {
            const auto hit = index.find(std::string_view(entry.key()));
            if (hit != index.end() && !m_found[hit->second])
                m_found[hit->second] = &*entry;
        }
    }

    FieldPresence locate(std::size_t i, const JsonFieldOption& option, const std::string& key)
    {
        m_value = option.embeddedIn.empty() ? m_found[i] : embeddedMember(m_row, option.embeddedIn, key);
        if (!m_value)
            return FieldPresence::missing;
        return m_value->is_null() ? FieldPresence::null : FieldPresence::value;
    }

    template <typename T>
    void read(const JsonFieldOption& option, T& into, const JsonRules& rules) const
    {
        if (option.codec.read)
            option.codec.read(*m_value, &into);
        else
            valueFromJson(*m_value, into, rules);
    }

    const nlohmann::ordered_json& document() const { return m_row; }

    // The value under another key of the row; none when it is missing or null.
    const nlohmann::ordered_json* other(std::string_view key) const
    {
        const auto it = m_row.find(key);
        return it == m_row.end() || it->is_null() ? nullptr : &*it;
    }

private:
    const nlohmann::ordered_json& m_row;
    std::array<const nlohmann::ordered_json*, fieldCount<R>()> m_found{};
    const nlohmann::ordered_json* m_value = nullptr;
};

// The field positions of R in the order D reads them: the fields its `jsonReadOrder` names first,
// in that order, then the others in declaration order.
template <Record R, typename D>
std::array<std::size_t, fieldCount<R>()> jsonReadOrderOf()
{
    std::array<std::size_t, fieldCount<R>()> order{};
    std::array<bool, fieldCount<R>()> placed{};
    std::size_t next = 0;
    for (const std::string_view name : D::jsonReadOrder) {
        std::size_t i = 0;
        forEachFieldDescriptor<R>([&](const auto& field) {
            if (field.name == name && !placed[i]) {
                placed[i] = true;
                order[next++] = i;
            }
            ++i;
        });
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!placed[i])
            order[next++] = i;
    }
    return order;
}

// R from the fields of one object, whatever holds them: `fields.locate(i, option, key)` finds the
// value of field i and says whether it is there, `fields.read(option, into, rules)` reads it.
template <Record R, typename D = R, typename Fields>
R readRecordFields(Fields& fields, const JsonReadContext& context = JsonReadContext{})
{
    constexpr JsonRules rules = jsonRulesOf<R, D>();
    const auto& keys = jsonKeys<R, D>();
    const auto& options = jsonFieldOptions<R, D>();
    R r = detail::jsonInitial<R, D>();
    // Field i of R, read into r.
    const auto readField = [&](const auto& field, const std::size_t i) {
        const JsonFieldOption& option = options[i];
        const std::string& key = keys[i];
        if (option.skipped)
            return;
        if (option.fromRow) {
            if constexpr (requires { fields.document(); })
                option.codec.read(fields.document(), &(r.*(field.member)));
            else
                throw RecordJsonException(std::string(field.name), "is read from a document only");
            return;
        }
        const nlohmann::ordered_json* other = nullptr;
        if (!option.otherKey.empty()) {
            if constexpr (requires { fields.other(option.otherKey); })
                other = fields.other(option.otherKey);
            else
                throw RecordJsonException(std::string(option.otherKey), "is read from a document only");
        }
        const auto readOther = [&] {
            try {
                option.otherCodec.read(*other, &(r.*(field.member)));
            } catch (const RecordJsonException& e) {
                throw e.within(option.otherKey);
            }
        };
        if (other && option.otherReplaces) {
            readOther();
            return;
        }
        FieldPresence presence = fields.locate(i, option, key);
        if (presence == FieldPresence::null && option.codec.readsNull)
            presence = FieldPresence::value;
        using T = typename std::remove_cvref_t<decltype(field)>::Type;
        const auto readOwn = [&] {
            if (presence != FieldPresence::value) {
                if (option.codec.absent) {
                    try {
                        option.codec.absent(&(r.*(field.member)), &r, context);
                    } catch (const RecordJsonException& e) {
                        throw e.within(key);
                    }
                    return;
                }
                if (option.lenient || detail::isJsonDefaulted<R, D>(field.name))
                    return;
                if constexpr (detail::IsOptional<T>::value) {
                    (r.*(field.member)).reset();
                    return;
                } else if constexpr (DomainEnum<T>) {
                    if (rules.enumFailureAsArgument || rules.enumFailureAsInvalidArgument)
                        detail::throwMissingEnumValue(detail::enumStoredTexts<T>(), rules.enumFailureAsInvalidArgument);
                }
                throw RecordJsonException(key, presence == FieldPresence::missing ? "is missing" : "is null");
            }
            if (option.lenient) {
                // Read into a copy, so that a value read halfway leaves the default in place.
                T value = r.*(field.member);
                try {
                    fields.read(option, value, rules);
                } catch (const std::exception&) {
                    return;
                }
                r.*(field.member) = std::move(value);
                return;
            }
            try {
                fields.read(option, r.*(field.member), rules);
            } catch (const RecordJsonException& e) {
                throw e.within(option.embeddedIn.empty() ? key : std::string(option.embeddedIn) + "." + key);
            }
        };
        readOwn();
        if (other)
            readOther();
    };
    if constexpr (requires { D::jsonReadOrder; }) {
        static const auto order = jsonReadOrderOf<R, D>();
        for (const std::size_t at : order) {
            std::size_t i = 0;
            forEachFieldDescriptor<R>([&](const auto& field) {
                if (i == at)
                    readField(field, i);
                ++i;
            });
        }
    } else {
        std::size_t i = 0;
        forEachFieldDescriptor<R>([&](const auto& field) { readField(field, i++); });
    }
    if constexpr (requires { D::jsonAfterRead(r, context); })
        D::jsonAfterRead(r, context);
    else if constexpr (requires { D::jsonAfterRead(r); })
        D::jsonAfterRead(r);
    return r;
}

template <Record R, typename D = R>
R readRecord(const nlohmann::ordered_json& j, const JsonReadContext& context = JsonReadContext{})
{
    if constexpr (requires { { D::jsonNotAnObject(j) } -> std::same_as<R>; }) {
        if (!j.is_object())
            return D::jsonNotAnObject(j);
    } else if constexpr (requires { D::jsonNotAnObject(j); }) {
        if (!j.is_object())
            D::jsonNotAnObject(j);
    }
    if (!j.is_object())
        detail::throwJsonType(j, "an object");
    DocumentFields<R, D> fields(j);
    return readRecordFields<R, D>(fields, context);
}

// Whether D brings rows of older shapes into the current one before they are read.
template <typename D>
constexpr bool upgradesRows = requires(nlohmann::ordered_json& row) { D::jsonUpgrade(row); };

// readRecord, its failures in D's words.
template <Record R, typename D>
R readRecordInOwnWords(const nlohmann::ordered_json& j, const JsonReadContext& context)
{
    if constexpr (requires(const RecordJsonException& e) { D::jsonFailure(e); }) {
        try {
            return readRecord<R, D>(j, context);
        } catch (const RecordJsonException& e) {
            D::jsonFailure(e);
            throw;
        }
    } else if constexpr (jsonRulesOf<R, D>().failuresAsFormat) {
        try {
            return readRecord<R, D>(j, context);
        } catch (const RecordJsonException& e) {
            throwAsFormat(R::recordName, e);
        }
    } else {
        return readRecord<R, D>(j, context);
    }
}
} // namespace detail

// R read by another declaration D of its stored form (see jsonKeyStyleOf): the rows of another
// table or answer that hold the same record in a form of their own.
//
// A declaration whose table still holds rows of older shapes says how one becomes the current
// shape, and every read of a row goes through it first (its failures are its own, not the
// record's):
//
//     static void jsonUpgrade(nlohmann::ordered_json& row);
//
// A row that is not needed afterwards is upgraded in place (the overload taking it by value);
// any other is upgraded as a copy.
template <Record R, typename D>
R fromJsonAs(nlohmann::ordered_json&& j, const JsonReadContext& context = JsonReadContext{})
{
    if constexpr (detail::upgradesRows<D>)
        D::jsonUpgrade(j);
    return detail::readRecordInOwnWords<R, D>(j, context);
}

template <Record R, typename D>
R fromJsonAs(const nlohmann::ordered_json& j, const JsonReadContext& context = JsonReadContext{})
{
    if constexpr (detail::upgradesRows<D>) {
        nlohmann::ordered_json row = j;
        return fromJsonAs<R, D>(std::move(row), context);
    } else {
        return detail::readRecordInOwnWords<R, D>(j, context);
    }
}

// R read at the moment `now`: forms that fill a time the row does not hold take it from there
// (`absent(T&, const Self&, const JsonReadContext&)`); otherwise as fromJson reads.
template <Record R>
R fromJsonAt(const nlohmann::ordered_json& j, Instant now)
{
    return fromJsonAs<R, R>(j, JsonReadContext{now});
}

// R read by its declaration alone. A record whose callers name a `fromJson` (or `toJson`) of its
// own, which only hands over to the declaration, defines it with this (or toJsonAsDeclared).
template <Record R>
R fromJsonAsDeclared(const nlohmann::ordered_json& j)
{
    return fromJsonAs<R, R>(j);
}


template <Record R>
R fromJson(const nlohmann::ordered_json& j)
{
    if constexpr (requires { { R::fromJson(j) } -> std::same_as<R>; })
        return R::fromJson(j);
    else
        return fromJsonAsDeclared<R>(j);
}

// The same of a row that is not needed afterwards: a record that upgrades older rows does so in
// place, without a copy.
template <Record R>
R fromJson(nlohmann::ordered_json&& j)
{
    if constexpr (requires { { R::fromJson(j) } -> std::same_as<R>; })
        return R::fromJson(j);
    else
        return fromJsonAs<R, R>(std::move(j));
}

// --- forms that any record may use -------------------------------------------------------------

namespace detail {
[[noreturn]] void throwUnknownEnumName(const std::string& text);
} // namespace detail

template <typename Dependent>
struct JsonForm<EnumNameForm, Dependent> {
    template <DomainEnum E>
    static nlohmann::ordered_json write(const E& value)
    {
        return enumName(value).toStdString();
    }
    template <DomainEnum E>
    static void read(const nlohmann::ordered_json& value, E& out)
    {
        const std::optional<E> member = enumFromName<E>(detail::jsonToText(value));
        if (!member)
            detail::throwUnknownEnumName(value.get_ref<const std::string&>());
        out = *member;
    }
};

template <typename Dependent>
struct JsonForm<KnownStoredValueForm, Dependent> {
    template <DomainEnum E>
    static nlohmann::ordered_json write(const E& value)
    {
        return storedValue(value).toStdString();
    }
    // `out` holds the record's default for the field when this is called.
    template <DomainEnum E>
    static void read(const nlohmann::ordered_json& value, E& out)
    {
        if (!value.is_string())
            return;
        if (const std::optional<E> member = enumFromStored<E>(QString::fromStdString(value.get_ref<const std::string&>())))
            out = *member;
    }
};

template <typename Dependent>
struct JsonForm<JsonTextForm, Dependent> {
    static nlohmann::ordered_json write(const QString& value) { return value.toStdString(); }
    static nlohmann::ordered_json write(const std::optional<QString>& value)
    {
        return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
    }
    static void read(const nlohmann::ordered_json& value, QString& out)
    {
        out = value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>())
                                : QString::fromStdString(value.dump());
    }
    static void read(const nlohmann::ordered_json& value, std::optional<QString>& out)
    {
        QString text;
        read(value, text);
        out = std::move(text);
    }
};

template <typename Dependent>
struct JsonForm<MomentOfReadWhenAbsentForm, Dependent> {
    static nlohmann::ordered_json write(const Instant& value)
    {
        return detail::instantToJsonText(value, jsonRulesOf<Dependent>());
    }
    static void read(const nlohmann::ordered_json& value, Instant& out)
    {
        out = detail::jsonToInstant(value, jsonRulesOf<Dependent>());
    }
    static void absent(Instant& out, const Dependent&, const JsonReadContext& context)
    {
        if (!context.now)
            throw RecordJsonException({}, "is missing");
        out = *context.now;
    }
};

} // namespace quorvane::records
