// The customer register against the real local backend: customers written and read through the
// repository and the screens' notifier with their encrypted columns, contacts under their revision,
// MOLs, labels, the carrier assets with their one default and their plate keys, the combinations
// and the forwarder sync, the statistics view, and nothing of it reachable from another company.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/data/CustomersRepository.h"
#include "core/data/DataProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/backend/AppErrorReporter.h"
#include "partners/customers/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/customers/CustomerProviders.h"
#include "partners/customers/CustomerStats.h"
#include "partners/customers/CustomerTrips.h"
#include "partners/vies/VatLookupService.h"
#include "work_orders/records/TripRows.h"
#include "partners/vies/ViesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/ViesFake.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;


// A screen that records what it was told.
class FakeLookupEditor : public InvoiceVatLookupEditor {
public:
    QObject* lifetimeObject() override { return &lifetime; }
    void showMessage(const TextPair& text, const QString& detail) override
    {
        messages << QString::fromUtf8(text.en) + detail;
    }
    void showProgress() override { ++progressShown; }
    void closeProgress() override { ++progressClosed; }
    QString clientVatText() const override { return vat; }
    QCoro::Task<std::optional<bool>> askUseStoredCustomer(const Customer& customer) override
    {
        asked << customer.id;
        co_return answer;
    }
    void applyStoredCustomer(const Customer& customer) override { storedApplied << customer.id; }
    std::optional<QString> requesterVat() const override { return requester; }
    void applyVatResult(const VatLookupResult& result) override { results << result; }

    QObject lifetime;
    QString vat;
    std::optional<bool> answer;
    std::optional<QString> requester;
    QStringList messages;
    QStringList asked;
    QStringList storedApplied;
    QList<VatLookupResult> results;
    int progressShown = 0;
    int progressClosed = 0;
};


class CustomerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Register Transport"_qs);
        userId = signIn(*client, companyId);
        CompanyKeyLoader loader(*client, encryption.service);
        ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(loader)));
    }

    QString signIn(BackendClient& c, const QString& company)
    {
        return seed.signInMember(c, company, u"register"_qs, u"Register"_qs);
    }

    Json insert(BackendClient& c, const QString& table, Json row)
    {
        return runTask(c.from(table).insert(std::move(row)).select(u"*"_qs).single().execute());
    }
    QString insertId(const QString& table, Json row)
    {
        return QString::fromStdString(insert(*client, table, std::move(row))["id"].get<std::string>());
    }

    Customer customer(const QString& name)
    {
        Customer c;
        c.id = u"temp"_qs;
        c.name = name;
        c.email = u"office@example.bg"_qs;
        c.vatNumber = u"BG123456789"_qs;
        c.eik = u"123456789"_qs;
        c.address = u"ул. Шипка 12, София"_qs;
        c.iban = u"BG80BNBG96611020345678"_qs;
        return c;
    }

    // A backend failure's text, or empty when the call succeeded.
    template<typename Call>
    std::string failure(Call&& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
};

