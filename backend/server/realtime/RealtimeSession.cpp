/*
 * Serves one client socket: frames are parsed into Phoenix messages, routed by topic and event,
 * and answered through send(). Text and binary frames enter separately and meet in handle(const
 * PhoenixMessage &), which wants an entry in m_channels for whatever is neither a join nor on the
 * "phoenix" topic. A join adds that entry as its last step, once the token, the config and the
 * bindings have passed; leaving, closing, failing, rejoining or losing the socket removes it.
 * send() may itself drop the socket and clear m_channels, so code that still needs a channel after
 * sending must hold a copy, not a reference into the hash.
 */
#include "realtime/RealtimeSession.h"

#include "core/Config.h"
#include "core/FaultInjector.h"
#include "core/ServerServices.h"
#include "http/WebSocketConnection.h"
#include "realtime/RealtimeHub.h"
#include "realtime/TrackingLinks.h"

#include <QDebug>

namespace quorvane::backend::realtime {

namespace {

const QString topicPrefix = QStringLiteral("realtime:");

// A client that stops reading would make the server hold every change for it. Past this much
// unsent data its socket is dropped; on reconnecting it re-reads over REST, as after any outage.
constexpr qint64 maxBacklogBytes = 32 * 1024 * 1024;

// A missing key, a value of another type and a non-object all come back as an empty string, so
// callers test for empty and cannot tell these cases apart.
QString textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Only a JSON true counts: a "true" string, a 1 or a missing key reads as false.
bool flagOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

QString tokenFailureText(CallerResolver::Failure failure)
{
    return failure == CallerResolver::Failure::TokenExpired ? QStringLiteral("Token has expired")
                                                            : QStringLiteral("Invalid JWT token");
}

// Returns 0 when the token has no numeric exp claim, and sweep() takes 0 to mean that the channel
// does not expire by time. A fractional claim is cut to whole seconds.
qint64 expiryOf(const Caller &caller)
{
    const auto found = caller.claims.find("exp");
    return found != caller.claims.end() && found->is_number() ? found->get<qint64>() : 0;
}

} // namespace

RealtimeSession::RealtimeSession(WebSocketConnection *socket, PhoenixMessage::Framing framing, QByteArray apiKey,
                                 RealtimeHub &hub)
    : m_socket(socket), m_framing(framing), m_hub(hub), m_apiKey(std::move(apiKey))
{
    // As a QObject child the socket is deleted together with the session.
    m_socket->setParent(this);
    // Started here so that sweep() measures silence from the connection on, even for a client that
    // never sends a frame.
    m_lastHeard.start();
    connect(m_socket, &WebSocketConnection::textReceived, this, &RealtimeSession::onText);
    connect(m_socket, &WebSocketConnection::binaryReceived, this, &RealtimeSession::onBinary);
    // The channels go before finished is emitted, so whoever handles the signal finds a session
    // with no subscriptions left.
    connect(m_socket, &WebSocketConnection::disconnected, this, [this] {
        m_channels.clear();
        emit finished(this);
    });
}

RealtimeSession::~RealtimeSession() = default;

void RealtimeSession::disconnectSocket()
{
    m_channels.clear();
    m_socket->abort();
}

// A socket that is no longer open swallows the message silently, so callers need not check first.
// The backlog is measured before this message is added: at exactly 33554432 waiting bytes it is
// still queued, one byte more drops the client. Dropping clears m_channels, which invalidates
// references and iterators into it.
void RealtimeSession::send(const PhoenixMessage &message)
{
    if (!m_socket->isOpen())
        return;
    if (m_socket->bytesToWrite() > maxBacklogBytes) {
        qWarning().noquote() << "realtime: dropping a client that does not read its messages";
        disconnectSocket();
        return;
    }
    m_socket->sendText(message.serialize(m_framing));
}

// The message carries the channel's joinRef but no ref: it answers no request, and the client uses
// the join reference to match it to the right join of the topic.
void RealtimeSession::push(const RealtimeChannel &channel, const QString &event, Json payload)
{
    PhoenixMessage message;
    message.topic = channel.topic;
    message.event = event;
    message.payload = std::move(payload);
    message.joinRef = channel.joinRef;
    send(message);
}

// Both references are copied from the request, since the client pairs a reply with its request by
// ref. The topic need not be joined, which lets refused joins and heartbeats be answered the same
// way.
void RealtimeSession::reply(const PhoenixMessage &to, const char *status, Json response)
{
    PhoenixMessage message;
    message.topic = to.topic;
    message.event = QStringLiteral("phx_reply");
    message.payload = Json::object();
    message.payload["status"] = status;
    message.payload["response"] = std::move(response);
    message.ref = to.ref;
    message.joinRef = to.joinRef;
    send(message);
}

void RealtimeSession::systemMessage(const RealtimeChannel &channel, const char *status, const char *extension,
                                    const QString &text)
{
    Json payload = Json::object();
    payload["status"] = status;
    payload["extension"] = extension;
    payload["message"] = text.toStdString();
    payload["channel"] = channel.name().toStdString();
    push(channel, QStringLiteral("system"), std::move(payload));
}

void RealtimeSession::onText(const QByteArray &text)
{
    // Nothing a client sends may take the server down: a fault in handling one message ends that
    // client's socket only.
    try {
        handle(text);
    } catch (const std::exception &error) {
        qWarning().noquote() << "realtime: closing a socket after a failure:" << error.what();
        m_socket->close(WebSocketConnection::InternalError, QStringLiteral("internal error"));
    }
}

// Has its own try block because it does not pass through onText(). Like the text path, it restarts
// the silence timer before parsing, so a malformed frame still counts as a sign of life.
void RealtimeSession::onBinary(const QByteArray &frame)
{
    // Serializer 2.0.0 sends broadcasts as binary frames; 1.0.0 speaks text only.
    if (m_framing != PhoenixMessage::Framing::Array) {
        m_socket->close(WebSocketConnection::UnsupportedData, QStringLiteral("text frames only"));
        return;
    }
    try {
        m_lastHeard.restart();
        QString error;
        const auto message = PhoenixMessage::parseBinary(frame, &error, JsonLimits::of(m_hub.services().config()));
        // The parser reports two degrees of failure. No message at all means there is nothing to
        // reply to, so the socket is closed; a message together with an error text still has its
        // references, so just that request is refused and the socket stays open.
        if (!message) {
            m_socket->close(WebSocketConnection::ProtocolError, error);
            return;
        }
        if (!error.isEmpty()) {
            reply(*message, "error", Json{{"reason", error.toStdString()}});
            return;
        }
        handle(*message);
    } catch (const std::exception &error) {
        qWarning().noquote() << "realtime: closing a socket after a failure:" << error.what();
        m_socket->close(WebSocketConnection::InternalError, QStringLiteral("internal error"));
    }
}

void RealtimeSession::handle(const QByteArray &text)
{
    // Any text frame proves the client alive, not just a heartbeat, so a busy client is not timed
    // out by sweep().
    m_lastHeard.restart();
    QString error;
    const auto message = PhoenixMessage::parse(text, m_framing, &error, JsonLimits::of(m_hub.services().config()));
    if (!message) {
        m_socket->close(WebSocketConnection::ProtocolError, error);
        return;
    }
    handle(*message);
}

void RealtimeSession::handle(const PhoenixMessage &message)
{
    // The "phoenix" topic belongs to the socket, not to a channel, and has to be answered before
    // the lookup in m_channels, where it would be an unmatched topic.
    if (message.topic == QLatin1String("phoenix")) {
        if (message.event == QLatin1String("heartbeat"))
            reply(message, "ok");
        else
            reply(message, "error", Json{{"reason", "unknown event"}});
        return;
    }
    // Joins are also handled ahead of the lookup, because a first join has no entry yet.
    if (message.event == QLatin1String("phx_join")) {
        join(message);
        return;
    }
    // The handlers below receive a reference into the hash. leave() and a failed refreshToken()
    // remove that entry, so nothing may use the iterator after they return.
    const auto channel = m_channels.find(message.topic);
    if (channel == m_channels.end()) {
        reply(message, "error", Json{{"reason", "unmatched topic"}});
        return;
    }
    if (message.event == QLatin1String("phx_leave"))
        leave(message);
    else if (message.event == QLatin1String("access_token"))
        refreshToken(message, *channel);
    else if (message.event == QLatin1String("broadcast"))
        broadcast(message, *channel);
    else
        reply(message, "error", Json{{"reason", "unsupported event: " + message.event.left(100).toStdString()}});
}

// Every refusal is an error reply to the join and leaves the socket and its other channels alone.
// The new channel is built in a local variable and stored at the very end, so a join that stops
// halfway leaves no partial subscription behind.
void RealtimeSession::join(const PhoenixMessage &message)
{
    const auto refuse = [&](const QString &reason) {
        reply(message, "error", Json{{"reason", reason.toStdString()}});
    };
    // The bare prefix "realtime:" names no channel and is refused like a foreign topic.
    if (!message.topic.startsWith(topicPrefix) || message.topic.size() == topicPrefix.size()) {
        refuse(QStringLiteral("unmatched topic"));
        return;
    }
    if (!message.payload.is_object()) {
        refuse(QStringLiteral("join payload must be an object"));
        return;
    }
    // A topic that is already joined is exempt, since its new join replaces an entry instead of
    // adding one. With a limit of 100 and 100 channels open, rejoining one of them passes and a
    // 101st topic is refused.
    if (!m_channels.contains(message.topic) && m_channels.size() >= m_hub.services().config().realtimeMaxChannels) {
        refuse(QStringLiteral("too many channels on this socket"));
        return;
    }
    // A second join of a joined topic replaces the first, as Phoenix does.
    if (const auto previous = m_channels.constFind(message.topic); previous != m_channels.constEnd()) {
        // Copied because the entry is erased before the push. The phx_close carries the old
        // joinRef, which lets the client tell the end of the old join from the new one. This
        // happens before the checks below, so a rejoin they refuse leaves the topic unjoined.
        const RealtimeChannel old = *previous;
        m_channels.erase(previous);
        push(old, QStringLiteral("phx_close"), Json::object());
    }

    ServerServices &services = m_hub.services();
    QByteArray token = textOf(message.payload, "access_token").toUtf8();
    if (token.isEmpty())
        token = m_apiKey;
    CallerResolver::Result resolved = CallerResolver::resolveToken(token, services.config(), services.clock().nowSeconds());
    if (!resolved.caller) {
        refuse(tokenFailureText(resolved.failure));
        return;
    }

    FaultInjector &faults = services.faults();
    // A fault may be registered under the full topic or without the prefix: for
    // "realtime:tracking:abc" the second lookup asks for "tracking:abc".
    auto fault = faults.take({}, message.topic.toUtf8(), {FaultInjector::Kind::RealtimeJoinError});
    if (!fault)
        fault = faults.take({}, message.topic.mid(topicPrefix.size()).toUtf8(), {FaultInjector::Kind::RealtimeJoinError});
    if (fault) {
        refuse(fault->message.isEmpty() ? QStringLiteral("Join refused by the server") : fault->message);
        return;
    }

    const Json config = message.payload.value("config", Json::object());
    if (!config.is_object()) {
        refuse(QStringLiteral("config must be an object"));
        return;
    }
    // Private channels would need authorisation rules of their own; nothing here uses them.
    if (flagOf(config, "private")) {
        refuse(QStringLiteral("private channels are not supported"));
        return;
    }
    // Outside broadcast topics a join without change bindings would have nothing to receive. A
    // value that is not a list passes here on purpose of the later check, which reports it as a
    // binding error.
    const Json requestedChanges = config.value("postgres_changes", Json::array());
    if (!isBroadcastTopic(message.topic) && requestedChanges.is_array() && requestedChanges.empty()) {
        refuse(QStringLiteral("broadcast is only open on tracking:<share token> channels"));
        return;
    }
    // The token is the viewer's secret: only a live link's channel can be followed without a sign-in.
    if (isBroadcastTopic(message.topic) && resolved.caller->isAnon() && !m_hub.isLiveTrackingTopic(message.topic, nullptr)) {
        refuse(QString::fromLatin1(kNoLiveTrackingLink));
        return;
    }
    RealtimeChannel channel;
    channel.topic = message.topic;
    // Some joins come without a join reference; the ref of the join message then serves as one, so
    // later pushes can still be matched to it.
    channel.joinRef = message.joinRef.is_null() ? message.ref : message.joinRef;
    // Moves the caller out of resolved, so checks on resolved.caller belong above this line and
    // the expiry is read from the channel's own copy.
    channel.caller = std::move(*resolved.caller);
    channel.tokenExpiresAt = expiryOf(channel.caller);
    channel.broadcastSelf = flagOf(config.value("broadcast", Json::object()), "self");
    channel.broadcastAck = flagOf(config.value("broadcast", Json::object()), "ack");

    // The bindings are answered in the order asked, each with its id; a binding the server cannot
    // serve is reported afterwards as a system error of the postgres_changes extension.
    Json answered = Json::array();
    QString bindingError;
    Json requested = config.value("postgres_changes", Json::array());
    if (!requested.is_array()) {
        bindingError = QStringLiteral("postgres_changes must be a list");
        requested = Json::array();
    }
    // The first error is kept and later entries are echoed but no longer checked. With three
    // bindings of which the second is bad, the client gets three ids back, one error text about
    // the second, and no joined channel.
    for (const Json &entry : requested) {
        ChangeBinding binding;
        binding.id = m_hub.nextBindingId();
        binding.event = textOf(entry, "event");
        binding.type = binding.event.toUpper();
        binding.table = textOf(entry, "table");
        binding.filterText = textOf(entry, "filter");
        // Only an absent schema defaults to public. One that is present but not a string becomes
        // empty and is rejected by checkBinding().
        const QString schema = entry.is_object() && entry.contains("schema") ? textOf(entry, "schema") : QStringLiteral("public");

        Json echo = Json::object();
        echo["id"] = binding.id;
        echo["event"] = binding.event.toStdString();
        echo["schema"] = schema.toStdString();
        echo["table"] = binding.table.toStdString();
        if (!binding.filterText.isEmpty())
            echo["filter"] = binding.filterText.toStdString();
        answered.push_back(std::move(echo));
        if (!bindingError.isEmpty())
            continue;

        // Must precede the move: checkBinding() also stores the parsed filter in the binding.
        bindingError = checkBinding(entry, schema, binding);
        channel.bindings.append(std::move(binding));
    }

    Json response = Json::object();
    response["postgres_changes"] = std::move(answered);
    // The ok reply goes out even when a binding failed; the failure follows as a system message,
    // after which the channel is not stored.
    reply(message, "ok", std::move(response));
    if (!bindingError.isEmpty()) {
        systemMessage(channel, "error", "postgres_changes",
                      QStringLiteral("Unable to subscribe to changes with given parameters: %1").arg(bindingError));
        return; // the channel is not joined
    }
    if (!channel.bindings.isEmpty())
        systemMessage(channel, "ok", "postgres_changes", QStringLiteral("Subscribed to PostgreSQL"));
    m_channels.insert(channel.topic, std::move(channel));
}

// Tests run from the entry's shape to its filter, and the first failure is the one reported. The
// type was upper-cased by join(), so "insert" is accepted while the echo keeps the client's
// spelling.
QString RealtimeSession::checkBinding(const Json &entry, const QString &schema, ChangeBinding &binding)
{
    if (!entry.is_object())
        return QStringLiteral("each postgres_changes entry must be an object");
    if (binding.type != QLatin1String("*") && binding.type != QLatin1String("INSERT") &&
        binding.type != QLatin1String("UPDATE") && binding.type != QLatin1String("DELETE"))
        return QStringLiteral("invalid event \"%1\": expected *, INSERT, UPDATE or DELETE").arg(binding.event.left(50));
    if (schema != QLatin1String("public"))
        return QStringLiteral("schema \"%1\" is not published; only public is").arg(schema.left(100));
    if (binding.table.isEmpty())
        return QStringLiteral("a table is required");
    const auto table = m_hub.publishedTable(binding.table);
    if (!table)
        return QStringLiteral("table public.%1 is not published for realtime").arg(binding.table.left(100));
    if (binding.filterText.isEmpty())
        return {};
    QString error;
    binding.filter = ChangeFilter::parse(binding.filterText, &error);
    if (!binding.filter)
        return error;
    // The filter's column is compared with the published table's columns now, so a misspelt name
    // fails the join instead of silently matching nothing later.
    if (!table->columnNames.contains(binding.filter->column()))
        return QStringLiteral("invalid filter \"%1\": column %2 does not exist in public.%3")
            .arg(binding.filterText.left(200), binding.filter->column().left(100), binding.table);
    return {};
}

// handle() has already found the topic, so take() returns a real channel. The reply comes first
// and phx_close after it, and the local copy outlives the removed entry.
void RealtimeSession::leave(const PhoenixMessage &message)
{
    const RealtimeChannel channel = m_channels.take(message.topic);
    reply(message, "ok");
    push(channel, QStringLiteral("phx_close"), Json::object());
}

void RealtimeSession::refreshToken(const PhoenixMessage &message, RealtimeChannel &channel)
{
    const QByteArray token = textOf(message.payload, "access_token").toUtf8();
    if (token.isEmpty())
        return; // nothing to swap; the channel keeps its identity
    ServerServices &services = m_hub.services();
    CallerResolver::Result resolved = CallerResolver::resolveToken(token, services.config(), services.clock().nowSeconds());
    // A bad new token ends this channel at once, even if the old one had time left. closeChannel()
    // erases the entry that channel refers to, so the method must return without touching it
    // again.
    if (!resolved.caller) {
        closeChannel(channel.topic, tokenFailureText(resolved.failure));
        return;
    }
    channel.caller = std::move(*resolved.caller);
    // The expiry has to change together with the caller; otherwise sweep() would close the channel
    // at the old token's time. A successful swap sends no reply.
    channel.tokenExpiresAt = expiryOf(channel.caller);
}

// Refusals are always answered, whether or not the join asked for acknowledgements; only success
// is silent without "ack".
void RealtimeSession::broadcast(const PhoenixMessage &message, RealtimeChannel &channel)
{
    const Json &payload = message.payload;
    if (!isBroadcastTopic(channel.topic)) {
        reply(message, "error", Json{{"reason", "broadcast is only open on tracking:<share token> channels"}});
        return;
    }
    if (channel.caller.role == Caller::Role::Anon) {
        reply(message, "error", Json{{"reason", "only a signed-in user may broadcast"}});
        return;
    }
    if (!payload.is_object() || textOf(payload, "event").isEmpty()) {
        reply(message, "error", Json{{"reason", "a broadcast needs an event"}});
        return;
    }
    // The link is tested twice so that the reply can say which condition failed: first without a
    // caller, for whether it is live at all, then with the sender, for whether this caller may use
    // it.
    if (!m_hub.isLiveTrackingTopic(channel.topic, nullptr)) {
        reply(message, "error", Json{{"reason", kNoLiveTrackingLink}});
        return;
    }
    if (!m_hub.isLiveTrackingTopic(channel.topic, &channel.caller)) {
        reply(message, "error", Json{{"reason", kNotTheLinksCompany}});
        return;
    }
    // The message is rebuilt from three fields, so whatever else the client put beside them is not
    // passed on. Reading "event" directly is fine because the check above proved it is a non-empty
    // string.
    Json relayed = Json::object();
    relayed["type"] = "broadcast";
    relayed["event"] = payload["event"];
    relayed["payload"] = payload.value("payload", Json::object());
    // Read before relaying, because a send that hits the backlog limit clears m_channels and
    // channel refers into it.
    const bool ack = channel.broadcastAck;
    m_hub.relay(channel.topic, relayed, this);
    if (ack)
        reply(message, "ok");
}

// An unknown topic is ignored. The argument may refer to the topic inside the entry being erased,
// as it does when refreshToken() calls, so it is not read after the erase; the messages use the
// copy.
void RealtimeSession::closeChannel(const QString &topic, const QString &text)
{
    const auto found = m_channels.find(topic);
    if (found == m_channels.end())
        return;
    const RealtimeChannel channel = *found;
    m_channels.erase(found);
    systemMessage(channel, "error", "system", text);
    push(channel, QStringLiteral("phx_close"), Json::object());
}

// Unlike closeChannel() it sends no system message and no phx_close, since a client treats
// phx_close as final.
void RealtimeSession::failChannel(const QString &topic)
{
    const auto found = m_channels.find(topic);
    if (found == m_channels.end())
        return;
    const RealtimeChannel channel = *found;
    m_channels.erase(found);
    push(channel, QStringLiteral("phx_error"), Json::object());
}

// Silence must exceed the limit, while a token is expired from its exp second on: with exp 1000
// the channel closes in a sweep at 1000, not at 999. An idle socket is closed without looking at
// its tokens.
void RealtimeSession::sweep(qint64 nowSeconds, qint64 idleLimitMs)
{
    if (m_lastHeard.elapsed() > idleLimitMs) {
        m_socket->close(WebSocketConnection::GoingAway, QStringLiteral("heartbeat timeout"));
        return;
    }
    // Topics are collected first because closeChannel() erases from m_channels, which must not
    // happen during the loop over it.
    QStringList expired;
    for (const RealtimeChannel &channel : std::as_const(m_channels)) {
        if (channel.tokenExpiresAt > 0 && nowSeconds >= channel.tokenExpiresAt)
            expired << channel.topic;
    }
    for (const QString &topic : std::as_const(expired))
        closeChannel(topic, QStringLiteral("Token has expired"));
}

} // namespace quorvane::backend::realtime
