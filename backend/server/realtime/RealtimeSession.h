#pragma once

#include "realtime/PhoenixMessage.h"
#include "realtime/RealtimeChannel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace quorvane::backend {
class WebSocketConnection;
} // namespace quorvane::backend

namespace quorvane::backend::realtime {

class RealtimeHub;

// One client socket speaking the Phoenix channels protocol: heartbeats, joins with their
// postgres_changes bindings, leaves, token refresh and broadcast. Lives on the hub's thread.
class RealtimeSession : public QObject
{
    Q_OBJECT

public:
    // Takes the connection; apiKey is the identity of joins without an access token.
    RealtimeSession(WebSocketConnection *socket, PhoenixMessage::Framing framing, QByteArray apiKey, RealtimeHub &hub);
    ~RealtimeSession() override;

    QHash<QString, RealtimeChannel> &channels() { return m_channels; }

    void send(const PhoenixMessage &message);
    // Pushes a server event on a joined channel.
    void push(const RealtimeChannel &channel, const QString &event, Json payload);

    // Closes the channels whose token has expired (a system error, then phx_close) and the
    // socket itself when the client has been silent for longer than idleLimitMs.
    void sweep(qint64 nowSeconds, qint64 idleLimitMs);
    // Ends a channel on the server's initiative with a system error and phx_close.
    void closeChannel(const QString &topic, const QString &message);
    // Ends a channel as if it had died on the server: phx_error, after which clients join again.
    void failChannel(const QString &topic);
    void disconnectSocket();

signals:
    void finished(RealtimeSession *session);

private:
    void onText(const QByteArray &text);
    void onBinary(const QByteArray &frame);
    void handle(const QByteArray &text);
    void handle(const PhoenixMessage &message);
    void reply(const PhoenixMessage &to, const char *status, Json response = Json::object());
    void join(const PhoenixMessage &message);
    // Why a postgres_changes binding cannot be served; empty when it can.
    QString checkBinding(const Json &entry, const QString &schema, ChangeBinding &binding);
    void leave(const PhoenixMessage &message);
    void refreshToken(const PhoenixMessage &message, RealtimeChannel &channel);
    void broadcast(const PhoenixMessage &message, RealtimeChannel &channel);
    void systemMessage(const RealtimeChannel &channel, const char *status, const char *extension, const QString &text);

    WebSocketConnection *m_socket;
    PhoenixMessage::Framing m_framing;
    RealtimeHub &m_hub;
    QByteArray m_apiKey; // the socket's apikey: the identity of joins without an access_token
    QHash<QString, RealtimeChannel> m_channels;
    QElapsedTimer m_lastHeard;
};

} // namespace quorvane::backend::realtime
