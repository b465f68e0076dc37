#include "FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";

QDBusMessage notificationsCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kInterface), QString::fromLatin1(method));
}

} // namespace

FreedesktopNotificationSink::FreedesktopNotificationSink(QString appName, QObject* parent)
    : QObject(parent), m_appName(std::move(appName))
{
}

void FreedesktopNotificationSink::checkAvailable(std::function<void(bool available)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return done(false);
    // Asking for the server's information starts an activatable service, and answers only when one
    // really runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notificationsCall("GetServerInformation"), 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* call) {
        done(!call->isError());
        call->deleteLater();
    });
}

void FreedesktopNotificationSink::show(const QString& title, const QString& body)
{
    QDBusMessage message = notificationsCall("Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    message << m_appName << uint(0) << QStringLiteral("quorvane") << title << body << QStringList() << QVariantMap()
            << int(-1);
    QDBusConnection::sessionBus().asyncCall(message);
}
