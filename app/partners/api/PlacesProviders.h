#pragma once

// The place-search client, the stop-address validator and the offline place labels, shared by the
// whole application.

#include "core/runtime/ProviderContainer.h"
#include "partners/api/StopAddressValidator.h"
#include "partners/api/OfflinePlaceGeocoder.h"
#include "partners/api/PlacesClient.h"
#include "partners/api/PlacesSettings.h"

#include <QString>
#include <QUrl>

namespace quorvane {

// Overridden by the start-up from its settings.
extern const Provider<PlacesSettings> placesSettingsProvider;

std::unique_ptr<PlacesClient> makePlacesClient(Ref& ref);
extern const Provider<PlacesClient> placesClientProvider;

extern const Provider<StopAddressValidator> stopAddressValidatorProvider;

// Built on first use from the embedded city list; lives as long as the application's container.
extern const Provider<OfflinePlaceGeocoder> offlinePlaceGeocoderProvider;

} // namespace quorvane
