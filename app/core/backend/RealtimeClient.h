#pragma once

// The realtime connection: Phoenix channels over one WebSocket (/realtime/v1/websocket,
// protocol 1.0.0 with JSON object frames). It joins channels with their postgres_changes
// bindings, keeps the socket alive with heartbeats, reconnects with back-off and rejoins,
// and carries the access token to every joined channel.
//
//   auto* channel = client.realtime().channel("work-order-list-cache-invalidation");
//   channel->onPostgresChanges("*", "trips", [](const Json& change) { ... })
//          .subscribe([](RealtimeSubscribeStatus status, const QString&) { ... });

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>


namespace quorvane {

struct BackendConfig;
class RealtimeClient;
class WebSocketEngine;

enum class RealtimeSubscribeStatus { subscribed, timedOut, closed, channelError };
// "subscribed", "timedOut", "closed", "channelError" (for logs).
QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status);

struct RealtimeSettings {
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds joinTimeout{10000};
    // Pauses before reconnecting the socket and before rejoining a channel, by attempt; the last
    // one repeats.
    QList<std::chrono::milliseconds> reconnectDelays{std::chrono::milliseconds(1000),
        std::chrono::milliseconds(2000), std::chrono::milliseconds(5000),
        std::chrono::milliseconds(10000)};
};

class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    // The `data` of a change ({schema, table, commit_timestamp, type, record, old_record, ...}).
    using EventCallback = std::function<void(const Json& payload)>;
    using StatusCallback = std::function<void(RealtimeSubscribeStatus status, const QString& message)>;

    enum class State { closed, joining, joined, leaving, errored };

    // `event` is "*", "INSERT", "UPDATE" or "DELETE"; `filter` like "trip_id=eq.<id>". Bindings
    // are added before subscribe().
    RealtimeChannel& onPostgresChanges(const QString& event, const QString& table,
        EventCallback callback, const QString& filter = {},
        const QString& schema = QStringLiteral("public"));

    // Joins now or as soon as the socket is open, and again after every reconnect.
    void subscribe(StatusCallback callback = {});
    // Leaves the channel; the status callback hears `closed`.
    void unsubscribe();

    const QString& topic() const { return m_topic; }
    State state() const { return m_state; }

private:
    friend class RealtimeClient;

    struct Binding {
        QString type; // "postgres_changes" or "broadcast"
        QString event;
        QString schema;
        QString table;
        QString filter;
        EventCallback callback;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient& client, QString topic);
    void join();
    void scheduleRejoin();
    void handleMessage(const QString& event, const Json& payload, const QString& ref);
    void handleJoinReply(const Json& payload);
    void dispatchChange(const Json& payload);
    void socketOpened();
    void socketClosed();
    void report(RealtimeSubscribeStatus status, const QString& message = {});
    Json joinPayload() const;

    RealtimeClient& m_client;
    QString m_topic;
    State m_state = State::closed;
    bool m_wanted = false;
    QList<Binding> m_bindings;
    StatusCallback m_statusCallback;
    QString m_joinRef;
    QString m_leaveRef;
    TimerHandle m_joinTimer;
    TimerHandle m_rejoinTimer;
    int m_rejoinAttempts = 0;
};

class RealtimeClient : public QObject {
    Q_OBJECT
public:
    RealtimeClient(const BackendConfig& config, Clock& clock, QObject* parent = nullptr,
        RealtimeSettings settings = {});
    ~RealtimeClient() override;

    // A new channel with the topic "realtime:" + name, owned by this client.
    RealtimeChannel* channel(const QString& name);
    // Leaves and deletes the channel; the socket closes when no channel is left.
    void removeChannel(RealtimeChannel* channel);
    QList<RealtimeChannel*> channels() const;

    // The token sent with joins (the anonymous key until told otherwise); every joined channel
    // gets the new one at once.
    void setAuth(const QString& token);
    const QString& accessToken() const { return m_accessToken; }

    bool isConnected() const;
    void connectSocket();
    void disconnectSocket();

signals:
    void connectionChanged(bool connected);

private:
    friend class RealtimeChannel;

    void push(const QString& topic, const QString& event, const Json& payload,
        const QString& ref = {}, const QString& joinRef = {});
    QString makeRef();
    std::chrono::milliseconds delayFor(int attempt) const;
    void onConnected();
    void onDisconnected();
    void onTextMessage(const QString& text);
    void sendHeartbeat();
    void scheduleReconnect();
    void closeSocketIfIdle();

    Clock& m_clock;
    RealtimeSettings m_settings;
    QUrl m_socketUrl;
    QString m_anonKey;
    QString m_accessToken;
    WebSocketEngine* m_socket = nullptr;
    bool m_connected = false;
    bool m_manualDisconnect = false;
    qint64 m_ref = 0;
    QString m_pendingHeartbeatRef;
    TimerHandle m_heartbeatTimer;
    TimerHandle m_reconnectTimer;
    int m_reconnectAttempts = 0;
    QList<QPointer<RealtimeChannel>> m_channels;
};

} // namespace quorvane
