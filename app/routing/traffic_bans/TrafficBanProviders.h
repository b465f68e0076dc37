#pragma once

// The calendar, the company's running truck work orders and their traffic-ban alerts, for the
// traffic-ban page, the transport hub's outlook and the notification bell.

#include "core/runtime/FutureProvider.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"

namespace quorvane {

// Dropped when nobody listens; invalidate to load again.
extern const FutureProvider<TrafficBanCalendar> trafficBanCalendarProvider;
// Status active or in progress with a truck. Reloaded by any reset of the work-order caches and
// any change of a work order; kept 120 s after it was built even without listeners.
extern const FutureProvider<QList<Trip>> trafficBanActiveWorkOrdersProvider;
// Recomputed when the calendar, the work orders or the alert countries change.
extern const FutureProvider<QList<TripTrafficBanAlert>> trafficBanTripAlertsProvider;
// The public site of the calendar's source, opened in the system browser; a deployment setting
// that the start-up overrides (none: the open buttons report that the link cannot be opened).
extern const Provider<QUrl> trafficBanSiteProvider;

} // namespace quorvane
