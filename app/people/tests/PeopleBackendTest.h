#pragma once

// The base of the people tests against the local backend: a seeded company, members signed in
// with a role, and the application and account containers over the signed-in client.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane::testing {

class PeopleBackendTest : public ::testing::Test {
protected:
    // Signs `c` in as a new user who is a `role` of `company` with a profile there; its id.
    QString signIn(BackendClient& c, const QString& company, const QString& role = QStringLiteral("owner"))
    {
        return seed.signInMember(c, company, QStringLiteral("people"), QStringLiteral("People"), role);
    }

    // The containers of `userId` over `client`, with extra overrides of the account and the application.
    ProviderContainer& openAccount(std::vector<ProviderOverride> accountOverrides = {},
        std::vector<ProviderOverride> list = {})
    {
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(list), clock ? *clock : quorvane::testing::systemClock());
        accountOverrides.push_back(accountUserIdProvider.overrideWithValue(userId));
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(accountOverrides));
        return *account;
    }

    std::optional<QString> stored(const QString& sql, const QString& id)
    {
        return seed.value(sql, nlohmann::json::array({id.toStdString()}));
    }

    AccountSeed seed;
    TestEncryption encryption;
    std::unique_ptr<BackendClient> client = newBackendClient();
    MemoryPreferenceStore preferences;
    QString companyId;
    QString userId;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    // The containers' clock when a test sets one before opening the account.
    Clock* clock = nullptr;
};

} // namespace quorvane::testing
