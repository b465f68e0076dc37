// The server functions registry against a running server: names, callers, bodies and failures,
// the identity a function works with, and resolve-stop-timezones.
#include "SampleBackend.h"
#include "functions/StopTimeZoneTable.h"
#include "standin/StandinHooks.h"

#include <gtest/gtest.h>

using namespace quorvane::backend;
using namespace quorvane::backend::testing;
using Json = nlohmann::json;

namespace {

// The registry's own test function answers on this server only.
const bool testFunctionsEnabled = [] {
    // The lambda runs during static initialisation, before a test can ask for the sample server.
    // Set inside a test, the variable could come too late for a server that is already running.
    qputenv("QUORVANE_BACKEND_TEST_FUNCTIONS", "1");
    return true;
}();

// The body goes out as raw bytes, so a test can also send text that is not JSON. Who is calling is
// decided by the client passed in.
TestResponse call(BackendClient &client, const QByteArray &name, const QByteArray &body)
{
    return client.request("POST", "/functions/v1/" + name,
                          {{"Content-Type", "application/json"}, {"x-quorvane-client-build", "2026-09-17-test"}}, body);
}

TEST(FunctionsRegistry, AnswersForNamesCallersAndBodies)
{
    ASSERT_TRUE(testFunctionsEnabled);
    auto userA = Sample::user(Sample::userA);
    const TestResponse unknown = call(*userA, "no-such-function", "{}");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json()["code"], "NOT_FOUND");

    auto anon = Sample::anon();
    auto forged = Sample::anon();
    // The third part is a plain word where a signature belongs, so the token has to be refused
    // whatever its other parts claim.
    forged->setBearer("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.forged");
    BackendClient keyless(QStringLiteral("127.0.0.1"), Sample::backend().port(), QByteArray());
    struct Case
    {
        const char *name;
        // Borrowed: the clients are locals declared before the table and outlive it.
        BackendClient *client;
        QByteArray body;
        int status;
    };
    // The first three cases send a good body and the last one comes from a real user, so each case
    // has one reason to be refused.
    const Case cases[] = {
        {"anonymous", anon.get(), "{}", 401},
        {"forged token", forged.get(), "{}", 401},
        {"no API key", &keyless, "{}", 401},
        {"body not JSON", userA.get(), "{oops", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(*c.client, "resolve-stop-timezones", c.body).status, c.status);
    }
    // A known name called with the wrong method is 405, which keeps it apart from the 404 of an
    // unknown name.
    EXPECT_EQ(userA->get("/functions/v1/resolve-stop-timezones").status, 405);
}

// The test function echoes what it was given: the caller's role, user and company, the request
// body, and the database roles it works under. Running it for four kinds of caller shows that
// identity follows the token or key.
TEST(FunctionsRegistry, FunctionsSeeTheCallerAndActAsServiceRole)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<BackendClient> client;
        const char *role;
        QString userId;
        // Json() is null and stands for a caller without a company; a company id becomes a JSON
        // string, so one comparison serves both.
        Json company;
        const char *databaseRole;
    };
    auto service = std::make_unique<BackendClient>(QStringLiteral("127.0.0.1"), Sample::backend().port(),
                                                   Sample::backend().serviceKey());
    Case cases[] = {
        {"member of A", Sample::user(Sample::userA), "authenticated", Sample::userA, Sample::companyA.toStdString(), "authenticated"},
        {"member of B", Sample::user(Sample::userB), "authenticated", Sample::userB, Sample::companyB.toStdString(), "authenticated"},
        {"no company", Sample::user(Sample::userNobody), "authenticated", Sample::userNobody, Json(), "authenticated"},
        {"service key", std::move(service), "service_role", QString(), Json(), "service_role"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse r = call(*c.client, "test-identity", R"({"x":[1,2]})");
        ASSERT_EQ(r.status, 200) << r.body.constData();
        const Json body = r.json();
        EXPECT_EQ(body["role"], c.role);
        EXPECT_EQ(body["user_id"], c.userId.toStdString());
        EXPECT_EQ(body["company_id"], c.company);
        EXPECT_EQ(body["database_role"], c.databaseRole);
        // The same for all four callers: the service connection has its own role even when the
        // caller's connection is only "authenticated".
        EXPECT_EQ(body["service_database_role"], "service_role");
        EXPECT_EQ(body["body"], (Json{{"x", {1, 2}}}));
    }
    // The function fails on request here. The caller gets a 500 with a general sentence as the
    // error.
    const TestResponse failed = call(*Sample::user(Sample::userA), "test-identity", R"({"fail":true})");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json()["error"], "The function failed");
}

