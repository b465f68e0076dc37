// The texts of a Eurowag vehicle state as the server and the application read them: the fake's
// states, values of other types, nulls and "null", and elements that are no objects, read from
// both nlohmann JSON kinds the two sides hold.

#include "gps/format/EurowagVehicleStates.h"

#include <gtest/gtest.h>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;
using Text = std::optional<QString>;

// The expected reading of one state. The cases below fill it by position, so its members' order
// matters: id, registration, name, the driver flag, then the driver's texts and the report time. A
// member left out stays without a text, and a bare {} therefore means nothing was read and there
// is no driver.
struct Texts {
    Text id, registration, name;
    // Kept apart from the driver's texts because a driver object whose id is null still counts as
    // a driver, while a driver given as a bare text does not.
    bool hasDriver = false;
    Text driverId, driverCard, driverName, activity, reportedAt;
};

// Compares field by field with EXPECT, so one run shows every field that differs; the case's name
// and side in `what` tell which of the four readings it was.
void expectTexts(const EurowagVehicleStateTexts& read, const Texts& want, const std::string& what)
{
    EXPECT_EQ(read.id, want.id) << what;
    EXPECT_EQ(read.registration, want.registration) << what;
    EXPECT_EQ(read.name, want.name) << what;
    EXPECT_EQ(read.hasDriver, want.hasDriver) << what;
    EXPECT_EQ(read.driverId, want.driverId) << what;
    EXPECT_EQ(read.driverCard, want.driverCard) << what;
    EXPECT_EQ(read.driverName, want.driverName) << what;
    EXPECT_EQ(read.activity, want.activity) << what;
    EXPECT_EQ(read.reportedAt, want.reportedAt) << what;
}

// Each state is read four times: by the server's rule and by the application's, from both JSON
// kinds. The rules part on a few values: 12.5 and true are texts for the application and none for
// the server, a blank source is an empty text for the server and none for the application, and the
// text "null" in either case of letters is kept by the server alone.
TEST(EurowagVehicleStates, TextsAsTheServerAndTheApplicationReadThem)
{
    const struct {
        const char* name;
        const char* state;
        Texts server;
        Texts application;
    } cases[] = {
        {"the fake's first vehicle",
            R"({"monitoredObjectId":"MO-100","rn":"CA1111AA","gpsData":{"lat":42.6977,"lon":"23.3219","time":"2025-10-27T09:30:00+01:00"},
                "driver":{"id":"DRV-1","source":"bg 1234-5678-9012","time":"04:30","state":{"activity":"driving","drivingDuration":12600}}})",
            {u"MO-100"_s, u"CA1111AA"_s, {}, true, u"DRV-1"_s, u"bg 1234-5678-9012"_s, {}, u"driving"_s, u"2025-10-27T09:30:00+01:00"_s},
            {u"MO-100"_s, u"CA1111AA"_s, {}, true, u"DRV-1"_s, u"bg 1234-5678-9012"_s, {}, u"driving"_s, u"2025-10-27T09:30:00+01:00"_s}},
        {"the fake's second vehicle, named and without a driver",
            R"({"monitoredObjectId":"MO-200","name":"Reserve truck","gpsData":{"time":"2025-10-27T08:00:00Z"}})",
            {u"MO-200"_s, {}, u"Reserve truck"_s, false, {}, {}, {}, {}, u"2025-10-27T08:00:00Z"_s},
            {u"MO-200"_s, {}, u"Reserve truck"_s, false, {}, {}, {}, {}, u"2025-10-27T08:00:00Z"_s}},
        {"the fake's nameless one", R"({"monitoredObjectId":"null","gpsData":{"lat":1,"lon":2}})",
            {u"null"_s, {}, {}, false, {}, {}, {}, {}, {}}, {}},
        {"numbers, a boolean and blanks",
            R"({"monitoredObjectId":7001,"rn":" CB 22 ","name":12.5,"driver":{"id":true,"source":"  ","name":" Ivan "}})",
            {u"7001"_s, u"CB 22"_s, {}, true, {}, u""_s, u"Ivan"_s, {}, {}},
            {u"7001"_s, u"CB 22"_s, u"12.5"_s, true, u"true"_s, {}, u"Ivan"_s, {}, {}}},
        {"nulls and a driver's state that is no object",
            R"({"monitoredObjectId":null,"rn":"NULL","driver":{"id":null,"state":"driving"},"gpsData":"noon"})",
            {{}, u"NULL"_s, {}, true, {}, {}, {}, {}, {}}, {{}, {}, {}, true, {}, {}, {}, {}, {}}},
        {"a driver that is no object", R"({"monitoredObjectId":"MO-9","driver":"DRV-9"})",
            {u"MO-9"_s, {}, {}, false, {}, {}, {}, {}, {}}, {u"MO-9"_s, {}, {}, false, {}, {}, {}, {}, {}}},
        {"not an object", R"(["MO-1"])", {}, {}},
    };
    for (const auto& c : cases) {
        const auto plain = nlohmann::json::parse(c.state);
        // The ordered kind keeps the keys as written where the plain one sorts them, and the
        // expected texts are the same for both.
        const auto ordered = nlohmann::ordered_json::parse(c.state);
        // A std::string, since two plain character pointers could not be joined with + below.
        const std::string name = c.name;
        expectTexts(readEurowagVehicleStateTexts(plain, EurowagStateText::trimmedTextOrInteger), c.server, name + " (server)");
        expectTexts(readEurowagVehicleStateTexts(ordered, EurowagStateText::trimmedTextOrInteger), c.server, name + " (server)");
        expectTexts(readEurowagVehicleStateTexts(plain, EurowagStateText::anyValueButNull), c.application, name + " (app)");
        expectTexts(readEurowagVehicleStateTexts(ordered, EurowagStateText::anyValueButNull), c.application, name + " (app)");
    }
}

} // namespace

} // namespace quorvane
