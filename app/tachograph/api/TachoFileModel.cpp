#include "tachograph/api/TachoFileModel.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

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

std::optional<std::pair<Instant, Instant>> tachoCoverageRange(const TachoFile& file)
{
    if (file.dailyRecords.isEmpty())
        return std::nullopt;
    const auto [earliest, latest] = std::minmax_element(file.dailyRecords.cbegin(), file.dailyRecords.cend(),
        [](const TachoDailyRecord& a, const TachoDailyRecord& b) { return a.date < b.date; });
    return std::pair{earliest->date, latest->date};
}

bool tachoIsVehicleUnit(const TachoDriver& driver)
{
    return driver.issuingAuthority == QStringLiteral("Vehicle unit") || driver.cardNumber.startsWith(u"VU_");
}

QString tachoFullName(const TachoDriver& driver)
{
    QStringList parts;
    if (driver.firstName && !driver.firstName->isEmpty())
        parts << *driver.firstName;
    if (driver.lastName && !driver.lastName->isEmpty())
        parts << *driver.lastName;
    return parts.join(QLatin1Char(' '));
}

QString tachoDisplayName(const TachoDriver& driver)
{
    const QString full = tachoFullName(driver);
    return full.isEmpty() ? driver.cardNumber : full;
}

} // namespace quorvane
