// The editor's tariff price over a fake lookup on the manual clock: a run writes its price and
// ends updated, an edit of the price or a new paying party stands it down, overlapping runs leave
// only the last one's result, a slow configuration times out, and a save waits until settled.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Status = BaumitWorkOrderPricingStatus;

const QString kTenant = u"tenant-1"_qs;
const QString kBaumit = u"baumit-customer"_qs;

// Stands in for the tariff tables. The two loads end after their delays on the manual clock, so a
// test can stop a run in either wait; the quote answers at once and records what it was asked.
class FakeTariffLookup final : public TariffLookup {
public:
    explicit FakeTariffLookup(Clock& clock) : m_clock(clock) {}

    std::optional<QString> tariffCompanyId() const override { return kTenant; }
    QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() override
    {
        // Counted before the wait, so a read shows up even if its run is abandoned later.
        ++configReads;
        co_await m_clock.sleep(configDelay);
        // A copy: QCoro moves from what co_return names, and this member answers every read.
        co_return std::optional<TariffImportConfig>(config);
    }
    QCoro::Task<void> loadCatalogue() override
    {
        co_await m_clock.sleep(catalogueDelay);
    }
    BaumitQuote quote(const TariffStopSummary& stops) override
    {
        // Recorded before the plant is checked, so refused quotes count too.
        quotedFor.append(stops);
        // 10 EUR per unloading stop over 1000 EUR, for "Plant" loadings.
        if (!stops.firstLoadingAddress.contains(u"Plant"_qs))
            return BaumitQuote{u"unknownPlant"_qs, std::nullopt, std::nullopt};
        // Amounts are in cents: two unloading stops give 100000 + 1000 * 1, which is 1010 EUR, and
        // three give 1020 EUR.
        return BaumitQuote{u"matched"_qs, 100000, 1000 * (stops.unloadingCount - 1)};
    }

    std::optional<TariffImportConfig> config = TariffImportConfig{kTenant, kBaumit};
    // With 100 ms for each load, a run reads the configuration until 100 and the tables until 200.
    // The default step of settle, 250, passes both, while a step of 150 lands in the wait for the
    // tables.
    std::chrono::milliseconds configDelay{100};
    std::chrono::milliseconds catalogueDelay{100};
    int configReads = 0;
    QList<TariffStopSummary> quotedFor;

private:
    Clock& m_clock;
};

ActivityFormRow tariffRow(ActivityType type, const char* address)
{
    ActivityFormRow r;
    r.activity = type;
    r.address = QString::fromUtf8(address);
    r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-05T08:00:00Z"_qs)->microsSinceEpoch());
    return r;
}

class TariffPricingControllerTest : public ::testing::Test {
protected:
    TariffPricingControllerTest()
    {
        Customer baumit;
        // This customer has both the configured id and the tenant's company, so a run goes through
        // unless a test changes who pays.
        baumit.id = kBaumit;
        baumit.companyId = kTenant;
        account.set(editorCustomerProvider, std::optional<Customer>(baumit));
        PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
        // Spaces and lower case are deliberate input: the run has to read this as EUR.
        pricing.currency = u" eur "_qs;
        account.set(editorPricingProvider, pricing);
    }

    // The clock moved, then the resumptions it posted delivered.
    void settle(std::chrono::milliseconds by = std::chrono::milliseconds(250))
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
    double ratePrice() { return account.read(editorPricingProvider).ratePrice; }

    // The order of these members matters. The controller refers to the account, the lookup and the
    // clock, and its inputs read rows and userId, so it is declared last and destroyed first.
    testing::ManualClock clock;
    ProviderContainer app{{}, clock};
    ProviderContainer account{app, ProviderScope::account};
    FakeTariffLookup lookup{clock};
    QList<ActivityFormRow> rows{tariffRow(ActivityType::loading, "  Plant North "), tariffRow(ActivityType::unloading, "Sofia"),
        tariffRow(ActivityType::unloading, "Varna")};
    std::optional<QString> userId = u"user-1"_qs;
    // The inputs are functions, not values, so a test can change the rows or sign the user out and
    // the next call of the controller sees it.
    TariffPricingController controller{account, lookup, clock,
        TariffPricingController::Inputs{[this] { return rows; }, [this] { return userId; }}};
};

