#pragma once

// The display record of one vehicle on the fleet screens, and the one-line warning of each of its
// maintenance items.

#include "core/data/ServiceDue.h"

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

} // namespace quorvane
