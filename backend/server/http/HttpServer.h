#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <vector>

class QThread;

namespace quorvane::backend {

class HttpWorker;
class Router;
class ServerServices;

// Accepts on the main thread and hands each socket to the least busy of N worker threads, each
// with its own event loop and database connection.
class HttpServer : public QTcpServer
{
    Q_OBJECT

public:
    HttpServer(const Router &router, ServerServices &services, int workers, QObject *parent = nullptr);
    ~HttpServer() override;

    bool start(const QHostAddress &address, quint16 port);
    void stopWorkers(); // closes every connection and joins the threads

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    std::vector<std::unique_ptr<HttpWorker>> m_workers;
    std::vector<QThread *> m_threads;
    size_t m_next = 0;
};

} // namespace quorvane::backend
