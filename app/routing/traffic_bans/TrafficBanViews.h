#pragma once

// What the traffic-ban page and the transport hub's outlook show of the calendar and of the
// work-order warnings: the filter's countries, the warning groups with their night-ban rule, the
// flags' assets and initials, and the outlook's figures and day label. No widgets.

#include "core/runtime/TextPair.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

// The warnings of one country on one day with one period text.
struct TrafficBanWarningGroup {
    QString country;
    QString countryCode;
    QDate date;
    QString periods; // joined with "; "
    bool isRoutineNight = false;
    QList<TripTrafficBanAlert> alerts;
    bool anyAlertCountry() const;
};

const QRegularExpression& routineNightBanPattern();
bool isRoutineNightBan(const TripTrafficBanAlert& alert);
// Keyed by code, name, ISO date, joined periods and night flag; by date, then name, then code.
QList<TrafficBanWarningGroup> groupTrafficBanAlerts(const QList<TripTrafficBanAlert>& alerts);

// What the warnings card shows for a country filter (none: all) and the night-ban switch.
struct TrafficBanWarningsView {
    QList<TrafficBanWarningGroup> visible;
    int nightCount = 0;
    bool onlyNight = false;
};
TrafficBanWarningsView trafficBanWarningsView(const QList<TripTrafficBanAlert>& alerts,
    const std::optional<QString>& selectedCountry, bool showRoutineNightBans);

// One entry of the country filter and of the alert chips.
struct TrafficBanFilterCountry {
    QString code;
    QString name;
    friend bool operator==(const TrafficBanFilterCountry&, const TrafficBanFilterCountry&) = default;
};
// Every country of every day whose code resolves, one per code with the name last seen for it,
// sorted by name.
QList<TrafficBanFilterCountry> trafficBanFilterCountries(const TrafficBanCalendar& calendar);

// The letters of a country's initials badge: the first letters of the first two words, or the
// name's letters A to Z cut to two; upper case.
QString countryInitials(const QString& name);
// "assets/images/flags/4x3/<code>.svg", relative to the application's folder.
QString trafficBanFlagAsset(const QString& code);

// Stale when its valid-to day lies before today.
bool isTrafficBanCalendarStale(const TrafficBanCalendar& calendar, const QDate& today);

// Country cards per row of a day block at width `width`.
int trafficBanDayBlockColumns(int width);

// --- the transport hub's outlook -------------------------------------------------------------

struct TrafficBanOutlookFigures {
    std::optional<TrafficBanRestriction> todayDay;
    std::optional<TrafficBanRestriction> shownDay;
    int countriesToday = 0;
    QList<TripTrafficBanAlert> upcoming;
    int orders = 0;
    int trucks = 0;
};
TrafficBanOutlookFigures trafficBanOutlookFigures(const TrafficBanCalendar& calendar,
    const QList<TripTrafficBanAlert>& warnings, const QDate& today);
// Distinct countries by code, or by name without one.
int countDistinctDayCountries(const TrafficBanRestriction& day);
// "—", "Today", "Tomorrow" (the next calendar day) or the date as "EEE, d MMM".
QString trafficBanDayLabel(const std::optional<QDate>& day, const QDate& today, Language language);
// A day block's title, "dd.MM.yyyy, Weekday", the weekday named in `language` from the date
// itself: the fetched calendar names its days in English only.
QString trafficBanDayTitle(const TrafficBanRestriction& day, Language language);

// How a day's countries are laid out in the outlook at width `width`.
struct TrafficBanDayCountriesLayout {
    int shown = 0;
    int tileWidth = 0;
    int hidden = 0;
};
TrafficBanDayCountriesLayout trafficBanDayCountriesLayout(int width, int countries);
// The country's ISO code ("AT" for Austria), by its code or its name; the first two characters of
// the trimmed name, upper case, for a country the table does not know.
QString outlookCountryBadge(const QString& name, const std::optional<QString>& code = std::nullopt);

// The text of a load's failure, as the page shows it after its own words; empty when unknown.
QString trafficBanErrorText(std::exception_ptr error);

// --- texts ------------------------------------------------------------------------------------

QString trafficBanWorkOrderCount(int count, Language language);
QString trafficBanCountriesText(int count, Language language);
QString trafficBanTruckWarningText(int trucks, Language language);
// "<plate> / WO <number>".
QString trafficBanWarningRowTitle(const TripTrafficBanAlert& alert, Language language);
// A country of the calendar as `language` names it: in Bulgarian the name of the country its
// code or English name resolves to, else the calendar's English name as it is.
QString trafficBanCountryName(const QString& name, const std::optional<QString>& code, Language language);
// A country's periods joined with "; ", in Bulgarian with the ban kind the calendar names in
// English at the start of a period ("Night driving 22:00 - 05:00") put in Bulgarian; the times and
// any other text stay as they are.
QString trafficBanPeriodsText(const QStringList& periods, Language language);

} // namespace quorvane
