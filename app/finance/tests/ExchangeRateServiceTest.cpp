// The live exchange rates against the fake service on 127.0.0.1: the cache, both fallback orders,
// the refused bases, a late reply, the snapshot and the conversions.

#include "core/runtime/AppErrors.h"
#include "finance/api/ExchangeRateService.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/ExchangeRateFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::ExchangeRateFake;
using testing::runTask;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so request counts, scenarios and clock time do
// not leak from one test into the next.
class ExchangeRateServiceTest : public ::testing::Test {
protected:
    ExchangeRateSettings settings(std::chrono::milliseconds timeout = 15s) const
    {
        return ExchangeRateSettings{server.baseUrl(), std::nullopt, timeout};
    }

    // The failure text of ratesFor, or "rates" when it answered.
    QString failureOf(ExchangeRateService& service, const QString& base)
    {
        // Just StateError is turned into text. Another exception type leaves the helper and fails
        // the test.
        try {
            runTask(service.ratesFor(base));
            return u"rates"_qs;
        } catch (const StateError& error) {
            return error.message();
        }
    }

    // The server must be declared before the fake, which is constructed with it and destroyed
    // before it.
    testing::FakeHttpServer server;
    ExchangeRateFake fake{server};
    testing::ManualClock clock;
};

TEST_F(ExchangeRateServiceTest, FetchedRatesAreReadAndKeptSixHours)
{
    ExchangeRateService service(settings(), clock);
    const RateMap bgn = runTask(service.ratesFor(u"BGN"_qs));
    EXPECT_EQ(bgn, (RateMap{{u"EUR"_qs, 0.5113}, {u"BGN"_qs, 1.0}, {u"USD"_qs, 0.56}})) << "a bad rate text is dropped";
    // One second short of six hours the cached table still answers and the count stays at 1. At
    // exactly six hours it has expired, so the next call makes the second request.
    clock.advance(6h - 1s);
    runTask(service.ratesFor(u"BGN"_qs));
    EXPECT_EQ(fake.requestsFor(u"BGN"_qs), 1);
    clock.advance(1s);
    runTask(service.ratesFor(u"BGN"_qs));
    EXPECT_EQ(fake.requestsFor(u"BGN"_qs), 2);

    EXPECT_EQ(runTask(service.ratesFor(u"EUR"_qs)), *builtInExchangeRates(u"EUR"_qs));
    EXPECT_EQ(fake.requestsFor(u"EUR"_qs), 0) << "euro rates are never asked for";
}

// After an answer other than 200 the built-in rates come first; after a failure the stale cache.
TEST_F(ExchangeRateServiceTest, FallbackOrdersDependOnHowTheFetchFailed)
{
    // The later scenario applies to the second fetch, after a good first one has filled the cache.
    // The loop dereferences expected without a check, so each row here must carry a table.
    struct Case {
        const char* name;
        QString base;
        ExchangeRateFake::Scenario later;
        std::optional<RateMap> expected;  // none: the error
    };
    // USD appears in two rows and its live table differs from the built-in one, so the result
    // shows which source answered: built-in after the 500, stale cache after the reply without
    // rates.
    const RateMap staleUsd{{u"EUR"_qs, 0.91}, {u"GBP"_qs, 0.77}, {u"BGN"_qs, 1.78}};
    const RateMap staleGbp{{u"EUR"_qs, 1.2}};
    fake.setRates(u"GBP"_qs, Json{{"EUR", 1.2}});
    fake.setRates(u"DKK"_qs, Json{{"EUR", 0.134}});
    const Case cases[] = {
        {"500 with a built-in base: built-in", u"USD"_qs, ExchangeRateFake::Scenario::serverError, builtInExchangeRates(u"USD"_qs)},
        {"broken JSON: stale cache", u"GBP"_qs, ExchangeRateFake::Scenario::brokenJson, staleGbp},
        {"no rates object: stale cache", u"USD"_qs, ExchangeRateFake::Scenario::noRates, staleUsd},
        {"404 without built-in: stale cache", u"DKK"_qs, ExchangeRateFake::Scenario::notFound, RateMap{{u"EUR"_qs, 0.134}}},
    };
    for (const Case& c : cases) {
        // A new service per row starts with an empty cache. The clock is shared and simply runs on
        // by seven hours each time.
        ExchangeRateService service(settings(), clock);
        // The scenario is set back first, because the USD row before may have left the server
        // error in place.
        fake.setScenario(c.base, ExchangeRateFake::Scenario::rates);
        runTask(service.ratesFor(c.base));
        // Seven hours is past the six hour lifetime, so the next call has to fetch again, yet the
        // old table is still held as a fallback.
        clock.advance(7h);
        fake.setScenario(c.base, c.later);
        EXPECT_EQ(runTask(service.ratesFor(c.base)), *c.expected) << c.name;
    }

    // Nothing cached and nothing built in.
    ExchangeRateService fresh(settings(), clock);
    for (const char* base : {"NOK", "RON", "SEK", "HUF", "CHF"})
        EXPECT_EQ(failureOf(fresh, QString::fromLatin1(base)), u"Failed to get exchange rates for "_qs + QLatin1String(base)) << base;
    // The service does not ask for euro rates itself, so a request for EUR could come only from
    // following a redirect.
    EXPECT_EQ(fake.requestsFor(u"EUR"_qs), 0) << "the redirect was not followed";
}