TEST_F(CustomerDataTest, CustomersAreWrittenEncryptedAndReadBack)
{
    CustomersRepository repository(*client, encryption.fields);
    Customer created = runTask(repository.createCustomer(customer(u"Acme"_qs)));
    EXPECT_NE(created.id, u"temp"_qs);
    EXPECT_EQ(created.companyId, companyId);
    EXPECT_EQ(created.address, u"ул. Шипка 12, София"_qs);
    for (const char* column : {"iban", "eik", "address", "email"}) {
        const auto stored = seed.value(u"select %1 from public.customers where id = $1"_qs.arg(QLatin1String(column)),
            nlohmann::json::array({created.id.toStdString()}));
        EXPECT_TRUE(stored && stored->startsWith(u'{')) << column;
    }
    EXPECT_EQ(seed.value(u"select vat_number from public.customers where id = $1"_qs,
                  nlohmann::json::array({created.id.toStdString()})), u"BG123456789"_qs);

    // An update with no MOL keeps the stored one; a null EIK clears it.
    runTask(repository.saveCustomerMol(created.id, u"Иван Петров"_qs));
    Customer changed = runTask(repository.getCustomer(created.id));
    EXPECT_EQ(changed.currentMol, u"Иван Петров"_qs);
    changed.currentMol.reset();
    changed.eik.reset();
    changed.name = u"Acme Ltd"_qs;
    const Customer updated = runTask(repository.updateCustomer(changed));
    EXPECT_EQ(updated.name, u"Acme Ltd"_qs);
    EXPECT_EQ(updated.currentMol, u"Иван Петров"_qs);
    EXPECT_FALSE(updated.eik);
    runTask(repository.saveCustomerMol(created.id, u"Иван Петров"_qs));
    EXPECT_EQ(runTask(repository.loadMols(created.id)).size(), 1);

    // The VAT search is exact; a deleted customer is gone from every read.
    EXPECT_TRUE(runTask(repository.findCustomerByVatNumber(u"BG123456789"_qs)));
    EXPECT_FALSE(runTask(repository.findCustomerByVatNumber(u"bg123456789"_qs)));
    runTask(repository.deleteCustomer(created.id));
    EXPECT_FALSE(runTask(repository.findCustomerByVatNumber(u"BG123456789"_qs)));
    EXPECT_TRUE(runTask(repository.loadCustomers()).isEmpty());
    EXPECT_FALSE(failure([&] { runTask(repository.getCustomer(created.id)); }).empty());

    // A record of another company is refused before any write.
    Customer foreign = customer(u"Foreign"_qs);
    foreign.companyId = seed.createCompany(u"Elsewhere"_qs);
    EXPECT_EQ(failure([&] { runTask(repository.createCustomer(foreign)); }), "Customer belongs to another company");
}

TEST_F(CustomerDataTest, ActionsNotifierStates)
{
    CustomersRepository repository(*client, encryption.fields);
    CustomerActionsNotifier actions(repository);
    QList<CustomerActionState::Kind> seen;
    QObject::connect(&actions, &CustomerActionsNotifier::stateChanged, [&](const CustomerActionState& state) { seen << state.kind; });
    using Kind = CustomerActionState::Kind;

    runTask(actions.create(u"Delta Trans"_qs, u"office@delta.bg"_qs, u"+359 2 123"_qs, u"BG555555555"_qs, u"Varna"_qs,
                           std::nullopt, u"Petar Petrov"_qs));
    ASSERT_EQ(actions.state().kind, Kind::saved);
    const Customer stored = *actions.state().customer;
    EXPECT_NE(stored.id, u"temp"_qs);
    EXPECT_EQ(stored.responsiblePerson, u"Petar Petrov"_qs);
    EXPECT_EQ(stored.companyId, companyId);

    Customer renamed = stored;
    renamed.name = u"Delta Trans Ltd"_qs;
    runTask(actions.update(renamed));
    ASSERT_EQ(actions.state().kind, Kind::saved);
    EXPECT_EQ(actions.state().customer->name, u"Delta Trans Ltd"_qs);

    // A failure is a state, never an exception; the next operation starts again at saving.
    Customer missing = stored;
    missing.id = u"00000000-0000-4000-8000-000000000000"_qs;
    runTask(actions.update(missing));
    EXPECT_EQ(actions.state().kind, Kind::failed);
    runTask(actions.recordMol(u"00000000-0000-4000-8000-000000000000"_qs, u"Nobody"_qs));
    EXPECT_EQ(actions.state().kind, Kind::failed) << "recording a MOL leaves the state alone";
    runTask(actions.deleteCustomer(stored.id));
    EXPECT_EQ(actions.state().kind, Kind::idle);
    EXPECT_EQ(seen, (QList<Kind>{Kind::saving, Kind::saved, Kind::saving, Kind::saved, Kind::saving, Kind::failed,
                                 Kind::saving, Kind::idle}));
    EXPECT_TRUE(runTask(repository.loadCustomers()).isEmpty());
}

