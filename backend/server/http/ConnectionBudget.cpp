/*
 * Keeps three separate accounts: connection places under m_mutex, users' request shares under
 * m_userMutex, and body bytes in an atomic. No method takes both locks. A connection passes from
 * tryOpen through heard to close; an evicted one leaves the counts at once but stays in m_places
 * until its owner closes it. A user's request enters by admitUserRequest and leaves by
 * endUserRequest, which either hands its place on or lowers the count.
 */
#include "http/ConnectionBudget.h"

#include <algorithm>

namespace quorvane::backend {

// A share of 0 would queue a user's first request with none running to hand it a place, hence at
// least 1.
ConnectionBudget::ConnectionBudget(int maxConnections, int maxPerPeer, qint64 maxBodyBytes, int maxRequestsPerUser,
                                   int maxQueuedPerUser)
    : m_maxConnections(maxConnections)
    , m_maxPerPeer(maxPerPeer)
    , m_maxBodyBytes(maxBodyBytes)
    , m_maxRequestsPerUser(std::max(1, maxRequestsPerUser))
    , m_maxQueuedPerUser(std::max(0, maxQueuedPerUser))
{
}

ConnectionBudget::UserAdmission ConnectionBudget::admitUserRequest(const QString &user, quint64 waiter,
                                                                   std::function<void()> resume)
{
    std::lock_guard lock(m_userMutex);
    UserShare &share = m_users[user];
    if (share.running < m_maxRequestsPerUser) {
        ++share.running;
        return UserAdmission::started;
    }
    // With a share of 2 and a queue of 1, the third request waits and the fourth is refused.
    if (qsizetype(share.waiting.size()) >= m_maxQueuedPerUser)
        return UserAdmission::refused;
    share.waiting.push_back(Waiter{waiter, std::move(resume)});
    return UserAdmission::queued;
}

bool ConnectionBudget::leaveUserQueue(const QString &user, quint64 waiter)
{
    std::lock_guard lock(m_userMutex);
    // A handed place has already left the queue, so it is looked for first.
    if (m_handed.remove(waiter))
        return true;
    const auto found = m_users.find(user);
    if (found == m_users.end())
        return false;
    auto &waiting = found->waiting;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [&](const Waiter &w) { return w.id == waiter; }),
                  waiting.end());
    return false;
}

bool ConnectionBudget::takeHandedPlace(quint64 waiter)
{
    std::lock_guard lock(m_userMutex);
    return m_handed.remove(waiter);
}

void ConnectionBudget::endUserRequest(const QString &user)
{
    std::lock_guard lock(m_userMutex);
    const auto found = m_users.find(user);
    if (found == m_users.end())
        return;
    if (!found->waiting.empty()) {
        // The place goes to the user's first waiting request: the count stays. It is told under
        // the lock, so that it cannot leave the queue (and go) meanwhile.
        Waiter next = std::move(found->waiting.front());
        found->waiting.pop_front();
        m_handed.insert(next.id);
        next.resume();
    } else if (--found->running <= 0) {
        m_users.erase(found);
    }
}

ConnectionBudget::Admission ConnectionBudget::tryOpen(const QByteArray &peer, QObject *owner)
{
    std::lock_guard lock(m_mutex);
    Admission admission;
    // Evicted places still count in m_places but not in m_perPeer. A peer at its own cap is
    // refused before any eviction is tried.
    if (m_perPeer.value(peer) >= m_maxPerPeer || m_places.size() >= m_maxPlaces)
        return admission;
    if (m_open >= m_maxConnections) {
        if (m_silent.empty())
            return admission;
        const quint64 oldest = *m_silent.begin();
        m_silent.erase(m_silent.begin());
        // This reference is used up before the insert below, which may rehash m_places and
        // invalidate it.
        Place &silent = m_places[oldest];
        release(silent);
        silent.evicted = true;
        admission.evictedId = oldest;
        admission.evictedOwner = silent.owner;
    }
    ++m_perPeer[peer];
    ++m_open;
    admission.id = ++m_lastId;
    m_places.insert(admission.id, Place{peer, owner});
    m_silent.insert(admission.id);
    return admission;
}

bool ConnectionBudget::heard(quint64 id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_places.constFind(id);
    if (it == m_places.constEnd() || it->evicted)
        return false;
    m_silent.erase(id);
    return true;
}

void ConnectionBudget::release(Place &place)
{
    --m_open;
    const auto it = m_perPeer.find(place.peer);
    if (it != m_perPeer.end() && --*it <= 0)
        m_perPeer.erase(it);
}

void ConnectionBudget::close(quint64 id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_places.find(id);
    if (it == m_places.end())
        return;
    // An evicted place was released in tryOpen; releasing it again would count it off twice.
    if (!it->evicted)
        release(*it);
    m_silent.erase(id);
    m_places.erase(it);
}

int ConnectionBudget::openConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void ConnectionBudget::keepToDescriptors(int descriptors)
{
    std::lock_guard lock(m_mutex);
    m_maxPlaces = std::max(1, descriptors);
    // 800 descriptors give a cap of at most 700; below 8 the integer division keeps none back.
    m_maxConnections = std::min(m_maxConnections, int(std::max<qsizetype>(1, m_maxPlaces - m_maxPlaces / 8)));
}

int ConnectionBudget::connectionCap() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConnections;
}

bool ConnectionBudget::tryReserveBody(qint64 bytes)
{
    // A failed exchange reloads held, so the limit is checked again against the current value.
    // With a limit of 100 and 90 held, 10 more fit and 11 do not.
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

ConnectionTicket::ConnectionTicket(ConnectionBudget &budget, quint64 id, QObject *socket)
    : QObject(socket)
    , m_budget(budget)
    , m_id(id)
{
}

// Runs on whichever thread destroys the socket, which close() allows by locking; the budget must
// outlive every ticket.
ConnectionTicket::~ConnectionTicket()
{
    m_budget.close(m_id);
}

} // namespace quorvane::backend
