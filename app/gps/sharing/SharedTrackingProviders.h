#pragma once

// The account container's tracking links: the repository over the one backend client and the
// one position publisher, which the live vehicles feed (the GPS module registers it as their
// listener).

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "gps/sharing/SharedTrackingSessions.h"
#include "work_orders/api/ShareLocationContext.h"

#include <QUrl>

#include <memory>

namespace quorvane {

extern const Provider<std::shared_ptr<BackendSharedTrackingRepository>> sharedTrackingRepositoryProvider;
extern const Provider<std::shared_ptr<SharedTrackingPublisher>> sharedTrackingPublisherProvider;
extern const Provider<SharedTrackingSessionsController> sharedTrackingSessionsControllerProvider;

// The vehicle's running work orders for the share dialog: the best match, then the others; none
// without any.
extern const FutureProviderFamily<std::optional<VehicleWorkOrderMatch>, GpsVehicle> gpsVehicleWorkOrderMatchProvider;

// Where the public tracking page answers; by default the backend's own "/track".
struct SharedTrackingPageSettings {
    QUrl pageAddress;
};
extern const Provider<SharedTrackingPageSettings> sharedTrackingPageSettingsProvider;

} // namespace quorvane
