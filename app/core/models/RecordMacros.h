#pragma once

// Preprocessor support for QUORVANE_RECORD (see Record.h). Kept apart so that the record header
// reads as C++, not as macro plumbing.

// QUORVANE_PP_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c).
//
// The list is counted first and handed to the step macro for that count, which peels one element
// and calls the step for one fewer: the work grows with the list, once per element. (A recursion
// driven by a fixed number of rescans would rescan the whole growing output some hundreds of times
// for every record, which was most of the cost of including the record catalogue.) Lists of up to
// 256 elements expand; the steps are the mechanical block at the end of this file.
#define QUORVANE_PP_CAT(a, b) QUORVANE_PP_CAT_(a, b)
#define QUORVANE_PP_CAT_(a, b) a##b
#define QUORVANE_PP_FOR_EACH(macro, ...) \
    __VA_OPT__(QUORVANE_PP_CAT(QUORVANE_PP_FOR_EACH_, QUORVANE_PP_COUNT(__VA_ARGS__))(macro, __VA_ARGS__))

// The number of arguments (1 to 256; a list without arguments is handled by the caller).
#define QUORVANE_PP_COUNT(...) QUORVANE_PP_COUNT_(__VA_ARGS__, QUORVANE_PP_COUNT_DOWN_)
#define QUORVANE_PP_COUNT_(...) QUORVANE_PP_COUNT_PICK_(__VA_ARGS__)

// A field is written "(Type) name". The type sits in its own parentheses so that it may contain
// commas (QMap<QString, double>). QUORVANE_PP_TYPED turns "(T) n" into "T n"; QUORVANE_PP_NAME
// drops the parenthesised type and leaves "n".
#define QUORVANE_PP_REM(...) __VA_ARGS__
#define QUORVANE_PP_EAT(...)
#define QUORVANE_PP_TYPED(field) QUORVANE_PP_REM field
#define QUORVANE_PP_NAME(field) QUORVANE_PP_EAT field
#define QUORVANE_PP_STR(...) QUORVANE_PP_STR_(__VA_ARGS__)
#define QUORVANE_PP_STR_(...) #__VA_ARGS__

// A field with a default is written "((Type) name, value)": the member starts as the value (a
// record made without it holds it), and a read that finds its key missing or null keeps it (see
// RecordJson.h). The value may contain commas. QUORVANE_RECORD_PLAIN_FIELD_ gives "(Type) name"
// of either spelling; a defaulted field is the one whose parentheses hold the whole field, so
// nothing is left once they are dropped.
#define QUORVANE_RECORD_CAT_(a, b) QUORVANE_RECORD_CAT_I_(a, b)
#define QUORVANE_RECORD_CAT_I_(a, b) a##b
// QUORVANE_RECORD_IF_PLAIN_(field)(plain, defaulted) picks by what is left: a name picks
// QUORVANE_RECORD_PICK_1, nothing QUORVANE_RECORD_PICK_. (It runs four times for every field of
// every record a file includes, so it takes the fewest steps.)
#define QUORVANE_RECORD_IF_PLAIN_(field) QUORVANE_RECORD_IF_PLAIN_I_(QUORVANE_PP_EAT field)
#define QUORVANE_RECORD_IF_PLAIN_I_(...) QUORVANE_RECORD_CAT_(QUORVANE_RECORD_PICK_, __VA_OPT__(1))
#define QUORVANE_RECORD_PICK_1(plain, defaulted) plain
#define QUORVANE_RECORD_PICK_(plain, defaulted) defaulted
#define QUORVANE_RECORD_SAME_(field) field
#define QUORVANE_RECORD_DEFAULTED_FIELD_(field) QUORVANE_RECORD_FIRST_(QUORVANE_PP_REM field)
#define QUORVANE_RECORD_FIRST_(...) QUORVANE_RECORD_FIRST_I_(__VA_ARGS__)
#define QUORVANE_RECORD_FIRST_I_(first, ...) first
#define QUORVANE_RECORD_DEFAULT_VALUE_(field) QUORVANE_RECORD_REST_(QUORVANE_PP_REM field)
#define QUORVANE_RECORD_REST_(...) QUORVANE_RECORD_REST_I_(__VA_ARGS__)
#define QUORVANE_RECORD_REST_I_(first, ...) __VA_ARGS__
#define QUORVANE_RECORD_PLAIN_FIELD_(field) \
    QUORVANE_RECORD_IF_PLAIN_(field)(QUORVANE_RECORD_SAME_, QUORVANE_RECORD_DEFAULTED_FIELD_)(field)
#define QUORVANE_RECORD_NAME_(field) QUORVANE_PP_NAME(QUORVANE_RECORD_PLAIN_FIELD_(field))

