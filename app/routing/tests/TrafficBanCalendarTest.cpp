// The traffic-ban calendar as read from its cache row, the country tables and names, and the
// matching of ban days against running truck work orders: tables of cases.

#include "core/models/RecordJson.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds the calendar the way a stored row does: the JSON first goes through the record reader of
// TrafficBanCacheRow, then through trafficBanCalendarAt. The tests below therefore cover both
// steps at once. An exception from either step passes straight through, which the table of bad
// payloads relies on. The value of now is what unreadable dates fall back to.
TrafficBanCalendar calendarOfRow(const Json& row, const QDateTime& now)
{
    return trafficBanCalendarAt(records::fromJson<TrafficBanCacheRow>(row), now);
}

TEST(TrafficBanCountries, TablesAgree)
{
    // There are two more names than codes, so some countries are known by more than one name:
    // Czechia and Czech Republic both resolve to CZ further down. A country added to one table has
    // to be added to the others, and these counts raised with it.
    EXPECT_EQ(trafficBanIsoCodes().size(), 50);
    EXPECT_EQ(countryNameToIsoCode().size(), 52);
    EXPECT_EQ(countryDisplayNames().size(), 52);
    // The two name tables have equal sizes, so finding each key of the first in the second proves
    // that their key sets are the same. The first check keeps a name from leading to a code
    // outside the list.
    for (auto it = countryNameToIsoCode().cbegin(); it != countryNameToIsoCode().cend(); ++it) {
        EXPECT_TRUE(trafficBanIsoCodes().contains(*it)) << it.key().toStdString();
        EXPECT_TRUE(countryDisplayNames().contains(it.key())) << it.key().toStdString();
    }
    // The keys are in normalized form and the values are what the user reads. The shown name need
    // not be the key with capitals: czechia is shown as Czech Republic and turkiye as Turkey.
    const struct {
        const char* key;
        const char* shown;
    } names[] = {{"bosnia and herzegovina", "Bosnia and Herzegovina"}, {"north macedonia", "North Macedonia"},
        {"vatican city", "Vatican City"}, {"czechia", "Czech Republic"}, {"turkiye", "Turkey"}, {"germany", "Germany"}};
    for (const auto& n : names)
        EXPECT_EQ(countryDisplayNames().value(QString::fromLatin1(n.key)), QString::fromUtf8(n.shown)) << n.key;
}

