#pragma once

// The address book in the account's container: the repository, the learning pass of saved work
// orders, the controller of the screens, the live list and the shared search text.

#include "core/auth/AccountProviders.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/api/AddressBookController.h"
#include "partners/api/AddressRepository.h"
#include "partners/api/AddressUsageRecorder.h"

namespace quorvane {

extern const Provider<AddressRepository> addressRepositoryProvider;

// Read by the work-order repository's provider: after every successful create or update it starts
// recordTripAddressUsage without waiting for it.
extern const Provider<AddressUsageRecorder> addressUsageRecorderProvider;

extern const Provider<AddressBookController> addressBookControllerProvider;

// At most 100 entries of the address book in the backend's order: one load at once and another on
// every change of the `addresses` table and every error of that subscription. A failed load shows
// an empty book (the next change loads again); only the newest load publishes. Invalidate it to
// reload and subscribe anew.
AsyncValue<QList<Address>> startAddressList(Ref& ref);
extern const Provider<AsyncValue<QList<Address>>> addressListProvider;

// The search text of the address book, shared by its layouts so that a search survives a change
// of the window's width.
extern const Provider<QString> addressSearchQueryProvider;

// The uses of one entry by customers, with their names, for the detail panel.
AsyncValue<QList<AddressCustomerUsage>> startAddressCustomerUsages(Ref& ref, const QString& addressId);
extern const ProviderFamily<AsyncValue<QList<AddressCustomerUsage>>, QString> addressCustomerUsagesProvider;

} // namespace quorvane
