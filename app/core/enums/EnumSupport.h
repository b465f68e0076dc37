#pragma once

#include "core/runtime/TextPair.h"

#include <QAnyStringView>
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quorvane {

// One member of a domain enumeration: its name, its stored value (the text written to the backend
// or local storage) and, where the member is shown with fixed texts, its English and Bulgarian
// labels. Members are listed in the enumeration's declaration order.
struct EnumMember {
    std::string_view name;
    std::string_view stored;
    TextPair label{};
};

// Specialised once per domain enumeration:
//   template <> struct EnumSpec<RoutingProvider> {
//       static constexpr std::string_view typeName = "RoutingProvider";
//       static constexpr std::array<EnumMember, 3> members{{...}};
//   };
// The i-th entry of `members` describes the enumerator whose underlying value is i.
// The domain enumerations do not write this by hand: QUORVANE_ENUM and QUORVANE_ENUM_TABLE
// (end of this file) declare the enumeration and its traits (EnumSpec) from one member list.
template <typename E>
struct EnumSpec;

template <typename E>
concept DomainEnum = requires {
    { EnumSpec<E>::typeName } -> std::convertible_to<std::string_view>;
    EnumSpec<E>::members;
};

template <DomainEnum E>
constexpr const EnumMember& enumMember(E value)
{
    return EnumSpec<E>::members[static_cast<std::size_t>(value)];
}

template <DomainEnum E>
constexpr std::size_t enumCount()
{
    return EnumSpec<E>::members.size();
}

// Every member in declaration order (for pickers, menus and table tests).
template <DomainEnum E>
constexpr auto enumValues()
{
    std::array<E, EnumSpec<E>::members.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<E>(i);
    return out;
}

template <DomainEnum E>
QString enumName(E value)
{
    const auto n = enumMember(value).name;
    return QString::fromUtf8(n.data(), qsizetype(n.size()));
}

// The text form: the type name, ".", the member name (RoutingProvider.ptv).
template <DomainEnum E>
QString enumTextForm(E value)
{
    const std::string_view t = EnumSpec<E>::typeName;
    return QString::fromUtf8(t.data(), qsizetype(t.size())) + u'.' + enumName(value);
}

template <DomainEnum E>
QString storedValue(E value)
{
    const auto s = enumMember(value).stored;
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The member whose stored value is exactly `text`, or none.
template <DomainEnum E>
std::optional<E> enumFromStored(QStringView text)
{
    const auto& members = EnumSpec<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto s = members[i].stored;
        if (QAnyStringView::equal(text, QUtf8StringView(s.data(), qsizetype(s.size()))))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The member whose name is exactly `text`, or none.
template <DomainEnum E>
std::optional<E> enumFromName(QStringView text)
{
    const auto& members = EnumSpec<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto s = members[i].name;
        if (QAnyStringView::equal(text, QUtf8StringView(s.data(), qsizetype(s.size()))))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <DomainEnum E>
QString enumLabel(E value, Language language)
{
    return enumMember(value).label.pick(language);
}

template <DomainEnum E>
std::size_t qHash(E value, std::size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

template <DomainEnum E>
constexpr std::size_t enumIndex(E value)
{
    return static_cast<std::size_t>(value);
}

// The member whose stored value is exactly `text`, else `fallback`: for records that state
// their own member for a missing or unknown stored value.
template <DomainEnum E>
E enumFromStoredOr(QStringView text, E fallback)
{
    return enumFromStored<E>(text).value_or(fallback);
}

// An enumeration whose stored value is read more leniently than by exact match (letter case,
// spelling variants) and that names its own member for anything unreadable specialises
//   template <> struct EnumReader<TripStatusEnum> { static TripStatusEnum read(QStringView); };
template <typename E>
struct EnumReader;

namespace enum_detail {

// Identifiers that are C++ keywords or macros carry a trailing '_' (private_); the member's
// name is the identifier without it.
constexpr std::string_view memberName(std::string_view identifier)
{
    if (!identifier.empty() && identifier.back() == '_')
        identifier.remove_suffix(1);
    return identifier;
}

inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Deliberately not constexpr: reaching it during constant evaluation stops the build at the
// offending table.
inline void rowDoesNotMatchItsMember() {}
inline void storedValueRepeated() {}

} // namespace enum_detail

// What a member row of QUORVANE_ENUM_TABLE may say besides its identifier: `stored("...")` when
// the stored value differs from the name, `label("English", "Български")` for its fixed texts.
// The EnumSpec traits derive from this, so the rows find these helpers unqualified.
struct EnumSpecBuilder {
protected:
    struct StoredAs {
        std::string_view text;
    };
    static constexpr StoredAs stored(std::string_view text) { return {text}; }
    static constexpr TextPair label(const char* english, const char* bulgarian)
    {
        return {english, bulgarian};
    }

    template <typename... Details>
    static constexpr EnumMember member(std::string_view identifier, Details... details)
    {
        EnumMember m;
        m.name = enum_detail::memberName(identifier);
        m.stored = m.name;
        (apply(m, details), ...);
        return m;
    }

private:
    static constexpr void apply(EnumMember& m, StoredAs s) { m.stored = s.text; }
    static constexpr void apply(EnumMember& m, TextPair l) { m.label = l; }
};

template <DomainEnum E>
constexpr bool enumStoredValuesAreUnique()
{
    const auto& members = EnumSpec<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i)
        for (std::size_t j = i + 1; j < members.size(); ++j)
            if (members[i].stored == members[j].stored) {
                enum_detail::storedValueRepeated();
                return false;
            }
    return true;
}

// Extra fixed data of the members of one enumeration (codes, route segments, intervals): one
// row per member, in declaration order, each naming its member, so that a missing or misplaced
// row fails to compile instead of shifting every later value.
template <DomainEnum E, typename T>
struct EnumRow {
    E member;
    T value;
};

template <DomainEnum E, typename T, std::size_t N>
constexpr std::array<T, N> enumRows(const EnumRow<E, T> (&rows)[N])
{
    std::array<T, N> out{};
    if (N != enumCount<E>())
        enum_detail::rowDoesNotMatchItsMember();
    for (std::size_t i = 0; i < N; ++i) {
        if (enumIndex(rows[i].member) != i)
            enum_detail::rowDoesNotMatchItsMember();
        out[i] = rows[i].value;
    }
    return out;
}

} // namespace quorvane

// ---------------------------------------------------------------------------------------------
// Declaring a domain enumeration
//
//   QUORVANE_ENUM(FuelType, diesel, petrol, electric, hybrid)
//
// declares `enum class FuelType : int { diesel, petrol, electric, hybrid }` and its EnumSpec:
// type name "FuelType", each member's name spelled from its identifier and stored as its name.
//
//   QUORVANE_ENUM_TABLE(InvoicePaymentMethod,
//       (bankTransfer, stored("bank_transfer"), label("Bank transfer", "Банков превод")),
//       (cash, label("Cash", "В брой")))
//
// does the same from one row per member, where a row may add the stored value and the labels.
// The identifier list is written once and expanded twice (enumerators, then the EnumSpec traits), so
// the two can never drift apart; a repeated stored value fails the build. Use inside namespace
// quorvane, one enumeration per macro.

#define QUORVANE_ENUM_PARENS_ ()
#define QUORVANE_ENUM_EXPAND_(...)                                                                \
    QUORVANE_ENUM_EXPAND3_(QUORVANE_ENUM_EXPAND3_(QUORVANE_ENUM_EXPAND3_(QUORVANE_ENUM_EXPAND3_(__VA_ARGS__))))
#define QUORVANE_ENUM_EXPAND3_(...)                                                               \
    QUORVANE_ENUM_EXPAND2_(QUORVANE_ENUM_EXPAND2_(QUORVANE_ENUM_EXPAND2_(QUORVANE_ENUM_EXPAND2_(__VA_ARGS__))))
#define QUORVANE_ENUM_EXPAND2_(...)                                                               \
    QUORVANE_ENUM_EXPAND1_(QUORVANE_ENUM_EXPAND1_(QUORVANE_ENUM_EXPAND1_(QUORVANE_ENUM_EXPAND1_(__VA_ARGS__))))
#define QUORVANE_ENUM_EXPAND1_(...) __VA_ARGS__

// Applies `macro` to each argument (up to 64).
#define QUORVANE_ENUM_FOR_EACH_(macro, ...)                                                       \
    __VA_OPT__(QUORVANE_ENUM_EXPAND_(QUORVANE_ENUM_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define QUORVANE_ENUM_FOR_EACH_STEP_(macro, first, ...)                                           \
    macro(first) __VA_OPT__(QUORVANE_ENUM_FOR_EACH_AGAIN_ QUORVANE_ENUM_PARENS_(macro, __VA_ARGS__))
#define QUORVANE_ENUM_FOR_EACH_AGAIN_() QUORVANE_ENUM_FOR_EACH_STEP_

#define QUORVANE_ENUM_PLAIN_MEMBER_(id) member(#id),
#define QUORVANE_ENUM_ROW_ID_(row) QUORVANE_ENUM_ROW_ID_OF_ row,
#define QUORVANE_ENUM_ROW_ID_OF_(id, ...) id
#define QUORVANE_ENUM_ROW_MEMBER_(row) QUORVANE_ENUM_ROW_MEMBER_OF_ row,
#define QUORVANE_ENUM_ROW_MEMBER_OF_(id, ...) member(#id __VA_OPT__(, __VA_ARGS__))

#define QUORVANE_ENUM_SPEC_(Type, ...)                                                            \
    template <>                                                                                    \
    struct EnumSpec<Type> : EnumSpecBuilder {                                                      \
        static constexpr std::string_view typeName = #Type;                                        \
        static constexpr std::array members{__VA_ARGS__};                                          \
    };                                                                                             \
    static_assert(enumStoredValuesAreUnique<Type>())

#define QUORVANE_ENUM(Type, ...)                                                                  \
    enum class Type : int { __VA_ARGS__ };                                                         \
    QUORVANE_ENUM_SPEC_(Type, QUORVANE_ENUM_FOR_EACH_(QUORVANE_ENUM_PLAIN_MEMBER_, __VA_ARGS__))

#define QUORVANE_ENUM_TABLE(Type, ...)                                                            \
    enum class Type : int { QUORVANE_ENUM_FOR_EACH_(QUORVANE_ENUM_ROW_ID_, __VA_ARGS__) };         \
    QUORVANE_ENUM_SPEC_(Type, QUORVANE_ENUM_FOR_EACH_(QUORVANE_ENUM_ROW_MEMBER_, __VA_ARGS__))
