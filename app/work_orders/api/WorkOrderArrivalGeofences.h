#pragma once

// The arrival geofences of work orders, offered by the GPS area: after a save the circles around
// the chosen stops are built anew (in one backend transaction, so that two saves at once leave
// one set and a failure leaves the set before), and they are switched off with their stops or
// their work order. Optional: without it a work order has no arrival geofences.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct ArrivalGeofenceSyncResult {
    // The geofences were switched off and none built: the truck has no active GPS link.
    bool removedForMissingGpsLink = false;
    // The number of arrival geofences built.
    int built = 0;
};

class WorkOrderArrivalGeofences {
public:
    virtual ~WorkOrderArrivalGeofences() = default;
    // Switches off the work order's arrival geofences and, when its settings ask for them, it is
    // neither completed nor cancelled and its truck has an active GPS link, builds one circle per
    // chosen stop. Backend failures reach the caller; nothing is then changed.
    virtual QCoro::Task<ArrivalGeofenceSyncResult> syncArrivalGeofences(Trip trip) = 0;
    // Switches off every arrival geofence of the work order; the number of links switched off.
    virtual QCoro::Task<int> deactivateTripGeofences(QString tripId) = 0;
    // Switches off the arrival geofences of the stops of kind loading, unloading or midpoint, stop
    // by stop, then the rest of the work order's.
    virtual QCoro::Task<void> releaseStopGeofences(QString tripId, QList<TripActivity> stops) = 0;
    // Whether the truck has an active link to a GPS provider's vehicle.
    virtual QCoro::Task<bool> hasActiveTruckProviderLink(QString truckId) = 0;
};

inline const OptionalPoint<WorkOrderArrivalGeofences> workOrderArrivalGeofencesPoint{"workOrderArrivalGeofences",
    ProviderScope::account};

} // namespace quorvane