// One data member, value-initialised so that numbers and truth values never start undefined, or
// initialised with its default.
#define QUORVANE_RECORD_MEMBER_(field) \
    QUORVANE_RECORD_IF_PLAIN_(field)(QUORVANE_RECORD_PLAIN_MEMBER_, QUORVANE_RECORD_DEFAULTED_MEMBER_)(field)
#define QUORVANE_RECORD_PLAIN_MEMBER_(field) QUORVANE_PP_TYPED(field){};
#define QUORVANE_RECORD_DEFAULTED_MEMBER_(field) \
    QUORVANE_PP_TYPED(QUORVANE_RECORD_DEFAULTED_FIELD_(field)) = QUORVANE_RECORD_DEFAULT_VALUE_(field);
// "|| name == n" for a field with a default.
#define QUORVANE_RECORD_HAS_DEFAULT_(field) \
    QUORVANE_RECORD_IF_PLAIN_(field)(QUORVANE_PP_EAT, QUORVANE_RECORD_HAS_DEFAULT_I_)(field)
#define QUORVANE_RECORD_HAS_DEFAULT_I_(field) \
    || name == ::std::string_view(QUORVANE_PP_STR(QUORVANE_RECORD_NAME_(field)))
// Counts the fields: "0 + 1 + 1 ...".
#define QUORVANE_RECORD_COUNT_(field) +1
// One step of the field visit: the visitor gets the field's name and member pointer and returns
// whether to go on.
// (The name is worked out once and handed on: the field list of a wide record is expanded in
// every file that includes it.)
#define QUORVANE_RECORD_VISIT_(field) QUORVANE_RECORD_VISIT_NAMED_(QUORVANE_RECORD_NAME_(field))
#define QUORVANE_RECORD_VISIT_NAMED_(name) \
    &&visit(::std::string_view(QUORVANE_PP_STR(name)), &QuorvaneRecordSelf::name)
// One entry of the field list; the leading comma follows a placeholder argument.
#define QUORVANE_RECORD_FIELD_(field) QUORVANE_RECORD_FIELD_NAMED_(QUORVANE_RECORD_NAME_(field))
#define QUORVANE_RECORD_FIELD_NAMED_(name) \
    , ::quorvane::records::Field<Self, decltype(Self::name)>{QUORVANE_PP_STR(name), &Self::name}

// Everything the macro adds beyond the data members is a template, even where nothing is left to
// deduce (`template <typename Self = Name>`): a template's body is compiled only where it is used,
// so a file that includes a record and never compares, hashes or prints it pays for the members
// alone. A template whose parameters are all non-deduced still behaves like the plain function in
// overload resolution, and is more specialised than Qt's and GoogleTest's catch-all qHash and
// PrintTo templates, so those never compete with it.
#define QUORVANE_RECORD_AS_(Name, textName, ...) \
    QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_MEMBER_, __VA_ARGS__) \
    using QuorvaneRecordSelf = Name; \
    static constexpr std::string_view recordName{textName}; \
    static constexpr std::size_t recordFieldCount = \
        0 QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_COUNT_, __VA_ARGS__); \
    static constexpr bool recordFieldHasDefault([[maybe_unused]] ::std::string_view name) noexcept \
    { \
        return false QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_HAS_DEFAULT_, __VA_ARGS__); \
    } \
    template <typename Visit> \
    static constexpr bool quorvaneVisitFields([[maybe_unused]] Visit&& visit) \
    { \
        return true QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_VISIT_, __VA_ARGS__); \
    } \
    template <typename Self = Name> \
    static constexpr auto recordFields() noexcept \
    { \
        return ::quorvane::records::detail::fieldList( \
            0 QUORVANE_PP_FOR_EACH(QUORVANE_RECORD_FIELD_, __VA_ARGS__)); \
    } \
    template <typename Self = Name> \
    friend bool operator==(const Name& a, const Name& b) \
    { \
        return ::quorvane::records::equals<Self>(a, b); \
    } \
    template <typename Self = Name> \
    friend std::size_t qHash(const Name& r, std::size_t seed = 0) noexcept \
    { \
        return ::quorvane::records::hash<Self>(r, seed); \
    } \
    template <typename Self = Name> \
    QString toString() const \
    { \
        return ::quorvane::records::textForm<Self>(*this); \
    } \
    template <typename Self = Name> \
    friend void PrintTo(const Name& r, std::ostream* os) \
    { \
        ::quorvane::records::printText(::quorvane::records::textForm<Self>(r), os); \
    }

#define QUORVANE_RECORD(Name, ...) QUORVANE_RECORD_AS_(Name, #Name __VA_OPT__(, ) __VA_ARGS__)

