#pragma once

#include "core/Caller.h"
#include "realtime/ChangeFilter.h"
#include "realtime/PhoenixMessage.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane::backend::realtime {

// One postgres_changes binding of a joined channel.
struct ChangeBinding
{
    qint64 id = 0;      // unique in the server; change events name it in "ids"
    QString event;      // as the client sent it ("*", "UPDATE", ...)
    QString type;       // upper-case: "*", "INSERT", "UPDATE" or "DELETE"
    QString table;
    QString filterText; // empty: no filter
    std::optional<ChangeFilter> filter;

    bool accepts(const QString &changeType, const Json &record) const
    {
        return (type == QLatin1String("*") || type == changeType) && (!filter || filter->matches(record));
    }
};

// A channel joined on one socket: its topic, the identity it reads changes as, and its bindings.
struct RealtimeChannel
{
    QString topic;  // "realtime:<name>"
    Json joinRef;
    Caller caller;
    qint64 tokenExpiresAt = 0; // epoch seconds; 0 = no "exp"
    bool broadcastSelf = false;
    bool broadcastAck = false;
    QList<ChangeBinding> bindings;

    QString name() const { return topic.mid(9); } // without "realtime:"
};

// Broadcast is open on the tracking channels only, "realtime:tracking:<share token>": the token
// is the secret that lets a viewer follow a shared vehicle. Every other topic carries database
// changes alone.
inline bool isBroadcastTopic(const QString &topic)
{
    static const QString prefix = QStringLiteral("realtime:tracking:");
    return topic.size() > prefix.size() && topic.startsWith(prefix);
}

} // namespace quorvane::backend::realtime
