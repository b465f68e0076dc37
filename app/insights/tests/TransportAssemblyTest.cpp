// The transport report assembly over in-process sources: which orders it takes for each kind,
// the truck map of the fleet overview, linked expenses, actual distances from the stored value or
// the GPS source (which answers, fails, or never ends), the fuel estimates four at a time, and a
// failed read or estimate reaching the caller only once nothing runs on in the sources it frees.

#include "domain/tests/catalogue/TripStops.h"
#include "insights/reports/TransportReportAssembly.h"
#include "testing/Latch.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <stdexcept>
#include <string>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Runs the transport report assembly over sources held in memory and checks both the dataset it
// returns and how it behaves while reads and estimates are under way. `Fixture` gives prepared
// answers and records what it was asked; `HeldSources` extends it with latches, so a test decides
// which read or estimate ends first. The coroutines go on only while the event loop turns, so a
// test either runs a task to its end or turns the loop until a condition holds. Times are written
// as ISO texts with an offset and must parse, since the result is dereferenced unchecked.
Instant instant(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// An order of one 500 km leg, loaded at the given time and unloaded a day later, priced at 1000
// EUR. The truck id is made from the plate, so orders with the same plate belong to the same
// truck.
Trip assemblyOrder(const char* id, const char* loading, const char* plate = "CA1234AB")
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = u"WO-"_qs + trip.id;
    trip.status = u"active"_qs;
    trip.truckId = u"truck-"_qs + QString::fromLatin1(plate);
    trip.truckPlateNumber = QString::fromLatin1(plate);
    // Lies before March, so an order of these tests falls into the March period by its loading
    // time and not by its creation.
    trip.createdAt = instant("2025-02-01T08:00:00+02:00");
    TripActivity load = testing::tripStop(TripActivityType::loading, u"Sofia"_qs, instant(loading));
    load.distanceToNext = 500000;
    // One day is 86,400 s times 1,000,000 µs. The product does not fit 32 bits, hence the cast
    // before multiplying.
    trip.activities = {load,
        testing::tripStop(TripActivityType::unloading, u"Varna"_qs, load.dateTime.addMicros(qint64(86400) * 1000000))};
    trip.pricingConfiguration = PricingConfiguration{.ratePrice = 1000, .currency = u"EUR"_qs};
    return trip;
}

// Names no truck and no fleet; tests that need a scope add it to their copy.
TransportReportRequest march()
{
    TransportReportRequest request;
    request.period = {QDate(2025, 3, 1), QDate(2025, 3, 31)};
    return request;
}

// The sources in memory; the GPS source answers, fails once started, or answers late (once the test
// opens `lateGps`).
enum class GpsMode { answers, fails, late };

// Tests fill in the answers before the run and read the records after it. The estimator's function
// holds a pointer to this object, so a fixture must not be copied or moved, and has to live until
// every ask has ended.
struct Fixture : TransportReportSources {
    QList<Trip> trips;
    FinanceLedger ledger;
    QList<WorkOrderExpenseTotal> expenseTotals;
    QHash<QString, TripActualDistanceResult> gps;
    GpsMode gpsMode = GpsMode::answers;
    testing::Latch lateGps;
    // One entry per call, so a comparison checks the number of calls as well as the ids.
    QList<QList<QString>> gpsAsked;
    // Stays empty until the ledger is read, which lets a test prove that it was not; a second read
    // replaces the first query.
    std::optional<TransportLedgerQuery> ledgerQuery;
    int inFlight = 0;
    int mostInFlight = 0;
    TransportFuelCostEstimator estimator{[this](QStringList, QString) -> QCoro::Task<QMap<QString, double>> {
        ++inFlight;
        // The peak is taken right after the count goes up, before the pause lets other estimates
        // start.
        mostInFlight = std::max(mostInFlight, inFlight);
        // Under way over a few turns of the loop, so that the estimates started together overlap;
        // how many run together does not depend on the pause's length.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --inFlight;
        // Answers with a price for BG alone, 1.2 a litre, whichever countries were asked.
        co_return QMap<QString, double>{{u"BG"_qs, 1.2}};
    }};

