// The members of the company data tests' fixture (CompanyDataFixture.h).

#include "domain/tests/data/CompanyDataFixture.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "domain/customers/CustomerDataProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <utility>
#include <vector>

namespace quorvane::testing {

CompanyDataTest::CompanyDataTest() = default;

CompanyDataTest::~CompanyDataTest() = default;

// Each test gets a company of its own, which lets the tests expect exact row counts. The order
// matters: the sign-in needs the company's id, and the key is loaded through the signed-in client.
// If the key fails to load, the test's body does not run.
void CompanyDataTest::SetUp()
{
    seed.clearFaults();
    companyId = seed.createCompany(u"Data Transport"_qs);
    userId = signIn(*client, companyId, u"owner"_qs);
    ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
}

void CompanyDataTest::TearDown()
{
    // Faults are set on the backend, so one left behind, such as a delay without a count, could
    // reach later requests.
    seed.clearFaults();
}

// The client is a parameter so that a test can sign in an outsider; companyId and userId are left
// as they are.
QString CompanyDataTest::signIn(BackendClient& c, const QString& company, const QString& role)
{
    return seed.signInMember(c, company, u"data"_qs, u"Data"_qs, role);
}

Json CompanyDataTest::insert(const QString& table, Json row, const EncryptedFieldSchema* schema)
{
    // Without a schema the row is sent as given.
    if (schema)
        row = encryption.fields.encryptFieldsNow(std::move(row), schema->topLevelFields());
    // The row comes back as stored, with its generated id, and encrypted fields are still
    // envelopes in it.
    const Json written = runTask(client->from(table).insert(std::move(row)).select(u"*"_qs).single().execute());
    return written;
}

ProviderContainer& CompanyDataTest::openAccount()
{
    std::vector<ProviderOverride> list;
    list.push_back(overrideBackendClient(*client));
    list.push_back(encryption.override());
    list.push_back(overrideCustomersRepository());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    app = std::make_unique<ProviderContainer>(std::move(list), testing::systemClock());
    // The account's container is built on the application's, so app has to exist first.
    account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
    return *account;
}

} // namespace quorvane::testing
