// The invoicing list over 10,000 invoices of three lines and 1,000 notes: building the rows, the
// column filters (vehicles, status and a date range), each sort, the distinct plates and the
// totals, beside std::copy_if / std::stable_sort over the same rows with a key taken once. Run by
// hand:
//   build/app/finance/tests/finance_list_benchmark

#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoiceRowFilter.h"

#include <algorithm>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

const QStringList kPlates{u"CA1234AB"_s, u"PB5678KK"_s, u"CB1111AA"_s, u"E2222BB"_s, u"X3333CC"_s};

struct Documents {
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
};

const Documents& documents()
{
    static const Documents made = [] {
        Documents d;
        const Instant base = Instant::fromUtcMicros(1'735'689'600LL * 1'000'000);
        for (int i = 0; i < 10'000; ++i) {
            Invoice row;
            row.id = u"inv-%1"_s.arg(i);
            row.invoiceNumber = u"%1"_s.arg(2025000000 + i);
            row.clientName = u"Client %1"_s.arg(i % 300);
            row.issueDate = base.addSecs(qint64(i % 365) * 86400);
            row.dueDate = row.issueDate.addSecs(30 * 86400);
            row.createdAt = base.addSecs(i * 60);
            row.status = InvoiceStatus(i % 6);
            row.currency = i % 3 ? u"EUR"_s : u"BGN"_s;
            row.taxRate = 20;
            for (int l = 0; l < 3; ++l) {
                InvoiceLineItem line;
                line.position = l;
                line.description = u"Sofia - Berlin "_s + kPlates[(i + l) % kPlates.size()];
                line.itemType = l == 0 ? u"transport"_s : u"fuel"_s;
                line.quantity = 1;
                line.unitPrice = 100 + i % 50;
                row.items.append(line);
            }
            d.invoices.append(row);
        }
        for (int i = 0; i < 500; ++i) {
            DebitNote debit;
            debit.id = u"d-%1"_s.arg(i);
            debit.debitNoteNumber = u"D%1"_s.arg(i);
            debit.issueDate = base.addSecs(qint64(i) * 3600);
            debit.dueDate = debit.issueDate;
            debit.currency = u"EUR"_s;
            debit.items = d.invoices[i].items;
            d.debitNotes.append(debit);
            CreditNote credit;
            credit.id = u"c-%1"_s.arg(i);
            credit.creditNoteNumber = u"C%1"_s.arg(i);
            credit.issueDate = debit.issueDate;
            credit.currency = u"BGN"_s;
            credit.items = d.invoices[i + 1].items;
            d.creditNotes.append(credit);
        }
        return d;
    }();
    return made;
}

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
    std::iota(index.begin(), index.end(), 0);
    for (auto _ : state) {
        std::vector<qsizetype> kept;
        std::copy_if(index.begin(), index.end(), std::back_inserter(kept), [&](qsizetype i) {
            const Key& k = keys[i];
            const bool plate = std::any_of(k.plates.begin(), k.plates.end(),
                [](const QString& p) { return p == u"CA1234AB" || p == u"E2222BB"; });
            const bool status = k.status == InvoiceStatus::paid || k.status == InvoiceStatus::sent
                || k.status == InvoiceStatus::overdue;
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
    for (auto _ : state)
        benchmark::DoNotOptimize(sortInvoiceRows(rows(), false, column, &columns()));
}
BENCHMARK(BM_Sort)->DenseRange(0, std::size(kSortColumns) - 1)->Unit(benchmark::kMillisecond);

void BM_BareStableSort(benchmark::State& state)
{
    std::vector<std::pair<QString, qsizetype>> keys;
    for (qsizetype i = 0; i < rows().size(); ++i)
        keys.push_back({rows()[i].clientName, i});
    for (auto _ : state) {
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
