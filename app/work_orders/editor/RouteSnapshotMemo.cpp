/*
 * Reduces what a route snapshot is built from to one JSON text that can be compared: the vehicle,
 * then the rows in order, then one number per leg.
 */
#include "work_orders/editor/RouteSnapshotMemo.h"

#include "core/util/DateHelpers.h"
#include "work_orders/records/TripJson.h"

namespace quorvane {

QList<std::optional<RouteLegChoice>> routeLegChoices(qsizetype rowCount, const QList<RouteLegChoice>& options)
{
    QList<std::optional<RouteLegChoice>> legs;
    // Three rows give legs 0 and 1; no rows or a single row give none.
    for (qsizetype leg = 0; leg + 1 < rowCount; ++leg) {
        std::optional<RouteLegChoice> first;
        for (const RouteLegChoice& option : options) {
            if (option.legIndex == leg) {
                first = option;
                break;
            }
        }
        legs.append(first);
    }
    return legs;
}

QString routeSnapshotInputKey(const QList<ActivityFormRow>& rows, const Json& vehicleProfileJson, const QList<RouteLegChoice>& options)
{
    Json key = Json::array();
    key.push_back(vehicleProfileJson);
    for (const ActivityFormRow& row : rows) {
        Json entry = Json::array();
        entry.push_back(row.isCityLevelLocation);
        entry.push_back(writeRouteManipulationPoints(row.routeManipulationPointsToNext));
        entry.push_back(row.stopId.toStdString());
        // A missing position or time is written as null, so the entries after it keep their
        // places.
        entry.push_back(row.location ? Json(row.location->latitude) : Json());
        entry.push_back(row.location ? Json(row.location->longitude) : Json());
        entry.push_back(row.dateTime ? Json(formatLocalIsoDateTime(*row.dateTime).toStdString()) : Json());
        Json access = Json::array();
        for (const Json& a : row.routeAccessToNext)
            access.push_back(a);
        entry.push_back(std::move(access));
        key.push_back(std::move(entry));
    }
    // The selected alternative wins, then the alternative index, then 0. A leg without a choice
    // therefore reads like one with alternative 0; the memo tells them apart by comparing the
    // selected ids separately.
    for (const auto& choice : routeLegChoices(rows.size(), options))
        key.push_back(choice ? choice->selectedAlternative.value_or(choice->alternativeIndex.value_or(0)) : 0);
    return QString::fromStdString(key.dump());
}

} // namespace quorvane
