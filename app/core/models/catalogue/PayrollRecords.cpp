/*
 * Instantiates the payroll records' equality, hash and text form once.
 */
#include "core/models/catalogue/PayrollRecords.h"

QUORVANE_CATALOGUE_INSTANTIATE(quorvane::PayrollPeriod)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TripBonus)
