// The transport statistics procedures and the finance order-status relation on the real local
// backend, as members of two companies: what each procedure counts for a period and its filters,
// revenue in the company's currency at the application's own fixed rates, the finance loading day
// of each work order, and another company's id refused.

#include "core/tests/auth/AccountTestBackend.h"
#include "core/util/CurrencyConversion.h"
#include "harness/BackendClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TransportStatisticsReads.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvane {
namespace {

using backend::testing::BackendClient;
using nlohmann::json;

// Sofia's March 2025: from its first midnight (UTC+2) to the first of April (UTC+3 by then).
constexpr const char* kMarchStart = "2025-02-28T22:00:00Z";
// The end is exclusive: a work order created at exactly this instant counts as April's and one
// created a second earlier as March's. The clocks go forward on 30 March, so the period is 743
// hours long, not 744.
constexpr const char* kMarchEnd = "2025-03-31T21:00:00Z";

// The time is stored as given, so a test can pass a wall time without a zone, a time with an
// offset, a bare date or text that is no date at all. A time without a zone is expected to be read
// as Sofia's.
json stop(const char* type, const char* at, const char* address)
{
    return json{{"type", type}, {"dateTime", at}, {"address", address}};
}

json pricing(const char* currency, json fields)
{
    json block = json{{"currency", currency}};
    // update() replaces keys that are already there, so a "currency" among the fields would win
    // over the argument.
    block.update(fields);
    return block;
}

// GoogleTest builds a new fixture for each test, so every test starts with two newly created
// companies and its exact counts hold whatever earlier tests left in the database. The helpers
// write rows by SQL through the seed, and the procedures are called through a member's own client.
class TransportStatisticsTest : public ::testing::Test {
protected:
    struct Member {
        QString companyId;
        std::unique_ptr<BackendClient> client;
    };

    // Creates a company, a user with a unique address and the membership joining them, in that
    // order because the membership needs both ids. The client carries that user's token, so the
    // backend answers as it would to this member and can refuse another company's id.
    static Member member(testing::AccountSeed& seed, const QString& companyName)
    {
        Member m;
        m.companyId = seed.createCompany(companyName);
        const QString user = seed.createUser(testing::uniqueEmail(u"stats"_qs), testing::kTestPassword);
        seed.addMember(m.companyId, user, u"member"_qs);
        m.client = std::make_unique<BackendClient>(testing::accountBackend());
        m.client->setBearer(testing::accountBackend().userToken(user));
        return m;
    }

    // Adds the truck to company a. The plate is stored as typed; the tests link work orders to it
    // through the plate key given to trip().
    QString truck(const QString& plate, const char* vehicleType = "truck")
    {
        return *seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, $3) "
                           "returning id::text"_qs,
                           json::array({a.companyId.toStdString(), plate.toStdString(), vehicleType}));
    }

    // Inserts a work order of company a directly, so a test can store any status, stop time or
    // creation time. The distance is in metres. The default creation time lies inside March, so a
    // work order whose loading is outside the period shows that creation does not bring it in;
    // pass {} to leave an optional column null.
    QString trip(const char* number, const char* status, json stops, std::optional<json> price = std::nullopt,
                 std::optional<QString> plateKey = std::nullopt, std::optional<double> distance = std::nullopt,
                 const char* createdAt = "2025-03-10T10:00:00Z", std::optional<QString> customerId = std::nullopt)
    {
        return *seed.value(
            u"insert into public.trips (company_id, trip_number, status, activities, pricing_configuration, "
            "truck_plate_dashboard_key, total_distance, created_at, customer_id) "
            "values ($1, $2, $3, $4::jsonb, $5::jsonb, $6, $7, $8::timestamptz, $9::uuid) returning id::text"_qs,
            json::array({a.companyId.toStdString(), number, status, stops.dump(),
                         price ? json(price->dump()) : json(nullptr), plateKey ? json(plateKey->toStdString()) : json(nullptr),
                         distance ? json(*distance) : json(nullptr), createdAt,
                         customerId ? json(customerId->toStdString()) : json(nullptr)}));
    }

    // Asks for March with no truck or customer filter unless extra says otherwise. The answer's
    // body is returned without a look at its status: a success is an array of rows, a refusal an
    // object with a "code", and the caller tells them apart.
    json call(Member& m, const char* procedure, json extra = json::object(), const QString& company = {})
    {
        json arguments{{"p_company_id", (company.isEmpty() ? m.companyId : company).toStdString()},
                       {"p_start_date", kMarchStart}, {"p_end_date", kMarchEnd},
                       {"p_truck_ids", json::array()}, {"p_customer_ids", json::array()}};
        // Keys in extra replace the defaults, so {"p_company_id", nullptr} sends a null company,
        // while a key not listed above, such as p_limit, is added.
        arguments.update(extra);
        const auto answer = m.client->post(QByteArray("/rest/v1/rpc/") + procedure, arguments);
        return answer.json();
    }

    // Must stay declared before a and b: members are initialised in declaration order, and both
    // are created through this seed.
    testing::AccountSeed seed;
    Member a = member(seed, u"Statistics Transport"_qs);
    Member b = member(seed, u"Other Transport"_qs);
};

