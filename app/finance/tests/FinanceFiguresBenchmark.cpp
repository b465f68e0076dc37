// The figures of a year beside bare loops over the same structs: 20,000 documents of five lines
// (100,000 lines) on 10,000 work orders of 50 trucks, a third of them expenses, some credit notes.
// The summary, the expenses per supplier, every truck's revenue and expenses, the documents' index of trucks and plates and one
// truck's shares over it (the work orders read from memory, as the repository's cache answers
// them). Run by hand:
//   build/app/finance/tests/finance_figures_benchmark

#include "core/util/PlateNumbers.h"
#include "finance/api/FinanceSummary.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripRevenue.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Everything the benchmarks read. Documents reach a work order through the tripId of their lines,
// which is the key of trips; now is the moment the summary is asked for.
struct Year {
    QList<FinanceAnalyticsDocument> documents;
    QHash<QString, Trip> trips;
    Instant now;
};

// Built on the first call and kept for the whole run, so every benchmark and its bare loop read
// the same objects. Each benchmark calls it before its timed loop, which keeps the building out of
// the measured time.
const Year& year()
{
    static const Year made = [] {
        Year y;
        const Instant base = Instant::fromUtcMicros(1'735'689'600LL * 1'000'000);
        y.now = base.addSecs(200 * 86400);
        // Truck and plate both come from t % 50, so they always agree: trip-7, trip-57 and
        // trip-107 are all on truck-7 with the plate CB 1007 AB. Each truck gets 200 work orders.
        for (int t = 0; t < 10'000; ++t) {
            Trip trip;
            trip.id = u"trip-%1"_s.arg(t);
            trip.truckId = u"truck-%1"_s.arg(t % 50);
            trip.truckPlateNumber = u"CB %1 AB"_s.arg(1000 + t % 50);
            y.trips.insert(trip.id, trip);
        }
        const QStringList statuses{u"draft"_s, u"sent"_s, u"paid"_s, u"overdue"_s, u"cancelled"_s};
        // The remainders overlap on purpose of nothing but arithmetic, and the bare loops depend
        // on it: 300 is divisible by 3 and by 5, so a party stays on one side and in one status
        // through the year. Of the 100 parties on the credit side, 20 have only cancelled
        // documents.
        for (int i = 0; i < 20'000; ++i) {
            FinanceAnalyticsDocument d;
            d.id = u"doc-%1"_s.arg(i);
            d.number = u"%1"_s.arg(2025000000 + i);
            // One document in 20 is a credit note, 1,000 in all. Since 20 is divisible by 4 and 5,
            // each of them is also a draft in BGN.
            d.kind = i % 20 == 0 ? FinancialDocumentType::creditNote : FinancialDocumentType::invoice;
            d.paymentType = i % 3 == 0 ? PaymentType::credit : PaymentType::debit;
            d.status = statuses[i % statuses.size()];
            d.clientName = u"Party %1"_s.arg(i % 300);
            d.issueDate = base.addSecs(qint64(i % 365) * 86400);
            d.dueDate = d.issueDate.addSecs(30 * 86400);
            d.currency = i % 4 ? u"EUR"_s : u"BGN"_s;
            d.taxRate = 20;
            for (int l = 0; l < 5; ++l) {
                InvoiceLineItem line;
                line.description = u"Freight CB %1 AB"_s.arg(1000 + (i + l) % 50);
                line.quantity = 1;
                line.unitPrice = 100 + l;
                // Five consecutive work orders per document, wrapping after document 1,999:
                // document 2,000 starts at trip-0 again. Each work order is therefore named by ten
                // lines.
                line.tripId = u"trip-%1"_s.arg((i * 5 + l) % 10'000);
                d.subtotal += line.netAmount();
                d.items.append(line);
            }
            // Must follow the line loop, which fills the subtotal. Prices of 100 to 104 give 510
            // net, 102 tax and 612 gross for every document.
            d.tax = d.subtotal * 0.2;
            d.total = d.subtotal + d.tax;
            // Only the first line's work order is linked on the document itself; the other four
            // can be found through the lines alone.
            d.linkedTripIds = {*d.items[0].tripId};
            y.documents.append(d);
        }
        return y;
    }();
    return made;
}

void summary(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        const FinanceSummary s = summarizeFinanceDocuments(y.documents, y.documents, u"EUR"_s, y.now);
        benchmark::DoNotOptimize(s.netProfit);
    }
}

// The same sums by hand: directions, signs, converted amounts, status counts, months, customers.
void bareSummary(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        double revenue = 0, expenses = 0, vat = 0;
        QMap<QString, qint64> statuses;
        QMap<QString, double> months;
        QHash<QString, double> customers;
        QList<double> upcoming;
        for (const FinanceAnalyticsDocument& d : y.documents) {
            // A credit note takes back what an invoice added, on whichever side it stands, so its
            // amounts enter every sum negated.
            const double sign = d.kind == FinancialDocumentType::creditNote ? -1 : 1;
            const double gross = convertDocumentAmount(d, d.total, u"EUR"_s) * sign;
            vat += convertDocumentAmount(d, d.tax, u"EUR"_s) * sign;
            statuses[d.status] += 1;
            months[d.issueDate.toDateTime().toString(u"yyyy-MM"_s)] += gross;
            // The source's payment type wins where there is one. The year above sets none, so
            // paymentType decides: debit is revenue, credit is expense.
            if (d.sourcePaymentType.value_or(d.paymentType) == PaymentType::debit) {
                revenue += gross;
                customers[d.clientName] += gross;
            } else {
                expenses += gross;
            }
            // Three of the five statuses are still to be paid and every document has a due date,
            // so 12,000 of the 20,000 are collected.
            if (d.dueDate && (d.status == u"sent"_s || d.status == u"draft"_s || d.status == u"overdue"_s))
                upcoming.append(gross);
        }
        // The sums are folded into one value the compiler has to produce, otherwise it could drop
        // the work being timed.
        benchmark::DoNotOptimize(revenue - expenses + vat + double(upcoming.size()));
    }
}

