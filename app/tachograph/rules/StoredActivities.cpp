/*
 * Turns the JSON list of a stored day into ActivityPeriod values for the rules engine, in the
 * order of the list. Each entry stands alone: the two helpers read its type and times into
 * optionals, and an entry with an empty one, or an end not after its start, is dropped without a
 * report. A missing flag takes the default in its read, so an entry with only a type and times is
 * a driver-slot period with the card inserted and no crew.
 */
#include "tachograph/rules/StoredActivities.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

namespace quorvane::tachorules {

namespace {
std::optional<Activity> activityNamed(const QString &name)
{
    if (name == QLatin1String("rest"))
        return Activity::rest;
    if (name == QLatin1String("availability"))
        return Activity::availability;
    if (name == QLatin1String("work"))
        return Activity::work;
    if (name == QLatin1String("driving"))
        return Activity::driving;
    if (name == QLatin1String("unknown"))
        return Activity::unknown;
    return std::nullopt;
}

std::optional<qint64> utcSeconds(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // Text without a zone is UTC, as tachographs keep it.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeZone(QTimeZone::utc());
    // Milliseconds are lost here, so 08:00:00.200 to 08:00:00.900 becomes two equal seconds and
    // the caller drops the entry.
    return time.toSecsSinceEpoch();
}
} // namespace

QList<ActivityPeriod> driverPeriodsFromStored(const QJsonArray &activities)
{
    QList<ActivityPeriod> out;
    out.reserve(activities.size());
    for (const QJsonValue &entry : activities) {
        const QJsonObject o = entry.toObject();
        if (!o.value(QLatin1String("isDriverSlot")).toBool(true))
            continue;
        const auto activity = activityNamed(o.value(QLatin1String("type")).toString());
        const auto start = utcSeconds(o.value(QLatin1String("startTime")));
        const auto end = utcSeconds(o.value(QLatin1String("endTime")));
        if (!activity || !start || !end || *end <= *start)
            continue;
        // An activity entered by hand on the card is the driver's own, as one recorded with the card.
        const bool manual = o.value(QLatin1String("manualEntry")).toBool(false);
        out.append(ActivityPeriod{*activity, *start, *end, manual || o.value(QLatin1String("cardInserted")).toBool(true),
                                  o.value(QLatin1String("crew_status")).toInt() == 1});
    }
    return out;
}

} // namespace quorvane::tachorules
