/*
 * Connects the realtime hub to the HTTP server and its lifecycle. Requests are checked on the HTTP
 * worker that read them; accepted sockets and broadcasts then cross to the hub's thread as queued
 * calls, while start, stop and the test drop wait for the hub to finish. The route handlers and
 * lifecycle callbacks share one service object, which has to be started before the hub can act on
 * anything passed to it.
 */
#include "realtime/RealtimeModule.h"

#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/Config.h"
#include "core/FaultInjector.h"
#include "core/JsonLimits.h"
#include "core/ServerServices.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "http/WebSocketConnection.h"
#include "realtime/PhoenixMessage.h"
#include "realtime/RealtimeChannel.h"
#include "realtime/RealtimeHub.h"
#include "realtime/TrackingLinks.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"

#include <QTcpSocket>
#include <QThread>

#include <openssl/crypto.h>

#include <memory>
#include <optional>

namespace quorvane::backend {

namespace {

using realtime::Json;
using realtime::RealtimeHub;

// Owns the hub's thread. Sockets and broadcasts arrive from the HTTP workers' threads.
class RealtimeService
{
public:
    // The hub has no parent, since Qt refuses to move an object that has one. It is moved before
    // the thread starts, so calls posted to it run there.
    explicit RealtimeService(ServerServices &services) : m_hub(new RealtimeHub(services))
    {
        m_thread.setObjectName(QStringLiteral("realtime"));
        m_hub->moveToThread(&m_thread);
    }

    ~RealtimeService() { stop(); }

    void start()
    {
        // The thread has to run before the blocking call, which would otherwise wait forever for
        // an event loop. For the same reason none of the blocking calls here may be made from the
        // hub's own thread.
        m_thread.start();
        QMetaObject::invokeMethod(m_hub, [hub = m_hub] { hub->start(); }, Qt::BlockingQueuedConnection);
    }

    void stop()
    {
        if (!m_hub)
            return;
        // The hub stops on its own thread, where its timers, sockets and database connection live.
        // Once the thread has ended, nothing else can be using the hub and it can be deleted from
        // here. The cleared pointer turns a second call, such as the destructor's, into a no-op.
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(m_hub, [hub = m_hub] { hub->stop(); }, Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        delete m_hub;
        m_hub = nullptr;
    }

    // Called on the worker thread that owns the socket.
    void adopt(QTcpSocket *socket, RealtimeHub::Opening opening)
    {
        // Qt lets only the thread that owns an object push it to another, so this cannot wait for
        // the hub's side. From here on the worker must leave the socket alone.
        socket->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_hub, [hub = m_hub, socket, opening = std::move(opening)] { hub->adopt(socket, opening); },
            Qt::QueuedConnection);
    }

    int drop(const QString &topicPrefix, bool sockets)
    {
        int dropped = 0;
        // Capturing locals by reference works because this call returns only after the lambda has
        // run.
        QMetaObject::invokeMethod(m_hub, [&] { dropped = m_hub->drop(topicPrefix, sockets); },
                                  Qt::BlockingQueuedConnection);
        return dropped;
    }

