#pragma once

#include "http/ConnectionBudget.h"

#include <QHostAddress>
#include <QSocketNotifier>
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
// configuration are answered 503 and closed at once. When the process runs out of file
// descriptors, a descriptor kept in reserve lets the server accept a waiting connection and
// answer it 503 rather than leave it hanging; if even that fails, accepting pauses and resumes
// after a growing back-off. Either way the accepting thread never retries in a loop.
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
    void acceptPending();
    bool refuseWithReserve(int listener);
    void pauseAccepting();

    ConnectionBudget m_budget;
    std::vector<std::unique_ptr<HttpWorker>> m_workers;
    std::vector<QThread *> m_threads;
    size_t m_next = 0;
    QSocketNotifier *m_acceptNotifier = nullptr;
    int m_reserveFd = -1;
    QTimer m_resumeTimer;
    int m_backoffMs = 0;
};

} // namespace quorvane::backend
