/*
 * Tests the VIES VAT check from the inside out: first the pure steps that read a reply, build a
 * request body and split an address, then a whole client, then the audit record. The client tests
 * talk over TLS to a fake server while a manual clock drives time-outs and retry waits, so long
 * waits cost no real time and elapsed time can be compared exactly. Exceptions are flattened into
 * a plain value that tables can hold and compare. Checks run as detached tasks whose outcome is
 * polled, which lets one test keep several checks in flight.
 */
#include "core/runtime/DetachedTask.h"
#include "partners/api/VatValidationAudit.h"
#include "partners/api/ViesClient.h"

#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/ViesFake.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;
using Scenario = ViesFake::Scenario;

namespace {

// Taken from the exception class itself, so the tests follow its wording, while the texts below
// are spelled out and must change together with the client's messages.
const QString kBusy = VatServiceBusyException::busyMessage();
const QString kUnavailable = QStringLiteral("VIES service is temporarily unavailable. Please try again later.");
const QString kTimedOut = QStringLiteral("The connection to VIES timed out. Please try again.");
const QString kInvalidFormat = QStringLiteral("Invalid response format from VIES service");
const QString kConnect = QStringLiteral("Failed to connect to VIES service");
const QString kNotValid = QStringLiteral("The provided VAT number is not valid");
const QString kClosed = QStringLiteral("VAT service closed");

// A fixed moment given as microseconds since the epoch. The audit JSON and the dedupe key further
// down spell out the same moment as text, so changing it here means changing those strings too.
const Instant kCheckedAt = Instant::fromUtcMicros(1765987200LL * 1000000);

// What the tests compare of an exception. The busy flag comes from the exception's type and the
// other fields from its methods. The defaults let a table row name only the message and the flags
// that are set.
struct Failure {
    QString message;
    bool retryable = false;
    bool busy = false;
    bool timedOut = false;
};

// The failure of a call, or none when it succeeded.
template<typename Call>
std::optional<Failure> failureOf(Call&& call)
{
    // Handlers are tried from the top, so a busy exception gets its flag even if the second type
    // would catch it as well. An exception of another type passes through and fails the test
    // instead of being taken for an expected failure.
    try {
        call();
    } catch (const VatServiceBusyException& e) {
        return Failure{e.message(), e.isRetryable(), true, e.isTimeout()};
    } catch (const VatCheckException& e) {
        return Failure{e.message(), e.isRetryable(), false, e.isTimeout()};
    }
    return std::nullopt;
}

// The raw strings keep the \n of the address as a JSON escape, so the parser sees a line break
// only after decoding. Country and number are pasted in without escaping and must not contain
// quotes or backslashes.
QByteArray validReply(const char* country = "BG", const char* number = "123456789")
{
    return QByteArray(R"({"countryCode":")") + country + R"(","vatNumber":")" + number
        + R"(","requestDate":"2026-12-17T10:00:00.000Z","valid":true,"requestIdentifier":"WAPI1",)"
          R"("name":"ACME LTD","address":"Main St 1\n1000 SOFIA"})";
}

// Runs the task without waiting for it. The detached coroutine and the caller share the outcome:
// the caller polls done and then calls take(), which hands over the value or throws what the task
// threw.
template<typename T>
std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task)
{
    auto state = std::make_shared<TaskOutcome<T>>();
    quorvane::detail::detachSelfContained(settle(std::move(task), state));
    return state;
}

} // namespace

