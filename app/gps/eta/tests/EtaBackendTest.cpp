// Predicted arrivals on the real local backend: the server function refresh-predictive-eta and
// the eta-monitor job with the truck's position from the RangeGPS fake and its route from the
// PTV and TomTom fakes, as users of two companies; the late alerts and the members' notifications
// they raise; and the application's repository over them.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/enums/EnumSupport.h"
#include "core/backend/BackendHttpChain.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "gps/eta/EtaPredictionRepository.h"
#include "testing/ManualClock.h"
#include "harness/BackendHarness.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "gps/tests/GpsBackendCalls.h"
#include "gps/tests/GpsTwoCompanies.h"
#include "gps/tests/SealedGmailSeed.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using testing::refusal;

// The fakes answer on the test's event loop; the backend reaches them from its process.
struct EtaWorld {
    testing::FakeHttpServer server;
    testing::RangeGpsFake range{server};
    testing::AdvanceGpsFake advance{server};
    testing::PtvRoutingFake ptv{server};
    testing::TomTomRoutingFake tomTom{server};
    testing::GoogleOAuthFake google{server};

    EtaWorld()
    {
        qputenv("QUORVANE_PTV_API_KEY", testing::PtvRoutingFake::kKey);
        qputenv("QUORVANE_TOMTOM_API_KEY", testing::TomTomRoutingFake::kKey);
        qputenv("GMAIL_DESKTOP_CLIENT_ID", testing::GoogleOAuthFake::kClientId);
        qputenv("GMAIL_DESKTOP_CLIENT_SECRET", testing::GoogleOAuthFake::kClientSecret);
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {u"--range-gps-host"_s, range.host().toString(), u"--advance-gps-host"_s,
            advance.host().toString(), u"--ptv-host"_s, ptv.host().toString(),
            u"--tomtom-host"_s, tomTom.host().toString(), u"--gps-relay-timeout-ms"_s, u"3000"_s,
            u"--eta-monitor-interval-s"_s, u"0"_s, u"--google-host"_s,
            server.baseUrl().toString() + QString::fromLatin1(testing::GoogleOAuthFake::kPrefix), u"--gmail-timeout-ms"_s, u"3000"_s};
        backend::testing::BackendHarness::shared(options);
    }
};

EtaWorld& world()
{
    // Kept to the process's end: the fake server must outlive every test.
    static EtaWorld* instance = new EtaWorld;
    return *instance;
}

struct Answer {
    int status = 0;
    Json body;
};

Answer refresh(BackendClient& client, Json body)
{
    try {
        const FunctionResponse response =
            testing::runTask(client.functions().invoke(u"refresh-predictive-eta"_s, std::move(body)), 30s);
        return {response.status, response.data};
    } catch (const FunctionException& refused) {
        return {refused.httpStatus(), refused.body()};
    }
}

// Sofia, where the fake's vehicle 1001 stands, and stops around it.
const Json kPlovdiv{{"lat", 42.1354}, {"lng", 24.7453}};

// The fakes first: the shared backend starts on their hosts.
struct EtaWorldFirst {
    EtaWorld& fakes = world();
};

// The two companies (GpsTwoCompanies), A with a RangeGPS login and its vehicle 1001 linked to a
// truck, B with a truck.
struct EtaCompanies : EtaWorldFirst, testing::GpsTwoCompanies {
    QString truckA = truck(companyA, u"CA1234AB"_s);
    QString truckB = truck(companyB, u"CB1111BB"_s);

    EtaCompanies() : GpsTwoCompanies(u"Eta"_s, u"eta"_s)
    {
        setClock("2025-03-04T08:00:00Z");
        const FunctionResponse login = testing::runTask(owner->functions().invoke(u"manage-geofence-account"_s,
                                                            Json{{"action", "upsert"}, {"provider", "range_gps"},
                                                                {"label", "Range"}, {"username", testing::RangeGpsFake::kUser},
                                                                {"is_active", true}, {"password", testing::RangeGpsFake::kPassword}}),
            20s);
        const std::string loginId = login.data["account"]["id"].get<std::string>();
        EXPECT_EQ(refusal(owner->from(u"gps_truck_provider_links"_s)
                              .insert(Json{{"truck_id", truckA.toStdString()}, {"provider_account_id", loginId},
                                  {"provider_vehicle_id", "1001"}, {"provider_vehicle_name", "CA1234AB"}, {"is_active", true}})),
            QString());
    }
    // Every eta-monitor pass reads the whole database and the fake's one vehicle 1001: a work order
    // left monitored here would be refreshed in the next test's passes, count among its targets and
    // take the positions queued for that test's truck.
    ~EtaCompanies()
    {
        seed.exec(u"update public.trips set status = 'completed' where company_id in ($1, $2) and status in ('active', 'in_progress')"_s,
            Json::array({companyA.toStdString(), companyB.toStdString()}));
        seed.hooks().resetClock();
    }

    void setClock(const char* instant)
    {
        ASSERT_EQ(seed.hooks().service().post("/_standin/clock", Json{{"now", instant}}).status, 200);
    }
    // A work order of `company` on `truck`: a loading in Sofia (done) and an unloading.
    QString trip(const QString& company, const QString& truck, Json unloading, Json settings = nullptr,
        const char* number = "WO-1")
    {
        const Json loading{{"type", "loading"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}, {"isCompleted", true}};
        unloading["type"] = "unloading";
        unloading["address"] = "Plovdiv";
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, status, activities, "
                           u"predictive_eta_settings) values ($1, $2, $3, 'active', $4::jsonb, $5::jsonb) returning id::text"_s,
            Json::array({company.toStdString(), number, truck.toStdString(), Json::array({loading, unloading}).dump(),
                settings.is_null() ? Json(nullptr) : Json(settings.dump())}));
    }
    Json body(const QString& trip, const QString& truck, int index = 1)
    {
        return Json{{"runReason", "on_demand"}, {"tripId", trip.toStdString()}, {"truckId", truck.toStdString()},
            {"targetActivityIndex", index}};
    }
    // The service role's rows, their details objects read.
    Json rowsWithDetails(const QString& sql, const QString& trip)
    {
        Json rows = seed.rows(sql, Json::array({trip.toStdString()}));
        for (Json& row : rows)
            for (const char* key : {"details", "remaining_route"})
                if (row.contains(key) && row[key].is_string())
                    row[key] = Json::parse(row[key].get<std::string>());
        return rows;
    }
    Json prediction(const QString& trip)
    {
        return rowsWithDetails(u"select status, confidence, margin_seconds, route_distance_meters, projected_break_seconds, details, "
                         u"remaining_route, to_char(expires_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS') as expires "
                         u"from public.gps_eta_predictions where trip_id = $1"_s,
            trip);
    }
};

