#pragma once

// What other areas meet of the GPS area's live picture: the listener that every published live
// vehicle list is handed to (the shared tracking publishes positions through it). None registered:
// nothing is handed on.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>

namespace quorvane {

class GpsVehiclesLoadedListener {
public:
    virtual ~GpsVehiclesLoadedListener() = default;
    // Every vehicle's address is already its offline place label where one was found.
    virtual void vehiclesLoaded(const QList<GpsVehicle>& vehicles) = 0;
};

inline const OptionalPoint<GpsVehiclesLoadedListener> gpsVehiclesLoadedPoint{"gpsVehiclesLoaded", ProviderScope::account};

} // namespace quorvane
