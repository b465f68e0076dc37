/*
 * Builds the routing settings from environment variables and hands the HERE host and key to the
 * HERE client, which gets them as arguments and not from the environment in this code.
 */
#include "routing/api/RoutingServiceSettings.h"
#include "core/runtime/EnvironmentSettings.h"

#include "routing/clients/HereRoutingClient.h"

namespace quorvane {

const Provider<RoutingServiceSettings> routingServiceSettingsProvider{
    "routingServiceSettings", [](Ref&) {
        RoutingServiceSettings settings;
        // A host is replaced only when its variable yields a URL; otherwise the value that
        // RoutingServiceSettings starts with stays. Keys are assigned unconditionally.
        if (std::optional<QUrl> host = environmentUrl("QUORVANE_PTV_HOST"))
            settings.ptvHost = *host;
        settings.ptvKey = environmentText("QUORVANE_PTV_KEY");
        if (std::optional<QUrl> host = environmentUrl("QUORVANE_TOMTOM_HOST"))
            settings.tomTomHost = *host;
        settings.tomTomKey = environmentText("QUORVANE_TOMTOM_KEY");
        if (std::optional<QUrl> host = environmentUrl("QUORVANE_HERE_HOST"))
            settings.hereHost = *host;
        settings.hereKey = environmentText("QUORVANE_HERE_KEY");
        return settings;
    }};

const Provider<HereRoutingClient> hereRoutingClientProvider{"hereRoutingClient", [](Ref& ref) {
    const RoutingServiceSettings& settings = ref.watch(routingServiceSettingsProvider);
    return std::make_unique<HereRoutingClient>(nullptr, ref.clock(), settings.hereHost, settings.hereKey);
}};

} // namespace quorvane
