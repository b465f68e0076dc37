#include "core/format/DateTimeFormat.h"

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

} // namespace quorvane
