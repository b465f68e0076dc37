// The company data against the real local backend: workers and trucks decrypted, trailers left
// out of the truck list, customers with labels and in pages, the customer access scope, and the
// account's containers: a load in flight ends with its account and a user of another company sees
// nothing of the first. The home dashboard's data are in CompanyHomeDataTest.cpp, the fleet's as
// the dashboards show it in CompanyDashboardDataTest.cpp and the driver advances in
// CompanyAdvancesDataTest.cpp.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/AuthClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerAccessScope.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "domain/workers/Worker.h"
#include "domain/workers/WorkerProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QPointer>
#include <QUrlQuery>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CompanyDataTest;
using testing::runTask;
using testing::waitUntil;

TEST_F(CompanyDataTest, WorkersAndTrucksReadDecryptedAndTrailersStayOut)
{
    insert(u"workers"_qs, {{"name", "Petar"}, {"phone", "+359 877 000 111"}, {"job_title", "Driver"}},
        &workerEncryptedFieldSchema());
    const Json trailer = insert(u"trucks"_qs, {{"plate_number", "CB 0001 EE"}, {"vehicle_type", "trailer"}});
    insert(u"trucks"_qs, {{"plate_number", "CB 1000 KX"}, {"vehicle_type", "truck"}, {"make", "Volvo"}, {"model", "FH"},
        {"vin", "YV2R"}, {"year", 2019}, {"trailer_id", trailer["id"]}}, &truckEncryptedFieldSchema());
    insert(u"trucks"_qs, {{"plate_number", "CB 2000 KX"}, {"make", "DAF"}}, &truckEncryptedFieldSchema());

    ProviderContainer& container = openAccount();
    const QList<Worker> workers = runTask(readFuture(container, workersListProvider));
    ASSERT_EQ(workers.size(), 1);
    EXPECT_EQ(workers[0].phone, u"+359 877 000 111"_qs);
    EXPECT_EQ(workers[0].jobTitle, u"Driver"_qs);
    EXPECT_TRUE(workers[0].isActive);

    TrucksNotifier& trucks = container.read(trucksNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return trucks.isLoaded(); }));
    ASSERT_TRUE(trucks.hasLoadedList());
    ASSERT_EQ(trucks.trucks().size(), 2);
    EXPECT_EQ(trucks.trucks()[0].plateNumber, u"CB 2000 KX"_qs);
    EXPECT_EQ(trucks.trucks()[0].make, u"DAF"_qs);
    EXPECT_EQ(trucks.trucks()[1].make, u"Volvo"_qs);
    EXPECT_EQ(trucks.trucks()[1].trailerPlateNumber, u"CB 0001 EE"_qs);
    EXPECT_EQ(trucks.trucks()[1].year, 2019);
}

// A caller that asks for the list while the notifier's first read is on its way, as the
// dashboard's figures do while the account starts, finds the list there when its wait ends; so do
// several callers at once, with one read between them.
TEST_F(CompanyDataTest, TruckListAskedForDuringTheFirstReadEndsWithTheList)
{
    insert(u"trucks"_qs, {{"plate_number", "CB 1000 KX"}, {"vehicle_type", "truck"}}, &truckEncryptedFieldSchema());
    insert(u"trucks"_qs, {{"plate_number", "CB 2000 KX"}, {"vehicle_type", "truck"}}, &truckEncryptedFieldSchema());
    ProviderContainer& container = openAccount();
    TrucksNotifier& trucks = container.read(trucksNotifierProvider);
    ASSERT_FALSE(trucks.isLoaded()) << "the notifier's own read is still on its way";
    int changes = 0;
    QObject::connect(&trucks, &TrucksNotifier::stateChanged, [&changes] { ++changes; });
    QCoro::Task<void> first = trucks.loadOnce();
    QCoro::Task<void> second = trucks.loadOnce();
    runTask(std::move(second));
    ASSERT_TRUE(trucks.hasLoadedList());
    EXPECT_EQ(trucks.trucks().size(), 2);
    runTask(std::move(first));
    EXPECT_EQ(trucks.trucks().size(), 2);
    EXPECT_EQ(changes, 1) << "one read for the three callers";
    // Once loaded, a call ends at once without reading again.
    runTask(trucks.loadOnce());
    EXPECT_EQ(changes, 1);
}

