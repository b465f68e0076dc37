/*
 * Loads the finance figures of one account for a period, for the whole company or for a single
 * truck, and publishes them as cached providers. The company path starts from the period's
 * documents; the truck path starts from the shares of those documents allocated to the truck, and
 * both hand the summing to a background worker. Loaders read one another through the providers, so
 * figures over the same period share their reads. Expenses and work order expense totals are
 * fetched from the backend page by page. After finance data changes, the caches have to be dropped
 * through the one invalidation function, which the dashboard sources and the dependent views both
 * call.
 */
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceDrilldown.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/FinanceExtensions.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/util/ProviderHelpers.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/FinanceFigureWork.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "work_orders/api/TripRevenue.h"
#include "work_orders/api/FuelExpenditureProvider.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Expects a row whose encrypted fields are already opened, as fetchExpenseRecords passes it. That
// read selects eight columns, so for its rows the company, category, receipt, notes and both
// timestamps take the values the reader gives for absent fields.
Expense expenseOfRow(const Json& row)
{
    const JsonReader read(row);
    Expense expense{};
    expense.id = read.nonEmptyText("id");
    expense.companyId = read.textOr("company_id");
    expense.expenseCategoryId = read.nonEmptyText("expense_category_id");
    expense.description = read.textOr("description");
    expense.amount = read.numberOr("amount", 0);
    // An empty currency counts like a missing one: both become EUR.
    expense.currency = read.nonEmptyText("currency").value_or(u"EUR"_s);
    const QDate day = QDate::fromString(read.textOr("expense_date"), Qt::ISODate);
    // The column holds a day without a time, so the expense is placed at midnight of that day.
    expense.expenseDate = Instant::fromDateTime(QDateTime(day, QTime(0, 0)));
    expense.vendorName = read.text("vendor_name");
    expense.receiptUrl = read.text("receipt_url");
    expense.notes = read.text("notes");
    expense.tripId = read.nonEmptyText("trip_id");
    expense.truckId = read.nonEmptyText("truck_id");
    expense.createdAt = read.instant("created_at");
    expense.updatedAt = read.instant("updated_at");
    return expense;
}


// A truck id that is missing, empty or only spaces means the whole company. The loaders choose
// their path by this test, so a scope with the id "  " gives company figures.
bool hasTruck(const FinanceScope& scope)
{
    return !scope.truckId.value_or(QString()).trimmed().isEmpty();
}

// Reads more than was asked and then trims: the repository is asked for whole calendar months, and
// the result is cut to the exact Sofia days. Both days are worked out before the first wait.
QCoro::Task<QList<FinanceAnalyticsDocument>> loadDocumentsForRange(Ref ref, const DateTimeRange& range)
{
    FinanceAnalyticsRepository& analytics = ref.watch(financeAnalyticsRepositoryProvider);
    const FinanceDocumentIndexLoad indexLoad = ref.watch(financeDocumentIndexLoadProvider);
    const QDate first = sofiaCalendarDay(range.start);
    const QDate last = sofiaCalendarDay(range.end);
    // Whole months: the 15 March to 2 May range reads March to May.
    FinanceRowFilter filter;
    filter.issuedFrom = QDate(first.year(), first.month(), 1);
    // The last day of a month is found from the first of the next: 2 May gives 1 May, then 1 June,
    // then 31 May, whatever the month's length.
    filter.issuedTo = QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = analytics.loadDocuments(std::nullopt, indexLoad, filter);
    const QList<FinanceAnalyticsDocument> documents = co_await std::move(loading);
    // Cuts the whole months back to the days asked for. For 15 March to 2 May this drops the
    // documents of 1 to 14 March and 3 to 31 May.
    QCoro::Task<QList<FinanceAnalyticsDocument>> keeping =
        computeFigureInBackground(documents.size(), [documents, first, last] { return documentsIssuedWithin(documents, first, last); });
    co_return co_await std::move(keeping);
}

// The relevant documents of a period with their work orders read and tied to trucks and plates,
// once for every truck asked about.
struct ScopeAllocationBasis {
    // Kept beside the lookup because building one truck's rows takes both again, long after the
    // loader that made them has ended.
    std::shared_ptr<VehicleReportSource> source;
    VehicleReportSource::TripLookup lookup;
    // Just the documents that passed isAnalyticsRelevant; the lookup was built from this same
    // list, so the two must stay together.
    QList<FinanceAnalyticsDocument> documents;
};

// Depends on the period alone and not on a truck, which is what lets a second truck over the same
// period skip the document and work order reads.
QCoro::Task<ScopeAllocationBasis> loadScopeAllocationBasis(Ref ref, const DateTimeRange& range)
{
    // Watched as a dependency, its value is not used: a trips refresh makes the basis load again,
    // since the shares rest on the work orders.
    ref.watch(tripsRefreshProvider);
    TripsRepository* trips = &ref.watch(tripsRepositoryProvider);
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(range));
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    // Both tasks are created before either is waited for, so the currency does not have to wait
    // for the documents.
    auto reading = awaitEvery(std::move(loading), std::move(currencyRead));
    const auto [documents, currency] = co_await std::move(reading);
    ScopeAllocationBasis basis;
    for (const FinanceAnalyticsDocument& document : documents) {
        // Filtering comes before the lookup, so work orders named by irrelevant documents alone
        // are not asked for.
        if (isAnalyticsRelevant(document))
            basis.documents.append(document);
    }
    // The work orders come from the account's repository, every order the documents name in one read.
    basis.source = makeVehicleReportSource(currency,
        [trips](QList<QString> ids) { return fetchTripsByIdsFrom(*trips, std::move(ids)); },
        [trips](QString id) { return fetchTripFrom(*trips, std::move(id)); },
        [](const Trip& trip, QStringView in) { return tripRevenueInCurrency(trip, in); });
    QCoro::Task<VehicleReportSource::TripLookup> looking = basis.source->tripLookup(basis.documents);
    basis.lookup = co_await std::move(looking);
    co_return basis;
}

