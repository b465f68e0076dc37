/*
 * Turns single-row change events of a filtered table into complete lists of the rows seen so far.
 * Opening stores the handlers and joins a channel of its own; each change then updates the map of
 * rows and sends out the whole map, while join results go to the other handlers. Cancelling is
 * final, and later events are ignored.
 */
#include "core/data/RealtimeRowStream.h"

#include "core/backend/RealtimeClient.h"
#include "core/runtime/JsonReader.h"

#include <atomic>

namespace quorvane {

namespace realtime_row_stream {

// Channel topics must not repeat on one socket.
QString nextTopic(const QString& table)
{
    // One counter serves all tables: a first stream on "trips" gets rows-trips-1, and a next one
    // on "stops" gets rows-stops-2.
    static std::atomic<int> counter{0};
    return QStringLiteral("rows-%1-%2").arg(table).arg(++counter);
}

} // namespace realtime_row_stream

RealtimeRowStream::RealtimeRowStream(RealtimeClient& realtime, QString table, QString primaryKey,
    QString filterColumn, QString filterValue)
    : m_realtime(realtime)
    , m_table(std::move(table))
    , m_primaryKey(std::move(primaryKey))
    , m_filterColumn(std::move(filterColumn))
    , m_filterValue(std::move(filterValue))
{
}

RealtimeRowStream::~RealtimeRowStream()
{
    cancel();
}

void RealtimeRowStream::open(Handlers handlers)
{
    // Stored before subscribing, so that an early status or change finds its handler.
    m_handlers = std::move(handlers);
    m_channel = m_realtime.channel(realtime_row_stream::nextTopic(m_table));
    m_channel
        ->onPostgresChanges(QStringLiteral("*"), m_table, [this](const Json& payload) { change(payload); },
            m_filterColumn + QStringLiteral("=eq.") + m_filterValue)
        .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
            if (m_cancelled)
                return;
            switch (status) {
            case RealtimeSubscribeStatus::subscribed:
                m_joined = true;
                if (m_handlers.joined)
                    m_handlers.joined();
                break;
            // Both failures travel as one error type that keeps the status, which the watcher
            // reports as liveUnavailable instead of failed.
            case RealtimeSubscribeStatus::timedOut:
            case RealtimeSubscribeStatus::channelError:
                if (m_handlers.error)
                    m_handlers.error(std::make_exception_ptr(RealtimeSubscriptionError(status)));
                break;
            case RealtimeSubscribeStatus::closed:
                if (m_handlers.done)
                    m_handlers.done();
                break;
            }
        });
}

void RealtimeRowStream::cancel()
{
    if (m_cancelled)
        return;
    // Set before the channel is removed, so a closed status caused by the removal is not reported
    // as the stream ending.
    m_cancelled = true;
    if (m_channel)
        m_realtime.removeChannel(m_channel);
    m_channel = nullptr;
}

void RealtimeRowStream::change(const Json& payload)
{
    if (m_cancelled || !payload.is_object())
        return;
    const auto type = payload.find("type");
    // Anything not marked as a deletion, even with a missing type, is handled as a new or updated
    // row.
    const bool deleted = type != payload.end() && type->is_string() && *type == "DELETE";
    if (deleted) {
        const auto old = payload.find("old_record");
        if (old != payload.end())
            m_rows.remove(JsonReader(*old).textOr(m_primaryKey.toStdString(), {}, JsonReader::TextOf::anyValue));
    } else {
        const auto record = payload.find("record");
        if (record == payload.end() || !record->is_object())
            return;
        // Inserting under an existing key replaces that row, so an update never adds a second
        // copy.
        m_rows.insert(JsonReader(*record).textOr(m_primaryKey.toStdString(), {}, JsonReader::TextOf::anyValue), *record);
    }
    // Rows come out in the text order of their keys, so "10" stands before "2".
    Json rows = Json::array();
    for (const Json& row : m_rows)
        rows.push_back(row);
    if (m_handlers.data)
        m_handlers.data(rows);
}

} // namespace quorvane