    QCoro::Task<QList<Trip>> workOrders() override { co_return trips; }
    QCoro::Task<FinanceLedger> financeLedger(TransportLedgerQuery query) override
    {
        ledgerQuery = query;
        co_return ledger;
    }
    QCoro::Task<QList<VehicleReportRow>> excludedDocuments(TransportLedgerQuery) override { co_return QList<VehicleReportRow>{}; }
    QCoro::Task<QList<WorkOrderExpenseTotal>> workOrderExpenses(ReportPeriod) override { co_return expenseTotals; }
    QCoro::Task<QHash<QString, TripActualDistanceResult>> gpsActuals(QList<QString> ids) override
    {
        // Recorded before the mode is looked at, so a call that fails or waits is counted too.
        gpsAsked.append(ids);
        if (gpsMode == GpsMode::fails) {
            // Fails on a later turn of the loop, as a stream that breaks once under way does.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("GPS stream broke");
        }
        if (gpsMode == GpsMode::late)
            co_await testing::passLatch(lateGps);
        co_return gps;
    }
    TransportFuelCostEstimator* fuelEstimator() override { return &estimator; }
};

TEST(TransportAssemblyTest, SelectsScopedOrdersOfThePeriodAndTheirDistances)
{
    Fixture f;
    // "late" loads at 00:30 on 1 April at +03:00, which is still 21:30 on 31 March in UTC. It must
    // be left out, so the period goes by local days. "other" has a different plate and falls out
    // by the truck.
    f.trips = {assemblyOrder("late", "2025-04-01T00:30:00+03:00"), assemblyOrder("b", "2025-03-20T10:00:00+02:00"),
        assemblyOrder("a", "2025-03-31T23:59:00+03:00"), assemblyOrder("other", "2025-03-05T10:00:00+02:00", "PB0000AA"),
        assemblyOrder("stored", "2025-03-02T10:00:00+02:00")};
    // The order named "stored". Zero is a recorded distance here, not a missing one.
    f.trips[4].actualDistance = 0;
    TripActualDistanceResult available;
    available.status = TripActualDistanceStatus::available;
    available.actual_distance_meters = 301000;
    TripActualDistanceResult missing;
    missing.status = TripActualDistanceStatus::missingGpsData;
    // A distance beside a status other than available, there to show that the status decides and
    // the 5 m are not used.
    missing.actual_distance_meters = 5;
    f.gps = {{u"b"_qs, available}, {u"a"_qs, missing}};
    TransportReportRequest request = march();
    // Typed in lower-case Cyrillic with blanks, yet it has to select the plate CA1234AB: case,
    // blanks and look-alike letters must not matter.
    request.truckLabel = u"са 1234 ав"_qs;
    const TransportReportDataset dataset =
        runTask(assembleTransportReport(f, request, TransportReportType::fleetDistanceActivity, u"EUR"_qs));
    QList<QString> ids;
    for (const TransportReportRow& row : dataset.rows)
        ids.append(row.trip.id);
    EXPECT_EQ(ids, (QList<QString>{u"stored"_qs, u"b"_qs, u"a"_qs})) << "report date ascending, 23:59 of the last day in";
    EXPECT_EQ(f.gpsAsked, (QList<QList<QString>>{{u"b"_qs, u"a"_qs}})) << "a stored 0 m is not asked again";
    EXPECT_TRUE(dataset.rows[0].hasActualDistance);
    EXPECT_EQ(dataset.rows[0].actualKm, 0.0);
    // Distances come in metres and are reported in kilometres: 301,000 m is 301 km.
    EXPECT_EQ(dataset.rows[1].actualKm, 301.0);
    EXPECT_FALSE(dataset.rows[2].hasActualDistance) << "a result that is not available gives none";
    EXPECT_FALSE(f.ledgerQuery) << "no ledger outside the truck ledger";
}