// Kept for a minute after its last reader, so that moving from one truck to the next over the same
// period finds the basis still there.
const FutureProviderFamily<ScopeAllocationBasis, DateTimeRange> scopeAllocationBasisProvider{"scopeAllocationBasis",
    ProviderScope::account, loadScopeAllocationBasis, Retention::keepFor(std::chrono::seconds(60))};

// Gives one truck's share of the period's documents. The period's basis comes from its own
// provider; the step done per truck is the allocation itself.
QCoro::Task<QList<VehicleReportRow>> loadAllocatedDocuments(Ref ref, const FinanceScope& scope)
{
    // Without a truck the answer is an empty list, not the company's documents, and nothing is
    // read. Callers test hasTruck first and take the company path themselves.
    if (!hasTruck(scope))
        co_return QList<VehicleReportRow>{};
    QCoro::Task<ScopeAllocationBasis> preparing = watchFuture(ref, scopeAllocationBasisProvider(scope.range));
    const ScopeAllocationBasis basis = co_await std::move(preparing);
    // The id is trimmed here just as in hasTruck, so " T7 " is allocated as "T7". The plate goes
    // along as the scope holds it.
    QCoro::Task<QList<VehicleReportRow>> allocating = buildVehicleReportRows(*basis.source, basis.lookup, basis.documents,
        scope.range.start, scope.range.end, scope.truckId.value_or(QString()).trimmed(), scope.plate);
    co_return co_await std::move(allocating);
}

// With a truck, the summary is summed from its allocated rows alone. Without one, it joins three
// reads: the period's documents, the documents due soon, which are not tied to the period, and the
// reporting currency.
QCoro::Task<FinanceSummary> loadFinanceSummary(Ref ref, const FinanceScope& scope)
{
    if (hasTruck(scope)) {
        QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
        const QList<VehicleReportRow> rows = co_await std::move(allocating);
        // The clock is read here, while the closure is built, so the worker gets a fixed moment
        // and has no need of the ref.
        QCoro::Task<FinanceSummary> summing =
            computeFigureInBackground(rows.size(), [rows, now = ref.clock().now()] { return summarizeAllocatedDocuments(rows, now); });
        co_return co_await std::move(summing);
    }
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(scope.range));
    QCoro::Task<QList<FinanceAnalyticsDocument>> upcomingRead = watchFuture(ref, dueSoonFinanceDocumentsProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    auto reading = awaitEvery(std::move(loading), std::move(upcomingRead), std::move(currencyRead));
    const auto [documents, upcoming, currency] = co_await std::move(reading);
    // The size passed covers both lists the worker goes through: 300 documents and 20 due soon
    // count as 320.
    QCoro::Task<FinanceSummary> summing = computeFigureInBackground(documents.size() + upcoming.size(), [documents, upcoming, currency, now = ref.clock().now()] {
        return summarizeFinanceDocuments(documents, upcoming, currency, now);
    });
    co_return co_await std::move(summing);
}

// For a truck the payments are taken out of its summary, so the two cannot disagree. For the
// company they come from the documents due soon, and the scope's period plays no part.
QCoro::Task<QList<UpcomingPayment>> loadUpcomingPayments(Ref ref, const FinanceScope& scope)
{
    if (hasTruck(scope)) {
        QCoro::Task<FinanceSummary> summing = watchFuture(ref, financeSummaryProvider(scope));
        const FinanceSummary summary = co_await std::move(summing);
        co_return summary.upcomingPayments;
    }
    QCoro::Task<QList<FinanceAnalyticsDocument>> upcomingRead = watchFuture(ref, dueSoonFinanceDocumentsProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    auto reading = awaitEvery(std::move(upcomingRead), std::move(currencyRead));
    const auto [upcoming, currency] = co_await std::move(reading);
    QCoro::Task<QList<UpcomingPayment>> listing = computeFigureInBackground(upcoming.size(), [upcoming, currency, now = ref.clock().now()] {
        return upcomingPaymentsOf(upcoming, currency, now);
    });
    co_return co_await std::move(listing);
}

// `totals` of the range's documents in the reporting currency, worked out in the background.
QCoro::Task<QList<CounterpartyTotal>> counterpartyTotalsOfDocuments(Ref ref, DateTimeRange range,
    QList<CounterpartyTotal> (*totals)(const QList<FinanceAnalyticsDocument>&, const QString&))
{
    // The range is a by-value parameter, so the coroutine holds its own copy across its waits and
    // does not depend on the caller's object.
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(range));
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    auto reading = awaitEvery(std::move(loading), std::move(currencyRead));
    const auto [documents, currency] = co_await std::move(reading);
    QCoro::Task<QList<CounterpartyTotal>> summing =
        computeFigureInBackground(documents.size(), [documents, currency, totals] { return totals(documents, currency); });
    co_return co_await std::move(summing);
}