Json withPlovdiv(const Json& extra)
{
    Json stop = kPlovdiv;
    if (extra.is_object())
        stop.update(extra);
    return stop;
}

// The ETA monitor's report, through the job hook while the event loop (and so the fakes) keeps
// running.
Json runEtaMonitor()
{
    return testing::runBackendJob(u"eta-monitor"_s);
}

TEST(EtaBackend, RefreshAnswersEveryCallerAndWritesOnePredictionReadOnlyToItsCompany)
{
    EtaCompanies c;
    const QString tripA = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T14:00:00"}, {"timeZone", "Europe/Sofia"}})));
    const QString tripB = c.trip(c.companyB, c.truckB, withPlovdiv(Json::object()), nullptr, "WO-B");

    Json otherReason = c.body(tripA, c.truckA);
    otherReason["runReason"] = "cron";
    struct Case {
        const char* name;
        BackendClient* client;
        Json body;
        int status;
    };
    const Case refused[] = {
        {"another company's work order", c.ownerB.get(), c.body(tripA, c.truckA), 404},
        {"a truck not on the work order", c.owner.get(), c.body(tripA, c.truckB), 404},
        {"a missing work order", c.owner.get(), c.body(u"a0000000-0000-4000-8000-000000000000"_s, c.truckA), 404},
        {"a driver", c.driver.get(), c.body(tripA, c.truckA), 403},
        {"no trip id", c.owner.get(), Json{{"truckId", c.truckA.toStdString()}, {"targetActivityIndex", 1}}, 400},
        {"a negative index", c.owner.get(), c.body(tripA, c.truckA, -1), 400},
        {"another run reason", c.owner.get(), otherReason, 400},
    };
    for (const Case& item : refused)
        EXPECT_EQ(refresh(*item.client, item.body).status, item.status) << item.name;
    EXPECT_TRUE(c.prediction(tripA).empty()) << "a refused call computes nothing";

    const Answer first = refresh(*c.member, c.body(tripA, c.truckA));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["ok"], true);
    EXPECT_EQ(first.body["stats"]["predictionsUpdated"], 1);
    const Json rows = c.prediction(tripA);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], "on_time") << rows.dump();
    // The fake's driver reports counters; the route came from PTV (the company's default).
    EXPECT_EQ(rows[0]["confidence"], "tacho_counter_estimated");
    EXPECT_EQ(rows[0]["details"]["routeSource"], "ptv");
    EXPECT_EQ(rows[0]["details"]["targetTimeZone"], "Europe/Sofia");
    EXPECT_EQ(rows[0]["details"]["timezoneFallbackUsed"], false);
    EXPECT_EQ(rows[0]["details"]["marginBasis"], "deadline");
    EXPECT_GT(std::stoll(rows[0]["route_distance_meters"].get<std::string>()), 120000);
    EXPECT_EQ(rows[0]["expires"], "2025-03-04T08:10:00") << "valid for 10 minutes";

    // Within 300 s the stored prediction is kept; after them it is computed again.
    c.setClock("2025-03-04T08:04:59Z");
    const Answer again = refresh(*c.owner, c.body(tripA, c.truckA));
    EXPECT_EQ(again.body["stats"]["predictionsUpdated"], 0) << again.body.dump();
    EXPECT_EQ(again.body["stats"]["skippedReasons"]["reused_cached_prediction"], 1);
    c.setClock("2025-03-04T08:05:01Z");
    EXPECT_EQ(refresh(*c.owner, c.body(tripA, c.truckA)).body["stats"]["predictionsUpdated"], 1);

    // Office members read their company's rows; a driver and another company read none; nobody writes.
    const auto read = [&](BackendClient& client) {
        return testing::runTask(client.from(u"gps_eta_predictions"_s).select(u"*"_s).execute(), 20s).size();
    };
    EXPECT_EQ(read(*c.member), 1u);
    EXPECT_EQ(read(*c.driver), 0u);
    EXPECT_EQ(read(*c.ownerB), 0u);
    EXPECT_EQ(refusal(c.owner->from(u"gps_eta_predictions"_s)
                          .insert(Json{{"company_id", c.companyA.toStdString()}, {"trip_id", tripA.toStdString()},
                              {"truck_id", c.truckA.toStdString()}, {"target_activity_index", 0}, {"status", "late"},
                              {"confidence", "traffic_only"}, {"computed_at", "2025-03-04T08:00:00Z"},
                              {"expires_at", "2025-03-04T08:10:00Z"}})),
        u"42501"_s);
    EXPECT_EQ(refusal(c.owner->from(u"gps_eta_late_alerts"_s).update(Json{{"status", "resolved"}}).eq(u"trip_id"_s, tripA)),
        u"42501"_s);
}

