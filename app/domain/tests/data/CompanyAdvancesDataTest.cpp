// The driver advances against the real local backend: the menu's gate, open only for the
// non-drivers of the configured company, and the advances with their encrypted notes, which a
// driver cannot read.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/LocalPreferences.h"
#include "core/util/PreferenceKeys.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/AdvancesGate.h"
#include "domain/workers/WorkerProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CompanyDataTest;
using testing::runTask;
using testing::waitUntil;

TEST_F(CompanyDataTest, TheAdvancesGateOpensForNonDriversOfTheConfiguredCompany)
{
    auto driver = testing::newBackendClient();
    const QString driverId = signIn(*driver, companyId, u"driver"_qs);
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    const struct {
        BackendClient* reader;
        QString readerId;
        QString configured;
        bool visible;
    } cases[] = {
        {client.get(), userId, companyId, true},
        {client.get(), userId, otherCompany, false},
        {client.get(), userId, QString(), false},
        {driver.get(), driverId, companyId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured.toStdString() + (c.reader == driver.get() ? " driver" : " owner"));
        ProviderContainer application({overrideBackendClient(*c.reader), overrideCustomersRepository(),
            localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
            advancesCompanyIdProvider.overrideWithValue(c.configured)}, testing::systemClock());
        // The scope is given, so that no sign-in handling of the account runs beside the gate.
        ProviderContainer container(application, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(c.readerId),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, c.readerId))});
        auto listener = container.listen(advancesMenuVisibleProvider);
        EXPECT_FALSE(container.read(advancesMenuVisibleProvider)); // closed while the membership loads
        ASSERT_TRUE(waitUntil([&] {
            const auto& member = container.read(currentCompanyMemberProvider);
            return member.hasValue() && member.value().has_value();
        }));
        EXPECT_EQ(container.read(currentCompanyMemberProvider).value()->companyId, companyId);
        EXPECT_EQ(container.read(advancesMenuVisibleProvider), c.visible);
    }
}

TEST_F(CompanyDataTest, DriverAdvancesWithTheirEncryptedNotes)
{
    const Json worker = insert(u"workers"_qs, {{"name", "Advance Driver"}});
    const QString note = encryption.service.encryptNow(u"For the Plovdiv trip"_qs);
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents, note) "
              "values ($1, $2, '2025-03-07', 125000, $3)"_qs,
        nlohmann::json::array({companyId.toStdString(), worker["id"], note.toStdString()}));
    encryption.service.clear();

    ProviderContainer& container = openAccount();
    const AdvanceWorkspace workspace = runTask(readFuture(container, advanceWorkspaceProvider));
    ASSERT_EQ(workspace.advances.size(), 1);
    EXPECT_EQ(workspace.advances[0].note, u"For the Plovdiv trip"_qs);
    EXPECT_EQ(workspace.advances[0].amountCents, 125000);
    EXPECT_TRUE(workspace.today.isValid());

    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    EXPECT_THROW(runTask(AdvancesRepository(*driver, encryption.fields).loadWorkspace()), BackendException);
}

} // namespace
} // namespace quorvane
