#include "routing/traffic_bans/TrafficBanViews.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

std::shared_ptr<const Trip> bannedWorkOrder(const char* id, const char* number, const char* plate, std::optional<QString> truck)
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = QString::fromLatin1(number);
    trip.truckPlateNumber = QString::fromLatin1(plate);
    trip.truckId = std::move(truck);
    return std::make_shared<const Trip>(std::move(trip));
}

TripTrafficBanAlert alert(std::shared_ptr<const Trip> trip, const char* country, const char* code, QDate date,
    QStringList periods, bool alertCountry = false)
{
    TripTrafficBanAlert a;
    a.trip = std::move(trip);
    a.key = a.trip->id + u':' + QString::fromLatin1(code);
    a.country = QString::fromLatin1(country);
    a.countryCode = QString::fromLatin1(code);
    a.date = date;
    a.periods = std::move(periods);
    a.isAlertCountry = alertCountry;
    return a;
}

const QDate kDay{2026, 12, 24};

TEST(TrafficBanViews, RoutineNightBanPattern)
{
    const std::pair<const char*, bool> cases[] = {
        {"Night driving 22:00-05:00", true},
        {"Nachtfahrverbot", true},
        {"night-time 22-05", true},
        {"NIGHT 22:00-06:00", true},
        {"nocturnal ban", true},
        {"Nacht", true},
        {"Sunday 00:00-22:00", false},
        {"Midnight closure", false},
        {"Knights' parade", false},
    };
    for (const auto& [period, night] : cases) {
        TripTrafficBanAlert a;
        a.periods = {u"Sunday 07:00-22:00"_s, QString::fromUtf8(period)};
        EXPECT_EQ(isRoutineNightBan(a), night) << period;
    }
    EXPECT_FALSE(isRoutineNightBan(TripTrafficBanAlert{}));
}

TEST(TrafficBanViews, GroupsByCountryDayAndPeriodsSortedByDateThenName)
{
    const auto a = bannedWorkOrder("a", "101", "CA1234AB", u"t1"_s);
    const auto b = bannedWorkOrder("b", "102", "CB5678CD", u"t2"_s);
    const QList<TripTrafficBanAlert> alerts = {
        alert(a, "Germany", "DE", kDay.addDays(1), {u"Sunday 00:00-22:00"_s}),
        alert(a, "Austria", "AT", kDay, {u"Saturday 15:00-24:00"_s}),
        alert(b, "Austria", "AT", kDay, {u"Saturday 15:00-24:00"_s}, true),
        alert(b, "Austria", "AT", kDay, {u"Night driving 22:00-05:00"_s}),
        alert(b, "Belgium", "BE", kDay, {}),
    };
    const QList<TrafficBanWarningGroup> groups = groupTrafficBanAlerts(alerts);
    ASSERT_EQ(groups.size(), 4);
    // Two work orders crossing Austria on one day with one period text: one group of two.
    EXPECT_EQ(groups[0].countryCode, u"AT"_s);
    EXPECT_EQ(groups[0].periods, u"Saturday 15:00-24:00"_s);
    EXPECT_EQ(groups[0].alerts.size(), 2);
    EXPECT_TRUE(groups[0].anyAlertCountry()); // one of its warnings is for an alert country
    EXPECT_FALSE(groups[0].isRoutineNight);
    EXPECT_EQ(groups[1].countryCode, u"AT"_s);
    EXPECT_TRUE(groups[1].isRoutineNight);
    EXPECT_FALSE(groups[1].anyAlertCountry());
    EXPECT_EQ(groups[2].countryCode, u"BE"_s);
    EXPECT_EQ(groups[3].countryCode, u"DE"_s);
    EXPECT_EQ(trafficBanWorkOrderCount(int(groups[0].alerts.size()), Language::english), u"2 work orders"_s);
    EXPECT_EQ(trafficBanWorkOrderCount(1, Language::bulgarian), u"1 заявка"_s);
    EXPECT_EQ(trafficBanWorkOrderCount(5, Language::bulgarian), u"5 заявки"_s);
    EXPECT_EQ(trafficBanWarningRowTitle(groups[0].alerts[0], Language::english), u"CA1234AB / WO 101"_s);
    EXPECT_EQ(trafficBanWarningRowTitle(groups[0].alerts[0], Language::bulgarian), u"CA1234AB / Заявка 101"_s);
}

