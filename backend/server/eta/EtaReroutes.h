#pragma once

#include "eta/EtaRefresh.h"
#include "eta/LiveRoute.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace quorvane::backend::eta {

// A live reroute from the company's routing provider: the route's line from the truck to the
// target for the truck's profile. Throws when the provider fails or answers without a line.
Polyline rerouteLine(const QString &provider, const RerouteProfile &profile, GeoPoint destination, GeoPoint origin,
                     const EtaSettings &settings);

// The truck's dimensions and weights as the trip's row reads them from the fleet.
RerouteTruck rerouteTruckOf(const nlohmann::json &truck);

} // namespace quorvane::backend::eta
