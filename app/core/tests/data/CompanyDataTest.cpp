// The company data against the real local backend: workers and trucks decrypted, trailers left
// out of the truck list, customers with labels, maintenance bundles, the dashboard filters that
// keep their truck selection until the vehicles have loaded, the home dashboard's procedures,
// GPS folders and driver advances; a user of another company sees none of it.

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/data/AdvanceWorkspace.h"
#include "core/data/AdvancesGate.h"
#include "core/data/CustomerAccessScope.h"
#include "core/data/CustomersRepository.h"
#include "core/data/FleetRepositories.h"
#include "core/data/GpsFolders.h"
#include "core/data/HomeDashboardProviders.h"
#include "core/data/ServiceDue.h"
#include "core/data/Worker.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/models/CustomerRecords.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/util/PreferenceKeys.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Gives each test a fresh company with a signed-in owner and that company's key loaded. Tests
// write rows as this owner through insert(), or through seed, and then read them back through a
// repository or through the containers of openAccount().
class CompanyDataTest : public ::testing::Test {
protected:
    // The order matters: leftover faults go first so that they cannot hit the setup requests, the
    // company must exist before a user can join it, and the key loader works with the session that
    // signIn opens on the client.
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Data Transport"_qs);
        userId = signIn(*client, companyId, u"owner"_qs);
        // The key ends up in encryption.service, which insert() encrypts with and openAccount()
        // hands to the container. A test that starts without it would fail in confusing places,
        // hence the assertion here.
        CompanyKeyLoader loader(*client, encryption.service);
        ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(loader)));
    }
    void TearDown() override { seed.clearFaults(); }

    // Creates a new user with the given role in the company and leaves the given client signed in
    // as that user. The membership and the profile are written before the sign-in, so the session
    // never exists without its company. The address is unique, so a test can call this several
    // times.
    QString signIn(BackendClient& c, const QString& company, const QString& role)
    {
        const QString email = testing::uniqueEmail(u"data"_qs);
        const QString id = seed.createUser(email, kTestPassword);
        seed.addMember(company, id, role);
        seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Data', $2)"_qs,
            nlohmann::json::array({id.toStdString(), company.toStdString()}));
        runTask(c.auth().signInWithPassword(email, kTestPassword));
        return id;
    }

    // Writes a row as the client's signed-in user and returns it as stored, with its generated id.
    // Fields encrypted on the way in come back still encrypted. Without a schema the row is sent
    // as plain text.
    Json insert(const QString& table, Json row, const EncryptedFieldSchema* schema = nullptr)
    {
        // Encrypting needs the company key in encryption.service, so inserts with a schema must
        // come before a test clears that service.
        if (schema)
            row = encryption.fields.encryptFieldsNow(std::move(row), schema->topLevelFields());
        const Json written = runTask(client->from(table).insert(std::move(row)).select(u"*"_qs).single().execute());
        return written;
    }

    // The application's container and the signed-in user's account in it, with the test's key.
    ProviderContainer& openAccount()
    {
        // The container shares the fixture's client, key holder and preferences, so a test can
        // prepare or inspect these from outside. Call this at most once in a test: assigning app
        // again would destroy the old application container while the account built on it still
        // exists.
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(overrideCustomersRepository());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(list));
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        return *account;
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // The client sends its requests through this same object, which lets tests read the recorded
    // URLs and the requests in flight.
    std::shared_ptr<testing::CountingHttpClient> http =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr));
    std::unique_ptr<BackendClient> client = testing::newBackendClient(http);
    testing::MemoryPreferenceStore preferences;
    QString companyId;
    QString userId;
    // Members are destroyed in reverse order, so the account goes before the application it is
    // built on, and both go before the client they use. Keep this order when adding members.
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

