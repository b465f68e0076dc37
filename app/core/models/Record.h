#pragma once

// Value semantics of the shared records: equality, hash, text form and the field list, all driven
// by one declaration per record.
//
//     struct GoogleLatLng {
//         QUORVANE_RECORD(GoogleLatLng,
//             (double) lat,
//             (double) lng)
//     };
//
//     struct Company {
//         QUORVANE_RECORD(Company,
//             (QString) id,
//             (std::optional<QString>) name,
//             (QMap<QString, double>) tollsByCountry,   // the type may contain commas
//             (std::optional<Instant>) createdAt,
//             ((int) seats, 5))                          // a default: 5 unless given
//     };
//
//     Company c{.id = u"c1"_s, .name = u"Acme"_s};        // construction by field name
//     auto d = c;  d.name = std::nullopt;                 // copy with a change: clears the name
//     auto e = c;                                         // an untouched field keeps its value
//     c == d; qHash(c); c.toString();                     // "Company(id: c1, name: Acme, ...)"
//     QSet<Company> set;                                  // records hash like any Qt value
//
// A record is a plain aggregate: public fields (declared, in order, by the macro and
// value-initialised, or initialised with the default their declaration gives), std::optional for
// the fields that may hold no value. The macro adds `recordName`, `recordFieldCount`,
// `recordFields()` (names and member pointers, for generic code such as the JSON mapping in
// RecordJson.h), `recordFieldHasDefault(name)`, `operator==`, `qHash` and `toString()`.
//
// Build cost: everything the macro adds is a template, compiled only in a file that uses it, so
// including records costs little more than their data members. A file that compares, hashes or
// prints a record compiles those operations for it and the records nested in it (the linker keeps
// one copy). Records that are large or nested deep and used in many files should be compiled once
// instead: after the record, outside any namespace, its header declares
//
//     QUORVANE_RECORD_EXTERN(quorvane::Trip)
//
// and the header's own .cpp file defines the operations with the matching line
//
//     QUORVANE_RECORD_INSTANTIATE(quorvane::Trip)
//
// (the record catalogue does this for all of its records). A header that declares records keeps
// comparisons, hashes and text forms out of its inline non-template functions: such a function
// compiles them in every file that includes the header. Its .cpp file is the place for them.
//
// Field kinds: QString; integers (qint64 and the other integral types); double; bool; Instant;
// QDate; domain enumerations (EnumSpec); nested records; state unions (std::variant of records,
// StateUnion.h); nlohmann::ordered_json for free-form JSON objects; QList, QSet, QMap and QHash of
// any of these; QList of std::pair of a text or enumeration key and any of these (a map in an
// order of its own); std::optional of any of these; std::tuple/std::pair inside equality keys.
//
// Rules (the same for every record):
// - Equality compares the fields in declaration order and stops at the first difference. Reals
//   are equal when numerically equal or bit-identical (0.0 == -0.0, a NaN equals the same NaN);
//   instants need the same microsecond and the same UTC flag; an empty optional equals only an
//   empty optional (so a missing list is not an empty list); lists compare in order, sets and
//   maps regardless of order. Two different record types never compare: C++ rejects the
//   expression, even when both have the same fields.
// - The hash mixes the record's name with every field in order; sets and maps contribute
//   independently of their order, so equal values hash alike.
// - The text form is "Name(field: value, ...)" with the value forms of appendValueText below.
// - PrintTo lets GoogleTest print records in failure messages.
//
// Collections: Qt's containers are implicitly shared, so a record holds the very collection it was
// given (a copy of a record copies a pointer, never the elements), and reading a field of a const
// record hands out const access only. Changing a collection through a record's view is therefore
// impossible at compile time rather than an error at run time; a caller who copies the field into
// a variable of its own and changes that copy detaches from the record, which stays unchanged.
//
// Customisation points, declared in the record after the macro:
// - `static auto equalityKey(const Self& r)`: equality and hash use only this value (usually a
//   std::tuple of chosen fields, or a key derived from them) instead of all fields. The hash then
//   leaves out the record's name, and there is no same-object shortcut, so a key holding a
//   numericOnly() real that is NaN makes the record unequal to itself. Where the key's type is
//   costly to work out (std::tuple_cat of many fields), `static auto equalityKey(const
//   std::same_as<Self> auto& r)` defers that to the files that compare.
// - `QString ownTextForm() const`: replaces the generated text form (see TextFormBuilder).
// - JSON: `jsonKeyStyle`, `jsonDefaultedFields` with `jsonDefaults()`, or an own
//   `fromJson`/`toJson` pair (RecordJson.h).
//
// Records are values: a record that others may hold is never changed in place; code that needs a
// changed record changes its own copy, as above.

