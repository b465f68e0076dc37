#include "partners/places/StopResolution.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::PendingStopValidation)
