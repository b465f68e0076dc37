#pragma once

// What the fleet maintenance alerts card says about the fleet's service-due summaries: totals by
// urgency and one entry per truck that has something coming up, due or overdue.

#include "core/runtime/TextPair.h"
#include "domain/fleet/ServiceDue.h"

#include <QList>
#include <QString>

namespace quorvane {

struct FleetAlertItemRow {
    MaintenanceAlertLevel level = MaintenanceAlertLevel::normal;
    QString name;
    QString distance;
};

struct FleetAlertTruckCard {
    Truck truck;
    MaintenanceAlertLevel level = MaintenanceAlertLevel::normal;
    QString chip;
    // The first three items that are not normal.
    QList<FleetAlertItemRow> items;
    // "+n more" when more than three items are not normal, else empty.
    QString more;
};

struct FleetAlertTotal {
    MaintenanceAlertLevel level = MaintenanceAlertLevel::normal; // normal: the trucks without issues
    QString text;
};

struct FleetMaintenanceAlerts {
    enum class State { noTrucks, allOk, issues };
    State state = State::noTrucks;
    // allOk: the line under "All trucks OK".
    QString okLine;
    // issues: the chips above zero, in the order overdue, due, upcoming, OK.
    QList<FleetAlertTotal> totals;
    QList<FleetAlertTruckCard> cards;
};

// The summaries in the order given (most urgent first); a truck whose three counts are all 0 has
// no issues.
FleetMaintenanceAlerts fleetMaintenanceAlerts(const QList<ServiceDueSummary>& summaries, Language language);

// "1234 km left" or, below 0, "1234 km overdue": whole kilometres, no grouping.
QString fleetAlertDistanceText(double remainingKm, Language language);

} // namespace quorvane
