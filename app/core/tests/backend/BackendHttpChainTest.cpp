/*
 * Drives the HTTP chain from buildBackendHttpClient over a fake base client that either answers
 * from a script or hangs. The fixture's manual clock stands in for real time, so retry pauses and
 * deadlines can be compared exactly, and its reporter shows what the chain tells the app about
 * reachability. Most tests queue answers, send one request through the chain, then compare the
 * attempts that reached the base with the single report made. The last test calls the chain's rule
 * functions directly.
 */
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/tests/backend/HangingHttpClient.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "testing/ManualClock.h"

#include "core/tests/backend/TestPrinters.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::driveWithClock;
using testing::HangingHttpClient;
using testing::ManualClock;
using testing::ScriptedHttpClient;

// Keeps the two kinds of report apart, so a test can see that a request with several attempts
// yields one report. Assigning {} clears it in place, and the address given to a chain stays
// valid.
struct RecordingReporter final : ConnectionReporter {
    void recordResponse(int statusCode) override { responses.append(statusCode); }
    void recordTransportFailure() override { ++failures; }
    QList<int> responses;
    int failures = 0;
};

// The method is kept as written, which lets the tests pass "get" or "post" in lower case.
BackendRequest request(QByteArray method, const char* url)
{
    BackendRequest r;
    r.method = std::move(method);
    r.url = QUrl(QString::fromLatin1(url));
    return r;
}

// The division drops fractions of a millisecond: 500999 microseconds give 500 ms. The result is
// negative if b lies before a.
std::chrono::milliseconds between(const Instant& a, const Instant& b)
{
    return std::chrono::milliseconds((b.microsSinceEpoch() - a.microsSinceEpoch()) / 1000);
}

class BackendHttpChainTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingReporter reporter;

    // The chain gets the reporter by address, so it must not outlive the fixture; the tests hold
    // their chains in local variables, which go first.
    std::shared_ptr<BackendHttpClient> chainOver(std::shared_ptr<BackendHttpClient> base)
    {
        BackendChainOptions options;
        options.baseClient = std::move(base);
        return buildBackendHttpClient(&reporter, clock, options);
    }

    std::shared_ptr<ScriptedHttpClient> scripted()
    {
        // The base shares the fixture's clock, so its sentAt times can be compared with the pauses
        // the chain takes on that clock.
        auto base = std::make_shared<ScriptedHttpClient>();
        base->clock = &clock;
        return base;
    }

    // The chain's pauses pass on the manual clock, so the task can't finish unless the clock is
    // moved while it runs. The 100 ms given here divides each pause and deadline checked in these
    // tests.
    BackendResponse send(BackendHttpClient& chain, BackendRequest r)
    {
        return driveWithClock(chain.send(std::move(r)), clock, 100ms);
    }
};

// A read that its client ends between two attempts (the owner aborting what is in flight, or the
// client going while the chain lives on) ends at once with the aborted error, not after the pause,
// and is not sent again; after an abort the client sends as usual.
TEST_F(BackendHttpChainTest, RequestsEndedByTheirClientStopBetweenAttempts)
{
    for (const bool destroyClient : {false, true}) {
        SCOPED_TRACE(destroyClient ? "client destroyed" : "in-flight requests aborted");
        auto base = scripted();
        base->answer(503);
        // This answer must still be unused after the abort; it serves the request sent at the end
        // of the loop body.
        base->answer(200, "[]");
        auto client = std::make_unique<BackendClient>(
            BackendConfig{QUrl(QStringLiteral("http://h")), QStringLiteral("anon")}, chainOver(base), clock);
        auto outcome = std::make_shared<TaskOutcome<BackendResponse>>();
        auto running = settle(client->send(request("GET", "http://h/rest/v1/trips")), outcome);
        // The 503 has arrived and the clock has not moved, so the first pause of 500 ms can't have
        // passed yet.
        ASSERT_FALSE(outcome->done) << "the read waits in its first pause";
        if (destroyClient)
            client.reset();
        else
            client->abortInFlight();
        EXPECT_TRUE(testing::endedAborted(*outcome));
        // Five seconds exceed all three pauses together (3.5 s), so a retry that survived the
        // abort would show up as a second request.
        clock.advance(5s);
        EXPECT_EQ(base->requests.size(), 1);
        // After the destroying run there is no client left to send with.
        if (client) {
            EXPECT_EQ(driveWithClock(client->send(request("GET", "http://h/rest/v1/trips")), clock, 100ms).statusCode, 200);
        }
    }
}

