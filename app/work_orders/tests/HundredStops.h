#pragma once

// The route of the editor benchmarks: 100 located stops, a loading one first, each with its leg.

#include "work_orders/api/RouteDraftController.h"

namespace quorvane::testing {

inline QList<ActivityFormRow> hundredStops()
{
    QList<ActivityFormRow> rows;
    for (int i = 0; i < 100; ++i) {
        ActivityFormRow r;
        r.stopId = newStopId();
        r.activity = i == 0 ? ActivityType::loading : ActivityType::unloading;
        r.companyName = u"Company %1"_qs.arg(i);
        r.address = u"Stop %1, Sofia"_qs.arg(i);
        r.location = LatLng{42.0 + i * 0.01, 23.0};
        r.addressResolutionState = ActivityAddressResolutionState::resolved;
        r.timeZone = u"Europe/Sofia"_qs;
        r.distanceToNext = 1000;
        r.routePointsToNext = QList<QList<double>>{{42.0, 23.0}, {42.01, 23.0}};
        rows.append(r);
    }
    return rows;
}

} // namespace quorvane::testing
