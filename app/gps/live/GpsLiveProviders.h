#pragma once

// The GPS area's registry and live controller in the account's container: both end with the
// account (a sign-out or another company), their store refusing from that moment on.

#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

class GpsAccountRegistry;
class GpsLiveController;
struct GpsLiveState;

// The registry of the signed-in user and company over the settings' provider hosts, the local
// preferences, the secure storage and the offline place labels.
std::shared_ptr<GpsAccountRegistry> makeGpsAccountRegistry(Ref& ref);

// Created when first read (the GPS screens read it); follows the application's foreground state.
extern const Provider<GpsLiveController> gpsLiveControllerProvider;

// The controller's current live picture (its last data, empty while loading or failed), set anew
// after every change, for the providers that are rebuilt from the live vehicles. Empty when the
// account's registry is not the GPS area's (a container without the GPS module).
extern const Provider<GpsLiveState> gpsLiveStateProvider;

} // namespace quorvane