// The rows pin which sign wins when several are present. An HTML content type beats a readable
// JSON body, in upper or lower case. Broken JSON is a format error with status 200 but an HTTP
// error with 502. For error wrappers, codes are joined and entries without one skipped: X, no
// code, TIMEOUT gives "X, TIMEOUT", retryable because one code is. A busy code anywhere replaces
// the whole list by the busy message.
TEST(ViesResponse, StatusContentTypeAndBodyTable)
{
    // The question each reply is held against: a reply with number 987654321 or country RO fails
    // although it is well formed and says valid.
    const Json bg = buildViesRequestBody(QStringLiteral("BG"), QStringLiteral("123456789"));
    const struct {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
        std::optional<Failure> failure; // none: a result
    } cases[] = {
        {"valid", 200, "application/json", validReply(), std::nullopt},
        {"not valid is a result", 200, "application/json",
         R"({"countryCode":"BG","vatNumber":"123456789","valid":false,"name":"---","address":"---"})", std::nullopt},
        {"429", 429, "text/plain", "slow down", Failure{kBusy, true, true}},
        {"302", 302, "", "", Failure{kUnavailable, true}},
        {"html 503", 503, "text/html; charset=utf-8", "<html>down</html>", Failure{kUnavailable, true}},
        {"html 200", 200, "Text/HTML", validReply(), Failure{kUnavailable, true}},
        {"broken json 200", 200, "application/json", "{\"valid\": tru", Failure{kInvalidFormat, false}},
        {"broken json 502", 502, "application/json", "{", Failure{"Failed to validate VAT number: HTTP 502", true}},
        {"400 without body", 400, "", "", Failure{"Failed to validate VAT number: HTTP 400", false}},
        {"INVALID_INPUT", 400, "application/json",
         R"({"actionSucceed":false,"errorWrappers":[{"error":"INVALID_INPUT","message":"x"}]})",
         Failure{"INVALID_INPUT", false}},
        {"MS_UNAVAILABLE", 500, "application/json", R"({"errorWrappers":[{"error":"MS_UNAVAILABLE"}]})",
         Failure{"MS_UNAVAILABLE", true}},
        {"codes joined, one retryable", 200, "application/json",
         R"({"errorWrappers":[{"error":"X"},{"message":"no code"},{"error":"TIMEOUT"}]})", Failure{"X, TIMEOUT", true}},
        {"SERVICE_UNAVAILABLE", 500, "application/json", R"({"errorWrappers":[{"error":"SERVICE_UNAVAILABLE"}]})",
         Failure{"SERVICE_UNAVAILABLE", true}},
        {"MS_MAX_CONCURRENT_REQ is busy", 500, "application/json",
         R"({"errorWrappers":[{"error":"A"},{"error":"MS_MAX_CONCURRENT_REQ"}]})", Failure{kBusy, true, true}},
        {"GLOBAL_MAX_CONCURRENT_REQ is busy", 200, "application/json",
         R"({"errorWrappers":[{"error":"GLOBAL_MAX_CONCURRENT_REQ"}]})", Failure{kBusy, true, true}},
        {"SERVER_BUSY is busy", 500, "application/json", R"({"errorWrappers":[{"error":"SERVER_BUSY"}]})",
         Failure{kBusy, true, true}},
        {"wrappers without codes", 500, "application/json", R"({"errorWrappers":[{}]})",
         Failure{"VIES could not complete the validation", false}},
        {"another number", 200, "application/json", validReply("BG", "987654321"),
         Failure{"VIES returned a different VAT number", false}},
        {"another country", 200, "application/json", validReply("RO"),
         Failure{"VIES returned a different VAT number", false}},
        {"actionSucceed false", 200, "application/json",
         R"({"actionSucceed":false,"countryCode":"BG","vatNumber":"123456789","valid":true})",
         Failure{kInvalidFormat, false}},
        {"valid not boolean", 200, "application/json", R"({"countryCode":"BG","vatNumber":"123456789","valid":"true"})",
         Failure{kInvalidFormat, false}},
        {"array body", 200, "application/json", "[]", Failure{kInvalidFormat, false}},
        {"500 plain", 500, "text/plain", "oops", Failure{"Failed to validate VAT number: HTTP 500", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = failureOf([&] { parseViesResponse(c.status, c.contentType, c.body, bg, kCheckedAt); });
        // Has to stop the test on a mismatch, because the comparisons below dereference the
        // expected failure. The time-out flag is not compared here; the client scenarios do that.
        ASSERT_EQ(failure.has_value(), c.failure.has_value());
        if (failure) {
            EXPECT_EQ(failure->message, c.failure->message);
            EXPECT_EQ(failure->retryable, c.failure->retryable);
            EXPECT_EQ(failure->busy, c.failure->busy);
        }
    }
}

// Follows one request and its reply through to the audit record. The reply says nothing about a
// requester, so those two audit fields can only come from the request: "gr" becomes EL, and
// "el-094014201" loses its hyphen but keeps its prefix as EL094014201.
TEST(ViesResponse, ResultFieldsAndAuditJson)
{
    // Written untidily on purpose of the comparison: "bg" and "123 456.789" must be normalised to
    // BG and 123456789, or the reply would count as one for a different number.
    const Json request = buildViesRequestBody(QStringLiteral("bg"), QStringLiteral("123 456.789"),
                                              QStringLiteral("gr"), QStringLiteral("el-094014201"));
    const VatCheckResult result = parseViesResponse(200, "application/json", validReply(), request, kCheckedAt);
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.companyName, QStringLiteral("ACME LTD"));
    EXPECT_EQ(result.street, QStringLiteral("Main St 1"));
    EXPECT_EQ(result.postalCode, QStringLiteral("1000"));
    EXPECT_EQ(result.city, QStringLiteral("SOFIA"));
    EXPECT_EQ(result.requestDate, Instant::parseIso(u"2026-12-17T10:00:00Z"));
    EXPECT_TRUE(result.hasCompanyDetails());
    // Compared as bytes, so the order of the keys and the six decimals of the times count as well.
    // The record tells only that company details exist; name and address are not in it.
    EXPECT_EQ(dumpJson(result.toAuditJson()),
              QByteArray(R"({"provider":"EU VIES REST","valid":true,"country_code":"BG","vat_number":"123456789",)"
                         R"("request_date":"2026-12-17T10:00:00.000000Z","checked_at":"2025-12-17T16:00:00.000000Z",)"
                         R"("request_identifier":"WAPI1","requester_country_code":"EL",)"
                         R"("requester_vat_number":"EL094014201","company_details_available":true})"));

    // "---" and blanks are unknown; an unreadable date is missing.
    const VatCheckResult bare = parseViesResponse(200, "application/json",
        R"({"countryCode":"BG","vatNumber":"123456789","valid":true,"name":" --- ","address":"   ","requestDate":"soon"})",
        request, kCheckedAt);
    // The dashes have spaces around them, so the text must be trimmed before it is compared with
    // the placeholder. None of these gaps makes the reply fail: it is still a result, just without
    // details.
    EXPECT_FALSE(bare.companyName);
    EXPECT_FALSE(bare.street);
    EXPECT_FALSE(bare.requestDate);
    EXPECT_FALSE(bare.hasCompanyDetails());
}

// Both parts are upper-cased and stripped, and the Greek prefix GR is sent as EL. A requester
// number such as "..." is empty after stripping, so the requester's country is left out with it.
TEST(ViesRequestBody, NormalisesPrefixesAndNumbers)
{
    EXPECT_EQ(dumpJson(buildViesRequestBody(QStringLiteral(" gr "), QStringLiteral("094-014.201"))),
              QByteArray(R"({"countryCode":"EL","vatNumber":"094014201"})"));
    // The full-width digits count as digits for Unicode-aware tests such as QChar::isDigit, so the
    // filter has to go by ASCII range: only the plain 45 is left.
    EXPECT_EQ(dumpJson(buildViesRequestBody(QStringLiteral("BG"), QStringLiteral("№１２３ 45"))),
              QByteArray(R"({"countryCode":"BG","vatNumber":"45"})"))
        << "only ASCII letters and digits stay";
    // The requester goes only as a pair.
    EXPECT_EQ(dumpJson(buildViesRequestBody(QStringLiteral("de"), QStringLiteral("ab 12"), QStringLiteral("bg"),
                                            QStringLiteral("..."))),
              QByteArray(R"({"countryCode":"DE","vatNumber":"AB12"})"));
    // The counterpart with a usable requester: both keys appear, and the spaces inside the
    // requester's number are gone.
    EXPECT_EQ(dumpJson(buildViesRequestBody(QStringLiteral("BG"), QStringLiteral("1"), QStringLiteral("bg"),
                                            QStringLiteral("175 074 752"))),
              QByteArray(R"({"countryCode":"BG","vatNumber":"1","requesterMemberStateCode":"BG",)"
                         R"("requesterNumber":"175074752"})"));
}

// The expected parts stand in the order street, city, postal code. Blank lines are dropped, the
// last line is searched for code and city, and the lines before it form the street; a single line
// is all street. The code is cut out wherever it occurs and spaces are collapsed: "SOFIA 1504
// SOFIA" gives code SOFIA and city 1504, and "D-80331  Munich" gives 80331 and "D- Munich".
// "München" has no run of four capitals or digits, so it has no code.
TEST(ViesAddress, SplitsStreetPostalCodeAndCity)
{
    const struct {
        QString address;
        ViesAddressParts parts;
    } cases[] = {
        {QStringLiteral("ul. Shipka 12\n1000 Sofia"), {QStringLiteral("ul. Shipka 12"), QStringLiteral("Sofia"), QStringLiteral("1000")}},
        {QStringLiteral("Main St 1"), {QStringLiteral("Main St 1"), {}, {}}},
        // The first capital word of 4 to 10 is the postal code, even a city name before the digits.
        {QStringLiteral("  Line A \n\n Line B\r\nSOFIA 1504 SOFIA  "), {QStringLiteral("Line A\nLine B"), QStringLiteral("1504"), QStringLiteral("SOFIA")}},
        {QStringLiteral("Street\nMünchen"), {QStringLiteral("Street"), QStringLiteral("München"), {}}},
        {QStringLiteral("Street\nD-80331  Munich"), {QStringLiteral("Street"), QStringLiteral("D- Munich"), QStringLiteral("80331")}},
        {QStringLiteral("Street\nEC1A 1BB London"), {QStringLiteral("Street"), QStringLiteral("1BB London"), QStringLiteral("EC1A")}},
        {QStringLiteral("Street\nEC1A1BB London"), {QStringLiteral("Street"), QStringLiteral("London"), QStringLiteral("EC1A1BB")}},
        {QStringLiteral(" \n "), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(parseViesAddress(c.address), c.parts);
    }
}

// Gives each test its own fake service, clock and settings. Tests adjust the settings before they
// call makeClient(), since the client gets them when it is constructed.
class ViesClientTest : public ::testing::Test {
protected:
    ViesClientTest() : server(fakeTlsServerOptions()), fake(server)
    {
        settings.host = server.baseUrl();
        // Makes the fake's own certificate authority the trust root; without it the TLS handshake
        // fails and no request arrives.
        settings.trustRootPem = fakeCaPem();
        settings.timeout = 20s;
        // The retry delay must stay below the time-out, because retryWaiting() tells the two kinds
        // of timer apart by their length alone.
        settings.retryDelay = 2s;
        // Far longer than a test runs, so a held-back reply never comes in real time and the
        // request can end only when the clock is moved to its time-out.
        fake.setSlowDelay(1h);
    }

    // The callback appends to the fixture's list through this, so the client must not outlive the
    // fixture; the tests keep it in a local variable.
    std::unique_ptr<ViesClient> makeClient()
    {
        return std::make_unique<ViesClient>(settings, clock,
                                            [this](const VatCheckResult& result) { results.append(result); });
    }

    // How far the earliest timer of the clock is; none without timers.
    std::optional<std::chrono::microseconds> nextTimer() const
    {
        if (!clock.nextDue())
            return std::nullopt;
        return std::chrono::microseconds(clock.nextDue()->microsSinceEpoch() - clock.now().microsSinceEpoch());
    }
    // The client waits for its retry: the earliest timer is shorter than a time-out (the clock
    // stands still, so a request's time-out stays a whole time-out away).
    bool retryWaiting() const
    {
        // With a time-out of 20 s, a wait of 2 s or 7 s counts as a retry. A request's own timer
        // is exactly 20 s away, and the strict comparison leaves it out.
        const auto next = nextTimer();
        return next && *next < settings.timeout;
    }

    // Runs a check to its end, moving the clock through every retry wait, and through the
    // time-out of every request that the fake holds back.
    std::optional<Failure> check(ViesClient& client, const QString& country, const QString& number,
                                 std::optional<VatCheckResult>* out = nullptr)
    {
        // The fake counts held requests over the whole test, so this check needs its own starting
        // point. For 999999999 the loop goes: one request held, move 20 s; retry timer, move 2 s;
        // second request held, move 20 s; done.
        const int slowBefore = fake.slowRequestCount();
        int timeOuts = 0;
        auto outcome = start(client.checkVatNumberVies(country, number));
        while (!outcome->done) {
            // True while a held request has not yet had its time-out played. A timer alone proves
            // nothing, as a request about to be answered has one too, and moving the clock then
            // would time it out wrongly.
            const auto held = [&] { return fake.slowRequestCount() - slowBefore > timeOuts; };
            if (!waitUntil([&] { return outcome->done || retryWaiting() || (held() && nextTimer()); }, 10000))
                throw std::runtime_error("the check neither ended nor waited for a timer");
            if (outcome->done)
                break;
            // Not a retry wait, so it is a held request whose time-out is about to be played;
            // counting it keeps held() false until the next one arrives.
            if (!retryWaiting())
                ++timeOuts;
            // Moves exactly to the earliest timer and no further, which is why tests can compare
            // the clock's total movement to the microsecond.
            clock.advance(*nextTimer());
        }
        // take() throws the check's exception here, where it becomes a Failure. In that case out
        // is left as it was.
        return failureOf([&] {
            VatCheckResult result = outcome->take();
            if (out)
                *out = result;
        });
    }

    ManualClock clock;
    // Must be declared before the fake, which is constructed from it; members are built in the
    // order of declaration and destroyed in reverse.
    FakeHttpServer server;
    ViesFake fake;
    ViesSettings settings;
    QList<VatCheckResult> results;
};

// The number selects the fake's behaviour. Retryable failures cost two requests, the others one.
// For 000000000 the service's "not valid" is a proper reply, so it reaches the audit callback, yet
// the caller gets an exception. Replies that fail to parse, or that name another number, never
// reach the callback.
TEST_F(ViesClientTest, FakeServiceScenarios)
{
    const struct {
        const char* number;
        std::optional<Failure> failure;
        int requests;
        int results; // replies handed to the audit callback
    } cases[] = {
        {"123456789", std::nullopt, 1, 1},
        {"111111111", std::nullopt, 1, 1},
        {"000000000", Failure{kNotValid, false}, 1, 1},
        {"400000000", Failure{"INVALID_INPUT", false}, 1, 0},
        {"500000001", Failure{"MS_UNAVAILABLE", true}, 2, 0},
        {"500000002", Failure{"SERVICE_UNAVAILABLE", true}, 2, 0},
        {"500000003", Failure{kBusy, true, true}, 2, 0},
        {"500000004", Failure{"TIMEOUT", true}, 2, 0},
        {"429000000", Failure{kBusy, true, true}, 2, 0},
        {"503000000", Failure{kUnavailable, true}, 2, 0},
        {"302000000", Failure{kUnavailable, true}, 2, 0},
        {"777777777", Failure{"VIES returned a different VAT number", false}, 1, 0},
        {"888888888", Failure{kInvalidFormat, false}, 1, 0},
        {"999999999", Failure{kTimedOut, true, false, true}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // A new client for each row, while the results are cleared and the request counter is read
        // again because the fixture is shared by all rows.
        auto client = makeClient();
        results.clear();
        const int before = fake.requestCount();
        std::optional<VatCheckResult> result;
        const auto failure = check(*client, QStringLiteral("BG"), QString::fromLatin1(c.number), &result);
        ASSERT_EQ(failure.has_value(), c.failure.has_value()) << (failure ? failure->message.toStdString() : "");
        if (failure) {
            EXPECT_EQ(failure->message, c.failure->message);
            EXPECT_EQ(failure->retryable, c.failure->retryable);
            EXPECT_EQ(failure->busy, c.failure->busy);
            EXPECT_EQ(failure->timedOut, c.failure->timedOut);
        } else {
            EXPECT_TRUE(result->valid);
        }
        EXPECT_EQ(fake.requestCount() - before, c.requests);
        EXPECT_EQ(results.size(), c.results);
    }
}

// The question is put with "gr" and spaces to show that the normalised form is what goes over the
// wire, without requester keys, and what comes back in the result.
TEST_F(ViesClientTest, SendsTheOfficialRequestAndReadsTheReply)
{
    auto client = makeClient();
    std::optional<VatCheckResult> result;
    ASSERT_FALSE(check(*client, QStringLiteral("gr"), QStringLiteral("123 456 789"), &result));
    const HttpRequest& request = server.lastRequest();
    EXPECT_EQ(request.path, QString::fromLatin1(ViesFake::kPath));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.body, QByteArray(R"({"countryCode":"EL","vatNumber":"123456789"})"));
    EXPECT_EQ(result->countryCode, QStringLiteral("EL"));
    EXPECT_EQ(result->companyName, QString::fromUtf8("ТРАНСПОРТ ДЕМО ЕООД"));
    EXPECT_EQ(result->street, QString::fromUtf8("ул. Шипка 12\nет. 3"));
    EXPECT_EQ(result->postalCode, QStringLiteral("1504"));
    EXPECT_EQ(result->city, QString::fromUtf8("София"));
    // Holds because nothing had to wait, so the clock has not moved since the reply was read.
    EXPECT_EQ(result->checkedAt, clock.now());
    ASSERT_EQ(results.size(), 1);
    // The audit callback and the caller get equal results.
    EXPECT_EQ(results.first(), *result);
}

TEST_F(ViesClientTest, BusyFirstThenValidRetriesAfterTheDelayOrTheLongerRetryAfter)
{
    const struct {
        Scenario busy;
        qint64 waitedMicros;
    } cases[] = {
        {Scenario::rateLimited, 2000000},      // the retry delay as it is set
        {Scenario::rateLimitedFor7s, 7000000}, // the Retry-After the service asks for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitedMicros);
        auto client = makeClient();
        const int before = fake.requestCount();
        // Queued for one request only: the first attempt is turned away, and the second gets the
        // usual valid reply for this number.
        fake.queue({c.busy});
        const Instant started = clock.now();
        std::optional<VatCheckResult> result;
        ASSERT_FALSE(check(*client, QStringLiteral("BG"), QStringLiteral("123456789"), &result));
        EXPECT_EQ(fake.requestCount() - before, 2);
        // The wait is the longer of the two delays: the set 2 s in the first row, and 7 s against
        // 2 s in the second.
        EXPECT_EQ(clock.now().microsSinceEpoch() - started.microsSinceEpoch(), c.waitedMicros);
        EXPECT_TRUE(result->valid);
    }
}

TEST_F(ViesClientTest, TimeOutOnBothAttemptsTakesTwoTimeOutsAndOneWait)
{
    auto client = makeClient();
    const Instant started = clock.now();
    const auto failure = check(*client, QStringLiteral("BG"), QStringLiteral("999999999"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, kTimedOut);
    // 20 s time-out, 2 s retry delay and another 20 s time-out make 42 s; there is no wait after
    // the last attempt.
    EXPECT_EQ(clock.now().microsSinceEpoch() - started.microsSinceEpoch(), 42000000);
}

TEST_F(ViesClientTest, UntrustedCertificateNeverReachesTheService)
{
    // Puts back the default trust roots before the client is made, so the fake's certificate is
    // rejected in the handshake. The failure is final: no retry, and the service sees no request.
    settings.trustRootPem = ViesSettings::defaults().trustRootPem;
    auto client = makeClient();
    const auto failure = check(*client, QStringLiteral("BG"), QStringLiteral("123456789"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, kConnect);
    EXPECT_FALSE(failure->retryable);
    EXPECT_EQ(fake.requestCount(), 0);
}

// Questions are equal when they are so after normalising: "bg" with "123-456-789" joins the first
// check, while 111111111 gets a request of its own. The shared reply is also audited once, hence
// two results for three checks.
TEST_F(ViesClientTest, EqualQuestionsInFlightShareOneRequest)
{
    auto client = makeClient();
    fake.setScenario(QStringLiteral("123456789"), Scenario::slowerThanTimeout);
    // Real time, long enough for the second check to start while the first is in flight. The clock
    // stands still, so the request does not time out. check() would not do here, as it would move
    // the clock to the time-out of the held request.
    fake.setSlowDelay(200ms);
    auto first = start(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("123456789")));
    auto second = start(client->checkVatNumberVies(QStringLiteral("bg"), QStringLiteral("123-456-789")));
    auto other = start(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("111111111")));
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done && other->done; }));
    EXPECT_EQ(first->take(), second->take());
    EXPECT_EQ(fake.requestCount(), 2);
    EXPECT_EQ(results.size(), 2);

    // Sharing ends with the request: the same question asked later is sent again, not answered
    // from the earlier reply.
    auto third = start(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("123456789")));
    ASSERT_TRUE(waitUntil([&] { return third->done; }));
    third->take();
    EXPECT_EQ(fake.requestCount(), 3);
}