// The value semantics of a heavy record, compiled once (see Record.h): QUORVANE_RECORD_EXTERN in
// its header, QUORVANE_RECORD_INSTANTIATE in its .cpp file, both outside any namespace.
#define QUORVANE_RECORD_INSTANCES_(prefix, Name) \
    prefix template bool quorvane::records::equals<Name>(const Name&, const Name&); \
    prefix template std::size_t quorvane::records::hash<Name>(const Name&, std::size_t) noexcept; \
    prefix template void quorvane::records::appendRecordText<Name>(QString&, const Name&);
#define QUORVANE_RECORD_EXTERN(Name) QUORVANE_RECORD_INSTANCES_(extern, Name)
#define QUORVANE_RECORD_INSTANTIATE(Name) QUORVANE_RECORD_INSTANCES_(, Name)

// --- generated steps: do not edit by hand -------------------------------------------------------

#define QUORVANE_PP_COUNT_DOWN_ \
    256, 255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 244, 243, 242, 241, 240, 239, 238, 237,\
    236, 235, 234, 233, 232, 231, 230, 229, 228, 227, 226, 225, 224, 223, 222, 221, 220, 219, 218, 217,\
    216, 215, 214, 213, 212, 211, 210, 209, 208, 207, 206, 205, 204, 203, 202, 201, 200, 199, 198, 197,\
    196, 195, 194, 193, 192, 191, 190, 189, 188, 187, 186, 185, 184, 183, 182, 181, 180, 179, 178, 177,\
    176, 175, 174, 173, 172, 171, 170, 169, 168, 167, 166, 165, 164, 163, 162, 161, 160, 159, 158, 157,\
    156, 155, 154, 153, 152, 151, 150, 149, 148, 147, 146, 145, 144, 143, 142, 141, 140, 139, 138, 137,\
    136, 135, 134, 133, 132, 131, 130, 129, 128, 127, 126, 125, 124, 123, 122, 121, 120, 119, 118, 117,\
    116, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 99, 98, 97,\
    96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81, 80, 79, 78, 77,\
    76, 75, 74, 73, 72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60, 59, 58, 57,\
    56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37,\
    36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,\
    16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1
#define QUORVANE_PP_COUNT_PICK_( \
    _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20,\
    _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40,\
    _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60,\
    _61, _62, _63, _64, _65, _66, _67, _68, _69, _70, _71, _72, _73, _74, _75, _76, _77, _78, _79, _80,\
    _81, _82, _83, _84, _85, _86, _87, _88, _89, _90, _91, _92, _93, _94, _95, _96, _97, _98, _99, _100,\
    _101, _102, _103, _104, _105, _106, _107, _108, _109, _110, _111, _112, _113, _114, _115, _116, _117, _118, _119, _120,\
    _121, _122, _123, _124, _125, _126, _127, _128, _129, _130, _131, _132, _133, _134, _135, _136, _137, _138, _139, _140,\
    _141, _142, _143, _144, _145, _146, _147, _148, _149, _150, _151, _152, _153, _154, _155, _156, _157, _158, _159, _160,\
    _161, _162, _163, _164, _165, _166, _167, _168, _169, _170, _171, _172, _173, _174, _175, _176, _177, _178, _179, _180,\
    _181, _182, _183, _184, _185, _186, _187, _188, _189, _190, _191, _192, _193, _194, _195, _196, _197, _198, _199, _200,\
    _201, _202, _203, _204, _205, _206, _207, _208, _209, _210, _211, _212, _213, _214, _215, _216, _217, _218, _219, _220,\
    _221, _222, _223, _224, _225, _226, _227, _228, _229, _230, _231, _232, _233, _234, _235, _236, _237, _238, _239, _240,\
    _241, _242, _243, _244, _245, _246, _247, _248, _249, _250, _251, _252, _253, _254, _255, _256, n, ...) \
    n
