/*
 * Runs Phoenix channels over one web socket and passes database changes to callbacks. Subscribing
 * opens the socket if needed; once it is connected, wanted channels join, the join reply gives
 * each binding its server id, and change events are routed by those ids. Replies are matched
 * through refs drawn from one counter in the client. When the socket drops, channels are marked
 * errored and the client reconnects after a delay from its settings, which makes them join again.
 * Heartbeats find connections that have died silently.
 */
#include "core/backend/RealtimeClient.h"

#include "core/backend/BackendClient.h"
#include "core/backend/engine/WebSocketEngine.h"
#include "core/runtime/EngineModule.h"
#include "core/runtime/JsonReader.h"

#include <QUrlQuery>

namespace quorvane {

// Has no default case, so a compiler can warn about an enumerator that is left out; a value
// outside the enum gives an empty string.
QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status)
{
    switch (status) {
    case RealtimeSubscribeStatus::subscribed:
        return QStringLiteral("subscribed");
    case RealtimeSubscribeStatus::timedOut:
        return QStringLiteral("timedOut");
    case RealtimeSubscribeStatus::closed:
        return QStringLiteral("closed");
    case RealtimeSubscribeStatus::channelError:
        return QStringLiteral("channelError");
    }
    return {};
}


namespace {

// The topic of the connection itself, used for heartbeats and their replies; channel topics start
// with "realtime:".
constexpr char kPhoenixTopic[] = "phoenix";

// Phoenix messages carry their refs as texts or as integers.
QString realtimeText(const Json& object, const char* key)
{
    return JsonReader(object).textOr(key, {}, JsonReader::TextOf::stringsAndIntegers);
}

// A missing filter reads as an empty text, which equals the filter of a binding made without one.
QString filterOf(const Json& binding)
{
    return realtimeText(binding, "filter");
}

} // namespace

// ---- RealtimeChannel ------------------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient& client, QString topic)
    : QObject(&client)
    , m_client(client)
    , m_topic(std::move(topic))
{
}

// The event is stored in upper case because it is later compared with upper-cased server texts:
// insert becomes INSERT. Bindings reach the server in the join payload, so one added after a join
// receives nothing until the next join.
RealtimeChannel& RealtimeChannel::onPostgresChanges(const QString& event, const QString& table,
    EventCallback callback, const QString& filter, const QString& schema)
{
    m_bindings.append({QStringLiteral("postgres_changes"), event.toUpper(), schema, table, filter,
        std::move(callback), std::nullopt});
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback)
{
    m_statusCallback = std::move(callback);
    // Records that the caller wants the channel, whatever its current state. The rejoin paths
    // check it, and it stays set until unsubscribe() or a binding mismatch.
    m_wanted = true;
    m_rejoinAttempts = 0;
    m_client.connectSocket();
    // If the socket is still opening, socketOpened() sends the join later.
    if (m_client.isConnected())
        join();
}

Json RealtimeChannel::joinPayload() const
{
    Json changes = Json::array();
    // The order of the entries matters: handleJoinReply() pairs the server's answers with the
    // bindings by position.
    for (const Binding& binding : m_bindings) {
        if (binding.type != QLatin1String("postgres_changes"))
            continue;
        Json entry = {{"event", binding.event.toStdString()}, {"schema", binding.schema.toStdString()},
            {"table", binding.table.toStdString()}};
        if (!binding.filter.isEmpty())
            entry["filter"] = binding.filter;
        changes.push_back(std::move(entry));
    }
    Json config = Json::object();
    config["broadcast"] = {{"ack", false}, {"self", false}};
    config["presence"] = {{"key", ""}};
    config["postgres_changes"] = std::move(changes);
    config["private"] = false;
    Json payload = Json::object();
    payload["config"] = std::move(config);
    // Read anew for each join, so a rejoin carries the token last given to setAuth().
    payload["access_token"] = m_client.accessToken();
    return payload;
}