TEST(TariffStopSummaryTest, StopsAreSummedUpForTheTables)
{
    // The midpoint in front must not be taken as the loading stop, and the second loading must not
    // replace the first. Addresses come out trimmed, and the last unloading stop is Varna.
    const QList<ActivityFormRow> rows{tariffRow(ActivityType::midpoint, "Depot"), tariffRow(ActivityType::loading, " Plant A "),
        tariffRow(ActivityType::unloading, "Sofia"), tariffRow(ActivityType::loading, "Plant B"), tariffRow(ActivityType::unloading, " Varna ")};
    const TariffStopSummary s = summarizeTariffStops(rows);
    EXPECT_EQ(s.firstLoadingAddress, u"Plant A"_qs);
    EXPECT_EQ(s.lastUnloadingAddress, u"Varna"_qs);
    EXPECT_EQ(s.loadingDate, QDate(2026, 3, 5));
    EXPECT_EQ(s.unloadingCount, 2);
    EXPECT_EQ(summarizeTariffStops({}), TariffStopSummary{});

    PricingConfiguration a = PricingConfiguration::jsonDefaults();
    struct Case {
        const char* what;
        std::function<void(PricingConfiguration&)> change;
        bool differs;
    };
    // Rate, supplier price, price per kilometre, type, currency and forwarder mode count as a
    // difference; the client price, kilometres, totals and supplier number do not. A rate that is
    // not a number has to count as a change as well.
    const Case cases[] = {
        {"rate", [](auto& p) { p.ratePrice = 1; }, true},
        {"supplier price", [](auto& p) { p.supplierPrice = 1; }, true},
        {"price per km", [](auto& p) { p.pricePerKilometer = 1; }, true},
        {"type", [](auto& p) { p.pricingType = PricingType::kilometerBased; }, true},
        {"currency", [](auto& p) { p.currency = u"BGN"_qs; }, true},
        {"forwarder", [](auto& p) { p.isForwarder = true; }, true},
        {"NaN rate", [](auto& p) { p.ratePrice = std::nan(""); }, true},
        {"client price", [](auto& p) { p.clientPrice = 5; }, false},
        {"kilometres", [](auto& p) { p.totalKilometers = 5; }, false},
        {"total and profit", [](auto& p) { p.calculatedTotal = 5; p.profit = 3; }, false},
        {"supplier number", [](auto& p) { p.supplierOrderNumber = u"S"_qs; }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so nothing but its own change can make the two
        // differ.
        PricingConfiguration b = a;
        c.change(b);
        EXPECT_EQ(pricingDiffersForTariff(a, b), c.differs) << c.what;
    }
}

TEST_F(TariffPricingControllerTest, ARunWritesThePriceAndEndsUpdated)
{
    EXPECT_TRUE(controller.isTariffPricingSettled());
    controller.refresh();
    EXPECT_TRUE(controller.active());
    EXPECT_FALSE(controller.isTariffPricingSettled());
    // The run is active and unsettled while its status is still idle, so the status alone does not
    // tell whether a save may go ahead.
    EXPECT_EQ(controller.state().status, Status::idle);
    EXPECT_EQ(controller.state().input->currency, u"EUR"_qs);
    // Exactly the configuration's delay: the payer is now confirmed and the run is waiting for the
    // tables.
    settle(std::chrono::milliseconds(100));
    EXPECT_EQ(controller.state().status, Status::loading);
    settle();
    EXPECT_EQ(controller.state().status, Status::updated) << "the controller's own write does not stand it down";
    // Two unloading stops: 1000 for the match plus 10 for the second stop.
    EXPECT_DOUBLE_EQ(ratePrice(), 1010.0);
    EXPECT_DOUBLE_EQ(account.read(editorPricingProvider).calculatedTotal, 1010.0);
    EXPECT_TRUE(controller.isTariffPricingSettled());

    // While active, a change of the summarised stops runs again; other edits do not.
    rows[1].comment = u"gate 3"_qs;
    controller.stopsChanged();
    // A comment is not part of the stop summary, so no run starts and the price is still settled
    // without moving the clock.
    EXPECT_TRUE(controller.isTariffPricingSettled());
    rows.append(tariffRow(ActivityType::unloading, "Ruse"));
    controller.stopsChanged();
    settle();
    // The third unloading stop adds another 10.
    EXPECT_DOUBLE_EQ(ratePrice(), 1020.0);

    // A price typed by the user stands it down; the price stays.
    EditorPricingNotifier(account).setPricingRatePrice(900);
    EXPECT_EQ(controller.state(), TariffPricingState{});
    EXPECT_FALSE(controller.active());
    rows.removeLast();
    controller.stopsChanged();
    settle();
    // The stops are back to two, which would be priced at 1010; 900 staying shows that a
    // controller that stood down no longer reacts to stop changes.
    EXPECT_DOUBLE_EQ(ratePrice(), 900.0);
}

TEST_F(TariffPricingControllerTest, WhoPaysDecidesWhetherAnythingRuns)
{
    // Another company's customer: reset at once, nothing read.
    Customer other;
    other.id = u"c-2"_qs;
    other.companyId = u"other-company"_qs;
    account.set(editorCustomerProvider, std::optional<Customer>(other));
    controller.refresh();
    // Checked without moving the clock, as the company alone decides this.
    EXPECT_FALSE(controller.active());
    EXPECT_EQ(lookup.configReads, 0);

    // A customer of the tenant that is not the configured one: reset once the configuration is read.
    other.companyId = kTenant;
    account.set(editorCustomerProvider, std::optional<Customer>(other));
    controller.refresh();
    settle();
    // One read proves that the run got past the company check and was ended by the configured
    // customer id.
    EXPECT_EQ(lookup.configReads, 1);
    EXPECT_EQ(controller.state(), TariffPricingState{});

    // Signed out: no run.
    userId.reset();
    controller.refresh();
    // Still the one read from before, so the signed-out refresh did not reach the lookup.
    EXPECT_EQ(lookup.configReads, 1);

    // In forwarder mode the supplier pays, a change of the customer is nothing, and the price
    // goes to both the rate and the supplier price.
    userId = u"user-1"_qs;
    Customer baumit;
    // No company id is set on this customer, and the run still goes ahead on the matching id.
    baumit.id = kBaumit;
    account.set(editorIsForwarderProvider, true);
    account.set(editorSupplierProvider, std::optional<Customer>(baumit));
    // Forwarder mode is held in two places, the provider and the pricing itself, and the test
    // switches both before the run starts.
    EditorPricingNotifier(account).setPricingForwarderMode(true);
    controller.refresh();
    // Stops in the wait for the tables, so the customer is cleared while a run is under way and
    // the run has to survive it.
    settle(std::chrono::milliseconds(150));
    account.set(editorCustomerProvider, std::optional<Customer>());
    settle();
    EXPECT_EQ(controller.state().status, Status::updated);
    EXPECT_DOUBLE_EQ(account.read(editorPricingProvider).supplierPrice, 1010.0);
    EXPECT_DOUBLE_EQ(ratePrice(), 1010.0);
    account.set(editorSupplierProvider, std::optional<Customer>());
    // Losing the supplier, who is the payer here, resets at once, with no step of the clock.
    EXPECT_EQ(controller.state().status, Status::idle);
}

TEST_F(TariffPricingControllerTest, OverlappingRunsLeaveOnlyTheLastOnesResult)
{
    controller.refresh();
    settle(std::chrono::milliseconds(150)); // the first run waits for the tables
    rows[0].address = u"Quarry"_qs;
    // The second run starts at 150 and ends at 350. The first one wakes at 200, finds itself
    // replaced and must stop before asking for a quote.
    controller.refresh();
    settle();
    EXPECT_EQ(lookup.quotedFor.size(), 1) << "the first run stopped at its check";
    EXPECT_EQ(lookup.quotedFor.first().firstLoadingAddress, u"Quarry"_qs);
    // The tables do not know Quarry, so the run ends failed but keeps the quote with its reason,
    // and the rate stays untouched.
    EXPECT_EQ(controller.state().status, Status::failed);
    EXPECT_EQ(controller.state().quote->status, u"unknownPlant"_qs);
    EXPECT_DOUBLE_EQ(ratePrice(), 0.0);

    // An edit of the rate while loading: reset, and the lookup ends without writing.
    rows[0].address = u"Plant North"_qs;
    controller.refresh();
    // Again in the wait for the tables, so the edit below meets a run that has not written its
    // price yet.
    settle(std::chrono::milliseconds(150));
    EXPECT_EQ(controller.state().status, Status::loading);
    EditorPricingNotifier(account).setPricingRatePrice(777);
    settle();
    EXPECT_EQ(controller.state(), TariffPricingState{});
    EXPECT_DOUBLE_EQ(ratePrice(), 777.0);
}

TEST_F(TariffPricingControllerTest, CurrencyAndTimeLimitsFailTheRun)
{
    EditorPricingNotifier(account).setPricingCurrency(u"BGN"_qs);
    controller.refresh();
    settle();
    EXPECT_EQ(controller.state().status, Status::failed);
    EXPECT_TRUE(controller.state().currencyMismatch);
    // A currency mismatch ends the run before any quote is asked for.
    EXPECT_TRUE(lookup.quotedFor.isEmpty());
    // A failed run counts as unsettled, although nothing is running any more.
    EXPECT_FALSE(controller.isTariffPricingSettled());

    EditorPricingNotifier(account).setPricingCurrency(u"EUR"_qs);
    lookup.configDelay = std::chrono::seconds(40);
    controller.refresh();
    // At 31 seconds the configuration, due at 40, has not arrived and the run has already given
    // up. No quote and no mismatch flag set this failure apart from the others.
    clock.advance(std::chrono::seconds(31));
    EXPECT_EQ(controller.state().status, Status::failed);
    EXPECT_FALSE(controller.state().quote);
    EXPECT_FALSE(controller.state().currencyMismatch);
    // Now at 41 seconds, so the configuration did arrive, for a run that is over.
    clock.advance(std::chrono::seconds(10)); // the late configuration changes nothing
    EXPECT_EQ(controller.state().status, Status::failed);
}

TEST_F(TariffPricingControllerTest, ASaveWaitsUntilThePriceIsSettled)
{
    const TariffPricingGate gate = bindTariffPricingHooks(controller);
    // The save tasks take this function and the answer by reference, so both must live until the
    // last task has ended.
    const std::function<QCoro::Task<bool>()> awaitPrice = gate.awaitPrice;
    controller.refresh();
    // Three outcomes: empty while the save still waits, true when it may go on, false when it is
    // held back.
    std::optional<bool> answer;
    startOwnedTask(&controller, u"save"_qs, [&]() -> QCoro::Task<void> { answer = co_await awaitPrice(); });
    EXPECT_FALSE(answer);
    // The gate follows the controller, so it reads unsettled for as long as the run does.
    EXPECT_FALSE(gate.settled());
    settle();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer);

    // A failed suggestion holds the save back until "Keep entered price".
    rows[0].address = u"Quarry"_qs;
    // Quarry has no tariff, so this run will end failed.
    controller.refresh();
    answer.reset();
    startOwnedTask(&controller, u"save"_qs, [&]() -> QCoro::Task<void> { answer = co_await awaitPrice(); });
    settle();
    EXPECT_EQ(answer, false);
    controller.reset();
    // The reset settles the gate without a new price, so a later save would not be held back by
    // the old failure.
    EXPECT_TRUE(gate.settled());

    // The editor closing while a save waits answers false.
    controller.refresh();
    answer.reset();
    startOwnedTask(&controller, u"save"_qs, [&]() -> QCoro::Task<void> { answer = co_await awaitPrice(); });
    // Disposing must wake the waiting save: one pass of the event loop delivers its answer, with
    // no step of the clock.
    controller.dispose();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, false);
    // Moves the clock past the fake's delays, so that waits still pending come due while the
    // lookup exists.
    settle();
}

TEST(TariffPricingWithoutTablesTest, WithoutATariffConfigurationNothingRuns)
{
    testing::ManualClock clock;
    ProviderContainer app{{}, clock};
    ProviderContainer account{app, ProviderScope::account};
    NoTariffLookup none;
    // A signed-in user, a customer and a Plant loading are all present, so the lookup without a
    // tariff is what keeps the run from starting.
    TariffPricingController controller(account, none, clock,
        TariffPricingController::Inputs{[] { return QList<ActivityFormRow>{tariffRow(ActivityType::loading, "Plant")}; },
            [] { return std::optional<QString>(u"user-1"_qs); }});
    Customer customer;
    customer.id = u"c-1"_qs;
    account.set(editorCustomerProvider, std::optional<Customer>(customer));
    controller.refresh();
    // Far beyond the delays used above, so a run that had started would have shown itself by now.
    clock.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.state(), TariffPricingState{});
    EXPECT_FALSE(controller.active());
    EXPECT_TRUE(controller.isTariffPricingSettled());
}

} // namespace
} // namespace quorvane
