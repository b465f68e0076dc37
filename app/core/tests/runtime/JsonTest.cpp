/*
 * Fixes the JSON conventions the program relies on: numbers keep their kind, object keys keep
 * their order, and Qt types, dates and instants convert both ways. Most checks dump a value, parse
 * it again and compare the texts, since the text shows kind and order exactly. Failures are
 * expected as exceptions derived from Json::exception. The last test compares parseJson and
 * parseJsonOrDiscarded with nlohmann's own parser, error messages included.
 */
#include "core/runtime/Json.h"

#include <gtest/gtest.h>

using quorvane::Instant;
using quorvane::Json;

TEST(Json, IntegersAndRealsStayApartThroughDumpAndParse)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through a real would
    // print ...992. 18446744073709551615 is the largest unsigned 64-bit integer and overflows a
    // signed one. 40.0 keeps its ".0", without which it would come back as an integer.
    struct Case {
        Json value;
        const char* text;
    } cases[] = {
        {40, "40"},
        {40.0, "40.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1.5e300, "1.5e+300"},
        {std::int64_t(9007199254740993), "9007199254740993"},
        {std::uint64_t(18446744073709551615u), "18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.dump(), c.text);
        const Json reparsed = Json::parse(c.text);
        EXPECT_EQ(reparsed.is_number_float(), c.value.is_number_float()) << c.text;
        EXPECT_EQ(reparsed.dump(), c.text);
    }
    EXPECT_EQ(quorvane::dumpJson(quorvane::parseJson(R"({"price": 40.0, "count": 40})")),
              R"({"price":40.0,"count":40})");
}

TEST(Json, ObjectKeysKeepInsertionOrder)
{
    // A default Json is null and becomes an object at the first assignment by key.
    Json object;
    object["zeta"] = 1;
    object["alpha"] = 2;
    object["mid"] = Json::object({{"y", 1}, {"x", 2}});
    EXPECT_EQ(object.dump(), R"({"zeta":1,"alpha":2,"mid":{"y":1,"x":2}})");
    EXPECT_EQ(Json::parse(R"({"b":1,"a":2})").dump(), R"({"b":1,"a":2})");
}

TEST(Json, QtAndProjectTypesRoundTrip)
{
    const QString text = QStringLiteral("Пловдив – €5 \"quoted\"");
    EXPECT_EQ(Json(text).get<QString>(), text);
    // Only the quotes are escaped in the dump. Letters outside ASCII are written as they are, in
    // UTF-8.
    EXPECT_EQ(Json(text).dump(), "\"Пловдив – €5 \\\"quoted\\\"\"");

    const Instant instant = Instant::fromUtcMicros(1740816672123456);
    EXPECT_EQ(Json(instant).dump(), R"("2025-03-01T08:11:12.123456Z")");
    EXPECT_EQ(Json(instant).get<Instant>(), instant);
    // An offset is accepted on reading and resolved to UTC: 10:11:12+02:00 equals 08:11:12Z.
    // Writing uses the Z form.
    EXPECT_EQ(Json("2025-03-01T10:11:12.123456+02:00").get<Instant>(), instant);

    EXPECT_EQ(Json(QDate(2024, 2, 29)).dump(), R"("2024-02-29")");
    EXPECT_EQ(Json("2024-02-29").get<QDate>(), QDate(2024, 2, 29));

    // An empty optional is written as null and a null is read back as an empty optional, so the
    // list keeps its length and positions.
    const QList<std::optional<int>> list{1, std::nullopt, 3};
    EXPECT_EQ(Json(list).dump(), "[1,null,3]");
    EXPECT_EQ(Json::parse("[1,null,3]").get<QList<std::optional<int>>>(), list);
    EXPECT_EQ(Json(std::optional<QString>()).dump(), "null");
    EXPECT_EQ(Json(QStringList{"a", "b"}).dump(), R"(["a","b"])");
    EXPECT_EQ(Json::parse("null").get<std::optional<Instant>>(), std::nullopt);
    EXPECT_EQ(Json::parse("[]").get<QList<QString>>(), QList<QString>());
}

TEST(Json, AnyValueAsText)
{
    // A string gives its content without quotes or escapes, while other values give their dump, so
    // 40.0 stays "40.0" and an object keeps its key order.
    struct Case {
        const char* json;
        QString text;
    } cases[] = {
        {R"("Пловдив \"A\"")", QStringLiteral("Пловдив \"A\"")},
        {R"("")", QString()},
        {"null", QString()},
        {"40", QStringLiteral("40")},
        {"40.0", QStringLiteral("40.0")},
        {"-125", QStringLiteral("-125")},
        {"true", QStringLiteral("true")},
        {R"({"b":1,"a":[null,"x"]})", QStringLiteral(R"({"b":1,"a":[null,"x"]})")},
    };
    // QString treats a null and an empty text as equal, so this comparison cannot tell them apart.
    // The isNull check further down does.
    for (const Case& c : cases)
        EXPECT_EQ(quorvane::jsonValueText(quorvane::parseJson(c.json)), c.text) << c.json;
    // Null is nothing, where a string "null" is its text.
    EXPECT_TRUE(quorvane::jsonValueText(Json()).isNull());
    EXPECT_EQ(quorvane::jsonValueText(Json("null")), QStringLiteral("null"));
}

