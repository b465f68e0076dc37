// The model client against GeminiFake: the request as sent, the attempts and waits of every kind
// of failure on the manual clock, the key kept out of every error text and record, and a call
// whose client ends while it waits.

#include "core/runtime/WorkerThread.h"
#include "extraction/api/GeminiOcrClient.h"
#include "extraction/tests/ClockPump.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GeminiFake;
using Failure = GeminiFake::Failure;

constexpr auto kAttemptLimit = 10min;

Json smallSchema()
{
    return Json{{"type", "OBJECT"}, {"properties", {{"name", {{"type", "STRING"}, {"nullable", true}}}}},
        {"required", Json::array({"name"})}};
}

class GeminiOcrClientTest : public ::testing::Test {
protected:
    GeminiOcrClientTest()
    {
        QObject::connect(&server, &testing::FakeHttpServer::requestReceived, [this] { receivedAt.append(clock.now()); });
    }

    GeminiSettings settings(QString key = QString::fromLatin1(GeminiFake::kKey)) const
    {
        GeminiSettings settings;
        settings.host = server.baseUrl();
        settings.trustedRootsPem = testing::fakeCaPem();
        settings.apiKey = std::move(key);
        settings.attemptLimit = kAttemptLimit;
        return settings;
    }

    // Runs the call to its end, moving the clock over each wait between attempts and over the
    // attempt limit of each request the fake holds back (the first `stalls` requests).
    std::optional<GeminiCallResult> generate(GeminiOcrClient& client, int stalls = 0,
        const QByteArray& document = QByteArrayLiteral("%PDF-1.4 sample"))
    {
        int timedOut = 0;
        const auto pump = testing::pumpClock(clock, [&](std::chrono::microseconds next) {
            const int held = std::min<int>(stalls, int(fake.requests().size()));
            if (next >= kAttemptLimit && held <= timedOut)
                return false;
            if (next >= kAttemptLimit)
                ++timedOut;
            return true;
        });
        return testing::runTask(client.generate(document, u"Read the document."_qs, 8192, u"application/pdf"_qs,
            smallSchema()));
    }

    // The clock time between one request and the next, in milliseconds.
    QList<qint64> gaps() const
    {
        QList<qint64> out;
        for (qsizetype i = 1; i < receivedAt.size(); ++i)
            out.append((receivedAt[i].microsSinceEpoch() - receivedAt[i - 1].microsSinceEpoch()) / 1000);
        return out;
    }

    testing::ManualClock clock;
    testing::FakeHttpServer server{testing::fakeTlsServerOptions()};
    GeminiFake fake{server};
    QList<Instant> receivedAt;
};

TEST_F(GeminiOcrClientTest, RequestCarriesInstructionPromptDocumentConfigAndSafetyInOrder)
{
    // Long enough that a line-breaking encoder would break it.
    QByteArray document = QByteArrayLiteral("%PDF-1.7\n");
    for (int i = 0; i < 40; ++i)
        document += QByteArray::number(i * 7919) + ' ';
    const Json request = buildGeminiRequest(u"Prompt with \"quotes\" and ⚠️"_qs, u"application/pdf"_qs,
        document.toBase64(), 8192, smallSchema());
    const QString golden = testing::sourceFileText(u"app/extraction/tests/data/gemini-request.json"_qs);
    EXPECT_EQ(QString::fromStdString(request.dump(2)) + u"\n"_qs, golden);

    GeminiOcrClient client(settings(), clock);
    fake.queue({u"{\"name\": \"ok\"}"_qs});
    const auto result = generate(client, 0, document);
    ASSERT_TRUE(result.has_value()) << client.lastError().value_or(QString()).toStdString();
    ASSERT_EQ(fake.requests().size(), 1);
    const testing::HttpRequest& sent = fake.requests().first();
    EXPECT_EQ(sent.target, QByteArray(GeminiFake::kPath)) << "the key never goes into the address";
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("x-goog-api-key"), "[redacted]") << "the fake records no key";
    EXPECT_EQ(sent.json(), buildGeminiRequest(u"Read the document."_qs, u"application/pdf"_qs, document.toBase64(),
        8192, smallSchema()));
    EXPECT_EQ(result->text, u"{\"name\": \"ok\"}"_qs);
    EXPECT_EQ(result->finishReason, u"STOP"_qs);
    EXPECT_EQ(result->attempts, 1);
}

TEST_F(GeminiOcrClientTest, WaitsDoubleFromOneSecondWithAQuarterOfJitterAndStopAtThirty)
{
    const ServiceRetryPolicy policy = geminiRetryPolicy();
    struct Case {
        int failedAttempt;
        double random;
        qint64 waitMs;
    };
    const Case cases[] = {
        {1, 0.5, 1000}, {1, 0.0, 750}, {1, 0.999, 1249}, {2, 0.5, 2000}, {2, 0.0, 1500}, {3, 0.5, 4000},
        {3, 0.999, 4998}, {5, 0.5, 16000}, {6, 0.5, 30000}, {6, 0.0, 22500}, {9, 0.999, 37485},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geminiRetryDelay(c.failedAttempt, policy, [&] { return c.random; }).count(), c.waitMs)
            << "attempt " << c.failedAttempt << " r " << c.random;
    }
    ServiceRetryPolicy steady = geminiRetryPolicy();
    steady.jitter = 0;
    EXPECT_EQ(geminiRetryDelay(2, steady, [] { return 0.0; }).count(), 2000);
}

