#pragma once

// Shared pieces of the self-update tests: a feed document builder, a raw HTTP server for answers
// the scripted fake server cannot give (bodies delimited by closing the connection), and fakes of
// the feed and the launcher.

#include "core/shell/InstallerLauncher.h"
#include "core/shell/ReleaseFeedClient.h"

#include "core/runtime/Json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace quorvane::testing {

inline QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Answers every request with the same raw bytes and closes the connection.
class RawHttpServer {
public:
    explicit RawHttpServer(QByteArray response) : m_response(std::move(response))
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the raw server cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffer += socket->readAll();
                    if (!m_buffer.contains("\r\n\r\n"))
                        return;
                    m_buffer.clear();
                    ++m_requests;
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

    // A 200 answer whose body ends when the connection closes (no declared length).
    static QByteArray closeDelimited(const QByteArray& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_buffer;
    int m_requests = 0;
};

class FakeFeed final : public ReleaseFeed {
public:
    QCoro::Task<std::optional<ReleaseInfo>> fetchLatest() override
    {
        ++calls;
        // A copy: QCoro moves from what co_return names.
        co_return std::optional<ReleaseInfo>(next);
    }
    std::optional<ReleaseInfo> next;
    int calls = 0;
};

class FakeLauncher final : public InstallerLauncher {
public:
    void startDetached(const QString& program, const QStringList& arguments) override
    {
        if (fail)
            throw std::runtime_error("cannot start");
        started.append({program, arguments});
    }
    QList<std::pair<QString, QStringList>> started;
    bool fail = false;
};

} // namespace quorvane::testing