    void broadcast(QList<std::pair<QString, Json>> messages)
    {
        // The messages move into the lambda because the caller does not wait for it. One request's
        // messages are relayed in the order given.
        QMetaObject::invokeMethod(m_hub, [hub = m_hub, messages = std::move(messages)] {
            for (const auto &[topic, message] : messages)
                hub->relay(topic, message);
        }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    RealtimeHub *m_hub;
};

// The message goes into the JSON body as it is, so it must not contain quotes, backslashes or
// control characters.
void refuseUpgrade(QTcpSocket *socket, const QByteArray &message)
{
    const QByteArray body = R"({"message":")" + message + R"("})";
    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Connected before closing, so the socket is deleted even if it disconnects at once.
    // disconnectFromHost() first sends the bytes still waiting.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

ApiError badRequest(const char *message)
{
    Json body = Json::object();
    body["message"] = message;
    return ApiError(HttpResponse::json(400, body));
}

bool withinLimits(const RequestContext &ctx, const QByteArray &raw)
{
    return jsonLimitError(raw, JsonLimits::of(ctx.services().config())).isEmpty();
}

// {"messages":[{"topic","event","payload"}]}: each message reaches the socket subscribers of
// "realtime:<topic>", as if one of them had broadcast it.
HttpResponse broadcastOverHttp(RequestContext &ctx, RealtimeService &service)
{
    // Viewers hold the anon key and a share token; publishing takes a signed-in user.
    if (ctx.caller().role == Caller::Role::Anon) {
        Json refusal = Json::object();
        refusal["message"] = "only a signed-in user may broadcast";
        throw ApiError(HttpResponse::json(403, refusal));
    }
    const QByteArray &raw = ctx.request().body;
    // A body over the limits becomes null and a malformed one a discarded value. Neither is an
    // object, so both end in the same 400.
    const Json body = withinLimits(ctx, raw) ? Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false) : Json();
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
        throw badRequest("the body must be {\"messages\":[{\"topic\",\"event\",\"payload\"}]}");
    // Collected first and sent together at the end, so a bad entry refuses the whole request: if
    // the third of three messages lacks an event, the first two are not relayed either.
    QList<std::pair<QString, Json>> messages;
    for (const Json &entry : body["messages"]) {
        // The order of the tests matters: operator[] on a const object needs the key to exist, and
        // get<std::string>() throws on anything but a string.
        if (!entry.is_object() || !entry.contains("topic") || !entry["topic"].is_string() ||
            entry["topic"].get<std::string>().empty())
            throw badRequest("every message needs a topic");
        if (!entry.contains("event") || !entry["event"].is_string() || entry["event"].get<std::string>().empty())
            throw badRequest("every message needs an event");
        // "tracking:abc" becomes "realtime:tracking:abc" and passes; a bare "tracking:" is refused
        // because nothing follows the prefix.
        const QString topic = QStringLiteral("realtime:") + QString::fromStdString(entry["topic"].get<std::string>());
        if (!realtime::isBroadcastTopic(topic))
            throw badRequest("broadcast is only open on tracking:<share token> topics");
        // The lookup runs as the service role, while the signed-in caller is passed along as the
        // publisher whose company has to match the link's.
        CallerTransaction check = ctx.transaction(serviceRoleCaller());
        if (!realtime::isLiveTrackingTopic(check, topic, &ctx.caller())) {
            Json refusal = Json::object();
            refusal["message"] = realtime::kNotTheLinksCompany;
            throw ApiError(HttpResponse::json(403, refusal));
        }
        // The same envelope parseBinary() builds, so subscribers cannot tell the two routes apart
        // by shape. A missing payload becomes {}.
        Json relayed = Json::object();
        relayed["type"] = "broadcast";
        relayed["event"] = entry["event"];
        relayed["payload"] = entry.value("payload", Json::object());
        messages.append({topic, std::move(relayed)});
    }
    service.broadcast(std::move(messages));
    // 202 because the relay is only queued at this point; the reply does not say whether anyone
    // received the messages.
    return HttpResponse::empty(202);
}

// POST /_standin/realtime/drop {"topic": "<prefix>", "sockets": false}: a test hook, like the
// others under /_standin, for the service key on loopback only.
HttpResponse dropForTests(RequestContext &ctx, RealtimeService &service)
{
    const QByteArray key = CallerResolver::apiKeyOf(ctx.request());
    const QByteArray &serviceKey = ctx.services().config().serviceKey;
    // The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
    // Its running time does not depend on where the keys differ. An unset service key matches no
    // request.
    const bool isServiceKey = !serviceKey.isEmpty() && key.size() == serviceKey.size() &&
                              CRYPTO_memcmp(key.constData(), serviceKey.constData(), static_cast<size_t>(key.size())) == 0;
    Json refusal = Json::object();
    if (!isServiceKey) {
        refusal["message"] = "The test hooks need the service key";
        return HttpResponse::json(401, refusal);
    }
    if (!ctx.request().peer.isLoopback()) {
        refusal["message"] = "The test hooks answer only on the loopback interface";
        return HttpResponse::json(403, refusal);
    }
    const QByteArray &raw = ctx.request().body;
    // A blank body counts as {}, which selects every channel and leaves the sockets open.
    const Json body = raw.trimmed().isEmpty() ? Json::object()
                      : withinLimits(ctx, raw) ? Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false)
                                               : Json();
    if (!body.is_object() || (body.contains("topic") && !body["topic"].is_string()) ||
        (body.contains("sockets") && !body["sockets"].is_boolean()))
        throw badRequest("the body must be {\"topic\": \"<topic prefix>\", \"sockets\": false}");
    const QString topic = QString::fromStdString(body.value("topic", std::string()));
    Json answer = Json::object();
    answer["dropped"] = service.drop(topic, body.value("sockets", false));
    return HttpResponse::json(200, answer);
}

} // namespace

void registerRealtimeModule(ModuleContext &module)
{
    // Shared by the callbacks and handlers below, so the service lives as long as any of them
    // does.
    auto service = std::make_shared<RealtimeService>(module.services);
    module.services.onStarted([service] { service->start(); });
    module.services.onStopping([service] { service->stop(); });

    module.router.upgrade("/realtime/v1/websocket", [service](QTcpSocket *socket, RequestContext &ctx) {
        // Checked before the socket leaves the HTTP worker, so that only a request the hub can
        // answer reaches it.
        if (const char *fault = WebSocketConnection::handshakeFault(ctx.request())) {
            refuseUpgrade(socket, fault);
            return;
        }
        // If a parameter is repeated, the last vsn counts but the first apikey.
        QString vsn;
        std::optional<QString> apiKey;
        for (const auto &[name, value] : ctx.request().queryItems()) {
            if (name == QLatin1String("vsn"))
                vsn = value;
            else if (name == QLatin1String("apikey") && !apiKey)
                apiKey = value;
        }
        // The fault hooks' "drop" on this path drops the socket before the handshake.
        if (ctx.services().faults().take("GET", ctx.request().path, {FaultInjector::Kind::Drop})) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        const auto framing = realtime::PhoenixMessage::framingForVersion(vsn);
        if (!framing) {
            refuseUpgrade(socket, "unsupported vsn: use 1.0.0 or 2.0.0");
            return;
        }
        RealtimeHub::Opening opening;
        opening.key = ctx.request().header("sec-websocket-key").trimmed();
        opening.framing = *framing;
        // The key is not judged here: the hub passes it to the session, empty when the query had
        // none.
        opening.apiKey = apiKey.value_or(QString()).toUtf8();
        service->adopt(socket, std::move(opening));
    });
    module.router.route("POST", "/realtime/v1/api/broadcast",
                        [service](RequestContext &ctx) { return broadcastOverHttp(ctx, *service); });
    // Without the setting the route is not registered at all.
    if (module.services.config().testHooks)
        module.router.route("POST", "/_standin/realtime/drop",
                            [service](RequestContext &ctx) { return dropForTests(ctx, *service); });
}

} // namespace quorvane::backend