// `totals` of the truck's allocated shares of the scope's documents, worked out in the background.
QCoro::Task<QList<CounterpartyTotal>> counterpartyTotalsOfShares(Ref ref, FinanceScope scope,
    QList<CounterpartyTotal> (*totals)(const QList<VehicleReportRow>&))
{
    // No currency is read here: the totals function for shares takes the rows alone, unlike its
    // counterpart for documents.
    QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
    const QList<VehicleReportRow> rows = co_await std::move(allocating);
    QCoro::Task<QList<CounterpartyTotal>> summing =
        computeFigureInBackground(rows.size(), [rows, totals] { return totals(rows); });
    co_return co_await std::move(summing);
}

// Keyed by the period, so scopes that differ in other respects can share one result.
QCoro::Task<QList<CounterpartyTotal>> loadExpensesBySupplier(Ref ref, const DateTimeRange& range)
{
    QCoro::Task<QList<CounterpartyTotal>> summing = counterpartyTotalsOfDocuments(ref, range, expensesBySupplier);
    co_return co_await std::move(summing);
}

// The company path goes through expensesBySupplierProvider instead of summing again, so the two
// providers give the same totals for a period. A truck's totals are summed from its shares.
QCoro::Task<QList<CounterpartyTotal>> loadVendorExpenses(Ref ref, const FinanceScope& scope)
{
    if (hasTruck(scope)) {
        QCoro::Task<QList<CounterpartyTotal>> summing = counterpartyTotalsOfShares(ref, scope, expensesBySupplierOfShares);
        co_return co_await std::move(summing);
    }
    QCoro::Task<QList<CounterpartyTotal>> reading = watchFuture(ref, expensesBySupplierProvider(scope.range));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<CounterpartyTotal>> loadRevenueByCustomer(Ref ref, const FinanceScope& scope)
{
    // Only the chosen call is made, so a truck scope does not start the company sum, nor the other
    // way round.
    QCoro::Task<QList<CounterpartyTotal>> summing = hasTruck(scope)
        ? counterpartyTotalsOfShares(ref, scope, revenueByCustomerOfShares)
        : counterpartyTotalsOfDocuments(ref, scope.range, revenueByCustomer);
    co_return co_await std::move(summing);
}

// The fleet's load as a value, so that it is awaited together with the reads that give one.
QCoro::Task<bool> loadedOnce(TrucksNotifier* fleet)
{
    QCoro::Task<void> loading = fleet->loadOnce();
    co_await std::move(loading);
    // The value just fills a place in the joined result. The trucks themselves are read from the
    // notifier once the wait is over.
    co_return true;
}

// A truck scope gives the figures of that truck's shares under one label. The company scope
// spreads the documents over trucks, for which it needs the fleet's plates and each work order the
// documents name.
QCoro::Task<QList<TruckFinance>> loadTruckFinance(Ref ref, const FinanceScope& scope)
{
    // Watched ahead of the branch, so both paths depend on it, though only the company path loads
    // the fleet and reads its trucks.
    TrucksNotifier* fleet = &ref.watch(trucksNotifierProvider);
    if (hasTruck(scope)) {
        QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
        const QList<VehicleReportRow> rows = co_await std::move(allocating);
        // The label is the plate as written, or the trimmed truck id when the plate is missing or
        // blank: plate " " with id " T7 " gives "T7". Reading the id directly holds because
        // hasTruck has found it filled.
        const QString plate = scope.plate.value_or(QString());
        co_return truckFinanceOfShares(rows, plate.trimmed().isEmpty() ? scope.truckId->trimmed() : plate);
    }
    ref.watch(tripsRefreshProvider);
    TripsRepository* trips = &ref.watch(tripsRepositoryProvider);
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(scope.range));
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    QCoro::Task<bool> fleetRead = loadedOnce(fleet);
    // The fleet load is joined with the other reads and must be over before the loop below; trucks
    // read earlier could be an incomplete list.
    auto reading = awaitEvery(std::move(loading), std::move(currencyRead), std::move(fleetRead));
    auto [documents, currency, fleetLoaded] = co_await std::move(reading);
    // Plates are compared in normalized form. A truck whose plate normalizes to nothing is left
    // out, so that an empty text never counts as a fleet plate.
    QSet<QString> fleetPlates;
    for (const Truck& vehicle : fleet->trucks())
        if (const QString plate = normalizePlateNumber(vehicle.plateNumber); !plate.isEmpty())
            fleetPlates.insert(plate);
    // Every work order the documents name in one read.
    QCoro::Task<ScopeTripLookup> looking = buildTripLookup(nullptr, documents,
        [trips](QList<QString> wanted) { return fetchTripsByIdsFrom(*trips, std::move(wanted)); },
        [trips](QString id) { return fetchTripFrom(*trips, std::move(id)); });
    const ScopeTripLookup lookup = co_await std::move(looking);
    // The work orders taken out of the lookup here (most are in it already), the sum on a worker.
    auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    // The lookup has to be awaited, while the sum on the worker is a plain function, so the
    // answers are gathered into a map first.
    for (const QString& id : tripIdsNamedBy(documents)) {
        QCoro::Task<std::optional<Trip>> finding = lookup(id);
        std::optional<Trip> trip = co_await std::move(finding);
        // An id without a work order is entered too, as an empty optional, so the map has an entry
        // for each id the documents name.
        known->insert(id, std::move(trip));
    }
    // Taken before the call because the closure moves the documents away, and the order in which
    // call arguments are evaluated is not fixed: the size could otherwise be that of an emptied
    // list.
    const qsizetype count = documents.size();
    QCoro::Task<QList<TruckFinance>> summing = computeFigureInBackground(count,
        [documents = std::move(documents), currency = std::move(currency), trips = KnownTrips(std::move(known)),
            fleetPlates = std::move(fleetPlates)] { return truckFinanceOfKnownTrips(documents, currency, trips, fleetPlates); });
    co_return co_await std::move(summing);
}

