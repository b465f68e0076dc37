#pragma once

// The GPS dashboard's deep links, each run once for the route it was opened with: the geofence a
// notification named, and the vehicle the route names (its key, or the notified truck's linked
// vehicle); a notified truck without a live linked vehicle is said to be missing, once every
// source has answered.

#include "domain/common/RouteArguments.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quorvane {

struct GpsLiveState;

class GpsDashboardDeepLinks {
public:
    explicit GpsDashboardDeepLinks(GpsDashboardRouteArguments arguments);

    // What the screen does now; each step comes once.
    struct Steps {
        std::optional<QString> focusGeofenceId;
        // The live vehicle's own key.
        std::optional<QString> selectVehicleKey;
        bool notifiedVehicleMissing = false;
    };
    // `linkedTruckIds`: the live vehicles' keys to the trucks their stored links name;
    // `sourcesLoaded`: the fleet's trucks, the stored links and the geofence accounts have answered.
    Steps next(const GpsLiveState& live, const QHash<QString, QString>& linkedTruckIds, bool sourcesLoaded);

private:
    GpsDashboardRouteArguments m_arguments;
    bool m_geofenceFocusDone = false;
    bool m_vehicleFocusDone = false;
    bool m_notifiedVehicleHandled = false;
};

} // namespace quorvane
