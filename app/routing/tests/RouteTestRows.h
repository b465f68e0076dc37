#pragma once

// Editor rows for the route tests: a stop at a position with its appointment `hour` hours after
// a fixed local midnight.

#include "work_orders/api/RouteDraft.h"

namespace quorvane::testing {

inline ActivityFormRow routeRow(const char* id, double lat, double lng, int hour)
{
    ActivityFormRow r;
    r.stopId = QString::fromLatin1(id);
    r.location = LatLng{lat, lng};
    r.dateTime = Instant::fromLocalMicros((1766131200LL + hour * 3600LL) * 1000000);
    return r;
}

} // namespace quorvane::testing