void suppliers(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        const QList<CounterpartyTotal> rows = expensesBySupplier(y.documents, u"EUR"_s);
        benchmark::DoNotOptimize(rows.size());
    }
}

void bareSuppliers(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        QHash<QString, double> bySupplier;
        for (const FinanceAnalyticsDocument& d : y.documents) {
            // Leaves the credit side without its cancelled documents. With the parties as they
            // fall in this year, 80 suppliers remain.
            if (d.status == u"cancelled"_s || d.paymentType == PaymentType::debit)
                continue;
            bySupplier[d.clientName] += convertDocumentAmount(d, d.total, u"EUR"_s) * (d.kind == FinancialDocumentType::creditNote ? -1 : 1);
        }
        benchmark::DoNotOptimize(bySupplier.size());
    }
}

std::unique_ptr<VehicleReportSource> memorySource()
{
    const Year& y = year();
    // The ids are taken by value so that they live in the coroutine's frame. The captured year is
    // a static object and outlives every task. Ids without a work order are left out, so the
    // result can be shorter than the request.
    const auto many = [&y](QList<QString> ids) -> QCoro::Task<QList<Trip>> {
        QList<Trip> found;
        for (const QString& id : ids)
            if (const auto it = y.trips.constFind(id); it != y.trips.constEnd())
                found.append(*it);
        co_return found;
    };
    const auto one = [&y](QString id) -> QCoro::Task<std::optional<Trip>> { co_return y.trips.value(id); };
    return makeVehicleReportSource(u"EUR"_s, many, one,
        [](const Trip& trip, QStringView currency) { return tripRevenueInCurrency(trip, currency); });
}

// The year's documents tied to trucks and plates once: every work order they name read in one
// batch (from memory here), then indexed.
void scopeIndex(benchmark::State& state)
{
    const Year& y = year();
    // Made once, outside the timed loop: only the reading of the work orders and the indexing are
    // measured.
    const auto source = memorySource();
    for (auto _ : state) {
        const VehicleReportSource::TripLookup lookup = testing::runTask(source->tripLookup(y.documents), std::chrono::minutes(5));
        benchmark::DoNotOptimize(lookup.get());
    }
}

ScopeTripLookup memoryLookup()
{
    const Year& y = year();
    // Answers without ever suspending, so the truck figures are timed with no waiting in them. An
    // unknown id gives an empty optional.
    return [&y](QString id) -> QCoro::Task<std::optional<Trip>> {
        if (const auto it = y.trips.constFind(id); it != y.trips.constEnd())
            co_return *it;
        co_return std::nullopt;
    };
}

