/*
 * Merges a trip's stored activities with the editor's form rows into one ordered list of stops. A
 * first pass walks the rows, each claiming at most one activity, and a second appends the
 * activities left over. The set of claimed indexes links the two passes.
 */
#include "domain/catalogue/WorkOrderRouteStops.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/Instant.h"
#include "core/runtime/JsonReader.h"

#include <QSet>

namespace quorvane {

namespace {

// A missing, non-string or unreadable date gives none, so the row still becomes a stop, only
// without a date.
std::optional<QDateTime> rowDateTime(const Json& row)
{
    const auto found = row.find("date_time");
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    const std::optional<Instant> moment = Instant::parseIso(QString::fromStdString(found->get<std::string>()));
    if (!moment)
        return std::nullopt;
    return moment->toDateTime();
}

WorkOrderRouteStop fromActivity(const TripActivity& activity)
{
    return WorkOrderRouteStop{activity.type, activity.address, activity.dateTime.toDateTime()};
}

} // namespace

QList<WorkOrderRouteStop> workOrderRouteStops(const Trip& workOrder)
{
    QList<WorkOrderRouteStop> stops;
    const QList<TripActivity>& activities = workOrder.activities;
    if (!workOrder.activityFormRows || workOrder.activityFormRows->isEmpty()) {
        for (const TripActivity& activity : activities)
            stops.append(fromActivity(activity));
        return stops;
    }
    // Holds indexes, not values, so two activities of the same type and address can serve two
    // equal rows: the first takes index 0, the second index 1.
    QSet<qsizetype> used;
    for (const Json& row : *workOrder.activityFormRows) {
        // A row with an unknown type is skipped before matching and claims nothing; its activity
        // then comes from the last loop.
        const std::optional<TripActivityType> type = enumFromName<TripActivityType>(JsonReader(row).textOr("type"));
        if (!type)
            continue;
        const QString address = JsonReader(row).textOr("address");
        const auto stopId = row.find("stop_id");
        const std::optional<QString> id = stopId != row.end() && stopId->is_string()
                                              ? std::optional<QString>(QString::fromStdString(stopId->get<std::string>()))
                                              : std::nullopt;
        std::optional<qsizetype> found;
        for (qsizetype i = 0; i < activities.size() && !found; ++i) {
            if (used.contains(i))
                continue;
            // A row with a text stop_id is matched by that alone; type and address count only for
            // rows without one.
            const bool fits = id ? activities[i].stopId == id : activities[i].type == *type && activities[i].address == address;
            if (fits)
                found = i;
        }
        if (found) {
            used.insert(*found);
            // The row decides the position only; type, address and date come from the activity.
            stops.append(fromActivity(activities[*found]));
        } else {
            stops.append(WorkOrderRouteStop{*type, address, rowDateTime(row)});
        }
    }
    for (qsizetype i = 0; i < activities.size(); ++i) {
        if (!used.contains(i))
            stops.append(fromActivity(activities[i]));
    }
    return stops;
}

} // namespace quorvane
