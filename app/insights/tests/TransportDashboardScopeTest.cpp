// The transport dashboard's scope as its provider builds it in a signed-in account: the stored
// filters, the company's vehicles and customers from the local backend, the period from the
// account's clock; rebuilt when the filters change. The chosen customers are read by their ids and
// their names' keys, and one the register no longer holds leaves the filters.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/CompanyRecords.h"
#include "core/models/RecordJson.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/SettledSignIn.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/DashboardFilters.h"
#include "domain/home/HomeDashboardProviders.h"
#include "insights/TransportDashboardScopeProvider.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using Json = nlohmann::json;

TEST(TransportDashboardScopeProviderTest, SelectionVehiclesPeriodAndRebuild)
{
    testing::AccountSeed seed;
    auto client = testing::newBackendClient();
    const QString companyId = seed.createCompany(u"Scope Transport"_qs);
    const QString userId = seed.signInMember(*client, companyId, u"scope"_qs, u"Scope"_qs);
    const auto insertId = [&](const char* sql) {
        return *seed.value(QString::fromLatin1(sql), Json::array({companyId.toStdString()}));
    };
    // One company entered twice under names with the same comparison form, and another one.
    const QString acme = insertId("insert into public.customers (company_id, name, email) values ($1, 'ACME Ltd', '') returning id");
    const QString acmeAgain = insertId("insert into public.customers (company_id, name, email) values ($1, 'Acme', '') returning id");
    insertId("insert into public.customers (company_id, name, email) values ($1, 'Beta Cargo', '') returning id");
    const QString gone = insertId("insert into public.customers (company_id, name, email, is_deleted) values ($1, 'Gone', '', true) returning id");
    const QString truck = insertId("insert into public.trucks (company_id, plate_number) values ($1, 'CB 1000 KX') returning id");
    insertId("insert into public.trucks (company_id, plate_number) values ($1, 'CB 2000 KX') returning id");

    testing::MemoryPreferenceStore preferences;
    DashboardFilters stored = clearedDashboardFilters();
    stored.customerIds = {acme, gone};
    preferences.values.insert(u"dashboard_filters_"_qs + companyId, QString::fromUtf8(dumpJson(records::toJson(stored))));
    // 10:00 in Sofia on 2 November: 30 calendar days back crosses the end of summer time.
    testing::ManualClock clock(Instant::parseIso(u"2026-11-02T08:00:00Z"_qs).value());
    ProviderContainer app({overrideBackendClient(*client), localPreferenceStoreProvider.overrideWithValue(preferences.factory())},
                          clock);
    ProviderContainer account(app, ProviderScope::account,
                              {accountUserIdProvider.overrideWithValue(userId), overrideCustomersRepository()});
    auto profile = account.listen(currentProfileProvider);
    ASSERT_TRUE(testing::waitForSettledSignIn(account, userId, companyId));
    // With their tokens filled in, only the customers sharing a chosen one's name are read.
    SearchTokenFillRuns fillRuns;
    for (;;) {
        SearchTokenFillRead page = runTask(account.read(customersRepositoryProvider).readSearchTokenFill(fillRuns, QString(), 100));
        if (page.read == 0)
            break;
        runTask(page.store());
    }
    auto filters = account.listen(dashboardFiltersProvider);
    runTask(account.read(dashboardFiltersProvider).restored());
    ASSERT_TRUE(QTest::qWaitFor([&] { return account.read(dashboardFiltersProvider).state().customerIds == QSet<QString>{acme}; }, 15000))
        << "a chosen customer the register no longer holds leaves the filter";
    auto scope = account.listen(transportDashboardScopeProvider);
    const auto ready = [&] {
        const auto& value = account.read(transportDashboardScopeProvider);
        return value.hasValue() && account.read(trucksNotifierProvider).hasLoadedList()
            && value.value().trucks.size() == account.read(trucksNotifierProvider).trucks().size()
            && (account.read(dashboardFiltersProvider).state().truckIds.isEmpty() || value.value().trucks.size() == 1);
    };
    ASSERT_TRUE(QTest::qWaitFor(ready, 15000));
    const TransportDashboardScope first = account.read(transportDashboardScopeProvider).value();
    EXPECT_EQ(first.customerIds, (QSet<QString>{acme, acmeAgain}));
    EXPECT_EQ(first.trucks.size(), 2);
    EXPECT_EQ(first.rangeStart, Instant::parseIso(u"2026-10-02T21:00:00Z"_qs).value()) << "midnight of 3 October in summer time";
    EXPECT_EQ(first.rangeEnd, Instant::parseIso(u"2026-11-02T22:00:00Z"_qs).value()) << "the midnight that ends today";

    // A new truck selection builds the scope again.
    account.read(dashboardFiltersProvider).setTruckIds({truck});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& value = account.read(transportDashboardScopeProvider);
        return value.hasValue() && value.value().trucks.size() == 1 && value.value().trucks[0].id == truck;
    }, 15000));
}

} // namespace
} // namespace quorvane
