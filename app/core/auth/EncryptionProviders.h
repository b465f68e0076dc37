#pragma once

// The providers of the company key: the holder with its ciphertext cache, the record encryption
// over it, the store, the loader, and the warm-up that loads the key as soon as the company is
// known.

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class CompanyKeyLoader;
class CompanyKeyStore;
class EncryptionService;
class FieldEncryption;

// The holder of the company key, one for the application, so that whatever awaits across an
// account switch finds the same holder and sees its key epoch move.
extern const Provider<EncryptionService> encryptionServiceProvider;

// The same holder as the account's: the key and its ciphertext cache are the account's, and go
// when this instance does (the account's container ends on sign-out or another user, or the
// account reloads), whoever else holds the holder.
extern const Provider<EncryptionService> accountEncryptionServiceProvider;

// The record encryption over the application's key holder; repositories are handed it.
extern const Provider<FieldEncryption> fieldEncryptionProvider;

extern const Provider<CompanyKeyStore> companyKeyStoreProvider;

extern const Provider<CompanyKeyLoader> companyKeyLoaderProvider;

// Follows the company controller: a loaded company starts the key load when no key is held, a
// failed one drops the held key (see EncryptionWarmUp.h).
struct EncryptionWarmUp;
extern const Provider<EncryptionWarmUp> encryptionWarmUpProvider;

} // namespace quorvane
