#include "tachograph/api/TachoFileModel.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>


namespace quorvane {

QString tachoDateKey(Instant day)
{
    const QDate date = day.toDateTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

Instant tachoUtcDayOf(qint64 secondsSinceEpoch)
{
    constexpr qint64 secondsPerDay = 86400;
    qint64 days = secondsSinceEpoch / secondsPerDay;
    if (secondsSinceEpoch % secondsPerDay < 0)
        --days;
    return Instant::fromUtcMicros(days * secondsPerDay * 1000000);
}

} // namespace quorvane