// A truck linked through another provider than RangeGPS is placed from that login's positions.
TEST(EtaBackend, ATruckOfAnAdvanceGpsLoginIsPlacedFromItsVehicleList)
{
    EtaCompanies c;
    const FunctionResponse login = testing::runTask(c.owner->functions().invoke(u"manage-geofence-account"_s,
                                                        Json{{"action", "upsert"}, {"provider", "advance_gps"}, {"label", "Advance"},
                                                            {"username", testing::AdvanceGpsFake::kUser},
                                                            {"password", testing::AdvanceGpsFake::kPassword}, {"is_active", true}}),
        20s);
    const QString truck = c.truck(c.companyA, u"CA1111AA"_s);
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s)
                          .insert(Json{{"truck_id", truck.toStdString()}, {"provider_account_id", login.data["account"]["id"]},
                              {"provider_vehicle_id", "V-1"}, {"is_active", true}})),
        QString());
    const QString trip = c.trip(c.companyA, truck, withPlovdiv(Json::object({{"dateTime", "2025-03-04T14:00:00"},
                                                                  {"timeZone", "Europe/Sofia"}})));

    c.fakes.advance.setVehicleReport(u"V-1"_s, 42.6977, 23.3219, QDateTime::fromString(u"2025-03-04T07:59:00Z"_s, Qt::ISODate).toSecsSinceEpoch());
    const Answer answer = refresh(*c.owner, c.body(trip, truck));
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["stats"]["predictionsUpdated"], 1) << answer.body.dump();
    const Json rows = c.prediction(trip);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], "on_time") << rows.dump();
    EXPECT_EQ(rows[0]["details"]["routeSource"], "ptv");
    EXPECT_GT(std::stoll(rows[0]["route_distance_meters"].get<std::string>()), 120000) << "from Sofia, where V-1 reported";
}

TEST(EtaBackend, StatusFollowsTheMarginInTheStopsZoneAndTheCompanysRoutingProvider)
{
    EtaCompanies c;
    // About 133 km at the fakes' 80 km/h: arrival near 09:40 UTC.
    struct Case {
        const char* name;
        Json stop;
        const char* provider;
        const char* status;
        const char* routeSource;
    };
    const Case cases[] = {
        {"four hours of reserve (12:00 UTC)", Json::object({{"dateTime", "2025-03-04T14:00:00"}, {"timeZone", "Europe/Sofia"}}), "ptv",
            "on_time", "ptv"},
        {"twenty minutes of reserve (10:00 UTC)", Json::object({{"dateTime", "2025-03-04T12:00:00"}, {"timeZone", "Europe/Sofia"}}),
            "tomtom", "at_risk", "tomtom"},
        {"a deadline written in UTC already passed", Json::object({{"dateTime", "2025-03-04T08:30:00Z"}}), "ptv", "late", "ptv"},
        // As the application stores a stop: its zone under "time_zone" (10:00 in London is 10:00 UTC;
        // on the clock of the stop's place it would be 08:00 UTC, late).
        {"the stop's own zone as the application stores it", Json::object({{"dateTime", "2025-03-04T10:00:00"}, {"time_zone", "Europe/London"}}),
            "ptv", "at_risk", "ptv"},
        {"no time at the stop", Json::object(), "hybrid", "no_deadline", "ptv"},
    };
    int n = 0;
    for (const Case& item : cases) {
        c.seed.exec(u"insert into public.company_settings (company_id, routing_provider) values ($1, $2) "
                    u"on conflict (company_id) do update set routing_provider = excluded.routing_provider"_s,
            Json::array({c.companyA.toStdString(), item.provider}));
        const QString trip = c.trip(c.companyA, c.truckA, withPlovdiv(item.stop), nullptr, ("WO-S" + std::to_string(++n)).c_str());
        ASSERT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200) << item.name;
        const Json rows = c.prediction(trip);
        ASSERT_EQ(rows.size(), 1u) << item.name;
        EXPECT_EQ(rows[0]["status"], item.status) << item.name << rows.dump();
        EXPECT_EQ(rows[0]["details"]["routeSource"], item.routeSource) << item.name;
    }

    // The routing provider failing: the rest of the planned route at 70 km/h; a stop without a
    // zone takes the one of its place, marked as estimated.
    c.fakes.ptv.queue({testing::RoutingFakeFailure::serverError});
    const QString planned = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T14:00:00"}})), nullptr, "WO-P");
    c.seed.exec(u"update public.company_settings set routing_provider = 'ptv' where company_id = $1"_s,
        Json::array({c.companyA.toStdString()}));
    ASSERT_EQ(refresh(*c.owner, c.body(planned, c.truckA)).status, 200);
    const Json rows = c.prediction(planned);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["details"]["routeSource"], "straight_line") << rows.dump();
    EXPECT_EQ(rows[0]["details"]["targetTimeZone"], "Europe/Sofia");
    EXPECT_EQ(rows[0]["details"]["timezoneFallbackUsed"], true);

    // A stop's own zone, as the editor stores it (and as older records may carry it), wins over
    // the one its place would give.
    int z = 0;
    for (const char* key : {"time_zone", "timeZone"}) {
        const QString zoned = c.trip(c.companyA, c.truckA,
            withPlovdiv(Json::object({{"dateTime", "2025-03-04T14:00:00"}, {key, "Europe/London"}})), nullptr, ("WO-Z" + std::to_string(++z)).c_str());
        ASSERT_EQ(refresh(*c.owner, c.body(zoned, c.truckA)).status, 200) << key;
        const Json found = c.prediction(zoned);
        ASSERT_EQ(found.size(), 1u) << key;
        EXPECT_EQ(found[0]["details"]["targetTimeZone"], "Europe/London") << key << found.dump();
        EXPECT_EQ(found[0]["details"]["timezoneFallbackUsed"], false) << key;
    }
}

