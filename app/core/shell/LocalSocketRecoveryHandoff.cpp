#include "core/shell/LocalSocketRecoveryHandoff.h"

#include "core/util/PrivateFiles.h"

#include "core/shell/RecoveryLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <coroutine>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr qsizetype kHeaderBytes = 8;
constexpr qsizetype kMaxPayload = 16385;

const QString& handoffFailedText()
{
    static const QString text = QStringLiteral("The open Quorvane application could not accept the password recovery "
                                               "link. Close Quorvane, then open the link again.");
    return text;
}

// Suspends until one of the socket's signals fires or the time limit passes; true for a signal.
class SocketWait {
public:
    SocketWait(QLocalSocket* socket, Clock& clock, Clock::Duration limit) : m_socket(socket), m_clock(clock), m_limit(limit)
    {
    }
    SocketWait(SocketWait&&) = default; // only before it suspends
    ~SocketWait() { stop(); }

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_waiting = true;
        auto fired = [this] { wake(true); };
        m_connections.push_back(QObject::connect(m_socket, &QLocalSocket::connected, m_socket, fired));
        m_connections.push_back(QObject::connect(m_socket, &QLocalSocket::disconnected, m_socket, fired));
        m_connections.push_back(QObject::connect(m_socket, &QLocalSocket::readyRead, m_socket, fired));
        m_connections.push_back(QObject::connect(m_socket, &QLocalSocket::errorOccurred, m_socket, fired));
        m_timer = m_clock.startTimer(m_limit, [this] { wake(false); });
    }
    bool await_resume() const { return m_signalled; }

private:
    void wake(bool signalled)
    {
        if (!m_waiting)
            return;
        m_signalled = signalled;
        stop();
        m_handle.resume();
    }
    void stop()
    {
        m_waiting = false;
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
        m_timer.cancel();
    }

    QLocalSocket* m_socket;
    Clock& m_clock;
    Clock::Duration m_limit;
    std::coroutine_handle<> m_handle;
    bool m_waiting = false;
    bool m_signalled = false;
    std::vector<QMetaObject::Connection> m_connections;
    TimerHandle m_timer;
};

QByteArray frame(const QByteArray& link)
{
    QByteArray payload = link;
    payload.append('\0');
    QByteArray message(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(RecoveryLinkHandoff::messageId, message.data());
    qToBigEndian<quint32>(quint32(payload.size()), message.data() + 4);
    return message + payload;
}

} // namespace

LocalSocketRecoveryHandoff::LocalSocketRecoveryHandoff(QString identity, Clock& clock, QString folder, QObject* parent)
    : RecoveryLinkHandoff(parent), m_identity(std::move(identity)), m_clock(clock), m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = privateTemporaryFolderOrEmpty(QStringLiteral("quorvane-recovery"));
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

LocalSocketRecoveryHandoff::~LocalSocketRecoveryHandoff()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString LocalSocketRecoveryHandoff::identityOfThisExecutable()
{
    return installationIdentity(QCoreApplication::applicationFilePath());
}

QString LocalSocketRecoveryHandoff::socketPath() const
{
    return m_folder + QStringLiteral("/quorvane-recovery-") + m_identity;
}

RecoveryLinkHandoff::Guard LocalSocketRecoveryHandoff::acquire()
{
    Guard guard;
    if (m_lockFd >= 0) {
        guard.ok = true;
        return guard;
    }
    const QString failed = QStringLiteral("Quorvane could not initialize account-recovery delivery.");
    if (!QDir().mkpath(m_folder)) {
        guard.error = failed;
        return guard;
    }
    // The installation's mark: an advisory lock on a file of the folder, held while this start
    // runs and released with its process however it ends, a crash included. Nothing is written to
    // the file, so taking the mark never waits for the disk; the file itself stays.
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/quorvane-") + m_identity + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        guard.error = failed;
        return guard;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        guard.ok = true;
        return guard;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        guard.ok = true;
        guard.alreadyRunning = true;
        return guard;
    }
    guard.error = failed;
    return guard;
}

