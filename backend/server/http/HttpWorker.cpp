/*
 * Runs one worker's side of the connection hand-over: the accepting thread calls adopt() and
 * evict(), which queue the real work onto the worker's own thread, where the sockets, the id table
 * and the database link are used. Only the connection count is read and written across threads, so
 * it is atomic.
 */
#include "http/HttpWorker.h"

#include "core/ServerServices.h"
#include "db/PgError.h"
#include "http/ConnectionBudget.h"
#include "http/HttpConnection.h"
#include "http/WorkerDatabase.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::backend {

HttpWorker::HttpWorker(const Router &router, ServerServices &services, ConnectionBudget &budget)
    : m_router(router)
    , m_services(services)
    , m_budget(budget)
{
}

HttpWorker::~HttpWorker() = default;

WorkerDatabase &HttpWorker::database()
{
    // Created on first use; openDatabase() normally gets here first, queued while the server
    // starts.
    if (!m_database)
        m_database = std::make_unique<WorkerDatabase>(m_services.appConnInfo());
    return *m_database;
}

void HttpWorker::openDatabase()
{
    try {
        database().connection();
    } catch (const PgError &) {
    }
}

void HttpWorker::adopt(qintptr socketDescriptor, quint64 id)
{
    // Counted before the hand-over is queued, so the accepting thread's next choice of worker
    // already sees this socket.
    m_connections.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(this, [this, socketDescriptor, id] { adoptOnThread(socketDescriptor, id); },
                              Qt::QueuedConnection);
}

void HttpWorker::evict(quint64 id)
{
    QMetaObject::invokeMethod(this, [this, id] {
        // An id that is no longer tracked yields null, and nothing happens.
        if (HttpConnection *connection = m_byId.value(id))
            connection->evict();
    }, Qt::QueuedConnection);
}

void HttpWorker::adoptOnThread(qintptr socketDescriptor, quint64 id)
{
    const int fd = static_cast<int>(socketDescriptor);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        // No HttpConnection exists yet to give these back: the budget's place and the count
        // adopt() raised.
        m_budget.close(id);
        connectionClosed();
        return;
    }
    // Answers are written in one piece; waiting for more data (Nagle) would only add latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    new HttpConnection(fd, *this, id);
}

} // namespace quorvane::backend