// The driver's counters RangeGPS reports with the truck's position, as the prediction shows them:
// today's driving exactly, the time since the break by the break it adds on the 100 minutes to
// Plovdiv (above 170 minutes one is due). A counter is minutes or "h:mm" on the driver, else in its
// "tachoCounters", under the first spelling that reads; the first driver with one gives them; a
// figure past 99,999 minutes or 1,000 hours is no counter.
TEST(EtaBackend, TheDriversCountersComeFromTheFirstDriverWithOneThatReads)
{
    EtaCompanies c;
    const struct {
        const char* name;
        const char* drivers;
        // None: no counters, the prediction on traffic only.
        std::optional<qint64> dailySeconds;
        int breaks;
        qint64 dailyRestSeconds;
    } cases[] = {
        {"minutes on the driver", R"([{"driveFromBreak":250,"dailyDrive":300}])", 18000, 1, 0},
        {"h:mm under the second spellings", R"([{"drivingTimeFromBreak":" 4:20 ","dailyDrivingTime":"5:15"}])", 18900, 1, 0},
        {"a fraction of a minute cut", R"([{"dailyDrive":61.9}])", 3660, 0, 0},
        {"in the tacho counters", R"([{"tachoCounters":{"driveFromBreak":"4:10","dailyDrive":"1:01"}}])", 3660, 1, 0},
        {"on the driver before the tacho counters",
            R"([{"dailyDrive":100,"driveFromBreak":"0:10","tachoCounters":{"dailyDrive":200,"driveFromBreak":260}}])", 6000, 0, 0},
        {"the first spelling before the second",
            R"([{"dailyDrive":120,"dailyDrivingTime":240,"drivingTimeFromBreak":"4:20","driveFromBreak":"0:10"}])", 7200, 1, 0},
        {"the second driver when the first has neither counter", R"([{"firstName":"Ivan","weeklyDrive":300},{"dailyDrive":90}])",
            5400, 0, 0},
        {"a driver that is not an object passed over", R"(["D-1",{"driveFromBreak":"4:30"}])", 0, 1, 0},
        {"a driver with mistyped fields keeps its counters",
            R"([{"id":{"n":1},"firstName":true,"cardinslot":"yes","worktype":7,"dailyDrive":45}])", 2700, 0, 0},
        {"99,999 minutes and 1,000 hours still counters", R"([{"driveFromBreak":"1000:00","dailyDrive":99999.5}])", 5999940, 0,
            11 * 3600},
        {"100,000 minutes no counter: the next driver's", R"([{"dailyDrive":100000},{"dailyDrive":30}])", 1800, 0, 0},
        {"past 1,000 hours no counter", R"([{"driveFromBreak":"1001:00"}])", std::nullopt, 0, 0},
        {"an absurd first spelling gives way to the second", R"([{"dailyDrive":250000,"dailyDrivingTime":"2:00"}])", 7200, 0, 0},
        {"nothing that reads as minutes",
            R"([{"dailyDrive":"abc","driveFromBreak":-5,"drivingTimeFromBreak":"4:60","tachoCounters":null,"weeklyDrive":100}])",
            std::nullopt, 0, 0},
        {"drivers that are not an array", R"({"dailyDrive":100})", std::nullopt, 0, 0},
    };
    const qint64 readAt = QDateTime::fromString(u"2025-03-04T07:59:50Z"_s, Qt::ISODate).toSecsSinceEpoch();
    int n = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Json answer = Json::parse(testing::RangeGpsFake::positionsAnswer({{u"1001"_s, 42.6977, 23.3219, readAt}}).body.toStdString());
        answer["positionList"][0]["drivers"] = Json::parse(item.drivers);
        c.fakes.range.queuePositions({testing::HttpAnswer::json(answer)});
        const QString trip = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object()), nullptr, ("WO-C" + std::to_string(++n)).c_str());
        ASSERT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200);
        const Json rows = c.prediction(trip);
        ASSERT_EQ(rows.size(), 1u);
        const Json& details = rows[0]["details"];
        EXPECT_EQ(rows[0]["confidence"], std::string(item.dailySeconds ? "tacho_counter_estimated" : "traffic_only")) << rows.dump();
        EXPECT_EQ(details.contains("currentDailyDrivingSeconds") ? std::optional(details["currentDailyDrivingSeconds"].get<qint64>())
                                                                 : std::nullopt,
            item.dailySeconds);
        EXPECT_EQ(details["breakCount"], item.breaks) << details.dump();
        EXPECT_EQ(details["dailyRestSeconds"], item.dailyRestSeconds) << details.dump();
    }
}

// A work order of company A routed by PTV, its planned leg from Sofia to Plovdiv on the loading stop.
QString followedWorkOrder(EtaCompanies& c)
{
    c.seed.exec(u"insert into public.company_settings (company_id, routing_provider) values ($1, 'ptv') "
                u"on conflict (company_id) do update set routing_provider = excluded.routing_provider"_s,
        Json::array({c.companyA.toStdString()}));
    const QString trip = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T14:00:00"},
                                                                     {"timeZone", "Europe/Sofia"}})),
        nullptr, "WO-R");
    c.seed.exec(u"update public.trips set activities = jsonb_set(activities, '{0,routePointsToNext}', "
                u"'[[42.6977, 23.3219], [42.42, 24.03], [42.1354, 24.7453]]'::jsonb) where id = $1"_s,
        Json::array({trip.toStdString()}));
    return trip;
}

// The clock moved on by `step` seconds, and the truck's next position, read 10 s before, at the
// fake.
void moveTruck(EtaCompanies& c, qint64& at, qint64 step, double lat, double lng)
{
    at += step;
    c.setClock(QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate).toUtf8().constData());
    c.fakes.range.queuePositions({testing::RangeGpsFake::positionsAnswer({{u"1001"_s, lat, lng, at - 10}})});
}

// The reroute a confirming sample starts runs beside the samples ("rerouting" meanwhile): the
// status `read` gives once the reroute's answer was taken over, asked again until then.
std::string afterRerouting(const std::function<std::string()>& read)
{
    QDeadlineTimer deadline(10000);
    std::string status = read();
    while (status == "rerouting" && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = read();
    }
    return status;
}

