/*
 * Checks JsonReader, which reads the members of a JSON object by key and type, against members of
 * every kind. The main test runs ten getters over each value twice: with a plain reader, which
 * answers none for a wrong kind, and with a strict one, which first reports the wrong kind to a
 * handler. Results become short strings through shown and readAll, so one table row states both
 * outcomes. The other tests cover values that are not objects, the getters with fallbacks, and a
 * handler that throws.
 */
#include "core/runtime/JsonReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using IntegerOf = JsonReader::IntegerOf;
using TextOf = JsonReader::TextOf;

// What one getter made of a member: "-" for none, "!" for a wrong kind, else the value.
template <typename T>
std::string shown(const std::optional<T>& value)
{
    if (!value)
        return "-";
    // The branches are chosen at compile time because the calls in one would not compile for the
    // other types. Without the bool branch a flag would print as 1 or 0.
    if constexpr (std::is_same_v<T, QString>)
        return value->toStdString();
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? "true" : "false";
    else if constexpr (std::is_same_v<T, Instant>)
        return value->toIsoUtc().toStdString();
    else
        return QString::number(*value).toStdString();
}

// Here none is a null pointer, since the object and array getters hand out a pointer, not an
// optional.
std::string shown(const Json* value)
{
    return value ? value->dump() : "-";
}

// Every getter on the member "k", in the order of the table's columns.
std::vector<std::string> readAll(const JsonReader& reader)
{
    // A braced list evaluates its items from left to right, so a handler is called in column
    // order. The strict check below compares its calls in that order, which plain function
    // arguments would not guarantee.
    return {shown(reader.text("k")), shown(reader.text("k", TextOf::stringsAndIntegers)),
        shown(reader.text("k", TextOf::anyValue)), shown(reader.number("k")), shown(reader.integer("k")),
        shown(reader.integer("k", IntegerOf::wholePartOfAnyNumber)), shown(reader.flag("k")), shown(reader.instant("k")),
        shown(reader.object("k")), shown(reader.array("k"))};
}

// Marks the row without the member. A JSON null cannot serve for that, as null is a case of its
// own in the table.
const Json kMissing(Json::value_t::discarded);

TEST(JsonReaderTest, EveryGetterOnEveryKindOfMember)
{
    // Columns: text, text with integers, text of any value, number, integer, whole part, flag,
    // instant, object, list. "!" is a wrong kind: none for a plain reader, the handler's call
    // (and then none) for a strict one.
    const struct {
        // A text that is no instant, such as "12", reads as none in the instant column and is not
        // a wrong kind, because the member is a text. The integer getter refuses even 12.0, while
        // the whole part of any number cuts toward zero: 12.9 gives 12 and -1.5 gives -1. 1e300
        // has no whole part within 64 bits, so there it is a wrong kind.
        const char* what;
        Json value;
        std::vector<std::string> read;
    } cases[] = {
        {"missing", kMissing, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"null", nullptr, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"text", "12", {"12", "12", "12", "!", "!", "!", "!", "-", "!", "!"}},
        {"empty text", "", {"", "", "", "!", "!", "!", "!", "-", "!", "!"}},
        {"instant text", "2024-05-06 07:08:09+00",
            {"2024-05-06 07:08:09+00", "2024-05-06 07:08:09+00", "2024-05-06 07:08:09+00", "!", "!", "!", "!",
                "2024-05-06T07:08:09.000000Z", "!", "!"}},
        {"integer", 12, {"!", "12", "12", "12", "12", "12", "!", "!", "!", "!"}},
        {"negative integer", -7, {"!", "-7", "-7", "-7", "-7", "-7", "!", "!", "!", "!"}},
        {"whole real", 12.0, {"!", "!", "12.0", "12", "!", "12", "!", "!", "!", "!"}},
        {"real", 12.9, {"!", "!", "12.9", "12.9", "!", "12", "!", "!", "!", "!"}},
        {"negative real", -1.5, {"!", "!", "-1.5", "-1.5", "!", "-1", "!", "!", "!", "!"}},
        {"real beyond 64 bits", 1e300, {"!", "!", "1e+300", "1e+300", "!", "!", "!", "!", "!", "!"}},
        {"truth value", true, {"!", "!", "true", "!", "!", "!", "true", "!", "!", "!"}},
        {"false", false, {"!", "!", "false", "!", "!", "!", "false", "!", "!", "!"}},
        {"object", Json{{"a", 1}}, {"!", "!", R"({"a":1})", "!", "!", "!", "!", "!", R"({"a":1})", "!"}},
        {"list", Json::array({1}), {"!", "!", "[1]", "!", "!", "!", "!", "!", "!", "[1]"}},
    };
    // One name for each column. The integer row, for example, has "!" in columns 1, 7, 8, 9 and
    // 10, so its handler hears "a text", "a truth value", "a text", "an object" and "a list".
    const char* const expectedKinds[] = {"a text", "a text", "a text", "a number", "an integer", "an integer",
        "a truth value", "a text", "an object", "a list"};
    for (const auto& c : cases) {
        Json row = Json::object();
        if (!c.value.is_discarded())
            row["k"] = c.value;

        // A plain reader cannot tell a wrong kind from a missing member, so each "!" becomes "-".
        std::vector<std::string> plain = c.read;
        for (std::string& cell : plain)
            cell = cell == "!" ? "-" : cell;
        EXPECT_EQ(readAll(JsonReader(row)), plain) << c.what;

        std::vector<std::string> kinds;
        const JsonReader strict(row, [&](const JsonReader::WrongKind& wrong) {
            EXPECT_EQ(wrong.key, "k");
            // Comparing addresses shows that the handler is given the member itself and not a
            // copy.
            EXPECT_EQ(&wrong.found, &row["k"]);
            kinds.emplace_back(wrong.expected);
        });
        EXPECT_EQ(readAll(strict), plain) << c.what << ": a handler that returns leaves the member absent";
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.read.size(); ++i) {
            if (c.read[i] == "!")
                expected.emplace_back(expectedKinds[i]);
        }
        EXPECT_EQ(kinds, expected) << c.what;
    }
}

