/*
 * Turns the calendar and the trip alerts into plain values and texts that a page can show as they
 * are. Alerts are filtered by country, grouped and then split by the night-ban rule, while the
 * outlook figures are taken from the same alerts without grouping. Country codes and names go
 * through one lookup, resolveCountryCode, so the filter, the badges and the Bulgarian names agree.
 * The functions keep no state between calls apart from constant tables built on first use, and the
 * caller passes in today's date, so results depend on the arguments.
 */
#include "routing/traffic_bans/TrafficBanViews.h"

#include "core/util/RoutingCountries.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {
// The joined text is both a part of the group key and the text the group stores, so a change here
// affects both.
const QString kPeriodSeparator = QStringLiteral("; ");
} // namespace

bool TrafficBanWarningGroup::anyAlertCountry() const
{
    return std::any_of(alerts.begin(), alerts.end(), [](const TripTrafficBanAlert& a) { return a.isAlertCountry; });
}

// The word boundaries decide what matches: "Night driving 22:00" and "Nachtfahrverbot" do,
// "overnight" does not, as no word begins at its "night". The expression is compiled once and
// shared by later calls.
const QRegularExpression& routineNightBanPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(night(?:\s|-)?(?:drive|driving|time)|nocturnal|nacht(?:fahr\w*)?|night)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// One matching period is enough to mark the alert; an alert without periods is not a night ban.
bool isRoutineNightBan(const TripTrafficBanAlert& alert)
{
    return std::any_of(alert.periods.begin(), alert.periods.end(),
        [](const QString& period) { return routineNightBanPattern().match(period).hasMatch(); });
}

QList<TrafficBanWarningGroup> groupTrafficBanAlerts(const QList<TripTrafficBanAlert>& alerts)
{
    QList<TrafficBanWarningGroup> groups;
    // Maps a key to a position in groups, not to a pointer, because appending can move the
    // elements. The positions hold until the sort below, so no lookup may follow it.
    QHash<QString, qsizetype> index;
    for (const TripTrafficBanAlert& alert : alerts) {
        const QString periods = alert.periods.join(kPeriodSeparator);
        const bool night = isRoutineNightBan(alert);
        const QString key = QStringList{alert.countryCode, alert.country, alert.date.toString(Qt::ISODate), periods,
            night ? QStringLiteral("true") : QStringLiteral("false")}
                                .join(u'|');
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            groups[*found].alerts.append(alert);
            continue;
        }
        index.insert(key, groups.size());
        groups.append({alert.country, alert.countryCode, alert.date, periods, night, {alert}});
    }
    // Groups can tie on date, name and code when their periods differ; the stable sort leaves
    // those in the order their first alerts came in.
    std::stable_sort(groups.begin(), groups.end(), [](const TrafficBanWarningGroup& a, const TrafficBanWarningGroup& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.country != b.country)
            return a.country < b.country;
        return a.countryCode < b.countryCode;
    });
    return groups;
}

TrafficBanWarningsView trafficBanWarningsView(const QList<TripTrafficBanAlert>& alerts,
    const std::optional<QString>& selectedCountry, bool showRoutineNightBans)
{
    // The country filter runs before the grouping, so nightCount below covers the chosen country
    // and not the whole list.
    QList<TripTrafficBanAlert> kept;
    for (const TripTrafficBanAlert& alert : alerts)
        if (!selectedCountry || alert.countryCode == *selectedCountry)
            kept.append(alert);
    TrafficBanWarningsView view;
    const QList<TrafficBanWarningGroup> groups = groupTrafficBanAlerts(kept);
    for (const TrafficBanWarningGroup& group : groups) {
        // Counted whether or not the group is shown, so the number of hidden night bans is known
        // while the switch is off.
        if (group.isRoutineNight)
            ++view.nightCount;
        if (showRoutineNightBans || !group.isRoutineNight)
            view.visible.append(group);
    }
    // Tells "everything is hidden by the switch" from "there is nothing". With the switch off, 3
    // night groups give an empty visible list and nightCount 3 of 3, so true; 2 night groups and 1
    // other leave one visible, so false. No groups at all also give false.
    view.onlyNight = !groups.isEmpty() && view.visible.isEmpty() && view.nightCount == groups.size();
    return view;
}

QList<TrafficBanFilterCountry> trafficBanFilterCountries(const TrafficBanCalendar& calendar)
{
    // A later insert replaces the name of an earlier one, and countries whose code does not
    // resolve are left out.
    QMap<QString, QString> names; // code -> the name last seen
    for (const TrafficBanRestriction& day : calendar.days)
        for (const TrafficBanCountry& country : day.countries)
            if (const auto code = resolveCountryCode(country.country, country.countryCode.value_or(QString())))
                names.insert(*code, country.country);
    QList<TrafficBanFilterCountry> countries;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        countries.append({it.key(), it.value()});
    // The map hands the entries over by code, so with a stable sort two codes with the same name
    // stay in code order.
    std::stable_sort(countries.begin(), countries.end(),
        [](const TrafficBanFilterCountry& a, const TrafficBanFilterCountry& b) { return a.name < b.name; });
    return countries;
}

