#include "http/ConnectionBudget.h"

namespace quorvane::backend {

ConnectionBudget::ConnectionBudget(int maxConnections, int maxPerPeer, qint64 maxBodyBytes)
    : m_maxConnections(maxConnections)
    , m_maxPerPeer(maxPerPeer)
    , m_maxBodyBytes(maxBodyBytes)
{
}

bool ConnectionBudget::tryOpen(const QByteArray &peer)
{
    std::lock_guard lock(m_mutex);
    if (m_open >= m_maxConnections)
        return false;
    int &fromPeer = m_perPeer[peer];
    if (fromPeer >= m_maxPerPeer)
        return false;
    ++fromPeer;
    ++m_open;
    return true;
}

void ConnectionBudget::close(const QByteArray &peer)
{
    std::lock_guard lock(m_mutex);
    --m_open;
    const auto it = m_perPeer.find(peer);
    if (it != m_perPeer.end() && --*it <= 0)
        m_perPeer.erase(it);
}

int ConnectionBudget::openConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool ConnectionBudget::tryReserveBody(qint64 bytes)
{
    qint64 held = m_bodyBytes.load(std::memory_order_relaxed);
    do {
        if (held + bytes > m_maxBodyBytes)
            return false;
    } while (!m_bodyBytes.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
}

void ConnectionBudget::releaseBody(qint64 bytes)
{
    if (bytes > 0)
        m_bodyBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

ConnectionTicket::ConnectionTicket(ConnectionBudget &budget, QByteArray peer, QObject *socket)
    : QObject(socket)
    , m_budget(budget)
    , m_peer(std::move(peer))
{
}

ConnectionTicket::~ConnectionTicket()
{
    m_budget.close(m_peer);
}

} // namespace quorvane::backend