// Both paths need the currency, so its read starts before the branch and is joined with whichever
// list the scope calls for, shares or documents.
QCoro::Task<FinanceTypeBreakdown> loadTypeBreakdown(Ref ref, const FinanceScope& scope)
{
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    if (hasTruck(scope)) {
        QCoro::Task<QList<VehicleReportRow>> allocating = watchFuture(ref, allocatedFinanceDocumentsProvider(scope));
        auto reading = awaitEvery(std::move(allocating), std::move(currencyRead));
        const auto [rows, currency] = co_await std::move(reading);
        QCoro::Task<FinanceTypeBreakdown> summing =
            computeFigureInBackground(rows.size(), [rows, currency] { return financeTypeBreakdownOfShares(rows, currency); });
        co_return co_await std::move(summing);
    }
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(scope.range));
    auto reading = awaitEvery(std::move(loading), std::move(currencyRead));
    const auto [documents, currency] = co_await std::move(reading);
    QCoro::Task<FinanceTypeBreakdown> summing =
        computeFigureInBackground(documents.size(), [documents, currency] { return financeTypeBreakdownOf(documents, currency); });
    co_return co_await std::move(summing);
}

// Reads the fuel spend of all trucks for the period and narrows it here, so each truck scope over
// that period uses the same read.
QCoro::Task<QList<TruckFuelExpenditure>> loadTruckFuelSpend(Ref ref, const FinanceScope& scope)
{
    QCoro::Task<QList<TruckFuelExpenditure>> reading = watchFuture(ref, fuelExpenditureByTruckProvider(scope.range));
    QList<TruckFuelExpenditure> rows = co_await std::move(reading);
    // A company scope gets the rows of all the trucks unchanged.
    if (!hasTruck(scope))
        co_return rows;
    // The truck's plate as the fuel lines are booked to it; without one, nothing is its.
    const QString plate = normalizePlateNumber(scope.plate.value_or(QString()));
    QList<TruckFuelExpenditure> own;
    // Matching goes by normalized plate, not by truck id. Each matching row is kept, so the result
    // may hold several; a truck scope without a plate gives an empty list.
    for (TruckFuelExpenditure& row : rows)
        if (!plate.isEmpty() && normalizePlateNumber(row.truckKey) == plate)
            own.append(std::move(row));
    co_return own;
}

// Takes the client and the field encryption from the account's providers and leaves paging and
// decryption to fetchExpenseRecords, which can also be called without a ref.
QCoro::Task<QList<Expense>> loadExpenseRecords(Ref ref, const DateTimeRange& range)
{
    BackendClient& client = ref.watch(backendClientProvider);
    const FieldEncryption& fields = ref.watch(fieldEncryptionProvider);
    QCoro::Task<QList<Expense>> reading = fetchExpenseRecords(client, fields, range);
    co_return co_await std::move(reading);
}

// The work orders whose first loading day lies in the period, read whole (names, stops).
QCoro::Task<QList<Trip>> loadPeriodWorkOrders(TripsRepository* trips, DateTimeRange range)
{
    // The upper bound is the midnight that follows the last Sofia day, so that day is covered to
    // its end: a period ending on 31 March is asked for up to 1 April 00:00.
    const QDate afterLast = sofiaCalendarDay(range.end).addDays(1);
    // The first read serves to find which work orders belong to the period; of its rows only the
    // ids are used.
    QCoro::Task<QList<Trip>> rowsRead = fetchFinanceOrderStatusTripsFrom(*trips, std::nullopt, range.start,
        Instant::fromDateTime(QDateTime(afterLast, QTime(0, 0))));
    const QList<Trip> rows = co_await std::move(rowsRead);
    QList<QString> ids;
    for (const Trip& row : rows)
        ids.append(row.id);
    // A period without work orders ends here and spares the second read.
    if (ids.isEmpty())
        co_return QList<Trip>{};
    QCoro::Task<QList<Trip>> wholeRead = fetchTripsByIdsFrom(*trips, ids);
    co_return co_await std::move(wholeRead);
}

