#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <atomic>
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
    ConnectionBudget(int maxConnections, int maxPerPeer, qint64 maxBodyBytes, int maxRequestsPerUser = 1 << 30);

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

    // Body bytes, taken as they arrive and given back when the request is done.
    bool tryReserveBody(qint64 bytes);
    void releaseBody(qint64 bytes);

    // Requests being handled now, from the end of their head until their answer is made, on any
    // worker.
    void requestStarted() { m_handling.fetch_add(1, std::memory_order_relaxed); }
    void requestEnded() { m_handling.fetch_sub(1, std::memory_order_relaxed); }
    int requestsInHand() const { return m_handling.load(std::memory_order_relaxed); }

    // A request of `user` starts being handled; false when the user has the most at once already.
    bool tryStartUserRequest(const QString &user);
    void endUserRequest(const QString &user);

private:
    const int m_maxConnections;
    const int m_maxPerPeer;
    const qint64 m_maxBodyBytes;
    const int m_maxRequestsPerUser;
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
    std::mutex m_userMutex;
    QHash<QString, int> m_userRequests;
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
