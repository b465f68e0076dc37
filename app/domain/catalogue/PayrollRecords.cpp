/*
 * Holds the one instantiation of the record code that the header declares extern.
 */
#include "domain/catalogue/PayrollRecords.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::PayrollPeriod)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripBonus)