void RealtimeChannel::join()
{
    // A rejoin that is still waiting would otherwise send a second join after this one.
    m_rejoinTimer.cancel();
    m_state = State::joining;
    // A fresh ref per join makes a late reply to an earlier join fail the comparison in
    // handleMessage().
    m_joinRef = m_client.makeRef();
    // The same ref serves twice: as the message's ref it finds the reply, as join_ref it marks
    // later messages of this join.
    m_client.push(m_topic, QStringLiteral("phx_join"), joinPayload(), m_joinRef, m_joinRef);
    m_joinTimer = m_client.m_clock.startTimer(m_client.m_settings.joinTimeout, [this] {
        // A timer that fires after the state has moved on must not turn the channel into an
        // errored one.
        if (m_state != State::joining)
            return;
        m_state = State::errored;
        report(RealtimeSubscribeStatus::timedOut);
        scheduleRejoin();
    });
}

void RealtimeChannel::scheduleRejoin()
{
    if (!m_wanted)
        return;
    // The counter is raised after use, so the first rejoin takes the first delay. subscribe() and
    // a successful join set it back to 0.
    const auto delay = m_client.delayFor(m_rejoinAttempts++);
    m_rejoinTimer = m_client.m_clock.startTimer(delay, [this] {
        // With the socket down nothing is sent and no new timer starts; socketOpened() takes over
        // when the connection returns.
        if (m_wanted && m_client.isConnected() && m_state != State::joined)
            join();
    });
}

void RealtimeChannel::report(RealtimeSubscribeStatus status, const QString& message)
{
    // The callback may remove this channel; nothing here touches it afterwards.
    if (m_statusCallback) {
        // Called through a copy, since removeChannel() clears m_statusCallback and would otherwise
        // destroy the function while it runs.
        auto callback = m_statusCallback;
        callback(status, message);
    }
}

void RealtimeChannel::handleMessage(const QString& event, const Json& payload, const QString& ref)
{
    if (event == QLatin1String("phx_reply")) {
        // The test for an empty ref matters because m_joinRef and m_leaveRef are empty until first
        // used and would match a message without a ref.
        if (!ref.isEmpty() && ref == m_joinRef && m_state == State::joining) {
            handleJoinReply(payload);
        } else if (!ref.isEmpty() && ref == m_leaveRef && m_state == State::leaving) {
            m_state = State::closed;
            report(RealtimeSubscribeStatus::closed);
        }
    } else if (event == QLatin1String("postgres_changes")) {
        dispatchChange(payload);
    } else if (event == QLatin1String("system")) {
        if (realtimeText(payload, "status") == QLatin1String("error")) {
            // Read before the state is overwritten; an error that arrives in another state, such
            // as leaving, starts no rejoin.
            const bool wasJoined = m_state == State::joined || m_state == State::joining;
            m_joinTimer.cancel();
            m_state = State::errored;
            report(RealtimeSubscribeStatus::channelError, realtimeText(payload, "message"));
            // An expired token or a lost subscription: join again with the current token.
            if (wasJoined)
                scheduleRejoin();
        }
    } else if (event == QLatin1String("phx_close")) {
        m_joinTimer.cancel();
        // The check keeps a close that follows the reply to a leave from being reported twice.
        if (m_state != State::closed) {
            m_state = State::closed;
            report(RealtimeSubscribeStatus::closed);
        }
    } else if (event == QLatin1String("phx_error")) {
        m_joinTimer.cancel();
        m_state = State::errored;
        // Unlike a system error, this reports no status to the callback; the channel just tries to
        // join again.
        scheduleRejoin();
    }
}

