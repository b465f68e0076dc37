// The RangeGPS answers as the server and the application read them: the device list (the fake's
// answer, an id sent as a number, odd values and entries without an id), a position's place and
// clock parts and a driver's tachograph answer, read from both nlohmann JSON kinds the two sides hold.

#include "gps/format/RangeGpsAnswers.h"

#include <gtest/gtest.h>

namespace quorvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// RangeGpsDevice and not in the unnamed one below. A failed comparison of lists then prints a
// device as 1001/CA1234AB.
void PrintTo(const RangeGpsDevice& d, std::ostream* out)
{
    *out << d.id.toStdString() << '/' << d.name.toStdString();
}

namespace {

using namespace Qt::Literals::StringLiterals;

// Every reader takes both JSON kinds the two sides hold; `check` reads the one text parsed as each,
// and a failure names the kind it came from.
template <typename Check>
void inBothJsonKinds(const char* text, Check check)
{
    {
        // The trace lasts to the end of its block, which is why the two kinds have a block each: a
        // failure in one never carries the other's name.
        SCOPED_TRACE("nlohmann::json");
        check(nlohmann::json::parse(text));
    }
    {
        // This kind keeps an object's keys in the order sent, while nlohmann::json sorts them.
        // Running both shows that a result does not hang on the order the keys are stored in.
        SCOPED_TRACE("nlohmann::ordered_json");
        check(nlohmann::ordered_json::parse(text));
    }
}

TEST(RangeGpsAnswers, DeviceListsAsTheServerAndTheApplicationReadThem)
{
    // A row holds one answer and the list expected under each rule. An id that cannot be read
    // drops its entry, while an unreadable name only leaves the name empty: the id 12.5 is no id
    // for the server, yet "8" with an object as its name stays, with an empty name. The
    // application takes both values as text, so it gets "12.5" and {"a":1}.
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
    // The rows without a usable list expect an empty one from both rules, never an exception.
    for (const auto& c : cases) {
        inBothJsonKinds(c.answer, [&](const auto& answer) {
            EXPECT_EQ(readRangeGpsDevices(answer, RangeGpsDeviceText::trimmedTextOrInteger), c.server) << c.name;
            EXPECT_EQ(readRangeGpsDevices(answer, RangeGpsDeviceText::anyValueAsSent), c.application) << c.name;
        });
    }
}

TEST(RangeGpsAnswers, ClockPartsNameTheFirstMistypedOne)
{
    using P = std::optional<qint64>;
    // A null or absent part is simply empty, while a part of another type is empty and also
    // reported. One bad part does not stop the rest: with the year as a text and the day as 1.5,
    // month 3 and hour 4 are still read, and the day is not cut to 1.
    const struct {
        const char* dateTime;
        P year, month, day, hour, minute, seconds;
        // Empty when nothing is mistyped, which includes a date sent as one text. With both year
        // and day wrong, "year" is expected although nlohmann::json stores "day" before it, so the
        // reader's own order decides.
        const char* mistyped;
    } cases[] = {
        {R"({"year":2025,"month":3,"day":30,"hour":1,"minute":2,"seconds":3})", 2025, 3, 30, 1, 2, 3, ""},
        {R"({"year":2025,"month":null,"day":30})", 2025, {}, 30, {}, {}, {}, ""},
        {R"({"year":"2025","month":3,"day":1.5,"hour":4,"minute":5,"seconds":6})", {}, 3, {}, 4, 5, 6, "year"},
        {R"({"hour":true,"minute":"x"})", {}, {}, {}, {}, {}, {}, "hour"},
        {R"("2025-03-30T01:02:03Z")", {}, {}, {}, {}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        inBothJsonKinds(c.dateTime, [&](const auto& dateTime) {
            const RangeGpsClockParts parts = readRangeGpsClockParts(dateTime);
            EXPECT_EQ(parts.year, c.year) << c.dateTime;
            EXPECT_EQ(parts.month, c.month) << c.dateTime;
            EXPECT_EQ(parts.day, c.day) << c.dateTime;
            EXPECT_EQ(parts.hour, c.hour) << c.dateTime;
            EXPECT_EQ(parts.minute, c.minute) << c.dateTime;
            EXPECT_EQ(parts.seconds, c.seconds) << c.dateTime;
            EXPECT_EQ(parts.mistyped, QString::fromLatin1(c.mistyped)) << c.dateTime;
        });
    }
}

} // namespace
// Where a position is, as the server (a text trimmed or an integer id, the element passed over or
// read as it can) and the application (the id as sent, a mistyped field stops the answer) read it.
TEST(RangeGpsAnswers, PositionPlacesNameTheFirstMistypedField)
{
    using D = std::optional<double>;
    // What one reading should give; an empty deviceId stands for none.
    struct Place {
        const char* deviceId;
        // True once the key is there, even with null. A null coordinate is therefore sent but no
        // object and not mistyped, an array is sent and reported as "coordinate", and a missing
        // key leaves both flags false.
        bool sent;
        bool object;
        // An integer is good as a degree (1 gives 1.0), but a text is not converted: "42.1" leaves
        // the latitude empty.
        D latitude, longitude;
        const char* mistyped;
    };
    // The device id is judged before the coordinate. For the id 1002 with a text latitude both
    // sides still read "1002", yet the field reported is "deviceId" and not "latitude". Between
    // the two rules only the blanks differ here: " 7 " becomes "7" for the server and stays as it
    // is for the application.
    const struct {
        const char* element;
        Place server;
        Place application;
    } cases[] = {
        {R"({"deviceId":"1001","deviceName":"CA1234AB","coordinate":{"latitude":42.6977,"longitude":23.3219}})",
            {"1001", true, true, 42.6977, 23.3219, ""}, {"1001", true, true, 42.6977, 23.3219, ""}},
        {R"({"deviceId":" 7 ","coordinate":{"latitude":1,"longitude":null}})", {"7", true, true, 1, {}, ""},
            {" 7 ", true, true, 1, {}, ""}},
        {R"({"deviceId":1002,"coordinate":{"latitude":"42.1","longitude":true}})", {"1002", true, true, {}, {}, "deviceId"},
            {"1002", true, true, {}, {}, "deviceId"}},
        {R"({"deviceId":"9","coordinate":[42,23]})", {"9", true, false, {}, {}, "coordinate"},
            {"9", true, false, {}, {}, "coordinate"}},
        {R"({"deviceId":null,"coordinate":null})", {"", true, false, {}, {}, ""}, {"", true, false, {}, {}, ""}},
        {R"({"deviceId":"3","coordinate":{"longitude":"east"}})", {"3", true, true, {}, {}, "longitude"},
            {"3", true, true, {}, {}, "longitude"}},
        {R"({"deviceId":"4"})", {"4", false, false, {}, {}, ""}, {"4", false, false, {}, {}, ""}},
        {R"("1001")", {"", false, false, {}, {}, ""}, {"", false, false, {}, {}, ""}},
    };
    const auto expectPlace = [](const RangeGpsPositionPlace& read, const Place& want, const std::string& what) {
        EXPECT_EQ(read.deviceId, QString::fromLatin1(want.deviceId)) << what;
        EXPECT_EQ(read.coordinateSent, want.sent) << what;
        EXPECT_EQ(read.coordinateObject, want.object) << what;
        EXPECT_EQ(read.latitude, want.latitude) << what;
        EXPECT_EQ(read.longitude, want.longitude) << what;
        EXPECT_EQ(read.mistyped, QString::fromLatin1(want.mistyped)) << what;
    };
    for (const auto& c : cases) {
        // A std::string, because the side is appended to it below and two character pointers
        // cannot be added.
        const std::string element = c.element;
        inBothJsonKinds(c.element, [&](const auto& json) {
            expectPlace(readRangeGpsPositionPlace(json, RangeGpsDeviceText::trimmedTextOrInteger), c.server, element + " (server)");
            expectPlace(readRangeGpsPositionPlace(json, RangeGpsDeviceText::anyValueAsSent), c.application, element + " (app)");
        });
    }
}

// A driver's tachograph answer under both rules: the server's (within a day, a text it cannot read
// as 0, a null answers for its name) and the application's (as sent, a null passed over).
TEST(RangeGpsAnswers, DriverTachoTotalsUnderEachSidesMinutes)
{
    using M = std::optional<qint64>;
    // The driving time has two places: dayRide holds what came under that name, and drive holds
    // the same or, without it, the value of "drive". So 270 as dayRide fills both, while
    // "drive":15.9 gives drive 15 and leaves dayRide empty.
    struct Figures {
        M drive, work, pause, rest, dayRide, dayRideMax;
    };
    // Fractions are cut, also in texts: " 12.7 " gives 12. A day has 1440 minutes, so the server
    // drops a rest of 2000 and a work of -5, which the application keeps. "abc" is 0 for the
    // server and nothing for the application. With dayRide null and dayride 60 the server stops at
    // the null, while the application goes on and reads 60.
    const struct {
        const char* name;
        const char* answer;
        Figures server;
        Figures application;
    } cases[] = {
        {"the fake's answer", R"({"dayRide":270,"dayRideMax":540,"work":45,"break":30,"rest":0})",
            {270, 45, 30, 0, 270, 540}, {270, 45, 30, 0, 270, 540}},
        {"texts and reals", R"({"day_ride":"90","work":" 12.7 ","break":"abc","rest":2000})",
            {90, 12, 0, {}, 90, {}}, {90, 12, {}, 2000, 90, {}}},
        {"drive only under its last name", R"({"drive":15.9,"work":-5})", {15, {}, {}, {}, {}, {}}, {15, -5, {}, {}, {}, {}}},
        {"a null before another name", R"({"dayRide":null,"dayride":60,"work":true})",
            {{}, {}, {}, {}, {}, {}}, {60, {}, {}, {}, 60, {}}},
        {"nothing of it", R"({"status":"ok"})", {}, {}},
        {"not an object", R"([270])", {}, {}},
    };
    const auto expectFigures = [](const RangeGpsDriverTachoTotals& read, const Figures& want, const std::string& what) {
        EXPECT_EQ(read.drive, want.drive) << what;
        EXPECT_EQ(read.work, want.work) << what;
        EXPECT_EQ(read.pause, want.pause) << what;
        EXPECT_EQ(read.rest, want.rest) << what;
        EXPECT_EQ(read.dayRide, want.dayRide) << what;
        EXPECT_EQ(read.dayRideMax, want.dayRideMax) << what;
    };
    // An empty pair of braces in a row means that all six figures must be absent, which differs
    // from a figure of 0 such as the rest in the first row.
    for (const auto& c : cases) {
        const std::string name = c.name;
        inBothJsonKinds(c.answer, [&](const auto& answer) {
            expectFigures(readRangeGpsDriverTachoTotals(answer, RangeGpsMinutes::withinADay), c.server, name + " (server)");
            expectFigures(readRangeGpsDriverTachoTotals(answer, RangeGpsMinutes::asSent), c.application, name + " (app)");
        });
    }
}

// The fortnight and the allowances keep each of their names.
TEST(RangeGpsAnswers, DriverTachoAllowancesUnderEachOfTheirNames)
{
    // One JSON kind and the application's rule are enough here, since only the names are in
    // question.
    const auto read = [](const char* answer) {
        return readRangeGpsDriverTachoTotals(nlohmann::ordered_json::parse(answer), RangeGpsMinutes::asSent);
    };
    // The same six fields in camel case, in lower case and with underscores. The values 1 to 6
    // differ, so two names mixed up in the reader would show as a wrong number.
    for (const char* answer : {R"({"dayRideLeft":1,"ride2WeekAll":2,"ride2WeekMax":3,"ride2WeekLeft":4,"ridingMore9hLeft":5,"shortRestDaysLeft":6})",
             R"({"dayrideleft":1,"ride2weekall":2,"ride2weekmax":3,"ride2weekleft":4,"ridingmore9hleft":5,"shortrestdaysleft":6})",
             R"({"day_ride_left":1,"ride_2_week_all":2,"ride_2_week_max":3,"ride_2_week_left":4,"riding_more_9h_left":5,"short_rest_days_left":6})"}) {
        const RangeGpsDriverTachoTotals totals = read(answer);
        EXPECT_EQ(totals.dayRideLeft, 1) << answer;
        EXPECT_EQ(totals.twoWeekRide, 2) << answer;
        EXPECT_EQ(totals.twoWeekRideMax, 3) << answer;
        EXPECT_EQ(totals.twoWeekRideLeft, 4) << answer;
        EXPECT_EQ(totals.tenHourExtensionsLeft, 5) << answer;
        EXPECT_EQ(totals.reducedRestsLeft, 6) << answer;
    }
}

namespace {

// One driver in a line: each text quoted or "-" where none, the counters as key=minutes/text.
std::string driverLine(const RangeGpsPositionDriverFields& d)
{
    // The quotes make kept blanks visible (' D1 ' against 'D1') and tell an empty text from a
    // missing one.
    const auto text = [](const std::optional<QString>& value) {
        return value ? "'" + value->toStdString() + "'" : std::string("-");
    };
    // The two flags appear only when true, so a line without "in-slot" or "valid" expects false.
    std::string line = "id=" + text(d.id) + " card=" + text(d.cardNumber) + " name=" + text(d.name) + " work="
        + text(d.workType) + " time=" + text(d.workTime) + " tacho=" + text(d.tacho) + " number="
        + (d.idNumber ? std::to_string(*d.idNumber) : "-") + (d.cardInSlot ? " in-slot" : "") + (d.valid ? " valid" : "");
    // Counters follow in the order the reader gives them, so that order is tested too. One with a
    // text but no minutes prints as daily_drive=-/abc.
    for (const RangeGpsDriverCounter& c : d.counters)
        line += " " + c.key.toStdString() + "=" + (c.minutes ? std::to_string(*c.minutes) : "-") + "/" + c.text.toStdString();
    return line;
}

// One line per driver in the format of driverLine, and the first mistyped field or an empty text.
struct DriversRead {
    std::vector<std::string> drivers;
    const char* mistyped;
};

void expectDrivers(const RangeGpsPositionDrivers& read, const DriversRead& want, const std::string& what)
{
    std::vector<std::string> lines;
    for (const RangeGpsPositionDriverFields& d : read.drivers)
        lines.push_back(driverLine(d));
    // Whole lists are compared, so a missing, extra or misplaced driver fails as well as a wrong
    // field.
    EXPECT_EQ(lines, want.drivers) << what;
    EXPECT_EQ(read.mistyped, QString::fromLatin1(want.mistyped)) << what;
}

} // namespace

// A position's drivers as the server (the documented names, texts trimmed or integers, counters
// only as minutes) and the application (every spelling, texts as typed, counters as shown) read
// them.
TEST(RangeGpsAnswers, PositionDriversUnderEachSidesReading)
{
    // A counter on the driver itself goes before one nested in tachoCounters, whatever its
    // spelling: 125 wins over the nested "1:00" and shows as 2:05. On the same level the sides
    // prefer different names, so with driveFromBreak "0:30" and drivingTimeFromBreak "1:00" the
    // application gets 30 minutes and the server 60.
    const struct {
        const char* name;
        // The mistyped field follows neither the order sent nor the sorted one: with worktype, id,
        // cardinslot and worktime all wrong, "worktime" is reported. Across the array the earlier
        // element decides: a 3 before a bad driver gives "drivers", a bad id_int before the text
        // "D2" gives "id_int". An element that is no object adds no driver, but the others are
        // still read.
        const char* element;
        // The server passes over a counter without usable minutes: "abc" gives way to "4:30",
        // which is 270, and 100000 to the nested "31:15", which is 1875. An integer id is read as
        // '17' and still reported as mistyped. A first name under first_name is not seen, so only
        // 'Petrov' is left.
        DriversRead server;
        // The application keeps a counter it can show even without minutes: "abc" stays as text,
        // and 100000 appears as 1666:40 (1666 times 60 plus 40). A card sent as the text "null" is
        // passed over for card_number, and a blank first name for the full name.
        DriversRead application;
    } cases[] = {
        {"the fake's driver",
            R"({"drivers":[{"id":"D-17","cardinslot":true,"valid":true,"worktype":"DRIVE","firstName":" Ivan ","lastName":"Petrov",
                "cardNumber":"BG00000017000001","drivingTimeFromBreak":125,"tachoCounters":{"driveFromBreak":"1:00","dailyDrive":300}}]})",
            {{"id='D-17' card='BG00000017000001' name='Ivan Petrov' work='DRIVE' time=- tacho=- number=- in-slot valid "
              "drive_from_break=125/2:05 daily_drive=300/5:00"},
                ""},
            {{"id='D-17' card='BG00000017000001' name='Ivan Petrov' work='DRIVE' time=- tacho=- number=- in-slot valid "
              "drive_from_break=125/2:05 daily_drive=300/5:00"},
                ""}},
        {"blanks, a \"null\" card and other spellings",
            R"({"drivers":[{"id":" D1 ","first_name":"Ivan","lastName":" Petrov ","cardNumber":"null","card_number":"BG1",
                "worktype":" DRIVE ","tacho":" VDO ","worktime":"08:15","id_int":42}]})",
            {{"id='D1' card='null' name='Petrov' work='DRIVE' time='08:15' tacho='VDO' number=42"}, ""},
            {{"id=' D1 ' card='BG1' name='Ivan Petrov' work=' DRIVE ' time='08:15' tacho=' VDO ' number=42"}, ""}},
        {"an id, a card and a name of other types", R"({"drivers":[{"id":17,"cardNumber":12.5,"firstName":true,"name":"Full"}]})",
            {{"id='17' card=- name=- work=- time=- tacho=- number=-"}, "id"},
            {{"id=- card='12.5' name='true' work=- time=- tacho=- number=-"}, "id"}},
        {"a blank first name before a full name", R"({"drivers":[{"firstName":" ","driverName":"Georgi Ivanov"}]})",
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, ""},
            {{"id=- card=- name='Georgi Ivanov' work=- time=- tacho=- number=-"}, ""}},
        {"counters passed over until one is taken",
            R"({"drivers":[{"dailyDrive":"abc","dailyDrivingTime":"4:30","weeklyDrive":100000,"driveFromBreak":"null",
                "drivingTimeFromBreak":-1,"tachoCounters":{"weeklyDrivingTime":"31:15"},"counters":{"remainingWeek":" 12:00 "}}]})",
            {{"id=- card=- name=- work=- time=- tacho=- number=- daily_drive=270/4:30 weekly_drive=1875/31:15"}, ""},
            {{"id=- card=- name=- work=- time=- tacho=- number=- daily_drive=-/abc weekly_drive=-/1666:40 remaining_week=720/12:00"},
                ""}},
        {"both spellings of the time since the break, each side's first",
            R"({"drivers":[{"driveFromBreak":"0:30","drivingTimeFromBreak":"1:00"}]})",
            {{"id=- card=- name=- work=- time=- tacho=- number=- drive_from_break=60/1:00"}, ""},
            {{"id=- card=- name=- work=- time=- tacho=- number=- drive_from_break=30/0:30"}, ""}},
        {"the first mistyped field in reading order", R"({"drivers":[{"worktype":7,"id":1,"cardinslot":"yes","worktime":5}]})",
            {{"id='1' card=- name=- work='7' time='5' tacho=- number=-"}, "worktime"},
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, "worktime"}},
        {"an element that is not an object before a mistyped driver", R"({"drivers":[3,{"valid":"no"}]})",
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, "drivers"},
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, "drivers"}},
        {"a mistyped driver before an element that is not an object", R"({"drivers":[{"id_int":1.5},"D2"]})",
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, "id_int"},
            {{"id=- card=- name=- work=- time=- tacho=- number=-"}, "id_int"}},
        {"drivers that are not an array", R"({"drivers":{"id":"D1"}})", {{}, "drivers"}, {{}, "drivers"}},
        {"null drivers", R"({"drivers":null})", {{}, ""}, {{}, ""}},
        {"no drivers", R"({"deviceId":"1"})", {{}, ""}, {{}, ""}},
        {"not an object", R"([{"drivers":[{"id":"D1"}]}])", {{}, ""}, {{}, ""}},
    };
    for (const auto& c : cases) {
        // Copied into a std::string so that the side can be appended for the failure message.
        const std::string name = c.name;
        inBothJsonKinds(c.element, [&](const auto& element) {
            expectDrivers(readRangeGpsPositionDrivers(element, RangeGpsDriverReading::documentedNames), c.server, name + " (server)");
            expectDrivers(readRangeGpsPositionDrivers(element, RangeGpsDriverReading::everySpelling), c.application, name + " (app)");
        });
    }
}

TEST(RangeGpsAnswers, CounterMinutesFromNumbersAndHoursAndMinutes)
{
    // Numbers count from 0 up to but not including 100000, with the fraction cut: 99999.9 gives
    // 99999. A text needs exactly one colon, so "270" and "1:2:3" give nothing. "1000:59" is 1000
    // times 60 plus 59, or 60059, while "1001:00" is refused although its 60060 minutes would pass
    // as a number. Minutes may have one digit ("4:5" is 245) but must stay below 60.
    const struct {
        const char* value;
        std::optional<int> minutes;
    } cases[] = {
        {"0", 0}, {"99999.9", 99999}, {"100000", {}}, {"-1", {}}, {"\"4:30\"", 270}, {"\" 1000:59 \"", 60059},
        {"\"1001:00\"", {}}, {"\"4:60\"", {}}, {"\"4:5\"", 245}, {"\"270\"", {}}, {"\"a:b\"", {}}, {"\"1:2:3\"", {}},
        {"true", {}}, {"null", {}}, {"[90]", {}},
    };
    for (const auto& c : cases)
        inBothJsonKinds(c.value, [&](const auto& value) { EXPECT_EQ(gpsCounterMinutes(value), c.minutes) << c.value; });
}

} // namespace quorvane
