#include "domain/catalogue/GpsRecords.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::GpsAccount)
QUORVANE_RECORD_INSTANTIATE(quorvane::GpsFolder)
QUORVANE_RECORD_INSTANTIATE(quorvane::TruckFolderAssignment)
QUORVANE_RECORD_INSTANTIATE(quorvane::GeofenceAlertSettings)
QUORVANE_RECORD_INSTANTIATE(quorvane::Geofence)
QUORVANE_RECORD_INSTANTIATE(quorvane::SharedTrackingSession)