void RealtimeChannel::handleJoinReply(const Json& payload)
{
    m_joinTimer.cancel();
    const Json response = payload.is_object() && payload.contains("response")
        ? payload["response"]
        : Json::object();
    // A refused join starts no rejoin timer. m_wanted stays set, though, so the channel tries
    // again when the socket next opens.
    if (realtimeText(payload, "status") != QLatin1String("ok")) {
        m_state = State::errored;
        QString reason = realtimeText(response, "reason");
        // Without a reason the whole response is passed on as JSON text, so that the callback
        // still learns something.
        if (reason.isEmpty())
            reason = QString::fromStdString(response.dump());
        report(RealtimeSubscribeStatus::channelError, reason);
        return;
    }
    // The server answers the postgres_changes bindings in the order they were asked, each with
    // the id that its change events carry.
    const Json serverBindings =
        response.is_object() && response.contains("postgres_changes") && response["postgres_changes"].is_array()
        ? response["postgres_changes"]
        : Json::array();
    // Counts postgres_changes bindings only, as joinPayload() sends no others; with another type
    // in between, the third binding may pair with serverBindings[1].
    std::size_t index = 0;
    for (Binding& binding : m_bindings) {
        if (binding.type != QLatin1String("postgres_changes"))
            continue;
        // If the server answered fewer bindings than were asked, the rest get a null value, which
        // fails the is_object() test below.
        const Json server = index < serverBindings.size() ? serverBindings[index] : Json();
        ++index;
        const bool matches = server.is_object()
            && realtimeText(server, "event").toUpper() == binding.event
            && realtimeText(server, "schema") == binding.schema && realtimeText(server, "table") == binding.table
            && filterOf(server) == binding.filter && server.contains("id")
            && server["id"].is_number_integer();
        if (!matches) {
            // Stops the rejoin paths, since the same bindings would be sent again on the next
            // join.
            m_wanted = false;
            // Errored rather than leaving, so the reply to the leave below matches nothing and no
            // closed status follows the error.
            m_state = State::errored;
            m_leaveRef = m_client.makeRef();
            m_client.push(m_topic, QStringLiteral("phx_leave"), Json::object(), m_leaveRef, m_joinRef);
            report(RealtimeSubscribeStatus::channelError,
                QStringLiteral("mismatch between server and client bindings for postgres changes"));
            return;
        }
        // Replaced at each join, as the ids come from that join's reply.
        binding.serverId = server["id"].get<qint64>();
    }
    m_state = State::joined;
    m_rejoinAttempts = 0;
    report(RealtimeSubscribeStatus::subscribed);
}

// Calls the bindings that the server named by id and whose event fits. A payload without ids
// reaches no callback.
void RealtimeChannel::dispatchChange(const Json& payload)
{
    if (!payload.is_object() || !payload.contains("data"))
        return;
    const Json& data = payload["data"];
    const QString type = realtimeText(data, "type").toUpper();
    const Json ids = payload.contains("ids") && payload["ids"].is_array() ? payload["ids"] : Json::array();
    // Copies: a callback may add bindings or remove the channel.
    const QList<Binding> bindings = m_bindings;
    QPointer<RealtimeChannel> self(this);
    for (const Binding& binding : bindings) {
        // A binding has no server id before a join reply has confirmed it, so no event can be
        // meant for it.
        if (binding.type != QLatin1String("postgres_changes") || !binding.serverId)
            continue;
        // With ids [7, 9], a binding with server id 7 is routed and one with 8 is not. A routed
        // INSERT binding still skips an UPDATE, while "*" takes both.
        const bool routed = std::any_of(ids.begin(), ids.end(), [&](const Json& id) {
            return id.is_number_integer() && id.get<qint64>() == *binding.serverId;
        });
        if (!routed || (binding.event != QLatin1String("*") && binding.event != type))
            continue;
        if (binding.callback)
            binding.callback(data);
        // The callback may have destroyed the channel; the loop must then not go on.
        if (!self)
            return;
    }
}

// Closing takes two forms: with a join sent on a live socket the server is asked to leave,
// otherwise the channel closes at once.
void RealtimeChannel::unsubscribe()
{
    m_wanted = false;
    m_rejoinTimer.cancel();
    m_joinTimer.cancel();
    if ((m_state == State::joined || m_state == State::joining) && m_client.isConnected()) {
        m_state = State::leaving;
        m_leaveRef = m_client.makeRef();
        m_client.push(m_topic, QStringLiteral("phx_leave"), Json::object(), m_leaveRef, m_joinRef);
        // The closed status comes later, with the reply to the leave or when the socket closes,
        // whichever is first.
        return;
    }
    if (m_state != State::closed) {
        m_state = State::closed;
        report(RealtimeSubscribeStatus::closed);
    }
}

// Channels already joining are skipped, because a connectionChanged handler may have subscribed
// them just before this call.
void RealtimeChannel::socketOpened()
{
    if (m_wanted && m_state != State::joined && m_state != State::joining)
        join();
}

void RealtimeChannel::socketClosed()
{
    m_joinTimer.cancel();
    // No timer is needed while the socket is down: socketOpened() rejoins when it is back.
    m_rejoinTimer.cancel();
    // The reply to the leave can no longer arrive, so the loss of the socket completes it.
    if (m_state == State::leaving) {
        m_state = State::closed;
        report(RealtimeSubscribeStatus::closed);
    } else if (m_state != State::closed) {
        // Joined again as soon as the socket is back.
        m_state = State::errored;
    }
}

