#pragma once

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BinaryMessenger;
class MethodChannel;

// The application's side of the host's channels: the desktop runtime channel (bring the window to
// the front, declare the recovery listener ready), the window-size channel and the
// desktop-notification set-up.
class DesktopRuntime {
public:
    static constexpr char runtimeChannel[] = "org.quorvane/desktop_runtime";
    static constexpr char windowChannel[] = "window_size";
    static constexpr char notifierChannel[] = "local_notifier";
    static constexpr std::chrono::milliseconds callLimit{3000};

    DesktopRuntime(BinaryMessenger& messenger, Clock& clock);
    ~DesktopRuntime();

    // "activateWindow" within 3 s. Never fails: a failure is written to the debug log as
    // "Desktop window activation unavailable (<kind of failure>)".
    QCoro::Task<void> activateDesktopWindow();

    // "recoveryListenerReady" within 3 s. Throws StateError with the text for a missing handler,
    // an error answer or the time-out; any other failure passes on unchanged.
    QCoro::Task<void> registerRecoveryListener();

    // Title "Quorvane", minimum size 1024 x 768, no maximum: started in that order, not awaited.
    void requestWindowSetup();

    // Sets desktop notifications up once per process: "setup" is called again only after a
    // failed attempt, which is written to the debug log as "Desktop notifications unavailable
    // (<kind of failure>)". The set-up counts as done once "setup" was answered; a host without a
    // notification service answers false, written to the debug log once as "Desktop notifications
    // are not supported on this system".
    QCoro::Task<void> setUpDesktopNotifications();
    bool notificationsReady() const { return m_notificationsSetUp; }
    // The host's answer: notifications can be shown.
    bool notificationsSupported() const { return m_notificationsAnswer; }

    // "notify" ({"id", "title", "body", "actionLabel"}) within 3 s, only once the set-up found
    // notifications available. Never fails: a failure is written to the debug log as "Desktop
    // notification failed (<kind of failure>)".
    QCoro::Task<void> showDesktopNotification(QString id, QString title, QString body, QString actionLabel);
    // Runs `activated` with the id of every notification the host reports clicked ("activated" on
    // the notifier channel), in place of the handler before it; `owner` names who set it.
    void setNotificationActivation(const void* owner, std::function<void(const QString& id)> activated);
    // Ignores the clicks from now on, unless another owner has set its handler since.
    void clearNotificationActivation(const void* owner);

private:
    BinaryMessenger& m_messenger;
    Clock& m_clock;
    bool m_notificationsSetUp = false;
    bool m_notificationsAnswer = false;
    std::function<void(const QString& id)> m_activated;
    const void* m_activationOwner = nullptr;
    std::unique_ptr<MethodChannel> m_notifierEvents;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
