#pragma once

// The backend rows of trucks and of maintenance schedules and records, read and written with
// records::fromJson and records::toJson (core/models/RecordJson.h), their mappings compiled once in
// FleetRows.cpp.
//
// - A truck's integer columns keep the whole part of a real (2019.0 and 2019.7 read as 2019). An
//   `emission_class` or `axle_count` that is not a stored value fails with std::invalid_argument
//   "`v` is not one of the supported values: ...".
// - A maintenance record's unknown `maintenance_type` reads as custom; a missing one fails with
//   std::invalid_argument "A value must be provided. Supported values: ...". `currency` defaults
//   to "EUR".
// - A maintenance schedule's `reminders_enabled` defaults to false, `is_active` to true.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"

namespace quorvane {

// trailer when `vehicleType` is "trailer" in any letter case, truck otherwise.
VehicleTypeEnum truckKind(const Truck& truck);
inline bool isTruck(const Truck& truck)
{
    return truckKind(truck) == VehicleTypeEnum::truck;
}

// The encrypted columns of a vehicle row and of a vehicle's history entry.
const EncryptedFieldSchema& truckEncryptedFieldSchema();
const EncryptedFieldSchema& vehicleHistoryEncryptedFieldSchema();

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::Truck)
QUORVANE_RECORD_JSON_EXTERN(quorvane::MaintenanceRecord)
QUORVANE_RECORD_JSON_EXTERN(quorvane::MaintenanceSchedule)
