#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quorvane {

class BinaryMessenger;
class MethodChannel;

// Where the host shows desktop notifications: the desktop's notification service, or nothing on a
// machine without one.
class DesktopNotificationSink {
public:
    virtual ~DesktopNotificationSink() = default;
    // Tells `done` (later or at once) whether notifications can be shown here.
    virtual void checkAvailable(std::function<void(bool available)> done) = 0;
    virtual void show(const QString& title, const QString& body) = 0;
};

// Answers the desktop-notification channel on the host's messenger until it is destroyed:
// "setup" with whether the sink can show notifications, "notify" ({"title", "body"}) by showing
// one. Any other method is not implemented.
class DesktopNotifierChannelHandler {
public:
    DesktopNotifierChannelHandler(BinaryMessenger& hostSide, DesktopNotificationSink& sink);
    ~DesktopNotifierChannelHandler();

private:
    std::unique_ptr<MethodChannel> m_channel;
};

} // namespace quorvane
