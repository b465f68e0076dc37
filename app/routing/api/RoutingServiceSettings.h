#pragma once

// Where the truck-routing services answer and the keys they want. All are deployment settings: a
// key is never compiled in, logged or shown.

#include "core/runtime/ProviderContainer.h"

#include <QString>
#include <QUrl>

namespace quorvane {

struct RoutingServiceSettings {
    // PTV Developer: routing/v1/routes and mapmatch/v1/tracks below it.
    QUrl ptvHost{QStringLiteral("https://api.myptv.com")};
    QString ptvKey;
    // TomTom Routing and Snap to Roads.
    QUrl tomTomHost{QStringLiteral("https://api.tomtom.com")};
    QString tomTomKey;
    // HERE Routing v8: "/routes" below it.
    QUrl hereHost{QStringLiteral("https://router.hereapi.com/v8")};
    QString hereKey;

    bool tomTomConfigured() const { return !tomTomKey.isEmpty(); }
};

// Overridden by the start-up from its settings.
extern const Provider<RoutingServiceSettings> routingServiceSettingsProvider;

class HereRoutingClient;
// The HERE client of the live route line, over the settings' host and key.
extern const Provider<HereRoutingClient> hereRoutingClientProvider;

} // namespace quorvane
