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
//
// Running out stays possible, since the server's own work opens descriptors too, but a flood of
// connections must not be what causes it: a thread that gets no descriptor as it starts ends the
// whole process. So connections are also capped by what the limit of open files leaves once the
// server's own descriptors and a headroom for its work are counted.
class HttpServer : public QTcpServer
{
    Q_OBJECT

public:
    HttpServer(const Router &router, ServerServices &services, int workers, QObject *parent = nullptr);
    ~HttpServer() override;

    bool start(const QHostAddress &address, quint16 port);
    void stopWorkers(); // closes every connection and joins the threads

    struct DescriptorShare
    {
        qint64 limit = 0;    // the soft limit of open files; 0 when unlimited or no headroom is kept
        int own = 0;         // open when the cap was worked out
        int headroom = 0;    // kept free for the server's own work
        int connections = 0; // the cap of open connections now
    };
    // Caps the connections so that `headroom` descriptors stay free beside those open now, which
    // are the server's own (or half of what is left, when the limit leaves less): called once
    // start-up is done, before the first accept. A headroom of -1 is worked out from the threads
    // that run now and `threadsOnDemand` more; 0 keeps none.
    DescriptorShare keepDescriptorsForOwnWork(int headroom, int threadsOnDemand);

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
