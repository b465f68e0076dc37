// A carrier customer's assets against the real local backend: the trucks with their one default
// and their plate keys, the combinations stored beside them, the recorded uses of trailers, trucks
// and drivers with their plate and name keys, and none of it reachable from another company.

#include "core/backend/RevisionCheckedWrite.h"
#include "core/data/CustomersRepository.h"
#include "core/runtime/Clock.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/ManualClock.h"

#include <QStringList>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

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

} // namespace
} // namespace quorvane