// Whether `seen` is what a sample that wants `wanted` may store: the third sample off the leg asks
// the reroute, which computes on a thread of its own, so it stores "rerouting" or, when the
// computation ended before the answer was made (two busy cores), already "reroute_failed".
bool storedAsWanted(const std::string& seen, const std::string& wanted)
{
    return seen == wanted || (wanted == "rerouting" && seen == "reroute_failed");
}

// While the stored prediction is kept (300 s), each pass still follows the truck's live route:
// positions a minute apart off the leg confirm the deviation at the third, with the prediction
// itself left as it was computed.
TEST(EtaBackend, TheLiveRouteIsFollowedAtEveryPassWhileThePredictionIsKept)
{
    EtaCompanies c;
    const QString trip = followedWorkOrder(c);
    qint64 at = QDateTime::fromString(u"2025-03-04T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    const auto sample = [&](qint64 step, double lat, double lng) {
        moveTruck(c, at, step, lat, lng);
        const Answer answer = refresh(*c.owner, c.body(trip, c.truckA));
        EXPECT_EQ(answer.status, 200);
        const Json rows = c.prediction(trip);
        return std::pair(answer.body["stats"], rows.size() == 1 ? rows[0] : Json());
    };
    const auto [computed, first] = sample(301, 42.66, 23.41);
    EXPECT_EQ(computed["predictionsUpdated"], 1);
    EXPECT_EQ(first["details"]["liveRouteStatus"], "following_planned_route");
    for (const auto& [lat, lng, status] : {std::tuple{42.70, 23.45, "maybe_off_route"}, std::tuple{42.69, 23.48, "maybe_off_route"},
             std::tuple{42.68, 23.51, "rerouting"}}) {
        const auto [stats, row] = sample(60, lat, lng);
        EXPECT_EQ(stats["predictionsUpdated"], 0) << "kept within 300 s";
        EXPECT_EQ(stats["skippedReasons"]["reused_cached_prediction"], 1);
        EXPECT_TRUE(storedAsWanted(row["details"]["liveRouteStatus"].get<std::string>(), status)) << status << ' ' << row.dump();
        EXPECT_EQ(row["route_distance_meters"], first["route_distance_meters"]) << "the prediction is as it was computed";
        EXPECT_EQ(row["details"]["routeSource"], first["details"]["routeSource"]);
    }
    // The fake's straight road is not believed.
    EXPECT_EQ(afterRerouting([&] { return sample(0, 42.68, 23.51).second["details"]["liveRouteStatus"].get<std::string>(); }),
        "reroute_failed");
}

// A truck a screen follows, on a work order without ETA monitoring: after the screen's one request
// every monitor pass reads its position and follows its live route, until 600 s after that
// request. The day after the other tests, so that none of their targets is still followed.
TEST(EtaBackend, AFollowedTruckWithoutMonitoringIsFollowedAtEveryMonitorPass)
{
    EtaCompanies c;
    const QString trip = followedWorkOrder(c);
    qint64 at = QDateTime::fromString(u"2025-03-05T09:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    const auto moveTo = [&](qint64 step, double lat, double lng) { moveTruck(c, at, step, lat, lng); };
    const auto stored = [&] {
        const Json rows = c.prediction(trip);
        return rows.size() == 1 ? rows[0] : Json();
    };
    moveTo(0, 42.66, 23.41);
    ASSERT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200);
    EXPECT_EQ(stored()["details"]["liveRouteStatus"], "following_planned_route");
    for (const auto& [lat, lng, status] : {std::tuple{42.70, 23.45, "maybe_off_route"}, std::tuple{42.69, 23.48, "maybe_off_route"},
             std::tuple{42.68, 23.51, "rerouting"}}) {
        moveTo(60, lat, lng);
        const Json report = runEtaMonitor();
        EXPECT_EQ(report["followed"], 1) << report.dump();
        EXPECT_EQ(report["skippedReasons"]["reused_cached_prediction"], 1) << report.dump();
        EXPECT_TRUE(storedAsWanted(stored()["details"]["liveRouteStatus"].get<std::string>(), status)) << status << ' ' << stored().dump();
    }
    EXPECT_EQ(afterRerouting([&] {
        moveTo(0, 42.68, 23.51);
        runEtaMonitor();
        return stored()["details"]["liveRouteStatus"].get<std::string>();
    }),
        "reroute_failed");
    // 600 s after the screen's request the truck is no longer followed: its position is not read.
    moveTo(421, 42.70, 23.60);
    const Json report = runEtaMonitor();
    EXPECT_EQ(report["followed"], 0) << report.dump();
    EXPECT_EQ(stored()["details"]["liveRouteStatus"], "reroute_failed");
    // The queued position is still there for the screen's next request, which follows again.
    ASSERT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200);
    moveTo(60, 42.69, 23.62);
    EXPECT_EQ(runEtaMonitor()["followed"], 1);
}

// A reroute that ends after its confirming sample is stored by the server itself: with nobody
// asking about the truck again, its prediction leaves "rerouting" for the reroute's outcome, a
// straight road refused, then a road found followed to the stop.
TEST(EtaBackend, AFinishedRerouteIsStoredWithoutAnotherSample)
{
    EtaCompanies c;
    const QString trip = followedWorkOrder(c);
    qint64 at = QDateTime::fromString(u"2025-03-04T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    const auto sample = [&](double lat, double lng) {
        moveTruck(c, at, 301, lat, lng);
        EXPECT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200);
    };
    const auto stored = [&] {
        const Json rows = c.prediction(trip);
        return rows.size() == 1 ? rows[0] : Json();
    };
    for (const auto& [lat, lng] : {std::pair{42.66, 23.41}, std::pair{42.70, 23.45}, std::pair{42.69, 23.48}})
        sample(lat, lng);
    EXPECT_EQ(stored()["details"]["liveRouteStatus"], "maybe_off_route");
    struct Case {
        const char* name;
        std::optional<LatLng> roadThrough;
        double lat;
        double lng;
        const char* settled;
        bool rerouted;
    };
    for (const Case& step : {Case{"the fake's straight road", std::nullopt, 42.68, 23.51, "reroute_failed", false},
             Case{"a road bending south", LatLng{42.45, 24.2}, 42.67, 23.54, "live_rerouted", true}}) {
        SCOPED_TRACE(step.name);
        c.fakes.ptv.setLineOnlyRoadThrough(step.roadThrough);
        // The confirming sample stores "rerouting" and asks for the road beside it.
        sample(step.lat, step.lng);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored()["details"]["liveRouteStatus"] == step.settled; }, 15000))
            << stored().dump();
        const Json row = stored();
        EXPECT_EQ(row["details"]["isLiveRerouted"], step.rerouted);
        if (step.rerouted) {
            ASSERT_TRUE(row["remaining_route"].is_array()) << row.dump();
            EXPECT_GT(row["remaining_route"].size(), 50u);
            EXPECT_NEAR(row["remaining_route"].back()[0].get<double>(), 42.1354, 0.05);
        }
    }
    c.fakes.ptv.setLineOnlyRoadThrough(std::nullopt);
}

