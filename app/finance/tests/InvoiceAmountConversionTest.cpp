// The converted net and gross amounts of foreign-currency rows, against the exchange-rate fake on
// 127.0.0.1: one conversion per id in flight, the row's own rates when the service fails, a new
// revision of a row converting again, and a reply that arrives after the cache is gone.

#include "finance/api/ExchangeRateService.h"
#include "finance/lists/InvoiceAmountConversion.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/ExchangeRateFake.h"

#include <QSignalSpy>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::runTask;

// Rows with one line of quantity 1 and 20 % tax are converted to euro through a cache that is
// asked by row and by amount name. Each test runs the conversion coroutine and then reads the
// cache, the fake's request count, or both. The fixture is built anew for each test, so stored
// amounts and request counts do not carry over.
Invoice dollars(const QString& id, double price)
{
    Invoice row;
    row.id = id;
    row.invoiceNumber = id;
    row.currency = u"USD"_s;
    row.taxRate = 20;
    InvoiceLineItem item;
    item.quantity = 1;
    item.unitPrice = price;
    row.items = {item};
    return row;
}

class InvoiceAmountConversionTest : public ::testing::Test {
protected:
    // The order of these members matters: the fake and the rate service are built from the server,
    // and the service also takes the clock, so both must come first and are destroyed after their
    // users.
    testing::FakeHttpServer server;
    testing::ExchangeRateFake fake{server};
    testing::ManualClock clock;
    ExchangeRateService rates{ExchangeRateSettings{server.baseUrl(), std::nullopt, 15s}, clock, u"EUR"_s};
    InvoiceAmountConversionCache cache;
};

TEST_F(InvoiceAmountConversionTest, OneConversionPerIdInFlightThenBothAmountsStored)
{
    Invoice euro = dollars(u"eur"_s, 10);
    euro.currency = u"EUR"_s;
    EXPECT_FALSE(cache.needsConversion(euro, u"EUR"_s, u"total"));
    runTask(convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), euro));
    EXPECT_EQ(fake.requestsFor(u"EUR"_s) + fake.requestsFor(u"USD"_s), 0) << "same currency: nothing asked";
    // A row already in the display currency gets no stored amount even after a conversion has run,
    // so an empty amount does not by itself mean that one is due.
    EXPECT_FALSE(cache.amount(euro, u"total"));

    const Invoice row = dollars(u"inv-1"_s, 100);
    EXPECT_TRUE(cache.needsConversion(row, u"EUR"_s, u"subtotal"));
    // The delay keeps the first conversion in flight long enough for the checks and the second
    // call below.
    fake.setSlowDelay(200ms);
    fake.setScenario(u"USD"_s, testing::ExchangeRateFake::Scenario::slow);
    QSignalSpy stored(&cache, &InvoiceAmountConversionCache::changed);
    // A QCoro task runs up to its first wait before the call returns, so the id is already marked
    // as running although nothing has awaited the task.
    auto first = convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), row);
    EXPECT_TRUE(cache.isRunning(u"inv-1"_s));
    EXPECT_FALSE(cache.needsConversion(row, u"EUR"_s, u"total")) << "running: a rebuilt cell starts none";
    // This second call meets the running id and ends without a request or a stored amount of its
    // own, which is why one request and two signals are counted below.
    runTask(convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), row));
    runTask(std::move(first));
    EXPECT_EQ(fake.requestsFor(u"USD"_s), 1);
    EXPECT_FALSE(cache.isRunning(u"inv-1"_s));
    EXPECT_EQ(stored.count(), 2) << "total, then subtotal";
    // The net of 100 plus 20 % tax is 120, and at the fake's rate of 0.91 the cache holds 109.2
    // gross and 91 net.
    EXPECT_NEAR(*cache.amount(row, u"total"), 120 * 0.91, 1e-9);
    EXPECT_NEAR(*cache.amount(row, u"subtotal"), 100 * 0.91, 1e-9);
}

