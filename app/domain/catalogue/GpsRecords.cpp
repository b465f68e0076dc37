#include "domain/catalogue/GpsRecords.h"

#include "core/models/RecordJson.h"

namespace quorvane {

void SharedTrackingSession::jsonNotAnObject(const nlohmann::ordered_json&)
{
    throw records::RecordJsonException("", "a tracking link row is an object");
}

} // namespace quorvane

QUORVANE_RECORD_INSTANTIATE(quorvane::GpsAccount)
QUORVANE_RECORD_INSTANTIATE(quorvane::GpsFolder)
QUORVANE_RECORD_INSTANTIATE(quorvane::TruckFolderAssignment)
QUORVANE_RECORD_INSTANTIATE(quorvane::GeofenceAlertSettings)
QUORVANE_RECORD_INSTANTIATE(quorvane::Geofence)
QUORVANE_RECORD_INSTANTIATE(quorvane::SharedTrackingSession)