TEST(TrafficBanCountries, NormalizeAndResolve)
{
    // Normalizing lowers the case, turns & into "and", makes one space of each run of other
    // characters and trims the ends. Only plain Latin letters survive, so the ü of Türkiye becomes
    // a space and the result is not the key "turkiye", while "123" leaves nothing.
    const struct {
        const char* text;
        const char* normalized;
    } normal[] = {{"  Bosnia & Herzegovina ", "bosnia and herzegovina"}, {"NORTH-MACEDONIA", "north macedonia"},
        {"Türkiye", "t rkiye"}, {"san   marino!", "san marino"}, {"", ""}, {"123", ""}};
    for (const auto& c : normal)
        EXPECT_EQ(normalizeCountryName(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized)) << c.text;

    // The code is trimmed and raised to capitals before it is looked up, so " at " gives AT. Only
    // when that fails is the name normalized and tried, which is how United Kingdom with UK still
    // ends at GB.
    const struct {
        const char* name;
        const char* code;
        std::optional<const char*> expected;
    } cases[] = {
        {"", "de", "DE"},                      // the code wins when it is one of the 50
        {"Austria", " at ", "AT"},
        {"Germany", "", "DE"},
        {"Germany", "XX", "DE"},               // an unknown code falls back to the name
        {"United Kingdom", "UK", "GB"},
        {"", "UK", std::nullopt},              // UK is not a code of the list, uk no known name
        {"Czechia", "", "CZ"},
        {"Czech Republic", "", "CZ"},
        {"Turkiye", "", "TR"},
        {"Kosovo", "", "XK"},
        {"Atlantis", "XA", std::nullopt},
        {"", "", std::nullopt},
        {"Bosnia & Herzegovina", "", "BA"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> code = resolveCountryCode(QString::fromUtf8(c.name), QString::fromUtf8(c.code));
        // The expected text is turned into a QString first, so that the texts are compared and an
        // absent code stays distinct from an empty one.
        EXPECT_EQ(code, c.expected ? std::optional<QString>(QString::fromLatin1(*c.expected)) : std::nullopt)
            << c.name << " / " << c.code;
    }
}

TEST(TrafficBanCountries, NameFromDetailUrl)
{
    // The name is the part of the last path segment before the marker, looked up as a country name
    // with its underscores read as spaces. Folders before it and a query after it do not matter. A
    // segment without the marker, or with an unknown country before it, gives none.
    const struct {
        const char* url;
        std::optional<const char*> name;
    } cases[] = {
        {"https://bans.example/north_macedonia.traffic_ban.details", "North Macedonia"},
        {"https://bans.example/en/czechia.traffic_ban.details", "Czech Republic"},
        {"https://bans.example/germany.traffic_ban.details?x=1", "Germany"},
        {"https://bans.example/bosnia_and_herzegovina.traffic_ban.details", "Bosnia and Herzegovina"},
        {"https://bans.example/.traffic_ban.details", std::nullopt},      // the marker starts the segment
        {"https://bans.example/germany.details", std::nullopt},
        {"https://bans.example/atlantis.traffic_ban.details", std::nullopt},
        {"https://bans.example/", std::nullopt},
        {"https://bans.example", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> name = countryNameFromDetailUrl(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(name, c.name ? std::optional<QString>(QString::fromUtf8(*c.name)) : std::nullopt) << c.url;
    }
}

// A fixed present moment, so that no result depends on the day the tests run. It is a Saturday
// afternoon, one day before the first ban day used below.
const QDateTime kNow(QDate(2026, 12, 19), QTime(15, 30));

TEST(TrafficBanCalendarRow, ReadsTheCacheRow)
{
    // The row mixes good entries with wrong kinds on purpose: a count stored as text, periods and
    // restrictions that are not lists, and bare strings where objects belong. One bad entry must
    // cost only itself and leave its neighbours readable.
    const Json row = Json::parse(R"json({
        "language": "en", "source_url": "https://bans.example/calendar.json", "fetched_at": "2026-12-19T06:00:00.000+00:00",
        "valid_from": "2026-12-19", "valid_to": "2027-01-01", "item_count": "3",
        "payload": {"days": [
            {"date": "2026-12-20", "weekday": " Sunday ", "url": "https://bans.example/2026-12-20", "restrictions": [
                {"country": "Tschechien", "countryCode": "", "flagUrl": "x", "detailUrl": "https://bans.example/czechia.traffic_ban.details",
                 "periods": [" 00:00 - 22:00 ", "", 7, null]},
                {"country": "Atlantis", "countryCode": "XA", "detailUrl": "javascript:alert(1)", "periods": "all day"},
                {"country": "Germany", "countryCode": "DE", "detailUrl": "file:///etc/passwd"},
                "not a country"]},
            {"date": "someday", "restrictions": {"country": "Italy"}},
            {"date": "2026-12-24T10:00:00+05:00", "restrictions": []},
            "not a day"]}})json");
    const TrafficBanCalendar calendar = calendarOfRow(row, kNow);
    // 06:00 at offset zero is 08:00 in Sofia, which is two hours ahead in winter.
    EXPECT_EQ(calendar.fetchedAt, QDateTime(QDate(2026, 12, 19), QTime(8, 0))) << "read on the Sofia clock";
    EXPECT_EQ(calendar.validTo, QDate(2027, 1, 1));
    // Four entries go in and three come out, because the bare string is skipped. The check has to
    // be an ASSERT, as the lines after it index into the list.
    ASSERT_EQ(calendar.days.size(), 3);
    const TrafficBanRestriction& sunday = calendar.days[0];
    EXPECT_EQ(sunday.date, QDate(2026, 12, 20));
    EXPECT_EQ(sunday.weekday, u"Sunday"_s);
    ASSERT_EQ(sunday.countries.size(), 3);
    // The name and code come from the detail link, since Tschechien is in no table and the code is
    // blank. Of the four periods, the first is trimmed, the number 7 is kept as text, and the
    // blank and the null are dropped.
    EXPECT_EQ(sunday.countries[0],
        (TrafficBanCountry{u"Czech Republic"_s, u"CZ"_s, {u"00:00 - 22:00"_s, u"7"_s},
            QUrl(u"https://bans.example/czechia.traffic_ban.details"_s)}));
    // Shown but never matched; a link that is not a web address is dropped.
    EXPECT_EQ(sunday.countries[1], (TrafficBanCountry{u"Atlantis"_s, std::nullopt, {}, std::nullopt}));
    // The country itself survives the loss of its link: a file address is dropped just like a
    // script one, while the name and code are kept.
    EXPECT_EQ(sunday.countries[2], (TrafficBanCountry{u"Germany"_s, u"DE"_s, {}, std::nullopt}));
    EXPECT_EQ(calendar.days[1].date, kNow.date()) << "an unreadable date counts as today";
    // The restrictions of this day are a single object instead of a list. That reads as no
    // countries, and the Italy inside it is not picked up.
    EXPECT_TRUE(calendar.days[1].countries.isEmpty());
    EXPECT_EQ(calendar.days[2].date, QDate(2026, 12, 24)) << "the written day, not converted";

    // The smallest row that is accepted: an empty list of days is valid, an unreadable fetch time
    // becomes now, and a missing end date stays empty.
    const TrafficBanCalendar bare = calendarOfRow(Json::parse(R"({"payload": {"days": []}, "fetched_at": "soon"})"), kNow);
    EXPECT_EQ(bare.fetchedAt, kNow);
    EXPECT_EQ(bare.validTo, std::nullopt);

    // Unlike a bad entry within the list, a payload that is not an object or days that are not a
    // list reject the whole row. The two have messages of their own, and a missing value is
    // treated like one of the wrong kind.
    const struct {
        const char* row;
        const char* message;
    } bad[] = {{R"({"payload": [{"days": []}]})", "Traffic Ban cache payload is invalid"},
        {R"({"payload": null})", "Traffic Ban cache payload is invalid"}, {R"({})", "Traffic Ban cache payload is invalid"},
        {R"({"payload": {"days": {}}})", "Traffic Ban cache days are invalid"},
        {R"({"payload": {}})", "Traffic Ban cache days are invalid"}};
    for (const auto& c : bad) {
        try {
            calendarOfRow(Json::parse(c.row), kNow);
            // Reached only when the call above did not throw, so a row that is wrongly accepted
            // fails here instead of passing unnoticed.
            ADD_FAILURE() << c.row;
        } catch (const TrafficBanCacheException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.row;
        }
    }
}

// Each stored column by itself: values of any kind read as their trimmed text, a blank or null one
// as none, a date only as written (a date-time that does not read is none).
TEST(TrafficBanCalendarRow, EachColumnOfAnyKind)
{
    // Values that do not read as a time give now, including the number 20261219, whose digits look
    // like a date but are not written as one. The last two rows cross midnight: 23:30 plus two
    // winter hours is 01:30 the next day, and 21:30 plus three summer hours is 00:30.
    const struct {
        const char* fetchedAt;
        QDateTime expected;
    } fetched[] = {{R"(null)", kNow}, {R"("  ")", kNow}, {R"(20261219)", kNow}, {R"(true)", kNow},
        {R"(" 2026-12-19T06:00:00Z ")", QDateTime(QDate(2026, 12, 19), QTime(8, 0))},
        // The Sofia wall clock, whatever the computer's zone: already the next day in Sofia.
        {R"("2027-01-04T23:30:00Z")", QDateTime(QDate(2027, 1, 5), QTime(1, 30))},
        {R"("2026-07-10T21:30:00Z")", QDateTime(QDate(2026, 7, 11), QTime(0, 30))}};
    for (const auto& c : fetched) {
        // The case is pasted in as raw JSON, so each one carries its own quotes and can just as
        // well be a number, a list or null.
        const Json row = Json::parse(std::string(R"({"payload": {"days": []}, "fetched_at": )") + c.fetchedAt + "}");
        EXPECT_EQ(calendarOfRow(row, kNow).fetchedAt, c.expected) << c.fetchedAt;
    }
    // Here a bad value gives none and never today, unlike the fetch time. The whole text must
    // read: 30 February, hour 25 or a trailing x each spoil it, even though a good date stands at
    // the front. A blank may stand in place of the T before the time.
    const struct {
        const char* validTo;
        std::optional<QDate> expected;
    } validTo[] = {{R"(null)", std::nullopt}, {R"(20270101)", std::nullopt}, {R"(["2027-01-01"])", std::nullopt},
        {R"("2027-02-30")", std::nullopt}, {R"("2027-01-01T25:00:00")", std::nullopt}, {R"("2027-01-01x")", std::nullopt},
        {R"(" 2027-01-01 ")", QDate(2027, 1, 1)}, {R"("2027-01-01 10:00:00Z")", QDate(2027, 1, 1)}};
    for (const auto& c : validTo) {
        const Json row = Json::parse(std::string(R"({"payload": {"days": []}, "valid_to": )") + c.validTo + "}");
        EXPECT_EQ(calendarOfRow(row, kNow).validTo, c.expected) << c.validTo;
    }

    // The same tolerance one level down, inside the payload. Three of the five days are not
    // objects and are skipped; the two others stay although nearly all their fields are null or of
    // another kind.
    const TrafficBanCalendar calendar = calendarOfRow(Json::parse(R"json({"payload": {"extra": 1, "days": [
        null, 5, [],
        {"date": null, "weekday": 5, "restrictions": null},
        {"weekday": null, "restrictions": [null, {}, {"country": 7, "countryCode": " de ", "detailUrl": 3, "periods": null},
            {"country": null, "countryCode": "fr", "periods": [true, {"a": 1}, "  "]},
            {"country": " Italy ", "detailUrl": " https://bans.example/san_marino.traffic_ban.details ", "periods": {}}]}]}})json"),
        kNow);
    ASSERT_EQ(calendar.days.size(), 2);
    EXPECT_EQ(calendar.days[0].date, kNow.date());
    EXPECT_EQ(calendar.days[0].weekday, u"5"_s);
    EXPECT_TRUE(calendar.days[0].countries.isEmpty());
    EXPECT_EQ(calendar.days[1].weekday, QString());
    // An empty object still counts as a country without name or code, while a null is skipped.
    // Periods of other kinds are kept as their JSON text. In the last entry the link wins over the
    // written name: Italy with a San Marino link becomes San Marino and SM.
    const QList<TrafficBanCountry> expected{TrafficBanCountry{QString(), std::nullopt, {}, std::nullopt},
        TrafficBanCountry{u"7"_s, u"DE"_s, {}, std::nullopt},
        TrafficBanCountry{QString(), u"FR"_s, {u"true"_s, uR"({"a":1})"_s}, std::nullopt},
        TrafficBanCountry{u"San Marino"_s, u"SM"_s, {}, QUrl(u"https://bans.example/san_marino.traffic_ban.details"_s)}};
    EXPECT_EQ(calendar.days[1].countries, expected);
}

