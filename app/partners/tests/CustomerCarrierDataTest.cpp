// A carrier customer's assets against the real local backend: the trucks with their one default
// and their plate keys, the combinations stored beside them, the recorded uses of trailers, trucks
// and drivers with their plate and name keys, none of it reachable from another company; and the
// combinations recorded from the work orders' uses with the forwarder sync that records a
// forwarded work order's assets.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

// The steps build on one another: three trucks are inserted, the default is moved twice and the
// default truck is then deleted, so a change to an early row shifts the expectations further down.
// Failures are compared with the empty text only, which leaves the wording of the database's
// refusals open.
TEST_F(CustomerDataTest, CarrierAssetsKeepOneDefaultAndOnePlate)
{
    const QString carrier = insertId(u"customers"_qs, {{"name", "Carrier"}});
    // The company is filled from the caller.
    const Json first = insert(*client, u"customer_trucks"_qs,
        {{"customer_id", carrier.toStdString()}, {"plate_number", "CB 1234 AB"}, {"usage_count", 2},
         {"last_used_at", "2026-01-01T00:00:00Z"}});
    EXPECT_EQ(QString::fromStdString(first["company_id"].get<std::string>()), companyId);
    // The counts and dates are set against each other on purpose: this truck has the highest
    // count, 5, and the oldest use. The other two tie at 2 uses and are separated only by their
    // dates. Ordering by count and ordering by date therefore give different first rows.
    const QString second = insertId(u"customer_trucks"_qs,
        {{"customer_id", carrier.toStdString()}, {"plate_number", "PB 0001 XX"}, {"usage_count", 5},
         {"last_used_at", "2025-01-01T00:00:00Z"}});
    insertId(u"customer_trucks"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "E 0002 XX"},
        {"usage_count", 2}, {"last_used_at", "2026-06-01T00:00:00Z"}});

    // The same plate in Cyrillic look-alikes, spaced otherwise, is the same truck.
    EXPECT_NE(failure([&] {
        // Lower case, the hyphen and the blank are dropped from the comparison and the Cyrillic
        // letters are read as their Latin twins, so this plate and "CB 1234 AB" both come down to
        // CB1234AB. The refusal comes from the table itself, as this insert does not pass through
        // the repository.
        insert(*client, u"customer_trucks"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "св-1234 ав"}});
    }), "");

    CarrierAssetsRepository assets(*client, testing::systemClock());
    QStringList plates;
    for (const CustomerTruck& t : runTask(assets.loadTrucks(carrier)))
        plates << t.plateNumber;
    // Usage count decides first and the last use breaks ties: PB 0001 XX with 5 uses, then E 0002
    // XX used in June 2026, then CB 1234 AB used in January, both with 2.
    EXPECT_EQ(plates, (QStringList{u"PB 0001 XX"_qs, u"E 0002 XX"_qs, u"CB 1234 AB"_qs}));
    // None of the inserts sets is_default, and the answer is then the truck used last (June 2026),
    // not the most used one, PB 0001 XX.
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->plateNumber, u"E 0002 XX"_qs);

    runTask(assets.setDefaultTruck(carrier, second));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->id, second);
    const QString firstId = QString::fromStdString(first["id"].get<std::string>());
    // Moving the default has to take the flag off the second truck as well as set it on the first,
    // because the table does not accept two flagged trucks of one carrier.
    runTask(assets.setDefaultTruck(carrier, firstId));
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->id, firstId);
    // A second flag, as a racing change would set it, is refused.
    EXPECT_NE(failure([&] {
        runTask(client->from(u"customer_trucks"_qs).update({{"is_default", true}}).eq(u"id"_qs, second).execute());
    }), "");
    // The count has no customer filter, so it covers the whole table and also needs no other
    // flagged truck to be left in the database.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_trucks where is_default"_qs), u"1"_qs);

    runTask(assets.deleteTruck(firstId));
    // Deleting the flagged truck passes the flag to nobody by usage: the answer goes back to the
    // latest use, June 2026 for E 0002 XX against January 2025 for PB 0001 XX.
    EXPECT_EQ(runTask(assets.loadDefaultTruck(carrier))->plateNumber, u"E 0002 XX"_qs);
    QStringList companyPlates;
    for (const CustomerTruck& t : runTask(assets.searchCompanyTrucks(QString(), 100)))
        companyPlates << t.plateNumber;
    EXPECT_EQ(companyPlates, (QStringList{u"PB 0001 XX"_qs, u"E 0002 XX"_qs}));

    // Combinations: one row per truck and trailer plate pair.
    const Json combo = {{"customer_id", carrier.toStdString()}, {"truck_plate_number", "CB 1234 AB"},
                        {"trailer_plate_number", "CB 0001 EE"}};
    insert(*client, u"customer_vehicles"_qs, combo);
    // A plain insert of a known pair fails instead of counting, so repeated uses have to go
    // through recordVehicleUse, which finds the existing row.
    EXPECT_NE(failure([&] { insert(*client, u"customer_vehicles"_qs, combo); }), "");
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    ASSERT_EQ(runTask(repository.loadCustomerVehicles(carrier)).size(), 1);
    // The insert gave no usage_count, so a new combination starts at 1: the row itself stands for
    // its first use.
    EXPECT_EQ(runTask(repository.latestCustomerVehicle(carrier))->usageCount, 1);

    // Another company reads nothing and cannot attach rows to this customer.
    auto outsider = testing::newBackendClient();
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs));
    for (const char* table : {"customer_drivers", "customer_trailers", "customer_trucks", "customer_vehicles", "customer_stats"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
    EXPECT_NE(failure([&] {
        insert(*outsider, u"customer_drivers"_qs, {{"customer_id", carrier.toStdString()}, {"name", "Intruder"}});
    }), "");
    // Unlike the insert above, a delete of a row the caller cannot see raises no error. It matches
    // nothing, so the proof is the empty list of returned ids. The second truck still exists here,
    // since only the first was deleted.
    EXPECT_TRUE(runTask(outsider->from(u"customer_trucks"_qs).remove().eq(u"id"_qs, second).select(u"id"_qs).execute()).empty());
}

// More remembered drivers than one answer of the server holds (10,000 rows): the pickers' first
// page is the most used, then the most recently used, and the least used of them all is found
// by its name.
TEST_F(CustomerDataTest, TheCompanysRememberedDriversAreSearchedPastOneAnswersRowLimit)
{
    const QString carrier = insertId(u"customers"_qs, {{"name", "Carrier"}});
    // The count 1 + g % 3 runs from 1 to 3 and a higher g was used longer ago. Drivers 2, 5, 8 and
    // so on have 3 uses, so the hundredth of them is 2 + 99 * 3 = 299. Driver 10050 has 1 + 0 = 1
    // use and the oldest date, which puts it last of all 10,050 rows.
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, usage_count, last_used_at) "
              "select $1::uuid, $2::uuid, 'Driver ' || g, 1 + g % 3, now() - g * interval '1 minute' "
              "from generate_series(1, 10050) g"_qs,
        Json::array({carrier.toStdString(), companyId.toStdString()}));
    CarrierAssetsRepository assets(*client, testing::systemClock());
    const QList<CustomerDriver> drivers = runTask(assets.searchCompanyDrivers(QString(), 100), std::chrono::seconds(60));
    ASSERT_EQ(drivers.size(), 100);
    EXPECT_EQ(drivers.front().name, u"Driver 2"_qs) << "the most used, then the most recently used";
    EXPECT_EQ(drivers.back().name, u"Driver 299"_qs);
    // Checks each neighbouring pair, so a page with the right ends but a shuffled middle fails
    // too. Equal times are allowed within one usage count.
    for (qsizetype i = 1; i < drivers.size(); ++i)
        ASSERT_TRUE(drivers[i - 1].usageCount > drivers[i].usageCount
            || (drivers[i - 1].usageCount == drivers[i].usageCount && drivers[i - 1].lastUsedAt >= drivers[i].lastUsedAt)) << i;
    // The numbers stop at 10050, so no other name contains this text. A search that filtered only
    // the first 10,000 sorted rows would miss it.
    const QList<CustomerDriver> last = runTask(assets.searchCompanyDrivers(u"driver 10050"_qs, 100), std::chrono::seconds(60));
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.front().name, u"Driver 10050"_qs);
}