TEST_F(GeminiOcrClientTest, EachFailureIsRetriedOrNotAsItsKindSays)
{
    struct Case {
        const char* name;
        Failure failure;
        int times;
        int attempts;
        bool answered;
        QString error; // the start of lastError when not answered
    };
    const QString unavailable = u"GeminiHttpError(503): Service unavailable. Please try again."_qs;
    const Case cases[] = {
        {"503 on every attempt", Failure::status503, 4, 4, false, unavailable},
        {"429 once", Failure::status429, 1, 2, true, {}},
        {"500 twice", Failure::status500, 2, 3, true, {}},
        {"502 three times", Failure::status502, 3, 4, true, {}},
        {"504 four times", Failure::status504, 4, 4, false, u"GeminiHttpError(504): Gateway timeout. Please try again."_qs},
        {"a connection reset twice", Failure::connectionReset, 2, 2, true, {}},
        {"a stall past the attempt limit", Failure::stall, 1, 2, true, {}},
        {"empty parts", Failure::emptyParts, 1, 1, false, u"No valid content in Gemini response"_qs},
        {"no candidates", Failure::noCandidates, 1, 1, false, u"No valid content in Gemini response"_qs},
        {"a body that is not JSON", Failure::notJson, 1, 1, false, u"FormatException: "_qs},
        {"400 once", Failure::badRequestEchoingKey, 1, 1, false, u"HTTP 400: "_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.reset();
        receivedAt.clear();
        fake.failNext(c.failure, c.times);
        GeminiOcrClient client(settings(), clock, [] { return 0.5; });
        const auto result = generate(client, c.failure == Failure::stall ? c.times : 0);
        // Qt sends a request again once by itself when its connection closes unanswered: the
        // fake counts the failures it gave, the client its own attempts.
        EXPECT_EQ(fake.requests().size(), c.times + (c.answered ? 1 : 0));
        ASSERT_EQ(result.has_value(), c.answered) << client.lastError().value_or(QString()).toStdString();
        if (c.answered) {
            EXPECT_EQ(result->attempts, c.attempts);
            EXPECT_FALSE(client.lastError().has_value());
        } else {
            ASSERT_TRUE(client.lastError().has_value());
            EXPECT_TRUE(client.lastError()->startsWith(c.error)) << client.lastError()->toStdString();
        }
    }
}

TEST_F(GeminiOcrClientTest, WaitsOneTwoAndFourSecondsOrWhatARateLimitAsksAndTakeTheirTime)
{
    const auto again = [this](Failure failure, int times) {
        fake.reset();
        receivedAt.clear();
        fake.failNext(failure, times);
    };
    fake.failNext(Failure::status503, 4);
    double next = 0.0;
    GeminiOcrClient client(settings(), clock, [&] {
        const double r = next;
        next += 0.4995; // 0, 0.4995, 0.999: the lower edge, the middle, the upper edge
        return r;
    });
    EXPECT_FALSE(generate(client).has_value());
    EXPECT_EQ(gaps(), (QList<qint64>{750, 2000, 4998}));

    again(Failure::status503, 2);
    GeminiOcrClient steady(settings(), clock, [] { return 0.5; });
    const auto result = generate(steady);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->attempts, 3);
    EXPECT_EQ(result->duration, 3000ms) << "the waits count, on the given clock";

    // A rate limit that names its wait is waited out as asked; one that asks for longer than the
    // longest wait ends the call at once instead of holding the import.
    again(Failure::status429AskingFiveSeconds, 1);
    GeminiOcrClient asked(settings(), clock, [] { return 0.5; });
    const auto waited = generate(asked);
    ASSERT_TRUE(waited.has_value());
    EXPECT_EQ(gaps(), (QList<qint64>{5000}));

    again(Failure::status429AskingAMinute, 1);
    GeminiOcrClient refused(settings(), clock, [] { return 0.5; });
    EXPECT_FALSE(generate(refused).has_value());
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_TRUE(refused.lastError().value_or(QString()).startsWith(u"GeminiHttpError(429)"_qs)) << refused.lastError().value_or(QString()).toStdString();
}