TEST(TrafficBanViews, FilterAndNightSwitch)
{
    const auto a = bannedWorkOrder("a", "101", "CA1234AB", u"t1"_s);
    const QList<TripTrafficBanAlert> alerts = {
        alert(a, "Austria", "AT", kDay, {u"Night driving 22:00-05:00"_s}),
        alert(a, "Austria", "AT", kDay.addDays(1), {u"Nachtfahrverbot"_s}),
        alert(a, "Germany", "DE", kDay, {u"Sunday 00:00-22:00"_s}),
    };
    struct Case {
        std::optional<QString> country;
        bool showNight;
        int visible;
        int nightCount;
        bool onlyNight;
    };
    const Case cases[] = {
        {std::nullopt, false, 1, 2, false},
        {std::nullopt, true, 3, 2, false},
        {u"AT"_s, false, 0, 2, true},
        {u"AT"_s, true, 2, 2, false},
        {u"DE"_s, false, 1, 0, false},
        {u"FR"_s, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        const TrafficBanWarningsView view = trafficBanWarningsView(alerts, c.country, c.showNight);
        const std::string label = c.country.value_or(u"all"_s).toStdString() + (c.showNight ? " night" : "");
        EXPECT_EQ(view.visible.size(), c.visible) << label;
        EXPECT_EQ(view.nightCount, c.nightCount) << label;
        EXPECT_EQ(view.onlyNight, c.onlyNight) << label;
        for (const TrafficBanWarningGroup& g : view.visible)
            if (c.country) {
                EXPECT_EQ(g.countryCode, *c.country);
            }
    }
}

TEST(TrafficBanViews, FilterCountriesResolveAndKeepTheLastName)
{
    TrafficBanCalendar calendar;
    calendar.days = {
        {kDay.addDays(-3), u"Monday"_s, {{u"Deutschland"_s, u"DE"_s, {}, {}}, {u"Atlantis"_s, std::nullopt, {}, {}}}},
        {kDay, u"Thursday"_s, {{u"Germany"_s, u"DE"_s, {}, {}}, {u"Austria"_s, std::nullopt, {}, {}}}},
    };
    const QList<TrafficBanFilterCountry> countries = trafficBanFilterCountries(calendar);
    ASSERT_EQ(countries.size(), 2);
    EXPECT_EQ(countries[0], (TrafficBanFilterCountry{u"AT"_s, u"Austria"_s}));
    EXPECT_EQ(countries[1], (TrafficBanFilterCountry{u"DE"_s, u"Germany"_s}));
}

TEST(TrafficBanViews, CountryInitialsAndBadges)
{
    const std::pair<const char*, const char*> initials[] = {
        {"North Macedonia", "NM"},
        {"Germany", "GE"},
        {"  bosnia   and herzegovina ", "BA"},
        {"Ö-land", "LA"},
        {"X", "X"},
        {"", ""},
        {"123", ""},
    };
    for (const auto& [name, expected] : initials)
        EXPECT_EQ(countryInitials(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    EXPECT_EQ(outlookCountryBadge(u"  north Macedonia"_s), u"MK"_s);
    // Austria's code, not its first letters; a code as given wins, an unknown country keeps its letters.
    EXPECT_EQ(outlookCountryBadge(u"Austria"_s), u"AT"_s);
    EXPECT_EQ(outlookCountryBadge(u"Austria"_s, u"at"_s), u"AT"_s);
    EXPECT_EQ(outlookCountryBadge(u"Atlantis"_s), u"AT"_s);
    EXPECT_EQ(outlookCountryBadge(u"Narnia"_s, u"ZZ"_s), u"NA"_s);
    EXPECT_EQ(trafficBanFlagAsset(u"AT"_s), u"assets/images/flags/4x3/at.svg"_s);
}

TEST(TrafficBanViews, DayBlockColumnsAndOutlookTiles)
{
    const std::pair<int, int> columns[] = {{1000, 4}, {900, 4}, {899, 3}, {660, 3}, {659, 2}, {420, 2}, {419, 1}, {0, 1}};
    for (const auto& [width, count] : columns)
        EXPECT_EQ(trafficBanDayBlockColumns(width), count) << width;
    struct Case {
        int width, countries, shown, tileWidth, hidden;
    };
    const Case tiles[] = {
        {800, 5, 3, (800 - 16 - 56) / 3, 2},
        {800, 3, 3, (800 - 16) / 3, 0},
        {519, 5, 2, 519, 3},
        {2000, 2, 2, 360, 0},
        {520, 1, 1, 168, 0},
    };
    for (const Case& c : tiles) {
        const TrafficBanDayCountriesLayout layout = trafficBanDayCountriesLayout(c.width, c.countries);
        EXPECT_EQ(layout.shown, c.shown) << c.width;
        EXPECT_EQ(layout.tileWidth, c.tileWidth) << c.width;
        EXPECT_EQ(layout.hidden, c.hidden) << c.width;
    }
}

TEST(TrafficBanViews, DayLabelsAcrossBothClockChanges)
{
    struct Case {
        QDate today;
        std::optional<QDate> day;
        const char* english;
        const char* bulgarian;
    };
    const Case cases[] = {
        {QDate(2026, 3, 28), QDate(2026, 3, 29), "Tomorrow", "Утре"}, // the night the clocks go forward
        {QDate(2026, 3, 29), QDate(2026, 3, 30), "Tomorrow", "Утре"},
        {QDate(2026, 10, 24), QDate(2026, 10, 25), "Tomorrow", "Утре"}, // the night they go back
        {QDate(2026, 10, 25), QDate(2026, 10, 26), "Tomorrow", "Утре"},
        {QDate(2026, 10, 25), QDate(2026, 10, 25), "Today", "Днес"},
        {QDate(2026, 10, 25), QDate(2026, 10, 27), "Tue, 27 Oct", "вт, 27 окт"},
        {QDate(2026, 10, 25), std::nullopt, "—", "—"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trafficBanDayLabel(c.day, c.today, Language::english), QString::fromUtf8(c.english)) << c.today.toString().toStdString();
        EXPECT_EQ(trafficBanDayLabel(c.day, c.today, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.today.toString().toStdString();
    }
}

// The fetched calendar names its days in English; a Bulgarian title names the date's own weekday.
TEST(TrafficBanViews, DayTitleNamesTheWeekdayInTheLanguage)
{
    TrafficBanRestriction day;
    day.date = QDate(2026, 12, 20);
    day.weekday = u"Sunday"_s;
    EXPECT_EQ(trafficBanDayTitle(day, Language::english), u"20.12.2026, Sunday"_s);
    EXPECT_EQ(trafficBanDayTitle(day, Language::bulgarian), u"20.12.2026, Неделя"_s);
    day.weekday = u"Monday"_s; // a calendar whose text disagrees with its date: the date wins
    EXPECT_EQ(trafficBanDayTitle(day, Language::english), u"20.12.2026, Sunday"_s);
    day.date = QDate();
    EXPECT_EQ(trafficBanDayTitle(day, Language::bulgarian), u"Monday"_s) << "no date: the calendar's own text";
}

// A Bulgarian period names its kind of ban and the weekday it opens with as the rest of the page
// does; what follows them, and any other word, stays as the calendar wrote it.
TEST(TrafficBanViews, PeriodsNameTheirKindAndWeekdayInTheLanguage)
{
    const struct {
        const char* period;
        const char* bulgarian;
    } cases[] = {
        {"Sunday 00:00-22:00", "Неделя 00:00-22:00"},
        {"saturday 15:00-24:00", "Събота 15:00-24:00"},
        {"Night driving 22:00-05:00", "Нощно движение 22:00-05:00"},
        {"All day", "Цял ден"},
        {"Holiday 07:00-20:00", "Holiday 07:00-20:00"},
        {"Sundays only", "Sundays only"},
    };
    for (const auto& c : cases) {
        const QStringList periods{QString::fromUtf8(c.period)};
        EXPECT_EQ(trafficBanPeriodsText(periods, Language::english), QString::fromUtf8(c.period));
        EXPECT_EQ(trafficBanPeriodsText(periods, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.period;
    }
    EXPECT_EQ(trafficBanPeriodsText({u"Sunday 00:00-22:00"_s, u"Holiday 07:00-20:00"_s}, Language::bulgarian),
        u"Неделя 00:00-22:00; Holiday 07:00-20:00"_s);
}

TEST(TrafficBanViews, OutlookFigures)
{
    const auto a = bannedWorkOrder("a", "101", "CA1", u"t1"_s);
    const auto b = bannedWorkOrder("b", "102", "CA1", u"t1"_s); // the same truck
    const auto c = bannedWorkOrder("c", "103", "CB2", std::nullopt);
    TrafficBanCalendar calendar;
    calendar.days = {
        {kDay.addDays(-1), u"Wed"_s, {{u"Austria"_s, u"AT"_s, {}, {}}}},   // past: never shown
        {kDay, u"Thu"_s, {}},                                            // no countries
        {kDay.addDays(2), u"Sat"_s, {{u"Austria"_s, u"AT"_s, {}, {}}, {u"Atlantis"_s, std::nullopt, {}, {}}}},
        {kDay.addDays(1), u"Fri"_s, {{u"Germany"_s, u"DE"_s, {}, {}}, {u"Germany"_s, u"DE"_s, {}, {}}}},
    };
    const QList<TripTrafficBanAlert> warnings = {
        alert(a, "Austria", "AT", kDay.addDays(-1), {}),
        alert(a, "Germany", "DE", kDay.addDays(1), {}),
        alert(a, "Austria", "AT", kDay.addDays(2), {}),
        alert(b, "Austria", "AT", kDay.addDays(2), {}),
        alert(c, "Austria", "AT", kDay.addDays(2), {}),
    };
    const TrafficBanOutlookFigures figures = trafficBanOutlookFigures(calendar, warnings, kDay);
    EXPECT_FALSE(figures.todayDay);
    ASSERT_TRUE(figures.shownDay);
    EXPECT_EQ(figures.shownDay->date, kDay.addDays(1));
    EXPECT_EQ(figures.countriesToday, 0);
    EXPECT_EQ(figures.upcoming.size(), 4);
    EXPECT_EQ(figures.orders, 3);
    EXPECT_EQ(figures.trucks, 1);
    EXPECT_EQ(countDistinctDayCountries(calendar.days[2]), 2);
    EXPECT_EQ(countDistinctDayCountries(calendar.days[3]), 1);
    const TrafficBanOutlookFigures onDay = trafficBanOutlookFigures(calendar, warnings, kDay.addDays(2));
    EXPECT_EQ(onDay.countriesToday, 2);
    EXPECT_EQ(onDay.shownDay->date, kDay.addDays(2));
    EXPECT_FALSE(trafficBanOutlookFigures(calendar, {}, kDay.addDays(3)).shownDay);

    const std::tuple<int, const char*, const char*> countries[] = {
        {0, "None", "Няма"}, {1, "1 country", "1 държава"}, {4, "4 countries", "4 държави"}};
    for (const auto& [n, en, bg] : countries) {
        EXPECT_EQ(trafficBanCountriesText(n, Language::english), QString::fromUtf8(en));
        EXPECT_EQ(trafficBanCountriesText(n, Language::bulgarian), QString::fromUtf8(bg));
    }
    EXPECT_EQ(trafficBanTruckWarningText(1, Language::english), u"1 truck · route warning"_s);
    EXPECT_EQ(trafficBanTruckWarningText(3, Language::english), u"3 trucks · route warnings"_s);
    EXPECT_EQ(trafficBanTruckWarningText(1, Language::bulgarian), u"1 камион · забрани по маршрута"_s);
    EXPECT_EQ(trafficBanTruckWarningText(3, Language::bulgarian), u"3 камиона · забрани по маршрута"_s);
}

TEST(TrafficBanViews, StaleCalendar)
{
    TrafficBanCalendar calendar;
    EXPECT_FALSE(isTrafficBanCalendarStale(calendar, kDay));
    calendar.validTo = kDay;
    EXPECT_FALSE(isTrafficBanCalendarStale(calendar, kDay));
    calendar.validTo = kDay.addDays(-1);
    EXPECT_TRUE(isTrafficBanCalendarStale(calendar, kDay));
}

} // namespace
} // namespace quorvane