// ---- RealtimeClient -------------------------------------------------------------------------

RealtimeClient::RealtimeClient(
    const BackendConfig& config, Clock& clock, QObject* parent, RealtimeSettings settings)
    : QObject(parent)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_anonKey(config.anonKey)
    , m_accessToken(config.anonKey)
{
    QUrl url = config.url;
    // The socket is encrypted exactly when the backend URL is https.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    // Keeps the joined path free of double slashes: /base// becomes /base/realtime/v1/websocket.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, which servers often read as a
    // space; a+b is sent as a%2Bb.
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(config.anonKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    m_socketUrl = url;
}

RealtimeClient::~RealtimeClient()
{
    m_heartbeatTimer.cancel();
    m_reconnectTimer.cancel();
    delete m_socket;
}

// The channel is a child of the client, which therefore owns it. It stays idle until subscribe();
// two calls with one name give two channels with the same topic.
RealtimeChannel* RealtimeClient::channel(const QString& name)
{
    auto* created = new RealtimeChannel(*this, QStringLiteral("realtime:") + name);
    m_channels.append(created);
    return created;
}

// Returns a separate list, so loops that call into channels are not disturbed when a callback adds
// or removes one.
QList<RealtimeChannel*> RealtimeClient::channels() const
{
    QList<RealtimeChannel*> list;
    for (const auto& channel : m_channels) {
        if (channel)
            list.append(channel.data());
    }
    return list;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel)
{
    if (!channel)
        return;
    // Cleared before unsubscribe(), so the removed channel does not report closed to its caller.
    channel->m_statusCallback = nullptr;
    channel->unsubscribe();
    m_channels.removeAll(channel);
    // Deferred, because a channel may be removed from within one of its own callbacks, with its
    // methods still on the stack.
    channel->deleteLater();
    closeSocketIfIdle();
}

void RealtimeClient::closeSocketIfIdle()
{
    m_channels.removeAll(nullptr);
    if (m_channels.isEmpty())
        disconnectSocket();
}

void RealtimeClient::setAuth(const QString& token)
{
    // An empty token, as after a sign-out, falls back to the anonymous key.
    m_accessToken = token.isEmpty() ? m_anonKey : token;
    Json payload = Json::object();
    payload["access_token"] = m_accessToken;
    for (RealtimeChannel* channel : channels()) {
        // Only joined channels are told here; one that joins later puts the token in its join
        // payload.
        if (channel->state() == RealtimeChannel::State::joined)
            push(channel->topic(), QStringLiteral("access_token"), payload, makeRef(), channel->m_joinRef);
    }
}

bool RealtimeClient::isConnected() const
{
    return m_connected;
}

void RealtimeClient::connectSocket()
{
    // Set even when a socket already exists, so that a later drop leads to a reconnect again.
    m_manualDisconnect = false;
    if (m_socket)
        return;
    m_reconnectTimer.cancel();
    const auto create = QUORVANE_ENGINE_ENTRY("quorvane_web_socket_engine", quorvane_create_web_socket);
    m_socket = create({[this] { onConnected(); }, [this] { onDisconnected(); },
        [this](const QString& text) { onTextMessage(text); }});
    m_socket->open(m_socketUrl);
}

void RealtimeClient::disconnectSocket()
{
    // Comes first so that a disconnect, including one reported later by the engine, schedules no
    // reconnect.
    m_manualDisconnect = true;
    m_reconnectTimer.cancel();
    m_heartbeatTimer.cancel();
    m_pendingHeartbeatRef.clear();
    if (!m_socket)
        return;
    WebSocketEngine* socket = m_socket;
    // Cleared before the calls below, so that code they reach sees no socket and push() drops its
    // messages.
    m_socket = nullptr;
    socket->release();
    socket->close();
    const bool wasConnected = m_connected;
    m_connected = false;
    for (RealtimeChannel* channel : channels())
        channel->socketClosed();
    if (wasConnected)
        emit connectionChanged(false);
}

void RealtimeClient::onConnected()
{
    // Must be set before the signal and the channels run, since push() and join attempts depend on
    // it.
    m_connected = true;
    m_reconnectAttempts = 0;
    m_pendingHeartbeatRef.clear();
    m_heartbeatTimer = m_clock.startTimer(m_settings.heartbeatInterval, [this] { sendHeartbeat(); });
    emit connectionChanged(true);
    for (RealtimeChannel* channel : channels())
        channel->socketOpened();
}

void RealtimeClient::onDisconnected()
{
    WebSocketEngine* socket = m_socket;
    m_socket = nullptr;
    if (socket)
        socket->release();
    m_heartbeatTimer.cancel();
    m_pendingHeartbeatRef.clear();
    // A connection attempt that failed was never announced as connected, so it emits no signal.
    const bool wasConnected = m_connected;
    m_connected = false;
    for (RealtimeChannel* channel : channels())
        channel->socketClosed();
    if (wasConnected)
        emit connectionChanged(false);
    if (!m_manualDisconnect)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    // Raised on each attempt and set back to 0 in onConnected(), so a run of failures moves
    // through the configured delays.
    const auto delay = delayFor(m_reconnectAttempts++);
    m_reconnectTimer = m_clock.startTimer(delay, [this] {
        if (!m_manualDisconnect)
            connectSocket();
    });
}

// The last delay repeats: with three delays, attempts 0, 1 and 2 take them in turn and attempt 5
// takes the third again. An empty list means no delay.
std::chrono::milliseconds RealtimeClient::delayFor(int attempt) const
{
    if (m_settings.reconnectDelays.isEmpty())
        return std::chrono::milliseconds(0);
    return m_settings.reconnectDelays[std::min<qsizetype>(attempt, m_settings.reconnectDelays.size() - 1)];
}

void RealtimeClient::sendHeartbeat()
{
    if (!m_connected || !m_socket)
        return;
    if (!m_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket says not.
        m_pendingHeartbeatRef.clear();
        // No further heartbeat is scheduled on this socket; onConnected() starts the timer for the
        // next one.
        m_socket->abort();
        return;
    }
    // Stored before sending, so that the reply can be matched; it is cleared by that reply or when
    // the connection ends.
    m_pendingHeartbeatRef = makeRef();
    push(QString::fromLatin1(kPhoenixTopic), QStringLiteral("heartbeat"), Json::object(),
        m_pendingHeartbeatRef);
    m_heartbeatTimer = m_clock.startTimer(m_settings.heartbeatInterval, [this] { sendHeartbeat(); });
}

// One counter serves joins, leaves, token updates and heartbeats, so their refs do not collide.
QString RealtimeClient::makeRef()
{
    return QString::number(++m_ref);
}

void RealtimeClient::push(const QString& topic, const QString& event, const Json& payload,
    const QString& ref, const QString& joinRef)
{
    // Messages are dropped, not queued, while offline. Channels need no queue because they send a
    // new join once the socket opens.
    if (!m_connected || !m_socket)
        return;
    Json message = Json::object();
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = payload;
    // An empty ref is sent as JSON null, while an empty join_ref is left out.
    message["ref"] = ref.isEmpty() ? Json() : Json(ref);
    if (!joinRef.isEmpty())
        message["join_ref"] = joinRef;
    m_socket->sendText(QString::fromUtf8(dumpJson(message)));
}

void RealtimeClient::onTextMessage(const QString& text)
{
    // Parsing with exceptions off turns malformed text into a discarded value, which fails the
    // object test and is ignored.
    const Json message = Json::parse(text.toUtf8().constData(), nullptr, false);
    if (!message.is_object())
        return;
    const QString topic = realtimeText(message, "topic");
    const QString event = realtimeText(message, "event");
    const QString ref = realtimeText(message, "ref");
    const Json payload = message.contains("payload") ? message["payload"] : Json::object();

    if (topic == QLatin1String(kPhoenixTopic)) {
        // Only the reply to the outstanding heartbeat counts; clearing the ref lets the next one
        // be sent instead of aborting the socket.
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.clear();
        return;
    }
    const QString joinRef = realtimeText(message, "join_ref");
    // Several channels may share a topic, so the search goes on after a match.
    for (RealtimeChannel* channel : channels()) {
        if (channel->topic() != topic)
            continue;
        // A reply or close for an earlier join of the same topic is not this join's business.
        if (!joinRef.isEmpty() && !channel->m_joinRef.isEmpty() && joinRef != channel->m_joinRef
            && event != QLatin1String("postgres_changes") && event != QLatin1String("broadcast"))
            continue;
        channel->handleMessage(event, payload, ref);
    }
}

} // namespace quorvane
