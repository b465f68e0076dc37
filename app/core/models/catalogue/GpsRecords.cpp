/*
 * Instantiates once the equality, hash and text form of the GPS records, so that including files
 * need not.
 */
#include "core/models/catalogue/GpsRecords.h"

QUORVANE_CATALOGUE_INSTANTIATE(quorvane::GpsAccount)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::GpsFolder)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TruckFolderAssignment)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::GeofenceAlertSettings)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::Geofence)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::SharedTrackingSession)