// The list is read again after every write of a truck's row: a read that finds it as it was
// publishes nothing (the screens built from it are not rebuilt for nothing), one that finds a
// change publishes it once, and a caller waiting on a read in flight ends with it either way.
TEST_F(CompanyDataTest, TheTruckListReadAgainIsPublishedOnlyWhenItChanged)
{
    insert(u"trucks"_qs, {{"plate_number", "CB 1000 KX"}, {"vehicle_type", "truck"}}, &truckEncryptedFieldSchema());
    ProviderContainer& container = openAccount();
    TrucksNotifier& trucks = container.read(trucksNotifierProvider);
    runTask(trucks.loadOnce());
    ASSERT_TRUE(trucks.hasLoadedList());
    int changes = 0;
    QObject::connect(&trucks, &TrucksNotifier::stateChanged, [&changes] { ++changes; });

    QCoro::Task<void> again = trucks.reload();
    QCoro::Task<void> waiting = trucks.loadOnce();
    runTask(std::move(waiting));
    runTask(std::move(again));
    EXPECT_TRUE(trucks.isLoaded());
    EXPECT_EQ(changes, 0) << "the same list";

    insert(u"trucks"_qs, {{"plate_number", "CB 2000 KX"}, {"vehicle_type", "truck"}}, &truckEncryptedFieldSchema());
    runTask(trucks.reload());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(trucks.trucks().size(), 2);
}

TEST_F(CompanyDataTest, CustomersWithLabelsAndNothingForAnotherCompany)
{
    const Json label = insert(u"customer_labels"_qs, {{"name", "VIP"}, {"color", "#ff0000"}});
    const Json customer = insert(u"customers"_qs, {{"name", "Acme"}, {"email", "office@acme.bg"}, {"iban", "BG80BNBG96611020345678"}},
        &customerEncryptedFieldSchema());
    insert(u"customers"_qs, {{"name", "Gone"}, {"email", ""}, {"is_deleted", true}});
    runTask(client->from(u"customer_label_assignments"_qs)
                .insert(Json{{"customer_id", customer["id"]}, {"label_id", label["id"]}})
                .execute());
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
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs), u"owner"_qs);
    for (const char* table : {"customers", "customer_labels", "customer_label_assignments", "trucks", "workers"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
}

TEST_F(CompanyDataTest, CustomersComeInPagesOfAThousandOfTheScopesCompany)
{
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1::uuid, 'Customer ' || lpad(i::text, 4, '0'), '' from generate_series(1, 1001) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    http->urls.clear();
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    const QList<Customer> customers = runTask(repository.loadCustomers());
    ASSERT_EQ(customers.size(), 1001);
    EXPECT_EQ(customers.front().name, u"Customer 1001"_qs);
    EXPECT_EQ(customers[1000].name, u"Customer 0001"_qs);

    QList<QUrlQuery> pages;
    for (const QUrl& url : std::as_const(http->urls)) {
        if (url.path().endsWith(u"/rest/v1/customers"_qs))
            pages << QUrlQuery(url);
    }
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].queryItemValue(u"company_id"_qs), u"eq."_qs + companyId);
        EXPECT_EQ(pages[i].queryItemValue(u"is_deleted"_qs), u"eq.false"_qs);
        EXPECT_EQ(pages[i].queryItemValue(u"order"_qs), u"name.desc.nullslast,id.desc.nullslast"_qs);
        EXPECT_EQ(pages[i].queryItemValue(u"offset"_qs), QString::number(i * 1000));
        EXPECT_EQ(pages[i].queryItemValue(u"limit"_qs), u"1000"_qs);
    }
}

TEST_F(CompanyDataTest, CustomerAccessScopeNoticesAccountAndKeyChanges)
{
    const auto failure = [](const std::function<void()>& action) -> QString {
        try {
            action();
        } catch (const StateError& error) {
            return error.message();
        }
        return {};
    };
    const QString changed = u"Customer access account changed. Please retry."_qs;
    EncryptionService& service = encryption.service;
    const CustomerAccessScope withKey = CustomerAccessScope::capture(*client, service);
    EXPECT_EQ(withKey.companyId(), companyId);
    withKey.verifyUnchanged();
    withKey.ensureSameCompany(std::nullopt);
    withKey.ensureSameCompany(companyId);
    EXPECT_EQ(failure([&] { withKey.ensureSameCompany(u"another"_qs); }), u"Customer belongs to another company"_qs);

    const QByteArray key = *service.copyKeyBytes();
    service.clear();
    EXPECT_EQ(failure([&] { withKey.verifyUnchanged(); }), changed);

    // No key at capture, the user's key loaded since: only a check that asks for the key passes.
    const CustomerAccessScope withoutKey = CustomerAccessScope::capture(*client, service);
    service.initialize(key, companyId, userId);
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
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/companies"}, {"delay_ms", 20000}});
    ProviderContainer application({overrideBackendClient(*client), overrideCustomersRepository(),
        localPreferenceStoreProvider.overrideWithValue(preferences.factory())}, testing::systemClock());
    AccountSession session(application, [](ProviderContainer& account) {
        std::vector<std::unique_ptr<ProviderSubscription>> held;
        held.push_back(account.listen(companyControllerProvider));
        return held;
    });
    session.follow(userId);
    ASSERT_TRUE(waitUntil([&] { return http->inFlight.value("GET /rest/v1/companies") == 1; }));
    session.follow(std::nullopt);
    EXPECT_EQ(http->inFlight.value("GET /rest/v1/companies"), 0);
    EXPECT_TRUE(client->auth().currentSession()) << "the user's session itself stays";
}

