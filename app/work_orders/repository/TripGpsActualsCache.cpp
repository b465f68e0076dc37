#include "work_orders/repository/TripGpsActualsCache.h"

namespace quorvane {

// Kept by the account: results end with its sign-out.
const Provider<TripGpsActualsCache> tripGpsActualsCacheProvider{"tripGpsActualsCache", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TripGpsActualsCache>(ref.clock()); }};

void TripGpsActualsCache::makeRoom()
{
    const Instant now = m_clock.now();
    m_entries.removeIf([&now](const auto& entry) { return !(now < entry.value().expiresAt); });
    if (m_entries.size() < kMostEntries)
        return;
    auto soonest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->expiresAt < soonest->expiresAt)
            soonest = it;
    }
    m_entries.erase(soonest);
}

void clearTripGpsActualsCache(ProviderContainer& container)
{
    // Nobody has kept a result when nobody has made the cache.
    if (container.exists(tripGpsActualsCacheProvider))
        container.read(tripGpsActualsCacheProvider).clear();
}

} // namespace quorvane
