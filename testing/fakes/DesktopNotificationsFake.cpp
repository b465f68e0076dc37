#include "testing/fakes/DesktopNotificationsFake.h"

namespace quorvane::testing {

namespace {
constexpr char kConnection[] = "quorvane-desktop-notifications-fake";
}

DesktopNotificationsFake::DesktopNotificationsFake(QStringList capabilities, QObject* parent)
    : QObject(parent),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kConnection))),
      m_capabilities(std::move(capabilities))
{
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

DesktopNotificationsFake::~DesktopNotificationsFake()
{
    m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
}

QStringList DesktopNotificationsFake::GetCapabilities()
{
    return m_capabilities;
}

QString DesktopNotificationsFake::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Quorvane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("notifications-fake");
}

uint DesktopNotificationsFake::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                      const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    const uint id = m_nextId++;
    m_shown.append({id, appName, summary, body, actions, hints});
    return id;
}

void DesktopNotificationsFake::invokeAction(uint id, const QString& key)
{
    emit ActionInvoked(id, key);
}

void DesktopNotificationsFake::closeNotification(uint id)
{
    emit NotificationClosed(id, 2);
}

} // namespace quorvane::testing
