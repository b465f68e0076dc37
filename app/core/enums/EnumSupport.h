#pragma once

#include "core/runtime/TextPair.h"

#include <QString>
#include <QStringView>
#include <array>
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
        if (text == QUtf8StringView(s.data(), qsizetype(s.size())))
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
        if (text == QUtf8StringView(s.data(), qsizetype(s.size())))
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

} // namespace quorvane