TEST_F(ExchangeRateServiceTest, OnlyCurrencyCodesAreRequested)
{
    ExchangeRateService service(settings(), clock);
    // The inputs are a path, a code too short, one too long, one with a digit and an empty one.
    // Each fails with the same text as a failed fetch, but before a request is sent.
    for (const char* base : {"../admin", "BG", "BGNX", "B1N", ""})
        EXPECT_EQ(failureOf(service, QString::fromLatin1(base)), u"Failed to get exchange rates for "_qs + QLatin1String(base));
    EXPECT_EQ(fake.requests(), 0);
}

TEST_F(ExchangeRateServiceTest, LateReplyAndUnreachableServiceFallBack)
{
    // The reply comes after 3 s against a timeout of 200 ms. PLN has neither cached nor built-in
    // rates, so the timeout ends in the error.
    fake.setSlowDelay(3s);
    ExchangeRateService slow(settings(200ms), testing::systemClock());
    EXPECT_EQ(failureOf(slow, u"PLN"_qs), u"Failed to get exchange rates for PLN"_qs);

    // A closed port: nothing answers.
    ExchangeRateService unreachable(ExchangeRateSettings{QUrl(u"http://127.0.0.1:9"_qs), std::nullopt, 2s}, clock);
    EXPECT_EQ(runTask(unreachable.ratesSnapshot(u"BGN"_qs)).rates, (RateMap{{u"EUR"_qs, 1 / 1.95583}}))
        << "only the lev's fixed rate";
    const RateSnapshot usd = runTask(unreachable.ratesSnapshot(u"USD"_qs));
    EXPECT_EQ(usd.rates, *builtInExchangeRates(u"USD"_qs));
    // The manual clock stands still, so the timestamp can be compared exactly.
    EXPECT_EQ(usd.timestamp, clock.now());
    EXPECT_DOUBLE_EQ(runTask(unreachable.convert(u"EUR"_qs, u"bgn"_qs, 100)), 195.583) << "the fixed euro table answers";
    // 1.1 has no exact binary form, and 100 × 1.1 in doubles comes out as this value.
    EXPECT_DOUBLE_EQ(runTask(unreachable.convert(u"EUR"_qs, u"USD"_qs, 100)), 110.00000000000001);
}

TEST_F(ExchangeRateServiceTest, ConvertUsesTheSourceThenTheTargetRates)
{
    ExchangeRateService service(settings(), clock, u"EUR"_qs);
    // The lev meets the euro at its fixed rate, whatever the live table says (0.5113 here).
    EXPECT_DOUBLE_EQ(runTask(service.convert(u"BGN"_qs, u"EUR"_qs, 100)), 100 / 1.95583);
    // 1221.50 × 1.95583 is 2389.0463, which is within half a cent of 2389.05. The way back gives
    // 1221.5019, so a rounded amount survives both directions at cent precision.
    EXPECT_NEAR(runTask(service.convert(u"EUR"_qs, u"BGN"_qs, 1221.50)), 2389.05, 0.005);
    EXPECT_NEAR(runTask(service.convert(u"BGN"_qs, u"EUR"_qs, 2389.05)), 1221.50, 0.005);
    fake.setRates(u"GBP"_qs, Json{{"NOK", 0.77}});
    // NOK cannot be fetched as a base, so the target's table is used the other way round: 77 /
    // 0.77 = 100. Towards the euro, the fixed table's 11.5 gives 115 / 11.5 = 10.
    EXPECT_DOUBLE_EQ(runTask(service.convert(u"NOK"_qs, u"GBP"_qs, 77)), 100) << "the GBP rates inverted";
    EXPECT_DOUBLE_EQ(runTask(service.convert(u"NOK"_qs, u"EUR"_qs, 115)), 10) << "then the fixed euro table";
    // The euro sign is accepted as the currency code, and since EUR is also the default here the
    // amount comes back unchanged.
    EXPECT_DOUBLE_EQ(runTask(service.convertToDefaultCurrency(u"€"_qs, 5)), 5);
    const RateSnapshot snapshot = runTask(service.ratesSnapshot(u"BGN"_qs));
    EXPECT_EQ(snapshot.rates.value(u"EUR"_qs), 1 / 1.95583) << "the live 0.5113 gives way to the fixed rate";
    EXPECT_EQ(snapshot.rates.value(u"USD"_qs), 0.56);
    EXPECT_EQ(runTask(service.ratesSnapshot(u"EUR"_qs)).rates.value(u"BGN"_qs), 1.95583);
}

} // namespace
} // namespace quorvane
