#pragma once

#include "eta/EtaPlan.h"
#include "eta/EtaStopFields.h"
#include "gps/GpsProviderAccounts.h"
#include "gps/GpsProviderVehicles.h"

#include <QString>

#include <optional>

namespace quorvane::backend::eta {

struct VehiclePosition
{
    Point point;
    std::optional<DrivingCounters> counters;
    std::optional<qint64> atMs;
    bool stationary = false;
};

// The vehicle's position at RangeGPS, with its driver's counters when reported.
std::optional<VehiclePosition> rangeGpsPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts);

// Another provider's last position of the vehicle, from the login's one positions request, with
// the first reporting driver's counters; none when it reports none (Eurowag reports no positions).
std::optional<VehiclePosition> providerPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts);

} // namespace quorvane::backend::eta