// The one revenue rule handed to the invoicing summary, the ageing and the ledger, so that the
// three value a work order alike.
double revenueIn(const Trip& trip, QStringView currency)
{
    return tripRevenueInCurrency(trip, currency);
}

// What the invoicing coverage counts: the period's work orders, the invoiced ones among them and
// the currency, read side by side.
struct CoverageInputs {
    // Work orders picked by first loading day, not yet narrowed to a truck; the summing functions
    // get the truck id and see to that.
    QList<Trip> orders;
    // Ids from the document index, which takes no period, so the set can name work orders that are
    // not among the orders above.
    QSet<QString> invoiced;
    QString currency;
};

// Takes the ref by reference, unlike the other loaders. The caller's ref and range must outlive
// the task, which holds because both callers wait for it at once within their own coroutine.
QCoro::Task<CoverageInputs> loadCoverageInputs(Ref& ref, const DateTimeRange& range)
{
    TripsRepository* trips = &ref.watch(tripsRepositoryProvider);
    QCoro::Task<FinanceDocumentIndex> indexRead = watchFuture(ref, financeDocumentIndexProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    QCoro::Task<QList<Trip>> ordersRead = loadPeriodWorkOrders(trips, range);
    auto reading = awaitEvery(std::move(indexRead), std::move(currencyRead), std::move(ordersRead));
    auto [index, currency, orders] = co_await std::move(reading);
    CoverageInputs inputs;
    inputs.invoiced = index.invoicedTripIds;
    inputs.currency = std::move(currency);
    inputs.orders = std::move(orders);
    co_return inputs;
}

// Sets the period's work orders against the ids already invoiced. Company and truck scopes share
// this path, as the truck id is simply passed on to the summing function.
QCoro::Task<TripInvoicingSummary> loadTripInvoicingSummary(Ref ref, const FinanceScope& scope)
{
    keepAliveWithPeriodicRefresh(ref);
    // This watch and the next one are there for their changes alone; neither value is used. A
    // change of the storage scope or a trips refresh makes the summary load again.
    ref.watch(storageScopeKeyProvider);
    ref.watch(tripsRefreshProvider);
    QCoro::Task<CoverageInputs> reading = loadCoverageInputs(ref, scope.range);
    const CoverageInputs inputs = co_await std::move(reading);
    co_return summarizeTripInvoicing(inputs.orders, inputs.invoiced, scope.range, scope.truckId, inputs.currency, revenueIn);
}

// Takes the same inputs as the invoicing summary, and adds the ids of the fleet's trucks and the
// present moment, from which the age of an uninvoiced work order is counted.
QCoro::Task<UninvoicedTripAging> loadUninvoicedTripAging(Ref ref, const FinanceScope& scope)
{
    TrucksNotifier* fleet = &ref.watch(trucksNotifierProvider);
    QCoro::Task<CoverageInputs> reading = loadCoverageInputs(ref, scope.range);
    const CoverageInputs inputs = co_await std::move(reading);
    // The load must be over before the trucks are read below; with a fleet not yet loaded, the set
    // of ids could be empty or incomplete.
    QCoro::Task<void> fleetRead = fleet->loadOnce();
    co_await std::move(fleetRead);
    QSet<QString> fleetIds;
    for (const Truck& vehicle : fleet->trucks())
        fleetIds.insert(vehicle.id);
    co_return ageUninvoicedTrips(inputs.orders, inputs.invoiced, fleetIds, scope.range, scope.truckId, inputs.currency,
        ref.clock().now(), revenueIn);
}

// Gathers documents, invoiced ids, expenses, currency and work orders into one set of sources,
// builds a lookup for the work orders the documents name, and then hands all of it to
// buildFinanceLedger.
QCoro::Task<FinanceLedger> loadFinanceLedger(Ref ref, const FinanceLedgerKey& key)
{
    const FinanceScope& scope = key.scope;
    ref.watch(tripsRefreshProvider);
    TripsRepository* trips = &ref.watch(tripsRepositoryProvider);
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = watchFuture(ref, financeDocumentsForRangeProvider(scope.range));
    QCoro::Task<FinanceDocumentIndex> indexRead = watchFuture(ref, financeDocumentIndexProvider);
    QCoro::Task<QList<Expense>> expensesRead = watchFuture(ref, financeExpenseRecordsProvider(scope.range));
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    auto reading = awaitEvery(std::move(loading), std::move(indexRead), std::move(expensesRead), std::move(currencyRead));
    auto [documents, index, expenses, currency] = co_await std::move(reading);
    FinanceLedgerSources sources;
    sources.documents = std::move(documents);
    sources.invoicedTripIds = index.invoicedTripIds;
    sources.expenses = std::move(expenses);
    sources.currency = std::move(currency);
    // The plates come with the key and are not read from the fleet here, so the caller decides
    // them and they are part of what identifies this ledger.
    sources.fleetPlates = key.fleetPlates;
    QCoro::Task<QList<Trip>> ordersRead = loadPeriodWorkOrders(trips, scope.range);
    sources.workOrders = co_await std::move(ordersRead);
    auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    // Starts the lookup off with the period's work orders, already read whole. If the documents
    // name A, B and C and the period holds A and B, only C is not yet at hand.
    for (const Trip& trip : std::as_const(sources.workOrders))
        known->insert(trip.id, trip);
    QCoro::Task<ScopeTripLookup> looking = buildTripLookup(known, sources.documents,
        [trips](QList<QString> wanted) { return fetchTripsByIdsFrom(*trips, std::move(wanted)); },
        [trips](QString id) { return fetchTripFrom(*trips, std::move(id)); });
    // The lookup must be finished before the next statement, which moves the sources away together
    // with the documents it is built from.
    const ScopeTripLookup lookup = co_await std::move(looking);
    QCoro::Task<FinanceLedger> building = buildFinanceLedger(std::move(sources), scope.range, key.scopeLabel, scope.truckId,
        scope.plate, lookup, revenueIn);
    co_return co_await std::move(building);
}

} // namespace