TEST_F(CompanyDataTest, WorkersAndTrucksReadDecryptedAndTrailersStayOut)
{
    insert(u"workers"_qs, {{"name", "Petar"}, {"phone", "+359 877 000 111"}, {"job_title", "Driver"}},
        &workerEncryptedFieldSchema());
    // The trailer is inserted first because the Volvo below refers to it by its generated id.
    const Json trailer = insert(u"trucks"_qs, {{"plate_number", "CB 0001 EE"}, {"vehicle_type", "trailer"}});
    insert(u"trucks"_qs, {{"plate_number", "CB 1000 KX"}, {"vehicle_type", "truck"}, {"make", "Volvo"}, {"model", "FH"},
        {"vin", "YV2R"}, {"year", 2019}, {"trailer_id", trailer["id"]}}, &truckEncryptedFieldSchema());
    // This row names no vehicle type and must still appear in the list, unlike the trailer.
    insert(u"trucks"_qs, {{"plate_number", "CB 2000 KX"}, {"make", "DAF"}}, &truckEncryptedFieldSchema());

    ProviderContainer& container = openAccount();
    const QList<Worker> workers = runTask(readFuture(container, workersListProvider));
    ASSERT_EQ(workers.size(), 1);
    EXPECT_EQ(workers[0].phone, u"+359 877 000 111"_qs);
    EXPECT_EQ(workers[0].jobTitle, u"Driver"_qs);
    EXPECT_TRUE(workers[0].isActive);

    TrucksNotifier& trucks = container.read(trucksNotifierProvider);
    // isLoaded() also becomes true after a failed read, as the dashboard filter test shows, so
    // hasLoadedList() is asserted separately before the list is trusted.
    ASSERT_TRUE(waitUntil([&] { return trucks.isLoaded(); }));
    ASSERT_TRUE(trucks.hasLoadedList());
    ASSERT_EQ(trucks.trucks().size(), 2);
    // Three vehicles were inserted and two are listed. The DAF comes first; it is both the later
    // insert and the higher plate number, so these rows do not tell the two orders apart.
    EXPECT_EQ(trucks.trucks()[0].plateNumber, u"CB 2000 KX"_qs);
    EXPECT_EQ(trucks.trucks()[0].make, u"DAF"_qs);
    EXPECT_EQ(trucks.trucks()[1].make, u"Volvo"_qs);
    // The truck row holds just the trailer's id; the plate number has to be looked up from the
    // trailer, although the trailer itself is left out of the list.
    EXPECT_EQ(trucks.trucks()[1].trailerPlateNumber, u"CB 0001 EE"_qs);
    EXPECT_EQ(trucks.trucks()[1].year, 2019);
}