TEST(TransportAssemblyTest, ProfitabilityLinksExpensesAndEstimatesFourAtATime)
{
    // Three orders to estimate can keep only three workers busy, while ten reach the limit of
    // four. The "fuelled" order added below has its own fuel cost and does not count.
    for (const auto& [orders, workers] : {std::pair(3, 3), std::pair(10, 4)}) {
        Fixture f;
        for (int i = 0; i < orders; ++i) {
            f.trips.append(assemblyOrder(QByteArray::number(i).constData(), "2025-03-10T10:00:00+02:00"));
            // The toll countries are what the estimator has to ask prices for; without them it
            // falls back to a fixed price, as the last check shows.
            f.trips.last().activities[0].tollsByCountry = QMap<QString, double>{{u"BG"_qs, 12}};
        }
        f.trips[0].activities[0].tollCostToNext = 12;
        f.trips.append(assemblyOrder("fuelled", "2025-03-11T10:00:00+02:00"));
        f.trips.last().fuelCost = 40;
        // The id " 1 " has blanks around it and must still find order 1. The second total belongs
        // to no order of the report and must add nothing.
        f.expenseTotals = {{u" 1 "_qs, u"USD"_qs, 110}, {u"not-selected"_qs, u"USD"_qs, 110}};
            const TransportReportDataset dataset =
            runTask(assembleTransportReport(f, march(), TransportReportType::workOrderProfitability, u"EUR"_qs));
        ASSERT_EQ(dataset.rows.size(), orders + 1);
        EXPECT_EQ(f.mostInFlight, workers) << orders << " orders";
        // Summed over all rows, so an expense linked twice or to a wrong order would show: 40 of
        // fuel and 110 USD turned into 100 EUR make 140.
        double recorded = 0;
        for (const TransportReportRow& row : dataset.rows)
            recorded += row.recordedCost;
        EXPECT_NEAR(recorded, 40 + 100, 1e-9) << "the order's fuel and 110 USD at the fixed rate, only on the selected order";
        // 500 km at 30 litres per 100 km is 150 litres, at 1.2 that is 180, and the 12 of tolls
        // bring it to 192.
        EXPECT_NEAR(dataset.rows[0].estimatedCost, 12 + 500.0 / 100 * 30 * 1.2, 1e-9) << "tolls and the priced fuel";
        // It loads a day after the others, so the order by date puts it last.
        EXPECT_EQ(dataset.rows.last().trip.id, u"fuelled"_qs);
        EXPECT_NEAR(dataset.rows.last().estimatedCost, 0, 1e-9) << "an order with its own fuel cost gets no estimate";
        Trip countryless = assemblyOrder("x", "2025-03-10T10:00:00+02:00");
        // The same 150 litres at 1.5 make 225.
        EXPECT_NEAR(runTask(f.estimator.estimate(countryless)), 225, 1e-9) << "500 km crossing no toll country: 1.5 a litre";
    }
}

