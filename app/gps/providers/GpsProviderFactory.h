#pragma once

// The provider clients by their provider: a new client is neither signed in nor bound.

#include "domain/catalogue/GpsEnums.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/providers/GpsServiceSettings.h"

#include <memory>

namespace quorvane {

class Clock;

// Makes the clients of the registry; tests put stand-ins in its place.
class GpsProviderClientFactory {
public:
    virtual ~GpsProviderClientFactory() = default;
    // None for a provider that has no client here.
    virtual std::unique_ptr<GpsProviderClient> create(GpsProvider provider) = 0;
};

// RangeGPS and AdvanceGPS over the settings' hosts. Eurowag signs in through its own connection
// flow and has no client here yet: none.
class ServiceGpsProviderClientFactory final : public GpsProviderClientFactory {
public:
    ServiceGpsProviderClientFactory(GpsServiceSettings settings, Clock& clock);
    std::unique_ptr<GpsProviderClient> create(GpsProvider provider) override;

private:
    GpsServiceSettings m_settings;
    Clock& m_clock;
};

} // namespace quorvane