TEST_F(CompanyDataTest, CustomersWithLabelsAndNothingForAnotherCompany)
{
    const Json label = insert(u"customer_labels"_qs, {{"name", "VIP"}, {"color", "#ff0000"}});
    const Json customer = insert(u"customers"_qs, {{"name", "Acme"}, {"email", "office@acme.bg"}, {"iban", "BG80BNBG96611020345678"}},
        &customerEncryptedFieldSchema());
    // A customer marked as deleted must be left out, so the size of 1 below covers this filter
    // too.
    insert(u"customers"_qs, {{"name", "Gone"}, {"email", ""}, {"is_deleted", true}});
    runTask(client->from(u"customer_label_assignments"_qs)
                .insert(Json{{"customer_id", customer["id"]}, {"label_id", label["id"]}})
                .execute());
    // Reads the column through the seed, past the repository's decryption, to show that the stored
    // value is an envelope. Without this, a plain-text write would pass the IBAN comparison below.
    const auto stored = seed.value(u"select iban from public.customers where id = $1"_qs, nlohmann::json::array({customer["id"]}));
    EXPECT_TRUE(isEncryptedEnvelope(*stored));

    ProviderContainer& container = openAccount();
    auto listener = container.listen(customersListProvider);
    ASSERT_TRUE(waitUntil([&] { return !container.read(customersListProvider).isLoading(); }));
    const QList<Customer>& customers = container.read(customersListProvider).value();
    ASSERT_EQ(customers.size(), 1);
    EXPECT_EQ(customers[0].iban, u"BG80BNBG96611020345678"_qs);
    ASSERT_EQ(customers[0].labels.size(), 1);
    EXPECT_EQ(customers[0].labels[0].name, u"VIP"_qs);

    // A member of another company reads none of these rows.
    auto outsider = testing::newBackendClient();
    // The outsider has a client of its own, so the owner's session stays as it is. The reads are
    // expected to succeed with no rows, not to be refused with an error.
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs), u"owner"_qs);
    for (const char* table : {"customers", "customer_labels", "customer_label_assignments", "trucks", "workers"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
}

TEST_F(CompanyDataTest, CustomersComeInPagesOfAThousandOfTheScopesCompany)
{
    // 1001 rows are one more than a page holds, which forces a second request. The numbers are
    // padded to four digits so that text order equals number order: descending by name, "Customer
    // 1001" comes first and "Customer 0001" last.
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1::uuid, 'Customer ' || lpad(i::text, 4, '0'), '' from generate_series(1, 1001) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Drops the requests recorded during the setup, so that the pages counted below come from the
    // repository alone.
    http->urls.clear();
    CustomersRepository repository(*client, encryption.fields);
    const QList<Customer> customers = runTask(repository.loadCustomers());
    ASSERT_EQ(customers.size(), 1001);
    EXPECT_EQ(customers.front().name, u"Customer 1001"_qs);
    EXPECT_EQ(customers[1000].name, u"Customer 0001"_qs);

    QList<QUrlQuery> pages;
    // Loading customers may send requests to other paths as well; these are skipped so that the
    // index in pages equals the page number.
    for (const QUrl& url : std::as_const(http->urls)) {
        if (url.path().endsWith(u"/rest/v1/customers"_qs))
            pages << QUrlQuery(url);
    }
    // The first request has offset 0 and brings 1000 rows, the second has offset 1000 and brings
    // the last one. That short page ends the loading, so there is no third request.
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].queryItemValue(u"company_id"_qs), u"eq."_qs + companyId);
        EXPECT_EQ(pages[i].queryItemValue(u"is_deleted"_qs), u"eq.false"_qs);
        // The id breaks ties between equal names. Without it, rows with the same name could change
        // places between two requests and be read twice or missed at the page border.
        EXPECT_EQ(pages[i].queryItemValue(u"order"_qs), u"name.desc.nullslast,id.desc.nullslast"_qs);
        EXPECT_EQ(pages[i].queryItemValue(u"offset"_qs), QString::number(i * 1000));
        EXPECT_EQ(pages[i].queryItemValue(u"limit"_qs), u"1000"_qs);
    }
}

TEST_F(CompanyDataTest, TheAdvancesGateOpensForNonDriversOfTheConfiguredCompany)
{
    auto driver = testing::newBackendClient();
    const QString driverId = signIn(*driver, companyId, u"driver"_qs);
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    // The first row is the one that opens the gate. The others each spoil one condition: a
    // different configured company, none configured, or a reader whose role is driver.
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
        // Both containers are built anew for each case, so no membership or gate state carries
        // over. The account container is declared second and therefore ends before the application
        // it is built on.
        ProviderContainer application({overrideBackendClient(*c.reader), overrideCustomersRepository(),
            localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
            advancesCompanyIdProvider.overrideWithValue(c.configured)});
        // The scope is given, so that no sign-in handling of the account runs beside the gate.
        ProviderContainer container(application, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(c.readerId),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, c.readerId))});
        auto listener = container.listen(advancesMenuVisibleProvider);
        EXPECT_FALSE(container.read(advancesMenuVisibleProvider)); // closed while the membership loads
        // Three of the four cases expect a closed gate, which is also what a loading membership
        // gives. Waiting for the membership itself makes sure that the final check sees a decision
        // and not the initial state.
        ASSERT_TRUE(waitUntil([&] {
            const auto& member = container.read(currentCompanyMemberProvider);
            return member.hasValue() && member.value().has_value();
        }));
        // The driver is a member of the configured company as well, so in the last case it is the
        // role that keeps the gate closed.
        EXPECT_EQ(container.read(currentCompanyMemberProvider).value()->companyId, companyId);
        EXPECT_EQ(container.read(advancesMenuVisibleProvider), c.visible);
    }
}

