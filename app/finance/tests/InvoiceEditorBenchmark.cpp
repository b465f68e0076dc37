// The invoice editor's unsaved-changes check: taking the snapshot of a form with 200 lines and 20
// linked work orders and comparing it with the accepted one, beside a bare JSON dump of the same
// values built by hand. Run by hand:
//   build/app/finance/tests/finance_editor_benchmark

#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/WorkOrderAmountMismatches.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/PricedWorkOrders.h"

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

// What the editor works out again after one keystroke in a line of a form with 100 lines and 20
// linked work orders: the line replaced, subtotal, tax, the work-order comparison, the imported
// total check and the e-mail rule; beside a bare sum of the lines.
constexpr int kRebuildLines = 100;

void BM_KeystrokeRebuild(benchmark::State& state)
{
    InvoiceEditorOpening opening;
    Invoice invoice = largeInvoice();
    invoice.items.resize(kRebuildLines);
    opening.invoice = invoice;
    InvoiceEditorFields form(opening);
    testing::fillPricedWorkOrders(form, kTrips);
    form.sourceTotalAmount = 123456.78;
    int keystroke = 0;
    for (auto _ : state) {
        LineItemDraft edited = form.lineItems[7];
        edited.unitPrice = 100 + (++keystroke % 10);
        form.updateLine(7, edited);
        const double subtotal = form.subtotal();
        const double tax = form.editorTaxAmount();
        const auto mismatches =
            findWorkOrderAmountMismatches(form.lineItems, form.paymentType, form.selectedTrips, form.selectedCurrency);
        const auto comparison = importedTotalComparison(form.sourceTotalAmount, subtotal + tax,
            form.totalAmount.text(), form.selectedCurrency, Language::english);
        const bool email = isValidInvoiceEmail(form.clientEmail.text());
        benchmark::DoNotOptimize(mismatches);
        benchmark::DoNotOptimize(comparison);
        benchmark::DoNotOptimize(email);
    }
}
BENCHMARK(BM_KeystrokeRebuild)->Unit(benchmark::kMicrosecond);

// The floor: the 100 lines' net amounts summed.
void BM_BareLineSum(benchmark::State& state)
{
    InvoiceEditorOpening opening;
    Invoice invoice = largeInvoice();
    invoice.items.resize(kRebuildLines);
    opening.invoice = invoice;
    InvoiceEditorFields form(opening);
    for (auto _ : state) {
        double sum = 0;
        for (const LineItemDraft& line : form.lineItems)
            sum += line.netAmountOverride.value_or(line.quantity * line.unitPrice);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareLineSum)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
