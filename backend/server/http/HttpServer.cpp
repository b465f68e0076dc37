#include "http/HttpServer.h"

#include "core/ServerServices.h"
#include "http/HttpWorker.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::backend {

namespace {

constexpr int firstBackoffMs = 20;
constexpr int longestBackoffMs = 1000;

// What one thread of the server's own work may hold at once beyond what it held at start: an
// outside call's thread of its own (its wake-up descriptor), the thread Qt's network access starts
// for every call, the call's socket, a host-name look-up's pool thread and its sockets, a file TLS
// reads its certificates from, and a database session of its own (a job's, a pool helper's).
constexpr int descriptorsPerThread = 8;
// Beside the threads: the files requests read and write while they run (an upload, a download),
// and Qt's own helpers that no one thread accounts for. A default server (16 workers, its jobs
// and pools: some 35 threads) keeps about 310, which the common soft limit of 1024 holds beside
// its own 50 or so and the 512 connections it takes by default.
constexpr int descriptorsBesideThreads = 32;

// The entries of a folder of /proc/self ("fd", "task"); -1 without /proc.
int entriesOf(const char *folder)
{
    DIR *listing = ::opendir(folder);
    if (!listing)
        return -1;
    int count = 0;
    while (const dirent *entry = ::readdir(listing))
        count += entry->d_name[0] != '.';
    ::closedir(listing);
    return count;
}

int openDescriptors()
{
    const int listed = entriesOf("/proc/self/fd");
    if (listed > 0)
        return listed - 1; // the listing's own
    // Descriptors are handed out lowest first: every number below the next one is open. Those
    // above it are missed, so this is the least there may be.
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (next >= 0)
        ::close(next);
    return std::max(next, 0);
}

// The peer's address bytes (without the port): what the per-address cap counts by.
QByteArray peerKey(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    if (address.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address);
        return QByteArray(reinterpret_cast<const char *>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (address.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        return QByteArray(reinterpret_cast<const char *>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

void refuseBusy(qintptr descriptor)
{
    static constexpr char answer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                     "Content-Length: 39\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
                                     R"({"message":"Too many open connections"})";
    static_assert(sizeof R"({"message":"Too many open connections"})" - 1 == 39);
    [[maybe_unused]] const auto sent = ::send(static_cast<int>(descriptor), answer, sizeof answer - 1,
                                              MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(static_cast<int>(descriptor));
}

} // namespace

HttpServer::HttpServer(const Router &router, ServerServices &services, int workers, QObject *parent)
    : QTcpServer(parent)
    , m_budget(services.config().maxConnections, services.config().maxConnectionsPerPeer,
               services.config().maxBodiesInFlightBytes, services.config().maxRequestsPerUser,
               services.config().maxQueuedPerUser)
{
    const int count = std::max(1, workers);
    for (int i = 0; i < count; ++i) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("http-worker-%1").arg(i));
        auto worker = std::make_unique<HttpWorker>(router, services, m_budget);
        worker->moveToThread(thread);
        thread->start();
        m_threads.push_back(thread);
        m_workers.push_back(std::move(worker));
    }
    // A thread makes its event dispatcher (a descriptor of its own) when it first runs, and Qt aborts
    // the process if that fails. Left to the scheduler, a worker may first run while a flood of
    // connections has used up every descriptor: wait until each one runs before accepting any.
    // Each worker opens its database connection first, all of them at once, so that the first
    // request a worker serves does not wait for a new database session (some milliseconds).
    for (const auto &worker : m_workers)
        QMetaObject::invokeMethod(worker.get(), [w = worker.get()] { w->openDatabase(); }, Qt::QueuedConnection);
    for (const auto &worker : m_workers)
        QMetaObject::invokeMethod(worker.get(), [] {}, Qt::BlockingQueuedConnection);
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] {
        if (m_reserveFd < 0)
            m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (m_acceptNotifier)
            m_acceptNotifier->setEnabled(true);
    });
}

HttpServer::~HttpServer()
{
    stopWorkers();
}

bool HttpServer::start(const QHostAddress &address, quint16 port)
{
    setListenBacklogSize(1024);
    // Connections are capped by the configuration, not by what the server keeps waiting.
    setMaxPendingConnections(1 << 20);
    if (!listen(address, port))
        return false;
    // Accepting is done here rather than by QTcpServer, which retries an accept that fails for
    // want of descriptors at once, again and again.
    QTcpServer::pauseAccepting();
    m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_acceptNotifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &HttpServer::acceptPending);
    return true;
}