TEST_F(CompanyDataTest, DashboardFiltersKeepTheTruckSelectionUntilTheVehiclesLoad)
{
    const Json kept = insert(u"trucks"_qs, {{"plate_number", "CB 3000 KX"}, {"vehicle_type", "truck"}});
    DashboardFilters stored = clearedDashboardFilters();
    // One id belongs to a real truck and the other to none, so pruning must shrink the selection
    // from two to one.
    stored.truckIds = {QString::fromStdString(kept["id"].get<std::string>()), u"a-truck-that-was-deleted"_qs};
    const QString key = u"dashboard_filters_"_qs + companyId;
    // The filters go straight into the store before the account opens, so the notifier finds them
    // when it restores. This does not count as a write, which the check for zero writes below
    // relies on.
    preferences.values.insert(key, QString::fromUtf8(dumpJson(dashboardFiltersToJson(stored))));

    // The first read of the vehicles fails: the list is empty but not loaded, so nothing is dropped.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/trucks"}, {"code", "42501"}, {"times", 1}});
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    // The storage key of the filters contains the company id, so the profile has to be loaded
    // before the filters are read.
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    auto filtersListener = container.listen(dashboardFiltersProvider);
    DashboardFiltersNotifier* filters = &container.read(dashboardFiltersProvider);
    EXPECT_EQ(filters->storageKey(), key);
    ASSERT_TRUE(waitUntil([&] { return container.read(trucksNotifierProvider).isLoaded(); }));
    runTask(filters->restored());
    // The condition never holds, so this simply runs for 100 ms and its result is ignored. It
    // gives a late pruning or write the time to happen before the checks that nothing was dropped
    // or stored.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(container.read(trucksNotifierProvider).hasLoadedList());
    EXPECT_EQ(filters->state().truckIds, stored.truckIds);
    EXPECT_EQ(preferences.writes, 0);

    // Once the vehicles have loaded, the deleted truck goes and the pruned selection is stored.
    container.invalidate(trucksNotifierProvider);
    // The fault was set for a single request, so the read after the invalidation succeeds. The
    // filters notifier is not rebuilt by hand; it has to react to the new vehicle list itself.
    ASSERT_TRUE(waitUntil([&] { return container.read(trucksNotifierProvider).hasLoadedList(); }));
    ASSERT_TRUE(waitUntil([&] { return filters->state().truckIds.size() == 1; }));
    // Checks the stored JSON as well as the state in memory, since otherwise the deleted truck
    // would return with the next restore.
    EXPECT_EQ(dashboardFiltersFromJson(parseJson(preferences.values.value(key).toString().toUtf8())).truckIds,
        QSet<QString>{QString::fromStdString(kept["id"].get<std::string>())});
}

TEST_F(CompanyDataTest, HomeDashboardProceduresAndRecentRecords)
{
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    const HomeScope scope{.companyId = companyId, .userId = userId};

    EXPECT_TRUE(runTask(readFuture(container, expiringDocumentsProvider)).isEmpty());
    // The company has no drafts, and an empty queue is an ordinary page with a total of 0, not an
    // error.
    const HomeQueuePage page = runTask(readFuture(container,
        homeQueuePageProvider(HomeQueueKey{.request = {.category = HomeQueueCategory::drafts, .limit = 5, .offset = 0}, .scope = scope})));
    EXPECT_EQ(page.totalCount, 0);
    // The worker is inserted before the total is first read, so the expected 1 does not depend on
    // a refresh.
    insert(u"workers"_qs, {{"name", "Counted"}});
    EXPECT_EQ(runTask(readFuture(container, homeTotalCountProvider(HomeTotalKey{.scope = scope, .total = HomeTotal::workers}))), 1);

    // A recently opened record the backend no longer knows is dropped from the stored list.
    auto recentListener = container.listen(recentRecordsProvider);
    RecentRecordsNotifier& recent = container.read(recentRecordsProvider);
    // Waits until the notifier has settled, so that its start-up work does not run alongside the
    // record added next.
    runTask(recent.settled());
    rememberRecentRecord(container, HomeRecordType::invoice, u"00000000-0000-4000-8000-000000000001"_qs);
    // The record must first be seen in the list; otherwise the empty list at the end would also
    // pass if it had never been added. No invoice with this id was inserted, so resolving it finds
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return recent.records() && recent.records()->size() == 1; }));
    EXPECT_TRUE(runTask(readFuture(container, resolvedRecentRecordsProvider(scope))).isEmpty());
    // The removal from the stored list may come after the resolved result, so it is waited for and
    // not checked at once.
    ASSERT_TRUE(waitUntil([&] { return recent.records() && recent.records()->isEmpty(); }));

    // Another company's scope is refused by the procedures.
    EXPECT_THROW(runTask(HomeRecordsRepository(*client).fetchHomeQueuePage(seed.createCompany(u"Else"_qs),
                     HomeQueueCategory::drafts, 0, 5)),
        BackendException);
}