TEST_F(InvoiceAmountConversionTest, ANewRevisionConvertsAgain)
{
    Invoice row = dollars(u"inv-1"_s, 100);
    row.updatedAt = Instant::fromUtcMicros(1'000'000);
    runTask(convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), row));
    ASSERT_TRUE(cache.amount(row, u"total"));

    struct Case {
        const char* name;
        std::function<void(Invoice&)> edit;
    };
    // Each edit is made on a fresh copy of the converted row with the same id, so a miss comes
    // from that one change and shows that the id alone does not find an amount.
    const Case cases[] = {
        {"the amounts", [](Invoice& r) { r.items[0].unitPrice = 200; }},
        {"the total override", [](Invoice& r) { r.totalAmountOverride = 500; }},
        {"the currency", [](Invoice& r) { r.currency = u"GBP"_s; }},
        {"the update time", [](Invoice& r) { r.updatedAt = Instant::fromUtcMicros(2'000'000); }},
    };
    for (const Case& c : cases) {
        Invoice edited = row;
        c.edit(edited);
        EXPECT_FALSE(cache.amount(edited, u"total")) << c.name;
        EXPECT_TRUE(cache.needsConversion(edited, u"EUR"_s, u"total")) << c.name;
    }
    Invoice dearer = row;
    dearer.items[0].unitPrice = 200;
    runTask(convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), dearer));
    EXPECT_NEAR(*cache.amount(dearer, u"total"), 240 * 0.91, 1e-9);
    // Both revisions share one id, yet 240 * 0.91 = 218.4 is stored beside 120 * 0.91 = 109.2 and
    // does not replace it.
    EXPECT_NEAR(*cache.amount(row, u"total"), 120 * 0.91, 1e-9) << "the old revision keeps its own";
}

TEST_F(InvoiceAmountConversionTest, AFailingServiceFallsBackToTheRowsOwnRatesOrTheFixedTable)
{
    DisplayCurrencyConverter failing{u"EUR"_s, [](QString, QString, double) -> QCoro::Task<double> {
                                         throw std::runtime_error("service down");
                                         // This line is not reached, but it makes the lambda a
                                         // coroutine. The exception is then kept in the task and
                                         // thrown where the task is awaited, not from the call
                                         // itself.
                                         co_return 0.0;
                                     }};
    Invoice own = dollars(u"own"_s, 100);
    // The row's own rates turn the gross of 150 into 150 * 0.5 / 1.0 = 75. The override takes the
    // place of the 120 that the line and its tax would give, and the net follows as 100 * 75 / 150
    // = 50.
    own.exchangeRates = QMap<QString, double>{{u"USD"_s, 1.0}, {u"EUR"_s, 0.5}};
    own.totalAmountOverride = 150;
    runTask(convertInvoiceAmountsForDisplay(cache, failing, own));
    EXPECT_NEAR(*cache.amount(own, u"total"), 75, 1e-9);
    EXPECT_NEAR(*cache.amount(own, u"subtotal"), 100 * 75.0 / 150.0, 1e-9) << "the net in proportion to the gross";

    // This row carries no rates of its own, so the fixed table is the last resort; 110 dollars
    // giving 100 euro means 1.10 dollars to the euro.
    const Invoice fixed = dollars(u"fixed"_s, 110);
    runTask(convertInvoiceAmountsForDisplay(cache, failing, fixed));
    EXPECT_NEAR(*cache.amount(fixed, u"subtotal"), 100, 1e-6) << "the fixed euro table";
    // The running mark has to go after a failure too, or later cells would still take the id for
    // one in flight and start nothing.
    EXPECT_FALSE(cache.isRunning(u"fixed"_s));
}

// The lev meets the euro at its fixed rate: no rate is asked for and a live table is not used.
TEST_F(InvoiceAmountConversionTest, LevaConvertAtTheFixedRate)
{
    Invoice row = dollars(u"leva"_s, 1017.92);
    row.currency = u"BGN"_s;
    runTask(convertInvoiceAmountsForDisplay(cache, DisplayCurrencyConverter::of(rates), row));
    EXPECT_EQ(fake.requestsFor(u"BGN"_s), 0);
    // The expected amount is about 520.45 euro, from dividing by the lev rate and not from an
    // answer of the fake.
    EXPECT_NEAR(*cache.amount(row, u"subtotal"), 1017.92 / 1.95583, 1e-9);
}

TEST_F(InvoiceAmountConversionTest, AReplyAfterTheCacheIsGoneIsDropped)
{
    fake.setSlowDelay(200ms);
    fake.setScenario(u"USD"_s, testing::ExchangeRateFake::Scenario::slow);
    // The cache lives on the heap so that the test can end its life while the slow request is
    // under way.
    auto owned = std::make_unique<InvoiceAmountConversionCache>();
    auto run = convertInvoiceAmountsForDisplay(*owned, DisplayCurrencyConverter::of(rates), dollars(u"late"_s, 10));
    // The reset must fall between the start of the conversion and its reply. The coroutine then
    // resumes with the cache gone and has to finish without touching it.
    owned.reset();
    runTask(std::move(run));
    // The request itself still went out once; what is dropped is the result.
    EXPECT_TRUE(testing::waitUntil([&] { return fake.requestsFor(u"USD"_s) == 1; }));
}

} // namespace
} // namespace quorvane
