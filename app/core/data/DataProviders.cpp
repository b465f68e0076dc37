#include "core/data/DataProviders.h"

#include "core/data/CustomersListFeed.h"

namespace quorvane {

AsyncValue<QList<Customer>> startCustomersList(Ref& ref)
{
    CustomersRepository& repository = ref.watch(customersRepositoryProvider);
    Ref self = ref;
    auto feed = std::make_shared<CustomersListFeed>(
        [&repository] { return repository.loadCustomers(); },
        [self](AsyncValue<QList<Customer>> value) mutable {
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket());
    feed->reload();
    feed->follow(repository.client().realtime());
    // The feed, with its subscription, ends with the instance.
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<Customer>>::loading();
}

} // namespace quorvane