TEST_F(CompanyDataTest, TheCompanyCurrencyIsReadAndIsEuroWheneverItCannotBe)
{
    ProviderContainer& container = openAccount();
    HomeRecordsRepository repository(*client);
    const auto setCurrency = [&](const Json& value) {
        seed.exec(u"update public.companies set currency = $2 where id = $1"_qs, Json::array({companyId.toStdString(), value}));
    };
    // Without the invalidation, the provider could answer with the value it read for the previous
    // case.
    const auto provided = [&] {
        container.invalidate(companyCurrencyProvider);
        return runTask(readFuture(container, companyCurrencyProvider));
    };
    // Null and empty text fall back to "EUR". Other values are trimmed and put in upper case, so "
    // bgn " reads as "BGN".
    const struct {
        Json stored;
        const char* read;
    } stored[] = {{nullptr, "EUR"}, {"", "EUR"}, {" bgn ", "BGN"}, {"USD", "USD"}};
    for (const auto& c : stored) {
        setCurrency(c.stored);
        EXPECT_EQ(runTask(repository.fetchCompanyCurrency()), QString::fromLatin1(c.read)) << c.stored.dump();
        EXPECT_EQ(provided(), QString::fromLatin1(c.read)) << c.stored.dump();
    }

    // Failures: the provider says "EUR" for each.
    const auto failure = [&]() -> QString {
        // Returns the message of the expected error types, or an empty string when the fetch
        // succeeds. Any other exception passes through and fails the test.
        try {
            runTask(repository.fetchCompanyCurrency());
        } catch (const StateError& error) {
            return error.message();
        } catch (const AccountError& error) {
            return error.message();
        }
        return {};
    };
    // This fault stays until clearFaults(), since both the repository and the provider have to
    // meet it. The repository reports the failure, while the provider turns it into "EUR".
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/companies"}, {"status", 503}, {"code", "XX000"},
        {"message", "Service temporarily unavailable"}, {"times", -1}});
    EXPECT_TRUE(failure().startsWith(u"Failed to fetch company currency: "_qs)) << failure().toStdString();
    EXPECT_EQ(provided(), u"EUR"_qs);
    // The fault has to go before the next case, or its message would hide the one about the
    // missing company. Signing out comes last because it ends the session that the earlier cases
    // need.
    seed.clearFaults();
    seed.exec(u"update public.profiles set company_id = null where id = $1"_qs, Json::array({userId.toStdString()}));
    EXPECT_EQ(failure(), u"User is not assigned to a company"_qs);
    EXPECT_EQ(provided(), u"EUR"_qs);
    runTask(client->auth().signOut());
    EXPECT_EQ(failure(), u"User not authenticated"_qs);
    EXPECT_EQ(provided(), u"EUR"_qs);
}

