#pragma once

// The realtime connection's socket over Qt's WebSocket library, an engine module loaded with the
// first connection (core/runtime/EngineModule.h). The library does not show through this header.

#include <QString>
#include <QUrl>

#include <functional>

namespace quorvane {

// What the socket tells its owner, on the thread that made it.
struct WebSocketEvents {
    std::function<void()> connected;
    std::function<void()> disconnected;
    std::function<void(const QString& text)> textReceived;
};

// One client socket. Its events stop with release(), which also lets it go at the next turn of the
// event loop: a socket may be released from inside one of its own events, and may still be closed
// once released. Deleting it aborts the connection at once, without its events.
class WebSocketEngine {
public:
    virtual ~WebSocketEngine() = default;
    virtual void open(const QUrl& url) = 0;
    virtual void sendText(const QString& text) = 0;
    // Ends the connection with the closing handshake, or at once.
    virtual void close() = 0;
    virtual void abort() = 0;
    virtual void release() = 0;
};

} // namespace quorvane

// A socket that is not connected yet, with `events` as its owner's.
extern "C" Q_DECL_EXPORT quorvane::WebSocketEngine* quorvane_create_web_socket(quorvane::WebSocketEvents events);
