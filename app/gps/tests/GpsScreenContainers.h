#pragma once

// The containers a GPS test shows a member's pages in or reads the module through, as the
// application builds them: the registered modules' own overrides with the member's backend client,
// the test encryption, the preferences in memory and the test's secure store; over them the
// member's account, read until its session is there (the auth controller reads it as it starts).

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppModules.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TestSupport.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane::testing {

inline std::vector<ProviderOverride> gpsScreenAppOverrides(AppModules& modules, BackendClient& client,
    TestEncryption& encryption, MemoryPreferenceStore& preferences, SecureKeyValueStore& secrets)
{
    std::vector<ProviderOverride> overrides = modules.appOverrides();
    overrides.push_back(overrideBackendClient(client));
    overrides.push_back(encryption.override());
    overrides.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    overrides.push_back(secureKeyValueStoreProvider.overrideWithValue(
        std::shared_ptr<SecureKeyValueStore>(&secrets, [](SecureKeyValueStore*) {})));
    return overrides;
}

// `extra` comes first, then the member and the company.
inline std::unique_ptr<ProviderContainer> gpsScreenAccount(ProviderContainer& app, const QString& userId,
    const QString& company, std::vector<ProviderOverride> extra = {})
{
    extra.push_back(accountUserIdProvider.overrideWithValue(userId));
    extra.push_back(profileCompanyIdProvider.overrideWithValue(std::optional<QString>(company)));
    auto account = std::make_unique<ProviderContainer>(app, ProviderScope::account, std::move(extra));
    EXPECT_TRUE(eventually([&account] { return account->read(signedInUserIdProvider).has_value(); }, 10000));
    return account;
}

} // namespace quorvane::testing