// Four stops go in and three come out, because the one in mid-Atlantic is left out instead of
// being returned without a zone. A caller must therefore match answers by activityIndex, not by
// position: index 7 comes back at position 2.
TEST(FunctionsRegistry, ResolveStopTimezonesAnswersTheStopsItKnows)
{
    auto userA = Sample::user(Sample::userA);
    const Json request = {{"stops",
                           {{{"activityIndex", 0}, {"lat", 42.6977}, {"lng", 23.3219}},  // Sofia
                            {{"activityIndex", 3}, {"lat", 41.66}, {"lng", 26.58}},      // Edirne
                            {{"activityIndex", 4}, {"lat", 40.0}, {"lng", -40.0}},       // mid-Atlantic
                            {{"activityIndex", 7}, {"lat", 48.10}, {"lng", 11.60}}}}};    // Munich
    const TestResponse r = call(*userA, "resolve-stop-timezones", QByteArray::fromStdString(request.dump()));
    ASSERT_EQ(r.status, 200) << r.body.constData();
    const Json stops = r.json()["stops"];
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0]["activityIndex"], 0);
    EXPECT_EQ(stops[0]["timeZone"], "Europe/Sofia");
    EXPECT_TRUE(stops[0]["resolutionSource"].is_string());
    EXPECT_EQ(stops[1]["activityIndex"], 3);
    EXPECT_EQ(stops[1]["timeZone"], "Europe/Istanbul");
    EXPECT_EQ(stops[2]["activityIndex"], 7);
    EXPECT_EQ(stops[2]["timeZone"], "Europe/Berlin");

    // One malformed stop refuses the whole request, unlike a well-formed stop in an unknown place,
    // which is just left out. A number sent as a string counts as malformed.
    for (const QByteArray &bad : {QByteArray(R"({})"), QByteArray(R"({"stops":[{"activityIndex":"1","lat":1,"lng":2}]})"),
                                 QByteArray(R"({"stops":[{"activityIndex":1,"lat":1}]})"), QByteArray(R"({"stops":{}})")})
        EXPECT_EQ(call(*userA, "resolve-stop-timezones", bad).status, 400) << bad.constData();
    // An empty list is a valid question with an empty answer; only a missing or wrongly typed list
    // is an error.
    EXPECT_EQ(call(*userA, "resolve-stop-timezones", R"({"stops":[]})").json(), (Json{{"stops", Json::array()}}));
}

// Asks the table directly, without a server. Most places come in pairs across a border, where the
// nearest town has to decide: Tornio and Haparanda are less than 3 km apart and still need
// different zones.
TEST(StopTimeZoneTable, TellsApartNeighboursWithDifferentClocks)
{
    struct Case
    {
        const char *place;
        double lat;
        double lng;
        const char *zone;
    };
    // Ormenio and Promachonas lie in Greece but expect Sofia's zone. Sofia and Athens keep the
    // same clock, so the local time is still right.
    const Case cases[] = {
        {"Svilengrad outskirts (BG)", 41.76, 26.18, "Europe/Sofia"},
        {"Kapitan Andreevo crossing, Turkish side", 41.72, 26.34, "Europe/Istanbul"},
        {"Ormenio (GR)", 41.72, 26.22, "Europe/Sofia"}, // border villages snap to the nearer town
        {"Kulata crossing (BG)", 41.39, 23.36, "Europe/Sofia"},
        {"Promachonas (GR)", 41.37, 23.37, "Europe/Sofia"},
        {"Serres (GR)", 41.09, 23.55, "Europe/Athens"},
        {"Kalotina (BG)", 42.98, 22.87, "Europe/Sofia"},
        {"Pirot (RS)", 43.15, 22.59, "Europe/Belgrade"},
        {"Elvas (PT)", 38.88, -7.16, "Europe/Lisbon"},
        {"Badajoz (ES)", 38.88, -6.97, "Europe/Madrid"},
        {"Terespol (PL)", 52.07, 23.61, "Europe/Warsaw"},
        {"Brest (BY)", 52.10, 23.75, "Europe/Minsk"},
        {"Tornio (FI)", 65.85, 24.15, "Europe/Helsinki"},
        {"Haparanda (SE)", 65.83, 24.12, "Europe/Stockholm"},
    };
    for (const Case &c : cases) {
        const auto match = StopTimeZoneTable::lookup(c.lat, c.lng);
        ASSERT_TRUE(match) << c.place;
        EXPECT_EQ(match->timeZone.toStdString(), c.zone) << c.place << " nearest " << match->nearestTown.toStdString();
    }
    // No match for a point in the open sea, for a latitude beyond 90, or for NaN. NaN makes every
    // ordered comparison false, so a check of the form "below -90 or above 90" would not stop it.
    EXPECT_FALSE(StopTimeZoneTable::lookup(0, 0));
    EXPECT_FALSE(StopTimeZoneTable::lookup(91, 10));
    EXPECT_FALSE(StopTimeZoneTable::lookup(std::nan(""), 10));
}

} // namespace
