#pragma once

// The display record of one vehicle on the fleet screens, and the one-line warning of each of its
// maintenance items.

#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetVehicleRows.h"

#include <QHash>

#include <optional>

namespace quorvane {

// What is known of a vehicle's GPS link; nothing until the GPS subsystem resolves links.
struct FleetGpsFacts {
    bool hasMatch = false;
    bool persistedLink = false;
    std::optional<Instant> sampleAt;
    std::optional<double> odometerKm;
};

// The first of the GPS odometer, `last_odometer` and `mileage` that is finite and not negative.
std::optional<double> currentOdometerKm(const Truck& truck, std::optional<double> gpsOdometerKm);

bool itemHasMaintenanceData(const ServiceDueItem& item);
// English in both languages: "Overdue by 320 km · 5 days", titled by the custom name or the type.
MaintenanceWarning maintenanceWarningFor(const ServiceDueItem& item);
TruckViewModel buildTruckViewModel(const Truck& truck, const FleetGpsFacts& gps, const QList<ServiceDueItem>& items);
TruckViewModel fallbackTruckViewModel(const Truck& truck, std::optional<double> knownOdometerKm);

// What a fleet row tells of its GPS link: a matched vehicle, a saved link, the last sample and
// the odometer.
FleetGpsFacts gpsFactsOfRow(const FleetVehicleRow& row);
// One view model per vehicle row, with the row's GPS facts and the vehicle's maintenance items
// (none for a vehicle without maintenance row).
QHash<QString, TruckViewModel> truckViewModelsByTruck(const QList<FleetVehicleRow>& rows,
    const QList<ServiceDueSummary>& maintenanceRows);
// The vehicle's entry of `models`; without one (the maintenance rows still load or failed, or the
// vehicle has no row) the fallback with the row's odometer and GPS facts.
TruckViewModel truckViewModelFor(const QHash<QString, TruckViewModel>* models, const Truck& truck,
    const FleetVehicleRow* row);

} // namespace quorvane
