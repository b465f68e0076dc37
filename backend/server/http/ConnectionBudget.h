#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <atomic>
#include <mutex>

namespace quorvane::backend {

// What all connections together may hold: how many are open (in total and from one address),
// and how many request-body bytes sit in memory at once. Shared by the accepting thread and
// every worker; thread-safe.
class ConnectionBudget
{
public:
    ConnectionBudget(int maxConnections, int maxPerPeer, qint64 maxBodyBytes);

    // Counts a new connection from `peer` (the address's raw bytes); false when it is over a cap.
    bool tryOpen(const QByteArray &peer);
    void close(const QByteArray &peer);
    int openConnections() const;

    // Body bytes, taken as they arrive and given back when the request is done.
    bool tryReserveBody(qint64 bytes);
    void releaseBody(qint64 bytes);
    qint64 bodyBytesHeld() const { return m_bodyBytes.load(std::memory_order_relaxed); }

private:
    const int m_maxConnections;
    const int m_maxPerPeer;
    const qint64 m_maxBodyBytes;
    mutable std::mutex m_mutex;
    int m_open = 0;
    QHash<QByteArray, int> m_perPeer;
    std::atomic<qint64> m_bodyBytes{0};
};

// Holds one connection's place in the budget for as long as it lives. A child of the client's
// socket, so that the place follows the socket when it moves to another thread (a WebSocket
// hand-over) and is given back whenever and wherever the socket is destroyed.
class ConnectionTicket : public QObject
{
public:
    ConnectionTicket(ConnectionBudget &budget, QByteArray peer, QObject *socket);
    ~ConnectionTicket() override;

private:
    ConnectionBudget &m_budget;
    QByteArray m_peer;
};

} // namespace quorvane::backend
