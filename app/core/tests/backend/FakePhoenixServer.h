/*
 * Works on the Qt event loop: each accepted socket feeds onFrame, which records the frame and then
 * answers by its event name through reply, while push and dropConnections act on the sockets still
 * held. Tests must let the loop run for frames to arrive. The answer settings are read when a
 * frame comes, so they must be set before the client joins.
 */
#pragma once

// A Phoenix-channel WebSocket server on 127.0.0.1 for the realtime client's tests: it records
// every frame, answers heartbeats and joins (ok with binding ids, or an error), and lets the test
// push events and drop connections.

#include "core/runtime/Json.h"
#include "testing/WaitUntil.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>

namespace quorvane::testing {

class FakePhoenixServer : public QObject {
public:
    FakePhoenixServer()
        : m_server(QStringLiteral("fake-realtime"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port, which httpUrl then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Takes connections until none is pending, so several that arrived together are all
            // wired up.
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                requestUrls.append(socket->requestUrl());
                m_sockets.append(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString& text) { onFrame(socket, text); });
                // The socket deletes itself once it is closed, and its QPointer in m_sockets turns
                // null; that is why the loops below test each entry.
                QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl httpUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    // Frames received, in order.
    QList<Json> frames;
    QList<QUrl> requestUrls;
    int connections = 0;
    bool answerHeartbeats = true;
    // Decides the answer to a join: empty for ok, else the error reason.
    std::function<QString(const Json& join)> joinRefusal;
    // Answers joins at all (false: let them time out).
    bool answerJoins = true;

    QList<Json> framesWithEvent(const QString& event) const
    {
        QList<Json> matching;
        for (const Json& frame : frames) {
            // A frame without an event counts as having an empty one instead of throwing.
            if (frame.value("event", std::string()) == event.toStdString())
                matching.append(frame);
        }
        return matching;
    }

    void push(const QString& topic, const QString& event, const Json& payload)
    {
        // The null ref marks a message that answers no request. It goes to each live socket,
        // whichever topics that socket has joined.
        Json frame = {{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload},
            {"ref", nullptr}};
        for (const auto& socket : m_sockets) {
            if (socket)
                socket->sendTextMessage(QString::fromUtf8(dumpJson(frame)));
        }
    }

    void dropConnections()
    {
        for (const auto& socket : m_sockets) {
            if (socket)
                socket->abort();
        }
        // A later push then reaches only connections made after the drop.
        m_sockets.clear();
    }

private:
    void reply(QWebSocket* socket, const Json& to, const Json& payload)
    {
        // The topic and ref are copied from the request, so the client can match the reply to it.
        Json frame = {{"topic", to["topic"]}, {"event", "phx_reply"}, {"payload", payload}, {"ref", to["ref"]}};
        if (to.contains("join_ref"))
            frame["join_ref"] = to["join_ref"];
        socket->sendTextMessage(QString::fromUtf8(dumpJson(frame)));
    }

    void onFrame(QWebSocket* socket, const QString& text)
    {
        const Json frame = Json::parse(text.toStdString());
        // Recorded before any answer is decided, so joins and heartbeats left unanswered can still
        // be counted.
        frames.append(frame);
        const std::string event = frame.value("event", std::string());
        if (event == "heartbeat") {
            if (answerHeartbeats)
                reply(socket, frame, {{"status", "ok"}, {"response", Json::object()}});
        } else if (event == "phx_join") {
            if (!answerJoins)
                return;
            // Calling an empty std::function throws, so an unset joinRefusal is taken as
            // acceptance.
            const QString refusal = joinRefusal ? joinRefusal(frame) : QString();
            if (!refusal.isEmpty()) {
                reply(socket, frame, {{"status", "error"}, {"response", {{"reason", refusal.toStdString()}}}});
                return;
            }
            Json bindings = Json::array();
            // The join must carry this path, since operator[] on a const Json cannot add a missing
            // key.
            for (const Json& binding : frame["payload"]["config"]["postgres_changes"]) {
                Json answered = binding;
                // Ids keep rising across joins and reconnections: a first join with two bindings
                // gets 1000 and 1001, the next one starts at 1002. The bindings go back in the
                // order they came.
                answered["id"] = nextBindingId++;
                bindings.push_back(answered);
            }
            reply(socket, frame, {{"status", "ok"}, {"response", {{"postgres_changes", bindings}}}});
        } else if (event == "phx_leave") {
            reply(socket, frame, {{"status", "ok"}, {"response", Json::object()}});
        }
    }

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_sockets;
    qint64 nextBindingId = 1000;
};

} // namespace quorvane::testing
