/*
 * Turns times, durations, dates and UTC offsets into display text. Durations and numeric dates are
 * assembled by hand, month and medium dates come from an explicitly chosen QLocale, and the
 * arrival text uses the default QLocale. The arrival function builds on formatUtcOffset() for both
 * the destination's clock and the computer's.
 */
#include "core/format/DateTimeFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cstdlib>
#include <utility>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Pads but never cuts: 5 gives "05", 123 stays "123".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

QString formatTimeOfDay(int hour, int minute)
{
    return twoDigits(hour) + u':' + twoDigits(minute);
}

QString formatTimeOfDay(QTime time)
{
    return formatTimeOfDay(time.hour(), time.minute());
}

QString formatMinutesHm(std::int64_t minutes)
{
    std::int64_t hours = minutes / 60;
    std::int64_t rest = minutes % 60;
    // C++ division rounds towards zero, so a negative remainder is moved into 0-59 by borrowing an
    // hour. For -61, hours -1 and rest -1 become -2 and 59, and -2 * 60 + 59 is -61 again.
    if (rest < 0) {
        rest += 60;
        --hours;
    }
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString durationHmText(std::int64_t minutes, Language language)
{
    if (language == Language::english)
        return formatMinutesHm(minutes);
    // The same borrowing as in formatMinutesHm(); keep the two in step, or the languages would
    // show different hours for a negative duration.
    std::int64_t hours = minutes / 60;
    std::int64_t rest = minutes % 60;
    if (rest < 0) {
        rest += 60;
        --hours;
    }
    return QString::number(hours) + QStringLiteral(" ч ") + QString::number(rest) + QStringLiteral(" мин");
}

QString formatDateOrDash(const std::optional<QDate>& date)
{
    // Passes the value on to the QDate overload, so a date that is set but invalid also ends as a
    // dash.
    return date ? formatDateOrDash(*date) : QStringLiteral("\u2014");
}

QString formatYearMonth(QDate month, Language language)
{
    if (language == Language::english)
        return QLocale(QLocale::English).toString(month, QStringLiteral("MMM yyyy"));
    return QLocale(QLocale::Bulgarian).toString(month, QStringLiteral("MM.yyyy 'г.'"));
}

QString formatMediumDate(QDate day, Language language)
{
    if (language == Language::english)
        return QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"));
    return QLocale(QLocale::Bulgarian).toString(day, QStringLiteral("d.MM.yyyy 'г.'"));
}

QString formatDateOrDash(QDate date)
{
    if (!date.isValid())
        return QStringLiteral("\u2014");
    // Built by hand rather than through a locale-aware formatter: the form never depends on the
    // language, and this runs for every cell of long tables.
    return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.'
        + QString::number(date.year()).rightJustified(4, u'0');
}

QString formatUtcOffset(int offsetSeconds)
{
    // Hours and minutes come from the magnitude and the sign from the original value. Otherwise
    // -1800 seconds would lose its sign with the zero hour; this way it gives "UTC-0:30". Seconds
    // beyond whole minutes are dropped.
    const int magnitude = std::abs(offsetSeconds);
    const int hours = magnitude / 3600;
    const int minutes = (magnitude % 3600) / 60;
    QString text = QStringLiteral("UTC") + (offsetSeconds < 0 ? u'-' : u'+') + QString::number(hours);
    if (minutes != 0)
        text += u':' + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    return text;
}

std::optional<ZonedTimeText> formatArrivalInDestinationZone(std::optional<Instant> at, std::optional<QString> zoneName,
    const QString& pattern)
{
    if (!at || !zoneName || zoneName->trimmed().isEmpty())
        return std::nullopt;
    const QByteArray id = zoneName->trimmed().toUtf8();
    // Checked before the zone is built, so an unknown name ends here and the code below works with
    // a known zone.
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    const QTimeZone zone(id);
    // Everything below derives from this one instant. The abbreviation and offset are asked for at
    // that moment, so they follow the daylight saving in force at arrival, not today's.
    const QDateTime utc = at->toUtc().toDateTime().toUTC();
    const QDateTime there = utc.toTimeZone(zone);
    const QDateTime here = utc.toLocalTime();
    const QLocale locale;
    ZonedTimeText result;
    result.abbreviation = zone.abbreviation(utc);
    result.offsetText = formatUtcOffset(zone.offsetFromUtc(utc));
    result.text = locale.toString(there, pattern) + u' ' + result.abbreviation + u" ("_s + result.offsetText + u')';
    // Clock readings are compared to the minute, without seconds. Two differently named zones with
    // the same offset at this instant therefore leave localText unset.
    const auto wall = [](const QDateTime& t) { return std::pair(t.date(), QTime(t.time().hour(), t.time().minute())); };
    if (wall(here) != wall(there) || here.offsetFromUtc() != there.offsetFromUtc())
        result.localText = locale.toString(here, pattern) + u' ' + here.timeZoneAbbreviation() + u" ("_s
            + formatUtcOffset(here.offsetFromUtc()) + u')';
    return result;
}

} // namespace quorvane
