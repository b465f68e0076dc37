#pragma once

// The GPS area confirms a work order's stop arrivals from its trucks' history before a driven
// route is fetched for a window it has to derive from them. Optional: without it the route is
// fetched for the arrivals the work order already has.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripRouteArrivals {
public:
    virtual ~TripRouteArrivals() = default;
    // The work order with the arrivals its GPS history shows written, or as given when nothing
    // changed; backend and provider failures reach the caller.
    virtual QCoro::Task<Trip> syncTripArrivalsFromGps(Trip trip) = 0;
};

inline const OptionalPoint<TripRouteArrivals> tripRouteArrivalsPoint{"tripRouteArrivals", ProviderScope::account};

} // namespace quorvane