QString countryInitials(const QString& name)
{
    // Dropping empty parts matters for names with outer spaces: front() below needs a word with at
    // least one character.
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString initials;
    if (words.size() >= 2) {
        initials = QString(words[0].front()) + words[1].front();
    } else {
        // Letters outside A to Z are skipped, so "Austria" gives "AU" and "Österreich" gives "ST".
        // An empty name ends up here too and gives an empty text.
        for (const QChar c : name)
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                initials.append(c);
        initials.truncate(2);
    }
    return initials.toUpper();
}

QString trafficBanFlagAsset(const QString& code)
{
    return QStringLiteral("assets/images/flags/4x3/") + code.toLower() + QStringLiteral(".svg");
}

// A calendar without a valid-to day is not stale, and the valid-to day itself still counts as
// covered.
bool isTrafficBanCalendarStale(const TrafficBanCalendar& calendar, const QDate& today)
{
    return calendar.validTo && *calendar.validTo < today;
}

// The limits are inclusive at the lower end and tested from the widest down: 900 gives 4, 899
// gives 3, 659 gives 2 and 419 gives 1.
int trafficBanDayBlockColumns(int width)
{
    if (width >= 900)
        return 4;
    if (width >= 660)
        return 3;
    if (width >= 420)
        return 2;
    return 1;
}

int countDistinctDayCountries(const TrafficBanRestriction& day)
{
    QSet<QString> keys;
    // The prefixes keep codes and names apart, so a name that happens to equal another country's
    // code is not taken for it. An empty code is treated like a missing one.
    for (const TrafficBanCountry& country : day.countries)
        keys.insert(country.countryCode && !country.countryCode->isEmpty() ? QStringLiteral("code:") + *country.countryCode
                                                                           : QStringLiteral("name:") + country.country);
    return int(keys.size());
}

TrafficBanOutlookFigures trafficBanOutlookFigures(const TrafficBanCalendar& calendar,
    const QList<TripTrafficBanAlert>& warnings, const QDate& today)
{
    QList<TrafficBanRestriction> days;
    // Past days and days without countries drop out first, so neither can become the shown day.
    for (const TrafficBanRestriction& day : calendar.days)
        if (day.date >= today && !day.countries.isEmpty())
            days.append(day);
    // Sorted here because first() below has to be the nearest day, whatever order the calendar
    // lists its days in.
    std::stable_sort(days.begin(), days.end(),
        [](const TrafficBanRestriction& a, const TrafficBanRestriction& b) { return a.date < b.date; });
    TrafficBanOutlookFigures figures;
    for (const TrafficBanRestriction& day : days)
        if (day.date == today) {
            figures.todayDay = day;
            break;
        }
    // Today's entry wins, else the nearest later one. With today the 5th and bans on the 3rd, 7th
    // and 9th, the 3rd is dropped, todayDay stays empty, shownDay is the 7th and countriesToday is
    // 0.
    figures.shownDay = figures.todayDay ? figures.todayDay : (days.isEmpty() ? std::nullopt : std::optional(days.first()));
    figures.countriesToday = figures.todayDay ? countDistinctDayCountries(*figures.todayDay) : 0;
    // Sets, because one trip can raise several warnings: a trip with bans in three countries
    // counts as one order, and a truck used by two trips counts once.
    QSet<QString> orders;
    QSet<QString> trucks;
    for (const TripTrafficBanAlert& warning : warnings) {
        if (warning.date < today)
            continue;
        figures.upcoming.append(warning);
        // A warning without a trip stays in upcoming but adds to neither count.
        if (!warning.trip)
            continue;
        orders.insert(warning.trip->id);
        if (warning.trip->truckId && !warning.trip->truckId->isEmpty())
            trucks.insert(*warning.trip->truckId);
    }
    figures.orders = int(orders.size());
    figures.trucks = int(trucks.size());
    return figures;
}

QString trafficBanDayLabel(const std::optional<QDate>& day, const QDate& today, Language language)
{
    if (!day)
        return QStringLiteral("—");
    if (*day == today)
        return TextPair{"Today", "Днес"}.pick(language);
    // The next calendar day: 24 hours from midnight miss it on the days the clocks change.
    if (*day == today.addDays(1))
        return TextPair{"Tomorrow", "Утре"}.pick(language);
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    return locale.toString(*day, QStringLiteral("ddd, d MMM"));
}

QString trafficBanDayTitle(const TrafficBanRestriction& day, Language language)
{
    // Without a valid date there is no day to name, so the calendar's own weekday text is shown.
    if (!day.date.isValid())
        return day.weekday;
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    // The name comes from the locale in its standalone form. Bulgarian writes weekdays in lower
    // case, so the first letter is raised below.
    QString weekday = locale.standaloneDayName(day.date.dayOfWeek(), QLocale::LongFormat);
    if (!weekday.isEmpty())
        weekday[0] = weekday[0].toUpper();
    return day.date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + weekday;
}

