#pragma once

// Preprocessor support for QUORVANE_RECORD (see Record.h). Kept apart so that the record header
// reads as C++, not as macro plumbing.

// QUORVANE_PP_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c).
//
// C++20's __VA_OPT__ lets a macro stop recursing when its argument list runs out; the recursion
// itself is driven by rescans: QUORVANE_PP_EXPAND rescans its argument 4^4 = 256 times, and each
// rescan peels one element, so lists of up to about 250 fields expand (the largest record has 66).
// QUORVANE_PP_FOR_EACH_AGAIN is only named, not called, inside the helper: it becomes a call on
// the next rescan, which is how the helper re-enters itself without the preprocessor's
// no-recursion rule stopping it.
#define QUORVANE_PP_PARENS ()
#define QUORVANE_PP_EXPAND(...) QUORVANE_PP_EXPAND4(QUORVANE_PP_EXPAND4(QUORVANE_PP_EXPAND4(QUORVANE_PP_EXPAND4(__VA_ARGS__))))
#define QUORVANE_PP_EXPAND4(...) QUORVANE_PP_EXPAND3(QUORVANE_PP_EXPAND3(QUORVANE_PP_EXPAND3(QUORVANE_PP_EXPAND3(__VA_ARGS__))))
#define QUORVANE_PP_EXPAND3(...) QUORVANE_PP_EXPAND2(QUORVANE_PP_EXPAND2(QUORVANE_PP_EXPAND2(QUORVANE_PP_EXPAND2(__VA_ARGS__))))
#define QUORVANE_PP_EXPAND2(...) QUORVANE_PP_EXPAND1(QUORVANE_PP_EXPAND1(QUORVANE_PP_EXPAND1(QUORVANE_PP_EXPAND1(__VA_ARGS__))))
#define QUORVANE_PP_EXPAND1(...) __VA_ARGS__

#define QUORVANE_PP_FOR_EACH(macro, ...) \
    __VA_OPT__(QUORVANE_PP_EXPAND(QUORVANE_PP_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define QUORVANE_PP_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(QUORVANE_PP_FOR_EACH_AGAIN QUORVANE_PP_PARENS(macro, __VA_ARGS__))
#define QUORVANE_PP_FOR_EACH_AGAIN() QUORVANE_PP_FOR_EACH_HELPER

// A field is written "(Type) name". The type sits in its own parentheses so that it may contain
// commas (QMap<QString, double>). QUORVANE_PP_TYPED turns "(T) n" into "T n"; QUORVANE_PP_NAME
// drops the parenthesised type and leaves "n".
#define QUORVANE_PP_REM(...) __VA_ARGS__
#define QUORVANE_PP_EAT(...)
#define QUORVANE_PP_TYPED(field) QUORVANE_PP_REM field
#define QUORVANE_PP_NAME(field) QUORVANE_PP_EAT field
#define QUORVANE_PP_STR(...) QUORVANE_PP_STR_(__VA_ARGS__)
#define QUORVANE_PP_STR_(...) #__VA_ARGS__

// One data member, value-initialised so that numbers and truth values never start undefined.
#define QUORVANE_RECORD_MEMBER_(field) QUORVANE_PP_TYPED(field){};
// One entry of the field list; the leading comma follows a placeholder argument.
#define QUORVANE_RECORD_FIELD_(field) \
    , ::quorvane::records::Field<QuorvaneRecordSelf, decltype(QuorvaneRecordSelf::QUORVANE_PP_NAME(field))>{ \
        QUORVANE_PP_STR(QUORVANE_PP_NAME(field)), &QuorvaneRecordSelf::QUORVANE_PP_NAME(field)}

#define QUORVANE_RECORD_AS_(Name, textName, ...) \
    QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_MEMBER_, __VA_ARGS__) \
    using QuorvaneRecordSelf = Name; \
    static constexpr std::string_view recordName{textName}; \
    static constexpr auto recordFields() noexcept \
    { \
        return ::quorvane::records::detail::fieldList( \
            0 QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_FIELD_, __VA_ARGS__)); \
    } \
    friend bool operator==(const Name& a, const Name& b) { return ::quorvane::records::equals(a, b); } \
    friend std::size_t qHash(const Name& r, std::size_t seed = 0) noexcept \
    { \
        return ::quorvane::records::hash(r, seed); \
    } \
    QString toString() const { return ::quorvane::records::textForm(*this); } \
    friend void PrintTo(const Name& r, std::ostream* os) \
    { \
        ::quorvane::records::printText(::quorvane::records::textForm(r), os); \
    }

#define QUORVANE_RECORD(Name, ...) QUORVANE_RECORD_AS_(Name, #Name __VA_OPT__(, ) __VA_ARGS__)
