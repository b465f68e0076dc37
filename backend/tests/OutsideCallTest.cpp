// The server's one way to an outside service, against a fake on 127.0.0.1: the deadline, the
// size limit, redirects, error bodies and the retries a caller asks for.
#include "core/OutsideCall.h"

#include "testing/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace quorvane::backend {
namespace {

using namespace std::chrono_literals;
using quorvane::testing::FakeHttpServer;
using quorvane::testing::HttpAnswer;

// The deadline is generous for a local answer, and the test that wants it to strike shortens it.
// Retries, redirects and the size limit stay at their defaults until a test sets them.
OutsideRequest to(const FakeHttpServer &fake, const QString &path)
{
    OutsideRequest call;
    call.url = fake.url(path);
    call.deadline = 5s;
    return call;
}

TEST(OutsideCall, anAnswerComesWithItsStatusBodyAndRetryAfterAndTheRequestAsSent)
{
    FakeHttpServer fake;
    fake.on("POST", "/send", HttpAnswer::text("{\"error\":\"quota\"}", 403).withHeader("Retry-After", "7"));
    OutsideRequest call = to(fake, "/send");
    call.method = "POST";
    call.body = "{\"raw\":\"x\"}";
    call.setHeader("Content-Type", "application/json");
    call.setHeader("Authorization", "Bearer token");
    const OutsideAnswer answer = outsideCall(call);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.body, "{\"error\":\"quota\"}") << "an error's body is kept for the caller to read";
    EXPECT_EQ(answer.retryAfterSeconds, 7);
    EXPECT_FALSE(answer.ok());
    EXPECT_TRUE(answer.requestSent);
    // One attempt despite the Retry-After header: the header alone causes no repeat when the call
    // sets no retries.
    EXPECT_EQ(answer.attempts, 1);
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.lastRequest().body, call.body);
    EXPECT_EQ(fake.lastRequest().header("Authorization"), "Bearer token");
    EXPECT_EQ(fake.lastRequest().header("Content-Type"), "application/json");
}

TEST(OutsideCall, theDeadlineAndTheSizeLimitEndAnExchangeWithoutAnAnswer)
{
    FakeHttpServer fake;
    fake.on("GET", "/slow", HttpAnswer::json({{"late", true}}).after(3s));
    fake.on("GET", "/large", HttpAnswer::bytes(QByteArray(4096, 'x')));
    fake.on("GET", "/small", HttpAnswer::bytes(QByteArray(100, 'x')));

    OutsideRequest slow = to(fake, "/slow");
    slow.deadline = 200ms;
    QElapsedTimer took;
    took.start();
    const OutsideAnswer late = outsideCall(slow);
    // The fake answers only after 3 s, so returning within 2.5 s shows that the 200 ms deadline
    // ended the call, with slack for a slow machine.
    EXPECT_LT(took.elapsed(), 2500);
    EXPECT_TRUE(late.timedOut);
    EXPECT_EQ(late.status, 0);
    EXPECT_TRUE(late.body.isEmpty());

    OutsideRequest large = to(fake, "/large");
    // The same limit is used twice: 4096 bytes go over it and the 100 bytes further down stay
    // under it, so size alone decides the outcome.
    large.maxAnswerBytes = 1000;
    const OutsideAnswer cut = outsideCall(large);
    EXPECT_TRUE(cut.tooLarge);
    EXPECT_EQ(cut.status, 0) << "a larger answer is a failure, not a cut answer";
    EXPECT_TRUE(cut.body.isEmpty());

    OutsideRequest small = to(fake, "/small");
    small.maxAnswerBytes = 1000;
    const OutsideAnswer whole = outsideCall(small);
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(whole.body.size(), 100);
}

TEST(OutsideCall, redirectsAreTheAnswerUnlessTheCallFollowsThemToWebAddresses)
{
    FakeHttpServer fake;
    fake.on("GET", "/moved", HttpAnswer::redirect(fake.url(u"/here"_qs).toString()));
    fake.on("GET", "/here", HttpAnswer::text("arrived"));
    fake.on("GET", "/away", HttpAnswer::redirect(u"file:///etc/passwd"_qs));

    // With maxRedirects left at its default, the 302 itself is the answer, and the fake's record
    // of requests shows that the target was not asked.
    const OutsideAnswer kept = outsideCall(to(fake, "/moved"));
    EXPECT_EQ(kept.status, 302);
    EXPECT_TRUE(fake.requestsTo("GET", "/here").isEmpty());

    OutsideRequest follow = to(fake, "/moved");
    follow.maxRedirects = 3;
    const OutsideAnswer followed = outsideCall(follow);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");

    OutsideRequest away = to(fake, "/away");
    // Three hops are allowed, so the refusal comes from the target's scheme and not from the
    // count.
    away.maxRedirects = 3;
    const OutsideAnswer refused = outsideCall(away);
    EXPECT_FALSE(refused.ok()) << "never read from another scheme";
    // Either way of declining passes: handing back the 302 or setting redirectRefused.
    EXPECT_TRUE(refused.status == 302 || refused.redirectRefused) << refused.status;
}

TEST(OutsideCall, aRetryableAnswerIsRepeatedOnlyAsOftenAsTheCallAsksAfterTheShorterWait)
{
    struct Case {
        const char *name;
        QList<HttpAnswer> answers;
        int retries;
        int status;
        int attempts;
    };
    // attempts includes the first call, so it is at most retries + 1: a 503, then a 200 with one
    // retry gives 2. In the 429 row the single listed answer serves both attempts. The last row
    // allows 3 retries but ends after 1 attempt, because a 400 is not repeated.
    const QList<Case> cases{
        {"a 503 then a success", {HttpAnswer::empty(503).withHeader("Retry-After", "0"), HttpAnswer::text("ok")}, 1, 200, 2},
        {"a 429 twice, one retry", {HttpAnswer::empty(429).withHeader("Retry-After", "0")}, 1, 429, 2},
        {"no retry asked", {HttpAnswer::empty(503), HttpAnswer::text("ok")}, 0, 503, 1},
        {"a refusal is never repeated", {HttpAnswer::empty(400), HttpAnswer::text("ok")}, 3, 400, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the request count checked below starts from zero.
        FakeHttpServer fake;
        fake.onSequence("POST", "/call", c.answers);
        OutsideRequest call = to(fake, "/call");
        call.method = "POST";
        call.body = "same body";
        call.setHeader("Content-Type", "text/plain");
        call.retries = c.retries;
        // Retry-After 0 is shorter: the caller's own wait is not taken.
        call.retryWait = 60s;
        QElapsedTimer took;
        took.start();
        const OutsideAnswer answer = outsideCall(call);
        // Had the 60 s wait been taken, the cases that retry would fail here.
        EXPECT_LT(took.elapsed(), 30000);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.attempts, c.attempts);
        ASSERT_EQ(fake.requests().size(), c.attempts);
        // A retry has to send the whole body again, so the text is checked on each request and not
        // just the last.
        for (const auto &request : fake.requests())
            EXPECT_EQ(request.body, "same body");
    }
}

} // namespace
} // namespace quorvane::backend