#include "core/enums/EnumSupport.h"
#include "core/models/RecordMacros.h"
#include "core/runtime/Instant.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane::records {

// One field of record R: its declared name and where it lives.
template <typename R, typename T>
struct Field {
    using Record = R;
    using Type = T;
    std::string_view name;
    T R::*member;

    constexpr const T& of(const R& r) const noexcept { return r.*member; }
    constexpr T& of(R& r) const noexcept { return r.*member; }
};

namespace detail {
template <typename... Fs>
constexpr std::tuple<Fs...> fieldList(int, Fs... fields) noexcept
{
    return std::tuple<Fs...>{fields...};
}
} // namespace detail

// Checks only what the macro declares up front, never recordFields(): its deduced return type
// would have to be computed, which is the cost the macro keeps out of files that merely include a
// record.
template <typename R>
concept Record = requires {
    { R::recordName } -> std::convertible_to<std::string_view>;
    { R::recordFieldCount } -> std::convertible_to<std::size_t>;
};

template <typename R>
concept HasEqualityKey = Record<R> && requires(const R& r) { R::equalityKey(r); };

template <typename R>
concept HasOwnTextForm = Record<R> && requires(const R& r) {
    { r.ownTextForm() } -> std::convertible_to<QString>;
};

template <Record R>
constexpr std::size_t fieldCount() noexcept
{
    return R::recordFieldCount;
}

namespace detail {
template <typename M> struct MemberOf;
template <typename R, typename T> struct MemberOf<T R::*> { using Type = T; };

// Calls visit(name, memberPointer) for every field of R in declaration order while it returns
// true. The generic code of this file goes through here rather than through recordFields(): a
// visitor is compiled once per distinct field type of a record, not once per field.
template <Record R, typename V>
constexpr bool visitFields(V&& visit)
{
    return R::quorvaneVisitFields(visit);
}
} // namespace detail

// Calls f(field) for every field descriptor of R in declaration order.
template <Record R, typename F>
constexpr void forEachFieldDescriptor(F&& f)
{
    detail::visitFields<R>([&](std::string_view name, auto member) {
        f(Field<R, typename detail::MemberOf<decltype(member)>::Type>{name, member});
        return true;
    });
}

// A real that compares by plain numeric equality: NaN equals nothing, not even itself. For the
// equality keys of the few records whose rules ask for that.
struct NumericOnly {
    double value = 0;
    friend bool operator==(NumericOnly a, NumericOnly b) noexcept { return a.value == b.value; }
};
constexpr NumericOnly numericOnly(double v) noexcept { return NumericOnly{v}; }

// --- traits -------------------------------------------------------------------------------------

namespace detail {
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsList : std::false_type {};
template <typename T> struct IsList<QList<T>> : std::true_type {};
template <typename T> struct IsSet : std::false_type {};
template <typename T> struct IsSet<QSet<T>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V> struct IsMap<QMap<K, V>> : std::true_type {};
template <typename T> struct IsHash : std::false_type {};
template <typename K, typename V> struct IsHash<QHash<K, V>> : std::true_type {};
template <typename T> struct IsTuple : std::false_type {};
template <typename... Ts> struct IsTuple<std::tuple<Ts...>> : std::true_type {};
template <typename A, typename B> struct IsTuple<std::pair<A, B>> : std::true_type {};
template <typename T> struct IsVariant : std::false_type {};
template <typename... Ts> struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <typename T>
constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <typename T>
constexpr bool isReal = std::is_floating_point_v<T>;
template <typename T>
constexpr bool isJson = std::is_same_v<T, nlohmann::ordered_json>;
template <typename>
constexpr bool alwaysFalse = false;

constexpr std::size_t mix(std::size_t seed, std::size_t h) noexcept
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 12) + (seed >> 4));
}

