#pragma once

// The fixture of the work-order list tests: a dispatcher of a company with four work orders on the
// real local backend (W-1 the oldest, loading dates the other way round, W-2 completed), the
// repository over a manual clock, and the account's container as the application builds it.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/tests/DispatcherSignIn.h"
#include "work_orders/tests/TripNumbers.h"

#include <gtest/gtest.h>

namespace quorvane {
class TripListController;
} // namespace quorvane

namespace quorvane::testing {

// A work order of two stops, Sofia to Varna, loading at `loading` (local time).
TripSaveValues valuesFor(const char* customer, const char* loading, const char* plate);

class WorkOrderListPagesTest : public ::testing::Test {
protected:
    // Defined in WorkOrderListPagesFixture.cpp, compiled once for the target.
    WorkOrderListPagesTest();
    ~WorkOrderListPagesTest() override;
    void SetUp() override;

    // Reloads the realtime feed started may still be in flight: they end (with the aborted error)
    // while the lists that wait for them are still there.
    void TearDown() override;

    QString signIn(BackendClient& c, const QString& company)
    {
        return testing::signInDispatcher(seed, c, company, u"lists"_qs);
    }

    // A work order written behind the repository's back, straight into the table.
    void insertBehindTheBack(const char* number)
    {
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) "
                  "values (gen_random_uuid(), $1, $2, 'active', '[]')"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    }

    // The account's container over the signed-in client, as the application builds it.
    void openAccount(std::vector<ProviderOverride> overrides = {}, std::vector<ProviderOverride> appOverrides = {});
    // The account opened as openAccount opens it, and its list of work orders read again.
    TripListController& openRefreshedTripList(std::vector<ProviderOverride> overrides = {});

    static WorkOrderListQuery query(TripSortOption sort, int offset = 0, int limit = 50)
    {
        WorkOrderListQuery q;
        q.search.sortOption = sort;
        q.pagination = ListPagination{offset, limit};
        return q;
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    testing::ManualClock clock{testing::systemClock().now()};
    // The clock of the containers openAccount builds; set to &clock before it for their timers.
    Clock* containersClock = &testing::systemClock();
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<TripsRepository> repository;
    testing::MemoryPreferenceStore preferences;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QString companyId;
    QString userId;
};

} // namespace quorvane::testing