TEST_F(CompanyDataTest, MaintenanceSummariesOfTheFleet)
{
    // The truck comes before its schedule and the schedule before the record, as each row needs
    // the ids of those inserted before it.
    const Json truck = insert(u"trucks"_qs, {{"plate_number", "CB 4000 KX"}, {"vehicle_type", "truck"}, {"last_odometer", 100000}});
    const Json schedule = insert(u"maintenance_schedules"_qs, {{"truck_id", truck["id"]}, {"maintenance_type", "oil_change"},
        {"interval_km", 15000}, {"reminders_enabled", true}});
    insert(u"maintenance_records"_qs, {{"truck_id", truck["id"]}, {"schedule_id", schedule["id"]},
        {"maintenance_type", "oil_change"}, {"service_date", "2025-01-10T08:00:00Z"}, {"odometer_at_service", 85500},
        {"parts_replaced", Json::array({{{"name", "Oil filter"}, {"quantity", 1}}})}});

    ProviderContainer& container = openAccount();
    auto listener = container.listen(fleetMaintenanceSummaryProvider(true));
    // A value may arrive while the summary is still empty, and front() needs an entry, so both
    // conditions are waited for.
    ASSERT_TRUE(waitUntil([&] {
        const auto& value = container.read(fleetMaintenanceSummaryProvider(true));
        return value.hasValue() && !value.value().isEmpty();
    }));
    const ServiceDueSummary summary = container.read(fleetMaintenanceSummaryProvider(true)).value().front();
    EXPECT_EQ(summary.truck.plateNumber, u"CB 4000 KX"_qs);
    ASSERT_EQ(summary.items.size(), 1);
    // The last service was at 85500 km and the interval is 15000 km, so the next is due at 100500
    // km. The odometer stands at 100000 km: with 500 km left, the level is already due.
    EXPECT_EQ(summary.items[0].dueKm, 100500);
    EXPECT_EQ(summary.level, MaintenanceAlertLevel::due);
}

TEST_F(CompanyDataTest, GpsFoldersFollowTheStorageScope)
{
    const Json folder = insert(u"gps_folders"_qs, {{"name", "Bulgaria"}, {"sort_order", 1}});
    insert(u"gps_folders"_qs, {{"name", "Empty"}, {"sort_order", 2}});
    // The vehicle key is free text and not the id of a truck row; no truck is inserted here. It
    // must come back unchanged in vehicleKeys.
    insert(u"truck_folder_assignments"_qs, {{"truck_id", "provider-7"}, {"folder_id", folder["id"]}});
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    // The storage scope key is built from the company and the user, which load separately, so both
    // are waited for before it is compared.
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    ASSERT_TRUE(waitUntil([&] { return container.read(signedInUserIdProvider) == userId; }));
    EXPECT_EQ(container.read(storageScopeKeyProvider), storageScopeKey(companyId, userId));
    const auto folders = runTask(readFuture(container, gpsFoldersProvider));
    // A folder without vehicles must still be listed, after the one with the lower sort order.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].vehicleKeys, QList<QString>{u"provider-7"_qs});
    EXPECT_TRUE(folders[1].vehicleKeys.isEmpty());
}

TEST_F(CompanyDataTest, DriverAdvancesWithTheirEncryptedNotes)
{
    const Json worker = insert(u"workers"_qs, {{"name", "Advance Driver"}});
    // The note is encrypted by hand because the row goes in through the seed, which bypasses
    // insert(). This has to happen before the key is cleared below.
    const QString note = encryption.service.encryptNow(u"For the Plovdiv trip"_qs);
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents, note) "
              "values ($1, $2, '2025-03-07', 125000, $3)"_qs,
        nlohmann::json::array({companyId.toStdString(), worker["id"], note.toStdString()}));
    // Takes the key away before the account opens, so the readable note at the end shows that
    // loading the workspace gets the key back first.
    encryption.service.clear();

    ProviderContainer& container = openAccount();
    const AdvanceWorkspace workspace = runTask(readFuture(container, advanceWorkspaceProvider));
    ASSERT_EQ(workspace.advances.size(), 1);
    EXPECT_EQ(workspace.advances[0].note, u"For the Plovdiv trip"_qs);
    EXPECT_EQ(workspace.advances[0].amountCents, 125000);
    EXPECT_TRUE(workspace.today.isValid());

    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    // The driver belongs to the same company but is refused with an exception, unlike the
    // outsider's plain table reads, which simply return no rows.
    EXPECT_THROW(runTask(AdvancesRepository(*driver, encryption.fields).loadWorkspace()), BackendException);
}

