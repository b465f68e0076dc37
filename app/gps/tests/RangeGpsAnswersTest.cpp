// The RangeGPS answers as the server and the application read them: the device list (the fake's
// answer, an id sent as a number, odd values and entries without an id) and a position's clock
// parts, read from both nlohmann JSON kinds the two sides hold.

#include "gps/format/RangeGpsAnswers.h"

#include <gtest/gtest.h>

namespace quorvane {

void PrintTo(const RangeGpsDevice& d, std::ostream* out)
{
    *out << d.id.toStdString() << '/' << d.name.toStdString();
}

namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RangeGpsAnswers, DeviceListsAsTheServerAndTheApplicationReadThem)
{
    const struct {
        const char* name;
        const char* answer;
        QList<RangeGpsDevice> server;
        QList<RangeGpsDevice> application;
    } cases[] = {
        {"the fake's devices, one id a number",
            R"({"deviceList":[{"deviceId":"1001","deviceName":"CA1234AB"},{"deviceId":1002,"deviceName":"CB5678CD"}]})",
            {{u"1001"_s, u"CA1234AB"_s}, {u"1002"_s, u"CB5678CD"_s}},
            {{u"1001"_s, u"CA1234AB"_s}, {u"1002"_s, u"CB5678CD"_s}}},
        {"blanks around an id and a name",
            R"({"deviceList":[{"deviceId":" 7 ","deviceName":" CA 1 "}]})",
            {{u"7"_s, u"CA 1"_s}}, {{u" 7 "_s, u" CA 1 "_s}}},
        {"a real, a boolean and an object as values",
            R"({"deviceList":[{"deviceId":12.5,"deviceName":true},{"deviceId":"8","deviceName":{"a":1}}]})",
            {{u"8"_s, u""_s}}, {{u"12.5"_s, u"true"_s}, {u"8"_s, u"{\"a\":1}"_s}}},
        {"entries without an id, null or not objects",
            R"({"deviceList":[{"deviceName":"X"},{"deviceId":null},{"deviceId":""},3,{"deviceId":"9","deviceName":null}]})",
            {{u"9"_s, u""_s}}, {{u"9"_s, u""_s}}},
        {"a refused login: no list", R"({"error":"unauthorized"})", {}, {}},
        {"a list that is not an array", R"({"deviceList":{"deviceId":"1"}})", {}, {}},
        {"not an object", R"([1,2])", {}, {}},
    };
    for (const auto& c : cases) {
        const auto plain = nlohmann::json::parse(c.answer);
        const auto ordered = nlohmann::ordered_json::parse(c.answer);
        EXPECT_EQ(readRangeGpsDevices(plain, RangeGpsDeviceText::trimmedTextOrInteger), c.server) << c.name;
        EXPECT_EQ(readRangeGpsDevices(ordered, RangeGpsDeviceText::trimmedTextOrInteger), c.server) << c.name;
        EXPECT_EQ(readRangeGpsDevices(plain, RangeGpsDeviceText::anyValueAsSent), c.application) << c.name;
        EXPECT_EQ(readRangeGpsDevices(ordered, RangeGpsDeviceText::anyValueAsSent), c.application) << c.name;
    }
}

TEST(RangeGpsAnswers, ClockPartsNameTheFirstMistypedOne)
{
    using P = std::optional<qint64>;
    const struct {
        const char* dateTime;
        P year, month, day, hour, minute, seconds;
        const char* mistyped;
    } cases[] = {
        {R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2,"seconds":3})", 2025, 3, 30, 1, 2, 3, ""},
        {R"({"year":2025,"month":null,"day":30})", 2025, {}, 30, {}, {}, {}, ""},
        {R"({"year":"2025","month":3,"day":1.5,"hour":4,"minute":5,"seconds":6})", {}, 3, {}, 4, 5, 6, "year"},
        {R"({"hour":true,"minute":"x"})", {}, {}, {}, {}, {}, {}, "hour"},
        {R"("2025-03-30T01:02:03Z")", {}, {}, {}, {}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        for (const RangeGpsClockParts& parts : {readRangeGpsClockParts(nlohmann::json::parse(c.dateTime)),
                 readRangeGpsClockParts(nlohmann::ordered_json::parse(c.dateTime))}) {
            EXPECT_EQ(parts.year, c.year) << c.dateTime;
            EXPECT_EQ(parts.month, c.month) << c.dateTime;
            EXPECT_EQ(parts.day, c.day) << c.dateTime;
            EXPECT_EQ(parts.hour, c.hour) << c.dateTime;
            EXPECT_EQ(parts.minute, c.minute) << c.dateTime;
            EXPECT_EQ(parts.seconds, c.seconds) << c.dateTime;
            EXPECT_EQ(parts.mistyped, QString::fromLatin1(c.mistyped)) << c.dateTime;
        }
    }
}

} // namespace
} // namespace quorvane
