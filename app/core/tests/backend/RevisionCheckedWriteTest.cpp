#include "core/backend/RevisionCheckedWrite.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/TaskOutcome.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/tests/backend/HangingHttpClient.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::HangingHttpClient;
using testing::ManualClock;
using testing::ScriptedHttpClient;

// Answers the scripted responses in turn; once they are used up every further request waits until
// it is aborted, as one the network never answers.
class AnswersThenHangs final : public BackendHttpClient {
public:
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        if (scriptedLeft > 0) {
            --scriptedLeft;
            return scripted.send(std::move(request));
        }
        return hanging.send(std::move(request));
    }

    int sent() const { return int(scripted.requests.size() + hanging.requests.size()); }

    ScriptedHttpClient scripted;
    HangingHttpClient hanging;
    int scriptedLeft = 0;
};

constexpr const char* storedRow = R"({"id":"r1","status":"active","updated_at":"2026-12-20T08:00:00+00:00"})";
constexpr const char* writtenRow = R"({"id":"r1","status":"completed","updated_at":"2026-12-20T08:00:05+00:00"})";

// A write whose answer was lost to the connection is read back and sent again after its pause. One
// its owner aborted (the account ending, the client going away) ends at once with the aborted
// error: nothing waits on the clock to send it again later, through a client or into callers that
// may no longer exist.
TEST(RevisionCheckedWrite, ADroppedConnectionIsSentAgainAndAnAbortedWriteEndsAtOnce)
{
    struct Case {
        const char* name;
        bool aborted;
        int requests; // read, write, and for the dropped connection read back and write again
    };
    for (const Case& c : {Case{"dropped connection", false, 4}, Case{"aborted by its owner", true, 2}}) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto http = std::make_shared<AnswersThenHangs>();
        BackendClient client{BackendConfig{QUrl("http://127.0.0.1:54321"), "anon-key"}, http, clock};
        http->scripted.answer(200, storedRow);
        if (c.aborted) {
            http->scriptedLeft = 1;
        } else {
            http->scripted.fail(HttpClientException(HttpClientException::Kind::Socket, "Connection reset by peer"));
            http->scripted.answer(200, storedRow);
            http->scripted.answer(200, writtenRow);
            http->scriptedLeft = 4;
        }
        auto outcome = std::make_shared<TaskOutcome<Json>>();
        auto driver = settle(updateRowWithRevision(client, clock, QStringLiteral("r1"), QStringLiteral("trips"), Json{{"status", "completed"}}), outcome);
        if (c.aborted) {
            ASSERT_TRUE(testing::waitUntil([&] { return http->hanging.requests.size() == 1; }));
            client.abortInFlight();
            ASSERT_TRUE(testing::waitUntil([&] { return outcome->done; }, 2000)) << "waits to send the aborted write again";
            EXPECT_TRUE(testing::endedAborted(*outcome));
            EXPECT_EQ(clock.pendingTimers(), 0);
        } else {
            ASSERT_TRUE(testing::waitUntil([&] { return http->sent() == 2; }));
            EXPECT_FALSE(outcome->done) << "the pause before the next attempt";
            clock.advance(500ms);
            ASSERT_TRUE(testing::waitUntil([&] { return outcome->done; }));
            EXPECT_EQ(outcome->take().value("status", ""), "completed");
        }
        clock.advance(5s);
        EXPECT_EQ(http->sent(), c.requests);
    }
}

} // namespace
} // namespace quorvane
