/*
 * Instantiates once the equality, hash and text form of the tachograph records listed below.
 */
#include "core/models/catalogue/TachographRecords.h"

QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TachoActivity)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TachoDailyRecord)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TachoVehicleUsage)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TachoDriver)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TachoFile)
