#pragma once

// The providers that hold data of the signed-in account and reload when the connection to the
// backend comes back while a user is signed in. Each subsystem registers its own, with its place
// in the order of invalidation, beside the provider's declaration:
//
//     inline const AccountScopedRegistration workersListRegistration{29, workersListProvider};
//
// A provider whose header no linked file includes is never used, so it needs no invalidation.

#include "core/runtime/ProviderContainer.h"

#include <functional>

namespace quorvane {

using ProviderInvalidation = std::function<void(ProviderContainer&)>;

void registerAccountScopedProvider(int order, const char* name, ProviderInvalidation invalidate);

// The names of the registered providers in their order of invalidation.
std::vector<const char*> accountScopedProviderNames();

// Invalidates every registered account-scoped provider, in order, so that each reloads for the
// current account.
void invalidateAccountScopedProviders(ProviderContainer& container);

struct AccountScopedRegistration {
    template<typename P>
    AccountScopedRegistration(int order, const P& provider)
    {
        registerAccountScopedProvider(order, provider.name(),
            [&provider](ProviderContainer& container) { container.invalidate(provider); });
    }
};

} // namespace quorvane