TEST_F(CustomerDataTest, MergedCustomersOnlyWithIncludeMerged)
{
    CustomersRepository repository(*client, encryption.fields);
    const Customer target = runTask(repository.createCustomer(customer(u"Target"_qs)));
    const Customer merged = runTask(repository.createCustomer(customer(u"Merged"_qs)));
    const Customer deleted = runTask(repository.createCustomer(customer(u"Deleted"_qs)));
    seed.exec(u"update public.customers set is_deleted = true, merged_into_customer_id = $1 where id = $2"_qs,
        nlohmann::json::array({target.id.toStdString(), merged.id.toStdString()}));
    runTask(repository.deleteCustomer(deleted.id));

    QStringList names;
    for (const Customer& c : runTask(repository.loadCustomers()))
        names << c.name;
    EXPECT_EQ(names, QStringList{u"Target"_qs});
    QStringList withMerged;
    for (const Customer& c : runTask(repository.loadCustomers(true)))
        withMerged << c.id;
    QStringList expected{target.id, merged.id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(withMerged, expected);
}

TEST_F(CustomerDataTest, ContactsUnderTheirRevision)
{
    CustomersRepository repository(*client, encryption.fields);
    const Customer owner = runTask(repository.createCustomer(customer(u"Owner"_qs)));
    const CustomerContractor contact = runTask(repository.saveContractor(std::nullopt, std::nullopt,
        u"Maria"_qs, owner.id, u"maria@example.bg"_qs, u"+359 88 123"_qs));
    EXPECT_EQ(contact.companyId, companyId);
    const CustomerContractor renamed = runTask(repository.saveContractor(std::nullopt, contact.id,
        u"Maria Ivanova"_qs, owner.id, std::nullopt, u"+359 88 123"_qs));
    EXPECT_EQ(renamed.contractorName, u"Maria Ivanova"_qs);
    EXPECT_FALSE(renamed.email);

    EXPECT_EQ(failure([&] { runTask(repository.saveContractor(std::nullopt, std::nullopt, u"X"_qs, u"  "_qs,
                  std::nullopt, std::nullopt)); }),
        "customerId: A customer is required for a contractor contact");

    runTask(repository.deleteContractor(contact.id));
    EXPECT_TRUE(runTask(repository.loadContractors(owner.id)).isEmpty());
}

TEST_F(CustomerDataTest, CarrierAssetsKeepOneDefaultAndOnePlate)
{
    const QString carrier = insertId(u"customers"_qs, {{"name", "Carrier"}});
    // The company is filled from the caller.
    const Json first = insert(*client, u"customer_trucks"_qs,
        {{"customer_id", carrier.toStdString()}, {"plate_number", "CB 1234 AB"}, {"usage_count", 2},
         {"last_used_at", "2026-01-01T00:00:00Z"}});
    EXPECT_EQ(QString::fromStdString(first["company_id"].get<std::string>()), companyId);
    const QString second = insertId(u"customer_trucks"_qs,
        {{"customer_id", carrier.toStdString()}, {"plate_number", "PB 0001 XX"}, {"usage_count", 5},
         {"last_used_at", "2025-01-01T00:00:00Z"}});
    insertId(u"customer_trucks"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "E 0002 XX"},
        {"usage_count", 2}, {"last_used_at", "2026-06-01T00:00:00Z"}});

    // The same plate in Cyrillic look-alikes, spaced otherwise, is the same truck.
    EXPECT_NE(failure([&] {
        insert(*client, u"customer_trucks"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "св-1234 ав"}});
    }), "");

    CarrierAssetsRepository assets(*client, SystemClock::instance());
    QStringList plates;
    for (const CustomerTruck& t : runTask(assets.loadTrucks(carrier)))
        plates << t.plateNumber;
    EXPECT_EQ(plates, (QStringList{u"PB 0001 XX"_qs, u"E 0002 XX"_qs, u"CB 1234 AB"_qs}));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->plateNumber, u"E 0002 XX"_qs);

    runTask(assets.setDefaultTruck(carrier, second));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->id, second);
    const QString firstId = QString::fromStdString(first["id"].get<std::string>());
    runTask(assets.setDefaultTruck(carrier, firstId));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->id, firstId);
    // A second flag, as a racing change would set it, is refused.
    EXPECT_NE(failure([&] {
        runTask(client->from(u"customer_trucks"_qs).update({{"is_default", true}}).eq(u"id"_qs, second).execute());
    }), "");
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_trucks where is_default"_qs), u"1"_qs);

    runTask(assets.deleteTruck(firstId));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->plateNumber, u"E 0002 XX"_qs);
    EXPECT_EQ(runTask(assets.loadCompanyTrucks()).size(), 2);

    // Combinations: one row per truck and trailer plate pair.
    const Json combo = {{"customer_id", carrier.toStdString()}, {"truck_plate_number", "CB 1234 AB"},
                        {"trailer_plate_number", "CB 0001 EE"}};
    insert(*client, u"customer_vehicles"_qs, combo);
    EXPECT_NE(failure([&] { insert(*client, u"customer_vehicles"_qs, combo); }), "");
    CustomersRepository repository(*client, encryption.fields);
    ASSERT_EQ(runTask(repository.loadCustomerVehicles(carrier)).size(), 1);
    EXPECT_EQ(runTask(repository.latestCustomerVehicle(carrier))->usageCount, 1);

    // Another company reads nothing and cannot attach rows to this customer.
    auto outsider = testing::newBackendClient();
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs));
    for (const char* table : {"customer_drivers", "customer_trailers", "customer_trucks", "customer_vehicles", "customer_stats"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
    EXPECT_NE(failure([&] {
        insert(*outsider, u"customer_drivers"_qs, {{"customer_id", carrier.toStdString()}, {"name", "Intruder"}});
    }), "");
    EXPECT_TRUE(runTask(outsider->from(u"customer_trucks"_qs).remove().eq(u"id"_qs, second).select(u"id"_qs).execute()).empty());
}

TEST_F(CustomerDataTest, RecordingsCountUsesOnOneRowPerPlateOrDriver)
{
    testing::ManualClock clock(Instant::parseIso(u"2026-12-01T10:00:00Z"_qs).value());
    CarrierAssetsRepository assets(*client, clock);
    const QString carrier = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Carrier"}, {"email", ""}});
    const QString fleetTrailer = u"fleet-trailer-1"_qs;
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)); };

    CustomerTrailer first = runTask(assets.recordTrailerUse(carrier, u" CA1234AB "_qs, fleetTrailer));
    EXPECT_EQ(first.usageCount, 1);
    EXPECT_EQ(first.plateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(first.companyId, companyId);
    // Cyrillic look-alikes and blanks count on the same row, which keeps its plate text; an older
    // use keeps the row's details and time, but a given type replaces the stored one.
    clock.advance(std::chrono::hours(1));
    CustomerTrailer older = runTask(assets.recordTrailerUse(carrier, u"СА 1234 АВ"_qs, std::nullopt,
        at("2026-11-01T10:00:00Z"), std::nullopt, u"Tank"_qs));
    EXPECT_EQ(older.id, first.id);
    EXPECT_EQ(older.usageCount, 2);
    EXPECT_EQ(older.plateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(older.trailerId, fleetTrailer);
    EXPECT_EQ(older.trailerType, u"Tank"_qs);
    EXPECT_EQ(older.lastUsedAt, first.lastUsedAt);
    // A newer outside use replaces the fleet link.
    CustomerTrailer newer = runTask(assets.recordTrailerUse(carrier, u"ca1234ab"_qs, std::nullopt));
    EXPECT_EQ(newer.usageCount, 3);
    EXPECT_FALSE(newer.trailerId);
    EXPECT_EQ(newer.trailerType, u"Tank"_qs);
    EXPECT_GT(newer.lastUsedAt, first.lastUsedAt);

    CustomerTruck truck = runTask(assets.recordTruckUse(carrier, u"CB5678EH"_qs, std::nullopt, std::nullopt,
        std::nullopt, u"Volvo"_qs, std::nullopt));
    truck = runTask(assets.recordTruckUse(carrier, u"CB 5678 EH"_qs, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, u"FH16"_qs));
    EXPECT_EQ(truck.usageCount, 2);
    EXPECT_EQ(truck.make, u"Volvo"_qs);
    EXPECT_EQ(truck.model, u"FH16"_qs);

    // Drivers: by worker id even after a rename; without one by name (blanks and case aside) and phone.
    CustomerDriver byWorker = runTask(assets.recordDriverUse(carrier, u"worker-1"_qs, u"Ivan Petrov"_qs, std::nullopt));
    CustomerDriver renamed = runTask(assets.recordDriverUse(carrier, u"worker-1"_qs, u"Ivan P. Petrov"_qs, std::nullopt));
    EXPECT_EQ(renamed.id, byWorker.id);
    EXPECT_EQ(renamed.name, u"Ivan P. Petrov"_qs);
    EXPECT_EQ(renamed.usageCount, 2);
    CustomerDriver one = runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver  One"_qs, u" +359 1 "_qs));
    CustomerDriver same = runTask(assets.recordDriverUse(carrier, std::nullopt, u"driver one"_qs, u"+359 1"_qs));
    CustomerDriver other = runTask(assets.recordDriverUse(carrier, std::nullopt, u"driver one"_qs, u"+359 2"_qs));
    EXPECT_EQ(same.id, one.id);
    EXPECT_EQ(same.usageCount, 2);
    EXPECT_NE(other.id, one.id);
    EXPECT_EQ(failure([&] { runTask(assets.recordDriverUse(carrier, std::nullopt, u"  "_qs, std::nullopt)); }),
        "A driver name is required");
    CustomerDriver foreign = one;
    foreign.customerId = u"another"_qs;
    EXPECT_EQ(failure([&] { runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver One"_qs, u"+359 1"_qs, foreign)); }),
        "The selected driver does not belong to this carrier");
    // A selected driver whose row changed since the user saw it is a conflict.
    seed.exec(u"update public.customer_drivers set name = 'Someone Else' where id = $1"_qs,
        nlohmann::json::array({one.id.toStdString()}));
    EXPECT_THROW(runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver One"_qs, u"+359 1"_qs, same)),
        RevisionConflictError);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_trailers where customer_id = $1"_qs,
                  nlohmann::json::array({carrier.toStdString()})), u"1"_qs);
}

TEST_F(CustomerDataTest, CombinationsAndTheForwarderSync)
{
    CustomersRepository repository(*client, encryption.fields);
    CarrierAssetsRepository assets(*client, SystemClock::instance());
    const QString carrier = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Carrier"}, {"email", ""}});
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)).value(); };
    const auto use = [&](const char* truck, std::optional<QString> trailer, const char* when, std::optional<QString> driver) {
        CustomersRepository::VehicleUse v;
        v.customerId = carrier;
        v.truckPlate = QString::fromUtf8(truck);
        v.trailerPlate = std::move(trailer);
        v.driverName = std::move(driver);
        v.usedAt = at(when);
        return runTask(repository.recordVehicleUse(v));
    };

    // Cyrillic look-alikes meet the same combination; another trailer or none is another row; an
    // older use only counts.
    const CustomerVehicle first = use("CA1234AB", u"EB 1111 XX"_qs, "2026-12-01T10:00:00Z", u"Ivan"_qs);
    const CustomerVehicle again = use("СА 1234 АВ", u"ЕВ1111ХХ"_qs, "2026-12-02T10:00:00Z", u"Petar"_qs);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.usageCount, 2);
    EXPECT_EQ(again.truckPlateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(again.driverName, u"Petar"_qs);
    const CustomerVehicle older = use("CA1234AB", u"EB1111XX"_qs, "2026-11-01T10:00:00Z", u"Old"_qs);
    EXPECT_EQ(older.usageCount, 3);
    EXPECT_EQ(older.driverName, u"Petar"_qs);
    EXPECT_EQ(older.lastUsedAt, at("2026-12-02T10:00:00Z"));
    EXPECT_NE(use("CA1234AB", std::nullopt, "2026-12-03T10:00:00Z", std::nullopt).id, first.id);
    EXPECT_EQ(use("CA1234AB", u" "_qs, "2026-12-04T10:00:00Z", std::nullopt).usageCount, 2) << "a blank trailer is none";
    EXPECT_EQ(runTask(repository.loadCustomerVehicles(carrier)).size(), 2);
    EXPECT_EQ(failure([&] { use(" ", std::nullopt, "2026-12-01T10:00:00Z", std::nullopt); }),
              "A customer and truck plate are required to save carrier history");
    EXPECT_EQ(runTask(repository.findVehicleByPlate(u"ca 1234 ab"_qs))->lastUsedAt, at("2026-12-04T10:00:00Z"));
    EXPECT_FALSE(runTask(repository.findVehicleByPlate(u" "_qs)));

    // The forwarder sync, through the account's providers.
    AppErrorReporter reporter(SystemClock::instance());
    ProviderContainer app(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
        appErrorReporterProvider.overrideWith([&](Ref&) { return std::shared_ptr<AppErrorReporter>(&reporter, [](auto*) {}); })});
    ProviderContainer account(app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId), overrideCustomersRepository()});
    CarrierAssetSyncService& sync = account.read(carrierAssetSyncServiceProvider);
    Trip trip;
    trip.customerId = carrier;
    trip.truckPlateNumber = u"PB 7777 AA"_qs;
    trip.trailerPlateNumber = u"PB 8888 BB"_qs;
    trip.updatedAt = at("2026-12-05T08:00:00Z");
    const auto count = [&](const char* table) {
        return seed.value(u"select count(*)::text from public."_qs + QString::fromLatin1(table) + u" where customer_id = $1"_qs,
                          Json::array({carrier.toStdString()}));
    };
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(trip))) << "not forwarded";
    EXPECT_EQ(count("customer_trucks"), u"0"_qs);
    trip.isForwarder = true;
    Trip noPlate = trip;
    noPlate.truckPlateNumber = u"  "_qs;
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(noPlate)));
    EXPECT_EQ(count("customer_trucks"), u"0"_qs);
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(trip))) << "no driver name, no driver row";
    EXPECT_EQ(count("customer_trucks"), u"1"_qs);
    EXPECT_EQ(count("customer_trailers"), u"1"_qs);
    EXPECT_EQ(count("customer_vehicles"), u"3"_qs);
    EXPECT_EQ(count("customer_drivers"), u"0"_qs);

    trip.driverName = u" Georgi "_qs;
    trip.driverPhone = u"+359 88 1"_qs;
    const std::optional<CustomerDriver> driver = runTask(sync.syncForwarderCarrierAssets(trip));
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->name, u"Georgi"_qs);

    // A selected driver that is not what the work order names fails the driver recording only: the
    // truck and combination still count, the failure is reported once as a warning and thrown.
    CustomerDriver stranger = *driver;
    stranger.driverId = u"worker-elsewhere"_qs;
    const qsizetype reported = reporter.recentEvents().size();
    EXPECT_EQ(failure([&] { runTask(sync.syncForwarderCarrierAssets(trip, std::nullopt, stranger)); }),
              "The selected driver does not belong to this carrier");
    EXPECT_EQ(seed.value(u"select usage_count::text from public.customer_trucks where customer_id = $1"_qs,
                         Json::array({carrier.toStdString()})), u"3"_qs);
    ASSERT_EQ(reporter.recentEvents().size(), reported + 1);
    std::string events;
    for (const Json& event : reporter.recentEvents())
        events += event.dump();
    EXPECT_NE(events.find("sync_forwarder_carrier_assets"), std::string::npos) << events;
    EXPECT_NE(events.find("\"warning\""), std::string::npos) << events;
}

