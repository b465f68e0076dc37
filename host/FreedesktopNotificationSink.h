#pragma once

#include "core/shell/DesktopNotifier.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// Desktop notifications through the desktop's notification service on the session bus
// (org.freedesktop.Notifications, Desktop Notifications Specification 1.2). Without a session bus
// or a service that answers, notifications are not available. Where the service offers actions,
// a notification carries the default action and one button; a click on either (ActionInvoked for
// one of this sink's own notifications) runs its activation, until the service closes it.
class FreedesktopNotificationSink final : public QObject, public quorvane::DesktopNotificationSink {
    Q_OBJECT
public:
    explicit FreedesktopNotificationSink(QString appName, QObject* parent = nullptr);

    void checkAvailable(std::function<void(bool available)> done) override;
    void show(const quorvane::DesktopNotification& notification, std::function<void()> activated) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    // Connected to the session bus and to the service's signals; false without a bus.
    bool followService();

    QString m_appName;
    bool m_following = false;
    QStringList m_capabilities;
    QHash<uint, std::function<void()>> m_open;
};
