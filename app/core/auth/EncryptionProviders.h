#pragma once

// The providers of the company key: the holder, the store, the loader, and the warm-up that
// loads the key as soon as the company is known.

#include "core/auth/AccountProviders.h"
#include "core/encryption/CiphertextCache.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/CompanyKeyStore.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

// The holder of the company key. The key and the ciphertext cache are the account's: both are
// dropped when the account's container ends (sign-out, another user), whoever else holds them.
extern const Provider<EncryptionService> encryptionServiceProvider;

extern const Provider<CompanyKeyStore> companyKeyStoreProvider;

extern const Provider<CompanyKeyLoader> companyKeyLoaderProvider;

// Follows the company controller: a loaded company starts the key load when no key is held (its
// outcome is not waited for; it ends with the account), a failed one drops the held key.
struct EncryptionWarmUp {
    static void onCompanyState(const CompanyState& state, EncryptionService& service, CompanyKeyLoader& loader,
                               AsyncGuard::Ticket account);
};

extern const Provider<EncryptionWarmUp> encryptionWarmUpProvider;

} // namespace quorvane