TEST_F(CompanyDataTest, CustomerAccessScopeNoticesAccountAndKeyChanges)
{
    // Returns an empty string when the action does not throw, so a missing error shows up as a
    // mismatch with the expected message.
    const auto failure = [](const std::function<void()>& action) -> QString {
        try {
            action();
        } catch (const StateError& error) {
            return error.message();
        }
        return {};
    };
    // A lost key, a key loaded later and a sign-out all give this same message, so callers cannot
    // tell them apart by its text.
    const QString changed = u"Customer access account changed. Please retry."_qs;
    EncryptionService& service = encryption.service;
    const CustomerAccessScope withKey = CustomerAccessScope::capture(*client, service);
    EXPECT_EQ(withKey.companyId(), companyId);
    // These calls pass by not throwing. An absent company id is accepted like the captured one; a
    // different id is refused.
    withKey.verifyUnchanged();
    withKey.ensureSameCompany(std::nullopt);
    withKey.ensureSameCompany(companyId);
    EXPECT_EQ(failure([&] { withKey.ensureSameCompany(u"another"_qs); }), u"Customer belongs to another company"_qs);

    // The bytes are copied before clear(), since they are needed to load the same key again
    // further down.
    const QByteArray key = *service.copyKeyBytes();
    service.clear();
    EXPECT_EQ(failure([&] { withKey.verifyUnchanged(); }), changed);

    // No key at capture, the user's key loaded since: only a check that asks for the key passes.
    const CustomerAccessScope withoutKey = CustomerAccessScope::capture(*client, service);
    service.initialize(key, companyId, userId);
    // Passing true accepts a key that arrived after the capture. The plain check below compares
    // with the state at capture, where there was none, and fails.
    withoutKey.verifyUnchanged(true);
    EXPECT_EQ(failure([&] { withoutKey.verifyUnchanged(); }), changed);

    runTask(client->auth().signOut());
    EXPECT_EQ(failure([&] { withKey.verifyUnchanged(); }), changed);
}

// An account that ends while one of its loads waits on the backend (its company read, which the
// backend holds back for a minute): the read ends with the account, at once, instead of resuming
// later into the account's freed objects.
TEST_F(CompanyDataTest, AnAccountsRequestsInFlightEndWithIt)
{
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/companies"}, {"delay_ms", 60000}});
    // Built here and not with openAccount(), because the session must create and end the account
    // container itself.
    ProviderContainer application({overrideBackendClient(*client), overrideCustomersRepository(),
        localPreferenceStoreProvider.overrideWithValue(preferences.factory())});
    // The callback returns the subscriptions to hold for the account. Listening to the company
    // controller is what starts the delayed company read.
    AccountSession session(application, [](ProviderContainer& account) {
        std::vector<std::unique_ptr<ProviderSubscription>> held;
        held.push_back(account.listen(companyControllerProvider));
        return held;
    });
    session.follow(userId);
    // The request must really be under way before the account ends; otherwise the count of 0 below
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return http->inFlight.value("GET /rest/v1/companies") == 1; }));
    session.follow(std::nullopt);
    // There is no wait before this check: the request has to be gone by the time follow() returns,
    // long before the delay of 60000 ms is over.
    EXPECT_EQ(http->inFlight.value("GET /rest/v1/companies"), 0);
    EXPECT_TRUE(client->auth().currentSession()) << "the user's session itself stays";
}

