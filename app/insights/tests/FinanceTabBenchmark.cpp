// The Finance tab over a year of 20,000 documents (five lines each, a third of them expenses, some
// credit notes, two currencies) held in memory behind the tab's figure sources, so that what is
// timed is the tab itself: from its construction to the first usable frame (every card loaded and
// the chart drawn) beside the same sources awaited bare, and the longest event the loop delivers
// while a range change makes every card redraw. Prints the figures; run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/insights/tests/insights_finance_tab_benchmark

#include "core/auth/AccountSession.h"
#include "core/runtime/LocalPreferences.h"
#include "testing/MemoryPreferenceStore.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/util/DateRangePresets.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceFigureWork.h"
#include "finance/api/FinanceSummary.h"
#include "insights/ui/FinanceScreen.h"
#include "insights/ui/finance/RevenueExpensesChart.h"
#include "testing/BenchTiming.h"
#include "testing/TimedApplication.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <cstdio>
#include <type_traits>
#include <vector>

using namespace quorvane;
using quorvane::testing::median;

namespace {

// Every timed figure gets one sample per round and is printed as the median, so a single slow
// round does not set the result.
constexpr int kRounds = 5;

using quorvane::testing::TimedApplication;

// Fixed, so that the presets select the same documents on every run. The newest document is issued
// on 2025-12-16, four days before this instant, which leaves none issued in the future.
const Instant kNow = *Instant::parseIso(u"2025-12-20T10:00:00Z"_qs);

// Built once, on the first call, and constant afterwards. The static is initialised once even
// under concurrent calls and lives until the program ends, so the workers can read it through the
// reference without a copy or a lock.
const QList<FinanceAnalyticsDocument>& year()
{
    static const QList<FinanceAnalyticsDocument> documents = [] {
        QList<FinanceAnalyticsDocument> list;
        const Instant first = *Instant::parseIso(u"2025-01-01T09:00:00Z"_qs);
        const QStringList statuses{u"draft"_qs, u"sent"_qs, u"paid"_qs, u"overdue"_qs};
        // Every field follows from the index alone, so each run gets identical data. Changing a
        // modulus shifts how the kinds, parties, currencies and days overlap.
        for (int i = 0; i < 20'000; ++i) {
            FinanceAnalyticsDocument d;
            d.id = u"doc-"_qs + QString::number(i);
            d.number = QString::number(2025000000 + i);
            d.kind = i % 20 == 0 ? FinancialDocumentType::creditNote : FinancialDocumentType::invoice;
            // Credit falls on i = 0, 3, 6 and so on, 6,667 documents in all. The 300 party names
            // below are a multiple of 3, so a party keeps to one payment type: Party 3 has only
            // credit, Party 4 only debit.
            d.paymentType = i % 3 == 0 ? PaymentType::credit : PaymentType::debit;
            d.status = statuses[i % statuses.size()];
            d.clientName = u"Party "_qs + QString::number(i % 300);
            // The days wrap after 350: i = 349 is issued on 16 December and i = 350 on 1 January
            // again. That puts 57 or 58 documents on each day, so the size of a range is
            // proportional to its days.
            d.issueDate = first.addSecs(qint64(i % 350) * 86400);
            d.dueDate = d.issueDate.addSecs(30 * 86400);
            // Uses the same cycle of four as the status above: i % 4 == 0 gives a draft in BGN,
            // and the sent, paid and overdue documents are in EUR.
            d.currency = i % 4 ? u"EUR"_qs : u"BGN"_qs;
            d.taxRate = 20;
            for (int l = 0; l < 5; ++l) {
                InvoiceLineItem line;
                // The plate stands in the text of the line, and all five lines of a document name
                // the same one. There are 40 plates, CA1000AB to CA1039AB, so document 41 names
                // CA1001AB again.
                line.description = u"Freight CA"_qs + QString::number(1000 + i % 40) + u"AB"_qs;
                line.quantity = 1;
                line.unitPrice = 100 + l;
                d.subtotal += line.netAmount();
                d.items.append(line);
            }
            // The factor must agree with the taxRate of 20 set above. A subtotal of 510, for
            // example, gives 102 of tax and a total of 612.
            d.tax = d.subtotal * 0.2;
            d.total = d.subtotal + d.tax;
            list.append(d);
        }
        return list;
    }();
    return documents;
}

// The scope's days of the year, kept on a worker as the finance module keeps them.
QCoro::Task<QList<FinanceAnalyticsDocument>> inScope(const FinanceScope& scope)
{
    // The two days are worked out here and captured by value. The worker therefore holds no
    // reference to the scope, which belongs to the caller.
    QCoro::Task<QList<FinanceAnalyticsDocument>> keeping = computeFigureInBackground(year().size(),
        [first = dayOf(scope.range.start), last = dayOf(scope.range.end)] { return documentsIssuedWithin(year(), first, last); });
    co_return co_await std::move(keeping);
}

// `figure` of the scope's documents, worked out on a worker as the finance module works it out.
template<typename Figure>
QCoro::Task<std::invoke_result_t<Figure, const QList<FinanceAnalyticsDocument>&>> figureOfScope(FinanceScope scope, Figure figure)
{
    // The scope is taken by value, so this coroutine's frame owns a copy for as long as it runs.
    // The provider functions below can pass on their reference parameter and return at once.
    QCoro::Task<QList<FinanceAnalyticsDocument>> keeping = inScope(scope);
    const QList<FinanceAnalyticsDocument> inRange = co_await std::move(keeping);
    // A second background step, started only when the filtering has finished. The lambda holds its
    // own QList, which shares the data instead of copying the documents, so the list stays valid
    // on the worker whatever happens to this frame.
    auto summing = computeFigureInBackground(inRange.size(), [inRange, figure] { return figure(inRange); });
    co_return co_await std::move(summing);
}

// The summary of the scope's days, computed as the finance module computes it.
QCoro::Task<FinanceSummary> memorySummary(Ref, const FinanceScope& scope)
{
    // Beside the documents in range, this figure is also given the whole unfiltered year. Passing
    // kNow keeps the result independent of the day on which the benchmark is run.
    return figureOfScope(scope, [](const QList<FinanceAnalyticsDocument>& documents) {
        return summarizeFinanceDocuments(documents, year(), u"EUR"_qs, kNow);
    });
}

// A constant answer without a worker: the coroutine never suspends, and the scope is ignored, so a
// range change brings back the same numbers.
QCoro::Task<TripInvoicingSummary> memoryCoverage(Ref, const FinanceScope&)
{
    co_return TripInvoicingSummary{1200, 300, 1.8e6, 4.5e5};
}

QCoro::Task<QList<CounterpartyTotal>> memoryVendors(Ref, const FinanceScope& scope)
{
    return figureOfScope(scope, [](const QList<FinanceAnalyticsDocument>& documents) {
        return expensesBySupplier(documents, u"EUR"_qs);
    });
}

// The families have static lifetime because MemorySources hands out references to them. The scope
// is the key, so a different range is a different entry with a computation of its own.
const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> memoryVendorsProvider{"benchVendors",
    ProviderScope::account, memoryVendors, Retention::disposeImmediately()};
const FutureProviderFamily<FinanceSummary, FinanceScope> memorySummaryProvider{"benchFinanceSummary",
    ProviderScope::account, memorySummary, Retention::disposeImmediately()};
const FutureProviderFamily<TripInvoicingSummary, FinanceScope> memoryCoverageProvider{"benchCoverage",
    ProviderScope::account, memoryCoverage, Retention::disposeImmediately()};

QCoro::Task<QList<CounterpartyTotal>> memoryCustomers(Ref, const FinanceScope& scope)
{
    return figureOfScope(scope, [](const QList<FinanceAnalyticsDocument>& documents) {
        return revenueByCustomer(documents, u"EUR"_qs);
    });
}

const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> memoryCustomersProvider{"benchCustomers",
    ProviderScope::account, memoryCustomers, Retention::disposeImmediately()};

// Every document's gross to the plate its lines name, as the finance module allocates it.
QCoro::Task<QList<TruckFinance>> memoryTrucks(Ref, const FinanceScope& scope)
{
    // The last two arguments are left empty, so the documents and the currency are all this figure
    // works from.
    return figureOfScope(scope, [](const QList<FinanceAnalyticsDocument>& documents) {
        return truckFinanceOfKnownTrips(documents, u"EUR"_qs, nullptr, {});
    });
}

const FutureProviderFamily<QList<TruckFinance>, FinanceScope> memoryTrucksProvider{"benchTrucks",
    ProviderScope::account, memoryTrucks, Retention::disposeImmediately()};

QCoro::Task<FinanceTypeBreakdown> memoryTypes(Ref, const FinanceScope& scope)
{
    return figureOfScope(scope, [](const QList<FinanceAnalyticsDocument>& documents) {
        return financeTypeBreakdownOf(documents, u"EUR"_qs);
    });
}

QCoro::Task<QList<TruckFuelExpenditure>> memoryFuel(Ref, const FinanceScope&)
{
    // Fixed rows, whatever the range. loaded() waits for a widget named financeFuelRow_1, so the
    // list has to give the tab enough rows to build it.
    co_return QList<TruckFuelExpenditure>{{u"CA1234AB"_qs, 1200, 1200, 1800, 12}, {u"PB9876XX"_qs, 800, 800, 1200, 8}};
}

QCoro::Task<UninvoicedTripAging> memoryAging(Ref, const FinanceScope&)
{
    UninvoicedTripAging aging;
    // The buckets are written out, not counted from the trips below. Each amount is 1,500 per
    // trip: 30 trips make 45,000 and 2 make 3,000.
    aging.buckets = {{u"0-7"_qs, 30, 45000}, {u"8-30"_qs, 20, 30000}, {u"31-60"_qs, 5, 7500}, {u"60+"_qs, 2, 3000}};
    // Ten trips in descending age, from 90 days down to 81.
    for (int i = 0; i < 10; ++i)
        aging.oldestTrips.append({QString::number(i), u"WO-"_qs + QString::number(i), u"Customer"_qs, 90 - i, 1500});
    aging.trips = aging.oldestTrips;
    co_return aging;
}

const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope> memoryTypesProvider{"benchTypes", ProviderScope::account,
    memoryTypes, Retention::disposeImmediately()};
const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope> memoryFuelProvider{"benchFuel",
    ProviderScope::account, memoryFuel, Retention::disposeImmediately()};
const FutureProviderFamily<UninvoicedTripAging, FinanceScope> memoryAgingProvider{"benchAging", ProviderScope::account,
    memoryAging, Retention::disposeImmediately()};

// Puts the in-memory families where the tab looks for its figures. It has no state of its own, so
// main can create a new instance for each round's container while the families stay the same.
class MemorySources : public FinanceDashboardSources {
public:
    const FutureProviderFamily<FinanceSummary, FinanceScope>& summary() const override { return memorySummaryProvider; }
    const FutureProviderFamily<TripInvoicingSummary, FinanceScope>& invoicingCoverage() const override
    {
        return memoryCoverageProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& vendorExpenses() const override
    {
        return memoryVendorsProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& customerRevenue() const override
    {
        return memoryCustomersProvider;
    }
    const FutureProviderFamily<QList<TruckFinance>, FinanceScope>& truckFinance() const override
    {
        return memoryTrucksProvider;
    }
    const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope>& typeBreakdown() const override
    {
        return memoryTypesProvider;
    }
    const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope>& fuelByTruck() const override
    {
        return memoryFuelProvider;
    }
    const FutureProviderFamily<UninvoicedTripAging, FinanceScope>& uninvoicedAging() const override
    {
        return memoryAgingProvider;
    }
    // Invalidates all eight families. None of them reads another, so the order is free, but a
    // figure added to the accessors above needs its line here too, or a refresh would leave its
    // old value in place.
    void refresh(ProviderContainer& account) const override
    {
        detail::invalidateFutureFamily(account, memoryCustomersProvider);
        detail::invalidateFutureFamily(account, memoryTrucksProvider);
        detail::invalidateFutureFamily(account, memoryTypesProvider);
        detail::invalidateFutureFamily(account, memoryFuelProvider);
        detail::invalidateFutureFamily(account, memoryAgingProvider);
        detail::invalidateFutureFamily(account, memoryVendorsProvider);
        detail::invalidateFutureFamily(account, memorySummaryProvider);
        detail::invalidateFutureFamily(account, memoryCoverageProvider);
    }
};

// Judges readiness by the widgets that exist: findChild searches the whole tree and gives null
// until a card has built its named child. No text is compared, so cards left from an earlier range
// also satisfy it; a caller that waits for new figures needs a further condition.
bool loaded(QWidget& window)
{
    auto* gross = window.findChild<QLabel*>(u"financeRevenueBreakdownGrossAmount"_qs);
    auto* orders = window.findChild<QLabel*>(u"financeOrderStatusTotalAmount"_qs);
    return gross && orders && window.findChild<RevenueExpensesChart*>() != nullptr
        && window.findChild<QWidget*>(u"financeVendor_1"_qs) != nullptr
        && window.findChild<QWidget*>(u"financeTopCustomer_1"_qs) != nullptr
        && window.findChild<QWidget*>(u"financeTruckFinanceTile_1"_qs) != nullptr
        && window.findChild<QWidget*>(u"financeFuelRow_1"_qs) != nullptr;
}

// Empty while the label does not exist. The range change compares this text before and after to
// tell new figures from old ones.
QString grossText(QWidget& window)
{
    auto* gross = window.findChild<QLabel*>(u"financeRevenueBreakdownGrossAmount"_qs);
    return gross ? gross->text() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // It also replaces any value set in the shell.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    // Line buffering makes each result appear as soon as its line ends, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testing::ManualClock clock{kNow};
    // Nothing answers here: the company's currency reads "EUR" and the fleet is empty.
    BackendClient client(BackendConfig{QUrl(u"http://127.0.0.1:9"_qs), u"anon"_qs}, buildBackendHttpClient(nullptr, clock), clock);
    testing::MemoryPreferenceStore preferences;
    // The first call to year(), placed here so that building the documents is timed separately and
    // does not fall into the first round.
    std::printf("building the year of 20,000 documents: %.0f ms\n", testing::ms([] { year(); }));

    const DateTimeRange all = dateRangeForPreset(DateRangePreset::allTime, kNow);
    std::vector<double> bare;
    std::vector<double> tab;
    std::vector<double> rangeChange;
    std::vector<double> longestEvent;
    std::vector<double> longestCpu;
    for (int round = 0; round < kRounds; ++round) {
        // Built anew each round because the container takes the vector by move.
        std::vector<ProviderOverride> appOverrides;
        appOverrides.push_back(overrideBackendClient(client));
        appOverrides.push_back(financeDashboardSourcesPoint.overrideWith([](Ref&) { return std::make_unique<MemorySources>(); }));
        appOverrides.push_back(localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())));
        // Parent of both account containers of the round. They are declared after it, so they are
        // destroyed before it.
        ProviderContainer appContainer(std::move(appOverrides), clock);
        {
            // The same sources awaited bare: all started at once, the clock stops with the slowest.
            ProviderContainer account(appContainer, ProviderScope::account, {});
            const FinanceScope scope{all, std::nullopt, std::nullopt};
            // The account container used here ends with its block, so the tab below starts with a
            // container of its own and cannot pick up these finished results.
            bare.push_back(testing::ms([&] {
                // The handles are not read, but they have to live until the wait ends. The
                // families use disposeImmediately, so a listener is what keeps a figure between
                // two polls.
                auto summary = account.listen(memorySummaryProvider(scope));
                auto coverage = account.listen(memoryCoverageProvider(scope));
                auto vendors = account.listen(memoryVendorsProvider(scope));
                auto customers = account.listen(memoryCustomersProvider(scope));
                auto trucks = account.listen(memoryTrucksProvider(scope));
                auto types = account.listen(memoryTypesProvider(scope));
                auto fuel = account.listen(memoryFuelProvider(scope));
                auto aging = account.listen(memoryAgingProvider(scope));
                testing::waitUntil([&] {
                    return !account.read(memorySummaryProvider(scope)).isLoading()
                        && !account.read(memoryCoverageProvider(scope)).isLoading()
                        && !account.read(memoryVendorsProvider(scope)).isLoading()
                        && !account.read(memoryCustomersProvider(scope)).isLoading()
                        && !account.read(memoryTrucksProvider(scope)).isLoading()
                        && !account.read(memoryTypesProvider(scope)).isLoading()
                        && !account.read(memoryFuelProvider(scope)).isLoading()
                        && !account.read(memoryAgingProvider(scope)).isLoading();
                }, 60000);
            }));
        }
        // The card layout of a member of no company, kept in memory.
        ProviderContainer account(appContainer, ProviderScope::account, {accountUserIdProvider.overrideWithValue(u"bench"_qs)});
        PageContext context;
        context.app = &appContainer;
        context.account = &account;
        context.clock = &clock;
        // Declared after the account container and the context, so the window and the screen
        // inside it are destroyed while both still exist.
        QWidget window;
        window.resize(1280, 900);
        FinanceScreen* screen = nullptr;
        tab.push_back(testing::ms([&] {
            // The window is the parent and deletes the screen. The pointer is declared outside the
            // lambda because the range change below uses it again.
            screen = new FinanceScreen(context, &window);
            screen->resize(window.size());
            window.show();
            testing::waitUntil([&] { return loaded(window); }, 60000);
            // repaint() paints at once instead of queuing a paint event, so the drawing is part of
            // the sample.
            window.repaint();
        }));
        // A range change: every card and the chart are built again from the new figures.
        app.longest = 0;
        app.longestCpu = 0;
        // Switched on only now, with the maxima reset, so events from building the tab do not
        // count towards the range change.
        app.recording = true;
        // Must be read before setPeriod, while the label still shows the first range.
        const QString before = grossText(window);
        // Rounds 0, 2 and 4 change to the last 90 days, rounds 1 and 3 to the last 30. With five
        // rounds the medians cover both sizes.
        const DateRangePreset preset = round % 2 ? DateRangePreset::last30Days : DateRangePreset::last90Days;
        rangeChange.push_back(testing::ms([&] {
            screen->setPeriod(dateRangeForPreset(preset, kNow), preset);
            // loaded() alone could be true at once, because the cards of the old range are still
            // there. The changed gross amount shows that the new summary has arrived.
            testing::waitUntil([&] { return loaded(window) && grossText(window) != before; }, 60000);
            window.repaint();
        }));
        app.recording = false;
        longestEvent.push_back(app.longest);
        longestCpu.push_back(app.longestCpu);
    }
    // What of the longest event is the figures' own computation, without a window.
    std::vector<double> computeOnly;
    // Runs the same two steps that the summary's provider gives to workers, the filtering and then
    // the summary, but directly on this thread.
    for (int round = 0; round < kRounds; ++round) {
        const FinanceScope scope{dateRangeForPreset(DateRangePreset::last90Days, kNow), std::nullopt, std::nullopt};
        computeOnly.push_back(testing::ms([&] {
            const QList<FinanceAnalyticsDocument> inRange =
                documentsIssuedWithin(year(), dayOf(scope.range.start), dayOf(scope.range.end));
            const FinanceSummary summary = summarizeFinanceDocuments(inRange, year(), u"EUR"_qs, kNow);
            // Reading the result gives the computation a visible use, so the optimiser cannot drop
            // it.
            if (summary.totalRevenue < 0)
                std::printf("?");
        }));
    }
    std::printf("median of %d rounds (ms)\n", kRounds);
    std::printf("  the 90 days' summary computed alone, no window:          %8.1f\n", median(computeOnly));
    std::printf("  bare sources (all eight figures of the tab):            %8.1f\n", median(bare));
    std::printf("  the tab to its first usable frame:                       %8.1f\n", median(tab));
    std::printf("  a range change until every card is drawn again:          %8.1f\n", median(rangeChange));
    // The number is the median over the rounds, while the name in brackets is the one held after
    // the last round, so the two can belong to different events.
    std::printf("  longest event during the range change:                   %8.1f (last: %s)\n", median(longestEvent),
        qPrintable(app.longestWhat));
    std::printf("  the same, the GUI thread's CPU time (no other process):  %8.1f (last: %s)\n", median(longestCpu),
        qPrintable(app.longestCpuWhat));
    return 0;
}
