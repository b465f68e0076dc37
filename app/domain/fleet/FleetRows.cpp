#include "domain/fleet/FleetRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

Truck truckFromRow(const Json& row)
{
    return records::fromJson<Truck>(row);
}

VehicleTypeEnum truckKind(const Truck& truck)
{
    return truck.vehicleType && truck.vehicleType->toLower() == u"trailer" ? VehicleTypeEnum::trailer
                                                                            : VehicleTypeEnum::truck;
}

MaintenanceRecord maintenanceRecordFromRow(const Json& row)
{
    return records::fromJson<MaintenanceRecord>(row);
}

Json maintenanceRecordToRow(const MaintenanceRecord& record)
{
    return records::toJson(record);
}

MaintenanceSchedule maintenanceScheduleFromRow(const Json& row)
{
    return records::fromJson<MaintenanceSchedule>(row);
}

Json maintenanceScheduleToRow(const MaintenanceSchedule& schedule)
{
    return records::toJson(schedule);
}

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
