#pragma once

// The address book in the account's container: the repository, the learning pass of saved work
// orders, the controller of the screens, the live list and the shared search text.

#include "core/auth/AccountProviders.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/addresses/AddressBookController.h"
#include "partners/addresses/AddressRepository.h"
#include "partners/addresses/AddressUsageRecorder.h"

namespace quorvane {

inline const Provider<AddressRepository> addressRepositoryProvider{"addressRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressRepository>(ref.watch(backendClientProvider), ref.clock()); }};

// Read by the work-order repository's provider: after every successful create or update it starts
// recordTripAddressUsage without waiting for it.
inline const Provider<AddressUsageRecorder> addressUsageRecorderProvider{"addressUsageRecorder",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressUsageRecorder>(ref.watch(addressRepositoryProvider)); }};

inline const Provider<AddressBookController> addressBookControllerProvider{"addressBookController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressBookController>(ref.watch(addressRepositoryProvider)); }};

// At most 100 entries of the address book in the backend's order: one load at once and another on
// every change of the `addresses` table and every error of that subscription. A failed load shows
// an empty book (the next change loads again); only the newest load publishes. Invalidate it to
// reload and subscribe anew.
AsyncValue<QList<Address>> startAddressList(Ref& ref);
inline const Provider<AsyncValue<QList<Address>>> addressListProvider{"addressList", ProviderScope::account,
    startAddressList, Retention::disposeImmediately()};

// The search text of the address book, shared by its layouts so that a search survives a change
// of the window's width.
inline const Provider<QString> addressSearchQueryProvider{"addressSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

// The uses of one entry by customers, with their names, for the detail panel.
AsyncValue<QList<AddressCustomerUsage>> startAddressCustomerUsages(Ref& ref, const QString& addressId);
inline const ProviderFamily<AsyncValue<QList<AddressCustomerUsage>>, QString> addressCustomerUsagesProvider{
    "addressCustomerUsages", ProviderScope::account, startAddressCustomerUsages};

} // namespace quorvane
