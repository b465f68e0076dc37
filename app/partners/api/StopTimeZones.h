#pragma once

// The time-zone look-up of stop positions (the backend's "resolve-stop-timezones"), for the route
// features that fill the editor rows' zones.

#include "partners/api/StopTimeZoneService.h"
