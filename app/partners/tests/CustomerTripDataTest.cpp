// What a customer's work orders add up to, against the real local backend: the work-order history
// and the upcoming ones read decrypted, and the statistics view. The vehicle combinations and the
// forwarder sync of a carrier's assets are in CustomerCarrierDataTest.cpp.

#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Instant.h"
#include "partners/api/CustomerTrips.h"
#include "partners/customers/CustomerStats.h"
#include "partners/tests/CustomerDataFixture.h"
#include "testing/TestSupport.h"
#include "work_orders/records/TripRows.h"

#include <QStringList>

#include <utility>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

TEST(CustomerStatsRow, NumbersOfAnotherKindReadAsZeroAndTheCustomerIsRequired)
{
    // Parsing and mapping both happen inside `read`, so a mapping that throws does so in the
    // expression under test. Each call takes a whole row as text, the way the statistics arrive as
    // JSON.
    const auto read = [](const char* row) { return records::fromJson<CustomerStats>(Json::parse(row)); };
    // The odd values each exercise one conversion: 1.9 completed trips are cut to 1, the string
    // "2" reads as 0 and not as 2, and 200500 metres become 200.5 km.
    const CustomerStats full = read(R"({"customer_id": "c1", "total_trips": 3, "completed_trips": 1.9, "active_trips": "2",
        "total_revenue": 1500.5, "total_distance_m": 200500, "first_trip_date": "2026-01-05T10:00:00Z", "avg_trip_value": 750})");
    EXPECT_EQ(full, (CustomerStats{.customerId = u"c1"_qs, .totalTrips = 3, .completedTrips = 1, .activeTrips = 0,
                        .totalRevenue = 1500.5, .totalDistanceKm = 200.5,
                        .firstTripDate = Instant::parseIso(u"2026-01-05T10:00:00Z"), .averageTripValue = 750}));
    EXPECT_EQ(read(R"({"customer_id": "c1"})"), CustomerStats{.customerId = u"c1"_qs});
    // Null, a word in place of a number, an unreadable date and a boolean all end as the field's
    // default, so the result equals the row above that has nothing but its id.
    EXPECT_EQ(read(R"({"customer_id": "c1", "total_trips": null, "total_distance_m": "far", "first_trip_date": "soon",
        "avg_trip_value": true})"), CustomerStats{.customerId = u"c1"_qs});
    // A number where the date's text belongs leaves the date empty and does not throw; among the
    // fields tried here, a wrong kind is fatal for the customer id alone.
    EXPECT_FALSE(read(R"({"customer_id": "c1", "first_trip_date": 5})").firstTripDate);
    // The rows without a usable id fail as a whole. "[]" is valid JSON but no object, and it must
    // end in the same exception type, not in one of the JSON library's own.
    for (const char* row : {R"({"total_trips": 3})", R"({"customer_id": 5})", R"({"customer_id": null})", "[]"})
        EXPECT_THROW(read(row), records::RecordJsonException) << row;
}

TEST_F(CustomerDataTest, TripHistoryAndUpcomingReadDecrypted)
{
    const QString customer = insertId(u"customers"_qs,
        Json{{"company_id", companyId.toStdString()}, {"name", "Ordering Party"}, {"email", ""}});
    // Rows as the editor stores them: names, plates and prices as envelopes.
    const auto trip = [&](const char* number, const char* status, const char* created, Json activities) {
        // The client price (900) and the configuration's total (1250.5 BGN) differ on purpose: the
        // amount text checked further down shows which of the two it is made from.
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
    // The two dates lie far on either side of the real clock that `loadUpcoming` is given below,
    // so the result does not hang on the day the test runs.
    const Json future = stop("2099-01-01T08:00:00Z", "1000 Sofia, Bulgaria");
    const Json past = stop("2020-01-01T08:00:00Z", "Ruse");
    // The creation times rise by a day from H-1 to H-4. History is expected newest first, hence
    // H-4 at index 0, while the upcoming ones come in the opposite order.
    trip("H-1", "completed", "2026-12-01T10:00:00Z", past);
    trip("H-2", "active", "2026-12-02T10:00:00Z", future);
    trip("H-3", "draft", "2026-12-03T10:00:00Z", Json::array());
    trip("H-4", "active", "2026-12-04T10:00:00Z", past);

    QStringList read;
    // The service takes its decoder from outside. This one notes the number of each work order it
    // decodes, which lets the test see what reached decryption and not just what was returned.
    CustomerTripsService service(*client, [&](const Json& rows) {
        QList<Trip> trips = decryptAndParseTrips(encryption.fields, rows);
        for (const Trip& t : trips)
            read << t.tripNumber;
        return trips;
    });
    const QList<Trip> history = runTask(service.loadHistory(customer));
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history[0].tripNumber, u"H-4"_qs);
    EXPECT_EQ(history[0].truckPlateNumber, u"CB 1234 AB"_qs) << "decrypted, not the envelope";
    EXPECT_EQ(history[0].customerName, u"Ordering Party"_qs);
    EXPECT_EQ(history[0].clientPrice, 900.0);
    EXPECT_EQ(tripAmountText(history[0]), u"1250.50 BGN"_qs) << "the work order's own currency";
    // Open ones whose first stop lies ahead, or that have no stops, oldest first: an open one whose
    // stops all passed (H-4) is not even read.
    read.clear();
    QStringList upcoming;
    for (const Trip& t : runTask(service.loadUpcoming(customer, testing::systemClock().now())))
        upcoming << t.tripNumber;
    // H-1 drops out as completed and H-4 because its stop is past. H-2 has its stop ahead, and the
    // draft H-3 has none.
    EXPECT_EQ(upcoming, (QStringList{u"H-2"_qs, u"H-3"_qs}));
    EXPECT_EQ(read, upcoming);
}

TEST_F(CustomerDataTest, StatisticsCountTheCustomersWorkOrders)
{
    const QString customerId = insertId(u"customers"_qs, {{"name", "Stats Customer"}});
    const auto trip = [&](const char* status, Json pricing, double distance, const char* created) {
        // Written as SQL with a plain JSON price, since the statistics view adds the totals up
        // inside the database and cannot open an envelope.
        seed.exec(u"insert into public.trips (company_id, customer_id, status, pricing_configuration, total_distance, "
                  "total_duration, created_at) values ($1, $2, $3, $4::jsonb, $5, 3600, $6)"_qs,
            nlohmann::json::array({companyId.toStdString(), customerId.toStdString(), status,
                                   pricing.dump(), distance, created}));
    };
    trip("completed", {{"calculatedTotal", 1000.5}}, 120000, "2026-01-05T10:00:00Z");
    trip("active", {{"calculatedTotal", 500}}, 80000, "2026-03-05T10:00:00Z");
    // This total is an envelope kept as text. The work order counts among the three and among the
    // active ones but brings no revenue: 1000.5 + 500 = 1500.5, and the average is 1500.5 / 2 =
    // 750.25, over the two readable prices.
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
    // A customer without work orders has no statistics at all: the answer is empty, not a record
    // of zeros.
    EXPECT_FALSE(runTask(loadCustomerStats(*client, insertId(u"customers"_qs, {{"name", "New"}}))));
}

} // namespace
} // namespace quorvane
