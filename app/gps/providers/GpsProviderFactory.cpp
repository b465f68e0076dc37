/*
 * Builds a new client on each call: the two host services each get their own HTTP client from the
 * settings, while Eurowag shares the server functions. The clock is held by reference and the
 * functions by pointer, so both must outlive the factory.
 */
#include "gps/providers/GpsProviderFactory.h"

#include "gps/providers/AdvanceGpsClient.h"
#include "gps/providers/RangeGpsClient.h"

namespace quorvane {

ServiceGpsProviderClientFactory::ServiceGpsProviderClientFactory(GpsServiceSettings settings, Clock& clock,
    FunctionsClient* functions, EurowagRouteCallback eurowagRoute)
    : m_settings(std::move(settings))
    , m_clock(clock)
    , m_functions(functions)
    , m_eurowagRoute(std::move(eurowagRoute))
{
}

std::unique_ptr<GpsProviderClient> ServiceGpsProviderClientFactory::create(GpsProvider provider)
{
    switch (provider) {
    case GpsProvider::rangeGps:
        return std::make_unique<RangeGpsClient>(
            makeGpsServiceClient(m_settings.rangeGpsHost, m_settings.rangeGpsRoots, m_clock), m_clock);
    case GpsProvider::advanceGps:
        return std::make_unique<AdvanceGpsClient>(
            makeGpsServiceClient(m_settings.advanceGpsHost, m_settings.advanceGpsRoots, m_clock), m_clock);
    case GpsProvider::eurowag:
        // A null result is a normal outcome here, so callers must test the pointer.
        if (!m_functions)
            return nullptr;
        return std::make_unique<EurowagClient>(*m_functions, m_clock, m_eurowagRoute);
    }
    return nullptr;
}

} // namespace quorvane
