#pragma once

// The planned route's breakdown: per leg between routable stops its distance, driving time, toll
// and access warnings, and the trip's totals and tolls per country. A total is known only when
// every leg gives its value; a toll whose country split does not add up to the cent marks the
// country breakdown incomplete.

#include "core/runtime/Json.h"
#include "work_orders/api/RouteDraftState.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvane {

struct RouteLegSummary {
    std::optional<double> distanceMeters;
    std::optional<qint64> drivingSeconds;
    std::optional<double> tollEuro;
    std::optional<QMap<QString, double>> tollsByCountry;
    // 1-based positions in the full row list.
    int fromStop = 0;
    int toStop = 0;
    QString fromName;
    QString toName;
    std::optional<QList<Json>> accessWarnings;
};

struct PlannedRouteBreakdown {
    QList<RouteLegSummary> legs;
    std::optional<double> totalDistanceMeters;
    std::optional<qint64> totalDrivingSeconds;
    std::optional<double> totalTollEuro;
    // Upper-cased, trimmed country codes, sorted.
    QMap<QString, double> countryTotals;
    bool breakdownIncomplete = false;
    int accessWarningCount = 0;
};

// A row the route runs through: it has a type, an address, a place or valid coordinates.
bool isRoutableRow(const ActivityFormRow& row);
PlannedRouteBreakdown buildPlannedRouteBreakdown(const RouteDraftState& draft);

} // namespace quorvane
