// The bodies of the work-order list tests' fixture (WorkOrderListPagesFixture.h), compiled once
// here rather than in every test file that includes the fixture.

#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include "core/runtime/LocalPreferences.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/tests/SofiaToVarna.h"

namespace quorvane::testing {

TripSaveValues valuesFor(const char* customer, const char* loading, const char* plate)
{
    TripSaveValues v;
    v.stops = sofiaToVarnaStops(Instant::fromLocalMicros(isoInstant(loading).microsSinceEpoch()));
    v.typedTruckPlate = QString::fromLatin1(plate);
    v.customerName = QString::fromLatin1(customer);
    return v;
}

WorkOrderListPagesTest::WorkOrderListPagesTest() = default;

WorkOrderListPagesTest::~WorkOrderListPagesTest() = default;

void WorkOrderListPagesTest::SetUp()
{
    companyId = seed.createCompany(u"Lists Transport"_qs);
    userId = signIn(*client, companyId);
    repository = std::make_unique<TripsRepository>(*client, encryption.fields, clock);
    // Created one after the other, so that created time and number agree: W-1 is the oldest.
    // Loading dates run the other way round.
    runTask(repository->createTripWithNumber(valuesFor("Acme Logistics", "2026-12-20T08:00:00", "CB 1111 AA"), u"W-1"_qs));
    runTask(repository->createTripWithNumber(valuesFor("Balkan Cargo", "2026-12-19T08:00:00", "CB 2222 BB"), u"W-2"_qs));
    // W-3 names a contact person of its customer, who is no party of the order.
    TripSaveValues withContact = valuesFor("Acme Logistics", "2026-12-18T08:00:00", "CB 3333 CC");
    withContact.contractorName = u"Petar Iliev"_qs;
    runTask(repository->createTripWithNumber(withContact, u"W-3"_qs));
    runTask(repository->createTripWithNumber(valuesFor("Danube Freight", "2026-12-17T08:00:00", "CB 1111 AA"), u"W-4"_qs));
    seed.exec(u"update public.trips set status = 'completed' where company_id = $1 and trip_number = 'W-2'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    repository->invalidateAll();
}

void WorkOrderListPagesTest::TearDown()
{
    client->abortInFlight();
    account.reset();
    app.reset();
    client->abortInFlight();
}

void WorkOrderListPagesTest::openAccount(std::vector<ProviderOverride> overrides, std::vector<ProviderOverride> appOverrides)
{
    // A second opening replaces both: the old account ends before the container it belongs to.
    account.reset();
    std::vector<ProviderOverride> list = std::move(appOverrides);
    list.push_back(overrideBackendClient(*client));
    list.push_back(encryption.override());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    app = std::make_unique<ProviderContainer>(std::move(list), *containersClock);
    overrides.push_back(accountUserIdProvider.overrideWithValue(userId));
    account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(overrides));
}

TripListController& WorkOrderListPagesTest::openRefreshedTripList(std::vector<ProviderOverride> overrides)
{
    openAccount(std::move(overrides));
    TripListController& list = account->read(tripListProvider);
    runTask(list.refresh());
    return list;
}

} // namespace quorvane::testing