// Reads straight from the container, without watching, so the result is a single answer that is
// neither cached here nor renewed when something changes. The period's exact Sofia days are used,
// not whole months.
QCoro::Task<QList<FinanceAnalyticsDocument>> loadDocumentsWithLinesIn(ProviderContainer& account, DateTimeRange period)
{
    FinanceRowFilter filter;
    filter.issuedFrom = sofiaCalendarDay(period.start);
    filter.issuedTo = sofiaCalendarDay(period.end);
    filter.byTransactionDate = true;
    FinanceAnalyticsRepository& analytics = account.read(financeAnalyticsRepositoryProvider);
    // Each note takes its direction from the company's index, also when its invoice lies before the period.
    const FinanceDocumentIndexLoad indexLoad = account.read(financeDocumentIndexLoadProvider);
    QCoro::Task<QList<FinanceAnalyticsDocument>> loading = analytics.loadDocuments(std::nullopt, indexLoad, filter);
    co_return co_await std::move(loading);
}

// Reduces a finance document to what the fuel figures take. Nothing is filtered or converted here:
// the currency, the exchange rates and the lines are passed on as they are.
FuelExpenditureDocument fuelExpenditureDocumentOf(const FinanceAnalyticsDocument& document)
{
    FuelExpenditureDocument entry;
    entry.key = documentKey(document);
    entry.creditNote = document.kind == FinancialDocumentType::creditNote;
    // A note follows the invoice it corrects: fuel is bought on expense documents only.
    entry.paymentType = effectivePaymentType(document);
    // An irrelevant document is marked, not dropped, so leaving it out is up to the code that
    // receives the entry.
    entry.analyticsRelevant = isAnalyticsRelevant(document);
    entry.issueDate = document.issueDate;
    entry.currency = document.currency;
    entry.exchangeRates = document.exchangeRates;
    entry.lines = document.items;
    return entry;
}

// Gives the period's expenses newest first, decrypted, with the first and last Sofia day both
// included. The period is held by value because the loop waits many times.
QCoro::Task<QList<Expense>> fetchExpenseRecords(BackendClient& client, const FieldEncryption& fields, DateTimeRange period)
{
    // In pages, each after the last row of the one before: one read is cut at the backend's
    // most rows (a year of a busy company's expenses is more).
    constexpr int kPage = 2000;
    const QString from = sofiaCalendarDay(period.start).toString(Qt::ISODate);
    const QString to = sofiaCalendarDay(period.end).toString(Qt::ISODate);
    QList<Expense> expenses;
    // The day and id of the last row read, which is where the next page goes on. It is empty for
    // the first page.
    std::optional<std::pair<QString, QString>> after;
    for (;;) {
        RestQuery query = client.from(u"expenses"_s);
        // From the second page on, the upper bound falls to the day of the last row read, so days
        // already finished are not looked at again.
        query.select(u"id, expense_date, description, amount, currency, vendor_name, trip_id, truck_id"_s)
            .gte(u"expense_date"_s, RestValue(from)).lte(u"expense_date"_s, RestValue(after ? after->first : to));
        if (after) {
            // Skips the rows already read on the shared day. After a last row of 10 March with id
            // b7, the next page takes 10 March with id a9 but not c1, and any id of 9 March or
            // earlier.
            query.anyOf({RestCondition::lt(u"expense_date"_s, RestValue(after->first)),
                RestCondition::lt(u"id"_s, RestValue(after->second))});
        }
        // The order has to match the condition above: day first, then id, both descending. Without
        // the id, rows of one day would have no fixed order, and a page boundary within that day
        // could repeat or lose some.
        query.order(u"expense_date"_s, RestOrder::desc()).order(u"id"_s, RestOrder::desc()).limit(kPage);
        const Json rows = co_await query.execute();
        // An empty page is the normal end when the rows fill the pages exactly: 4000 expenses give
        // two full pages and an empty third. An answer that is no array ends the reading too, with
        // the rows gathered so far.
        if (!rows.is_array() || rows.empty())
            co_return expenses;
        expenses.reserve(expenses.size() + qsizetype(rows.size()));
        for (const Json& row : rows) {
            // The fields are opened before the row is mapped, because expenseOfRow reads plain
            // values. Rows are opened one after another, which keeps the order of the query.
            QCoro::Task<Json> opening = fields.decryptRecordFields(row, expenseEncryptedFieldSchema());
            expenses.append(expenseOfRow(co_await std::move(opening)));
        }
        const JsonReader last(rows.back());
        const std::optional<QString> lastDay = last.text("expense_date");
        const std::optional<QString> lastId = last.text("id");
        // A short page is the last one: 4500 expenses end with 500 on the third read. The reading
        // also stops when the last row lacks a day or id to go on from, or is the same as before,
        // which would otherwise repeat without end.
        if (qsizetype(rows.size()) < kPage || !lastDay || !lastId || (after && after->first == *lastDay && after->second == *lastId))
            co_return expenses;
        after = std::pair{*lastDay, *lastId};
    }
}