TEST_F(TransportStatisticsTest, TripOverviewCountsThePeriodByTheFirstLoadingDay)
{
    trip("O-1", "active", json::array({stop("loading", "2025-03-05T08:00:00", "A, Sofia, BG")}));
    // The first loading day decides, not the creation: created in February, loading in March.
    trip("O-2", "in_progress", json::array({stop("loading", "2025-03-02T08:00:00", "A")}), {}, {}, {},
         "2025-02-01T10:00:00Z");
    // 23:30 in Sofia is 20:30Z, half an hour before the period ends. Read as UTC, the same text
    // would fall into April.
    trip("O-3", "completed", json::array({stop("loading", "2025-03-31T23:30:00", "A")}));
    trip("O-4", "cancelled", json::array({stop("loading", "2025-03-04T08:00:00", "A")}));
    // Without stops the Sofia creation day counts: 2025-03-01 00:30 in Sofia.
    trip("O-5", "active", json::array(), {}, {}, {}, "2025-02-28T22:30:00Z");
    // Outside: loading on the first of April, or created in March with a February loading.
    trip("O-6", "active", json::array({stop("loading", "2025-04-01T00:00:00", "A")}));
    trip("O-7", "active", json::array({stop("loading", "2025-02-28T23:59:00", "A")}));

    const json rows = call(a, "dashboard_operational_trip_overview");
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    const json& row = rows[0];
    // O-1, O-2, O-3 and O-5 count; the cancelled O-4 does not, though its loading is in March. The
    // active figure includes the one in progress: O-1, O-2 and O-5.
    EXPECT_EQ(row["total_trips"], 4) << row.dump();
    EXPECT_EQ(row["active_trips"], 3);
    EXPECT_EQ(row["completed_trips"], 1);
    EXPECT_EQ(row["in_progress_trips"], 1);
    // Active and not yet at a first stop: only the one without stops, the period being past.
    EXPECT_EQ(row["planned_trips"], 1);

    EXPECT_EQ(call(b, "dashboard_operational_trip_overview", json::object(), b.companyId)[0]["total_trips"], 0)
        << "another company's member sees none of these";
}

