/*
 * Adapts one QWebSocket to the owner's callbacks. The signals are connected in the constructor,
 * before open() can be called, and a callback left empty is skipped. An engine ends in one of two
 * ways: deleting it cuts the connection at once, while release() silences it and leaves the
 * deletion to the event loop, where the socket's end takes the engine along.
 */
#include "core/backend/engine/WebSocketEngine.h"

#include <QAbstractSocket>
#include <QWebSocket>

namespace quorvane {
namespace {

class QtWebSocketEngine final : public WebSocketEngine {
public:
    explicit QtWebSocketEngine(WebSocketEvents events)
        : m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest)), m_events(std::move(events))
    {
        QObject::connect(m_socket, &QWebSocket::connected, m_socket, [this] {
            if (m_events.connected)
                m_events.connected();
        });
        QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] {
            if (m_events.disconnected)
                m_events.disconnected();
        });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket, [this](const QString& text) {
            if (m_events.textReceived)
                m_events.textReceived(text);
        });
    }
    ~QtWebSocketEngine() override
    {
        if (!m_socket)
            return;
        // The signals are cut first, so the abort below cannot call back into an engine that is
        // being destroyed.
        m_socket->disconnect();
        m_socket->abort();
        delete m_socket;
    }

    void open(const QUrl& url) override { m_socket->open(url); }
    void sendText(const QString& text) override { m_socket->sendTextMessage(text); }
    void close() override
    {
        // The closing handshake is a frame written to the server: a socket still connecting has
        // none to write it to (Qt warns and drops it), so it is simply cut.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->close();
        else
            m_socket->abort();
    }
    void abort() override { m_socket->abort(); }
    void release() override
    {
        m_events = {};
        m_socket->disconnect();
        // The engine goes with its socket.
        QObject::connect(m_socket, &QObject::destroyed, [this] {
            // Cleared before the delete: the destructor then returns early instead of aborting and
            // deleting a socket that is already being destroyed.
            m_socket = nullptr;
            delete this;
        });
        m_socket->deleteLater();
    }

private:
    QWebSocket* m_socket;
    WebSocketEvents m_events;
};

} // namespace
} // namespace quorvane

extern "C" quorvane::WebSocketEngine* quorvane_create_web_socket(quorvane::WebSocketEvents events)
{
    return new quorvane::QtWebSocketEngine(std::move(events));
}
