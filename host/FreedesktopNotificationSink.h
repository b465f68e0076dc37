#pragma once

#include "core/shell/DesktopNotifier.h"

#include <QObject>

// Desktop notifications through the desktop's notification service on the session bus
// (org.freedesktop.Notifications, Desktop Notifications Specification 1.2). Without a session bus
// or a service that answers, notifications are not available.
class FreedesktopNotificationSink final : public QObject, public quorvane::DesktopNotificationSink {
public:
    explicit FreedesktopNotificationSink(QString appName, QObject* parent = nullptr);

    void checkAvailable(std::function<void(bool available)> done) override;
    void show(const QString& title, const QString& body) override;

private:
    QString m_appName;
};