// A truck followed off its planned leg: three positions off it confirm the deviation and the
// company's routing provider is asked for a new road from the truck; its straight answer is not
// believed and backs the route off; once the provider finds a road, the truck follows it.
TEST(EtaBackend, ATruckOffItsLegForThreeSamplesIsReroutedAndAStraightAnswerBacksOff)
{
    EtaCompanies c;
    const QString trip = followedWorkOrder(c);
    // Every sample 301 s after the last, past the stored prediction's reuse; the position read
    // 10 s before.
    qint64 at = QDateTime::fromString(u"2025-03-04T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    Json last;
    const auto sample = [&](double lat, double lng, qint64 step = 301) {
        moveTruck(c, at, step, lat, lng);
        EXPECT_EQ(refresh(*c.owner, c.body(trip, c.truckA)).status, 200);
        const Json rows = c.prediction(trip);
        last = rows.size() == 1 ? rows[0] : Json();
        return rows.size() == 1 ? rows[0]["details"] : Json();
    };
    // The same position again until the reroute's answer is taken over.
    const auto settled = [&](double lat, double lng) {
        afterRerouting([&] { return sample(lat, lng, 0)["liveRouteStatus"].get<std::string>(); });
        return last["details"];
    };
    const auto routeRequests = [&] {
        int count = 0;
        for (const QString& target : c.fakes.ptv.requestLog())
            count += target.contains(u"results=POLYLINE"_s) ? 1 : 0;
        return count;
    };
    const int before = routeRequests();
    EXPECT_EQ(sample(42.66, 23.41)["liveRouteStatus"], "following_planned_route");
    // What is left of the leg is stored for the map: the truck's place on it, then the rest.
    const Json& left = last["remaining_route"];
    ASSERT_TRUE(left.is_array() && left.size() == 3) << last.dump();
    EXPECT_NEAR(left[0][0].get<double>(), 42.66, 0.01);
    EXPECT_NEAR(left[0][1].get<double>(), 23.41, 0.02);
    EXPECT_EQ(left[1], Json::parse("[42.42, 24.03]"));
    EXPECT_EQ(left[2], Json::parse("[42.1354, 24.7453]"));
    // About 3 km north of the leg: off it, twice not yet confirmed.
    EXPECT_EQ(sample(42.70, 23.45)["liveRouteStatus"], "maybe_off_route");
    EXPECT_EQ(sample(42.69, 23.48)["liveRouteStatus"], "maybe_off_route");
    EXPECT_EQ(routeRequests(), before);
    // The third: the reroute is asked, and the sample does not wait for it; the fake's road is the
    // straight line, not believed.
    // ("rerouting", unless the reroute has already ended by the time the answer is read: the server
    // stores a finished reroute at once.)
    const std::string confirming = sample(42.68, 23.51)["liveRouteStatus"].get<std::string>();
    EXPECT_TRUE(confirming == "rerouting" || confirming == "reroute_failed") << confirming;
    const Json refused = settled(42.68, 23.51);
    EXPECT_EQ(refused["liveRouteStatus"], "reroute_failed") << refused.dump();
    EXPECT_EQ(refused["isLiveRerouted"], false);
    EXPECT_EQ(routeRequests(), before + 1);

    // The back-off (30 s) is over at the next sample, and the road found now bends south.
    c.fakes.ptv.setLineOnlyRoadThrough(LatLng{42.45, 24.2});
    const std::string bending = sample(42.67, 23.54)["liveRouteStatus"].get<std::string>();
    EXPECT_TRUE(bending == "rerouting" || bending == "live_rerouted") << bending;
    const Json rerouted = settled(42.67, 23.54);
    c.fakes.ptv.setLineOnlyRoadThrough(std::nullopt);
    EXPECT_EQ(routeRequests(), before + 2);
    EXPECT_EQ(rerouted["liveRouteStatus"], "live_rerouted") << rerouted.dump();
    EXPECT_EQ(rerouted["isLiveRerouted"], true);
    EXPECT_GT(rerouted["remainingRoutePoints"].get<int>(), 50);
    // The map draws the live reroute's rest, ending at the stop.
    ASSERT_TRUE(last["remaining_route"].is_array());
    EXPECT_EQ(last["remaining_route"].size(), rerouted["remainingRoutePoints"].get<size_t>());
    EXPECT_NEAR(last["remaining_route"].back()[0].get<double>(), 42.1354, 0.05);
    EXPECT_EQ(rerouted["routeSource"], "ptv");
}

TEST(EtaBackend, ALateMonitoredStopAlertsTheOfficeOnceAndResolvesWhenTheWorkOrderEnds)
{
    EtaCompanies c;
    const Json monitoring{{"enabled", true}, {"monitoredActivityTypes", Json::array({"unloading"})}};
    const QString late = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T08:30:00Z"}})), monitoring, "WO-L");
    const QString unwatched = c.trip(c.companyB, c.truckB, withPlovdiv(Json::object({{"dateTime", "2025-03-04T08:30:00Z"}})), nullptr, "WO-U");

    const Json report = runEtaMonitor();
    EXPECT_EQ(report["targets"], 1) << report.dump() << " only work orders with their monitoring on";
    EXPECT_EQ(report["alertsRaised"], 1) << report.dump();
    const auto alerts = [&](const char* status) {
        return c.seed.value(u"select count(*) from public.gps_eta_late_alerts where trip_id = $1 and status = $2"_s,
            Json::array({late.toStdString(), status}))->toInt();
    };
    EXPECT_EQ(alerts("active"), 1);
    const Json alert =
        c.rowsWithDetails(u"select notification_count, details from public.gps_eta_late_alerts where trip_id = $1"_s, late);
    EXPECT_EQ(alert[0]["details"], Json({{"tripNumber", "WO-L"}, {"truckPlate", "CA1234AB"}, {"targetTimeZone", "Europe/Sofia"}}));
    // One item per office member, none for the driver.
    const auto items = [&](const QString& user) {
        return c.seed.value(u"select count(*) from public.notifications where recipient_user_id = $1 and "
                            u"kind = 'predictive_eta_late' and cleared_at is null"_s,
            Json::array({user.toStdString()}))->toInt();
    };
    EXPECT_EQ(items(c.ownerId), 1);
    EXPECT_EQ(items(c.memberId), 1);
    EXPECT_EQ(items(c.driverId), 0);
    EXPECT_EQ(items(c.ownerBId), 0);
    // The members read the alert; another company does not.
    EXPECT_EQ(testing::runTask(c.member->from(u"gps_eta_late_alerts"_s).select(u"id,status"_s).execute(), 20s).size(), 1u);
    EXPECT_EQ(testing::runTask(c.ownerB->from(u"gps_eta_late_alerts"_s).select(u"id"_s).execute(), 20s).size(), 0u);

    // Ten minutes on, still late: the same alert, not notified again yet.
    c.setClock("2025-03-04T08:10:00Z");
    EXPECT_EQ(runEtaMonitor()["alertsRaised"], 0);
    EXPECT_EQ(c.seed.value(u"select notification_count from public.gps_eta_late_alerts where trip_id = $1"_s,
                  Json::array({late.toStdString()})),
        u"1"_s);

    // The work order completed: the alert is resolved and the members' items cleared.
    c.seed.exec(u"update public.trips set status = 'completed' where id = $1"_s, Json::array({late.toStdString()}));
    EXPECT_EQ(runEtaMonitor()["alertsResolved"], 1);
    EXPECT_EQ(alerts("active"), 0);
    EXPECT_EQ(alerts("resolved"), 1);
    EXPECT_EQ(items(c.ownerId), 0);
    EXPECT_TRUE(c.prediction(unwatched).empty());
}

// A late stop whose work order asks for e-mail alerts: the recipients are mailed once from the
// chosen member's Gmail when the alert is raised, not again while it is only repeated.
TEST(EtaBackend, ALateStopIsMailedFromTheChosenMembersGmailWhenTheWorkOrderAsks)
{
    EtaCompanies c;
    testing::connectSealedGmail(c.seed, *c.owner, c.ownerId, c.companyA, c.fakes.google, u"dispatch@eta.example"_s);
    const qsizetype before = c.fakes.google.sentMessages().size();
    const Json monitoring{{"enabled", true}, {"monitoredActivityTypes", Json::array({"unloading"})}, {"emailNotification", true},
        {"emailSenderUserId", c.ownerId.toStdString()},
        {"notifyEmails", Json::array({"ops@example.com", " OPS@example.com ", "not an address", "client@example.com"})}};
    c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T08:30:00Z"}})), monitoring, "WO-M");

    const Json report = runEtaMonitor();
    EXPECT_EQ(report["alertsRaised"], 1) << report.dump();
    EXPECT_EQ(report["emailed"], 2) << report.dump();
    EXPECT_EQ(report["emailFailed"], 0) << report.dump();
    QStringList to;
    QString subject;
    for (const QString& raw : c.fakes.google.sentMessages().mid(before)) {
        const auto mail = testing::GoogleOAuthFake::decodeMail(QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding));
        to.append(mail.to);
        subject = mail.subject;
    }
    EXPECT_EQ(to, (QStringList{u"ops@example.com"_s, u"client@example.com"_s})) << "each address once";
    EXPECT_TRUE(subject.startsWith(u"CA1234AB on WO WO-M is predicted "_s)) << subject.toStdString();
    EXPECT_TRUE(subject.contains(u" / CA1234AB по РЗ WO-M се очаква да закъснее"_s)) << subject.toStdString();

    // Still late ten minutes on: the alert is only repeated, nobody is mailed again.
    c.setClock("2025-03-04T08:10:00Z");
    EXPECT_EQ(runEtaMonitor()["emailed"], 0);
    EXPECT_EQ(c.fakes.google.sentMessages().size(), before + 2);
}

