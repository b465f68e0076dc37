#pragma once

// The signed-in user's notifications, behind the bell: the traffic-ban warnings of the running work
// orders (at most 10, first) and the items the server raised for the user (get_notification_feed),
// with their read marks, kept by the server per user and company for both. The
// feed lives with the account (a user switch ends it and starts the next user's), refreshes on
// every change of the user's notification rows over realtime, every 60 s while the application is
// in the foreground and when asked; a refresh asked for while one runs runs once more after it.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/util/CoalescingRefresher.h"
#include "messaging/NotificationItems.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class RealtimeChannel;

class NotificationFeed : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{60};
    static constexpr int kShownItems = 50;
    static constexpr int kTrafficBanItems = 10;

    // Without `trafficBans` the feed holds only what the server raised.
    NotificationFeed(BackendClient& client, Clock& clock, QString userId, std::function<Language()> language,
                     std::shared_ptr<TrafficBanWarnings> trafficBans = nullptr, QObject* parent = nullptr);
    ~NotificationFeed() override;

    const QString& userId() const { return m_userId; }
    const NotificationFeedState& state() const { return m_state; }
    // The realtime channel of the user's rows is joined.
    bool isListening() const { return m_listening; }

    // Starts a refresh, or one more after the one running.
    void refresh();
    // Writes the items of the last answer again in the interface language as it is now: the
    // server keeps each item's kind and arguments, the texts are the reader's.
    void showInCurrentLanguage();
    // The foreground runs the 60 s re-read; the background stops it.
    void setAppActive(bool active);
    // Marks every unread item shown read, on the server, then refreshes; nothing while a mark
    // runs.
    QCoro::Task<> markAllRead();
    // Marks the item with that id read, on the server, then refreshes; nothing for an empty id or
    // an item shown read.
    QCoro::Task<> markRead(QString itemId);

signals:
    void stateChanged();

private:
    QCoro::Task<> load();
    void armPoll();
    void setState(NotificationFeedState state);

    BackendClient& m_client;
    Clock& m_clock;
    const QString m_userId;
    std::function<Language()> m_language;
    std::shared_ptr<TrafficBanWarnings> m_trafficBans;
    NotificationFeedState m_state;
    // The last answer and the warnings read with it, for writing their items in another language.
    std::optional<Json> m_answer;
    QList<TrafficBanWarning> m_warnings;
    bool m_appActive = true;
    bool m_listening = false;
    TimerHandle m_poll;
    QPointer<RealtimeChannel> m_channel;
    AsyncGuard m_guard;
    CoalescingRefresher m_refresher;
};

} // namespace quorvane
