#include "gps/history/GpsRequestCoordinator.h"

namespace quorvane {

GpsRequestCoordinator::GpsRequestCoordinator(QString providerWord, Clock& clock)
    : m_provider(std::move(providerWord))
    , m_clock(clock)
{
}

void GpsRequestCoordinator::rescope(const QString& accountId)
{
    if (accountId == m_scope)
        return;
    reset();
    m_scope = accountId;
}

void GpsRequestCoordinator::reset()
{
    ++m_generation;
    m_kept.clear();
    m_order.clear();
    m_inFlight.clear();
}

void GpsRequestCoordinator::keep(const QString& key, Kept kept)
{
    m_order.remove(key);
    m_kept.insert(key, std::move(kept));
    m_order.push_back(key);
    while (m_order.size() > size_t(kResultCacheLimit)) {
        m_kept.remove(m_order.front());
        m_order.pop_front();
    }
}

} // namespace quorvane
