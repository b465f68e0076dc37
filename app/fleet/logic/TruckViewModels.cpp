/*
 * Turns a truck, its GPS facts and its service items into the record the fleet screens show.
 * truckViewModelsByTruck joins fleet rows with maintenance summaries by truck id and calls
 * buildTruckViewModel for each row, which starts from fallbackTruckViewModel and adds the GPS and
 * maintenance fields. truckViewModelFor reads from such a map and builds a record without
 * maintenance data when the vehicle has no entry. The functions share no state.
 */
#include "fleet/logic/TruckViewModels.h"

#include <QStringList>

#include <cmath>

namespace quorvane {

namespace {

// Zero counts as a reading; NaN, infinity and negative values do not.
bool usable(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value >= 0;
}

QString typeTitle(MaintenanceType type)
{
    switch (type) {
    case MaintenanceType::service:
        return QStringLiteral("Service");
    case MaintenanceType::oilChange:
        return QStringLiteral("Oil Change");
    case MaintenanceType::tireRotation:
        return QStringLiteral("Tire Rotation");
    case MaintenanceType::brakeInspection:
        return QStringLiteral("Brake Inspection");
    case MaintenanceType::airFilter:
        return QStringLiteral("Air Filter");
    case MaintenanceType::fuelFilter:
        return QStringLiteral("Fuel Filter");
    case MaintenanceType::transmissionService:
        return QStringLiteral("Transmission Service");
    case MaintenanceType::coolantFlush:
        return QStringLiteral("Coolant Flush");
    case MaintenanceType::fullService:
        return QStringLiteral("Full Service");
    case MaintenanceType::custom:
        return QStringLiteral("Custom");
    }
    // Reached only by a value outside the enumerators; without a default label compilers can warn
    // about a new one left out above.
    return QStringLiteral("Custom");
}

QString wholeKm(double km)
{
    // Rounds halves away from zero: 1250.5 gives "1251".
    return QString::number(std::llround(km));
}

} // namespace

std::optional<double> currentOdometerKm(const Truck& truck, std::optional<double> gpsOdometerKm)
{
    // The order is the priority. With a GPS value of -1, no last_odometer and a mileage of 90500
    // the answer is 90500.
    for (const std::optional<double>& candidate : {gpsOdometerKm, truck.lastOdometer, truck.mileage}) {
        if (usable(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool itemHasMaintenanceData(const ServiceDueItem& item)
{
    // A date-based item needs no reading; one counted in kilometres has data only when the current
    // odometer is known.
    return !item.isKmBased || item.hasCurrentKm;
}

MaintenanceWarning maintenanceWarningFor(const ServiceDueItem& item)
{
    QStringList pieces;
    // A km-based item without a reading gives no distance piece; without days as well the
    // description stays empty.
    if (item.isKmBased && item.hasCurrentKm) {
        pieces.append(item.remainingKm < 0 ? QStringLiteral("Overdue by ") + wholeKm(-item.remainingKm) + QStringLiteral(" km")
                                           : QStringLiteral("Due in ") + wholeKm(item.remainingKm) + QStringLiteral(" km"));
    }
    if (item.daysRemaining) {
        // The sign goes into the wording, not the number: 1250.6 km remaining and -3 days give
        // "Due in 1251 km · 3 days overdue".
        const qint64 days = *item.daysRemaining;
        pieces.append(days < 0 ? QString::number(-days) + QStringLiteral(" days overdue") : QString::number(days) + QStringLiteral(" days"));
    }
    MaintenanceWarning warning;
    warning.title = item.customTypeName && !item.customTypeName->isEmpty() ? *item.customTypeName : typeTitle(item.maintenanceType);
    warning.status = item.level == MaintenanceAlertLevel::overdue || item.level == MaintenanceAlertLevel::due ? MaintenanceStatus::alert
                                                                                                          : MaintenanceStatus::normal;
    warning.description = pieces.join(QStringLiteral(" · "));
    return warning;
}

TruckViewModel buildTruckViewModel(const Truck& truck, const FleetGpsFacts& gps, const QList<ServiceDueItem>& items)
{
    // The base fields come from the fallback, so both ways of building a record agree on operator
    // and mileage.
    TruckViewModel model = fallbackTruckViewModel(truck, gps.odometerKm);
    model.hasGpsMatch = gps.hasMatch;
    model.hasGpsLink = gps.persistedLink;
    model.gpsSampleAt = gps.sampleAt;
    model.hasMaintenanceData = std::any_of(items.begin(), items.end(), itemHasMaintenanceData);
    // Only the first full service item sets the next due values; later ones still get their
    // warning below.
    for (const ServiceDueItem& item : items) {
        if (item.maintenanceType == MaintenanceType::fullService) {
            model.nextFullServiceDueKm = item.dueKm;
            // The due date has no time of day, so it is taken as midnight UTC, the same instant in
            // every time zone.
            if (item.dueDate)
                model.nextFullServiceDueDate = Instant::fromDateTime(QDateTime(*item.dueDate, QTime(0, 0), Qt::UTC));
            break;
        }
    }
    for (const ServiceDueItem& item : items)
        model.warnings.append(maintenanceWarningFor(item));
    return model;
}

TruckViewModel fallbackTruckViewModel(const Truck& truck, std::optional<double> knownOdometerKm)
{
    TruckViewModel model;
    model.truck = truck;
    model.operatorName = truck.workerName.value_or(QStringLiteral("Unassigned"));
    const std::optional<double> odometer = currentOdometerKm(truck, knownOdometerKm);
    // Zero stands in for an unknown odometer; hasMileage tells it from a real zero.
    model.mileage = odometer.value_or(0);
    model.hasMileage = odometer.has_value();
    model.hasGpsMatch = false;
    model.hasGpsLink = false;
    model.hasMaintenanceData = false;
    return model;
}

FleetGpsFacts gpsFactsOfRow(const FleetVehicleRow& row)
{
    FleetGpsFacts facts;
    facts.hasMatch = row.gpsVehicle.has_value();
    facts.persistedLink = row.linkSource == FleetGpsLinkSource::persisted;
    if (row.gpsVehicle) {
        facts.sampleAt = row.gpsVehicle->lastReportAt;
        facts.odometerKm = row.gpsVehicle->odometerKm;
    }
    return facts;
}

QHash<QString, TruckViewModel> truckViewModelsByTruck(const QList<FleetVehicleRow>& rows,
    const QList<ServiceDueSummary>& maintenanceRows)
{
    // Holds pointers into maintenanceRows, not copies, so that list must stay unchanged until the
    // models are built. For a repeated truck id the last summary wins.
    QHash<QString, const QList<ServiceDueItem>*> items;
    for (const ServiceDueSummary& summary : maintenanceRows)
        items.insert(summary.truck.id, &summary.items);
    QHash<QString, TruckViewModel> models;
    models.reserve(rows.size());
    for (const FleetVehicleRow& row : rows) {
        // Null for a vehicle without a summary, which is then built with an empty item list.
        const QList<ServiceDueItem>* ofTruck = items.value(row.truck.id);
        models.insert(row.truck.id, buildTruckViewModel(row.truck, gpsFactsOfRow(row), ofTruck ? *ofTruck : QList<ServiceDueItem>()));
    }
    return models;
}

TruckViewModel truckViewModelFor(const QHash<QString, TruckViewModel>* models, const Truck& truck,
    const FleetVehicleRow* row)
{
    if (models) {
        const auto found = models->constFind(truck.id);
        if (found != models->constEnd())
            return *found;
    }
    // On this path hasMaintenanceData stays false and no warnings are added, even when the row
    // supplies GPS facts.
    TruckViewModel model = fallbackTruckViewModel(truck, row ? row->currentOdometerKm() : std::nullopt);
    if (row) {
        const FleetGpsFacts gps = gpsFactsOfRow(*row);
        model.hasGpsMatch = gps.hasMatch;
        model.hasGpsLink = gps.persistedLink;
        model.gpsSampleAt = gps.sampleAt;
    }
    return model;
}

} // namespace quorvane
