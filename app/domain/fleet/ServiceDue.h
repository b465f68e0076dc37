#pragma once

// Service-due alerts: for every vehicle, the services its maintenance schedules ask for, when
// they fall due by kilometres and by date, and how urgent each is.

#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct ServiceDueItem {
    QUORVANE_RECORD(ServiceDueItem,
        (MaintenanceType) maintenanceType,
        (std::optional<QString>) customTypeName,
        (bool) hasCurrentKm,
        (bool) isKmBased,
        (double) dueKm,
        (std::optional<QDate>) dueDate,
        (double) remainingKm,
        (std::optional<qint64>) daysRemaining,
        (MaintenanceAlertLevel) level)
};

struct ServiceDueSummary {
    QUORVANE_RECORD(ServiceDueSummary,
        (Truck) truck,
        (QList<ServiceDueItem>) items,
        (MaintenanceAlertLevel) level,
        (qint64) overdueCount,
        (qint64) dueCount,
        (qint64) upcomingCount)
};

// The active schedules and the records of a set of vehicles.
struct MaintenanceBundle {
    QList<MaintenanceSchedule> schedules;
    QList<MaintenanceRecord> records;
};

// The items of one vehicle, normal first, then by remaining kilometres. `today` is the local
// calendar day the due dates are counted from.
QList<ServiceDueItem> serviceDueItems(const Truck& truck, const QList<MaintenanceSchedule>& schedules,
    const QList<MaintenanceRecord>& records, std::optional<double> givenOdometer, const QDate& today);

// One summary per vehicle, the most urgent first (level, then overdue plus due items).
QList<ServiceDueSummary> buildFleetMaintenanceRows(const QList<Truck>& trucks, const MaintenanceBundle& bundle,
    const QHash<QString, double>* odometerByTruckId, const QDate& today);

// Sorts summaries by urgency as buildFleetMaintenanceRows does.
void sortByUrgency(QList<ServiceDueSummary>& summaries);

} // namespace quorvane
