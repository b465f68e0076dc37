#pragma once

#include "core/auth/EncryptionProviders.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"

#include <memory>

namespace quorvane::testing {

// A test's own key holder with its record encryption. Declare it before the backend clients,
// repositories and containers that use it: they hold references to it, and a reply that ends with
// its client may still reach the holder.
class TestEncryption {
public:
    EncryptionService service;
    FieldEncryption fields{service};

    // Makes a container use this holder in place of one of its own, so that its providers see the
    // key the test loaded.
    ProviderOverride override()
    {
        return encryptionServiceProvider.overrideWithValue(
            std::shared_ptr<EncryptionService>(&service, [](EncryptionService*) {}));
    }
};

} // namespace quorvane::testing
