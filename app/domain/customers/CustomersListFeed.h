#pragma once

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "domain/customers/CustomersRepository.h"

#include <QList>
#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class RealtimeChannel;
class RealtimeClient;

// The live list of the company's customers behind customersListProvider: a load at once and one
// more for every change of the `customers` table and every error of that subscription. Only the
// newest load publishes (a load overtaken by a newer one is dropped, whichever ends first), and
// nothing is published once the owner is gone; a failure is published as the list's error and the
// next change tries again.
class CustomersListFeed {
public:
    using Load = std::function<QCoro::Task<QList<Customer>>()>;
    using Publish = std::function<void(AsyncValue<QList<Customer>>)>;

    CustomersListFeed(Load load, Publish publish, AsyncGuard::Ticket owner);
    // Ends the realtime subscription.
    ~CustomersListFeed();
    CustomersListFeed(const CustomersListFeed&) = delete;
    CustomersListFeed& operator=(const CustomersListFeed&) = delete;

    // Starts a load that overtakes any load in flight.
    void reload();
    // Reloads on every event and every error of a subscription to the `customers` table.
    void follow(RealtimeClient& realtime);

private:
    Load m_load;
    Publish m_publish;
    AsyncGuard::Ticket m_owner;
    AsyncGuard m_loads;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace quorvane
