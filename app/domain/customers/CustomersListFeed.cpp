/*
 * Keeps a customer list current by running the load function again on table changes and
 * subscription errors. Each load carries a ticket that a newer load or the end of the owner makes
 * stale.
 */
#include "domain/customers/CustomersListFeed.h"

#include "core/backend/RealtimeClient.h"
#include "core/runtime/BackgroundTask.h"

namespace quorvane {

CustomersListFeed::CustomersListFeed(Load load, Publish publish, AsyncGuard::Ticket owner)
    : m_load(std::move(load)), m_publish(std::move(publish)), m_owner(std::move(owner))
{
}

CustomersListFeed::~CustomersListFeed()
{
    // Either object may already be gone, which the QPointers show as null.
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

void CustomersListFeed::reload()
{
    m_loads.advance();
    const AsyncGuard::Ticket current = m_loads.ticket() & m_owner;
    // The task captures copies of the functions and not the feed itself, so it can finish after
    // the feed is destroyed.
    startOwnedTask(current, QStringLiteral("customersLoad"), [current, load = m_load, publish = m_publish]()
        -> QCoro::Task<void> {
        std::optional<AsyncValue<QList<Customer>>> outcome;
        try {
            outcome.emplace(AsyncValue<QList<Customer>>::data(co_await load()));
        } catch (...) {
            outcome.emplace(AsyncValue<QList<Customer>>::failure(std::current_exception()));
        }
        // Publishing stays outside the try block, so an exception from it is not turned into a
        // load failure.
        if (current)
            publish(std::move(*outcome));
    });
}

void CustomersListFeed::follow(RealtimeClient& realtime)
{
    m_realtime = &realtime;
    // The feed's address in the name keeps the channels of two living feeds apart.
    m_channel = realtime.channel(QStringLiteral("customers-list-") + QString::number(reinterpret_cast<quintptr>(this)));
    m_channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("customers"), [this](const Json&) { reload(); })
        .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                reload();
        });
}

} // namespace quorvane
