#include "testing/RefusedPort.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace quorvane::testing {

RefusedPort::RefusedPort() : m_socket(std::make_unique<QTcpSocket>())
{
    // DontShareAddress: no SO_REUSEADDR on Unix, the exclusive bind on Windows. With the address
    // shared, another socket that shares it could bind the port and listen on it.
    if (!m_socket->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
        throw std::runtime_error("cannot bind a loopback port: " + m_socket->errorString().toStdString());
    m_port = m_socket->localPort();
}

RefusedPort::~RefusedPort() = default;

QUrl RefusedPort::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

} // namespace quorvane::testing
