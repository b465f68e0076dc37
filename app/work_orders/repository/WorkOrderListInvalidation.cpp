/*
 * Keeps this client's own derived-column writes from making its lists read again. Each write
 * queues a deadline before it starts, and a later change signal uses up one unexpired entry
 * instead of invalidating. Entries match by count and time, not by work order.
 */
#include "work_orders/repository/WorkOrderListInvalidation.h"

#include "work_orders/api/OwnWorkOrderWrites.h"
#include "work_orders/api/TripsRepository.h"

#include <QPointer>

namespace quorvane {

WorkOrderListInvalidation::WorkOrderListInvalidation(TripsRepository& repository, std::function<void()> invalidateAll,
    QObject* parent)
    : QObject(parent)
{
    OwnWorkOrderWrites* own = &ownWorkOrderWritesOf(repository);
    connect(&repository, &TripsRepository::workOrdersChanged, this, [this, own, invalidateAll = std::move(invalidateAll)] {
        // The repository has emptied its caches already; the echo of an own derived write moves
        // no counter and tells no one.
        if (own->takeEcho())
            return;
        invalidateAll();
        emit invalidated();
    });
}

void OwnWorkOrderWrites::expect()
{
    forgetExpired();
    m_expected.push_back(std::chrono::steady_clock::now() + kEchoWait);
}

void OwnWorkOrderWrites::withdraw()
{
    // An echo or the expiry may have taken the entry before the write failed.
    if (!m_expected.empty())
        m_expected.pop_back();
}

bool OwnWorkOrderWrites::takeEcho()
{
    forgetExpired();
    if (m_expected.empty())
        return false;
    m_expected.pop_front();
    return true;
}

void OwnWorkOrderWrites::forgetExpired()
{
    const auto now = std::chrono::steady_clock::now();
    // Deadlines are queued oldest first, so the first live one ends the sweep.
    while (!m_expected.empty() && m_expected.front() < now)
        m_expected.pop_front();
}

OwnWorkOrderWrites& ownWorkOrderWritesOf(TripsRepository& repository)
{
    // One queue per repository, made on first use and deleted with it as its child.
    for (QObject* child : repository.children())
        if (auto* own = dynamic_cast<OwnWorkOrderWrites*>(child))
            return *own;
    return *new OwnWorkOrderWrites(&repository);
}

namespace {

QCoro::Task<void> awaitOwnWrite(QPointer<OwnWorkOrderWrites> own, QCoro::Task<void> write)
{
    try {
        co_await std::move(write);
    } catch (...) {
        // The queue may have gone with the repository during the wait.
        if (own)
            own->withdraw();
        throw;
    }
}

} // namespace

QCoro::Task<void> writeOwnDerivedColumns(TripsRepository& repository,
    const std::function<QCoro::Task<void>(TripsRepository&)>& write)
{
    OwnWorkOrderWrites& own = ownWorkOrderWritesOf(repository);
    // Queued first, because the echo can arrive before the write's own answer.
    own.expect();
    try {
        return awaitOwnWrite(QPointer<OwnWorkOrderWrites>(&own), write(repository));
    } catch (...) {
        // Only for a throw before a task exists; awaitOwnWrite withdraws for later failures.
        own.withdraw();
        throw;
    }
}

} // namespace quorvane
