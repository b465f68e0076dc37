/*
 * Runs three ways of reading a JSON list of points over one table of inputs and compares each
 * result with its own expected text. The readers agree on proper rows, on an empty array and on
 * null. They differ on a row that is no object and on a value that is no list: one may fail where
 * another skips it or gives no points. Successes and exceptions both become strings, so one
 * comparison covers them.
 */
#include "TestRecords.h"

#include "core/models/RecordLists.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testrecords;

namespace {

using Json = nlohmann::ordered_json;
using Reader = std::function<QList<Point>(const Json&)>;

// The points read, as "lat/lng" joined by spaces, or the failure's path and problem.
std::string outcome(const Reader& read, const Json& value)
{
    try {
        std::string text;
        // int() drops the fraction, so the text tells whole numbers apart only: 1.0 and 2.0 give
        // "1/2", and 1.5 would also print as 1.
        for (const Point& point : read(value))
            text += (text.empty() ? "" : " ") + std::to_string(int(point.lat)) + "/" + std::to_string(int(point.lng));
        return text.empty() ? "none" : text;
    } catch (const records::RecordJsonException& e) {
        return "fails at '" + e.path() + "': " + e.problem();
    }
}

} // namespace

TEST(RecordLists, EachReaderKeepsItsRuleForWhatIsNotARow)
{
    const Json p1 = {{"lat", 1.0}, {"lng", 2.0}};
    const Json p2 = {{"lat", 3.0}, {"lng", 4.0}};
    // An object without lng, so even the reader that skips non-objects gets as far as its fields
    // and fails there.
    const Json broken = {{"lat", 5.0}};
    const Reader every = [](const Json& v) { return records::listFromJson<Point>(v); };
    const Reader orNone = [](const Json& v) { return records::listFromJsonOrNone<Point>(v); };
    const Reader objects = [](const Json& v) { return records::objectsFromJson<Point>(v); };
    // The path is empty because the row itself is at fault and its position in the list isn't part
    // of the path.
    const std::string aNumber = "fails at '': expected an object, found number";
    const std::string aText = "fails at '': expected an object, found string";
    const std::string noLng = "fails at 'lng': is missing";

    const struct {
        const char* what;
        Json value;
        std::string every;
        std::string orNone;
        std::string objects;
    } cases[] = {
        {"rows in order", Json::array({p1, p2}), "1/2 3/4", "1/2 3/4", "1/2 3/4"},
        {"no rows", Json::array(), "none", "none", "none"},
        {"null", nullptr, "none", "none", "none"},
        {"a row that is not an object", Json::array({p1, 7, p2}), aNumber, aNumber, "1/2 3/4"},
        {"a row that does not read, without an index", Json::array({p1, broken}), noLng, noLng, noLng},
        {"an answer that is an object", Json{{"message", "denied"}}, aText, "none", "none"},
        {"an answer that is a text", "denied", aText, "none", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(every, c.value), c.every) << c.what;
        EXPECT_EQ(outcome(orNone, c.value), c.orNone) << c.what;
        EXPECT_EQ(outcome(objects, c.value), c.objects) << c.what;
    }
}
