#include "http/HttpWorker.h"

#include "core/ServerServices.h"
#include "http/HttpConnection.h"
#include "http/WorkerDatabase.h"

#include <QTcpSocket>

#include <unistd.h>

namespace quorvane::backend {

HttpWorker::HttpWorker(const Router &router, ServerServices &services)
    : m_router(router)
    , m_services(services)
{
}

HttpWorker::~HttpWorker() = default;

WorkerDatabase &HttpWorker::database()
{
    if (!m_database)
        m_database = std::make_unique<WorkerDatabase>(m_services.appConnInfo());
    return *m_database;
}

void HttpWorker::adopt(qintptr socketDescriptor)
{
    connectionOpened();
    QMetaObject::invokeMethod(this, [this, socketDescriptor] { adoptOnThread(socketDescriptor); },
                              Qt::QueuedConnection);
}

void HttpWorker::adoptOnThread(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(static_cast<int>(socketDescriptor));
        connectionClosed();
        return;
    }
    // Answers are written in one piece; waiting for more data (Nagle) would only add latency.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new HttpConnection(socket, *this);
}

} // namespace quorvane::backend
