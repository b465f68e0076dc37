#pragma once

// State unions: a closed set of cases, each a record of its own, held in a std::variant.
//
//     struct TripStateLoading { QUORVANE_UNION_CASE(TripStateLoading, TripState, loading) };
//     struct TripStateError { QUORVANE_UNION_CASE(TripStateError, TripState, error, (QString) message) };
//     using TripState = std::variant<TripStateLoading, TripStateError>;
//
//     TripState s = TripStateError{.message = u"Timeout"_s};
//     records::textForm(s);                 // "TripState.error(message: Timeout)"
//     s == TripState{TripStateLoading{}};   // same case and equal fields; false here
//     qHash(s);                             // the case's hash (its name, then its fields)
//
//     match(s, [](const TripStateLoading&) { return 1; },           // one branch per case; a
//              [](const TripStateError& e) { return 2; });         // missing one does not compile
//     matchOrElse(s, [] { return false; },                          // fallback first, then the
//                 [](const TripStateLoading&) { return true; });    // branches that are given
//     matchOrNull(s, [](const TripStateError& e) { return e.message; });  // std::optional<QString>
//
// A case type belongs to one union only, and its name carries the union's name, so the loading
// case of one union never equals (C++ rejects the comparison) nor prints like that of another.

#include "core/models/Record.h"

#include <optional>
#include <type_traits>
#include <variant>

// A case of a state union: a record printed as "Union.case(fields)".
//
// The union's own qHash and PrintTo are friends of its first case: argument-dependent lookup looks
// into the classes of a variant's alternatives, so they are found from any namespace (QSet and
// QHash need that), and only the first case's template matches, so they never clash.
#define QUORVANE_UNION_CASE(Name, Union, caseName, ...) \
    QUORVANE_RECORD_AS_(Name, #Union "." #caseName __VA_OPT__(, ) __VA_ARGS__) \
    template <typename C0, typename... Cs> \
        requires std::is_same_v<C0, Name> \
    friend std::size_t qHash(const std::variant<C0, Cs...>& value, std::size_t seed = 0) noexcept \
    { \
        return ::quorvane::records::valueHash(value, seed); \
    } \
    template <typename C0, typename... Cs> \
        requires std::is_same_v<C0, Name> \
    friend void PrintTo(const std::variant<C0, Cs...>& value, std::ostream* os) \
    { \
        ::quorvane::records::printText(::quorvane::records::textForm(value), os); \
    }

namespace quorvane {

namespace records::detail {
template <typename T> struct IsUnionOfRecords : std::false_type {};
template <typename... Cs> struct IsUnionOfRecords<std::variant<Cs...>> : std::bool_constant<(Record<Cs> && ...)> {};

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The common result type of the branches that handle some case of V, starting from Start (the
// fallback's result, or void when there is none).
template <bool handled, typename Acc, typename Branches, typename C>
struct BranchStep { using type = Acc; };
template <typename Acc, typename Branches, typename C>
struct BranchStep<true, Acc, Branches, C> {
    using type = std::common_type_t<Acc, std::invoke_result_t<Branches, const C&>>;
};
template <typename Branches, typename C>
struct BranchStep<true, void, Branches, C> {
    using type = std::invoke_result_t<Branches, const C&>;
};
template <typename Acc, typename Branches, typename... Cs>
struct BranchFold { using type = Acc; };
template <typename Acc, typename Branches, typename C, typename... Rest>
struct BranchFold<Acc, Branches, C, Rest...> {
    using type = typename BranchFold<
        typename BranchStep<std::is_invocable_v<Branches, const C&>, Acc, Branches, C>::type,
        Branches, Rest...>::type;
};
template <typename V, typename Branches, typename Start = void>
struct BranchResult;
template <typename... Cs, typename Branches, typename Start>
struct BranchResult<std::variant<Cs...>, Branches, Start> {
    using type = typename BranchFold<Start, Branches, Cs...>::type;
};
} // namespace records::detail

template <typename V>
concept StateUnion = records::detail::IsUnionOfRecords<V>::value;

// One branch for every case; exactly the branch of the value's case runs.
template <StateUnion V, typename... Branches>
decltype(auto) match(const V& value, Branches&&... branches)
{
    return std::visit(records::detail::Overloaded{std::forward<Branches>(branches)...}, value);
}

// Branches for some cases and a fallback (no arguments) for the others.
template <StateUnion V, typename Fallback, typename... Branches>
auto matchOrElse(const V& value, Fallback&& fallback, Branches&&... branches)
{
    auto overloaded = records::detail::Overloaded{std::forward<Branches>(branches)...};
    using R = typename records::detail::BranchResult<V, decltype(overloaded),
        std::invoke_result_t<Fallback>>::type;
    return std::visit(
        [&](const auto& c) -> R {
            if constexpr (std::is_invocable_v<decltype(overloaded), decltype(c)>)
                return overloaded(c);
            else
                return fallback();
        },
        value);
}

// Branches for some cases; the value's branch runs when given, otherwise nothing runs and the
// result holds no value. Branches that return nothing make the call return nothing too.
template <StateUnion V, typename... Branches>
auto matchOrNull(const V& value, Branches&&... branches)
{
    auto overloaded = records::detail::Overloaded{std::forward<Branches>(branches)...};
    using R = typename records::detail::BranchResult<V, decltype(overloaded)>::type;
    if constexpr (std::is_void_v<R>) {
        std::visit(
            [&](const auto& c) {
                if constexpr (std::is_invocable_v<decltype(overloaded), decltype(c)>)
                    overloaded(c);
            },
            value);
    } else {
        return std::visit(
            [&](const auto& c) -> std::optional<R> {
                if constexpr (std::is_invocable_v<decltype(overloaded), decltype(c)>)
                    return overloaded(c);
                else
                    return std::nullopt;
            },
            value);
    }
}

} // namespace quorvane
