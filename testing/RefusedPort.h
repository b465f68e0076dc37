#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <memory>

class QTcpSocket;

namespace quorvane::testing {

// A loopback TCP port that refuses every connection at once, for as long as the object lives: a
// stopped server. The port is bound but never listened on, and bound exclusively, so no other
// socket can take it meanwhile, neither a listener handed a free port nor a connection's own end.
// A port taken from a server that was closed again is free, and with test programs running side by
// side another one's listener or outgoing connection may have it before the test connects.
class RefusedPort final {
public:
    // Throws std::runtime_error when no loopback port can be bound.
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> followed by `path` ("/rest/v1/x").
    QUrl url(const QString& path = {}) const;

private:
    std::unique_ptr<QTcpSocket> m_socket;
    quint16 m_port = 0;
};

} // namespace quorvane::testing
