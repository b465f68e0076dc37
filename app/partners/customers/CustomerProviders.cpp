// The customer register's providers but those of the carrier assets, which are defined in
// CarrierAssetProviders.cpp.

#include "partners/api/CustomerProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/AddressProviders.h"
#include "partners/api/CustomerTrips.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/api/CustomerListPages.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"
#include "partners/customers/CustomerStats.h"
#include "partners/customers/KeyedCustomerLoad.h"

namespace quorvane {

// The repository keeps references to the backend client and the clock, so both must outlive it.
const Provider<CustomerLabelsRepository> customerLabelsRepositoryProvider{"customerLabelsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerLabelsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

// A family has one entry per key, here the customer's id, so each customer's contractors are
// loaded and held separately.
const FutureProviderFamily<QList<CustomerContractor>, QString> customerContractorsProvider{
    "customerContractors", ProviderScope::account,
    customer_providers_detail::keyed(QList<CustomerContractor>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadContractors(id);
    })};

const FutureProviderFamily<QList<CustomerMol>, QString> customerMolsProvider{"customerMols",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerMol>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadMols(id);
    })};

// Declares only the name and scope, with no builder: the trips service has to be supplied from
// elsewhere before the trip providers below can use it.
const RequiredPoint<CustomerTripsService> customerTripsServiceProvider{"customerTripsService", ProviderScope::account};

// A customer's work orders and what they add up to are read again whenever a work order is saved
// or deleted here, so that an open profile does not go on showing the figures of before.
const FutureProviderFamily<QList<Trip>, QString> customerUpcomingTripsProvider{"customerUpcomingTrips",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        // The returned revision is not used; watching it is what makes a new revision run this
        // load again.
        ref.watch(tripsRevisionProvider);
        // The time is taken when the load runs, so what counts as upcoming stays fixed until the
        // next load.
        return ref.watch(customerTripsServiceProvider).loadUpcoming(id, ref.clock().now());
    })};

const FutureProviderFamily<QList<Trip>, QString> customerTripHistoryProvider{"customerTripHistory",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        ref.watch(tripsRevisionProvider);
        return ref.watch(customerTripsServiceProvider).loadHistory(id);
    })};

// Goes to the backend client directly rather than through the trips service, but follows the same
// revision as the two trip lists, so the figures and the lists are renewed together.
const FutureProviderFamily<std::optional<CustomerStats>, QString> customerStatsProvider{"customerStats",
    ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerStats>(), [](Ref& ref, const QString& id) {
        ref.watch(tripsRevisionProvider);
        return loadCustomerStats(ref.watch(backendClientProvider), id);
    })};

// The builder is a coroutine and takes its Ref by value: the copy lives in the coroutine's frame,
// while a reference could dangle after the first wait.
const FutureProvider<QList<CustomerLabel>> customerLabelsProvider{"customerLabels", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<CustomerLabel>> {
        // Watched for its effect, not its value: it brings the subscription to life, and that
        // subscription invalidates this provider when the table changes.
        ref.watch(customerLabelChangesProvider);
        QList<CustomerLabel> labels;
        // A failed load ends as an empty list, so a reader cannot tell it from a company without
        // labels. Only exceptions derived from std::exception are caught; others pass on.
        try {
            auto load = ref.watch(customerLabelsRepositoryProvider).loadLabels();
            labels = co_await std::move(load);
        } catch (const std::exception&) {
            // The labels are an aid: without them the screens show none rather than an error.
        }
        co_return labels;
    }};

// Ties the table subscription to the account. Its callback invalidates the label list only, not
// this provider, so the channel stays open while the labels are read again.
const Provider<CustomerLabelChanges> customerLabelChangesProvider{"customerLabelChanges", ProviderScope::account,
    [](Ref& ref) {
        // The callback runs long after this builder has returned, so it refers to the container
        // and not to the Ref; the container must still exist when an event arrives.
        ProviderContainer& account = ref.container();
        return std::make_unique<CustomerLabelChanges>(ref.watch(backendClientProvider).realtime(),
                                                      [&account] { account.invalidate(customerLabelsProvider); });
    }};

// One notifier per account, so the screens share a single state: a failure caused on one is seen
// by every listener.
const Provider<CustomerLabelActionsNotifier> customerLabelActionsProvider{"customerLabelActions", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerLabelActionsNotifier>(ref.watch(customerLabelsRepositoryProvider)); }};

const Provider<CustomerActionsNotifier> customerActionsProvider{"customerActions", ProviderScope::account, [](Ref& ref) {
    auto notifier = std::make_unique<CustomerActionsNotifier>(ref.watch(customersRepositoryProvider));
    // A stored customer changes what other areas count and list of the company's customers.
    ProviderContainer* account = &ref.container();
    // The notifier is both sender and context, so the connection ends with it and the captured
    // container pointer is not used afterwards.
    QObject::connect(notifier.get(), &CustomerActionsNotifier::stateChanged, notifier.get(),
        [account](const CustomerActionState& state) {
            // Only a finished save raises the revision; the other kinds of state leave it alone,
            // so those watching it do not load again for them.
            if (state.kind == CustomerActionState::Kind::saved)
                bumpRevision(*account, customersRevisionProvider);
        });
    return notifier;
}};

// The search text of the customer list starts empty in each account and depends on no other
// provider.
const Provider<QString> customerSearchQueryProvider{"customerSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

// Tied to the account like the repository it works on, so the two belong to the same signed-in
// data.
const Provider<CustomerSearchTokenBackfill> customerSearchTokenBackfillProvider{"customerSearchTokenBackfill",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerSearchTokenBackfill>(ref.watch(customersRepositoryProvider)); }};

// Has no dependencies, so the object that listeners hold and the one reloadCustomerLists calls are
// the same within an account.
const Provider<CustomerListReloads> customerListReloadsProvider{"customerListReloads", ProviderScope::account,
    [](Ref&) { return std::make_unique<CustomerListReloads>(); }};

// Lists are reached in two ways: the provider's list is marked stale, and the request on the
// shared object addresses the lists that do not come from that provider. Leaving out either step
// would leave some lists with old rows.
void reloadCustomerLists(ProviderContainer& account)
{
    account.invalidate(customersListProvider);
    account.read(customerListReloadsProvider).request();
}

// Follows no revision, unlike the trip providers above: a saved work order alone does not make
// these usage counts load again.
const FutureProviderFamily<QList<AddressCustomerUsage>, QString> customerAddressUsagesProvider{
    "customerAddressUsages", ProviderScope::account,
    customer_providers_detail::keyed(QList<AddressCustomerUsage>(), [](Ref& ref, const QString& id) {
        return ref.watch(addressRepositoryProvider).fetchUsagesOfCustomer(id);
    })};

} // namespace quorvane
