/*
 * Defines the default service settings and the HERE client built from them.
 */
#include "routing/api/RoutingServiceSettings.h"

#include "routing/clients/HereRoutingClient.h"

namespace quorvane {

// Without an override the hosts are the header's defaults and the keys are empty; the client below
// gets them unchecked.
const Provider<RoutingServiceSettings> routingServiceSettingsProvider{
    "routingServiceSettings", [](Ref&) { return RoutingServiceSettings{}; }};

const Provider<HereRoutingClient> hereRoutingClientProvider{"hereRoutingClient", [](Ref& ref) {
    const RoutingServiceSettings& settings = ref.watch(routingServiceSettingsProvider);
    return std::make_unique<HereRoutingClient>(nullptr, ref.clock(), settings.hereHost, settings.hereKey);
}};

} // namespace quorvane
