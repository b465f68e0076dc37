// What a customer's work orders leave and add up to, against the real local backend: the vehicle
// combinations and the forwarder sync of the carrier's assets, the work-order history and the
// upcoming ones read decrypted, and the statistics view.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/data/CustomersRepository.h"
#include "core/data/DataProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/Clock.h"
#include "partners/customers/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/customers/CustomerProviders.h"
#include "partners/customers/CustomerStats.h"
#include "partners/customers/CustomerTrips.h"
#include "partners/tests/CustomerDataFixture.h"
#include "work_orders/records/TripRows.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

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

} // namespace
} // namespace quorvane
