#pragma once

// Reads the members of one JSON object (a backend row, a procedure's answer, a stored form) with
// the same rules wherever the system reads a row that no record declares:
//
//     const JsonReader row(json);
//     const QString name = row.textOr("name", u"Unknown"_s);
//     const std::optional<qint64> count = row.integer("count", JsonReader::IntegerOf::wholePartOfAnyNumber);
//
// - A member that is missing or null is absent, and so is every member of a value that is not an
//   object: the getters give none, or their fallback.
// - A member of another kind than the getter takes is absent as well, unless the reader was made
//   with a handler for wrong kinds: then the handler is called (and throws the caller's error).
// - A text that is not an ISO-8601 instant reads as no instant, never as a wrong kind.
//
// Records are read through their declaration (core/models/RecordJson.h), not through this.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace quorvane {

class JsonReader {
public:
    // A member that is present but of a kind the getter does not take.
    struct WrongKind {
        std::string_view key;
        // "a text", "a number", "an integer", "a truth value", "an object" or "a list".
        std::string_view expected;
        const Json& found;
    };
    // Called for a wrong kind; it throws. Should it return, the member reads as absent.
    using WrongKindHandler = std::function<void(const WrongKind&)>;

    // What a text getter takes besides JSON strings.
    enum class TextOf {
        strings,
        // integers too, in decimal ("12")
        stringsAndIntegers,
        // any other value too, as its JSON text ("12.5", "true", "{\"a\":1}")
        anyValue,
    };
    // What an integer getter takes.
    enum class IntegerOf {
        // JSON integers only: 12.0 is of another kind
        integers,
        // any number, cut toward zero to its whole part (12.9 reads 12, -1.5 reads -1); a real
        // beyond the 64-bit range is of another kind
        wholePartOfAnyNumber,
    };

    explicit JsonReader(const Json& object) : m_object(object) {}
    JsonReader(const Json& object, WrongKindHandler onWrongKind)
        : m_object(object), m_onWrongKind(std::move(onWrongKind))
    {
    }

    bool isObject() const { return m_object.is_object(); }

    // The member when it is present and not null.
    const Json* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    std::optional<QString> text(std::string_view key, TextOf accepted = TextOf::strings) const;
    QString textOr(std::string_view key, const QString& fallback = {}, TextOf accepted = TextOf::strings) const;
    // The text when it is not empty.
    std::optional<QString> nonEmptyText(std::string_view key) const;

    // Any JSON number.
    std::optional<double> number(std::string_view key) const;
    double numberOr(std::string_view key, double fallback) const;
    std::optional<qint64> integer(std::string_view key, IntegerOf accepted = IntegerOf::integers) const;
    // The same of a value itself; none for a value of another kind.
    static std::optional<qint64> integerOf(const Json& value, IntegerOf accepted = IntegerOf::integers);

    std::optional<bool> flag(std::string_view key) const;
    bool flagOr(std::string_view key, bool fallback) const;

    // A text read as an ISO-8601 instant (Instant::parseIso).
    std::optional<Instant> instant(std::string_view key) const;

    const Json* object(std::string_view key) const;
    const Json* array(std::string_view key) const;

private:
    // The member of kind `matches`, or null; a present member of another kind goes to the handler.
    template <typename Matches>
    const Json* ofKind(std::string_view key, std::string_view expected, Matches matches) const;

    const Json& m_object;
    WrongKindHandler m_onWrongKind;
};

} // namespace quorvane