// Spreads the bits of an element hash before it enters an order-independent sum, so that sets
// like {1, 2} and {3} do not collide by plain addition.
constexpr std::size_t avalanche(std::size_t h) noexcept
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

constexpr std::size_t kNoValueHash = 0x5bd1e9955bd1e995ULL;

constexpr std::size_t nameHash(std::string_view name) noexcept
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}
} // namespace detail

// --- non-template pieces (Record.cpp) -----------------------------------------------------------

// Equal when numerically equal (0.0 == -0.0) or bit-identical (a NaN equals the same NaN).
inline bool realEquals(double a, double b) noexcept
{
    return a == b || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
std::size_t realHash(double v, std::size_t seed) noexcept;
// The shortest text that reads back as the same double, always with a fractional part or an
// exponent: 12.0, 0.25, 1e+21, 1.5e-7, NaN, Infinity, -Infinity.
QString realText(double v);
void appendRealText(QString& out, double v);
// JSON values: objects compare regardless of key order, arrays in order, numbers numerically
// (40 equals 40.0, as the wire does not tell them apart).
bool jsonEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
std::size_t jsonHash(const nlohmann::ordered_json& v, std::size_t seed) noexcept;
void appendJsonText(QString& out, const nlohmann::ordered_json& v);
// Writes a text form to a stream as UTF-8 (GoogleTest prints records through PrintTo).
void printText(const QString& text, std::ostream* os);

// --- record-level operations (defined below, used recursively) ----------------------------------

template <Record R> bool equals(const R& a, const R& b);
template <Record R> std::size_t hash(const R& r, std::size_t seed = 0) noexcept;
template <Record R> void appendRecordText(QString& out, const R& r);

// --- field values -------------------------------------------------------------------------------

template <typename T>
bool valueEquals(const T& a, const T& b)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        if (a.has_value() != b.has_value())
            return false;
        return !a.has_value() || valueEquals(*a, *b);
    } else if constexpr (isReal<T>) {
        return realEquals(a, b);
    } else if constexpr (isJson<T>) {
        return jsonEquals(a, b);
    } else if constexpr (Record<T>) {
        return equals(a, b);
    } else if constexpr (IsList<T>::value) {
        if (a.size() != b.size())
            return false;
        if (a.constData() == b.constData())
            return true; // the same shared collection
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!valueEquals(a.at(i), b.at(i)))
                return false;
        }
        return true;
    } else if constexpr (IsSet<T>::value) {
        return a == b; // same size and every member found by its own hash and equality
    } else if constexpr (IsMap<T>::value) {
        if (a.size() != b.size())
            return false;
        // Both are sorted by key, so the entries pair up in order.
        for (auto ia = a.cbegin(), ib = b.cbegin(); ia != a.cend(); ++ia, ++ib) {
            if (!(ia.key() == ib.key()) || !valueEquals(ia.value(), ib.value()))
                return false;
        }
        return true;
    } else if constexpr (IsHash<T>::value) {
        if (a.size() != b.size())
            return false;
        for (auto ia = a.cbegin(); ia != a.cend(); ++ia) {
            const auto ib = b.constFind(ia.key());
            if (ib == b.cend() || !valueEquals(ia.value(), ib.value()))
                return false;
        }
        return true;
    } else if constexpr (IsTuple<T>::value) {
        return std::apply(
            [&](const auto&... x) {
                return std::apply(
                    [&](const auto&... y) { return (valueEquals(x, y) && ...); }, b);
            },
            a);
    } else {
        return a == b; // text, integers, truth values, instants, dates, enumerations, unions
    }
}

