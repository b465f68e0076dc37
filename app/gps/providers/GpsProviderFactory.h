#pragma once

// The provider clients by their provider: a new client is neither signed in nor bound.

#include "domain/catalogue/GpsEnums.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/providers/eurowag/EurowagClient.h"

#include <memory>

namespace quorvane {

class Clock;
class FunctionsClient;

// Makes the clients of the registry; tests put stand-ins in its place.
class GpsProviderClientFactory {
public:
    virtual ~GpsProviderClientFactory() = default;
    // None for a provider that has no client here.
    virtual std::unique_ptr<GpsProviderClient> create(GpsProvider provider) = 0;
};

// RangeGPS and AdvanceGPS over the settings' hosts; Eurowag through the company's server functions
// (none without them), its trips' missing roads by the route callback.
class ServiceGpsProviderClientFactory final : public GpsProviderClientFactory {
public:
    ServiceGpsProviderClientFactory(GpsServiceSettings settings, Clock& clock, FunctionsClient* functions = nullptr,
        EurowagRouteCallback eurowagRoute = {});
    std::unique_ptr<GpsProviderClient> create(GpsProvider provider) override;

private:
    GpsServiceSettings m_settings;
    Clock& m_clock;
    FunctionsClient* m_functions;
    EurowagRouteCallback m_eurowagRoute;
};

} // namespace quorvane