// Covers the three states a check can be in when the client closes, each with its own ending: on
// the wire, between two attempts, and not yet started.
TEST_F(ViesClientTest, CloseEndsChecksInFlightAndLaterOnes)
{
    auto client = makeClient();
    QList<bool> closedSignals;
    QObject::connect(client.get(), &ViesClient::closed, [&] { closedSignals.append(true); });

    // A request in flight is aborted: a connection failure.
    auto inFlight = start(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("999999999")));
    // Makes sure the first request is on the wire before the second check starts, so that closing
    // aborts a real request.
    ASSERT_TRUE(server.waitForRequests(1));
    // A check waiting for its retry stops waiting at once.
    auto waiting = start(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("429000000")));
    // Both conditions are needed: the count shows that the second request arrived, and the timer
    // shows that its busy reply was read and the retry wait has begun.
    ASSERT_TRUE(waitUntil([&] { return fake.requestCount() == 2 && retryWaiting(); }));

    client->close();
    // Closing twice is allowed, and the signal is sent only the first time.
    client->close();
    EXPECT_EQ(closedSignals.size(), 1);
    // The clock is not moved, so the waiting check can end only because closing wakes it, not
    // because its retry delay ran out.
    ASSERT_TRUE(waitUntil([&] { return inFlight->done && waiting->done; }));
    EXPECT_EQ(failureOf([&] { inFlight->take(); })->message, kConnect);
    EXPECT_EQ(failureOf([&] { waiting->take(); })->message, kClosed);
    EXPECT_EQ(failureOf([&] { runTask(client->checkVatNumberVies(QStringLiteral("BG"), QStringLiteral("1"))); })->message,
              kClosed);
    // Neither the interrupted retry nor the check started after closing sent anything.
    EXPECT_EQ(fake.requestCount(), 2);
    EXPECT_TRUE(results.isEmpty());
}

