/*
 * Turns changes of the notification feed into banners and desktop notifications. The host passes
 * each settled feed state to the log, which compares it with the state before and with the ids it
 * remembers, and returns the items to announce. Each of those goes to the announcer with callbacks
 * that open it through the router. The log is what keeps an item from being announced again when
 * the feed reloads.
 */
#include "messaging/NotificationAnnouncements.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "messaging/NotificationFeed.h"
#include "messaging/NotificationTapRouter.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

QList<NotificationItem> NotificationAnnouncementLog::take(const QList<NotificationItem>* previous,
                                                          const QList<NotificationItem>& next)
{
    QSet<QString> before;
    if (previous) {
        for (const NotificationItem& item : *previous)
            before.insert(item.id);
    }
    QList<NotificationItem> announce;
    bool added = false;
    for (const NotificationItem& item : next) {
        // An item without an id could not be recognised again, so it is skipped. The remembered
        // ids also catch an id that occurs twice in the same list, because the first occurrence is
        // inserted just below.
        if (item.id.isEmpty() || before.contains(item.id) || m_remembered.contains(item.id))
            continue;
        m_remembered.insert(item.id);
        m_order.append(item.id);
        added = true;
        // An older item is already remembered at this point, so it stays silent in later states
        // too. One created in the very microsecond of the start is announced.
        if (item.createdAt.microsSinceEpoch() >= m_startedAt.microsSinceEpoch())
            announce.append(item);
    }
    // With 1000 ids remembered, one more makes 1001 and triggers the cut to the leading ids of
    // next. An id of next that falls outside the cut is still held back in the following call if
    // the caller passes this list as previous, as the host does.
    if (added && m_order.size() > kRememberedLimit) {
        m_order.clear();
        m_remembered.clear();
        for (const NotificationItem& item : next.mid(0, kKeptAfterCut)) {
            if (!item.id.isEmpty() && !m_remembered.contains(item.id)) {
                m_remembered.insert(item.id);
                m_order.append(item.id);
            }
        }
    }
    return announce;
}

QString announcedTitle(const NotificationItem& item)
{
    const QString title = item.title.trimmed();
    return title.isEmpty() ? QStringLiteral("Notification") : title;
}

DesktopNotificationHost::DesktopNotificationHost(NotificationFeed& feed, NotificationTapRouter& router, Clock& clock,
                                                 NotificationAnnouncer& announcer, QObject* parent)
    : QObject(parent), m_feed(feed), m_router(router), m_announcer(announcer), m_log(clock.now())
{
    connect(&feed, &NotificationFeed::stateChanged, this, &DesktopNotificationHost::onFeedChanged);
    // The feed may have loaded before the connection was made, and no signal would then report
    // that state, so it is read once directly.
    onFeedChanged();
}

DesktopNotificationHost::~DesktopNotificationHost() = default;

void DesktopNotificationHost::onFeedChanged()
{
    const NotificationFeedState& state = m_feed.state();
    // A state while loading still holds the items before it: only a loaded list counts.
    if (state.isLoading)
        return;
    const QList<NotificationItem> next = state.items;
    const QList<NotificationItem> fresh = m_log.take(m_previous ? &*m_previous : nullptr, next);
    // Stored before announcing, so a feed change set off by an announcement is compared with this
    // list and not with the one before it.
    m_previous = next;
    for (const NotificationItem& item : fresh)
        announce(item);
}

void DesktopNotificationHost::announce(const NotificationItem& item)
{
    const QString title = announcedTitle(item);
    const QString body = item.body.trimmed();
    // The account of the announcement: a click after a sign-out or a company switch does nothing.
    const std::optional<NotificationAccount> account = m_router.currentAccount();
    // The announcer keeps the callbacks and may run them after the host is gone; the guarded
    // pointer turns such a click into nothing.
    QPointer<DesktopNotificationHost> self(this);
    auto open = [self, account, item](bool activate) {
        // An item announced while there was no account is still shown, but its click does nothing.
        if (!self || !account || self->m_router.currentAccount() != account)
            return;
        NotificationTapRouter* router = &self->m_router;
        startOwnedTask(self.data(), QStringLiteral("notificationAnnouncementOpen"),
                       [router, item, activate]() -> QCoro::Task<> {
                           if (!activate) {
                               co_await router->open(item, false);
                               co_return;
                           }
                           try {
                               co_await router->open(item, true);
                           } catch (...) {
                               // The router reports its own failures; this is what escapes it.
                               qDebug().noquote() << QStringLiteral("Desktop notification open failed (%1)")
                                                         .arg(failureTypeName(std::current_exception()));
                           }
                       });
    };
    m_announcer.showBanner(title, body, [open] { open(false); });
    m_announcer.showDesktop(item.id, title, body, [open] { open(true); });
}

} // namespace quorvane