TEST(TransportAssemblyTest, TruckLedgerTakesTheLedgersOrdersAndFleetOverviewMapsPlates)
{
    Fixture f;
    // The first order loads in February but is in the ledger; the second loads in March and is
    // not. Only the first may appear, so the ledger decides and not the period.
    f.trips = {assemblyOrder("in-ledger", "2025-02-10T10:00:00+02:00"), assemblyOrder("not", "2025-03-10T10:00:00+02:00", "PB0000AA")};
    // Leaves the plate as the only thing that identifies this order's truck.
    f.trips[1].truckId.reset();
    FinanceLedgerEntry income;
    // The key is "order-" followed by the order's id, which ties this entry to the first order.
    income.key = u"order-in-ledger"_qs;
    income.kind = TruckFinanceEntryType::orderRevenue;
    income.gross = 640;
    income.invoiceStatus = u"Invoiced"_qs;
    FinanceLedgerEntry small{.key = u"expense-1"_qs, .kind = TruckFinanceEntryType::operatingExpense, .gross = 10};
    // Negative, so sorting by plain value would put it behind the entry of 10; by absolute value
    // 90 comes first.
    FinanceLedgerEntry large{.key = u"invoice-2"_qs, .kind = TruckFinanceEntryType::financeExpense, .gross = -90, .itemTypes = u"Fuel"_qs};
    f.ledger.entries = {income, small, large};
    f.ledger.workOrderRevenue = 640;
    TransportReportRequest request = march();
    // The first truck has the id of an order's truck but writes the plate with blanks, so the
    // result shows whose text wins. The second has no order at all.
    request.fleetTrucks = {{u"truck-CA1234AB"_qs, u"CA 1234 AB"_qs}, {u"truck-3"_qs, u"EB 1111 EB"_qs}};
    const TransportReportDataset dataset =
        runTask(assembleTransportReport(f, request, TransportReportType::truckWorkOrderLedger, u"EUR"_qs));
    ASSERT_EQ(dataset.rows.size(), 1) << "the ledger's orders, whatever their date";
    EXPECT_EQ(dataset.rows[0].revenue, 640);
    EXPECT_EQ(dataset.rows[0].invoiceStatus, u"Invoiced"_qs);
    EXPECT_TRUE(f.gpsAsked.isEmpty()) << "the fleet overview asks no GPS distance";
    // Two of the three entries: the order's revenue is not listed among the expenses.
    ASSERT_EQ(dataset.expenses.size(), 2);
    EXPECT_EQ(dataset.expenses[0].type, u"Financial document"_qs) << "largest absolute gross first";
    EXPECT_EQ(dataset.expenses[0].category, u"Fuel"_qs);
    EXPECT_EQ(dataset.incomeOverride, 640.0);
    EXPECT_EQ(dataset.fleetPlates, (QList<QString>{u"CA 1234 AB"_qs, u"EB 1111 EB"_qs}));
    ASSERT_TRUE(f.ledgerQuery);
    EXPECT_EQ(f.ledgerQuery->scopeLabel, u"Truck"_qs);
    // Trucks met in the orders come first, in the order of the trips, and fleet trucks without an
    // order follow.
    const QList<std::pair<QString, QString>> expected{{u"truck-CA1234AB"_qs, u"CA 1234 AB"_qs}, {u"plate:PB0000AA"_qs, u"PB0000AA"_qs},
        {u"truck-3"_qs, u"EB 1111 EB"_qs}};
    EXPECT_EQ(f.ledgerQuery->fleetPlates, expected) << "an order without truck id enters by its plate; the fleet replaces by id";

    // The same request and sources again, now narrowed to one truck; the recorded query is the one
    // of this second run.
    request.truckId = u"truck-CA1234AB"_qs;
    request.truckLabel = u"CA1234AB"_qs;
    runTask(assembleTransportReport(f, request, TransportReportType::truckWorkOrderLedger, u"EUR"_qs));
    EXPECT_TRUE(f.ledgerQuery->fleetPlates.isEmpty()) << "one truck: no split over the fleet";
    EXPECT_EQ(f.ledgerQuery->scopeLabel, u"CA1234AB"_qs);
}

// Sets the flag only if the assembly ends without an exception; a failure leaves through the task
// instead. Both pointers must stay valid until the task has ended.
QCoro::Task<void> assembleInto(TransportReportSources* sources, bool* finished)
{
    co_await assembleTransportReport(*sources, march(), TransportReportType::workOrderRegister, u"EUR"_qs);
    *finished = true;
}

