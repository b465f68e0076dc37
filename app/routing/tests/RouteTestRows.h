#pragma once

// Editor rows for the route tests: a stop at a position with its appointment `hour` hours after
// a fixed local midnight, and a stop whose address (its id too) was found at a position, so that a
// route can be calculated over it.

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

inline ActivityFormRow resolvedStop(const char* address, ActivityType type, double lat, double lng)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(address);
    row.activity = type;
    row.address = QString::fromLatin1(address);
    row.location = LatLng{lat, lng};
    row.addressResolutionState = ActivityAddressResolutionState::resolved;
    return row;
}

} // namespace quorvane::testing