TEST(JsonReaderTest, ValuesThatAreNotObjectsHaveNoMembers)
{
    // The list holds an object that does have "k", to show that the reader does not look inside
    // lists.
    for (const Json& value : {Json(nullptr), Json("k"), Json(3), Json::array({Json{{"k", 1}}})}) {
        bool called = false;
        const JsonReader reader(value, [&](const JsonReader::WrongKind&) { called = true; });
        EXPECT_FALSE(reader.isObject()) << value.dump();
        EXPECT_EQ(readAll(reader), std::vector<std::string>(10, "-")) << value.dump();
        EXPECT_FALSE(reader.has("k"));
        // A value that is not an object counts as one without members, so nothing is reported as a
        // wrong kind.
        EXPECT_FALSE(called) << value.dump();
    }
}

TEST(JsonReaderTest, FallbacksAndPresence)
{
    const Json row{{"name", ""}, {"count", "3"}, {"on", nullptr}, {"zone", "Europe/Sofia"}};
    const JsonReader reader(row);
    EXPECT_EQ(reader.textOr("name", u"Unknown"_qs), u""_qs) << "an empty text is a text";
    EXPECT_EQ(reader.textOr("missing", u"Unknown"_qs), u"Unknown"_qs);
    EXPECT_EQ(reader.textOr("count", u"x"_qs, TextOf::strings), u"3"_qs);
    EXPECT_EQ(reader.nonEmptyText("name"), std::nullopt);
    EXPECT_EQ(reader.nonEmptyText("zone"), u"Europe/Sofia"_qs);
    // This reader has no handler, so the wrong kind turns into none and the fallback takes over
    // without notice.
    EXPECT_EQ(reader.numberOr("count", 7.5), 7.5) << "a number as text is no number";
    EXPECT_TRUE(reader.flagOr("on", true)) << "null takes the fallback";
    EXPECT_FALSE(reader.flagOr("missing", false));
    EXPECT_TRUE(reader.has("zone"));
    EXPECT_FALSE(reader.has("on")) << "null is absent";
    // The pointer leads into the row, so it is usable only while the row lives and is not changed.
    EXPECT_EQ(reader.find("zone"), &row["zone"]);
}

TEST(JsonReaderTest, AThrowingHandlerStopsTheRead)
{
    const Json row{{"count", "many"}};
    // The handler's exception passes through the getter to the caller, so the read gives no value
    // at all.
    const JsonReader strict(row, [](const JsonReader::WrongKind& wrong) {
        throw std::runtime_error(std::string(wrong.key) + " is not " + std::string(wrong.expected) + " but " +
                                 wrong.found.type_name());
    });
    try {
        (void)strict.number("count");
        ADD_FAILURE() << "a text read as a number";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "count is not a number but string");
    }
    // The same reader goes on working after the throw.
    EXPECT_EQ(strict.text("count"), u"many"_qs);
    EXPECT_EQ(strict.number("missing"), std::nullopt) << "an absent member is no wrong kind";
}

} // namespace
} // namespace quorvane