TEST(TransportAssemblyTest, AFailingGpsSourceEndsTheAssemblyAndASilentOneKeepsItWaiting)
{
    Fixture f;
    f.trips = {assemblyOrder("a", "2025-03-10T10:00:00+02:00")};
    f.gpsMode = GpsMode::fails;
    EXPECT_THROW(runTask(assembleTransportReport(f, march(), TransportReportType::workOrderRegister, u"EUR"_qs)), std::runtime_error);

    // A source that has not answered yet keeps the assembly waiting; it ends when the source does.
    f.gpsMode = GpsMode::late;
    bool finished = false;
    // The task starts at once and runs to its first wait, so it is already under way before the
    // loop below turns.
    QCoro::Task<void> running = assembleInto(&f, &finished);
    QElapsedTimer waited;
    waited.start();
    // Turns the event loop for 100 ms, which gives an assembly that does not wait for the GPS
    // source the chance to finish and be noticed.
    while (waited.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(finished);
    // Must come before the task is run to its end, which would otherwise not be reached.
    f.lateGps.open();
    runTask(std::move(running));
    EXPECT_TRUE(finished);
}

// Sources whose ledger and excluded documents reads wait at gates of their own and then answer or
// fail, and whose estimator's asks wait too (the one for Romania fails). The report flow frees its
// sources once the assembly ended; here they are only marked let go, and a read that resumes or
// an estimate asked after that is recorded.
struct HeldSources : Fixture {
    // A gate for each of the two reads, so a test can end either of them first.
    testing::Latch ledgerGate;
    testing::Latch excludedGate;
    bool ledgerFails = false;
    bool excludedFails = false;
    // Counts reads that failed as well as those that answered.
    int readsEnded = 0;
    testing::Latch failingAsk;
    testing::Latch otherAsks;
    // Counts every ask ever made, while `asksUnderWay` goes down again as asks end; together they
    // tell a finished ask from one never started.
    int asks = 0;
    int asksUnderWay = 0;
    bool letGo = false;
    QStringList touchedAfterLetGo;
    TransportFuelCostEstimator heldEstimator{[this](QStringList countries, QString) -> QCoro::Task<QMap<QString, double>> {
        // Comes first in the function, so an ask made after the sources were let go is recorded
        // even if it never passes its gate.
        touch(u"an estimate asked"_qs);
        ++asks;
        ++asksUnderWay;
        // The countries decide which gate the ask waits at, so one failing order can be released
        // while the others are still held.
        const bool fails = countries.contains(u"RO"_qs);
        testing::Latch& gate = fails ? failingAsk : otherAsks;
        auto passing = testing::passLatch(gate);
        co_await std::move(passing);
        // Lowered before the throw, so a failed ask no longer counts as under way either.
        --asksUnderWay;
        if (fails)
            throw std::runtime_error("diesel prices failed");
        co_return QMap<QString, double>{{u"BG"_qs, 1.2}};
    }};

    void touch(const QString& what)
    {
        if (letGo)
            touchedAfterLetGo.append(what);
    }
    // Waits at `gate`, then gives `answer` or fails.
    template<typename T>
    QCoro::Task<T> heldRead(testing::Latch& gate, bool fails, QString what, T answer)
    {
        auto passing = testing::passLatch(gate);
        co_await std::move(passing);
        touch(u"the "_qs + what + u" read resumed"_qs);
        // Counted ahead of the throw, so a test can wait for a failing read in the same way as for
        // one that answers.
        ++readsEnded;
        if (fails)
            throw std::runtime_error(what.toStdString() + " read failed");
        co_return answer;
    }
    QCoro::Task<FinanceLedger> financeLedger(TransportLedgerQuery) override
    {
        // Hands on the task without awaiting it; the ledger is copied when the read starts, so
        // later changes to the field do not reach the answer.
        return heldRead(ledgerGate, ledgerFails, u"ledger"_qs, ledger);
    }
    QCoro::Task<QList<VehicleReportRow>> excludedDocuments(TransportLedgerQuery) override
    {
        return heldRead(excludedGate, excludedFails, u"excluded documents"_qs, QList<VehicleReportRow>{});
    }
    // Puts the held estimator in place of the one `Fixture` answers with.
    TransportFuelCostEstimator* fuelEstimator() override { return &heldEstimator; }
};

struct AssemblyEnd {
    bool done = false;
    // Empty when the assembly succeeded.
    std::string failure;
};

// The assembly as the report flow runs it: its sources are let go as soon as it ended, failed or not.
QCoro::Task<void> assembleThenLetGo(HeldSources* sources, TransportReportType kind, AssemblyEnd* end)
{
    try {
        auto assembling = assembleTransportReport(*sources, march(), kind, u"EUR"_qs);
        co_await std::move(assembling);
    } catch (const std::exception& error) {
        // The text is copied, since the exception is gone once the handler ends.
        end->failure = error.what();
    }
    // Reached on success and on failure alike. From here on a read that resumes or an estimate
    // asked is recorded as a late touch.
    sources->letGo = true;
    end->done = true;
}

TEST(TransportAssemblyTest, AFailedLedgerReadReachesTheCallerOnlyOnceTheOtherReadEnded)
{
    struct Case {
        const char* name;
        bool ledgerFails;
        bool excludedFails;
        // Which read ends first; the other is still under way meanwhile.
        bool ledgerFirst;
        const char* passedOn;
    };
    // In each case the read that ends first is a failing one, so the assembly has a reason to stop
    // while the other is still held. When both fail, the ledger's message is the one expected.
    const Case cases[] = {
        {"the ledger fails", true, false, true, "ledger read failed"},
        {"the other read fails", false, true, false, "excluded documents read failed"},
        {"both fail", true, true, true, "ledger read failed"},
    };
    for (const Case& c : cases) {
        // New sources for every case, with closed gates and counters at zero.
        HeldSources f;
        f.trips = {assemblyOrder("a", "2025-03-10T10:00:00+02:00")};
        f.ledgerFails = c.ledgerFails;
        f.excludedFails = c.excludedFails;
        AssemblyEnd end;
        QCoro::Task<void> running = assembleThenLetGo(&f, TransportReportType::truckWorkOrderLedger, &end);
        testing::Latch& first = c.ledgerFirst ? f.ledgerGate : f.excludedGate;
        testing::Latch& second = c.ledgerFirst ? f.excludedGate : f.ledgerGate;
        first.open();
        // Waits for the first read to have ended, and for that alone; the check after it then
        // shows whether the assembly ended too early.
        ASSERT_TRUE(testing::waitUntil([&] { return f.readsEnded == 1; })) << c.name;
        EXPECT_FALSE(end.done) << c.name << ": the failure reached the caller while the other read still ran";
        second.open();
        // Waits for both conditions, so that the second read has resumed before the record of late
        // touches is read.
        ASSERT_TRUE(testing::waitUntil([&] { return end.done && f.readsEnded == 2; })) << c.name;
        EXPECT_EQ(end.failure, c.passedOn) << c.name;
        EXPECT_TRUE(f.touchedAfterLetGo.isEmpty()) << c.name << ": " << f.touchedAfterLetGo.join(u", ").toStdString();
    }
}

TEST(TransportAssemblyTest, AFailedFuelEstimateReachesTheCallerOnlyOnceNoWorkerAsksTheEstimator)
{
    HeldSources f;
    for (int i = 0; i < 10; ++i) {
        // Only order 0 crosses RO and will fail; the other nine wait at the common gate.
        f.trips.append(assemblyOrder(QByteArray::number(i).constData(), "2025-03-10T10:00:00+02:00"));
        f.trips.last().activities[0].tollsByCountry = QMap<QString, double>{{i == 0 ? u"RO"_qs : u"BG"_qs, 12}};
    }
    AssemblyEnd end;
    QCoro::Task<void> running = assembleThenLetGo(&f, TransportReportType::workOrderProfitability, &end);
    // Four of the ten orders are taken and held. Order 0 has to be among them, or opening its gate
    // would release nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return f.asksUnderWay == 4; })) << "four estimates under way at once";
    f.failingAsk.open();
    // The failing ask has ended and three remain held: the moment at which the failure must not
    // yet have reached the caller.
    ASSERT_TRUE(testing::waitUntil([&] { return f.asksUnderWay == 3; }));
    EXPECT_FALSE(end.done) << "the failure reached the caller while " << f.asksUnderWay << " estimates still ran";
    f.otherAsks.open();
    ASSERT_TRUE(testing::waitUntil([&] { return end.done && f.asksUnderWay == 0; }));
    EXPECT_EQ(end.failure, "diesel prices failed");
    // Six orders were still waiting when the estimate failed. The three released asks end
    // normally, and their workers must stop there instead of taking another order.
    EXPECT_EQ(f.asks, 4) << "no worker takes a new order once an estimate failed";
    EXPECT_TRUE(f.touchedAfterLetGo.isEmpty()) << f.touchedAfterLetGo.size() << " after the sources were let go: "
                                               << f.touchedAfterLetGo.join(u", ").toStdString();
}

} // namespace
} // namespace quorvane