TEST_F(CustomerDataTest, TripHistoryAndUpcomingReadDecrypted)
{
    const QString customer = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Ordering Party"}, {"email", ""}});
    // Rows as the editor stores them: names, plates and prices as envelopes.
    const auto trip = [&](const char* number, const char* status, const char* created, Json activities) {
        Json row{{"company_id", companyId.toStdString()}, {"customer_id", customer.toStdString()},
                 {"trip_number", number}, {"status", status}, {"created_at", created},
                 {"customer_name", "Ordering Party"}, {"truck_plate_number", "CB 1234 AB"}, {"client_price", 900.0},
                 {"pricing_configuration", {{"calculatedTotal", 1250.5}, {"currency", "BGN"}}},
                 {"activities", std::move(activities)}};
        row = encryption.fields.encryptFieldsNow(std::move(row), tripEncryptedFieldSchema().topLevelFields());
        insert(*client, u"trips"_qs, std::move(row));
    };
    const auto stop = [](const char* at, const char* address) {
        return Json::array({{{"type", "loading"}, {"dateTime", at}, {"timeType", "fixed"}, {"address", address}}});
    };
    const Json future = stop("2099-01-01T08:00:00Z", "1000 Sofia, Bulgaria");
    const Json past = stop("2020-01-01T08:00:00Z", "Ruse");
    trip("H-1", "completed", "2026-12-01T10:00:00Z", past);
    trip("H-2", "active", "2026-12-02T10:00:00Z", future);
    trip("H-3", "draft", "2026-12-03T10:00:00Z", Json::array());
    trip("H-4", "active", "2026-12-04T10:00:00Z", past);

    CustomerTripsService service(*client, [this](const Json& rows) { return decryptAndParseTrips(encryption.fields, rows); });
    const QList<Trip> history = runTask(service.loadHistory(customer));
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history[0].tripNumber, u"H-4"_qs);
    EXPECT_EQ(history[0].truckPlateNumber, u"CB 1234 AB"_qs) << "decrypted, not the envelope";
    EXPECT_EQ(history[0].customerName, u"Ordering Party"_qs);
    EXPECT_EQ(history[0].clientPrice, 900.0);
    EXPECT_EQ(tripAmountText(history[0]), u"1250.50 BGN"_qs) << "the work order's own currency";
    // Open ones whose first stop lies ahead, or that have no stops, oldest first.
    QStringList upcoming;
    for (const Trip& t : runTask(service.loadUpcoming(customer, Instant::nowUtc())))
        upcoming << t.tripNumber;
    EXPECT_EQ(upcoming, (QStringList{u"H-2"_qs, u"H-3"_qs}));
}

