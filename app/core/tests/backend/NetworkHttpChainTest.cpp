#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/ConnectionProbe.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RefusedPort.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::driveWithClock;
using testing::FakeHttpServer;
using testing::HttpAnswer;
using testing::ManualClock;

// The chain over the real network client, against the fake server on 127.0.0.1. Retry pauses and
// deadlines run on the manual clock; the event loop carries the sockets between its steps.
class NetworkHttpChainTest : public ::testing::Test {
protected:
    NetworkHttpChainTest()
    {
        chain = buildBackendHttpClient(&monitor, clock);
        QObject::connect(&server, &FakeHttpServer::requestReceived,
            [this](const testing::HttpRequest&) { receivedAt.append(clock.now()); });
    }

    template<typename T>
    T drive(QCoro::Task<T> task)
    {
        return driveWithClock(std::move(task), clock, 100ms, 30ms, 1000);
    }

    BackendRequest get(const QString& pathAndQuery)
    {
        BackendRequest request;
        request.method = "GET";
        request.url = server.url(pathAndQuery);
        return request;
    }

    ManualClock clock;
    FakeHttpServer server;
    ConnectionMonitor monitor{std::make_shared<ConnectionProbe>(server.baseUrl(), "anon", clock), clock};
    std::shared_ptr<BackendHttpClient> chain;
    QList<Instant> receivedAt;
};