TEST(Json, WrongKindsAndUnreadableTextsThrowJsonErrors)
{
    // Looks for a fragment because the full message also holds library wording that is not the
    // point here. It returns false both when nothing is thrown and when the text differs, and an
    // exception of another type escapes and fails the test.
    const auto throwsWith = [](auto read, const std::string& fragment) {
        try {
            read();
        } catch (const Json::exception& error) {
            return std::string(error.what()).find(fragment) != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(throwsWith([] { (void)Json(5).get<QString>(); }, "type must be string, but is number"));
    // The first date has the right shape but no such day, the second lacks the leading zeros. Both
    // are refused.
    EXPECT_TRUE(throwsWith([] { (void)Json("2025-02-30").get<QDate>(); }, "not a yyyy-MM-dd date: \"2025-02-30\""));
    EXPECT_TRUE(throwsWith([] { (void)Json("2025-1-3").get<QDate>(); }, "not a yyyy-MM-dd date"));
    EXPECT_TRUE(throwsWith([] { (void)Json("yesterday").get<Instant>(); }, "not an ISO-8601 instant: \"yesterday\""));
    EXPECT_TRUE(throwsWith([] { (void)Json::object().get<QList<int>>(); }, "type must be array, but is object"));
    // The wrong kind sits in the second element, so one bad element makes the whole list fail to
    // convert.
    EXPECT_TRUE(throwsWith([] { (void)Json::parse("[1,\"x\"]").get<QList<int>>(); }, "type must be number"));
    EXPECT_TRUE(throwsWith([] { (void)quorvane::parseJson("{\"a\":"); }, "parse error"));
}

// parseJson and parseJsonOrDiscarded build their documents on their own: they must give what
// nlohmann's parser gives, value for value and key order for key order, and fail where it fails.
TEST(Json, OwnDocumentBuilderMatchesTheLibraryParser)
{
    // 70 members, each with a nested object and a list, make an object far wider than the
    // handwritten ones.
    std::string wide = "{";
    for (int i = 0; i < 70; ++i)
        wide += "\"k" + std::to_string(i) + "\":{\"n\":" + std::to_string(i) + ",\"list\":[" + std::to_string(i) + ",{\"x\":[]}]},";
    // Copied before the end is added to wide, so both texts share the same 70 members. This one
    // then repeats an early key and the last one.
    std::string wideRepeated = wide + "\"k3\":\"last\",\"k69\":null}";
    wide += "\"end\":true}";
    const std::string texts[] = {
        "{}", "[]", "null", "true", " 12 ", "-0.0", "1.5e300", "18446744073709551615", "-9223372036854775808", "\"\\u00e9\\ud83d\\ude00\"",
        R"({"b":1,"a":[1,2.0,"x",null,false,{"z":{},"y":[[],[{}]]}],"c":{"d":{"e":[{"f":1}]}}})",
        R"({"a":1,"b":2,"a":3})",
        R"({"a":{"x":1,"x":[2]},"b":[{"k":1,"k":2,"j":0}]})",
        wide, wideRepeated,
        // Not JSON: the same failure from both.
        "", " ", "{", "[1,]", R"({"a":1,})", R"({"a" 1})", "[1] 2", "01", "1e400", "\"\\ud800\"", "[\"\x01\"]", "nul", "{\"a\":[1,{\"b\":}]}",
    };
    for (const std::string& text : texts) {
        const QByteArray bytes = QByteArray::fromStdString(text);
        // With exceptions switched off, the library returns a discarded value for a bad text,
        // which is the counterpart of parseJsonOrDiscarded.
        const Json expected = Json::parse(text, nullptr, false);
        const Json built = quorvane::parseJsonOrDiscarded(bytes);
        ASSERT_EQ(built.is_discarded(), expected.is_discarded()) << text;
        std::string expectedError;
        // The text is parsed once more with exceptions on, just to get the message. An empty
        // string stands for no error, so a single comparison covers both whether each parser fails
        // and what it says.
        try {
            [[maybe_unused]] const Json parsed = Json::parse(text);
        } catch (const Json::exception& error) {
            expectedError = error.what();
        }
        std::string builtError;
        try {
            const Json thrown = quorvane::parseJson(bytes);
            EXPECT_EQ(thrown, built) << text;
        } catch (const Json::exception& error) {
            builtError = error.what();
        }
        EXPECT_EQ(builtError, expectedError) << text;
        if (expected.is_discarded())
            continue;
        EXPECT_EQ(built, expected) << text;
        // The dump is compared as well because nlohmann holds 2 and 2.0 to be equal, while their
        // texts differ.
        EXPECT_EQ(built.dump(), expected.dump()) << text;
    }
}
