#include "work_orders/repository/TripGpsActualsCache.h"

namespace quorvane {

const Provider<TripGpsActualsCache> tripGpsActualsCacheProvider{"tripGpsActualsCache",
    [](Ref& ref) { return std::make_unique<TripGpsActualsCache>(ref.clock()); }};

void clearTripGpsActualsCache(ProviderContainer& container)
{
    // Nobody has kept a result when nobody has made the cache.
    if (container.exists(tripGpsActualsCacheProvider))
        container.read(tripGpsActualsCacheProvider).clear();
}

} // namespace quorvane
