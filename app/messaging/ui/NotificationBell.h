#pragma once

// The bell at the foot of the side navigation: whether there are unread notifications, their
// count in a pulsing badge, and on a press a panel with the newest items, from which the user
// opens one (through the tap router) or marks all as read.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "messaging/NotificationItems.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSequentialAnimationGroup;
class QToolButton;

namespace quorvane {

class Clock;
class NotificationFeed;
class NotificationTapRouter;

namespace notificationBellTexts {
inline constexpr TextPair empty{"No notifications yet", "Все още няма известия"};
inline constexpr TextPair markAllRead{"Mark all as read", "Маркирай всички като прочетени"};
inline constexpr TextPair justNow{"Just now", "Току-що"};
// The units of an age, after its number: "5m", "5 мин".
inline constexpr TextPair minutesShort{"m", " мин"};
inline constexpr TextPair hoursShort{"h", " ч"};
inline constexpr TextPair daysShort{"d", " д"};
} // namespace notificationBellTexts

// How long ago `at` was, as of `now`: "Just now" under a minute (also ahead of now), then whole
// minutes ("5m"), hours ("3h") or days ("2d"), in Bulgarian "5 мин", "3 ч", "2 д".
QString relativeTimeLabel(Instant at, Instant now, Language language);

// The badge's count: the digits up to 99, else "99+".
QString notificationBadgeText(int unread);

class NotificationBellButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 850;
    static constexpr int kShownItems = 8;

    NotificationBellButton(NotificationFeed& feed, NotificationTapRouter& router, Clock& clock, bool expanded,
                           QWidget* parent = nullptr);
    ~NotificationBellButton() override;

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    // Opens the panel over the feed's state of this moment; it stays as it was while open.
    void openPanel();
    // The panel open now, or none.
    QMenu* panel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeBadge();
    void choose(const QString& value, const QList<NotificationItem>& shown);

    QPointer<NotificationFeed> m_feed;
    NotificationTapRouter& m_router;
    Clock& m_clock;
    bool m_expanded;
    bool m_pulsing = false;
    QToolButton* m_button;
    QLabel* m_badge;
    QSequentialAnimationGroup* m_pulse;
    QPointer<QMenu> m_panel;
};

} // namespace quorvane
