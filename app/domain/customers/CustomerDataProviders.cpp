/*
 * Wires the customer repository and the live customer list into an account's provider container.
 * The list provider builds a CustomersListFeed over the watched repository, and the feed hands
 * each outcome back through the provider's own Ref.
 */
#include "domain/customers/CustomerDataProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "domain/customers/CustomersListFeed.h"
#include "domain/customers/CustomersRepository.h"

namespace quorvane {

ProviderOverride overrideCustomersRepository()
{
    // The repository is built from the watched client and field encryption and takes its clock
    // from the Ref, so all three come from the container that creates it.
    return customersRepositoryProvider.overrideWith(
        [](Ref& ref) { return std::make_unique<CustomersRepository>(ref.watch(backendClientProvider),
            ref.watch(fieldEncryptionProvider), ref.clock()); });
}

AsyncValue<QList<Customer>> startCustomersList(Ref& ref)
{
    CustomersRepository& repository = ref.watch(customersRepositoryProvider);
    // The publish callback runs after this function has returned, so it holds its own copy of the
    // Ref and not the reference parameter.
    Ref self = ref;
    auto feed = std::make_shared<CustomersListFeed>(
        [&repository] { return repository.loadCustomers(); },
        [self](AsyncValue<QList<Customer>> value) mutable {
            // A value that arrives for an instance no longer current is dropped.
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket());
    feed->reload();
    feed->follow(repository.client().realtime());
    ref.onRefresh([feed] { feed->reload(); });
    // The feed, with its subscription, ends with the instance.
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<Customer>>::loading();
}

const Provider<CustomersRepository> customersRepositoryProvider{"customersRepository", mustOverride,
    ProviderScope::account};

const Provider<AsyncValue<QList<Customer>>> customersListProvider{"customersList", ProviderScope::account,
    startCustomersList, Retention::disposeImmediately()};

} // namespace quorvane
