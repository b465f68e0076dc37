#include "FreedesktopNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <utility>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr int kCallMs = 3000;

QDBusMessage notificationsCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kInterface), QString::fromLatin1(method));
}

// The body as the service reads it: with markup, the three characters that start markup escaped.
QString bodyFor(const QString& body, bool markup)
{
    if (!markup)
        return body;
    QString escaped = body;
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

} // namespace

FreedesktopNotificationSink::FreedesktopNotificationSink(QString appName, QObject* parent)
    : QObject(parent), m_appName(std::move(appName))
{
}

bool FreedesktopNotificationSink::followService()
{
    // The bus is reached on the first question, not when the sink is made: the start of the
    // application does not wait for the session bus's connection.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Subscribed when the first notification is shown, as its signals only ever concern shown
    // notifications: each subscription waits for the bus's answer, which during the start-up's
    // question whether notifications can be shown would hold up the first screen's paint.
    if (!std::exchange(m_following, true)) {
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
    }
    return true;
}

void FreedesktopNotificationSink::checkAvailable(std::function<void(bool available)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return done(false);
    // Asking for the server's information starts an activatable service, and answers only when one
    // really runs; its capabilities say whether it shows buttons and reads markup.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notificationsCall("GetServerInformation"), kCallMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError())
            return done(false);
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto* caps = new QDBusPendingCallWatcher(bus.asyncCall(notificationsCall("GetCapabilities"), kCallMs), this);
        connect(caps, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            const QDBusPendingReply<QStringList> reply = *answer;
            m_capabilities = reply.isError() ? QStringList() : reply.value();
            done(true);
        });
    });
}

void FreedesktopNotificationSink::show(const quorvane::DesktopNotification& notification, std::function<void()> activated)
{
    if (!followService())
        return;
    const bool actions = m_capabilities.contains(QStringLiteral("actions"));
    QStringList actionList;
    if (actions) {
        actionList << QStringLiteral("default") << notification.actionLabel;
        if (!notification.actionLabel.isEmpty())
            actionList << QStringLiteral("open") << notification.actionLabel;
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quorvane"));
    QDBusMessage message = notificationsCall("Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    message << m_appName << uint(0) << QStringLiteral("quorvane") << notification.title
            << bodyFor(notification.body, m_capabilities.contains(QStringLiteral("body-markup"))) << actionList
            << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, kCallMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, actions, activated = std::move(activated)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                // Without actions nothing comes back to follow.
                if (!reply.isError() && actions && activated)
                    m_open.insert(reply.value(), activated);
            });
}

void FreedesktopNotificationSink::onActionInvoked(uint id, const QString& action)
{
    // Another application's notification, or one of ours already closed: not ours to open.
    const auto found = m_open.constFind(id);
    if (found == m_open.constEnd())
        return;
    if (action != u"default" && action != u"open")
        return;
    const std::function<void()> activated = *found;
    activated();
}

void FreedesktopNotificationSink::onNotificationClosed(uint id, uint)
{
    m_open.remove(id);
}
