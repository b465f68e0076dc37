#pragma once

// Every item that arrives in the feed while the application runs is announced twice: a banner in
// the window and a desktop notification with an "Open" button. Items created before the host
// started are remembered and never announced (the first feed state is a silent baseline); an id
// is announced at most once while it is remembered.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "messaging/NotificationItems.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvane {

class Clock;
class NotificationFeed;
class NotificationTapRouter;

// Which items of a new feed state to announce.
class NotificationAnnouncementLog {
public:
    static constexpr int kRememberedLimit = 1000;
    static constexpr int kKeptAfterCut = 200;

    explicit NotificationAnnouncementLog(Instant startedAt) : m_startedAt(startedAt) {}

    // The items of `next` (in its order) to announce now: those with an id that is neither in
    // `previous` nor remembered, created at or after the start. Every such id is remembered; past
    // 1000 remembered ids only the first 200 of `next` stay.
    QList<NotificationItem> take(const QList<NotificationItem>* previous, const QList<NotificationItem>& next);

    bool remembers(const QString& id) const { return m_remembered.contains(id); }

private:
    Instant m_startedAt;
    QList<QString> m_order;
    QSet<QString> m_remembered;
};

// The title an item is announced with: its own without surrounding blanks, else "Notification".
QString announcedTitle(const NotificationItem& item);

// Where announcements show: the window's banner and the desktop.
class NotificationAnnouncer {
public:
    virtual ~NotificationAnnouncer() = default;
    // Replaces the banner shown; `open` runs on its "Open".
    virtual void showBanner(const QString& title, const QString& body, std::function<void()> open) = 0;
    // A desktop notification for item `id`; `open` runs on its first click.
    virtual void showDesktop(const QString& id, const QString& title, const QString& body,
                             std::function<void()> open) = 0;
};

// Follows the account's feed and announces what arrives; an announced item opens through the
// router for the account it was announced in, and only while that account is current.
class DesktopNotificationHost : public QObject {
    Q_OBJECT
public:
    DesktopNotificationHost(NotificationFeed& feed, NotificationTapRouter& router, Clock& clock,
                            NotificationAnnouncer& announcer, QObject* parent = nullptr);
    ~DesktopNotificationHost() override;

    const NotificationAnnouncementLog& log() const { return m_log; }

private:
    void onFeedChanged();
    void announce(const NotificationItem& item);

    NotificationFeed& m_feed;
    NotificationTapRouter& m_router;
    NotificationAnnouncer& m_announcer;
    NotificationAnnouncementLog m_log;
    std::optional<QList<NotificationItem>> m_previous;
};

} // namespace quorvane
