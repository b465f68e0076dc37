#pragma once

// The desktop's notification service (org.freedesktop.Notifications) for tests, on its own
// connection to the session bus of the test (dbus-run-session gives each test executable a
// private one). It records every Notify, answers GetCapabilities with the capabilities it is given
// (with or without "actions"), and emits ActionInvoked and NotificationClosed when asked.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quorvane::testing {

class DesktopNotificationsFake : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // Takes the service name on the session bus; false when that failed.
    explicit DesktopNotificationsFake(QStringList capabilities, QObject* parent = nullptr);
    ~DesktopNotificationsFake() override;
    bool registered() const { return m_registered; }

    const QList<Shown>& shown() const { return m_shown; }
    // A click on the notification's action `key` (as the service reports it to every application).
    void invokeAction(uint id, const QString& key);
    void closeNotification(uint id);

public slots:
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Shown> m_shown;
    uint m_nextId = 100;
    bool m_registered = false;
};

} // namespace quorvane::testing
