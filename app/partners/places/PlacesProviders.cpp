/*
 * Supplies the place client, the stop-address validator and the offline geocoder through
 * providers, building the client from settings read out of the environment.
 */
#include "partners/api/PlacesProviders.h"
#include "core/runtime/EnvironmentSettings.h"

namespace quorvane {

std::unique_ptr<PlacesClient> makePlacesClient(Ref& ref)
{
    // Host and key come through the watched settings provider, not from the environment directly,
    // so whatever that provider yields decides where the client connects.
    const PlacesSettings& settings = ref.watch(placesSettingsProvider);
    return std::make_unique<PlacesClient>(nullptr, ref.clock(), settings.host, settings.key);
}

} // namespace quorvane

namespace quorvane {

const Provider<PlacesSettings> placesSettingsProvider{"placesSettings", [](Ref&) {
    PlacesSettings settings;
    // When environmentUrl yields nothing, the host that PlacesSettings starts with stays; the key
    // is assigned either way.
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_PLACES_HOST"))
        settings.host = *host;
    settings.key = environmentText("QUORVANE_PLACES_KEY");
    return settings;
}};

const Provider<PlacesClient> placesClientProvider{"placesClient", makePlacesClient};

const Provider<StopAddressValidator> stopAddressValidatorProvider{
    "stopAddressValidator", [](Ref& ref) { return std::make_unique<StopAddressValidator>(ref.watch(placesClientProvider)); }};

const Provider<OfflinePlaceGeocoder> offlinePlaceGeocoderProvider{
    "offlinePlaceGeocoder", [](Ref&) { return std::make_unique<OfflinePlaceGeocoder>(); }};

} // namespace quorvane