TEST_F(BackendHttpChainTest, IdempotentReadRetriesAfterHalfOneAndTwoSeconds)
{
    auto base = scripted();
    base->answer(503);
    base->answer(503);
    base->answer(503);
    base->answer(200, "[]");
    auto chain = chainOver(base);
    const BackendResponse response = send(*chain, request("GET", "http://h/rest/v1/trips"));
    EXPECT_EQ(response.statusCode, 200);
    ASSERT_EQ(base->sentAt.size(), 4);
    // The attempts fall at 0, 500, 1500 and 3500 ms, each pause twice the one before.
    EXPECT_EQ(between(base->sentAt[0], base->sentAt[1]), 500ms);
    EXPECT_EQ(between(base->sentAt[1], base->sentAt[2]), 1000ms);
    EXPECT_EQ(between(base->sentAt[2], base->sentAt[3]), 2000ms);
    // The three 503 answers in between are not reported; one request gives one report, made for
    // its final result.
    EXPECT_EQ(reporter.responses, QList<int>{200});
    EXPECT_EQ(reporter.failures, 0);
}

TEST_F(BackendHttpChainTest, AfterThreeRetriesTheLastAnswerIsReturnedAndReportedOnce)
{
    auto base = scripted();
    // Each answer carries its index as body, so the body "3" below proves that the fourth answer
    // is returned, not an earlier one.
    for (int i = 0; i < 4; ++i)
        base->answer(503, QByteArray::number(i));
    auto chain = chainOver(base);
    const BackendResponse response = send(*chain, request("GET", "http://h/rest/v1/trips"));
    EXPECT_EQ(response.statusCode, 503);
    EXPECT_EQ(response.body, "3");
    EXPECT_EQ(base->requests.size(), 4);
    // A final 503 is recorded as a transport failure, although an HTTP answer did arrive.
    EXPECT_TRUE(reporter.responses.isEmpty());
    EXPECT_EQ(reporter.failures, 1);
}