// A truck a screen follows is asked about at every live refresh (5 s): its live route takes
// every position, so three positions off the leg 5 s apart confirm the deviation in 15 s, while
// the prediction computed first is kept.
TEST(EtaBackend, AFollowedTruckTakesEveryPositionIntoItsLiveRoute)
{
    EtaCompanies c;
    const QString trip = followedWorkOrder(c);
    std::unique_ptr<BackendClient> dispatcher = testing::newBackendClient();
    c.seed.signInMember(*dispatcher, c.companyA, u"eta-follower"_s, u"Dispatcher"_s, u"member"_s);
    testing::ManualClock clock(*Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    EtaPredictionRepository repository(*dispatcher, clock, std::make_shared<EtaRefreshState>());
    const EtaPredictionKey key{std::nullopt, 1, trip, c.truckA};
    qint64 at = QDateTime::fromString(u"2025-03-04T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    const auto follow = [&](qint64 step, double lat, double lng) {
        moveTruck(c, at, step, lat, lng);
        clock.advance(std::chrono::seconds(step));
        const std::optional<EtaPrediction> shown = testing::runTask(repository.followPrediction(key), 30s);
        return shown ? liveRouteStatusOf(*shown) : GpsRoutePreviewStatus::savedPlan;
    };
    EXPECT_EQ(follow(301, 42.66, 23.41), GpsRoutePreviewStatus::followingPlannedRoute);
    EXPECT_EQ(follow(5, 42.70, 23.45), GpsRoutePreviewStatus::maybeOffRoute);
    EXPECT_EQ(follow(5, 42.69, 23.48), GpsRoutePreviewStatus::maybeOffRoute);
    // The third off the leg, 15 s after the first: the reroute is asked. It computes on a thread of
    // its own, so the answer says rerouting, or already that it failed when the computation ended
    // before the answer was made (the fake's straight road is not believed); the server's live-route
    // tests hold the computation to see "rerouting" every time.
    const GpsRoutePreviewStatus asked = follow(5, 42.68, 23.51);
    EXPECT_TRUE(asked == GpsRoutePreviewStatus::rerouting || asked == GpsRoutePreviewStatus::rerouteFailed)
        << enumName(asked).toStdString();
    GpsRoutePreviewStatus settled = GpsRoutePreviewStatus::rerouting;
    for (QDeadlineTimer deadline(10000); settled == GpsRoutePreviewStatus::rerouting && !deadline.hasExpired();)
        settled = follow(0, 42.68, 23.51);
    EXPECT_EQ(settled, GpsRoutePreviewStatus::rerouteFailed);
}

TEST(EtaBackend, TheRepositoryAsksOnceForTwoPanelsAndHidesAnOlderDeadline)
{
    EtaCompanies c;
    auto counting = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> dispatcher = testing::newBackendClient(counting);
    c.seed.signInMember(*dispatcher, c.companyA, u"eta-dispatcher"_s, u"Dispatcher"_s, u"member"_s);
    const QString trip = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T12:00:00Z"}})));
    testing::ManualClock clock(*Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    EtaPredictionRepository repository(*dispatcher, clock, std::make_shared<EtaRefreshState>());
    const EtaPredictionKey key{*Instant::parseIso(u"2025-03-04T12:00:00Z"_s), 1, trip, c.truckA};

    // Two panels on the same truck, stop and deadline at once: one server call.
    auto first = repository.loadPrediction(key);
    auto second = repository.loadPrediction(key);
    const std::optional<EtaPrediction> one = testing::runTask(std::move(first), 30s);
    const std::optional<EtaPrediction> two = testing::runTask(std::move(second), 30s);
    EXPECT_EQ(counting->counts.value("POST /functions/v1/refresh-predictive-eta"), 1);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->status, GpsEtaPredictionStatus::onTime);
    EXPECT_EQ(one->detailText("routeSource"), u"ptv"_s);
    EXPECT_TRUE(one->routeDistanceMeters);

    // Within 300 s the reads do not ask again; a moved deadline does, and the stored row of the
    // older deadline is not shown meanwhile.
    clock.advance(299s);
    testing::runTask(repository.loadPrediction(key), 30s);
    EXPECT_EQ(counting->counts.value("POST /functions/v1/refresh-predictive-eta"), 1);
    const EtaPredictionKey moved{*Instant::parseIso(u"2025-03-04T13:00:00Z"_s), 1, trip, c.truckA};
    EXPECT_FALSE(testing::runTask(repository.loadPrediction(moved), 30s)) << "the server keeps the stored stop time";
    EXPECT_EQ(counting->counts.value("POST /functions/v1/refresh-predictive-eta"), 2);
    // Without an expected deadline any stored row of the stop is shown.
    EXPECT_TRUE(testing::runTask(repository.loadPrediction({std::nullopt, 1, trip, c.truckA}), 30s));
}

// The account ends, and with it the repository, while a prediction's refresh or its read waits
// for the server; the answer then comes and the caller still gets the stored prediction.
TEST(EtaBackend, APredictionReadWhoseRepositoryEndedWhileItWaitedStillAnswersItsCaller)
{
    EtaCompanies c;
    testing::HeldRequests held;
    std::unique_ptr<BackendClient> dispatcher = testing::newBackendClient(held.http());
    c.seed.signInMember(*dispatcher, c.companyA, u"eta-ended"_s, u"Dispatcher"_s, u"member"_s);
    testing::ManualClock clock(*Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    const struct {
        const char* what;
        testing::HeldRequest held;
    } cases[] = {
        {"the refresh", {{}, u"/functions/v1/refresh-predictive-eta"_s}},
        {"the stored prediction's read", {{}, u"/rest/v1/gps_eta_predictions"_s}},
    };
    int number = 0;
    for (const auto& one : cases) {
        const QString trip = c.trip(c.companyA, c.truckA, withPlovdiv(Json::object({{"dateTime", "2025-03-04T12:00:00Z"}})),
            nullptr, ++number == 1 ? "WO-E1" : "WO-E2");
        auto repository = std::make_unique<EtaPredictionRepository>(*dispatcher, clock, std::make_shared<EtaRefreshState>());
        const auto read = [](EtaPredictionRepository& repository, EtaPredictionKey key) -> QCoro::Task<QString> {
            const std::optional<EtaPrediction> prediction = co_await repository.loadPrediction(std::move(key));
            if (!prediction)
                co_return u"none"_s;
            co_return enumName(prediction->status);
        };
        const EtaPredictionKey key{*Instant::parseIso(u"2025-03-04T12:00:00Z"_s), 1, trip, c.truckA};
        const QString ended = held.endWhileHeld(one.held, [&] { return read(*repository, key); }, [&] { repository.reset(); });
        EXPECT_EQ(ended, enumName(GpsEtaPredictionStatus::onTime)) << one.what;
    }
}

} // namespace
} // namespace quorvane