TEST_F(CompanyDataTest, AnotherCompanysUserFindsNothingOfTheFirstInTheContainer)
{
    insert(u"trucks"_qs, {{"plate_number", "CB 5000 AA"}, {"vehicle_type", "truck"}, {"vin", "FIRSTVIN"}},
        &truckEncryptedFieldSchema());
    const Json customer = insert(u"customers"_qs, {{"name", "First Customer"}, {"email", "first@first.bg"},
        {"iban", "BG80BNBG96611020345678"}}, &customerEncryptedFieldSchema());
    // The envelope is kept because the cache is asked by encrypted text: it must give the plain
    // text while the first account is open and nothing after the switch.
    const QByteArray ibanEnvelope = QByteArray::fromStdString(customer["iban"].get<std::string>());

    // The application's container with an account session, as the start-up builds them: with a
    // key holder of its own.
    std::vector<ProviderOverride> list{overrideBackendClient(*client), overrideCustomersRepository(),
        localPreferenceStoreProvider.overrideWithValue(preferences.factory())};
    ProviderContainer application(std::move(list));
    // The list above does not override the encryption, so this key holder is separate from the
    // fixture's encryption.service. It belongs to the application and outlives both accounts,
    // which is why leftovers of the first would show here.
    EncryptionService& held = application.read(encryptionServiceProvider);
    AccountSession session(application, [](ProviderContainer& account) {
        std::vector<std::unique_ptr<ProviderSubscription>> held;
        held.push_back(account.listen(encryptionWarmUpProvider));
        return held;
    });
    session.followAuthentication(application.read(authControllerProvider));
    ASSERT_TRUE(waitUntil([&] { return session.userId() == userId; }));
    // This pointer is valid until the sign-out below ends the account; the second account's
    // container has to be fetched anew.
    ProviderContainer* first = session.container();
    auto firstCustomers = first->listen(customersListProvider);
    // A QPointer turns null when its object is destroyed, so the test can later check that the
    // notifier is gone without touching freed memory.
    QPointer<TrucksNotifier> firstTrucks = &first->read(trucksNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return firstTrucks->hasLoadedList(); }));
    ASSERT_EQ(firstTrucks->trucks().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return first->read(customersListProvider).hasValue(); }));
    ASSERT_EQ(first->read(customersListProvider).value().size(), 1);
    // This and the next check establish that there is something to lose; without them, the checks
    // after the switch would also pass on a cache that was never filled.
    ASSERT_TRUE(held.cache().plaintextForUtf8(ibanEnvelope)) << "the first company's data is cached";
    ASSERT_TRUE(held.holdsKeyFor(companyId, userId));

    // A user of another company signs in on the same client.
    runTask(client->auth().signOut());
    // Checked without waiting: the container must be gone as soon as the sign-out has finished,
    // before another user can sign in.
    ASSERT_FALSE(session.container()) << "the account ends with the sign-out, whatever its link check still waits for";
    const QString secondCompany = seed.createCompany(u"Second Data Transport"_qs);
    const QString secondUser = signIn(*client, secondCompany, u"owner"_qs);
    // No schema is passed here, as the fixture's encryption.service still holds the first
    // company's key and would encrypt this row with it.
    insert(u"trucks"_qs, {{"plate_number", "PB 6000 BB"}, {"vehicle_type", "truck"}});
    ASSERT_TRUE(waitUntil([&] { return session.userId() == secondUser; }));
    EXPECT_TRUE(firstTrucks.isNull()) << "the first account's notifier ended with its container";
    EXPECT_FALSE(held.cache().plaintextForUtf8(ibanEnvelope));
    EXPECT_FALSE(held.holdsKeyFor(companyId, userId));
    // Holds both before and after the second company's key is loaded, so the test need not wait
    // for that.
    EXPECT_NE(held.companyId(), companyId);
    EXPECT_THROW(application.read(trucksNotifierProvider), std::logic_error) << "no account data in the application";

    ProviderContainer* second = session.container();
    auto secondCustomers = second->listen(customersListProvider);
    TrucksNotifier& trucks = second->read(trucksNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return trucks.hasLoadedList(); }));
    // Exactly one truck, the second company's own; a row kept from the first company would make it
    // two.
    ASSERT_EQ(trucks.trucks().size(), 1);
    EXPECT_EQ(trucks.trucks()[0].plateNumber, u"PB 6000 BB"_qs);
    ASSERT_TRUE(waitUntil([&] { return second->read(customersListProvider).hasValue(); }));
    EXPECT_TRUE(second->read(customersListProvider).value().isEmpty());
    // Asked again after the second account has loaded its data, in case that loading brought the
    // first key back.
    EXPECT_FALSE(held.holdsKeyFor(companyId, userId));
    // The second account's start-up reads (its company, then its key) may still be in flight when
    // the fixture ends the client: they end with it.
}

} // namespace
} // namespace quorvane
