#include "tachograph/api/TachoFileModel.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <utility>


namespace quorvane {

QString tachoDateKey(Instant day)
{
    const QDate date = day.toDateTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString tachoDistanceSourceLabel(const QString& sourceType)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"ddd", "DDD file"},
        {"legacy_parsed", "Legacy DDD import"},
        {"range_gps", "RangeGPS API"},
        {"eurowag", "Eurowag API"},
        {"advance_gps", "AdvanceGPS API"},
        {"telemetry", "GPS telemetry"},
    };
    for (const auto& [source, label] : labels) {
        if (sourceType == QLatin1StringView(source))
            return QString::fromLatin1(label);
    }
    return QStringLiteral("Unknown source");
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
