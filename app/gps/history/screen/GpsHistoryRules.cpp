/*
 * Holds the history screen's rules for periods, texts and the choice of view. Sofia's wall clock
 * travels as a UTC date-time that carries its fields: sofiaFields makes one from an instant and
 * sofiaDateTimeToUtc leads back, and the presets, day keys and time texts rest on these two. The
 * other functions choose between views and wordings from plain inputs, and none of them changes
 * shared state.
 */
#include "gps/history/screen/GpsHistoryRules.h"

#include "core/util/SofiaTime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {


// The wall-clock fields of Sofia at `instant`, as a UTC date-time carrying them.
QDateTime sofiaFields(Instant instant)
{
    const std::int64_t micros = utcToSofiaWallTime(instant).microsSinceEpoch();
    // Rounds down, while plain division rounds towards zero: -1500 µs becomes -2 ms, not -1, so
    // times before 1970 do not slip forward.
    const std::int64_t millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
    // The fields are already Sofia's; the UTC label keeps Qt from shifting them again by the
    // device's zone.
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

Instant dayStart(QDate day) { return sofiaDateTimeToUtc(day, 0, 0); }
// The end is 23:59:00 of the same day, not the next midnight.
Instant dayEnd(QDate day) { return sofiaDateTimeToUtc(day, 23, 59); }

QString localisedDateTime(Instant instant, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(sofiaFields(instant), QLocale::ShortFormat);
}

} // namespace

Instant sofiaDateTimeToUtc(QDate date, int hour, int minute)
{
    // Labelled UTC only to carry the fields; the next line applies the real offset. In July, 14:05
    // becomes 11:05 UTC.
    const QDateTime wall(date, QTime(hour, minute), QTimeZone::utc());
    return sofiaWallTimeToUtc(Instant::fromLocalMicros(wall.toMSecsSinceEpoch() * 1000));
}

// Goes through the wall-clock fields and back, which drops seconds and fractions: 14:05:37 becomes
// 14:05:00.
Instant truncateToSofiaMinute(Instant instant)
{
    const QDateTime wall = sofiaFields(instant);
    return sofiaDateTimeToUtc(wall.date(), wall.time().hour(), wall.time().minute());
}

GpsHistoryPeriod resolveDateRange(DateRange preset, Instant now, std::optional<Instant> from, std::optional<Instant> to)
{
    const QDate today = sofiaCalendarDay(now.toUtc());
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (preset) {
    case DateRange::currentDay:
        // Ends at `now`, whereas the current week and month run to their last day, which may lie
        // in the future.
        return {dayStart(today), now.toUtc()};
    case DateRange::yesterday:
        return {dayStart(today.addDays(-1)), dayEnd(today.addDays(-1))};
    case DateRange::currentWeek:
        return {dayStart(monday), dayEnd(monday.addDays(6))};
    case DateRange::previousWeek:
        return {dayStart(monday.addDays(-7)), dayEnd(monday.addDays(-1))};
    case DateRange::currentMonth:
        // Going to the next month and one day back finds the last day whatever the month's length,
        // 28 or 29 February included.
        return {dayStart(firstOfMonth), dayEnd(firstOfMonth.addMonths(1).addDays(-1))};
    case DateRange::previousMonth:
        return {dayStart(firstOfMonth.addMonths(-1)), dayEnd(firstOfMonth.addDays(-1))};
    case DateRange::rangeFromCalendar:
        break;
    }
    // Both ends are needed and are used as given, without ordering them; with either missing the
    // whole of today is taken. The other presets ignore them.
    if (from && to)
        return {*from, *to};
    return {dayStart(today), dayEnd(today)};
}

// Counts the calendar days touched, not periods of 24 hours: 23:00 to 01:00 the next night is 2.
// An end on an earlier day gives 0 or less.
int gpsHistoryCalendarDays(Instant from, Instant to)
{
    return int(sofiaCalendarDay(from.toUtc()).daysTo(sofiaCalendarDay(to.toUtc()))) + 1;
}

QString gpsHistoryRangeRefusal(int days)
{
    return u"Total range number of days cannot exceed %1 (selected: %2 days)"_s.arg(kGpsHistoryMaxDays).arg(days);
}

QString formatSofiaDayMonthYearTime(Instant instant)
{
    return sofiaFields(instant).toString(u"dd-MM-yyyy HH:mm"_s);
}

QString formatSofiaPointTime(Instant instant)
{
    return sofiaFields(instant).toString(u"dd-MM-yyyy HH:mm:ss"_s) + u" BG ("_s + sofiaZoneAbbreviation(instant.toUtc())
        + u')';
}

QString formatSofiaTimeOfDay(Instant instant)
{
    return sofiaFields(instant).toString(u"HH:mm"_s);
}

QString formatDayKey(Instant instant)
{
    return sofiaFields(instant).toString(u"dd-MM-yyyy"_s);
}

QString formatSofiaDateTime(std::optional<Instant> instant, Language language)
{
    if (!instant)
        return u"Select date/time"_s;
    const QString tag = language == Language::english ? u"BG"_s : u"БГ"_s;
    return formatSofiaDayMonthYearTime(*instant) + u' ' + tag + u" ("_s + sofiaZoneAbbreviation(instant->toUtc()) + u')';
}

