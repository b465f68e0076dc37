#include "http/HttpWorker.h"

#include "core/ServerServices.h"
#include "http/ConnectionBudget.h"
#include "http/HttpConnection.h"
#include "http/WorkerDatabase.h"

#include <QTcpSocket>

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
    if (!m_database)
        m_database = std::make_unique<WorkerDatabase>(m_services.appConnInfo());
    return *m_database;
}

void HttpWorker::adopt(qintptr socketDescriptor, quint64 id)
{
    connectionOpened();
    QMetaObject::invokeMethod(this, [this, socketDescriptor, id] { adoptOnThread(socketDescriptor, id); },
                              Qt::QueuedConnection);
}

void HttpWorker::evict(quint64 id)
{
    QMetaObject::invokeMethod(this, [this, id] {
        if (HttpConnection *connection = m_byId.value(id))
            connection->evict();
    }, Qt::QueuedConnection);
}

void HttpWorker::adoptOnThread(qintptr socketDescriptor, quint64 id)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(static_cast<int>(socketDescriptor));
        m_budget.close(id);
        connectionClosed();
        return;
    }
    new ConnectionTicket(m_budget, id, socket);
    // Answers are written in one piece; waiting for more data (Nagle) would only add latency.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new HttpConnection(socket, *this, id);
}

} // namespace quorvane::backend
