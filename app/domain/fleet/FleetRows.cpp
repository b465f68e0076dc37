/*
 * Classifies vehicles, names the encrypted columns and compiles the JSON mappings that the header
 * only declares extern.
 */
#include "domain/fleet/FleetRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

// Compared after lower-casing, so "Trailer" gives trailer, while an absent or unknown type such as
// "van" gives truck.
VehicleTypeEnum truckKind(const Truck& truck)
{
    return truck.vehicleType && truck.vehicleType->toLower() == u"trailer" ? VehicleTypeEnum::trailer
                                                                            : VehicleTypeEnum::truck;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const EncryptedFieldSchema& truckEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"make", "model", "vin", "engine_number"});
    return schema;
}

const EncryptedFieldSchema& vehicleHistoryEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"description", "notes", "counterpart_name"});
    return schema;
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Truck)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::MaintenanceRecord)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::MaintenanceSchedule)