// The pickers' pages: the first 100 until something is typed, then the first 100 holding the
// text, so a row used less than a hundred others is still found by its name, phone or plate.
// Every member of the company, a driver too, gets the rows the tables' policy shows them; a row
// whose carrier is another company's is no one's, and another company finds nothing.
TEST_F(CustomerDataTest, TheCompanysRememberedAssetsAreSearchedAPageAtATime)
{
    const QString carrier = insertId(u"customers"_qs, {{"name", "Carrier"}});
    const Json ids = Json::array({carrier.toStdString(), companyId.toStdString()});
    // The counts run from 11 to 160, so an untyped page of 100 holds Driver 150 down to Driver 51,
    // the last with 61 uses. The trucks and trailers below are filled in the same way.
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, usage_count) "
              "select $1::uuid, $2::uuid, 'Driver ' || g, 10 + g from generate_series(1, 150) g"_qs, ids);
    seed.exec(u"insert into public.customer_trucks (customer_id, company_id, plate_number, usage_count) "
              "select $1::uuid, $2::uuid, 'CA ' || (1000 + g) || ' KK', 10 + g from generate_series(1, 150) g"_qs, ids);
    seed.exec(u"insert into public.customer_trailers (customer_id, company_id, plate_number, usage_count) "
              "select $1::uuid, $2::uuid, 'PB ' || (1000 + g) || ' TT', 10 + g from generate_series(1, 150) g"_qs, ids);
    // Used once: behind the 150 above in every list.
    insert(*client, u"customer_drivers"_qs, {{"customer_id", carrier.toStdString()}, {"name", "Иван   Петров"},
        {"phone", "+359 888 123"}, {"usage_count", 1}});
    // A real percent sign in a name, next to the generated Driver 100: if the sign acted as a
    // wildcard, a search for "100%" would return both.
    insert(*client, u"customer_drivers"_qs, {{"customer_id", carrier.toStdString()}, {"name", "Rate 100% Ltd"}, {"usage_count", 1}});
    insert(*client, u"customer_trucks"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "СВ 1234 АВ"},
        {"make", "Volvo"}, {"model", "FH16"}, {"usage_count", 1}});
    insert(*client, u"customer_trailers"_qs, {{"customer_id", carrier.toStdString()}, {"plate_number", "E 7777 BX"},
        {"trailer_type", "Тентован"}, {"usage_count", 1}});
    // Written past row-level security: rows of this company remembered for another company's
    // carrier, and rows of the other company remembered for this company's carrier.
    const QString outsideCompany = seed.createCompany(u"Outside Transport"_qs);
    const QString outsideCarrier = *seed.value(
        u"insert into public.customers (company_id, name, email) values ($1::uuid, 'Outside Carrier', '') returning id::text"_qs,
        Json::array({outsideCompany.toStdString()}));
    // Each pair mixes one side of this company with one side of the other, so every row has a
    // carrier that is not its own company's. With 500 uses against at most 160 elsewhere, a leaked
    // row would head the untyped pages as well as turn up in the typed searches.
    for (const auto& [customer, company] : {std::pair{outsideCarrier, companyId}, std::pair{carrier, outsideCompany}}) {
        const Json row = Json::array({customer.toStdString(), company.toStdString()});
        seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, usage_count) "
                  "values ($1::uuid, $2::uuid, 'Hidden ' || $2::text, 500)"_qs, row);
        seed.exec(u"insert into public.customer_trucks (customer_id, company_id, plate_number, make, usage_count) "
                  "values ($1::uuid, $2::uuid, 'HID ' || left($2::text, 8), 'Hidden', 500)"_qs, row);
        seed.exec(u"insert into public.customer_trailers (customer_id, company_id, plate_number, trailer_type, usage_count) "
                  "values ($1::uuid, $2::uuid, 'HID ' || left($2::text, 8), 'Hidden', 500)"_qs, row);
    }

    CarrierAssetsRepository assets(*client, testing::systemClock());
    // The repository is a parameter, so that one search can be run as the owner, as a colleague
    // and as the other company, and the answers compared.
    const auto drivers = [&](CarrierAssetsRepository& from, const QString& text) {
        QStringList names;
        for (const CustomerDriver& d : runTask(from.searchCompanyDrivers(text, 100)))
            names << d.name;
        return names;
    };
    const auto trucks = [&](CarrierAssetsRepository& from, const QString& text) {
        QStringList plates;
        for (const CustomerTruck& t : runTask(from.searchCompanyTrucks(text, 100)))
            plates << t.plateNumber;
        return plates;
    };
    const auto trailers = [&](CarrierAssetsRepository& from, const QString& text) {
        QStringList plates;
        for (const CustomerTrailer& t : runTask(from.searchCompanyTrailers(text, 100)))
            plates << t.plateNumber;
        return plates;
    };

    const QStringList firstDrivers = drivers(assets, QString());
    // Stops the test here on a wrong size, since front() on an empty list below would be
    // undefined.
    ASSERT_EQ(firstDrivers.size(), 100);
    EXPECT_EQ(firstDrivers.front(), u"Driver 150"_qs) << "most used first";
    EXPECT_FALSE(firstDrivers.contains(u"Иван   Петров"_qs));
    EXPECT_EQ(trucks(assets, QString()).size(), 100);
    EXPECT_FALSE(trucks(assets, QString()).contains(u"СВ 1234 АВ"_qs));

    // The three searches are lambdas of different types; std::function gives them one type, so a
    // single table can drive drivers, trucks and trailers.
    struct Case {
        const char* what;
        std::function<QStringList(CarrierAssetsRepository&, const QString&)> search;
        QString text;
        QStringList found;
    };
    // The special cases show what matching must do. An underscore taken as a wildcard would match
    // every driver, yet nothing is expected. "driver 14" is held by eleven names: 140 to 149 with
    // 150 to 159 uses, best first, and then Driver 14 with only 24. Plates are compared by their
    // folded form, so "cb-1234" finds a plate stored in Cyrillic, and a Cyrillic "е7777" finds a
    // Latin one.
    const std::vector<Case> cases{
        {"a driver by name, Cyrillic, other case, blanks collapsed", drivers, u"иван петров"_qs, {u"Иван   Петров"_qs}},
        {"a driver by phone", drivers, u"888 12"_qs, {u"Иван   Петров"_qs}},
        {"a percent sign is itself", drivers, u"100%"_qs, {u"Rate 100% Ltd"_qs}},
        {"an underscore is itself", drivers, u"_"_qs, {}},
        {"the best used of many holding the text come first", drivers, u"driver 14"_qs,
            {u"Driver 149"_qs, u"Driver 148"_qs, u"Driver 147"_qs, u"Driver 146"_qs, u"Driver 145"_qs, u"Driver 144"_qs,
             u"Driver 143"_qs, u"Driver 142"_qs, u"Driver 141"_qs, u"Driver 140"_qs, u"Driver 14"_qs}},
        {"a truck by its plate in Latin look-alikes, spaced otherwise", trucks, u"cb-1234"_qs, {u"СВ 1234 АВ"_qs}},
        {"a truck by make", trucks, u"volvo"_qs, {u"СВ 1234 АВ"_qs}},
        {"a truck by model", trucks, u"fh1"_qs, {u"СВ 1234 АВ"_qs}},
        {"a trailer by plate", trailers, u"е7777"_qs, {u"E 7777 BX"_qs}},
        {"a trailer by type", trailers, u"тентов"_qs, {u"E 7777 BX"_qs}},
        {"nothing holds it", drivers, u"nobody"_qs, {}},
        {"a driver of another company's carrier", drivers, u"hidden"_qs, {}},
        {"a truck of another company's carrier, by plate", trucks, u"hid"_qs, {}},
        {"a truck of another company's carrier, by make", trucks, u"hidden"_qs, {}},
        {"a trailer of another company's carrier, by plate", trailers, u"hid"_qs, {}},
        {"a trailer of another company's carrier, by type", trailers, u"hidden"_qs, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(assets, c.text), c.found) << c.what;
    // The owner's answers are every member's.
    for (const QString& role : {u"admin"_qs, u"member"_qs, u"driver"_qs}) {
        // Every role gets its own client and repository, so the answers depend on that member's
        // own session and not on the owner's.
        auto colleague = testing::newBackendClient();
        seed.signInMember(*colleague, companyId, role, u"Colleague"_qs, role);
        CarrierAssetsRepository theirs(*colleague, testing::systemClock());
        for (const Case& c : cases)
            EXPECT_EQ(c.search(theirs, c.text), c.found) << role.toStdString() << ": " << c.what;
        // Compares the whole list, so the order has to be the same for each role and not just the
        // names.
        EXPECT_EQ(drivers(theirs, QString()), firstDrivers) << role.toStdString();
        EXPECT_EQ(trailers(theirs, QString()), trailers(assets, QString())) << role.toStdString();
    }

    // Another company finds none of them, typed or not, its own mismatched rows neither.
    auto outsider = testing::newBackendClient();
    // This is the company the mismatched rows were written for: some carry its id, the others its
    // carrier. Neither half is enough to make a row visible to it.
    signIn(*outsider, outsideCompany);
    CarrierAssetsRepository outside(*outsider, testing::systemClock());
    for (const Case& c : cases)
        EXPECT_TRUE(c.search(outside, c.text).isEmpty()) << c.what;
    EXPECT_TRUE(drivers(outside, QString()).isEmpty());
    EXPECT_TRUE(trucks(outside, QString()).isEmpty());
    EXPECT_TRUE(trailers(outside, QString()).isEmpty());
}

