#pragma once

#include <QHash>
#include <QObject>

#include <atomic>
#include <memory>

namespace quorvane::backend {

class ConnectionBudget;
class HttpConnection;
class Router;
class ServerServices;
class WorkerDatabase;

// One worker thread's share of the server: its connections, its event loop and its database
// connection. Requests on one worker run one at a time, so a worker needs one connection only.
class HttpWorker : public QObject
{
    Q_OBJECT

public:
    HttpWorker(const Router &router, ServerServices &services, ConnectionBudget &budget);
    ~HttpWorker() override;

    // Called from the accepting thread, with the connection already counted in the budget
    // under `id`; the socket is adopted on the worker's thread.
    void adopt(qintptr socketDescriptor, quint64 id);
    // Called from the accepting thread: the silent connection `id` gave its place away and is
    // closed (on the worker's thread), unless it is gone already.
    void evict(quint64 id);
    int connectionCount() const { return m_connections.load(std::memory_order_relaxed); }

    const Router &router() const { return m_router; }
    ServerServices &services() const { return m_services; }
    ConnectionBudget &budget() const { return m_budget; }
    WorkerDatabase &database();
    // Opens the database connection ahead of the first request (worker thread only). A database
    // that does not answer now is tried again by that request, which reports it.
    void openDatabase();

    // Bookkeeping for connections, so new sockets go to the least busy worker.
    void connectionClosed() { m_connections.fetch_sub(1, std::memory_order_relaxed); }
    // The worker's HTTP connections by budget id (worker thread only), for evict().
    void track(quint64 id, HttpConnection *connection) { m_byId.insert(id, connection); }
    void untrack(quint64 id) { m_byId.remove(id); }

private:
    void adoptOnThread(qintptr socketDescriptor, quint64 id);

    const Router &m_router;
    ServerServices &m_services;
    ConnectionBudget &m_budget;
    std::unique_ptr<WorkerDatabase> m_database;
    std::atomic<int> m_connections{0};
    QHash<quint64, HttpConnection *> m_byId;
};

} // namespace quorvane::backend
