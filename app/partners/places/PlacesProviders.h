#pragma once

// The place-search client, the stop-address validator and the offline place labels, shared by the
// whole application.

#include "core/runtime/ProviderContainer.h"
#include "partners/places/OfflinePlaceGeocoder.h"
#include "partners/places/PlacesClient.h"
#include "partners/places/PlacesSettings.h"
#include "partners/places/StopAddressValidator.h"

#include <QString>
#include <QUrl>

namespace quorvane {

// Overridden by the start-up from its settings.
inline const Provider<PlacesSettings> placesSettingsProvider{"placesSettings", [](Ref&) { return PlacesSettings{}; }};

std::unique_ptr<PlacesClient> makePlacesClient(Ref& ref);
inline const Provider<PlacesClient> placesClientProvider{"placesClient", makePlacesClient};

inline const Provider<StopAddressValidator> stopAddressValidatorProvider{
    "stopAddressValidator", [](Ref& ref) { return std::make_unique<StopAddressValidator>(ref.watch(placesClientProvider)); }};

// Built on first use from the embedded city list; lives as long as the application's container.
inline const Provider<OfflinePlaceGeocoder> offlinePlaceGeocoderProvider{
    "offlinePlaceGeocoder", [](Ref&) { return std::make_unique<OfflinePlaceGeocoder>(); }};

} // namespace quorvane
