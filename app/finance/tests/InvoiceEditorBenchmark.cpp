// The invoice editor's unsaved-changes check: taking the snapshot of a form with 200 lines and 20
// linked work orders and comparing it with the accepted one, beside a bare JSON dump of the same
// values built by hand. Run by hand:
//   build/app/finance/tests/finance_editor_benchmark

#include "finance/editor/InvoiceEditorFields.h"
#include "finance/tests/FinanceTestInvoices.h"

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

constexpr int kLines = 200;
constexpr int kTrips = 20;

Invoice largeInvoice()
{
    Invoice invoice = testing::sampleInvoice(u"2025000001"_qs);
    invoice.items.clear();
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineItem line;
        line.position = i;
        line.description = u"Transport service: Sofia - Berlin "_qs + QString::number(i);
        line.quantity = 1 + i % 3;
        line.unitPrice = 100.5 + i;
        line.itemType = u"Transport"_qs;
        line.tripId = u"trip-"_qs + QString::number(i % kTrips);
        line.transactionDate = invoice.issueDate;
        invoice.items.append(line);
    }
    return invoice;
}

void fillTrips(InvoiceEditorFields& form)
{
    for (int i = 0; i < kTrips; ++i) {
        Trip trip;
        trip.id = u"trip-"_qs + QString::number(i);
        trip.tripNumber = u"T-"_qs + QString::number(i);
        form.selectedTrips.append(trip);
    }
}

void BM_SnapshotAndUnsavedCheck(benchmark::State& state)
{
    InvoiceEditorOpening opening;
    opening.invoice = largeInvoice();
    InvoiceEditorFields form(opening);
    fillTrips(form);
    const QString accepted = form.snapshot();
    for (auto _ : state) {
        const bool unchanged = form.snapshot() == accepted;
        benchmark::DoNotOptimize(unchanged);
    }
}
BENCHMARK(BM_SnapshotAndUnsavedCheck)->Unit(benchmark::kMicrosecond);

// The floor: the same number of values put into a JSON object and dumped, without the form.
void BM_BareJsonDump(benchmark::State& state)
{
    const Invoice invoice = largeInvoice();
    for (auto _ : state) {
        Json lines = Json::array();
        for (const InvoiceLineItem& line : invoice.items)
            lines.push_back(Json{{"position", line.position}, {"description", line.description.toStdString()},
                {"quantity", line.quantity}, {"unitPrice", line.unitPrice},
                {"itemType", line.itemType->toStdString()}, {"tripId", line.tripId->toStdString()},
                {"transactionDate", line.transactionDate->toIsoUtc().toStdString()}});
        Json trips = Json::array();
        for (int i = 0; i < kTrips; ++i)
            trips.push_back("trip-" + std::to_string(i));
        const std::string text = Json{{"lineItems", std::move(lines)}, {"selectedTrips", std::move(trips)}}.dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BareJsonDump)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
