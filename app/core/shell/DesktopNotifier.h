#pragma once

#include "core/runtime/AsyncGuard.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorvane {

class BinaryMessenger;
class MethodChannel;

// One desktop notification: the application's id of what it announces (the only thing a click
// reports back), its texts and the label of its one button (empty: no button).
struct DesktopNotification {
    QString id;
    QString title;
    QString body;
    QString actionLabel;
};

// Where the host shows desktop notifications: the desktop's notification service, or nothing on a
// machine without one.
class DesktopNotificationSink {
public:
    virtual ~DesktopNotificationSink() = default;
    // Tells `done` (later or at once) whether notifications can be shown here.
    virtual void checkAvailable(std::function<void(bool available)> done) = 0;
    // Shows `notification`; `activated` runs for each click on it or on its button.
    virtual void show(const DesktopNotification& notification, std::function<void()> activated) = 0;
};

// Answers the desktop-notification channel on the host's messenger until it is destroyed:
// "setup" with whether the sink can show notifications, "notify" ({"id", "title", "body",
// "actionLabel"}) by showing one. A click on a shown notification calls "activated" ({"id"}) on
// the same channel. Any other method is not implemented.
class DesktopNotifierChannelHandler {
public:
    DesktopNotifierChannelHandler(BinaryMessenger& hostSide, DesktopNotificationSink& sink);
    ~DesktopNotifierChannelHandler();

private:
    void reportActivation(const QString& id);

    std::unique_ptr<MethodChannel> m_channel;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
