/*
 * Change notices for the trips table become full re-reads: open() and each notice hand the same
 * callback to the refresher, which leads to refresh(), and a good result is stored before it is
 * emitted. Callbacks hold a QPointer because they can fire after the feed is gone.
 */
#include "work_orders/repository/DashboardTripSnapshotFeed.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "work_orders/api/TripsRepository.h"

namespace quorvane {

DashboardTripSnapshotFeed::DashboardTripSnapshotFeed(TripsRepository& repository, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_refresher(clock)
{
}

DashboardTripSnapshotFeed::~DashboardTripSnapshotFeed()
{
    m_closed = true;
    m_refresher.dispose();
    if (m_channel)
        m_repository.client().realtime().removeChannel(m_channel);
}

void DashboardTripSnapshotFeed::open()
{
    if (m_channel)
        return;
    const auto callback = [self = QPointer(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->refresh();
    };
    m_refresher.schedule(callback, false);
    RealtimeChannel* channel = m_repository.client().realtime().channel(u"work-order-dashboard-snapshot"_qs);
    channel->onPostgresChanges(u"*"_qs, u"trips"_qs, [self = QPointer(this), callback](const Json&) {
        if (!self)
            return;
        // Cleared before the read is scheduled, since a changed trip can make cached column values
        // stale.
        self->m_repository.clearColumnValuesCache();
        self->m_refresher.schedule(callback, false);
    });
    channel->subscribe([self = QPointer(this)](RealtimeSubscribeStatus status, const QString&) {
        if (self && status == RealtimeSubscribeStatus::subscribed)
            emit self->subscribed();
    });
    // A set channel also marks the feed as open, so a second open() returns early.
    m_channel = channel;
}

QCoro::Task<void> DashboardTripSnapshotFeed::refresh()
{
    if (m_closed)
        co_return;
    const QPointer<DashboardTripSnapshotFeed> self(this);
    std::optional<QString> failure;
    QList<Trip> trips;
    try {
        trips = co_await m_repository.fetchTrips(true);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The feed may have been destroyed during the wait; self is tested first because m_closed is
    // itself a member.
    if (!self || m_closed)
        co_return;
    if (failure) {
        emit failed(*failure);
        m_latest.reemit([this](const QList<Trip>& last) { emit snapshot(last); });
        co_return;
    }
    m_latest.set(trips);
    emit snapshot(trips);
}

} // namespace quorvane
