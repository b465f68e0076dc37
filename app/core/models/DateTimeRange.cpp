/*
 * Holds the one compiled copy of the DateTimeRange record's operations.
 */
#include "core/models/DateTimeRange.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::DateTimeRange)