TEST_F(NetworkHttpChainTest, ScriptedStatusesAreRetriedOnTheWireAfterTheListedPauses)
{
    server.onSequence("GET", "/rest/v1/trips",
        {HttpAnswer::empty(503), HttpAnswer::empty(502), HttpAnswer::empty(429), HttpAnswer::json(Json::array())});
    const BackendResponse response = drive(chain->send(get("/rest/v1/trips?select=id")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "[]");
    ASSERT_EQ(receivedAt.size(), 4);
    const auto gap = [&](int i) { return (receivedAt[i + 1].microsSinceEpoch() - receivedAt[i].microsSinceEpoch()) / 1000; };
    // Each retry waits its listed pause. The manual clock keeps stepping while a request crosses
    // the loopback in real time, so a loaded machine may see it arrive a few steps later; it never
    // arrives before its pause, nor as late as the next one.
    const std::pair<qint64, qint64> pauses[] = {{500, 1000}, {1000, 2000}, {2000, 4000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(gap(i), pauses[i].first) << "retry " << i + 1;
        EXPECT_LT(gap(i), pauses[i].second) << "retry " << i + 1;
    }
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("x-quorvane-client-build"), "2026-09-17-connection-hardening-v2");
    EXPECT_EQ(monitor.snapshot().status, AppConnectionStatus::connected);

    // A write answered 503 goes once.
    server.onSequence("POST", "/rest/v1/rpc/save_thing", {HttpAnswer::empty(503)});
    BackendRequest write;
    write.method = "POST";
    write.url = server.url("/rest/v1/rpc/save_thing");
    write.body = "{}";
    EXPECT_EQ(drive(chain->send(write)).statusCode, 503);
    EXPECT_EQ(server.requestsTo("POST", "/rest/v1/rpc/save_thing").size(), 1);
}

TEST_F(NetworkHttpChainTest, ExchangesReuseOneConnection)
{
    server.on("GET", "/rest/v1/trips", HttpAnswer::json(Json::array()));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drive(chain->send(get("/rest/v1/trips"))).statusCode, 200);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(NetworkHttpChainTest, TheDeadlineAbortsASlowAnswerOnTheWire)
{
    server.on("POST", "/rest/v1/rpc/dashboard_fleet_overview", HttpAnswer::json(Json::object()).after(60s));
    BackendRequest request;
    request.method = "POST";
    request.url = server.url("/rest/v1/rpc/dashboard_fleet_overview");
    request.body = "{}";
    const Instant start = clock.now();
    try {
        drive(chain->send(request));
        FAIL() << "the read deadline must end the call";
    } catch (const TimeoutException& error) {
        EXPECT_EQ(error.message(), "Supabase request exceeded its deadline");
    }
    EXPECT_EQ((clock.now().microsSinceEpoch() - start.microsSinceEpoch()) / 1000000, 10);
    EXPECT_EQ(server.requestsTo("POST", "/rest/v1/rpc/dashboard_fleet_overview").size(), 1);
}

TEST_F(NetworkHttpChainTest, TransportFailuresAreTypedAndRetried)
{
    server.on("GET", "/rest/v1/closed", HttpAnswer::closeConnection());
    try {
        drive(chain->send(get("/rest/v1/closed")));
        FAIL() << "a connection closed without an answer must fail";
    } catch (const HttpClientException& error) {
        EXPECT_EQ(error.kind(), HttpClientException::Kind::Socket);
    }
    // Four attempts of the chain; Qt itself may resend a request once on a connection that closed
    // before any answer.
    EXPECT_GE(server.requestsTo("GET", "/rest/v1/closed").size(), 4);

    const testing::RefusedPort closed;
    BackendRequest refused;
    refused.method = "HEAD";
    refused.url = closed.url(QStringLiteral("/rest/v1/x"));
    try {
        drive(chain->send(refused));
        FAIL() << "a refused connection must fail";
    } catch (const HttpClientException& error) {
        EXPECT_EQ(error.kind(), HttpClientException::Kind::Socket);
    }
}

TEST_F(NetworkHttpChainTest, QueryTextReachesTheServerAsBuilt)
{
    server.on("GET", "/rest/v1/addresses", HttpAnswer::json(Json::array()));
    BackendClient client(BackendConfig{server.baseUrl(), "anon"}, chain, clock);
    auto query = client.from("addresses")
                     .select("id, name")
                     .eq("company_name", "A & B+C=100% #1")
                     .in("id", {"a,b", "c"})
                     .anyOf({RestCondition::ilike("name", "%x%"), RestCondition::isNull("name")});
    const QByteArray expected = query.buildRequest().url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    drive(query.execute());
    const testing::HttpRequest& received = server.lastRequest();
    EXPECT_EQ(received.target, expected);
    EXPECT_EQ(received.queryValue("company_name"), "eq.A & B+C=100% #1");
    EXPECT_EQ(received.queryValue("id"), "in.(\"a,b\",c)");
    EXPECT_EQ(received.queryValue("or"), "(name.ilike.%x%,name.is.null)");
    EXPECT_EQ(received.header("apikey"), "anon");
    EXPECT_EQ(received.header("Authorization"), "Bearer anon");
}

// Requests on the wire when their backend client goes, on a chain that outlives the client (as a
// test's counting layer does), a write and a read under its deadline: whoever awaits them resumes
// inside the client's end with the aborted error, instead of when the answer comes, into a client
// that is gone.
TEST_F(NetworkHttpChainTest, AClientThatGoesEndsItsRequestsOnTheWire)
{
    const QString paths[] = {u"/rest/v1/rpc/save_thing"_qs, u"/rest/v1/rpc/dashboard_fleet_overview"_qs};
    auto client = std::make_unique<BackendClient>(BackendConfig{server.baseUrl(), QStringLiteral("anon")}, chain, clock);
    QList<std::shared_ptr<TaskOutcome<BackendResponse>>> outcomes;
    std::vector<QCoro::Task<>> running;
    for (const QString& path : paths) {
        server.on("POST", path, HttpAnswer::json(Json::object()).after(60s));
        BackendRequest request;
        request.method = "POST";
        request.url = server.url(path);
        request.body = "{}";
        outcomes.append(std::make_shared<TaskOutcome<BackendResponse>>());
        running.push_back(settle(client->send(request), outcomes.last()));
    }
    ASSERT_TRUE(testing::waitUntil([&] { return server.requests().size() == 2; }));
    client.reset();
    for (const auto& outcome : outcomes)
        EXPECT_TRUE(testing::endedAborted(*outcome));
}

TEST_F(NetworkHttpChainTest, TheProbeSeesTheServerWithoutTheChain)
{
    server.on("GET", "/rest/v1/profiles", HttpAnswer::json(Json::array()).withHeader("x", "y"));
    ConnectionProbe probe(server.baseUrl(), "anon", clock);
    EXPECT_EQ(drive(probe.check()), ConnectionProbeResult::connected);
    const testing::HttpRequest& received = server.lastRequest();
    EXPECT_EQ(received.target, "/rest/v1/profiles?select=id&limit=1");
    EXPECT_FALSE(received.hasHeader("x-quorvane-client-build"));
    EXPECT_EQ(received.header("Authorization"), "Bearer anon");

    server.on("GET", "/rest/v1/profiles", HttpAnswer::empty(503));
    EXPECT_EQ(drive(probe.check()), ConnectionProbeResult::serverUnavailable);
}

} // namespace
} // namespace quorvane
