#pragma once

#include "realtime/PhoenixMessage.h"
#include "realtime/RowVisibility.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

namespace quorvane::backend {
struct Caller;
class PgConnection;
class ServerServices;
} // namespace quorvane::backend

namespace quorvane::backend::realtime {

class ChangeListener;
class RealtimeSession;

// The realtime service on its own thread: every client socket, the change feed and its fan-out
// to the subscribers allowed to see each change, and broadcast between subscribers.
class RealtimeHub : public QObject
{
    Q_OBJECT

public:
    // Sockets silent for this long are closed (clients send a heartbeat every 25 to 30 s).
    static constexpr qint64 idleLimitMs = 60000;
    // Changes taken from the queue per round trip.
    static constexpr int batchSize = 500;

    explicit RealtimeHub(ServerServices &services);
    ~RealtimeHub() override;

    // The rest runs on the hub's thread.
    void start();
    void stop();
    // What a socket's opening handshake said, checked on the HTTP worker that read it.
    struct Opening
    {
        QByteArray key; // Sec-WebSocket-Key
        PhoenixMessage::Framing framing = PhoenixMessage::Framing::Object;
        QByteArray apiKey; // the apikey of the request's query
    };

    // Takes over a socket whose WebSocket upgrade request has been read but not answered.
    void adopt(QTcpSocket *socket, const Opening &opening);
    // Relays a broadcast to every channel joined on `topic` ("realtime:<name>"), except the
    // sender's own channel unless it asked for its own messages.
    void relay(const QString &topic, const Json &message, const RealtimeSession *sender = nullptr);

    // Test hook: ends the channels whose topic starts with topicPrefix (every channel when it is
    // empty) with phx_error, as when a channel dies on the server, or aborts the sockets that
    // hold them. Returns how many channels or sockets were dropped.
    int drop(const QString &topicPrefix, bool sockets);

    ServerServices &services() const { return m_services; }
    qint64 nextBindingId() { return ++m_lastBindingId; }
    // The catalog entry of a published table of public; none when the table is not published
    // (or the database cannot say).
    std::optional<TableInfo> publishedTable(const QString &name);
    // The tracking topic's link is live and, with a publisher, of the publisher's company; false
    // when the database cannot say.
    bool isLiveTrackingTopic(const QString &topic, const Caller *publisher);

private:
    struct Change
    {
        qint64 id = 0;
        QString table;
        QString type;
        Json record;
        Json oldRecord;
        QString commitTimestamp;

        // The row a change is about, which filters and row-level security judge: the old one of a
        // DELETE, the new one otherwise.
        const Json &row() const { return type == QLatin1String("DELETE") ? oldRecord : record; }
    };

    void drainChanges();
    void scheduleDrain(int delayMs = 0);
    void deliver(const std::vector<Change> &changes);
    void sweep();
    PgConnection *database();
    void dropDatabase();

    ServerServices &m_services;
    bool m_running = false;
    ChangeListener *m_listener = nullptr;
    QList<RealtimeSession *> m_sessions;
    std::unique_ptr<PgConnection> m_database;
    std::unique_ptr<RowVisibility> m_visibility;
    QHash<QString, TableInfo> m_tables; // published tables with subscribers, by name
    QHash<QString, TableInfo> m_published; // every published table, as joins last read them
    QElapsedTimer m_publishedRead;
    QTimer m_sweepTimer;
    QTimer m_drainTimer;
    qint64 m_lastBindingId = 0;
};

} // namespace quorvane::backend::realtime
