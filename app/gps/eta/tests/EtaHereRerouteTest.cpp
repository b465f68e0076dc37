// The live reroutes of the real local backend with its HERE routing switch on, before the
// RangeGPS, PTV and HERE fakes: a truck that left its leg for three samples is rerouted over
// HERE's truck routing with the HERE key (the company's own provider, PTV, is not asked for the
// reroute); a straight answer is not believed and backs the route off, a bending one is followed.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "harness/BackendHarness.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/RangeGpsFake.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using Here = testing::HereRoutingFake;

struct HereWorld {
    testing::FakeHttpServer server;
    testing::RangeGpsFake range{server};
    testing::PtvRoutingFake ptv{server};
    Here here{server};

    HereWorld()
    {
        qputenv("QUORVANE_PTV_API_KEY", testing::PtvRoutingFake::kKey);
        qputenv("QUORVANE_HERE_API_KEY", Here::kKey);
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {u"--range-gps-host"_s, range.host().toString(), u"--ptv-host"_s, ptv.host().toString(),
            u"--here-host"_s, here.host().toString(), u"--here-routing"_s, u"1"_s, u"--gps-relay-timeout-ms"_s, u"3000"_s,
            u"--eta-monitor-interval-s"_s, u"0"_s};
        backend::testing::BackendHarness::shared(options);
    }
};

HereWorld& world()
{
    // Kept to the process's end: the fakes must outlive every test.
    static HereWorld* instance = new HereWorld;
    return *instance;
}

TEST(EtaHereReroute, ATruckOffItsLegIsReroutedOverHereWithTheHereKey)
{
    HereWorld& fakes = world();
    AccountSeed seed;
    const QString company = seed.createCompany(u"Here reroutes"_s);
    const std::unique_ptr<BackendClient> owner = testing::newBackendClient();
    seed.signInMember(*owner, company, u"here-owner"_s);
    const QString truck = *seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
                                      u"values ($1, 'CA1234AB', 'truck') returning id::text"_s,
        Json::array({company.toStdString()}));
    const FunctionResponse login = testing::runTask(owner->functions().invoke(u"manage-geofence-account"_s,
                                                        Json{{"action", "upsert"}, {"provider", "range_gps"}, {"label", "Range"},
                                                            {"username", testing::RangeGpsFake::kUser}, {"is_active", true},
                                                            {"password", testing::RangeGpsFake::kPassword}}),
        20s);
    seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, provider_vehicle_id) "
              u"values ($1, $2, $3, '1001')"_s,
        Json::array({company.toStdString(), truck.toStdString(), login.data["account"]["id"]}));
    seed.exec(u"insert into public.company_settings (company_id, routing_provider) values ($1, 'ptv') "
              u"on conflict (company_id) do update set routing_provider = excluded.routing_provider"_s,
        Json::array({company.toStdString()}));
    const Json loading{{"type", "loading"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}, {"isCompleted", true},
        {"routePointsToNext", Json::parse("[[42.6977, 23.3219], [42.42, 24.03], [42.1354, 24.7453]]")}};
    const Json unloading{{"type", "unloading"}, {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453},
        {"dateTime", "2025-03-04T14:00:00"}, {"timeZone", "Europe/Sofia"}};
    const QString trip = *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, status, activities) "
                                     u"values ($1, 'WO-H', $2, 'active', $3::jsonb) returning id::text"_s,
        Json::array({company.toStdString(), truck.toStdString(), Json::array({loading, unloading}).dump()}));

    // Every sample 301 s after the last; the position read 10 s before it.
    qint64 at = QDateTime::fromString(u"2025-03-04T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    const auto sample = [&](double lat, double lng, qint64 step = 301) {
        at += step;
        EXPECT_EQ(seed.hooks()
                      .service()
                      .post("/_standin/clock", Json{{"now", QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate).toStdString()}})
                      .status,
            200);
        fakes.range.queuePositions({testing::RangeGpsFake::positionsAnswer({{u"1001"_s, lat, lng, at - 10}})});
        const FunctionResponse answer = testing::runTask(owner->functions().invoke(u"refresh-predictive-eta"_s,
                                                             Json{{"runReason", "on_demand"}, {"tripId", trip.toStdString()},
                                                                 {"truckId", truck.toStdString()}, {"targetActivityIndex", 1}}),
            30s);
        EXPECT_EQ(answer.status, 200);
        const Json rows = seed.rows(u"select details::text as details from public.gps_eta_predictions where trip_id = $1"_s,
            Json::array({trip.toStdString()}));
        return rows.size() == 1 ? Json::parse(rows[0]["details"].get<std::string>()) : Json();
    };
    // The reroute runs beside the samples: the same position again until its answer is taken over.
    const auto settled = [&](double lat, double lng) {
        Json details = sample(lat, lng, 0);
        for (QDeadlineTimer deadline(10000); details["liveRouteStatus"] == "rerouting" && !deadline.hasExpired();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            details = sample(lat, lng, 0);
        }
        return details;
    };
    const auto hereRoutes = [&] { return fakes.here.requestLog().size(); };
    const auto ptvReroutes = [&] {
        int count = 0;
        for (const QString& target : fakes.ptv.requestLog())
            count += target.contains(u"results=POLYLINE"_s) ? 1 : 0;
        return count;
    };

    EXPECT_EQ(sample(42.66, 23.41)["liveRouteStatus"], "following_planned_route");
    EXPECT_EQ(sample(42.70, 23.45)["liveRouteStatus"], "maybe_off_route");
    EXPECT_EQ(sample(42.69, 23.48)["liveRouteStatus"], "maybe_off_route");
    EXPECT_EQ(hereRoutes(), 0);
    // Confirmed at the third: HERE is asked, with its key, for a truck route; its straight road is
    // not believed.
    // The confirming sample answers "rerouting", unless the reroute has already ended by the time the
    // answer is read: the server stores a finished reroute at once, and the HERE fake answers fast.
    const std::string confirming = sample(42.68, 23.51)["liveRouteStatus"].get<std::string>();
    EXPECT_TRUE(confirming == "rerouting" || confirming == "reroute_failed") << confirming;
    const Json refused = settled(42.68, 23.51);
    EXPECT_EQ(refused["liveRouteStatus"], "reroute_failed") << refused.dump();
    ASSERT_EQ(hereRoutes(), 1);
    const QString asked = fakes.here.requestLog().last();
    EXPECT_TRUE(asked.contains(u"transportMode=truck"_s)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"return=polyline"_s)) << asked.toStdString();

    // After the back-off the road found bends south: it is followed to the stop.
    fakes.here.setRoadThrough(LatLng{42.45, 24.2});
    const std::string bending = sample(42.67, 23.54)["liveRouteStatus"].get<std::string>();
    EXPECT_TRUE(bending == "rerouting" || bending == "live_rerouted") << bending;
    const Json rerouted = settled(42.67, 23.54);
    fakes.here.setRoadThrough(std::nullopt);
    EXPECT_EQ(hereRoutes(), 2);
    EXPECT_EQ(rerouted["liveRouteStatus"], "live_rerouted") << rerouted.dump();
    EXPECT_EQ(rerouted["isLiveRerouted"], true);
    EXPECT_GT(rerouted["remainingRoutePoints"].get<int>(), 10);
    EXPECT_EQ(ptvReroutes(), 0) << "the reroutes come from HERE alone";
    seed.hooks().resetClock();
}

} // namespace
} // namespace quorvane
