#include "gps/live/GpsDashboardDeepLinks.h"

#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsShownVehicles.h"

namespace quorvane {

GpsDashboardDeepLinks::GpsDashboardDeepLinks(GpsDashboardRouteArguments arguments) : m_arguments(std::move(arguments)) {}

GpsDashboardDeepLinks::Steps GpsDashboardDeepLinks::next(const GpsLiveState& live, const QHash<QString, QString>& linkedTruckIds,
    bool sourcesLoaded)
{
    Steps steps;
    // A geofence of the route (a notification's), once the first load is done.
    if (m_arguments.geofenceId && !m_geofenceFocusDone && live.initialLoadDone) {
        m_geofenceFocusDone = true;
        steps.focusGeofenceId = m_arguments.geofenceId;
    }
    std::optional<QString> wantedKey = m_arguments.vehicleKey;
    if (m_arguments.truckId) {
        const std::optional<QString> linked = gpsLinkedVehicleKeyOfTruck(linkedTruckIds, *m_arguments.truckId);
        if (linked)
            wantedKey = linked;
        // A notified truck without a live linked vehicle, once every source has answered and the
        // refresh has ended: said once.
        if (!linked && !m_notifiedVehicleHandled && live.initialLoadDone && !live.isRefreshing && live.lastUpdated && sourcesLoaded) {
            m_notifiedVehicleHandled = true;
            steps.notifiedVehicleMissing = true;
        }
    }
    if (m_vehicleFocusDone || !wantedKey || wantedKey->isEmpty() || !live.initialLoadDone || live.vehicles.isEmpty())
        return steps;
    // A key not among the live vehicles is passed over.
    if (const std::optional<GpsVehicle> wanted = findGpsVehicleByKey(live.vehicles, wantedKey)) {
        m_vehicleFocusDone = true;
        steps.selectVehicleKey = gpsVehicleKey(*wanted);
    }
    return steps;
}

} // namespace quorvane