// Every truck's revenue and expenses of the year: each line to its work order's plate.
void trucks(benchmark::State& state)
{
    const Year& y = year();
    const ScopeTripLookup lookup = memoryLookup();
    for (auto _ : state) {
        const QList<TruckFinance> rows =
            testing::runTask(truckFinanceOf(y.documents, u"EUR"_s, lookup, {}), std::chrono::minutes(5));
        benchmark::DoNotOptimize(rows.size());
    }
}

// The same by hand: each line's gross share to its work order's normalised plate.
void bareTrucks(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        QHash<QString, std::pair<double, double>> byPlate;
        for (const FinanceAnalyticsDocument& d : y.documents) {
            if (d.status == u"cancelled"_s)
                continue;
            const double sign = d.kind == FinancialDocumentType::creditNote ? -1 : 1;
            const bool income = d.sourcePaymentType.value_or(d.paymentType) == PaymentType::debit;
            for (const InvoiceLineItem& line : d.items) {
                const auto it = y.trips.constFind(line.tripId.value_or(QString()));
                if (it == y.trips.constEnd())
                    continue;
                // The line's part of the gross is its part of the net: a line of 100 in a document
                // of 510 net and 612 gross carries 612 * 100 / 510 = 120. It divides by the
                // subtotal, which is never zero in this year.
                const double gross = convertDocumentAmount(d, d.total * line.netAmount() / d.subtotal, u"EUR"_s) * sign;
                // The plate is normalised again for each line, which is part of the cost compared
                // here. The reference into the hash is used before the next insertion could move
                // it.
                auto& sums = byPlate[normalizePlateNumber(it->truckPlateNumber)];
                (income ? sums.first : sums.second) += gross;
            }
        }
        benchmark::DoNotOptimize(byPlate.size());
    }
}

// One truck's shares of the year over the index built once for the list.
void truckShares(benchmark::State& state)
{
    const Year& y = year();
    const auto source = memorySource();
    // Built before the loop, so its cost stays out of this figure; scopeIndex measures it
    // separately.
    const VehicleReportSource::TripLookup lookup = testing::runTask(source->tripLookup(y.documents), std::chrono::minutes(5));
    // Document 0 carries the earliest issue date and the latest is 364 days after it, so the
    // period takes in the whole year.
    const Instant start = y.documents.front().issueDate;
    const Instant end = start.addSecs(365 * 86400);
    for (auto _ : state) {
        const QList<VehicleReportRow> rows = testing::runTask(
            buildVehicleReportRows(*source, lookup, y.documents, start, end, u"truck-7"_s, u"CB 1007 AB"_s), std::chrono::minutes(5));
        benchmark::DoNotOptimize(rows.size());
    }
}

// The same share by hand: a line counts when its work order is the truck's.
void bareTruckShares(benchmark::State& state)
{
    const Year& y = year();
    for (auto _ : state) {
        double net = 0;
        int documents = 0;
        for (const FinanceAnalyticsDocument& d : y.documents) {
            double inScope = 0;
            for (const InvoiceLineItem& line : d.items) {
                const auto it = y.trips.constFind(line.tripId.value_or(QString()));
                if (it != y.trips.constEnd() && it->truckId == u"truck-7"_s)
                    inScope += line.netAmount();
            }
            if (inScope != 0) {
                net += convertDocumentAmount(d, inScope, u"EUR"_s);
                ++documents;
            }
        }
        benchmark::DoNotOptimize(net + documents);
    }
}

// Benchmarks run in the order registered here, so a figure and its bare loop stand next to each
// other in the output. The index has no bare loop beside it.
BENCHMARK(trucks)->Unit(benchmark::kMillisecond);
BENCHMARK(bareTrucks)->Unit(benchmark::kMillisecond);
BENCHMARK(summary)->Unit(benchmark::kMillisecond);
BENCHMARK(bareSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(suppliers)->Unit(benchmark::kMillisecond);
BENCHMARK(bareSuppliers)->Unit(benchmark::kMillisecond);
BENCHMARK(scopeIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(truckShares)->Unit(benchmark::kMillisecond);
BENCHMARK(bareTruckShares)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
