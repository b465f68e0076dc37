#pragma once

// How the work-order area finds the work order a live GPS vehicle drives, offered by the GPS area:
// among the company's active work orders, those of the vehicle's identity, else of its fleet
// truck, else of its plates, the one in progress with the earliest next stop first. Optional:
// without it the vehicle's plates choose.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One vehicle's choice, prepared with what it reads.
class GpsVehicleTripChoice {
public:
    virtual ~GpsVehicleTripChoice() = default;
    virtual QCoro::Task<std::optional<Trip>> choose(QList<Trip> activeTrips) = 0;
};

class GpsVehicleActiveTrips {
public:
    virtual ~GpsVehicleActiveTrips() = default;
    // Watches through `ref` (the reading provider's, before its first wait) what the choice of
    // `vehicle` comes from.
    virtual std::unique_ptr<GpsVehicleTripChoice> prepare(Ref& ref, const GpsVehicle& vehicle) const = 0;
};

inline const OptionalPoint<GpsVehicleActiveTrips> gpsVehicleActiveTripsPoint{"gpsVehicleActiveTrips", ProviderScope::account};

} // namespace quorvane