HttpServer::DescriptorShare HttpServer::keepDescriptorsForOwnWork(int headroom, int threadsOnDemand)
{
    DescriptorShare share;
    share.connections = m_budget.connectionCap();
    rlimit files{};
    if (headroom == 0 || ::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return share;
    share.limit = qint64(std::min<rlim_t>(files.rlim_cur, INT_MAX));
    share.own = openDescriptors();
    if (headroom < 0) {
        // Every thread that runs now (the workers, the jobs, the listeners) and every one a pool
        // may add can be doing its own work at the same moment. Without /proc, the main thread
        // and the workers are the least there are.
        const int running = entriesOf("/proc/self/task");
        const int threads = (running > 0 ? running : int(m_threads.size()) + 1) + std::max(0, threadsOnDemand);
        headroom = descriptorsBesideThreads + descriptorsPerThread * threads;
    }
    // A limit too small for the whole headroom is shared: connections never take more than half
    // of what is left, so the server still serves and still has descriptors for its own work.
    const qint64 left = std::max<qint64>(0, share.limit - share.own);
    const qint64 forConnections = std::max(left - headroom, left / 2);
    share.headroom = int(left - forConnections);
    m_budget.keepToDescriptors(int(std::min<qint64>(forConnections, INT_MAX)));
    share.connections = m_budget.connectionCap();
    return share;
}

void HttpServer::stopWorkers()
{
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    close();
    m_resumeTimer.stop();
    if (m_reserveFd >= 0)
        ::close(m_reserveFd);
    m_reserveFd = -1;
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

void HttpServer::acceptPending()
{
    const int listener = static_cast<int>(socketDescriptor());
    // A bounded round per wake-up, so that a flood of connections cannot hold the thread.
    for (int round = 0; round < 256; ++round) {
        const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) {
            incomingConnection(descriptor);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
            continue; // that connection is gone; the next may be fine
        case EAGAIN:
#if EAGAIN != EWOULDBLOCK
        case EWOULDBLOCK:
#endif
            return;
        case EMFILE:
        case ENFILE:
            // Each waiting connection is told the server is busy, which also empties the queue
            // that keeps the listening socket readable.
            if (refuseWithReserve(listener))
                continue;
            pauseAccepting();
            return;
        default:
            // Out of buffers or memory, or something stranger: try again after a while.
            pauseAccepting();
            return;
        }
    }
}

bool HttpServer::refuseWithReserve(int listener)
{
    if (m_reserveFd < 0)
        return false;
    ::close(m_reserveFd);
    const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (descriptor >= 0)
        refuseBusy(descriptor);
    // Another thread may take the freed number first; then the next shortage pauses instead.
    m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return descriptor >= 0 && m_reserveFd >= 0;
}

void HttpServer::pauseAccepting()
{
    m_backoffMs = m_backoffMs == 0 ? firstBackoffMs : std::min(longestBackoffMs, m_backoffMs * 2);
    m_acceptNotifier->setEnabled(false);
    m_resumeTimer.start(m_backoffMs);
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    m_backoffMs = 0;
    // The least busy worker, starting the search after the last choice so that ties rotate.
    size_t best = m_next % m_workers.size();
    for (size_t i = 1; i < m_workers.size(); ++i) {
        const size_t candidate = (m_next + i) % m_workers.size();
        if (m_workers[candidate]->connectionCount() < m_workers[best]->connectionCount())
            best = candidate;
    }
    const ConnectionBudget::Admission admission = m_budget.tryOpen(peerKey(socketDescriptor), m_workers[best].get());
    if (admission.id == 0) {
        refuseBusy(socketDescriptor);
        return;
    }
    if (admission.evictedOwner)
        static_cast<HttpWorker *>(admission.evictedOwner)->evict(admission.evictedId);
    m_next = best + 1;
    m_workers[best]->adopt(socketDescriptor, admission.id);
}

} // namespace quorvane::backend
