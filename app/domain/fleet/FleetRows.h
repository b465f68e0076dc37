#pragma once

// The backend rows of trucks and of maintenance schedules and records.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"

namespace quorvane {

// Numbers of integer fields are truncated (2019.0 and 2019.7 read as 2019). An `emission_class`
// or `axle_count` that is not a stored value fails with std::invalid_argument "`v` is not one of
// the supported values: ...".
Truck truckFromRow(const Json& row);

// trailer when `vehicleType` is "trailer" in any letter case, truck otherwise.
VehicleTypeEnum truckKind(const Truck& truck);
inline bool isTruck(const Truck& truck)
{
    return truckKind(truck) == VehicleTypeEnum::truck;
}

// An unknown `maintenance_type` reads as custom; a missing one fails with std::invalid_argument
// "A value must be provided. Supported values: ...". `currency` defaults to "EUR".
MaintenanceRecord maintenanceRecordFromRow(const Json& row);
Json maintenanceRecordToRow(const MaintenanceRecord& record);
// `reminders_enabled` defaults to false, `is_active` to true.
MaintenanceSchedule maintenanceScheduleFromRow(const Json& row);
Json maintenanceScheduleToRow(const MaintenanceSchedule& schedule);

// The encrypted columns of a vehicle row and of a vehicle's history entry.
const EncryptedFieldSchema& truckEncryptedFieldSchema();
const EncryptedFieldSchema& vehicleHistoryEncryptedFieldSchema();

} // namespace quorvane
