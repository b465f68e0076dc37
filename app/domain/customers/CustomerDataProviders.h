#pragma once

// The company's customers. They live in the account's container and end with the account.

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>

namespace quorvane {

class CustomersRepository;
struct Customer;

// Overridden by the customers' area module (overrideCustomersRepository); reading it otherwise fails.
extern const Provider<CustomersRepository> customersRepositoryProvider;

ProviderOverride overrideCustomersRepository();

// The company's customers, reloaded on every change of the `customers` table and every error of
// that subscription (CustomersListFeed).
AsyncValue<QList<Customer>> startCustomersList(Ref& ref);
extern const Provider<AsyncValue<QList<Customer>>> customersListProvider;

} // namespace quorvane