// Through the dashboard's reader: which work orders a period holds at its edges, the Sofia
// midnights, where a loading time with its own zone, or a creation time, falls on either side. Each
// work order's one stop names it, so the routes read say which ones are in.
TEST_F(TransportStatisticsTest, ThePeriodHoldsTheWorkOrdersOfItsSofiaDaysAtItsEdges)
{
    // Where the loading has a readable time, the creation is put on the other side of the edge, so
    // a procedure that went by the wrong one of the two would fail the case.
    struct Case {
        const char* name;
        json at; // the loading's time; null: a loading without one, so the creation counts
        const char* createdAt;
        bool inMarch;
    };
    // Offsets are worked out before the day is taken. 28 February 23:30-02:00 is 01:30Z, so 03:30
    // on 1 March in Sofia; 31 March 23:30-01:00 is 03:30 on 1 April there; 1 April 01:00+05:00 is
    // 20:00Z, still 23:00 on 31 March. A time that cannot be read, "soon", falls back to the
    // creation like a missing one.
    const std::vector<Case> cases = {
        {"first-minute", "2025-03-01T00:00:00", "2025-04-10T10:00:00Z", true},
        {"last-february-minute", "2025-02-28T23:59:59", "2025-03-10T10:00:00Z", false},
        {"zoned-into-march", "2025-02-28T22:30:00Z", "2025-04-10T10:00:00Z", true},
        {"zoned-february", "2025-02-28T21:59:00Z", "2025-03-10T10:00:00Z", false},
        {"west-zone-into-march", "2025-02-28T23:30:00-02:00", "2025-04-10T10:00:00Z", true},
        {"last-minute", "2025-03-31T23:59:00", "2025-04-10T10:00:00Z", true},
        {"april", "2025-04-01T00:00:00", "2025-03-10T10:00:00Z", false},
        {"zoned-april", "2025-03-31T23:30:00-01:00", "2025-03-10T10:00:00Z", false},
        {"east-zone-still-march", "2025-04-01T01:00:00+05:00", "2025-04-10T10:00:00Z", true},
        {"created-first-midnight", nullptr, "2025-02-28T22:00:00Z", true},
        {"created-before", nullptr, "2025-02-28T21:59:59Z", false},
        {"created-last-second", nullptr, "2025-03-31T20:59:59Z", true},
        {"created-april", nullptr, "2025-03-31T21:00:00Z", false},
        {"no-time-created-march", "soon", "2025-03-15T10:00:00Z", true},
        {"no-time-created-april", "soon", "2025-04-15T10:00:00Z", false},
    };
    QStringList expected;
    for (const auto& c : cases) {
        // The route label takes the town, the middle part of the address, so a work order with
        // this single stop gets the case's name as its label.
        json loading{{"type", "loading"}, {"address", std::string("Gate, ") + c.name + ", BG"}};
        if (!c.at.is_null())
            loading["dateTime"] = c.at;
        trip(c.name, "active", json::array({loading}), {}, {}, {}, c.createdAt);
        if (c.inMarch)
            expected << QString::fromUtf8(c.name);
    }
    expected.sort();

    auto client = testing::newBackendClient();
    seed.signInMember(*client, a.companyId, u"stats-reader"_qs);
    TransportStatisticsReader reader(*client, testing::systemClock());
    const auto request = [&](const char* procedure, std::optional<int> limit = std::nullopt) {
        return TransportStatisticsRequest{QString::fromLatin1(procedure), a.companyId,
            *Instant::parseIso(QString::fromLatin1(kMarchStart)), *Instant::parseIso(QString::fromLatin1(kMarchEnd)),
            {}, {}, limit};
    };
    QStringList held;
    // The limit of 100 is well above the number of cases, so no route is cut off and a missing
    // name means the period left it out.
    for (const auto& row : testing::runTask(reader.call(request("dashboard_operational_top_routes", 100))))
        held << QString::fromStdString(row["route_label"].get<std::string>());
    // Each route holds one work order, so their count gives no order to rely on; both lists are
    // sorted before they are compared.
    held.sort();
    EXPECT_EQ(held, expected);
    const TransportTripOverview overview =
        tripOverviewFromRows(testing::runTask(reader.call(request("dashboard_operational_trip_overview"))));
    // Eight cases lie in March. The overview must agree with the routes about the same period, and
    // as all were saved as active, both figures are equal.
    EXPECT_EQ(overview.totalTrips, expected.size());
    EXPECT_EQ(overview.activeTrips, expected.size());
}