TEST_F(CustomerDataTest, RecordingsCountUsesOnOneRowPerPlateOrDriver)
{
    // The clock moves only when told to, so the first use falls at 10:00 and the later one without
    // a given time at 11:00. Without the hour added below the two would tie and could not show
    // which is newer.
    testing::ManualClock clock(Instant::parseIso(u"2026-12-01T10:00:00Z"_qs).value());
    CarrierAssetsRepository assets(*client, clock);
    const QString carrier = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Carrier"}, {"email", ""}});
    const QString fleetTrailer = u"fleet-trailer-1"_qs;
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)); };

    // The plate is stored without its outer blanks, and this spelling stays on the row whatever
    // later uses are typed as.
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
    // The older use passed no trailer id, yet the fleet link stays, because a use from 1 November
    // cannot override what the one from 1 December recorded.
    EXPECT_EQ(older.trailerId, fleetTrailer);
    EXPECT_EQ(older.trailerType, u"Tank"_qs);
    EXPECT_EQ(older.lastUsedAt, first.lastUsedAt);
    // A newer outside use replaces the fleet link.
    CustomerTrailer newer = runTask(assets.recordTrailerUse(carrier, u"ca1234ab"_qs, std::nullopt));
    EXPECT_EQ(newer.usageCount, 3);
    EXPECT_FALSE(newer.trailerId);
    // A missing type is not a cleared type: the newer use drops the fleet link but leaves Tank in
    // place.
    EXPECT_EQ(newer.trailerType, u"Tank"_qs);
    EXPECT_GT(newer.lastUsedAt, first.lastUsedAt);

    CustomerTruck truck = runTask(assets.recordTruckUse(carrier, u"CB5678EH"_qs, std::nullopt, std::nullopt,
        std::nullopt, u"Volvo"_qs, std::nullopt));
    // The first use gives only the make and this one only the model. Each leaves the other's value
    // alone, so the row ends up with both.
    truck = runTask(assets.recordTruckUse(carrier, u"CB 5678 EH"_qs, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, u"FH16"_qs));
    EXPECT_EQ(truck.usageCount, 2);
    EXPECT_EQ(truck.make, u"Volvo"_qs);
    EXPECT_EQ(truck.model, u"FH16"_qs);

    // Drivers: by worker id even after a rename; without one by name (blanks and case aside) and phone.
    CustomerDriver byWorker = runTask(assets.recordDriverUse(carrier, u"worker-1"_qs, u"Ivan Petrov"_qs, std::nullopt));
    // The worker id is enough to find the row, and the newer name then replaces the stored one
    // instead of starting a second driver.
    CustomerDriver renamed = runTask(assets.recordDriverUse(carrier, u"worker-1"_qs, u"Ivan P. Petrov"_qs, std::nullopt));
    EXPECT_EQ(renamed.id, byWorker.id);
    EXPECT_EQ(renamed.name, u"Ivan P. Petrov"_qs);
    EXPECT_EQ(renamed.usageCount, 2);
    CustomerDriver one = runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver  One"_qs, u" +359 1 "_qs));
    CustomerDriver same = runTask(assets.recordDriverUse(carrier, std::nullopt, u"driver one"_qs, u"+359 1"_qs));
    // With no worker id the phone is part of the identity: the same name with +359 2 is another
    // person and gets a row of its own.
    CustomerDriver other = runTask(assets.recordDriverUse(carrier, std::nullopt, u"driver one"_qs, u"+359 2"_qs));
    EXPECT_EQ(same.id, one.id);
    EXPECT_EQ(same.usageCount, 2);
    EXPECT_NE(other.id, one.id);
    EXPECT_EQ(failure([&] { runTask(assets.recordDriverUse(carrier, std::nullopt, u"  "_qs, std::nullopt)); }),
        "A driver name is required");
    // A copy of a real row with only the carrier changed. Name and phone still match a stored
    // driver, so the refusal can come only from comparing the selected row's carrier with the one
    // being recorded.
    CustomerDriver foreign = one;
    foreign.customerId = u"another"_qs;
    EXPECT_EQ(failure([&] { runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver One"_qs, u"+359 1"_qs, foreign)); }),
        "The selected driver does not belong to this carrier");
    // A selected driver whose row changed since the user saw it is a conflict.
    seed.exec(u"update public.customer_drivers set name = 'Someone Else' where id = $1"_qs,
        nlohmann::json::array({one.id.toStdString()}));
    // Passes the copy from the latest recording. The earlier one dates from before the second use
    // and would be out of date already, whereas this one is made stale by the rename alone.
    EXPECT_THROW(runTask(assets.recordDriverUse(carrier, std::nullopt, u"Driver One"_qs, u"+359 1"_qs, same)),
        RevisionConflictError);
    // Three recordings under three spellings of one plate have left a single row.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_trailers where customer_id = $1"_qs,
                  nlohmann::json::array({carrier.toStdString()})), u"1"_qs);
}

