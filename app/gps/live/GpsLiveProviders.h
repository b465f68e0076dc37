#pragma once

// The GPS area's registry and live controller in the account's container: both end with the
// account (a sign-out or another company), their store refusing from that moment on.

#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

class GpsAccountRegistry;
class GpsLiveController;

// The registry of the signed-in user and company over the settings' provider hosts, the local
// preferences, the secure storage and the offline place labels.
std::shared_ptr<GpsAccountRegistry> makeGpsAccountRegistry(Ref& ref);

// Created when first read (the GPS screens read it); follows the application's foreground state.
extern const Provider<GpsLiveController> gpsLiveControllerProvider;

} // namespace quorvane
