#pragma once

#include "http/ConnectionBudget.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <vector>

class QThread;

namespace quorvane::backend {

class HttpWorker;
class Router;
class ServerServices;

// Accepts on the main thread and hands each socket to the least busy of N worker threads, each
// with its own event loop and database connection. Connections past the caps of the
// configuration are answered 503 and closed at once; when the process runs out of file
// descriptors, accepting pauses and resumes after a growing back-off instead of failing for good.
class HttpServer : public QTcpServer
{
    Q_OBJECT

public:
    HttpServer(const Router &router, ServerServices &services, int workers, QObject *parent = nullptr);
    ~HttpServer() override;

    bool start(const QHostAddress &address, quint16 port);
    void stopWorkers(); // closes every connection and joins the threads

    ConnectionBudget &budget() { return m_budget; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void onAcceptError();

    ConnectionBudget m_budget;
    std::vector<std::unique_ptr<HttpWorker>> m_workers;
    std::vector<QThread *> m_threads;
    size_t m_next = 0;
    QTimer m_resumeTimer;
    int m_backoffMs = 0;
};

} // namespace quorvane::backend
