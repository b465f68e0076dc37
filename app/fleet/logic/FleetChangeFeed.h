#pragma once

// Keeps the fleet operations snapshot current: the backend reports every change of the five
// operations tables of a company on one realtime channel, bursts of them settle for 250 ms into
// one count, and while the channel is not subscribed a poll once a minute stands in for it. A
// change of repair jobs (and every fresh subscription, which may have missed some) also moves the
// maintenance and trips revisions, which read repair costs.

#include "core/runtime/Clock.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quorvane {

class RealtimeChannel;
class RealtimeClient;

inline constexpr std::chrono::milliseconds kFleetChangeSettle{250};
inline constexpr std::chrono::milliseconds kFleetChangePoll{60000};

struct FleetChangeCallbacks {
    // Before the count that follows a repair-jobs change.
    std::function<void()> repairJobsChanged;
    // 1, 2, 3 … one per settled burst.
    std::function<void(qint64 count)> counted;
};

// The settling and polling rules, apart from the channel they listen to.
class FleetChangeScheduler {
public:
    FleetChangeScheduler(Clock& clock, FleetChangeCallbacks callbacks);
    ~FleetChangeScheduler() { dispose(); }
    FleetChangeScheduler(const FleetChangeScheduler&) = delete;
    FleetChangeScheduler& operator=(const FleetChangeScheduler&) = delete;

    void tableChanged(const QString& table);
    void subscriptionChanged(bool subscribed);
    // After it nothing is counted or called any more.
    void dispose();

    bool isSubscribed() const { return m_subscribed; }
    qint64 count() const { return m_counter; }

private:
    void schedule();
    void settle();
    void armPoll();

    Clock& m_clock;
    FleetChangeCallbacks m_callbacks;
    TimerHandle m_settle;
    TimerHandle m_poll;
    qint64 m_counter = 0;
    bool m_subscribed = false;
    bool m_disposed = false;
    bool m_repairJobs = false;
};

// The channel "fleet-operations:<company>" with one subscription per operations table, each
// limited to the company's rows, feeding a scheduler. Removing the feed removes the channel.
class FleetChangeFeed {
public:
    FleetChangeFeed(RealtimeClient& realtime, Clock& clock, const QString& companyId, FleetChangeCallbacks callbacks);
    ~FleetChangeFeed();
    FleetChangeFeed(const FleetChangeFeed&) = delete;
    FleetChangeFeed& operator=(const FleetChangeFeed&) = delete;

    const FleetChangeScheduler& scheduler() const { return m_scheduler; }

private:
    FleetChangeScheduler m_scheduler;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The tables in the order their subscriptions are added.
QStringList fleetOperationsTables();

} // namespace quorvane