template <typename T>
std::size_t valueHash(const T& v, std::size_t seed = 0) noexcept
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        return v.has_value() ? valueHash(*v, seed) : mix(seed, kNoValueHash);
    } else if constexpr (isReal<T>) {
        return realHash(v, seed);
    } else if constexpr (std::is_same_v<T, NumericOnly>) {
        return realHash(v.value, seed);
    } else if constexpr (isJson<T>) {
        return jsonHash(v, seed);
    } else if constexpr (Record<T>) {
        return hash(v, seed);
    } else if constexpr (IsList<T>::value) {
        std::size_t h = mix(seed, std::size_t(v.size()));
        for (const auto& e : v)
            h = mix(h, valueHash(e, 0));
        return h;
    } else if constexpr (IsSet<T>::value) {
        std::size_t sum = 0;
        for (const auto& e : v)
            sum += avalanche(valueHash(e, 0));
        return mix(mix(seed, std::size_t(v.size())), sum);
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        std::size_t sum = 0;
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            sum += avalanche(mix(valueHash(it.key(), 0), valueHash(it.value(), 0)));
        return mix(mix(seed, std::size_t(v.size())), sum);
    } else if constexpr (IsTuple<T>::value) {
        std::size_t h = seed;
        std::apply([&](const auto&... x) { ((h = mix(h, valueHash(x, 0))), ...); }, v);
        return h;
    } else if constexpr (IsVariant<T>::value) {
        return std::visit([&](const auto& c) { return valueHash(c, seed); }, v);
    } else if constexpr (std::is_same_v<T, Instant>) {
        return quorvane::qHash(v, seed);
    } else if constexpr (std::is_same_v<T, bool>) {
        return mix(seed, v ? 1231 : 1237);
    } else if constexpr (std::is_enum_v<T>) {
        return ::qHash(static_cast<std::underlying_type_t<T>>(v), seed);
    } else {
        return ::qHash(v, seed); // text, integers, truth values, dates
    }
}

// Appends the text form of a field value: null for no value, text as is, integers in decimal,
// reals by realText, true/false, instants as "2024-05-06 07:08:09.000Z", dates as 2024-05-06,
// enumerations as Type.member, records and union members by their own text form, lists as
// [a, b], sets as {a, b} (members sorted by their text, as a set has no order of its own) and
// maps as {key: value, ...} (a QMap in key order, a QHash sorted by key text).
template <typename T>
void appendValueText(QString& out, const T& v)
{
    using namespace detail;
    if constexpr (IsOptional<T>::value) {
        if (v.has_value())
            appendValueText(out, *v);
        else
            out += QLatin1String("null");
    } else if constexpr (std::is_same_v<T, QString>) {
        out += v;
    } else if constexpr (std::is_same_v<T, bool>) {
        out += v ? QLatin1String("true") : QLatin1String("false");
    } else if constexpr (isInteger<T>) {
        out += QString::number(v);
    } else if constexpr (isReal<T>) {
        appendRealText(out, v);
    } else if constexpr (std::is_same_v<T, NumericOnly>) {
        appendRealText(out, v.value);
    } else if constexpr (std::is_same_v<T, Instant>) {
        out += v.toTextForm();
    } else if constexpr (std::is_same_v<T, QDate>) {
        out += v.toString(Qt::ISODate);
    } else if constexpr (DomainEnum<T>) {
        out += enumTextForm(v);
    } else if constexpr (isJson<T>) {
        appendJsonText(out, v);
    } else if constexpr (Record<T>) {
        appendRecordText(out, v);
    } else if constexpr (IsVariant<T>::value) {
        std::visit([&](const auto& c) { appendValueText(out, c); }, v);
    } else if constexpr (IsList<T>::value) {
        out += u'[';
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            appendValueText(out, v.at(i));
        }
        out += u']';
    } else if constexpr (IsSet<T>::value) {
        QStringList members;
        members.reserve(v.size());
        for (const auto& e : v) {
            QString s;
            appendValueText(s, e);
            members.append(std::move(s));
        }
        members.sort();
        out += u'{';
        out += members.join(QLatin1String(", "));
        out += u'}';
    } else if constexpr (IsMap<T>::value || IsHash<T>::value) {
        QList<std::pair<QString, QString>> entries;
        entries.reserve(v.size());
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            QString k, val;
            appendValueText(k, it.key());
            appendValueText(val, it.value());
            entries.append({std::move(k), std::move(val)});
        }
        if constexpr (IsHash<T>::value)
            std::sort(entries.begin(), entries.end());
        out += u'{';
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            out += entries.at(i).first;
            out += QLatin1String(": ");
            out += entries.at(i).second;
        }
        out += u'}';
    } else if constexpr (IsTuple<T>::value) {
        out += u'(';
        bool first = true;
        const auto one = [&](const auto& x) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            appendValueText(out, x);
        };
        std::apply([&](const auto&... x) { (one(x), ...); }, v);
        out += u')';
    } else {
        static_assert(alwaysFalse<T>, "no text form for this field type");
    }
}

