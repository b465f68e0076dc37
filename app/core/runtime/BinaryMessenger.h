#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvane {

// Carries binary messages on named channels to the other side (host, plugin or application) and
// their replies back. Messages and replies arrive on the event loop, never inside the call that
// sent them. An empty reply means that nobody handles the message.
class BinaryMessenger {
public:
    // Call it exactly once per message.
    using Reply = std::function<void(const QByteArray& reply)>;
    using MessageHandler = std::function<void(const QByteArray& message, Reply reply)>;

    virtual ~BinaryMessenger() = default;

    // `onReply` gets the other side's reply (empty: unhandled).
    virtual void send(const QString& channel, const QByteArray& message, Reply onReply) = 0;
    // Handles the messages that the other side sends on `channel`; an empty handler removes it.
    virtual void setMessageHandler(const QString& channel, MessageHandler handler) = 0;
};

} // namespace quorvane