namespace {
// Keeps what it is handed and can be told to fail, so one sink serves both the normal and the
// failing case.
class RecordingAudit final : public VatValidationAuditSink {
public:
    struct Call {
        std::optional<QString> companyId;
        QString dedupeKey, entityId, summary, targetLabel;
        Json metadata;
    };
    QList<Call> calls;
    bool fail = false;
    QCoro::Task<void> recordVatValidation(std::optional<QString> companyId, QString dedupeKey, QString entityId,
                                          Json metadata, QString summary, QString targetLabel) override
    {
        // Recorded before the failure is thrown, so a failed call is counted too.
        calls.append({companyId, dedupeKey, entityId, summary, targetLabel, metadata});
        if (fail)
            throw std::runtime_error("audit down");
        // Makes the function a coroutine even though it awaits nothing; the exception above
        // therefore reaches the caller when the task is awaited, not at the call.
        co_return;
    }
};
} // namespace

// An invalid number is recorded just like a valid one; only the summary and the metadata differ.
TEST(VatValidationAudit, RecordsEveryAnswerAndIgnoresItsOwnFailures)
{
    auto audit = std::make_shared<RecordingAudit>();
    VatCheckResult result;
    result.valid = false;
    result.countryCode = QStringLiteral("BG");
    result.vatNumber = QStringLiteral("123456789");
    result.checkedAt = kCheckedAt;
    runTask(recordVatValidationEvent(audit, result, QStringLiteral("company-1")));
    audit->fail = true;
    result.valid = true;
    // The sink throws this time, and runTask would pass the exception on, so getting past this
    // line shows that the failure was swallowed. The company is left out and must arrive as none.
    runTask(recordVatValidationEvent(audit, result));
    ASSERT_EQ(audit->calls.size(), 2);
    EXPECT_EQ(audit->calls[0].companyId, QStringLiteral("company-1"));
    // Built from country, number and the moment of the check, so the same number checked at
    // another time gets another key.
    EXPECT_EQ(audit->calls[0].dedupeKey, QStringLiteral("vies:BG123456789:2025-12-17T16:00:00.000000Z"));
    EXPECT_EQ(audit->calls[0].entityId, QStringLiteral("BG123456789"));
    EXPECT_EQ(audit->calls[0].targetLabel, QStringLiteral("BG123456789"));
    EXPECT_EQ(audit->calls[0].summary, QStringLiteral("VAT number invalid"));
    EXPECT_EQ(audit->calls[0].metadata["provider"], "EU VIES REST");
    EXPECT_EQ(audit->calls[0].metadata["valid"], false);
    EXPECT_FALSE(audit->calls[1].companyId);
    EXPECT_EQ(audit->calls[1].summary, QStringLiteral("VAT number valid"));
}