template <typename T>
QString textForm(const T& v)
{
    QString out;
    appendValueText(out, v);
    return out;
}

// --- records ------------------------------------------------------------------------------------

template <Record R>
constexpr std::size_t typeHash() noexcept
{
    return detail::nameHash(R::recordName);
}

template <Record R>
bool equals(const R& a, const R& b)
{
    if constexpr (HasEqualityKey<R>) {
        return valueEquals(R::equalityKey(a), R::equalityKey(b));
    } else {
        if (&a == &b)
            return true;
        return detail::visitFields<R>(
            [&](std::string_view, auto member) { return valueEquals(a.*member, b.*member); });
    }
}

template <Record R>
std::size_t hash(const R& r, std::size_t seed) noexcept
{
    if constexpr (HasEqualityKey<R>) {
        return valueHash(R::equalityKey(r), seed);
    } else {
        std::size_t h = detail::mix(seed, typeHash<R>());
        detail::visitFields<R>([&](std::string_view, auto member) {
            h = detail::mix(h, valueHash(r.*member, 0));
            return true;
        });
        return h;
    }
}

// Builds "Name(label: value, label: value)" for the records that print a text form of their own.
class TextFormBuilder {
public:
    explicit TextFormBuilder(std::string_view name)
    {
        m_out += QLatin1String(name.data(), qsizetype(name.size()));
        m_out += u'(';
    }

    template <typename T>
    TextFormBuilder& add(std::string_view label, const T& value)
    {
        appendLabel(label);
        appendValueText(m_out, value);
        return *this;
    }
    // A value already in its text form.
    TextFormBuilder& addText(std::string_view label, QStringView text)
    {
        appendLabel(label);
        m_out += text;
        return *this;
    }
    QString finish()
    {
        m_out += u')';
        return std::move(m_out);
    }

private:
    void appendLabel(std::string_view label)
    {
        if (!m_first)
            m_out += QLatin1String(", ");
        m_first = false;
        m_out += QLatin1String(label.data(), qsizetype(label.size()));
        m_out += QLatin1String(": ");
    }

    QString m_out;
    bool m_first = true;
};

template <Record R>
void appendRecordText(QString& out, const R& r)
{
    if constexpr (HasOwnTextForm<R>) {
        out += r.ownTextForm();
    } else {
        out += QLatin1String(R::recordName.data(), qsizetype(R::recordName.size()));
        out += u'(';
        bool first = true;
        detail::visitFields<R>([&](std::string_view name, auto member) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            out += QLatin1String(name.data(), qsizetype(name.size()));
            out += QLatin1String(": ");
            appendValueText(out, r.*member);
            return true;
        });
        out += u')';
    }
}

} // namespace quorvane::records

namespace quorvane {
// Records are found by Record-constrained code outside the records namespace too.
using records::Record;
} // namespace quorvane
