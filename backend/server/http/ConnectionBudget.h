#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <set>

namespace quorvane::backend {

// What all connections together may hold: how many are open (in total and from one address),
// how many request-body bytes sit in memory at once, and how many requests of one signed-in user
// are being handled at once (so that one user cannot hold every worker). Shared by the accepting thread and
// every worker; thread-safe.
//
// A connection counts as silent until it sends its first byte. When every place is taken, the
// oldest silent connection gives its place to the newcomer: clients that connect and say
// nothing cannot lock out clients that talk.
class ConnectionBudget
{
public:
    ConnectionBudget(int maxConnections, int maxPerPeer, qint64 maxBodyBytes, int maxRequestsPerUser = 1 << 30,
                     int maxQueuedPerUser = 0);

    struct Admission
    {
        quint64 id = 0;                   // 0: over a cap, refused
        quint64 evictedId = 0;            // the silent connection that gave its place, if any
        QObject *evictedOwner = nullptr;  // who holds it (and must close it)
    };
    // Counts a new connection from `peer` (the address's raw bytes), held by `owner`.
    Admission tryOpen(const QByteArray &peer, QObject *owner);
    // The connection sent its first byte and keeps its place; false when it gave it away already.
    bool heard(quint64 id);
    void close(quint64 id);
    int openConnections() const;
    // Connections may hold no more than `descriptors` file descriptors, those that gave their place
    // and are not closed yet included (their owners close them a little later): past that, a
    // newcomer is refused even where a silent connection could give way. An eighth of them is
    // kept for those on their way out, so the cap of open connections is lowered to the rest
    // (never raised). Connections open already stay.
    void keepToDescriptors(int descriptors);
    int connectionCap() const;

    // Body bytes, taken as they arrive and given back when the request is done.
    bool tryReserveBody(qint64 bytes);
    void releaseBody(qint64 bytes);

    // Requests being handled now, from the end of their head until their answer is made, on any
    // worker.
    void requestStarted() { m_handling.fetch_add(1, std::memory_order_relaxed); }
    void requestEnded() { m_handling.fetch_sub(1, std::memory_order_relaxed); }
    int requestsInHand() const { return m_handling.load(std::memory_order_relaxed); }

    // A request of `user` asks for a place in the user's share of the workers: it starts at once,
    // waits in the user's queue (first come, first served; each user has a queue and a share of
    // their own, so no user waits behind another's requests) or, with the queue full, is refused.
    // A waiting request holds no worker: when one of the user's requests ends, its place goes to
    // the first waiting one, whose `resume` is then called (on the ending request's thread, under
    // the budget's lock: it only posts the work to the waiter's own thread).
    enum class UserAdmission { started, queued, refused };
    UserAdmission admitUserRequest(const QString &user, quint64 waiter, std::function<void()> resume);
    // The waiter `waiter` of `user` goes (its client left): out of the queue. True when a place
    // had already been handed to it, which the caller then gives back with endUserRequest.
    bool leaveUserQueue(const QString &user, quint64 waiter);
    // The waiter takes the place handed to it; false when none was (nothing to do).
    bool takeHandedPlace(quint64 waiter);
    void endUserRequest(const QString &user);

private:
    int m_maxConnections; // guarded by m_mutex, as is the next
    qsizetype m_maxPlaces = std::numeric_limits<qsizetype>::max();
    const int m_maxPerPeer;
    const qint64 m_maxBodyBytes;
    const int m_maxRequestsPerUser;
    const int m_maxQueuedPerUser;
    struct Place
    {
        QByteArray peer;
        QObject *owner = nullptr;
        bool evicted = false; // no longer counted; its owner closes it
    };

    void release(Place &place);

    mutable std::mutex m_mutex;
    int m_open = 0;
    QHash<QByteArray, int> m_perPeer;
    QHash<quint64, Place> m_places;
    std::set<quint64> m_silent; // ids grow with every accept: the first is the oldest
    quint64 m_lastId = 0;
    std::atomic<qint64> m_bodyBytes{0};
    std::atomic<int> m_handling{0};
    struct Waiter
    {
        quint64 id;
        std::function<void()> resume;
    };
    struct UserShare
    {
        int running = 0;
        std::deque<Waiter> waiting;
    };
    std::mutex m_userMutex;
    QHash<QString, UserShare> m_users;
    // Waiters a place was handed to, until they take it (or leave).
    QSet<quint64> m_handed;
};

// Holds one connection's place in the budget for as long as it lives. A child of the client's
// socket, so that the place follows the socket when it moves to another thread (a WebSocket
// hand-over) and is given back whenever and wherever the socket is destroyed.
class ConnectionTicket : public QObject
{
public:
    ConnectionTicket(ConnectionBudget &budget, quint64 id, QObject *socket);
    ~ConnectionTicket() override;

private:
    ConnectionBudget &m_budget;
    quint64 m_id;
};

} // namespace quorvane::backend