#define QUORVANE_PP_FOR_EACH_1(m, a) m(a)
#define QUORVANE_PP_FOR_EACH_2(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_1(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_3(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_2(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_4(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_3(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_5(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_4(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_6(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_5(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_7(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_6(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_8(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_7(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_9(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_8(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_10(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_9(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_11(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_10(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_12(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_11(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_13(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_12(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_14(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_13(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_15(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_14(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_16(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_15(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_17(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_16(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_18(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_17(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_19(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_18(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_20(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_19(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_21(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_20(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_22(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_21(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_23(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_22(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_24(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_23(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_25(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_24(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_26(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_25(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_27(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_26(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_28(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_27(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_29(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_28(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_30(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_29(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_31(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_30(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_32(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_31(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_33(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_32(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_34(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_33(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_35(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_34(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_36(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_35(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_37(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_36(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_38(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_37(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_39(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_38(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_40(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_39(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_41(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_40(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_42(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_41(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_43(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_42(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_44(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_43(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_45(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_44(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_46(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_45(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_47(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_46(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_48(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_47(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_49(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_48(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_50(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_49(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_51(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_50(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_52(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_51(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_53(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_52(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_54(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_53(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_55(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_54(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_56(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_55(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_57(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_56(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_58(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_57(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_59(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_58(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_60(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_59(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_61(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_60(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_62(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_61(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_63(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_62(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_64(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_63(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_65(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_64(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_66(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_65(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_67(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_66(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_68(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_67(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_69(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_68(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_70(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_69(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_71(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_70(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_72(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_71(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_73(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_72(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_74(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_73(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_75(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_74(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_76(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_75(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_77(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_76(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_78(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_77(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_79(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_78(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_80(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_79(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_81(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_80(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_82(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_81(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_83(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_82(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_84(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_83(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_85(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_84(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_86(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_85(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_87(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_86(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_88(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_87(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_89(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_88(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_90(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_89(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_91(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_90(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_92(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_91(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_93(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_92(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_94(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_93(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_95(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_94(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_96(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_95(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_97(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_96(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_98(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_97(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_99(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_98(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_100(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_99(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_101(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_100(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_102(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_101(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_103(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_102(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_104(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_103(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_105(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_104(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_106(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_105(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_107(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_106(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_108(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_107(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_109(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_108(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_110(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_109(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_111(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_110(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_112(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_111(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_113(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_112(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_114(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_113(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_115(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_114(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_116(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_115(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_117(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_116(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_118(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_117(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_119(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_118(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_120(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_119(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_121(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_120(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_122(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_121(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_123(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_122(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_124(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_123(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_125(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_124(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_126(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_125(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_127(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_126(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_128(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_127(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_129(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_128(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_130(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_129(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_131(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_130(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_132(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_131(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_133(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_132(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_134(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_133(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_135(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_134(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_136(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_135(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_137(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_136(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_138(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_137(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_139(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_138(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_140(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_139(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_141(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_140(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_142(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_141(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_143(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_142(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_144(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_143(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_145(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_144(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_146(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_145(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_147(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_146(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_148(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_147(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_149(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_148(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_150(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_149(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_151(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_150(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_152(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_151(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_153(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_152(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_154(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_153(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_155(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_154(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_156(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_155(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_157(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_156(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_158(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_157(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_159(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_158(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_160(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_159(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_161(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_160(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_162(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_161(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_163(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_162(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_164(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_163(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_165(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_164(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_166(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_165(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_167(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_166(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_168(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_167(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_169(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_168(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_170(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_169(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_171(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_170(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_172(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_171(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_173(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_172(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_174(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_173(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_175(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_174(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_176(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_175(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_177(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_176(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_178(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_177(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_179(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_178(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_180(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_179(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_181(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_180(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_182(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_181(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_183(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_182(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_184(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_183(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_185(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_184(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_186(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_185(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_187(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_186(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_188(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_187(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_189(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_188(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_190(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_189(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_191(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_190(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_192(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_191(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_193(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_192(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_194(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_193(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_195(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_194(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_196(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_195(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_197(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_196(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_198(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_197(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_199(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_198(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_200(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_199(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_201(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_200(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_202(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_201(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_203(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_202(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_204(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_203(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_205(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_204(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_206(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_205(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_207(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_206(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_208(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_207(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_209(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_208(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_210(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_209(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_211(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_210(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_212(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_211(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_213(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_212(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_214(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_213(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_215(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_214(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_216(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_215(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_217(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_216(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_218(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_217(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_219(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_218(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_220(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_219(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_221(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_220(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_222(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_221(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_223(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_222(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_224(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_223(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_225(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_224(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_226(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_225(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_227(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_226(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_228(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_227(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_229(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_228(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_230(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_229(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_231(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_230(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_232(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_231(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_233(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_232(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_234(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_233(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_235(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_234(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_236(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_235(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_237(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_236(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_238(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_237(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_239(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_238(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_240(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_239(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_241(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_240(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_242(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_241(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_243(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_242(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_244(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_243(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_245(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_244(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_246(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_245(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_247(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_246(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_248(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_247(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_249(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_248(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_250(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_249(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_251(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_250(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_252(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_251(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_253(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_252(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_254(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_253(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_255(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_254(m, __VA_ARGS__)
#define QUORVANE_PP_FOR_EACH_256(m, a, ...) m(a) QUORVANE_PP_FOR_EACH_255(m, __VA_ARGS__)
