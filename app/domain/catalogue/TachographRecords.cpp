/*
 * Holds the one instantiation of the tachograph record code, which the header declares extern.
 */
#include "domain/catalogue/TachographRecords.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::TachoActivity)
QUORVANE_RECORD_INSTANTIATE(quorvane::TachoDailyRecord)
QUORVANE_RECORD_INSTANTIATE(quorvane::TachoVehicleUsage)
QUORVANE_RECORD_INSTANTIATE(quorvane::TachoDriver)
QUORVANE_RECORD_INSTANTIATE(quorvane::TachoFile)