TEST_F(CompanyDataTest, AnotherCompanysUserFindsNothingOfTheFirstInTheContainer)
{
    insert(u"trucks"_qs, {{"plate_number", "CB 5000 AA"}, {"vehicle_type", "truck"}, {"vin", "FIRSTVIN"}},
        &truckEncryptedFieldSchema());
    const Json customer = insert(u"customers"_qs, {{"name", "First Customer"}, {"email", "first@first.bg"},
        {"iban", "BG80BNBG96611020345678"}}, &customerEncryptedFieldSchema());
    const QByteArray ibanEnvelope = QByteArray::fromStdString(customer["iban"].get<std::string>());

    // The application's container with an account session, as the start-up builds them: with a
    // key holder of its own.
    std::vector<ProviderOverride> list{overrideBackendClient(*client), overrideCustomersRepository(),
        localPreferenceStoreProvider.overrideWithValue(preferences.factory())};
    ProviderContainer application(std::move(list), testing::systemClock());
    EncryptionService& held = application.read(encryptionServiceProvider);
    AccountSession session(application, [](ProviderContainer& account) {
        std::vector<std::unique_ptr<ProviderSubscription>> held;
        held.push_back(account.listen(encryptionWarmUpProvider));
        return held;
    });
    session.followAuthentication(application.read(authControllerProvider));
    ASSERT_TRUE(waitUntil([&] { return session.userId() == userId; }));
    ProviderContainer* first = session.container();
    auto firstCustomers = first->listen(customersListProvider);
    QPointer<TrucksNotifier> firstTrucks = &first->read(trucksNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return firstTrucks->hasLoadedList(); }));
    ASSERT_EQ(firstTrucks->trucks().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return first->read(customersListProvider).hasValue(); }));
    ASSERT_EQ(first->read(customersListProvider).value().size(), 1);
    ASSERT_TRUE(held.cache().plaintextForUtf8(ibanEnvelope)) << "the first company's data is cached";
    ASSERT_TRUE(held.holdsKeyFor(companyId, userId));

    // A user of another company signs in on the same client.
    runTask(client->auth().signOut());
    ASSERT_FALSE(session.container()) << "the account ends with the sign-out, whatever its link check still waits for";
    const QString secondCompany = seed.createCompany(u"Second Data Transport"_qs);
    const QString secondUser = signIn(*client, secondCompany, u"owner"_qs);
    insert(u"trucks"_qs, {{"plate_number", "PB 6000 BB"}, {"vehicle_type", "truck"}});
    ASSERT_TRUE(waitUntil([&] { return session.userId() == secondUser; }));
    EXPECT_TRUE(firstTrucks.isNull()) << "the first account's notifier ended with its container";
    EXPECT_FALSE(held.cache().plaintextForUtf8(ibanEnvelope));
    EXPECT_FALSE(held.holdsKeyFor(companyId, userId));
    EXPECT_NE(held.companyId(), companyId);
    EXPECT_THROW(application.read(trucksNotifierProvider), std::logic_error) << "no account data in the application";

    ProviderContainer* second = session.container();
    auto secondCustomers = second->listen(customersListProvider);
    TrucksNotifier& trucks = second->read(trucksNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return trucks.hasLoadedList(); }));
    ASSERT_EQ(trucks.trucks().size(), 1);
    EXPECT_EQ(trucks.trucks()[0].plateNumber, u"PB 6000 BB"_qs);
    ASSERT_TRUE(waitUntil([&] { return second->read(customersListProvider).hasValue(); }));
    EXPECT_TRUE(second->read(customersListProvider).value().isEmpty());
    EXPECT_FALSE(held.holdsKeyFor(companyId, userId));
    // The second account's start-up reads (its company, then its key) may still be in flight when
    // the fixture ends the client: they end with it.
}

} // namespace
} // namespace quorvane
