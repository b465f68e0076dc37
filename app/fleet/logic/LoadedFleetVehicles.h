#pragma once

// The vehicles of the live list as the fleet providers read them, shared by
// FleetVehicleProviders.cpp and FleetMaintenanceAndDocumentProviders.cpp.

#include "domain/fleet/FleetLiveLists.h"

namespace quorvane {

namespace fleet_providers_detail {
// The vehicles of fleetTrucksStreamProvider, watched: empty while it loads or after it failed.
inline QList<Truck> loadedVehicles(Ref& ref)
{
    const AsyncValue<QList<Truck>>& state = ref.watch(fleetTrucksStreamProvider);
    const QList<Truck>* vehicles = state.valueOrNull();
    return vehicles ? *vehicles : QList<Truck>();
}
} // namespace fleet_providers_detail

} // namespace quorvane