TEST_F(TransportStatisticsTest, FleetFiguresMeetTrucksByPlateKeyAndFollowTheFilters)
{
    const QString first = truck(u"СВ 1234 АВ"_qs); // Cyrillic look-alikes give the key CB1234AB
    const QString second = truck(u"PB5678KM"_qs);
    truck(u"TR-0001"_qs, "trailer");
    const QString customer = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Acme') "
                                         "returning id::text"_qs,
                                         json::array({a.companyId.toStdString()}));
    const json loadingSofia = json::array({stop("loading", "2025-03-05T08:00:00", "Street 1, Sofia, BG"),
                                           stop("unloading", "2025-03-06T08:00:00", "Dock 2, Plovdiv, BG")});
    trip("F-1", "completed", loadingSofia, pricing("EUR", {{"client_price", 1000.0}}), u"CB1234AB"_qs, 120500.0);
    trip("F-2", "active", loadingSofia, pricing("USD", {{"pricingType", "rateBased"}, {"ratePrice", 1100.0}}),
         u"CB1234AB"_qs, 1000.0, "2025-03-10T10:00:00Z", customer);
    trip("F-3", "active",
         json::array({stop("loading", "2025-03-07T08:00:00", "Hall, Varna, BG"),
                      stop("unloading", "2025-03-08T08:00:00", "Yard, Ruse, BG")}),
         pricing("", {{"pricingType", "kilometerBased"}, {"totalKilometers", 100.0}, {"pricePerKilometer", 1.5}}),
         u"PB5678KM"_qs, 500.0);
    // Cancelled, with a price and distance large enough to show in any total that wrongly took it
    // in. It also shares the Sofia to Plovdiv route, which would then count three.
    trip("F-4", "cancelled", loadingSofia, pricing("EUR", {{"client_price", 9999.0}}), u"PB5678KM"_qs, 99000.0);
    // The prices above are stored in their own currencies; changing the company's currency after
    // them shows that revenue is converted when it is read.
    seed.exec(u"update public.companies set currency = 'BGN' where id = $1"_qs, json::array({a.companyId.toStdString()}));

    const json fleet = call(a, "dashboard_fleet_overview");
    ASSERT_EQ(fleet.size(), 1u) << fleet.dump();
    EXPECT_EQ(fleet[0]["truck_count"], 2) << "the trailer is no truck";
    EXPECT_EQ(fleet[0]["active_truck_count"], 2);
    // 120500 + 1000 + 500 metres make 122 km.
    EXPECT_DOUBLE_EQ(fleet[0]["total_distance_km"].get<double>(), 122.0) << "the cancelled one is left out";

    const json onlySecond = call(a, "dashboard_fleet_overview", {{"p_truck_ids", json::array({second.toStdString()})}});
    EXPECT_EQ(onlySecond[0]["truck_count"], 1);
    EXPECT_DOUBLE_EQ(onlySecond[0]["total_distance_km"].get<double>(), 0.5);

    const json use = call(a, "dashboard_operational_fleet_utilization", {{"p_limit", 5}});
    ASSERT_EQ(use.size(), 2u) << use.dump();
    // The row shows the plate as it was entered, in Cyrillic, not the Latin key the work orders
    // were matched by.
    EXPECT_EQ(use[0]["truck_plate"], "СВ 1234 АВ");
    EXPECT_EQ(use[0]["trip_count"], 2);
    // 1000 EUR and 1100 USD (1000 EUR) in leva; 150 EUR by kilometres (no currency: euros).
    EXPECT_NEAR(use[0]["total_revenue"].get<double>(), 2000 * 1.95583, 1e-6);
    EXPECT_EQ(use[1]["truck_plate"], "PB5678KM");
    EXPECT_NEAR(use[1]["total_revenue"].get<double>(), 150 * 1.95583, 1e-6);
    EXPECT_EQ(call(a, "dashboard_operational_fleet_utilization", {{"p_limit", 1}}).size(), 1u);

    const json byCustomer = call(a, "dashboard_operational_fleet_utilization",
                                 {{"p_customer_ids", json::array({customer.toStdString()})}});
    // Only F-2 names the customer, so the first truck remains with one work order and the second
    // drops out.
    ASSERT_EQ(byCustomer.size(), 1u);
    EXPECT_EQ(byCustomer[0]["trip_count"], 1);

    const json routes = call(a, "dashboard_operational_top_routes", {{"p_limit", 5}});
    ASSERT_EQ(routes.size(), 2u) << routes.dump();
    EXPECT_EQ(routes[0]["route_label"], "Sofia → Plovdiv");
    EXPECT_EQ(routes[0]["trip_count"], 2);
    EXPECT_EQ(routes[1]["route_label"], "Varna → Ruse");
    (void)first;
}

TEST_F(TransportStatisticsTest, AnotherCompanyIsRefusedByEveryProcedure)
{
    for (const char* procedure : {"dashboard_operational_trip_overview", "dashboard_fleet_overview",
                                  "dashboard_operational_top_routes", "dashboard_operational_fleet_utilization"}) {
        SCOPED_TRACE(procedure);
        // 42501 is PostgreSQL's code for insufficient privilege.
        EXPECT_EQ(call(b, procedure, json::object(), a.companyId)["code"], "42501");
        // A null company is refused too, rather than taken as no filter. The call after it is the
        // control: the same member gets rows for their own company, so the refusals come from the
        // id.
        EXPECT_EQ(call(a, procedure, {{"p_company_id", nullptr}})["code"], "42501");
        EXPECT_TRUE(call(a, procedure).is_array());
    }
}

