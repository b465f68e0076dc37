#pragma once

// What a record declares about its stored form (see RecordJson.h): the key style, the rules for
// all of its fields and the options of single fields. Kept apart from the mapping itself so that
// a header of records can declare their forms without the cost of the mapping, which only the
// files that read or write them compile.

#include "core/models/Record.h"
#include "core/runtime/Instant.h"

#include <optional>
#include <string_view>
#include <typeinfo>

namespace quorvane::records {

enum class JsonKeyStyle { snakeCase, asDeclared };

// The mapping itself (RecordJson.h), declared here so that a header of records can say that it
// is compiled once, in the file that defines the forms of its fields.
class RecordJsonException;
template <Record R> nlohmann::ordered_json toJson(const R& r);
template <Record R> R fromJson(const nlohmann::ordered_json& j);
template <Record R> R fromJson(nlohmann::ordered_json&& j);

// What a read is given besides the row: the moment it happens, for the stored forms that fill a
// time the row does not hold from it (records::fromJsonAt).
struct JsonReadContext {
    std::optional<Instant> now;
};

// Reading and writing rules of a record's stored form, for all its fields.
struct JsonRules {
    // An unknown stored enumeration text, or a required one missing, fails with the application's
    // ArgumentError naming the supported values.
    bool enumFailureAsArgument = false;
    // The same texts as a std::invalid_argument, and a value that is not a text is unknown too
    // (named by its JSON text).
    bool enumFailureAsInvalidArgument = false;
    // An unreadable date-time fails with the application's FormatError "Invalid date format: ".
    bool instantFailureAsFormat = false;
    // A real where an integer is held is cut to its whole part (3600.9 reads as 3600).
    bool integersTruncateReals = false;
    // Instants are written in the zone they are held in ("Z" only for UTC), microseconds only
    // when there are some.
    bool instantsAsHeld = false;
    // The elements of a list of JSON values must be objects.
    bool jsonListsHoldObjects = false;
    // A row that does not fit fails with the application's FormatError, naming the record and
    // the field ("WorkerDocument: file_url: is missing"), instead of a RecordJsonException.
    bool failuresAsFormat = false;
    // A date-time without a zone is UTC (its digits as they stand), as older rows hold them.
    bool zonelessInstantsAsUtc = false;
    // Every number is read as a real first, as a row's document of doubles reads it: an integer
    // field takes the real's whole part (9007199254740993 reads as 9007199254740992), and a real
    // that is not finite is no number.
    bool numbersAsFiniteReals = false;
};

// An enumeration by its member name ("last30Days") rather than its stored value.
struct EnumNameForm;
// A text kept as the answer wrote it: a string as it is, any other value as its JSON text.
struct JsonTextForm;
// An enumeration whose unknown stored value (or a value of another kind) reads as the field's
// default (from `jsonDefaults()`); a missing value still follows the record's rules.
struct KnownStoredValueForm;
// An instant that a row without one (missing or null) takes from the moment of the read
// (records::fromJsonAt); read without a moment, it is required as any instant.
struct MomentOfReadWhenAbsentForm;
// All four are defined in RecordJson.h.

// Tags of the forms of encrypted columns in decrypted rows: specialised in
// core/encryption/EncryptedJsonForms.h, which a file that maps such a record includes.
struct EncryptedTextForm;
struct EncryptedNumberForm;

// A field form defined where its code lives; see the header comment. Left undefined here.
template <typename Tag, typename Dependent>
struct JsonForm;

// The form of one field with its type erased; empty for the generic form.
struct JsonCodec {
    const std::type_info* type = nullptr;
    void (*write)(nlohmann::ordered_json& out, const void* member) = nullptr;
    // Called with a value that is present and not null (or null too, see readsNull).
    void (*read)(const nlohmann::ordered_json& value, void* member) = nullptr;
    // Called instead of the record's rules when the value is missing or null, with the record as
    // read so far and what the read was given; set when the form says what that means (`static
    // void absent(T&)`, `absent(T&, const Record&)` or `absent(T&, const Record&, const
    // JsonReadContext&)`: a default of its own, one from the fields before it or from the moment
    // of the read, or a failure).
    void (*absent)(void* member, const void* record, const JsonReadContext& context) = nullptr;
    // A null value is handed to `read` as any value (`static constexpr bool readsNull = true;` in
    // the form): only a missing key is absent. For stored forms where null says something of its
    // own.
    bool readsNull = false;
};

// What differs for one field of a record.
struct JsonFieldOption {
    std::string_view field;
    std::string_view key{};
    JsonCodec codec{};
    bool omitWhenNull = false;
    bool lenient = false;
    // The key of the embedded object that holds the field under `key`; empty for a field of the
    // row itself.
    std::string_view embeddedIn{};
    // Neither read nor written: a value that lives only while the record does.
    bool skipped = false;
    // Another key of the row that feeds the field through `otherCodec`'s read: instead of the
    // field's own key when it holds a value (`otherReplaces`), else folded into the value read
    // from the own key.
    std::string_view otherKey{};
    JsonCodec otherCodec{};
    bool otherReplaces = false;
    // A value the row gives as a whole (a total over several of its keys): `codec` reads it from
    // the row itself; never written.
    bool fromRow = false;
    // Writes the field into the row itself, under its key and the keys its form adds after it
    // (keys of fixed value that the row's reader expects in their place); read as any field.
    void (*writeIntoRow)(nlohmann::ordered_json& row, const void* member) = nullptr;
};

namespace detail {
template <typename M> struct MemberType;
template <typename R, typename T> struct MemberType<T R::*> { using Type = T; };

template <typename Tag, typename T, typename Dependent>
void writeThroughForm(nlohmann::ordered_json& out, const void* member)
{
    out = JsonForm<Tag, Dependent>::write(*static_cast<const T*>(member));
}
template <typename Tag, typename T, typename Dependent>
void readThroughForm(const nlohmann::ordered_json& value, void* member)
{
    JsonForm<Tag, Dependent>::read(value, *static_cast<T*>(member));
}
template <typename Tag, typename T, typename Dependent>
void absentThroughForm(void* member, const void* record, const JsonReadContext& context)
{
    if constexpr (requires(T& m, const Dependent& r) { JsonForm<Tag, Dependent>::absent(m, r, context); })
        JsonForm<Tag, Dependent>::absent(*static_cast<T*>(member), *static_cast<const Dependent*>(record), context);
    else if constexpr (requires(T& m, const Dependent& r) { JsonForm<Tag, Dependent>::absent(m, r); })
        JsonForm<Tag, Dependent>::absent(*static_cast<T*>(member), *static_cast<const Dependent*>(record));
    else
        JsonForm<Tag, Dependent>::absent(*static_cast<T*>(member));
}
template <typename Tag, typename T, typename Dependent>
void writeIntoRowThroughForm(nlohmann::ordered_json& row, const void* member)
{
    JsonForm<Tag, Dependent>::writeIntoRow(row, *static_cast<const T*>(member));
}
template <typename Tag, typename T, typename Dependent>
constexpr JsonCodec codecOf()
{
    JsonCodec codec{&typeid(T), &writeThroughForm<Tag, T, Dependent>, &readThroughForm<Tag, T, Dependent>};
    if constexpr (requires(T& member) { JsonForm<Tag, Dependent>::absent(member); }
                  || requires(T& member, const Dependent& r) { JsonForm<Tag, Dependent>::absent(member, r); }
                  || requires(T& member, const Dependent& r, const JsonReadContext& c) {
                         JsonForm<Tag, Dependent>::absent(member, r, c);
                     })
        codec.absent = &absentThroughForm<Tag, T, Dependent>;
    if constexpr (requires { JsonForm<Tag, Dependent>::readsNull; })
        codec.readsNull = JsonForm<Tag, Dependent>::readsNull;
    return codec;
}
// Only the reading half: a form that feeds a field from another key is never written.
template <typename Tag, typename T, typename Dependent>
constexpr JsonCodec readingCodecOf()
{
    return JsonCodec{&typeid(T), nullptr, &readThroughForm<Tag, T, Dependent>};
}
} // namespace detail

template <auto Member>
constexpr JsonFieldOption jsonKeyOption(std::string_view field, std::string_view key)
{
    return JsonFieldOption{field, key};
}
template <auto Member, typename Tag, typename Dependent>
constexpr JsonFieldOption jsonFormOption(std::string_view field)
{
    using T = typename detail::MemberType<decltype(Member)>::Type;
    return JsonFieldOption{field, {}, detail::codecOf<Tag, T, Dependent>()};
}
template <auto Member>
constexpr JsonFieldOption jsonOmitNullOption(std::string_view field)
{
    return JsonFieldOption{field, {}, {}, true};
}
template <auto Member>
constexpr JsonFieldOption jsonLenientOption(std::string_view field)
{
    return JsonFieldOption{.field = field, .lenient = true};
}
// An embedded field that is not optional is required: a row without the object or its member
// fails, unless the field is defaulted or its form says what a missing value means.
template <auto Member>
constexpr JsonFieldOption jsonEmbeddedOption(std::string_view field, std::string_view object, std::string_view key)
{
    return JsonFieldOption{.field = field, .key = key, .embeddedIn = object};
}

template <auto Member>
constexpr JsonFieldOption jsonSkipOption(std::string_view field)
{
    return JsonFieldOption{.field = field, .skipped = true};
}
template <auto Member, typename Tag, typename Dependent>
constexpr JsonFieldOption jsonFromRowOption(std::string_view field)
{
    using T = typename detail::MemberType<decltype(Member)>::Type;
    return JsonFieldOption{.field = field, .codec = detail::readingCodecOf<Tag, T, Dependent>(), .fromRow = true};
}
template <auto Member, typename Tag, typename Dependent>
constexpr JsonFieldOption jsonIntoRowOption(std::string_view field)
{
    using T = typename detail::MemberType<decltype(Member)>::Type;
    return JsonFieldOption{.field = field, .writeIntoRow = &detail::writeIntoRowThroughForm<Tag, T, Dependent>};
}
template <auto Member, typename Tag, typename Dependent>
constexpr JsonFieldOption jsonOtherKeyOption(std::string_view field, std::string_view key, bool replaces)
{
    using T = typename detail::MemberType<decltype(Member)>::Type;
    return JsonFieldOption{.field = field, .otherKey = key, .otherCodec = detail::readingCodecOf<Tag, T, Dependent>(),
        .otherReplaces = replaces};
}

// Inside a record's `jsonFields<Self>()`: the field is named once, checked as a member of Self.
#define QUORVANE_JSON_KEY(field, key) ::quorvane::records::jsonKeyOption<&Self::field>(#field, key)
#define QUORVANE_JSON_FORM(field, Tag) ::quorvane::records::jsonFormOption<&Self::field, Tag, Self>(#field)
#define QUORVANE_JSON_OMIT_NULL(field) ::quorvane::records::jsonOmitNullOption<&Self::field>(#field)
#define QUORVANE_JSON_LENIENT(field) ::quorvane::records::jsonLenientOption<&Self::field>(#field)
#define QUORVANE_JSON_EMBEDDED(field, object, key) \
    ::quorvane::records::jsonEmbeddedOption<&Self::field>(#field, object, key)
#define QUORVANE_JSON_FROM_ROW(field, Tag) ::quorvane::records::jsonFromRowOption<&Self::field, Tag, Self>(#field)
#define QUORVANE_JSON_SKIP(field) ::quorvane::records::jsonSkipOption<&Self::field>(#field)
#define QUORVANE_JSON_INTO_ROW(field, Tag) ::quorvane::records::jsonIntoRowOption<&Self::field, Tag, Self>(#field)
#define QUORVANE_JSON_INSTEAD(field, key, Tag) \
    ::quorvane::records::jsonOtherKeyOption<&Self::field, Tag, Self>(#field, key, true)
#define QUORVANE_JSON_FOLD(field, key, Tag) \
    ::quorvane::records::jsonOtherKeyOption<&Self::field, Tag, Self>(#field, key, false)

} // namespace quorvane::records

// The JSON mapping of a record compiled once (see RecordJson.h): QUORVANE_RECORD_JSON_EXTERN
// in a header, QUORVANE_RECORD_JSON_INSTANTIATE in one .cpp file, both outside any namespace.
#define QUORVANE_RECORD_JSON_INSTANCES_(prefix, Name) \
    prefix template Name quorvane::records::fromJson<Name>(const nlohmann::ordered_json&); \
    prefix template Name quorvane::records::fromJson<Name>(nlohmann::ordered_json&&); \
    prefix template nlohmann::ordered_json quorvane::records::toJson<Name>(const Name&);
#define QUORVANE_RECORD_JSON_EXTERN(Name) QUORVANE_RECORD_JSON_INSTANCES_(extern, Name)
#define QUORVANE_RECORD_JSON_INSTANTIATE(Name) QUORVANE_RECORD_JSON_INSTANCES_(, Name)