TEST_F(CustomerDataTest, CombinationsAndTheForwarderSync)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    CarrierAssetsRepository assets(*client, testing::systemClock());
    const QString carrier = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Carrier"}, {"email", ""}});
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)).value(); };
    // Each use carries an explicit time, so whether it counts as newer or older does not depend on
    // the system clock the repository was given.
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
    // Both plates fold to the stored pair, CA1234AB with EB1111XX. The use is a day newer, so its
    // driver replaces Ivan, while the plate text stays as first written.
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
    // Five uses make two rows: three with the trailer and two without.
    EXPECT_EQ(runTask(repository.loadCustomerVehicles(carrier)).size(), 2);
    EXPECT_EQ(failure([&] { use(" ", std::nullopt, "2026-12-01T10:00:00Z", std::nullopt); }),
              "A customer and truck plate are required to save carrier history");
    // The search goes by the truck plate alone, so both rows match, and the one used last wins: 4
    // December without a trailer against 2 December with one.
    EXPECT_EQ(runTask(repository.findVehicleByPlate(u"ca 1234 ab"_qs))->lastUsedAt, at("2026-12-04T10:00:00Z"));
    // A blank plate is an error when recording but simply finds nothing when searching.
    EXPECT_FALSE(runTask(repository.findVehicleByPlate(u" "_qs)));

    // The forwarder sync, through the account's providers.
    AppErrorReporter reporter(testing::systemClock());
    // The reporter is a local object, so the shared pointer gets a deleter that does nothing; the
    // default one would try to delete a stack object. It is declared before both containers and
    // therefore outlives them.
    ProviderContainer app(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
        appErrorReporterProvider.overrideWith([&](Ref&) { return std::shared_ptr<AppErrorReporter>(&reporter, [](auto*) {}); })}, testing::systemClock());
    ProviderContainer account(app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId), overrideCustomersRepository()});
    CarrierAssetSyncService& sync = account.read(carrierAssetSyncServiceProvider);
    Trip trip;
    trip.customerId = carrier;
    trip.truckPlateNumber = u"PB 7777 AA"_qs;
    trip.trailerPlateNumber = u"PB 8888 BB"_qs;
    trip.updatedAt = at("2026-12-05T08:00:00Z");
    // Counts through the seed connection rather than the client under test. The table name is
    // joined into the SQL because a bound parameter can hold a value but not an identifier;
    // callers pass literals.
    const auto count = [&](const char* table) {
        return seed.value(u"select count(*)::text from public."_qs + QString::fromLatin1(table) + u" where customer_id = $1"_qs,
                          Json::array({carrier.toStdString()}));
    };
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(trip))) << "not forwarded";
    // The combinations recorded above created no truck rows: recordVehicleUse writes to
    // customer_vehicles, and the sync is what fills the separate asset tables.
    EXPECT_EQ(count("customer_trucks"), u"0"_qs);
    trip.isForwarder = true;
    Trip noPlate = trip;
    noPlate.truckPlateNumber = u"  "_qs;
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(noPlate)));
    EXPECT_EQ(count("customer_trucks"), u"0"_qs);
    // An empty result does not mean that nothing was recorded. It only says there is no driver;
    // the truck, trailer and combination rows are written all the same, as the counts below show.
    EXPECT_FALSE(runTask(sync.syncForwarderCarrierAssets(trip))) << "no driver name, no driver row";
    EXPECT_EQ(count("customer_trucks"), u"1"_qs);
    EXPECT_EQ(count("customer_trailers"), u"1"_qs);
    // Two combinations from the first half of the test plus the new pair PB 7777 AA and PB 8888
    // BB.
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
    // The carrier id is left as it was. Only the worker id differs, and the work order names no
    // worker, so that mismatch alone leads to the refusal.
    stranger.driverId = u"worker-elsewhere"_qs;
    const qsizetype reported = reporter.recentEvents().size();
    EXPECT_EQ(failure([&] { runTask(sync.syncForwarderCarrierAssets(trip, std::nullopt, stranger)); }),
              "The selected driver does not belong to this carrier");
    // Three uses are the sync without a driver, the one with Georgi and the failed one. Repeated
    // syncs of one work order each count, and the driver's failure does not undo the truck's use.
    EXPECT_EQ(seed.value(u"select usage_count::text from public.customer_trucks where customer_id = $1"_qs,
                         Json::array({carrier.toStdString()})), u"3"_qs);
    ASSERT_EQ(reporter.recentEvents().size(), reported + 1);
    std::string events;
    // Searches the events as dumped JSON text, so the test does not depend on which field holds
    // the operation or the level. The quotes around warning make it match a whole JSON string and
    // not a word inside a message.
    for (const Json& event : reporter.recentEvents())
        events += event.dump();
    EXPECT_NE(events.find("sync_forwarder_carrier_assets"), std::string::npos) << events;
    EXPECT_NE(events.find("\"warning\""), std::string::npos) << events;
}

} // namespace
} // namespace quorvane