TEST_F(CustomerDataTest, VatLookupFromViesAndStoredCustomers)
{
    testing::FakeServerOptions options;
    options.tls = testing::fakeServerTls();
    testing::FakeHttpServer server(options);
    testing::ViesFake fake(server);
    ViesSettings settings;
    settings.host = server.baseUrl();
    settings.trustRootPem = testing::fakeCaPem();
    // No wall-clock wait: a retry runs on the next turn of the loop.
    settings.retryDelay = std::chrono::milliseconds(0);
    ViesClient vies(settings, SystemClock::instance());
    VatLookupService service(vies);
    CustomersRepository customers(*client, encryption.fields);

    EXPECT_EQ(vatLookupAddress(u"Main St 1"_qs, std::nullopt, u"SOFIA"_qs, u"BG"_qs), u"Main St 1, SOFIA, BG"_qs);
    EXPECT_EQ(vatLookupAddress(std::nullopt, u" "_qs, std::nullopt, u"BG"_qs), QString());

    struct Case {
        const char* vat;
        QString message;
        int requests;
        bool result;
    };
    const Case cases[] = {
        {"BG123456789", u"VAT number validated and details updated"_qs, 1, true},
        {"DE111111111",
         u"VAT number is valid. Some company details are unavailable from VIES. Please enter or review the company name and address manually."_qs,
         1, true},
        {"BG000000000", u"Error validating VAT number: The provided VAT number is not valid"_qs, 1, false},
        {"BG500000003", QString::fromUtf8(vatLookupTexts::busy.en), 2, false},
        {"BG", u"Invalid VAT number format"_qs, 0, false},
        {"", u"Please enter a VAT number"_qs, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vat);
        FakeLookupEditor editor;
        editor.vat = QString::fromLatin1(c.vat);
        const int before = fake.requestCount();
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(fake.requestCount() - before, c.requests);
        ASSERT_EQ(editor.messages.size(), 1) << editor.messages.join(u'|').toStdString();
        EXPECT_EQ(editor.messages[0], c.message);
        EXPECT_EQ(editor.results.size(), c.result ? 1 : 0);
        EXPECT_EQ(editor.progressShown, editor.progressClosed);
    }
    {
        FakeLookupEditor editor;
        editor.vat = u"BG123456789"_qs;
        runTask(lookupVatNumber(editor, customers, service));
        ASSERT_EQ(editor.results.size(), 1);
        EXPECT_FALSE(editor.results[0].companyName.isEmpty());
        EXPECT_EQ(editor.results[0].eik, u"123456789"_qs);
        EXPECT_TRUE(editor.results[0].address.endsWith(u", BG"_qs));
    }

    // A stored customer: "Use This Data" asks nothing of VIES; "Update from API" asks it and brings
    // the customer up to date with the non-empty values.
    Customer stored = customer(u"Old Name"_qs);
    stored.vatNumber = u"BG123456789"_qs;
    stored = runTask(customers.createCustomer(stored));
    {
        FakeLookupEditor editor;
        editor.vat = u" BG123456789 "_qs;
        editor.answer = true;
        const int before = fake.requestCount();
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(fake.requestCount(), before);
        EXPECT_EQ(editor.storedApplied, QStringList{stored.id});
        EXPECT_EQ(editor.messages, QStringList{u"Customer data loaded"_qs});
    }
    {
        FakeLookupEditor editor;
        editor.vat = u"BG123456789"_qs;
        editor.answer = false;
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(editor.results.size(), 1);
        const Customer updated = runTask(customers.getCustomer(stored.id));
        EXPECT_EQ(updated.name, editor.results[0].companyName);
        EXPECT_EQ(updated.eik, u"123456789"_qs);
        EXPECT_EQ(updated.address, editor.results[0].address);
        EXPECT_EQ(updated.iban, stored.iban);
    }
}

