// The invoicing list over 10,000 invoices of three lines and 1,000 notes: building the rows, the
// column filters (vehicles, status and a date range), each sort, the distinct plates and the
// totals, beside std::copy_if / std::stable_sort over the same rows with a key taken once. Run by
// hand:
//   build/app/finance/tests/finance_list_benchmark

#include "finance/editor/InvoiceLabels.h"
#include "finance/tests/FinanceBenchmarkDocuments.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoiceRowFilter.h"

#include <algorithm>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

using benchmarks::documents;
using benchmarks::kPlates;

// Times the list functions on one shared set of rows and sets two of them against plain standard
// algorithms. The column list and the rows are built on first use and then kept for the whole run,
// so the benchmarks that read them work on identical data. The two bare versions gather their keys
// before the timed loop, which leaves just the filtering, or the copying and sorting, to be
// measured. Results pass through DoNotOptimize, without which the optimiser could drop the work.
const QList<InvoiceTableColumn>& columns()
{
    static const QList<InvoiceTableColumn> made = invoiceTableColumnLabel(Language::english);
    return made;
}

const QList<Invoice>& rows()
{
    static const QList<Invoice> made = [] {
        FinanceRowSources sources;
        sources.invoices = documents().invoices;
        sources.debitNotes = documents().debitNotes;
        sources.creditNotes = documents().creditNotes;
        return buildWideFinanceRows(sources, columns()).shown;
    }();
    return made;
}

// A row must pass all three entries, while the values inside one entry are alternatives: either
// plate will do, and so will one of the three statuses. BM_BareCopyIf spells out the same plates,
// statuses and days by hand, so a change here must be made there too or the two times no longer
// compare.
const ColumnFilters kFilters{{u"vehicles"_s, {u"CA1234AB"_s, u"E2222BB"_s}}, {u"status"_s, {u"paid"_s, u"sent"_s, u"overdue"_s}},
    {u"issueDate"_s, {u"range:2025-02-01:2025-09-30"_s}}};

void BM_BuildRows(benchmark::State& state)
{
    FinanceRowSources sources;
    sources.invoices = documents().invoices;
    sources.debitNotes = documents().debitNotes;
    sources.creditNotes = documents().creditNotes;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildWideFinanceRows(sources, columns()));
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

void BM_ApplyColumnFilters(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(applyColumnFilters(kFilters, columns(), rows()));
}
BENCHMARK(BM_ApplyColumnFilters)->Unit(benchmark::kMillisecond);

// The same three tests with the plates and days taken once per row beforehand.
void BM_BareCopyIf(benchmark::State& state)
{
    struct Key {
        QStringList plates;
        QDate day;
        InvoiceStatus status;
    };
    std::vector<Key> keys;
    for (const Invoice& row : rows())
        keys.push_back({invoiceRowPlates(row), row.issueDate.toDateTime().date(), row.status});
    const QDate from(2025, 2, 1), to(2025, 9, 30);
    std::vector<qsizetype> index(keys.size());
    // The filter runs over row positions 0, 1, 2 and so on, so keeping a row costs one copied
    // number and not a copied invoice.
    std::iota(index.begin(), index.end(), 0);
    for (auto _ : state) {
        std::vector<qsizetype> kept;
        std::copy_if(index.begin(), index.end(), std::back_inserter(kept), [&](qsizetype i) {
            const Key& k = keys[i];
            const bool plate = std::any_of(k.plates.begin(), k.plates.end(),
                [](const QString& p) { return p == u"CA1234AB" || p == u"E2222BB"; });
            const bool status = k.status == InvoiceStatus::paid || k.status == InvoiceStatus::sent
                || k.status == InvoiceStatus::overdue;
            // Both ends of the range count as inside: a row issued on 1 February or on 30
            // September is kept.
            return plate && status && k.day >= from && k.day <= to;
        });
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_BareCopyIf)->Unit(benchmark::kMillisecond);

const char* const kSortColumns[] = {"createdAt", "updatedAt", "documentType", "invoiceNumber", "clientName", "vehicles",
    "categoryTypes", "issueDate", "dueDate", "status", "paymentType", "subtotal", "vat", "total"};

void BM_Sort(benchmark::State& state)
{
    const QString column = QString::fromLatin1(kSortColumns[state.range(0)]);
    state.SetLabel(kSortColumns[state.range(0)]);
    // The order is descending, and passing the columns makes the sort use their labels where it
    // would otherwise use stored values, as for the status.
    for (auto _ : state)
        benchmark::DoNotOptimize(sortInvoiceRows(rows(), false, column, &columns()));
}
// DenseRange includes both ends, so the last index has to be the size minus one: 14 names run as 0
// to 13, and a new name is picked up by itself.
BENCHMARK(BM_Sort)->DenseRange(0, std::size(kSortColumns) - 1)->Unit(benchmark::kMillisecond);

void BM_BareStableSort(benchmark::State& state)
{
    std::vector<std::pair<QString, qsizetype>> keys;
    for (qsizetype i = 0; i < rows().size(); ++i)
        keys.push_back({rows()[i].clientName, i});
    for (auto _ : state) {
        // Each pass sorts a fresh copy. Sorting in place would hand later passes a list already in
        // order. The time of the copy is therefore part of the result.
        auto sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_BareStableSort)->Unit(benchmark::kMillisecond);

void BM_DistinctVehicles(benchmark::State& state)
{
    for (auto _ : state) {
        const InvoiceRowList list(rows()); // a new list each time: no cached values
        benchmark::DoNotOptimize(distinctColumnValues(u"en-GB"_s, u"vehicles"_s, list, columns()));
    }
}
BENCHMARK(BM_DistinctVehicles)->Unit(benchmark::kMillisecond);

void BM_Totals(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(invoiceTotals(rows(), u"EUR"_s));
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
