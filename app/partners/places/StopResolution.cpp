/*
 * Instantiates the record support for PendingStopValidation in this one source.
 */
#include "partners/api/StopResolution.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::PendingStopValidation)
