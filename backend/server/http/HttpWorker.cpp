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

void HttpWorker::adopt(qintptr socketDescriptor, QByteArray peer)
{
    connectionOpened();
    QMetaObject::invokeMethod(this, [this, socketDescriptor, peer = std::move(peer)] { adoptOnThread(socketDescriptor, peer); },
                              Qt::QueuedConnection);
}

void HttpWorker::adoptOnThread(qintptr socketDescriptor, const QByteArray &peer)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(static_cast<int>(socketDescriptor));
        m_budget.close(peer);
        connectionClosed();
        return;
    }
    new ConnectionTicket(m_budget, peer, socket);
    // Answers are written in one piece; waiting for more data (Nagle) would only add latency.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new HttpConnection(socket, *this);
}

} // namespace quorvane::backend