// Gives one entry for each work order and currency, paged by work order instead of by row. Amounts
// in different currencies stay apart; nothing is converted or added up here.
QCoro::Task<QList<WorkOrderExpenseTotal>> fetchWorkOrderExpenseTotals(BackendClient& client, QString companyId, QDate first,
    QDate last)
{
    // Work orders a page: each gives a row a currency, well inside one read's rows.
    constexpr int kPage = 2000;
    QList<WorkOrderExpenseTotal> totals;
    std::optional<QString> after;
    for (;;) {
        Json arguments = Json::object();
        arguments["p_company_id"] = companyId.toStdString();
        arguments["p_first"] = first.toString(Qt::ISODate).toStdString();
        arguments["p_last"] = last.toString(Qt::ISODate).toStdString();
        // The first page sends null, later ones the id of the last work order received.
        arguments["p_after"] = after ? Json(after->toStdString()) : Json();
        arguments["p_limit"] = kPage;
        const RestQuery query = client.rpc(u"get_work_order_expense_totals"_s, std::move(arguments));
        auto answering = query.execute();
        const Json rows = co_await std::move(answering);
        // An answer that is no array raises an error, so a failed read is not taken for a period
        // without expenses. An empty array is accepted and ends the loop below.
        if (!rows.is_array())
            throw FormatError(u"invalid-work-order-expense-totals"_s);
        // Counts the distinct work orders of this page, since the limit applies to them and not to
        // rows: 2000 orders, 300 of them with a second currency, come as 2300 rows.
        QSet<QString> orders;
        for (const Json& row : rows) {
            const JsonReader read(row);
            totals.append(WorkOrderExpenseTotal{read.textOr("trip_id"), read.nonEmptyText("currency").value_or(u"EUR"_s),
                read.numberOr("amount", 0)});
            orders.insert(totals.last().tripId);
        }
        // Fewer distinct orders than the limit means the last page. The emptiness test stands
        // before the last entry is read, and an unchanged last order ends a loop that would
        // otherwise ask for the same page forever.
        if (orders.size() < kPage || totals.isEmpty() || (after && *after == totals.last().tripId))
            co_return totals;
        // The last row's work order marks where the next page begins, so the order of the rows in
        // the answer matters.
        after = totals.last().tripId;
    }
}

// The common base of the company figures, the ledger and the truck allocation: all of them watch
// it, so one period's documents are loaded once for them. No retention is given, so the default of
// the provider family applies.
const FutureProviderFamily<QList<FinanceAnalyticsDocument>, DateTimeRange> financeDocumentsForRangeProvider{
    "financeDocumentsForRange", ProviderScope::account, loadDocumentsForRange};

// Kept a minute after its last reader: one truck's shares take a read of its work orders.
const FutureProviderFamily<QList<VehicleReportRow>, FinanceScope> allocatedFinanceDocumentsProvider{
    "allocatedFinanceDocuments", ProviderScope::account, loadAllocatedDocuments, Retention::keepFor(std::chrono::seconds(60))};

// Dropped as soon as nobody reads it; the shares a truck's summary is built from stay for a
// minute, so building it again soon needs no new allocation.
const FutureProviderFamily<FinanceSummary, FinanceScope> financeSummaryProvider{"financeSummary", ProviderScope::account,
    loadFinanceSummary, Retention::disposeImmediately()};

const FutureProviderFamily<QList<UpcomingPayment>, FinanceScope> upcomingPaymentsProvider{"upcomingPayments",
    ProviderScope::account, loadUpcomingPayments, Retention::disposeImmediately()};

const FutureProviderFamily<QList<CounterpartyTotal>, DateTimeRange> expensesBySupplierProvider{"expensesBySupplier",
    ProviderScope::account, loadExpensesBySupplier, Retention::disposeImmediately()};

const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> vendorExpensesProvider{"vendorExpenses",
    ProviderScope::account, loadVendorExpenses, Retention::disposeImmediately()};

const FutureProviderFamily<QList<Expense>, DateTimeRange> financeExpenseRecordsProvider{"financeExpenseRecords",
    ProviderScope::account, loadExpenseRecords, Retention::disposeImmediately()};

// The key carries the scope, its label and the fleet plates, so a ledger belongs to that
// combination and not to the period alone.
const FutureProviderFamily<FinanceLedger, FinanceLedgerKey> financeLedgerProvider{"financeLedger", ProviderScope::account,
    loadFinanceLedger, Retention::disposeImmediately()};

// Outlives its last listener for a set time, unlike the other figures that are dropped at once,
// and its loader also asks for a periodic refresh.
const FutureProviderFamily<TripInvoicingSummary, FinanceScope> tripInvoicingSummaryProvider{"tripInvoicingSummary",
    ProviderScope::account, loadTripInvoicingSummary, Retention::keepFor(kKeepAliveAfterLastListener)};

