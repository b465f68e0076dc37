#include "partners/places/PlacesProviders.h"

#include "core/backend/NetworkHttpClient.h"

namespace quorvane {

std::unique_ptr<PlacesClient> makePlacesClient(Ref& ref)
{
    const PlacesSettings& settings = ref.watch(placesSettingsProvider);
    return std::make_unique<PlacesClient>(std::make_shared<NetworkHttpClient>(), ref.clock(), settings.host, settings.key);
}

} // namespace quorvane
