#include "core/format/DateTimeFormat.h"

#include <cstdlib>

namespace quorvane {

namespace {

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
    if (rest < 0) {
        rest += 60;
        --hours;
    }
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString formatDateOrDash(const std::optional<QDate>& date)
{
    return date ? formatDateOrDash(*date) : QStringLiteral("\u2014");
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
    const int magnitude = std::abs(offsetSeconds);
    const int hours = magnitude / 3600;
    const int minutes = (magnitude % 3600) / 60;
    QString text = QStringLiteral("UTC") + (offsetSeconds < 0 ? u'-' : u'+') + QString::number(hours);
    if (minutes != 0)
        text += u':' + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace quorvane