TEST_F(BackendHttpChainTest, WhatIsRetriedAndWhatIsNot)
{
    struct Case {
        const char* name;
        BackendRequest request;
        int status;
        QByteArray body;
        qsizetype attempts;
        // The report follows the status, not the number of attempts: the POST with 503 is sent
        // once and still counts as a failure, while 501 and 409 count as responses.
        QList<int> reportedResponses;
        int reportedFailures;
    };
    // Status 500 is normally retried, as the storage row with its four attempts shows. Under
    // /rest/v1/ this code in the body stops the retries after the first attempt.
    const QByteArray exhausted = R"({"code":"57014","message":"canceling statement due to statement timeout"})";
    const std::vector<Case> cases = {
        {"resource exhaustion under /rest/v1/ is returned at once",
            request("GET", "http://h/rest/v1/trips"), 500, exhausted, 1, {}, 1},
        {"the same body elsewhere is not inspected", request("GET", "http://h/storage/v1/object/b/x"), 500,
            exhausted, 4, {}, 1},
        {"a method written in lower case is idempotent", request("get", "http://h/rest/v1/trips"), 503, {}, 4, {}, 1},
        {"HEAD is idempotent", request("HEAD", "http://h/rest/v1/trips"), 429, {}, 4, {}, 1},
        {"501 is not retryable", request("GET", "http://h/rest/v1/trips"), 501, {}, 1, {501}, 0},
        {"519 is not retryable", request("GET", "http://h/rest/v1/trips"), 519, {}, 1, {519}, 0},
        {"530 is retryable", request("GET", "http://h/rest/v1/trips"), 530, {}, 4, {}, 1},
        {"a write is never retried", request("POST", "http://h/rest/v1/trips"), 503, {}, 1, {}, 1},
        {"nor is a read-only list procedure", request("POST", "http://h/rest/v1/rpc/get_work_order_list_page_v3"),
            503, {}, 1, {}, 1},
        {"error answers count as reachable", request("DELETE", "http://h/rest/v1/trips"), 409, {}, 1, {409}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the fixture's reporter, so without this reset the counts of earlier rows
        // would add up.
        reporter = {};
        auto base = scripted();
        // Four answers cover the first attempt and three retries, so a row that expects one
        // attempt would reveal any unwanted retry.
        for (int i = 0; i < 4; ++i)
            base->answer(c.status, c.body);
        auto chain = chainOver(base);
        EXPECT_EQ(send(*chain, c.request).statusCode, c.status);
        EXPECT_EQ(base->requests.size(), c.attempts);
        EXPECT_EQ(reporter.responses, c.reportedResponses);
        EXPECT_EQ(reporter.failures, c.reportedFailures);
    }
}

TEST_F(BackendHttpChainTest, ConnectionFailuresAreRetriedThenTheSuccessReturned)
{
    auto base = scripted();
    for (int i = 0; i < 3; ++i)
        base->fail(HttpClientException(HttpClientException::Kind::Socket, "Connection refused"));
    base->answer(200);
    auto chain = chainOver(base);
    EXPECT_EQ(send(*chain, request("GET", "http://h/rest/v1/trips")).statusCode, 200);
    ASSERT_EQ(base->sentAt.size(), 4);
    // The whole wait is 500 + 1000 + 2000 ms, the same as after retryable statuses.
    EXPECT_EQ(between(base->sentAt[0], base->sentAt[3]), 3500ms);
    EXPECT_EQ(reporter.responses, QList<int>{200});
}

TEST_F(BackendHttpChainTest, ErrorsPropagateUnchangedAfterOneFailureReport)
{
    auto base = scripted();
    // The flag marks a certificate error, which isRetryableBackendError judges not retryable. The
    // chain retries by its own rule and still makes all four attempts.
    for (int i = 0; i < 4; ++i)
        base->fail(TlsException("handshake failed", true));
    auto chain = chainOver(base);
    EXPECT_THROW(send(*chain, request("GET", "http://h/rest/v1/trips")), TlsException);
    EXPECT_EQ(base->requests.size(), 4);
    EXPECT_EQ(reporter.failures, 1);

    // A request cancelled by its owner is never repeated.
    reporter = {};
    auto hanging = std::make_shared<HangingHttpClient>();
    auto cancelled = chainOver(hanging);
    BackendRequest r = request("GET", "http://h/rest/v1/trips");
    // The request and the test share the trigger, so firing it after send still reaches the
    // request in flight.
    r.abortTrigger = std::make_shared<AbortTrigger>();
    auto task = cancelled->send(r);
    r.abortTrigger->fire();
    try {
        driveWithClock(std::move(task), clock, 100ms);
        FAIL() << "an aborted request must fail";
    } catch (const HttpClientException& error) {
        EXPECT_EQ(error.kind(), HttpClientException::Kind::Aborted);
        EXPECT_EQ(error.message(), "Request aborted by `abortTrigger`");
    }
    EXPECT_EQ(hanging->requests.size(), 1);
    // Cancelling is reported as one transport failure too.
    EXPECT_EQ(reporter.failures, 1);
}

TEST_F(BackendHttpChainTest, DeadlinesBoundReadsListProceduresAndTheRefreshOnly)
{
    struct Case {
        const char* name;
        BackendRequest request;
        // An empty value means that the chain sets no time limit for this request.
        std::optional<std::chrono::milliseconds> deadline;
        qsizetype attempts;
    };
    const std::vector<Case> cases = {
        {"a read: 10 s per attempt, retried", request("GET", "http://h/rest/v1/trips"), 10000ms, 4},
        {"a bounded list procedure: 10 s, not retried",
            request("POST", "http://h/rest/v1/rpc/get_work_order_list_page_v3"), 10000ms, 1},
        {"the session refresh: 5 s", request("POST", "http://h/auth/v1/token?grant_type=refresh_token"), 5000ms, 1},
        {"a password sign-in: 15 s, not retried", request("POST", "http://h/auth/v1/token?grant_type=password"), 15000ms, 1},
        {"another procedure: none", request("POST", "http://h/rest/v1/rpc/save_finance_document"), std::nullopt, 1},
        {"a write: none", request("PATCH", "http://h/rest/v1/trips?id=eq.1"), std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto base = std::make_shared<HangingHttpClient>();
        base->clock = &clock;
        auto chain = chainOver(base);
        const Instant start = clock.now();
        auto task = chain->send(c.request);
        if (!c.deadline) {
            // Two minutes are far beyond the longest deadline in the table, 15 s, so any limit
            // wrongly applied would have ended the request by now.
            clock.advance(120s);
            ASSERT_EQ(base->requests.size(), 1);
            // Without a deadline the base receives no abort trigger, so the test has to end the
            // hanging request itself through release.
            EXPECT_FALSE(base->requests[0].abortTrigger);
            base->release->fire();
            EXPECT_THROW(driveWithClock(std::move(task), clock, 100ms), HttpClientException);
            continue;
        }
        try {
            driveWithClock(std::move(task), clock, 100ms, 0ms, 2000);
            ADD_FAILURE() << "the deadline must end the request";
        } catch (const TimeoutException& error) {
            EXPECT_EQ(error.message(), "Supabase request exceeded its deadline");
            // The error names the limit of a single attempt, 10 s for a read, not the time spent
            // over all attempts.
            EXPECT_EQ(error.duration(), *c.deadline);
        }
        ASSERT_EQ(base->requests.size(), c.attempts);
        // The deadline holds for each attempt: the retry waits lie between them.
        const auto pauses = c.attempts == 4 ? 3500ms : 0ms;
        // For the read this is 4 × 10 s + 3.5 s = 43.5 s; for the session refresh it is 5 s with
        // no pause.
        EXPECT_EQ(between(start, clock.now()), *c.deadline * c.attempts + pauses);
    }
}

TEST_F(BackendHttpChainTest, EveryRequestCarriesTheClientBuildTag)
{
    auto base = scripted();
    base->answer(200);
    auto chain = chainOver(base);
    BackendRequest r = request("POST", "http://h/rest/v1/rpc/x");
    // A value set by the caller must be replaced, not kept or sent alongside the chain's own.
    r.setHeader("X-Quorvane-Client-Build", "forged");
    send(*chain, r);
    ASSERT_EQ(base->requests.size(), 1);
    EXPECT_EQ(base->requests[0].header(kClientBuildHeader), kDefaultClientBuildTag);
    // Header names are compared without regard to case, so a second copy in another spelling would
    // be counted as well.
    EXPECT_EQ(std::count_if(base->requests[0].headers.begin(), base->requests[0].headers.end(),
                  [](const auto& h) { return h.first.compare(kClientBuildHeader, Qt::CaseInsensitive) == 0; }),
        1);
}

TEST(BackendHttpRules, StatusMethodAndPathTests)
{
    // The retryable range above 504 runs from 520 to 530 inclusive; 519 and 531 in the next list
    // lie just outside it.
    for (int status : {408, 425, 429, 500, 502, 503, 504, 520, 525, 530})
        EXPECT_TRUE(isRetryableHttpStatus(status)) << status;
    for (int status : {200, 400, 401, 404, 409, 501, 505, 519, 531})
        EXPECT_FALSE(isRetryableHttpStatus(status)) << status;
    EXPECT_TRUE(isIdempotentHttpMethod("options"));
    EXPECT_FALSE(isIdempotentHttpMethod(""));
    EXPECT_FALSE(isIdempotentHttpMethod("POST"));
    EXPECT_TRUE(isBoundedReadProcedureCall(request("post", "http://h/rest/v1/rpc/dashboard_fleet_overview")));
    // The procedure name must end the path, so a further segment rules the call out, as does a
    // method other than POST.
    EXPECT_FALSE(isBoundedReadProcedureCall(request("POST", "http://h/rest/v1/rpc/dashboard_fleet_overview/x")));
    EXPECT_FALSE(isBoundedReadProcedureCall(request("GET", "http://h/rest/v1/rpc/dashboard_fleet_overview")));
    // A prefix such as /base before the auth path is accepted, but the grant type must be
    // refresh_token.
    EXPECT_TRUE(isTokenRefreshRequest(request("POST", "http://h/base/auth/v1/token?grant_type=refresh_token")));
    EXPECT_FALSE(isTokenRefreshRequest(request("POST", "http://h/auth/v1/token?grant_type=pkce")));
    EXPECT_TRUE(bodyHasResourceExhaustionCode(R"({"code":"53300"})"));
    // PGRST003 is retryable as an error code, yet it does not count as resource exhaustion, so it
    // would not stop the chain's retries.
    EXPECT_FALSE(bodyHasResourceExhaustionCode(R"({"code":"PGRST003"})"));
    // The code is looked for in a top-level object, not inside an array. A stray non-UTF-8 byte or
    // text that is not JSON must give false instead of an exception.
    EXPECT_FALSE(bodyHasResourceExhaustionCode(R"([{"code":"57014"}])"));
    EXPECT_FALSE(bodyHasResourceExhaustionCode("{\"code\":\"57014\xff\"}"));
    EXPECT_FALSE(bodyHasResourceExhaustionCode("not json"));
    EXPECT_FALSE(isResourceExhaustionCode(QString()));
}

} // namespace
} // namespace quorvane