TEST_F(CustomerDataTest, StatisticsCountTheCustomersWorkOrders)
{
    const QString customerId = insertId(u"customers"_qs, {{"name", "Stats Customer"}});
    const auto trip = [&](const char* status, Json pricing, double distance, const char* created) {
        seed.exec(u"insert into public.trips (company_id, customer_id, status, pricing_configuration, total_distance, "
                  "total_duration, created_at) values ($1, $2, $3, $4::jsonb, $5, 3600, $6)"_qs,
            nlohmann::json::array({companyId.toStdString(), customerId.toStdString(), status,
                                   pricing.dump(), distance, created}));
    };
    trip("completed", {{"calculatedTotal", 1000.5}}, 120000, "2026-01-05T10:00:00Z");
    trip("active", {{"calculatedTotal", 500}}, 80000, "2026-03-05T10:00:00Z");
    trip("in_progress", {{"calculatedTotal", "{\"v\":\"v1\",\"iv\":\"x\",\"ct\":\"y\"}"}}, 0, "2026-04-05T10:00:00Z");

    const auto stats = runTask(loadCustomerStats(*client, customerId));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->totalTrips, 3);
    EXPECT_EQ(stats->completedTrips, 1);
    EXPECT_EQ(stats->activeTrips, 2);
    EXPECT_DOUBLE_EQ(stats->totalRevenue, 1500.5);
    EXPECT_DOUBLE_EQ(stats->averageTripValue, 750.25);
    EXPECT_DOUBLE_EQ(stats->totalDistanceKm, 200.0);
    EXPECT_EQ(stats->firstTripDate, Instant::parseIso(u"2026-01-05T10:00:00Z"));
    EXPECT_FALSE(runTask(loadCustomerStats(*client, insertId(u"customers"_qs, {{"name", "New"}}))));
}