TEST_F(TransportStatisticsTest, TheServersFixedRatesAreTheApplications)
{
    const json rows = seed.rows(u"select code, per_euro from app.fixed_euro_rates() order by code"_qs);
    std::map<QString, double> server;
    // The rate may arrive as a JSON string or as a number, so both are read into a double.
    for (const auto& row : rows)
        server[QString::fromStdString(row["code"].get<std::string>())] =
            row["per_euro"].is_string() ? std::stod(row["per_euro"].get<std::string>()) : row["per_euro"].get<double>();
    std::map<QString, double> application;
    for (auto it = fixedEuroRates().cbegin(); it != fixedEuroRates().cend(); ++it)
        application[it.key()] = it.value();
    // The maps are compared exactly, so a currency missing on either side fails as well as a
    // differing rate.
    EXPECT_EQ(server, application);
    // And the server converts as the application does.
    for (const auto& [code, rate] : application) {
        const double converted = std::stod(seed.value(u"select app.convert_at_fixed_rates(100, $1, 'BGN')::text"_qs,
                                                      json::array({code.toStdString()}))->toStdString());
        // A tolerance is needed here, since the two sides do their arithmetic separately and may
        // round differently.
        EXPECT_NEAR(converted, convertCurrency(code, u"BGN", 100), 1e-6) << code.toStdString();
    }
}

TEST_F(TransportStatisticsTest, FinanceLoadingDayIsTheSofiaDayOfTheFirstLoadingStop)
{
    struct Case {
        const char* number;
        json stops;
        json expectedDay; // null: none
    };
    // D-2 takes the first loading in the list, not the earliest one. D-3's 23:30Z is 01:30 the
    // next day in Sofia. Without a readable loading time the day is null: unlike the statistics,
    // there is no fall back to the creation day, which is 10 March for all of these.
    const std::vector<Case> cases = {
        {"D-1", json::array({stop("loading", "2025-03-01T08:00:00", "A")}), "2025-03-01"},
        {"D-2", json::array({stop("unloading", "2025-02-01T08:00:00", "A"), stop("loading", "2025-03-04T08:00:00", "A"),
                             stop("loading", "2025-03-02T08:00:00", "A")}),
         "2025-03-04"},
        {"D-3", json::array({stop("loading", "2025-03-01T23:30:00Z", "A")}), "2025-03-02"},
        {"D-4", json::array({stop("loading", "2025-03-01", "A")}), "2025-03-01"},
        {"D-5", json::array({stop("unloading", "2025-03-01T08:00:00", "A")}), nullptr},
        {"D-6", json::array({stop("loading", "soon", "A")}), nullptr},
        {"D-7", json::array({stop("loading", "2025-13-45T08:00:00", "A")}), nullptr},
        {"D-8", json::array(), nullptr},
    };
    for (const auto& c : cases)
        trip(c.number, "active", c.stops);

    const auto answer = a.client->get("/rest/v1/trips_finance_order_status?select=trip_number,finance_loading_day,"
                                      "pricing_configuration,truck_plate_number,activities&order=trip_number.asc");
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    const json rows = answer.json();
    // Checked before the loop, which pairs rows with cases by index; that works because the cases
    // are listed in the order of their numbers, as the query sorts them.
    ASSERT_EQ(rows.size(), cases.size()) << rows.dump();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows[i]["finance_loading_day"], cases[i].expectedDay) << cases[i].number;

    const auto window = a.client->get("/rest/v1/trips_finance_order_status?select=trip_number"
                                      "&finance_loading_day=gte.2025-03-02&finance_loading_day=lt.2025-03-05"
                                      "&order=trip_number.asc");
    // The window includes its first day and excludes its last: D-3 on 2 March and D-2 on 4 March
    // match, D-1 and D-4 on 1 March do not, and a null day matches no comparison.
    EXPECT_EQ(window.json(), json::parse(R"([{"trip_number":"D-2"},{"trip_number":"D-3"}])"));
    EXPECT_EQ(b.client->get("/rest/v1/trips_finance_order_status?select=id").json(), json::array());
    // 201 is the answer to a created row, so the relation must not accept an insert.
    EXPECT_NE(a.client->post("/rest/v1/trips_finance_order_status", {{"trip_number", "X"}}).status, 201);
}

} // namespace
} // namespace quorvane