// One stop in December 2026 on the full hour. The country is passed on as written, so the cases
// can use a code, a name or nothing at all.
TripActivity stop(int day, int hour, std::optional<QString> country, QMap<QString, double> tolls = {})
{
    TripActivity a;
    // The wall-clock fields are counted as if they were UTC and handed over as local microseconds,
    // hence the factor 1000 on milliseconds. The time zone of the computer therefore cannot shift
    // a stop to another day.
    a.dateTime = Instant::fromLocalMicros(QDateTime(QDate(2026, 12, day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
    a.countryCode = std::move(country);
    if (!tolls.isEmpty())
        a.tollsByCountry = tolls;
    return a;
}

// The defaults make a work order that can raise alerts, active and with a truck, so a case names
// only what it changes. The stops keep the order they are given in.
Trip trip(const char* id, const char* number, QList<TripActivity> stops, const char* status = "active",
    std::optional<QString> truck = u"truck-1"_s)
{
    Trip t;
    t.id = QString::fromLatin1(id);
    t.tripNumber = QString::fromLatin1(number);
    t.truckPlateNumber = u"CB 1234 AB"_s;
    t.status = QString::fromLatin1(status);
    t.truckId = std::move(truck);
    t.activities = std::move(stops);
    return t;
}

// The code goes through resolveCountryCode as it does for real rows: Hungary without a code gets
// HU, "de" becomes DE, and Atlantis with XA is left without a code.
TrafficBanCountry banned(const char* name, const char* code, QStringList periods = {u"00:00 - 22:00"_s})
{
    return TrafficBanCountry{QString::fromLatin1(name), resolveCountryCode(QString::fromLatin1(name), QString::fromLatin1(code)),
        std::move(periods), std::nullopt};
}

TEST(TripTrafficBans, CountriesRangeAndActivity)
{
    // The stops are out of date order on purpose. Countries come from stops and from tolls, by
    // code or by name, each once and in the order first met. UK resolves to nothing and adds no
    // country.
    const Trip t = trip("w1", "1", {stop(22, 8, u"Germany"_s, {{u"AT"_s, 12.5}, {u"DE"_s, 30}}), stop(20, 9, u"DE"_s),
                                       stop(23, 18, u"UK"_s, {{u"Hungary"_s, 4}}), stop(21, 7, std::nullopt)});
    EXPECT_EQ(tripCountryCodes(t), (QStringList{u"DE"_s, u"AT"_s, u"HU"_s}));
    const auto range = tripStopDateRange(t);
    ASSERT_TRUE(range);
    // The ends are the earliest and latest stop whatever their place in the list: here the second
    // entry and the third.
    EXPECT_EQ(range->first, stop(20, 9, std::nullopt).dateTime);
    EXPECT_EQ(range->second, stop(23, 18, std::nullopt).dateTime);
    EXPECT_FALSE(tripStopDateRange(trip("w2", "2", {})));

    // A status rules a work order out only if it is one of the closed kinds or a draft; blank and
    // unknown ones count as active. An empty truck id is the same as none.
    const struct {
        const char* status;
        std::optional<QString> truck;
        bool active;
    } statuses[] = {{"active", u"t"_s, true}, {"in_progress", u"t"_s, true}, {"In Progress", u"t"_s, true}, {"", u"t"_s, true},
        {"whatever", u"t"_s, true}, {"draft", u"t"_s, false}, {"completed", u"t"_s, false}, {"cancelled", u"t"_s, false},
        {"active", u""_s, false}, {"active", std::nullopt, false}};
    for (const auto& c : statuses)
        EXPECT_EQ(isActiveTruckWorkOrder(trip("w", "1", {}, c.status, c.truck)), c.active) << c.status;
}

TEST(TripTrafficBans, FindAlerts)
{
    TrafficBanCalendar calendar;
    // Four days, each for one rule: one already past, one with two countries, one with a country
    // that has no code, and one that lists Germany twice, written DE and de.
    calendar.days = {
        {QDate(2026, 12, 18), u"Friday"_s, {banned("Germany", "DE")}},                    // before today
        {QDate(2026, 12, 20), u"Sunday"_s, {banned("Germany", "DE"), banned("Austria", "AT", {u"Night driving 22:00 - 05:00"_s})}},
        {QDate(2026, 12, 21), u"Monday"_s, {banned("Atlantis", "XA"), banned("Hungary", "")}},
        {QDate(2026, 12, 24), u"Thursday"_s, {banned("Germany", "DE"), banned("Germany", "de")}},
    };
    // Only the first two can raise alerts. The others fail in turn on status, truck, missing
    // stops, and countries that do not resolve.
    const QList<Trip> workOrders{
        // Stops on the 20th and 24th: both ends count; the 18th ban lies before today.
        trip("a", "WO-2", {stop(17, 8, u"DE"_s), stop(20, 6, u"Germany"_s), stop(24, 20, u"IT"_s)}),
        // No stop in Austria, but a leg's tolls cross it.
        trip("b", "WO-10", {stop(20, 8, u"IT"_s, {{u"AT"_s, 9}}), stop(21, 8, u"HU"_s)}),
        trip("c", "WO-1", {stop(20, 8, u"DE"_s)}, "completed"),
        trip("d", "WO-3", {stop(20, 8, u"DE"_s)}, "active", std::nullopt),
        trip("e", "WO-4", {}),
        trip("f", "WO-5", {stop(20, 8, u"UK"_s), stop(24, 8, std::nullopt)}),
    };
    const QList<TripTrafficBanAlert> alerts = findTripTrafficBanAlerts({u"AT"_s}, kNow, calendar, workOrders);
    // Each alert is flattened to one line of text, so a failed comparison prints the whole list
    // with its order.
    QStringList seen;
    for (const TripTrafficBanAlert& a : alerts)
        seen.append(a.key + u'|' + a.country + u'|' + a.periods.join(u';') + u'|' + (a.isAlertCountry ? u"alert"_s : u"-"_s));
    // By date, then work-order number as text ("WO-10" before "WO-2").
    EXPECT_EQ(seen, (QStringList{
                        u"b:AT:2026-12-20T00:00:00.000|Austria|Night driving 22:00 - 05:00|alert"_s,
                        u"a:DE:2026-12-20T00:00:00.000|Germany|00:00 - 22:00|-"_s,
                        u"b:HU:2026-12-21T00:00:00.000|Hungary|00:00 - 22:00|-"_s,
                        u"a:DE:2026-12-24T00:00:00.000|Germany|00:00 - 22:00|-"_s,
                        u"a:DE:2026-12-24T00:00:00.000|Germany|00:00 - 22:00|-"_s,
                    }));
    EXPECT_EQ(alerts[0].trip->id, u"b"_s);
    EXPECT_EQ(alerts[0].date, QDate(2026, 12, 20));
    EXPECT_TRUE(findTripTrafficBanAlerts({}, kNow, TrafficBanCalendar{}, workOrders).isEmpty());

    // A ban on the day of the last stop counts; a day later does not.
    const QList<TripTrafficBanAlert> lastDay = findTripTrafficBanAlerts({}, QDateTime(QDate(2026, 12, 24), QTime(23, 59)), calendar,
        {trip("g", "WO-7", {stop(23, 8, u"DE"_s), stop(24, 23, u"DE"_s)})});
    // Two alerts, because the 24th lists Germany twice and equal entries are not merged. One
    // minute before midnight the day still counts as today.
    ASSERT_EQ(lastDay.size(), 2);
    // Now the trip reaches past the ban day, but that day is already over, so today cuts the range
    // off from below.
    EXPECT_TRUE(findTripTrafficBanAlerts({}, QDateTime(QDate(2026, 12, 25), QTime(0, 1)), calendar,
        {trip("g", "WO-7", {stop(23, 8, u"DE"_s), stop(26, 23, u"DE"_s)})}).isEmpty());
}

} // namespace
} // namespace quorvane