TEST_F(CustomerDataTest, LabelsAreSynchronisedRemovalsFirst)
{
    CustomerLabelsRepository labels(*client, SystemClock::instance());
    CustomerLabel a;
    a.name = u"A"_qs;
    a.color = labelColorText(0xFF12AB0Cu);
    const CustomerLabel labelA = runTask(labels.createLabel(a));
    EXPECT_EQ(labelA.color, u"#12ab0c"_qs);
    a.name = u"B"_qs;
    const CustomerLabel labelB = runTask(labels.createLabel(a));
    const QString owner = insertId(u"customers"_qs, {{"name", "Labelled"}});

    CustomerLabelActionsNotifier actions(labels);
    using State = CustomerLabelActionsNotifier::State;
    runTask(syncCustomerLabels(actions, owner, {}, {labelA}));
    runTask(syncCustomerLabels(actions, owner, {labelA}, {labelB}));
    CustomersRepository repository(*client, encryption.fields);
    const Customer read = runTask(repository.getCustomer(owner));
    ASSERT_EQ(read.labels.size(), 1);
    EXPECT_EQ(read.labels[0].id, labelB.id);
    EXPECT_EQ(actions.state(), State::idle) << "assignments that succeed leave the state alone";

    // A label that cannot be assigned only marks the notifier failed: the sync goes on with the next.
    CustomerLabel gone = labelA;
    gone.id = u"00000000-0000-4000-8000-00000000dead"_qs;
    runTask(syncCustomerLabels(actions, owner, {labelB}, {gone, labelA}));
    EXPECT_EQ(actions.state(), State::failed);
    EXPECT_EQ(runTask(repository.getCustomer(owner)).labels.size(), 1) << "B removed, A added, the missing one skipped";

    // Creating: done with the stored label; a failure is the state and is passed on.
    const CustomerLabel created = runTask(actions.create(u"C"_qs, u"#0000ff"_qs));
    EXPECT_EQ(actions.state(), State::done);
    EXPECT_NE(created.id, u"temp"_qs);
    EXPECT_FALSE(created.isSystem);
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/customer_labels"}, {"code", "42501"}});
    EXPECT_ANY_THROW(runTask(actions.create(u"D"_qs, u"#00ff00"_qs)));
    seed.clearFaults();
    EXPECT_EQ(actions.state(), State::failed);
    QStringList names;
    for (const CustomerLabel& l : runTask(labels.loadLabels()))
        names << l.name;
    EXPECT_EQ(names, (QStringList{u"C"_qs, u"B"_qs, u"A"_qs}));
}

} // namespace
} // namespace quorvane