const FutureProviderFamily<UninvoicedTripAging, FinanceScope> uninvoicedTripAgingProvider{"uninvoicedTripAging",
    ProviderScope::account, loadUninvoicedTripAging, Retention::disposeImmediately()};

const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> revenueByCustomerProvider{"revenueByCustomer",
    ProviderScope::account, loadRevenueByCustomer, Retention::disposeImmediately()};

const FutureProviderFamily<QList<TruckFinance>, FinanceScope> truckFinanceProvider{"truckFinance", ProviderScope::account,
    loadTruckFinance, Retention::disposeImmediately()};

const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope> financeTypeBreakdownProvider{"financeTypeBreakdown",
    ProviderScope::account, loadTypeBreakdown, Retention::disposeImmediately()};

const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope> truckFuelSpendProvider{"truckFuelSpend",
    ProviderScope::account, loadTruckFuelSpend, Retention::disposeImmediately()};

// Drops every cached finance figure of the account, for all periods and scopes. A new figure
// provider has to be added here, or it can go on showing values from before the change.
void invalidateFinanceFigures(ProviderContainer& account)
{
    detail::invalidateFutureFamily(account, revenueByCustomerProvider);
    detail::invalidateFutureFamily(account, truckFinanceProvider);
    detail::invalidateFutureFamily(account, financeTypeBreakdownProvider);
    detail::invalidateFutureFamily(account, truckFuelSpendProvider);
    // Defined elsewhere, but the truck fuel figure is a filtered view of it; dropping only the
    // view would filter the old rows again.
    detail::invalidateFutureFamily(account, fuelExpenditureByTruckProvider);
    detail::invalidateFutureFamily(account, financeDocumentsForRangeProvider);
    // The basis and the allocated shares stay for a minute without a reader, so they must be
    // dropped along with the documents, or a truck's figures could be built again from old shares.
    detail::invalidateFutureFamily(account, scopeAllocationBasisProvider);
    detail::invalidateFutureFamily(account, allocatedFinanceDocumentsProvider);
    detail::invalidateFutureFamily(account, financeSummaryProvider);
    detail::invalidateFutureFamily(account, upcomingPaymentsProvider);
    detail::invalidateFutureFamily(account, expensesBySupplierProvider);
    detail::invalidateFutureFamily(account, vendorExpensesProvider);
    detail::invalidateFutureFamily(account, financeExpenseRecordsProvider);
    detail::invalidateFutureFamily(account, financeLedgerProvider);
    detail::invalidateFutureFamily(account, tripInvoicingSummaryProvider);
    detail::invalidateFutureFamily(account, uninvoicedTripAgingProvider);
    detail::invalidateFutureFamily(account, financeDrilldownProvider);
    // These two are single providers without a key, so they are dropped directly and not as a
    // family.
    account.invalidate(dueSoonFinanceDocumentsProvider);
    account.invalidate(financeDocumentIndexProvider);
}

} // namespace quorvane

namespace quorvane {

namespace {

// Gives the dashboard its figures through an interface, so it needs no knowledge of the providers
// behind it. The references returned are to constants at namespace level, which live as long as
// the program.
class FinanceFigureSources : public FinanceDashboardSources {
public:
    const FutureProviderFamily<FinanceSummary, FinanceScope>& summary() const override { return financeSummaryProvider; }
    const FutureProviderFamily<TripInvoicingSummary, FinanceScope>& invoicingCoverage() const override
    {
        return tripInvoicingSummaryProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& vendorExpenses() const override
    {
        return vendorExpensesProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& customerRevenue() const override
    {
        return revenueByCustomerProvider;
    }
    const FutureProviderFamily<QList<TruckFinance>, FinanceScope>& truckFinance() const override
    {
        return truckFinanceProvider;
    }
    const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope>& typeBreakdown() const override
    {
        return financeTypeBreakdownProvider;
    }
    const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope>& fuelByTruck() const override
    {
        return truckFuelSpendProvider;
    }
    const FutureProviderFamily<UninvoicedTripAging, FinanceScope>& uninvoicedAging() const override
    {
        return uninvoicedTripAgingProvider;
    }
    // Drops all finance figures, including those the dashboard does not show, such as the ledger
    // and the expense records.
    void refresh(ProviderContainer& account) const override { invalidateFinanceFigures(account); }
};

// Offers the same invalidation under a second interface, for code that changes finance data and
// has no use for the dashboard's sources.
class FinanceFigureViews final : public FinanceDependentViews {
public:
    void invalidate(ProviderContainer& account) const override { invalidateFinanceFigures(account); }
};

} // namespace

// The class is local to these sources, so this function is the way to get one; the caller owns the
// object, which holds no state.
std::unique_ptr<FinanceDependentViews> makeFinanceFigureViews()
{
    return std::make_unique<FinanceFigureViews>();
}

// Each call makes a new object that the caller owns. The figures live in the account's container,
// so two such objects show the same values.
std::unique_ptr<FinanceDashboardSources> makeFinanceDashboardSources()
{
    return std::make_unique<FinanceFigureSources>();
}

} // namespace quorvane