std::optional<std::pair<int, int>> parseTimeOfDayText(const QString& text)
{
    // Static, so the pattern is built once. "9:05" and "09:05" pass; "24:00" and "9:5" do not.
    static const QRegularExpression pattern(u"^([01]?\\d|2[0-3]):([0-5]\\d)$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), match.captured(2).toInt()};
}

QString historyErrorText(std::optional<GpsHistoryErrorType> type, const QString& label, Language language)
{
    const bool en = language == Language::english;
    // GpsHistoryController leaves the type empty when a stream fails, so such a load gets this
    // general text instead of the raw error message.
    if (!type)
        return en ? u"GPS history could not be loaded. Please try again."_s
                  : u"GPS историята не може да бъде заредена. Опитайте отново."_s;
    switch (*type) {
    case GpsHistoryErrorType::providerUnavailable:
        return label + (en ? u" is not available"_s : u" не е наличен"_s);
    case GpsHistoryErrorType::providerUnauthenticated:
        return label + (en ? u" is not authenticated"_s : u" не е автентикиран"_s);
    case GpsHistoryErrorType::providerUnsupported:
        return label + (en ? u" does not support history"_s : u" не поддържа история"_s);
    case GpsHistoryErrorType::endDateBeforeStart:
        return en ? u"End date must be after start date"_s : u"Крайната дата трябва да е след началната дата"_s;
    }
    return {};
}

// The order of the tests is the rule. Points outrank loading and errors, so a history that is
// still growing stays visible, but without a vehicle or start the prompt comes even before points.
GpsHistoryView chooseGpsHistoryView(const GpsHistoryViewInputs& in)
{
    if (in.loading && !in.hasPoints)
        return GpsHistoryView::loading;
    if (in.hasError && !in.hasPoints)
        return GpsHistoryView::error;
    if (!in.hasVehicle || !in.hasFrom)
        return GpsHistoryView::prompt;
    // Tested before the empty view, so a period whose intervals failed is not presented as one
    // without data.
    if (in.missingIntervals > 0 && !in.hasPoints)
        return GpsHistoryView::missing;
    if (!in.hasPoints)
        return GpsHistoryView::empty;
    return GpsHistoryView::content;
}

QString historyMissingIntervalsText(int count, Language language)
{
    return language == Language::english ? u"History could not be loaded for %1 interval(s)."_s.arg(count)
                                         : u"Историята не може да бъде заредена за %1 интервала."_s.arg(count);
}

QString historyProgressText(int loaded, int total, const QList<GpsHistoryInterval>& missing, bool hasError,
    Language language)
{
    const bool en = language == Language::english;
    // Missing intervals outrank an error, and an error outranks the count.
    if (!missing.isEmpty()) {
        const GpsHistoryInterval& first = missing.constFirst();
        QString text = (en ? u"History missing "_s : u"Липсва история за "_s) + localisedDateTime(first.start, language)
            + u" - "_s + localisedDateTime(first.end, language);
        // Only the first gap is named; with three missing the text ends in "and 2 more".
        if (missing.size() > 1)
            text += (en ? u" and %1 more"_s : u" и още %1"_s).arg(missing.size() - 1);
        return text;
    }
    if (hasError)
        return en ? u"History update failed"_s : u"Неуспешно обновяване на историята"_s;
    return en ? u"Loaded %1 of %2 intervals"_s.arg(loaded).arg(total)
              : u"Заредени са %1 от %2 интервала"_s.arg(loaded).arg(total);
}

// Joins everything the result depends on, so equal inputs give equal text and any changed part
// gives another. With no end, points or range it reads key, start, "null", "0", "all" and the
// fingerprint, separated by colons.
QString gpsHistoryTollSignature(const std::optional<QString>& vehicleKey, std::optional<Instant> from,
    std::optional<Instant> to, qsizetype pointCount, std::optional<Instant> firstPoint, std::optional<Instant> lastPoint,
    const std::optional<std::tuple<Instant, Instant, qsizetype>>& range, const QString& profileFingerprint)
{
    if (!vehicleKey || !from)
        return u"none"_s;
    auto ms = [](Instant t) {
        const std::int64_t micros = t.toUtc().microsSinceEpoch();
        // Rounds down as sofiaFields does, for times before 1970.
        return QString::number(micros / 1000 - (micros % 1000 < 0 ? 1 : 0));
    };
    QStringList parts{*vehicleKey, ms(*from), to ? ms(*to) : u"null"_s};
    if (pointCount == 0 || !firstPoint || !lastPoint)
        parts.append(u"0"_s);
    else
        parts.append(QString::number(pointCount) + u':' + ms(*firstPoint) + u':' + ms(*lastPoint));
    if (!range)
        parts.append(u"all"_s);
    else
        parts.append(ms(std::get<0>(*range)) + u':' + ms(std::get<1>(*range)) + u':' + QString::number(std::get<2>(*range)));
    parts.append(profileFingerprint);
    return parts.join(u':');
}

QString formatAgo(Instant instant, Instant now)
{
    // Whole units are cut, not rounded: 3725 s reads "1h 2m ago". Hours run on past a day, so
    // 90000 s reads "25h 0m ago".
    const std::int64_t seconds = (now.toUtc().microsSinceEpoch() - instant.toUtc().microsSinceEpoch()) / 1'000'000;
    if (seconds < 60)
        return u"%1s ago"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1m ago"_s.arg(seconds / 60);
    return u"%1h %2m ago"_s.arg(seconds / 3600).arg((seconds % 3600) / 60);
}

} // namespace quorvane