TrafficBanDayCountriesLayout trafficBanDayCountriesLayout(int width, int countries)
{
    // Below 520 at most two countries are shown, each at the full width; from 520 on, up to three.
    const bool narrow = width < 520;
    TrafficBanDayCountriesLayout layout;
    layout.shown = std::min(countries, narrow ? 2 : 3);
    layout.hidden = countries - layout.shown;
    if (narrow)
        layout.tileWidth = width;
    else
        layout.tileWidth = std::clamp((width - 16 - (layout.hidden > 0 ? 56 : 0)) / 3, 0, 360);
    return layout;
}

QString outlookCountryBadge(const QString& name, const std::optional<QString>& code)
{
    if (const std::optional<QString> resolved = resolveCountryCode(name, code.value_or(QString())))
        return *resolved;
    return name.trimmed().left(2).toUpper();
}

QString trafficBanWorkOrderCount(int count, Language language)
{
    if (language == Language::bulgarian)
        return count == 1 ? QStringLiteral("1 заявка") : QString::number(count) + QStringLiteral(" заявки");
    return count == 1 ? QStringLiteral("1 work order") : QString::number(count) + QStringLiteral(" work orders");
}

QString trafficBanCountriesText(int count, Language language)
{
    // Zero has a word of its own here, unlike in the work-order count, which shows the number 0.
    if (count == 0)
        return TextPair{"None", "Няма"}.pick(language);
    if (language == Language::bulgarian)
        return count == 1 ? QStringLiteral("1 държава") : QString::number(count) + QStringLiteral(" държави");
    return count == 1 ? QStringLiteral("1 country") : QString::number(count) + QStringLiteral(" countries");
}

QString trafficBanTruckWarningText(int trucks, Language language)
{
    // After a number Bulgarian puts masculine nouns in a counting form, hence "камиона" and not
    // the ordinary plural.
    if (language == Language::bulgarian)
        return trucks == 1 ? QStringLiteral("1 камион · забрани по маршрута")
                           : QString::number(trucks) + QStringLiteral(" камиона · забрани по маршрута");
    return trucks == 1 ? QStringLiteral("1 truck · route warning") : QString::number(trucks) + QStringLiteral(" trucks · route warnings");
}

QString trafficBanWarningRowTitle(const TripTrafficBanAlert& alert, Language language)
{
    const QString plate = alert.trip ? alert.trip->truckPlateNumber : QString();
    const QString number = alert.trip ? alert.trip->tripNumber : QString();
    return plate + TextPair{" / WO ", " / Заявка "}.pick(language) + number;
}

// The pointer must hold an exception, as rethrow_exception does not accept a null one. Handlers
// are tried in order, so the cache exception's own message comes before the general what() text.
QString trafficBanErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TrafficBanCacheException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

QString trafficBanCountryName(const QString& name, const std::optional<QString>& code, Language language)
{
    if (language != Language::bulgarian)
        return name;
    const std::optional<QString> resolved = resolveCountryCode(name, code.value_or(QString()));
    if (!resolved)
        return name;
    for (const RoutingCountry& country : routingCountries())
        if (country.iso2 == *resolved)
            return country.bulgarianName;
    return name;
}

// Translates the opening words of a period and leaves the rest alone: "Night driving 22:00 -
// 05:00" becomes "Нощно движение 22:00 - 05:00". A period that opens with none of the known words
// is shown unchanged.
QString trafficBanPeriodsText(const QStringList& periods, Language language)
{
    if (language != Language::bulgarian)
        return periods.join(QStringLiteral("; "));
    // The kinds of ban the calendar names in its periods, English and Bulgarian.
    static const TextPair kinds[] = {{"Night driving", "Нощно движение"}, {"All day", "Цял ден"}};
    // ... and the days of the week it opens a period with ("Sunday 00:00-22:00"), named as the
    // day titles above them name them ("Неделя").
    static const QList<std::pair<QString, QString>> words = [] {
        QList<std::pair<QString, QString>> out;
        for (const TextPair& kind : kinds)
            out.append({kind.english(), kind.bulgarian()});
        const QLocale english(QLocale::English), bulgarian(QLocale::Bulgarian);
        // Qt numbers the days from 1 for Monday to 7 for Sunday.
        for (int day = 1; day <= 7; ++day) {
            QString name = bulgarian.standaloneDayName(day, QLocale::LongFormat);
            if (!name.isEmpty())
                name[0] = name[0].toUpper();
            out.append({english.standaloneDayName(day, QLocale::LongFormat), name});
        }
        return out;
    }();
    QStringList shown;
    for (const QString& period : periods) {
        QString text = period;
        for (const auto& [english, bulgarian] : words) {
            // The character after the match must end the word, so "All day 08:00" is translated
            // but "All days" is not. The size test comes first because at() must not be asked for
            // a position past the end.
            if (text.startsWith(english, Qt::CaseInsensitive)
                && (text.size() == english.size() || !text.at(english.size()).isLetterOrNumber())) {
                text = bulgarian + text.mid(english.size());
                // One replacement per period; going on would test the remaining words against text
                // that is already translated.
                break;
            }
        }
        shown.append(text);
    }
    return shown.join(QStringLiteral("; "));
}

} // namespace quorvane