QCoro::Task<RecoveryLinkHandoff::Outcome> LocalSocketRecoveryHandoff::forward(QStringList arguments, bool alreadyRunning)
{
    if (!alreadyRunning || arguments.size() != 1)
        co_return Outcome{};
    const QByteArray link = arguments.first().toUtf8();
    if (!isValidRecoveryLink(link))
        co_return Outcome{};

    const Outcome failed{Result::failed, handoffFailedText()};
    const Instant deadline = m_clock.now().addMicros(std::chrono::duration_cast<std::chrono::microseconds>(searchLimit).count());
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        while (socket.state() == QLocalSocket::ConnectingState) {
            SocketWait wait(&socket, m_clock, durationUntil(m_clock.now(), deadline));
            if (!co_await std::move(wait))
                break;
        }
        if (socket.state() == QLocalSocket::ConnectedState)
            break;
        socket.abort();
        if (m_clock.now() >= deadline)
            co_return failed;
        co_await m_clock.sleep(retryDelay);
    }

    socket.write(frame(link));
    socket.flush();
    const Instant answerDeadline =
        m_clock.now().addMicros(std::chrono::duration_cast<std::chrono::microseconds>(sendLimit).count());
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState || m_clock.now() >= answerDeadline)
            co_return failed;
        SocketWait wait(&socket, m_clock, durationUntil(m_clock.now(), answerDeadline));
        if (!co_await std::move(wait))
            co_return failed;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    if (answer != 1)
        co_return failed;
    co_return Outcome{Result::handedOver, {}};
}

bool LocalSocketRecoveryHandoff::startAccepting()
{
    if (m_server && m_server->isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // In a folder that only its owner may enter (the runtime folder) nobody else reaches the
        // socket. Elsewhere Qt makes the socket its owner's alone: it binds it under a random name
        // in a private folder of its own and moves it over the path, a millisecond of the start-up.
        const QFileInfo folder(m_folder);
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const bool privateFolder = folder.isDir() && folder.ownerId() == ::geteuid() && !(folder.permissions() & others);
        m_server->setSocketOptions(privateFolder ? QLocalServer::NoOptions : QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LocalSocketRecoveryHandoff::acceptConnection);
    }
    // Another start of this installation holds the lock and takes the links: this one is ready
    // all the same, and must not listen. Qt binds a socket with access options under a temporary
    // name and renames it over the path, so listening here would take the path from the running
    // instance, and removing it on exit would leave that instance unreachable.
    if (m_lockFd < 0)
        return true;
    // Only the start that holds the installation's lock may clear a socket left by a crash.
    QLocalServer::removeServer(socketPath());
    return m_server->listen(socketPath());
}

bool LocalSocketRecoveryHandoff::isAccepting() const
{
    return m_server && m_server->isListening();
}

void LocalSocketRecoveryHandoff::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kHeaderBytes + kMaxPayload - buffer->size());
            if (buffer->size() < kHeaderBytes)
                return;
            const quint32 id = qFromBigEndian<quint32>(buffer->constData());
            const quint32 length = qFromBigEndian<quint32>(buffer->constData() + 4);
            const bool wellFramed = id == messageId && length >= 2 && length <= quint32(kMaxPayload);
            if (wellFramed && buffer->size() < kHeaderBytes + qsizetype(length))
                return;
            const QByteArrayView payload = QByteArrayView(*buffer).sliced(kHeaderBytes, wellFramed ? length : 0);
            const bool accepted = wellFramed && isAccepting() && isValidRecoveryLinkData(payload);
            socket->write(QByteArray(1, accepted ? '\1' : '\0'));
            socket->flush();
            socket->disconnectFromServer();
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            if (accepted) {
                emit linkReceived(QString::fromUtf8(payload.first(payload.size() - 1)));
                emit activationRequested();
            }
        });
    }
}

} // namespace quorvane
