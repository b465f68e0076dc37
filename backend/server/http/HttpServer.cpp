#include "http/HttpServer.h"

#include "http/HttpWorker.h"

#include <QThread>

namespace quorvane::backend {

HttpServer::HttpServer(const Router &router, ServerServices &services, int workers, QObject *parent)
    : QTcpServer(parent)
{
    const int count = std::max(1, workers);
    for (int i = 0; i < count; ++i) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("http-worker-%1").arg(i));
        auto worker = std::make_unique<HttpWorker>(router, services);
        worker->moveToThread(thread);
        thread->start();
        m_threads.push_back(thread);
        m_workers.push_back(std::move(worker));
    }
}

HttpServer::~HttpServer()
{
    stopWorkers();
}

bool HttpServer::start(const QHostAddress &address, quint16 port)
{
    setListenBacklogSize(1024);
    return listen(address, port);
}

void HttpServer::stopWorkers()
{
    close();
    for (size_t i = 0; i < m_workers.size(); ++i) {
        HttpWorker *worker = m_workers[i].get();
        // Connections and the database link belong to the worker's thread: end them there.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                const auto children = worker->children();
                for (QObject *child : children)
                    delete child;
            },
            Qt::BlockingQueuedConnection);
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_threads[i];
    }
    m_threads.clear();
    m_workers.clear();
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    // The least busy worker, starting the search after the last choice so that ties rotate.
    size_t best = m_next % m_workers.size();
    for (size_t i = 1; i < m_workers.size(); ++i) {
        const size_t candidate = (m_next + i) % m_workers.size();
        if (m_workers[candidate]->connectionCount() < m_workers[best]->connectionCount())
            best = candidate;
    }
    m_next = best + 1;
    m_workers[best]->adopt(socketDescriptor);
}

} // namespace quorvane::backend
