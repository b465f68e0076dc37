#pragma once

// The company data tests' fixture: a company and its owner signed in against the real local
// backend with the company's key loaded, rows inserted (encrypted where a schema is given) through
// a client whose requests are counted, and the application's container with the owner's account.
// Its members are defined in CompanyDataFixture.cpp, compiled once for the files that use it
// instead of in each of them.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TestSupport.h"

#include <QString>

#include <memory>

#include <gtest/gtest.h>

namespace quorvane::testing {

class CompanyDataTest : public ::testing::Test {
protected:
    CompanyDataTest();
    ~CompanyDataTest() override;

    void SetUp() override;
    void TearDown() override;

    QString signIn(BackendClient& c, const QString& company, const QString& role);

    Json insert(const QString& table, Json row, const EncryptedFieldSchema* schema = nullptr);

    // The application's container and the signed-in user's account in it, with the test's key.
    ProviderContainer& openAccount();

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::shared_ptr<testing::CountingHttpClient> http =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> client = testing::newBackendClient(http);
    testing::MemoryPreferenceStore preferences;
    QString companyId;
    QString userId;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

} // namespace quorvane::testing
