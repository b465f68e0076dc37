/*
 * Turns realtime table events into a rising count that tells listeners when to read again.
 * FleetChangeFeed passes channel events to FleetChangeScheduler, where tableChanged,
 * subscriptionChanged and the poll all end in schedule(), and settle() later makes the callbacks.
 * The m_repairJobs flag carries the need for a repair-jobs callback from the event to the
 * settling.
 */
#include "fleet/logic/FleetChangeFeed.h"

#include "core/backend/RealtimeClient.h"

#include <QDebug>
#include <QStringList>

namespace quorvane {

QStringList fleetOperationsTables()
{
    return {QStringLiteral("fleet_vehicle_states"), QStringLiteral("fleet_defects"), QStringLiteral("fleet_inspections"),
        QStringLiteral("fleet_repair_jobs"), QStringLiteral("fleet_downtime")};
}

FleetChangeScheduler::FleetChangeScheduler(Clock& clock, FleetChangeCallbacks callbacks)
    : m_clock(clock), m_callbacks(std::move(callbacks))
{
    // Armed at once because m_subscribed starts as false: a channel that never connects is still
    // covered by the poll.
    armPoll();
}

void FleetChangeScheduler::tableChanged(const QString& table)
{
    if (m_disposed)
        return;
    // Stays set until settle() runs, so a later change of another table in the same burst does not
    // lose it.
    m_repairJobs = m_repairJobs || table == u"fleet_repair_jobs";
    schedule();
}

void FleetChangeScheduler::subscriptionChanged(bool subscribed)
{
    if (m_disposed)
        return;
    m_subscribed = subscribed;
    if (subscribed) {
        // Whatever changed while the channel was away is read again.
        m_repairJobs = true;
        schedule();
    }
}

void FleetChangeScheduler::dispose()
{
    m_disposed = true;
    m_settle.cancel();
    m_poll.cancel();
}

void FleetChangeScheduler::schedule()
{
    if (m_disposed)
        return;
    // Each call starts the wait anew: changes at 0, 100 and 200 ms settle together at about 450
    // ms.
    m_settle = m_clock.startTimer(kFleetChangeSettle, [this] { settle(); });
}

void FleetChangeScheduler::settle()
{
    if (m_disposed)
        return;
    if (m_repairJobs) {
        // Cleared before the callback, so a repair-jobs change reported from inside it is kept for
        // the next settling.
        m_repairJobs = false;
        if (m_callbacks.repairJobsChanged)
            m_callbacks.repairJobsChanged();
    }
    ++m_counter;
    if (m_callbacks.counted)
        m_callbacks.counted(m_counter);
}

void FleetChangeScheduler::armPoll()
{
    m_poll = m_clock.startTimer(kFleetChangePoll, [this] {
        if (m_disposed)
            return;
        if (!m_subscribed) {
            m_repairJobs = true;
            schedule();
        }
        // Armed again even while subscribed, so the poll is already running when the channel
        // drops.
        armPoll();
    });
}

FleetChangeFeed::FleetChangeFeed(RealtimeClient& realtime, Clock& clock, const QString& companyId,
    FleetChangeCallbacks callbacks)
    : m_scheduler(clock, std::move(callbacks)), m_realtime(&realtime)
{
    m_channel = realtime.channel(QStringLiteral("fleet-operations:") + companyId);
    const QString filter = QStringLiteral("company_id=eq.") + companyId;
    // The channel is deleted later than the feed: an event already on its way must not reach it.
    std::shared_ptr<bool> alive = m_alive;
    for (const QString& table : fleetOperationsTables())
        m_channel->onPostgresChanges(QStringLiteral("*"), table,
            [this, alive, table](const Json&) {
                // The captured flag is tested before this is touched, since the feed may be gone
                // by then.
                if (*alive)
                    m_scheduler.tableChanged(table);
            },
            filter);
    m_channel->subscribe([this, alive](RealtimeSubscribeStatus status, const QString& message) {
        if (!*alive)
            return;
        m_scheduler.subscriptionChanged(status == RealtimeSubscribeStatus::subscribed);
        if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
            qDebug().noquote() << QStringLiteral("Fleet change subscription unavailable (%1).").arg(realtimeSubscribeStatusName(status))
                               << message;
    });
}

FleetChangeFeed::~FleetChangeFeed()
{
    *m_alive = false;
    // Follows the alive flag, so handlers that run while the channel is being removed return
    // early.
    m_scheduler.dispose();
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

} // namespace quorvane