// The service names a wait with its server errors too: it is waited out as a rate limit's is, and
// one past the longest wait ends the call at once.
TEST_F(GeminiOcrClientTest, AServerErrorThatNamesItsWaitIsWaitedOutOrEndsTheCall)
{
    const struct {
        const char* name;
        Failure failure;
        bool answered;
        QList<qint64> gaps;
        QString error; // the start of lastError when not answered
    } cases[] = {
        {"a 503 asking five seconds", Failure::status503AskingFiveSeconds, true, {5000}, {}},
        {"a 500 asking a minute", Failure::status500AskingAMinute, false, {},
         u"GeminiHttpError(500): Server error. Please try again."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.reset();
        receivedAt.clear();
        fake.failNext(c.failure, 1);
        GeminiOcrClient client(settings(), clock, [] { return 0.5; });
        const auto result = generate(client);
        ASSERT_EQ(result.has_value(), c.answered) << client.lastError().value_or(QString()).toStdString();
        EXPECT_EQ(gaps(), c.gaps);
        if (!c.answered) {
            EXPECT_EQ(fake.requests().size(), 1);
            EXPECT_TRUE(client.lastError().value_or(QString()).startsWith(c.error)) << client.lastError().value_or(QString()).toStdString();
        }
    }
}

TEST_F(GeminiOcrClientTest, AnswerWithoutTextIsAnEmptyText)
{
    fake.queue({{}, u"STOP"_qs, true});
    GeminiOcrClient client(settings(), clock);
    const auto result = generate(client);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, QString());
    EXPECT_TRUE(result->text.isEmpty());
}

TEST_F(GeminiOcrClientTest, TheKeyNeverReachesTheErrorTextTypedOrEncoded)
{
    const QString key = QString::fromLatin1(GeminiFake::kKey);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
    ASSERT_NE(encoded, key) << "the fake's key has characters an address encodes";

    fake.failNext(Failure::badRequestEchoingKey);
    GeminiOcrClient client(settings(), clock);
    EXPECT_FALSE(generate(client).has_value());
    ASSERT_TRUE(client.lastError().has_value());
    const QString error = *client.lastError();
    EXPECT_FALSE(error.contains(key));
    EXPECT_FALSE(error.contains(encoded));
    EXPECT_EQ(error.count(u"[redacted]"_qs), 2) << error.toStdString();

    EXPECT_EQ(redactApiKey(u"k=%1 e=%2"_qs.arg(key, encoded), key), u"k=[redacted] e=[redacted]"_qs);
    EXPECT_EQ(redactApiKey(u"nothing here"_qs, QString()), u"nothing here"_qs);

    // A wrong key is refused by the service, and the refusal is not retried.
    fake.reset();
    GeminiOcrClient wrong(settings(u"AIzaSyWRONG-key-000000000000000000000000"_qs), clock);
    EXPECT_FALSE(generate(wrong).has_value());
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_TRUE(wrong.lastError()->startsWith(u"HTTP 400: "_qs));
}

TEST_F(GeminiOcrClientTest, RetryRuleReadsTheErrorsKindAndText)
{
    EXPECT_TRUE(isRetryableGeminiError(std::make_exception_ptr(GeminiHttpError(503, {}))));
    EXPECT_FALSE(isRetryableGeminiError(std::make_exception_ptr(GeminiHttpError(404, {}))));
    EXPECT_TRUE(isRetryableGeminiError(std::make_exception_ptr(
        GeminiAttemptError(u"slow"_qs, GeminiAttemptError::Kind::timeout))));
    for (const char* text : {"SocketException: Connection reset by peer", "closed Connection", "read Timeout"})
        EXPECT_TRUE(isRetryableGeminiError(std::make_exception_ptr(std::runtime_error(text)))) << text;
    for (const char* text : {"HTTP 400: bad", "No valid content in Gemini response", "FormatException: x"})
        EXPECT_FALSE(isRetryableGeminiError(std::make_exception_ptr(std::runtime_error(text)))) << text;
}

// The client ends (its extractor went with its holder) while a call waits: on a request the model
// holds, or in the pause before the next attempt after a 503; then the wait ends. The call ends
// with OwnerGoneError and sends nothing more.
TEST_F(GeminiOcrClientTest, ACallWhoseClientEndsWhileItWaitsEndsWithOwnerGoneAndSendsNoMore)
{
    const struct {
        const char* what;
        Failure failure;
    } waits[] = {{"in flight", Failure::stall}, {"between attempts", Failure::status503}};
    for (const auto& wait : waits) {
        SCOPED_TRACE(wait.what);
        fake.reset();
        fake.failNext(wait.failure, 3);
        auto client = std::make_unique<GeminiOcrClient>(settings(), clock);
        QCoro::Task<std::optional<GeminiCallResult>> calling =
            client->generate(QByteArrayLiteral("%PDF-1.4 sample"), u"Read the document."_qs, 8192, u"application/pdf"_qs, smallSchema());
        // In flight: the request arrived; between attempts: its answer came and only the pause is due.
        ASSERT_TRUE(testing::waitUntil([&] {
            if (fake.requests().size() != 1 || !clock.nextDue())
                return false;
            const auto due = std::chrono::microseconds(clock.nextDue()->microsSinceEpoch() - clock.now().microsSinceEpoch());
            return wait.failure == Failure::stall || due < kAttemptLimit;
        }));
        client.reset();
        const auto pump = testing::pumpClock(clock, [](std::chrono::microseconds) { return true; });
        EXPECT_THROW(testing::runTask(std::move(calling)), OwnerGoneError);
        EXPECT_EQ(fake.requests().size(), 1);
    }
}

} // namespace
} // namespace quorvane
