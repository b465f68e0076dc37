/*
 * Fans database changes and client broadcasts out to the sessions whose channels match. A wake-up
 * from the listener arms the drain timer; drainChanges() takes a batch from the queue and
 * deliver() matches it against bindings, has row visibility judged for each identity and pushes
 * what is left. Nothing here is locked, so after construction the sessions, caches and database
 * connection belong to the hub's thread. The connection and the visibility checker built on it are
 * created and dropped together. Sending can end a session, so loops that push work on copies and
 * look sessions up again.
 */
#include "realtime/RealtimeHub.h"

#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "http/WebSocketConnection.h"
#include "realtime/ChangeListener.h"
#include "realtime/RealtimeSession.h"
#include "realtime/TrackingLinks.h"

#include <QDebug>
#include <QHash>
#include <QTcpSocket>

namespace quorvane::backend::realtime {

namespace {

// Wait before the queue is tried again after the database could not be reached or a take failed.
constexpr int databaseRetryMs = 1000;
// Joins read what they need of the catalog from this cache; it is read again at most this often,
// so that a flood of joins costs the hub's thread one query per interval, not one per join.
constexpr qint64 publishedTablesRefreshMs = 1000;

} // namespace

// The timers are given the hub as parent so that moveToThread() takes them along. A parentless
// member timer would stay on the constructing thread, and could not be started from the hub's.
RealtimeHub::RealtimeHub(ServerServices &services)
    : m_services(services), m_sweepTimer(this), m_drainTimer(this)
{
    m_sweepTimer.setInterval(1000);
    connect(&m_sweepTimer, &QTimer::timeout, this, &RealtimeHub::sweep);
    m_drainTimer.setSingleShot(true);
    connect(&m_drainTimer, &QTimer::timeout, this, &RealtimeHub::drainChanges);
}

RealtimeHub::~RealtimeHub()
{
    stop();
}

void RealtimeHub::start()
{
    // Never listens: the HTTP server hands over upgraded sockets (see adopt()).
    m_running = true;
    // Created here and not in the constructor, so that it belongs to the hub's thread. The signal
    // is connected before start(), so the first wake-up is not missed.
    m_listener = new ChangeListener(m_services.appConnInfo(), this);
    connect(m_listener, &ChangeListener::changesPending, this, [this] { scheduleDrain(); });
    m_listener->start();
    m_sweepTimer.start();
}

// May run twice, as when the destructor follows an explicit stop: the second run finds no
// sessions, listener or connection.
void RealtimeHub::stop()
{
    m_running = false;
    m_sweepTimer.stop();
    m_drainTimer.stop();
    const QList<RealtimeSession *> sessions = m_sessions;
    m_sessions.clear();
    for (RealtimeSession *session : sessions) {
        // Cuts the link to the finished handler first. Otherwise closing the socket could schedule
        // a deferred delete for a session that is deleted right here.
        session->disconnect(this);
        session->disconnectSocket();
        delete session;
    }
    if (m_listener) {
        m_listener->stop();
        delete m_listener;
        m_listener = nullptr;
    }
    m_visibility.reset();
    m_database.reset();
}

void RealtimeHub::adopt(QTcpSocket *socket, const Opening &opening)
{
    // A client gone before the hand-over reached this thread has no session to end.
    if (!m_running || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // One limit for both: a frame or message past it is refused as its length is read, before
    // any of it is buffered.
    const qint64 limit = m_services.config().realtimeMaxMessageBytes;
    auto *connection = new WebSocketConnection(socket, opening.key, {limit, limit});
    auto *session = new RealtimeSession(connection, opening.framing, opening.apiKey, *this);
    m_sessions.append(session);
    connect(session, &RealtimeSession::finished, this, [this](RealtimeSession *finished) {
        // Leaves the list at once, which is what the contains() checks in relay() and deliver()
        // rely on. The object itself is deleted later because it is still emitting this signal.
        m_sessions.removeOne(finished);
        finished->deleteLater();
    });
}

void RealtimeHub::relay(const QString &topic, const Json &message, const RealtimeSession *sender)
{
    // A copy: a send may drop a socket that does not read, which ends its session.
    const QList<RealtimeSession *> sessions = m_sessions;
    for (RealtimeSession *session : sessions) {
        // Compares pointers only, so a session that ended earlier in this loop is skipped without
        // being touched.
        if (!m_sessions.contains(session))
            continue;
        const auto found = session->channels().constFind(topic);
        if (found == session->channels().constEnd())
            continue;
        // Broadcasts that arrive over HTTP have no sender, so every channel joined on the topic
        // gets them.
        if (session == sender && !found->broadcastSelf)
            continue;
        session->push(*found, QStringLiteral("broadcast"), message);
    }
}

int RealtimeHub::drop(const QString &topicPrefix, bool sockets)
{
    int dropped = 0;
    const QList<RealtimeSession *> sessions = m_sessions;
    for (RealtimeSession *session : sessions) {
        // Topics are gathered before any channel is ended, so that failChannel() cannot disturb
        // the walk over channels().
        QStringList topics;
        for (const RealtimeChannel &channel : std::as_const(session->channels())) {
            if (channel.topic.startsWith(topicPrefix))
                topics << channel.topic;
        }
        if (sockets) {
            // An empty prefix also closes sockets that have joined nothing. The count is per
            // socket here and per channel below: a session with three matching channels adds 1
            // with sockets set, 3 without.
            if (!topics.isEmpty() || topicPrefix.isEmpty()) {
                session->disconnectSocket();
                ++dropped;
            }
            continue;
        }
        for (const QString &topic : std::as_const(topics))
            session->failChannel(topic);
        dropped += static_cast<int>(topics.size());
    }
    return dropped;
}

// Returns a healthy connection, opening one if needed, or null when that fails. A call may replace
// the connection and m_visibility, so pointers to either from before it must not be used
// afterwards.
PgConnection *RealtimeHub::database()
{
    if (m_database && !m_database->isHealthy())
        dropDatabase();
    if (!m_database) {
        try {
            m_database = std::make_unique<PgConnection>(m_services.appConnInfo());
        } catch (const PgError &error) {
            qWarning().noquote() << "realtime: cannot reach the database:" << error.message();
            return nullptr;
        }
        m_visibility = std::make_unique<RowVisibility>(*m_database, m_services);
    }
    return m_database.get();
}

void RealtimeHub::dropDatabase()
{
    // The checker goes first because it was built on this connection.
    m_visibility.reset();
    m_database.reset();
}

bool RealtimeHub::isLiveTrackingTopic(const QString &topic, const Caller *publisher)
{
    if (!database())
        return false;
    try {
        // The transaction lives inside the try block, so it has ended before the handler may
        // destroy the connection under it. The handlers of publishedTable() and drainChanges()
        // depend on the same scoping.
        CallerTransaction transaction(*m_database, serviceRoleCaller(), m_services.transactionSettings());
        return realtime::isLiveTrackingTopic(transaction, topic, publisher);
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: cannot check a tracking link:" << error.message();
        if (error.isConnectionFailure())
            dropDatabase();
        return false;
    }
}

// Answers from a cache up to a second old: a table published 300 ms after the last read is unknown
// to joins for another 700 ms. When no connection can be had, the last list read still answers;
// when the query itself fails, the answer is none. The timer restarts on success only, so the next
// call after a failure tries again.
std::optional<TableInfo> RealtimeHub::publishedTable(const QString &name)
{
    const bool stale = !m_publishedRead.isValid() || m_publishedRead.elapsed() >= publishedTablesRefreshMs;
    if (stale && database()) {
        try {
            PgParams none;
            CallerTransaction transaction(*m_database, serviceRoleCaller(), m_services.transactionSettings());
            const PgResult names = transaction.execAndCommit("SELECT table_name FROM realtime.published_tables", none);
            QStringList published;
            for (int row = 0; row < names.rows(); ++row)
                published << names.text(row, 0);
            // Filled aside and swapped in whole, so a lookup that throws leaves the previous cache
            // intact.
            QHash<QString, TableInfo> tables;
            for (TableInfo &table : m_visibility->tables(published))
                tables.insert(table.name, std::move(table));
            // What the fan-out knows of each table follows the catalog.
            m_published = std::move(tables);
            // Overwrites the entries deliver() uses, so that its columns and primary keys follow
            // schema changes.
            for (auto it = m_published.cbegin(); it != m_published.cend(); ++it)
                m_tables.insert(it.key(), it.value());
            m_publishedRead.start();
        } catch (const PgError &error) {
            qWarning().noquote() << "realtime: cannot read the published tables:" << error.message();
            if (error.isConnectionFailure())
                dropDatabase();
            return std::nullopt;
        }
    }
    const auto found = m_published.constFind(name);
    if (found == m_published.constEnd()) {
        // Forgetting the entry makes deliver() ask the catalog again for this table.
        m_tables.remove(name);
        return std::nullopt;
    }
    return *found;
}

// Merges wake-ups into one pending drain. A delayed request never postpones a timer already
// running, but a request without delay overrides a retry: if 800 ms of a retry remain when the
// listener signals, the drain runs on the next turn of the event loop.
void RealtimeHub::scheduleDrain(int delayMs)
{
    if (!m_drainTimer.isActive() || delayMs == 0)
        m_drainTimer.start(delayMs);
}

void RealtimeHub::drainChanges()
{
    PgConnection *connection = database();
    if (!connection) {
        scheduleDrain(databaseRetryMs);
        return;
    }
    std::vector<Change> changes;
    try {
        PgParams params;
        // add() binds the value and returns the placeholder text that goes into the statement.
        const QByteArray limit = params.add(QByteArray::number(batchSize), PgOid::Int4);
        CallerTransaction transaction(*connection, serviceRoleCaller(), m_services.transactionSettings());
        // The take is committed before anything is delivered, so a failure in deliver() does not
        // bring these changes back.
        const PgResult result = transaction.execAndCommit(
            "SELECT id, table_name, type, record, old_record, commit_timestamp FROM realtime.take_changes(" + limit + ")",
            params);
        changes.reserve(static_cast<size_t>(result.rows()));
        for (int row = 0; row < result.rows(); ++row) {
            Change change;
            change.id = result.toInt(row, 0);
            change.table = result.text(row, 1);
            change.type = result.text(row, 2);
            // SQL null becomes {}, so filters and the primary key lookup are given an object.
            // Malformed JSON becomes a discarded value and does not abort the batch.
            change.record = result.isNull(row, 3) ? Json::object() : Json::parse(result.view(row, 3), nullptr, false);
            change.oldRecord = result.isNull(row, 4) ? Json::object() : Json::parse(result.view(row, 4), nullptr, false);
            change.commitTimestamp = result.text(row, 5);
            changes.push_back(std::move(change));
        }
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: cannot take changes:" << error.message();
        if (error.isConnectionFailure())
            dropDatabase();
        scheduleDrain(databaseRetryMs);
        return;
    }
    if (changes.empty())
        return;
    try {
        deliver(changes);
    } catch (const std::exception &error) {
        // The changes are lost to subscribers, who re-read over REST when they reconnect; the
        // service itself carries on.
        qWarning().noquote() << "realtime: delivering changes failed:" << error.what();
    }
    // A full batch of 500 suggests more is waiting, while 499 means the queue was emptied. Going
    // through the timer instead of looping lets the event loop serve sockets between batches.
    if (changes.size() == static_cast<size_t>(batchSize))
        scheduleDrain();
}

// Works in passes: collect the deliveries that bindings ask for, load table entries not yet known,
// judge visibility per group, then push. Nothing is sent before all the checks are done, and
// deliveries go out in the order of the batch.
void RealtimeHub::deliver(const std::vector<Change> &changes)
{
    // Channels whose token ran out get nothing more.
    sweep();

    // Names its channel by topic instead of by pointer, because the channel may be gone by the
    // time the message is pushed.
    struct Delivery
    {
        size_t change;
        RealtimeSession *session;
        QString topic;
        Json ids;
        QString group; // the visibility check this delivery waits on
    };
    // The changes one identity may receive from one table, judged together. `changes` holds rising
    // indices into the batch without duplicates, and `oldVisible` is a subset of `visible`.
    struct Group
    {
        Caller caller;
        QString table;
        QList<size_t> changes;
        QSet<size_t> visible; // indices into `changes`
        QSet<size_t> oldVisible; // updates whose former row the caller could see as well
    };
    std::vector<Delivery> deliveries;
    QHash<QString, Group> groups;
    QSet<QString> tables;

    for (size_t index = 0; index < changes.size(); ++index) {
        const Change &change = changes[index];
        const Json &record = change.row();
        for (RealtimeSession *session : std::as_const(m_sessions)) {
            for (const RealtimeChannel &channel : std::as_const(session->channels())) {
                // A channel gets one message per change, however many of its bindings match: if
                // bindings 7 and 9 both accept it, ids is [7, 9].
                Json ids = Json::array();
                for (const ChangeBinding &binding : channel.bindings) {
                    if (binding.table == change.table && binding.accepts(change.type, record))
                        ids.push_back(binding.id);
                }
                if (ids.empty())
                    continue;
                // One check per identity and table, whatever the number of channels that share it.
                const QString key = QString::fromUtf8(channel.caller.roleName()) + QChar(0x1f) +
                                    QString::fromUtf8(channel.caller.claimsJson) + QChar(0x1f) + change.table;
                Group &group = groups[key];
                // The batch is walked in order, so comparing with the last index is enough to keep
                // duplicates out. Two channels of one caller that match change 4 give two
                // deliveries but a single entry in the group.
                if (group.changes.isEmpty() || group.changes.last() != index) {
                    if (group.changes.isEmpty()) {
                        group.caller = channel.caller;
                        group.table = change.table;
                    }
                    group.changes.append(index);
                }
                tables.insert(change.table);
                deliveries.push_back({index, session, channel.topic, std::move(ids), key});
            }
        }
    }
    if (deliveries.empty())
        return;

    // Without a connection nobody's access can be judged, so the batch reaches no one. The call
    // also makes sure that m_visibility exists.
    if (!database())
        return;
    m_visibility->beginBatch();
    QStringList unknown;
    for (const QString &table : std::as_const(tables)) {
        if (!m_tables.contains(table))
            unknown << table;
    }
    try {
        for (TableInfo &table : m_visibility->tables(unknown))
            m_tables.insert(table.name, std::move(table));
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: cannot read the published tables:" << error.message();
        if (error.isConnectionFailure())
            dropDatabase();
        return;
    }

    for (Group &group : groups) {
        const auto table = m_tables.constFind(group.table);
        if (table == m_tables.constEnd() || !m_visibility)
            continue; // unpublished since: nobody gets it
        // Pointers into the batch, which is const and keeps its size, so they hold for the whole
        // check.
        QList<const Json *> records;
        records.reserve(group.changes.size());
        for (size_t index : std::as_const(group.changes))
            records.append(&changes[index].row());
        const QSet<int> positions = m_visibility->visible(group.caller, *table, records);
        // Positions count within `records`, not within the batch. With group.changes [2, 5, 9],
        // position 1 means change 5.
        for (int position : positions) {
            if (position >= 0 && position < group.changes.size())
                group.visible.insert(group.changes[position]);
        }
        // An update judged by its new row may have moved the row in from where the caller could
        // not see it: its former contents go only to those who could have read them.
        QList<size_t> updates;
        QList<const Json *> oldRecords;
        for (size_t index : std::as_const(group.changes)) {
            // Only updates whose new row passed are asked about again. `updates` and `oldRecords`
            // grow in step, so a position in one fits the other.
            if (group.visible.contains(index) && changes[index].type == QLatin1String("UPDATE")) {
                updates.append(index);
                oldRecords.append(&changes[index].oldRecord);
            }
        }
        for (int position : m_visibility->visible(group.caller, *table, oldRecords)) {
            if (position >= 0 && position < updates.size())
                group.oldVisible.insert(updates[position]);
        }
    }

    // Each change is rendered at most once per form, with the full old record or with its key
    // only, and shared by all its deliveries. A null entry has not been built yet.
    std::vector<Json> data(changes.size());
    std::vector<Json> dataWithKeyOnly(changes.size());
    for (const Delivery &delivery : deliveries) {
        const auto group = groups.constFind(delivery.group);
        if (group == groups.constEnd() || !group->visible.contains(delivery.change))
            continue;
        // An earlier push in this loop may have ended the session or its channel, so both are
        // looked up again before use.
        if (!m_sessions.contains(delivery.session))
            continue;
        const auto channel = delivery.session->channels().constFind(delivery.topic);
        if (channel == delivery.session->channels().constEnd())
            continue;
        const Change &change = changes[delivery.change];
        // Suppose an update moves row 5 to a company that could not see it before: with primary
        // key id, that company's subscribers get old_record {"id": 5}. A DELETE was already judged
        // by its old row, so it keeps the full record.
        const bool keyOnly = change.type == QLatin1String("UPDATE") && !group->oldVisible.contains(delivery.change);
        Json &changeData = keyOnly ? dataWithKeyOnly[delivery.change] : data[delivery.change];
        if (changeData.is_null()) {
            const TableInfo table = m_tables.value(change.table);
            changeData = Json::object();
            changeData["schema"] = "public";
            changeData["table"] = change.table.toStdString();
            changeData["commit_timestamp"] = change.commitTimestamp.toStdString();
            changeData["type"] = change.type.toStdString();
            changeData["record"] = change.record;
            if (keyOnly) {
                Json key = Json::object();
                for (const QString &column : table.primaryKey) {
                    const std::string name = column.toStdString();
                    // A key column missing from the old record is left out, not sent as null.
                    if (const auto value = change.oldRecord.find(name); value != change.oldRecord.end())
                        key[name] = *value;
                }
                changeData["old_record"] = std::move(key);
            } else {
                changeData["old_record"] = change.oldRecord;
            }
            changeData["columns"] = table.columns;
            changeData["errors"] = nullptr;
        }
        Json payload = Json::object();
        payload["ids"] = delivery.ids;
        payload["data"] = changeData;
        delivery.session->push(*channel, QStringLiteral("postgres_changes"), std::move(payload));
    }
}

void RealtimeHub::sweep()
{
    // The clock is in epoch seconds, like a channel's token expiry, while the idle limit is in
    // milliseconds.
    const qint64 now = m_services.clock().nowSeconds();
    // A session that finishes during the sweep leaves m_sessions but is deleted later, so the
    // pointers in this copy stay usable to the end of the loop.
    const QList<RealtimeSession *> sessions = m_sessions;
    for (RealtimeSession *session : sessions)
        session->sweep(now, idleLimitMs);
}

} // namespace quorvane::backend::realtime
