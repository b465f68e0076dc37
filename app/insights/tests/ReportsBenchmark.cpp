// Reports at the size of a large company: the financial document register of 5,000 documents and
// the work-order register of 10,000 orders, each built and rendered, beside a bare PdfFlowDocument
// writing a plain table of the same cells; and the transport assembly of 10,000 orders beside the
// same reads made bare. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/insights/tests/insights_reports_benchmark

#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "domain/tests/catalogue/TripStops.h"
#include "insights/reports/FinanceReport.h"
#include "insights/reports/TransportReport.h"
#include "insights/reports/TransportReportAssembly.h"
#include "testing/RunTask.h"


#include <benchmark/benchmark.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// Times how long two large registers take to build and render, and how long the transport assembly
// takes, each beside a barer measure of the same data. The inputs are generated from a running
// index, so every run works on the same documents and orders. They are prepared ahead of the timed
// loops, which leaves the register loops with building the document and rendering it, and the bare
// ones with laying out a table already built. Fonts are loaded once per process and shared, and
// the rendering benchmarks report their page count beside the time.
struct Fonts {
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    PdfFont regular;
    PdfFont bold;
};

// The static is filled on the first call and kept for the rest of the process. It is never
// deleted, so the fonts and the resources they were loaded from stay valid for every benchmark.
Fonts& fonts()
{
    static Fonts* f = [] {
        auto* x = new Fonts{};
        x->regular = testing::runTask(x->resources.loadPdfRegularFont());
        x->bold = testing::runTask(x->resources.loadPdfBoldFont());
        return x;
    }();
    return *f;
}

// All fields follow from the index. Document 0 is a credit note numbered 2025-00000, dated 1
// January, with 1000 net, 200 tax and 1200 in total.
FinanceReportInput registerInput(int documents)
{
    FinanceReportInput input;
    input.company = {u"Превоз ЕООД"_s, QString()};
    input.type = FinanceReportType::financialDocumentRegister;
    input.period = {QDate(2025, 1, 1), QDate(2025, 12, 31)};
    input.reportingCurrency = u"EUR"_s;
    for (int i = 0; i < documents; ++i) {
        FinanceAnalyticsDocument d;
        d.id = QString::number(i);
        d.number = u"2025-"_s + QString::number(i).rightJustified(5, u'0');
        // Days stop at 28, so each month can take any of them, February included. Index 30 gives
        // month 7 and day 3, the 3rd of July.
        d.issueDate = Instant::fromDateTime(QDateTime(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(10, 0), Qt::UTC));
        d.clientName = u"Клиент "_s + QString::number(i % 300);
        d.paymentType = i % 3 == 0 ? PaymentType::credit : PaymentType::debit;
        d.status = i % 5 == 0 ? u"paid"_s : u"sent"_s;
        d.subtotal = 1000 + i;
        d.taxRate = 20;
        // A fifth of the subtotal, in keeping with the 20 percent rate above.
        d.tax = d.subtotal / 5;
        d.total = d.subtotal + d.tax;
        d.currency = u"EUR"_s;
        d.kind = i % 10 == 0 ? FinancialDocumentType::creditNote : FinancialDocumentType::invoice;
        // The payload has to agree with `kind`: one document in ten is a credit note, the rest are
        // invoices.
        if (d.kind == FinancialDocumentType::creditNote)
            d.document = CreditNote{};
        else
            d.document = Invoice{};
        input.documents.append(d);
    }
    return input;
}

QList<Trip> workOrders(int count)
{
    QList<Trip> trips;
    for (int i = 0; i < count; ++i) {
        Trip t;
        t.id = u"wo-"_s + QString::number(i);
        t.tripNumber = u"WO-"_s + QString::number(i);
        // Cancelled is tested first, so order 60, divisible by both 20 and 3, is cancelled. Order
        // 3 is completed and order 1 active.
        t.status = i % 20 == 0 ? u"cancelled"_s : (i % 3 == 0 ? u"completed"_s : u"active"_s);
        // The id and the plate use the same remainder, so a truck keeps one plate: order 41 gets
        // truck-1 and CA 1001 AB.
        t.truckId = u"truck-"_s + QString::number(i % 40);
        t.truckPlateNumber = u"CA "_s + QString::number(1000 + i % 40) + u" AB"_s;
        t.driverName = u"Шофьор "_s + QString::number(i % 60);
        t.customerName = u"Клиент "_s + QString::number(i % 200);
        t.createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC));
        TripActivity load = quorvane::testing::tripStop(TripActivityType::loading, u"София"_s,
            Instant::fromDateTime(QDateTime(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(9, 0), Qt::UTC)));
        // Set before `load` is copied into the activities below; a later change would not reach
        // the order.
        load.distanceToNext = 350000 + i;
        t.activities = {load, quorvane::testing::tripStop(TripActivityType::unloading, u"Варна"_s, load.dateTime)};
        // Every second order has a stored distance, which leaves 5,000 of 10,000 orders to the GPS
        // source.
        if (i % 2 == 0)
            t.actualDistance = 355000;
        t.pricingConfiguration = PricingConfiguration{.ratePrice = 900, .currency = u"EUR"_s};
        trips.append(t);
    }
    return trips;
}

// The orders in memory and a GPS source that knows none of them.
struct MemorySources : TransportReportSources {
    explicit MemorySources(QList<Trip> orders) : trips(std::move(orders)) {}
    // Returning the list shares its data with the member instead of copying each order, as Qt
    // lists do, so the read itself costs little.
    QCoro::Task<QList<Trip>> workOrders() override { co_return trips; }
    QCoro::Task<FinanceLedger> financeLedger(TransportLedgerQuery) override { co_return FinanceLedger{}; }
    QCoro::Task<QList<VehicleReportRow>> excludedDocuments(TransportLedgerQuery) override { co_return QList<VehicleReportRow>{}; }
    QCoro::Task<QList<WorkOrderExpenseTotal>> workOrderExpenses(ReportPeriod) override
    {
        co_return QList<WorkOrderExpenseTotal>{};
    }
    QList<Trip> trips;
};

// Covers the whole year over which `workOrders` spreads its loading dates.
TransportReportRequest yearRequest()
{
    TransportReportRequest request;
    request.period = {QDate(2025, 1, 1), QDate(2025, 12, 31)};
    return request;
}

int pageCount(const QByteArray& pdf)
{
    // Counts the page objects in the raw bytes. The line break in the pattern keeps the page
    // tree's "/Type /Pages" from being counted, so the result relies on the writer ending the
    // entry there.
    return int(pdf.count("/Type /Page\n"));
}

// The first table of the document as a plain grid: no header, cards, band, stripes or footer.
QByteArray bareTable(const ReportTable& table)
{
    const Fonts& f = fonts();
    PdfPageSetup setup;
    setup.landscape = true;
    setup.margins = QMarginsF(24, 24, 24, 28);
    PdfFlowDocument pdf(setup);
    QList<PdfTableColumn> columns;
    for (const ReportColumn& column : table.columns)
        columns.append({0, column.flex});
    QList<QList<PdfElementPtr>> rows;
    const PdfTextStyle style{f.regular.at(6.4)};
    // The column labels go in as an ordinary first row.
    QList<PdfElementPtr> header;
    for (const ReportColumn& column : table.columns)
        header.append(pdfText(column.label, style));
    rows.append(header);
    for (const ReportRow& row : table.rows) {
        QList<PdfElementPtr> cells;
        for (const QString& cell : row.cells)
            cells.append(pdfText(cell, style));
        rows.append(cells);
    }
    pdf.add(pdfTable(columns, rows, PdfTableStyle{.cellPadding = 4}));
    return pdf.render();
}

// The sources are local, which is enough because the assembly is run to its end before they go.
TransportReportInput registerOfOrders(int count)
{
    MemorySources sources(workOrders(count));
    TransportReportInput input;
    input.company = {u"Превоз ЕООД"_s, QString()};
    input.kind = TransportReportType::workOrderRegister;
    input.period = yearRequest().period;
    input.dataset = testing::runTask(assembleTransportReport(sources, yearRequest(), input.kind, u"EUR"_s));
    return input;
}

// The pages of the report's table laid out bare, the measure its register is timed beside.
void timeBareTable(benchmark::State& state, const ReportTable& table)
{
    int pages = 0;
    for (auto _ : state)
        pages = pageCount(bareTable(table));
    state.counters["pages"] = pages;
}

void financeRegister(benchmark::State& state)
{
    // Taken ahead of the loop, so that loading the fonts is not timed.
    const Fonts& f = fonts();
    const FinanceReportInput input = registerInput(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument document = buildFinanceReportDocument(input);
        // No logo is passed and the date is fixed, so each pass renders the same content.
        const QByteArray pdf = renderReportPdf(document, f.regular, f.bold, std::nullopt, QDate(2026, 1, 5));
        pages = pageCount(pdf);
    }
    state.counters["pages"] = pages;
}

void financeRegisterBareTable(benchmark::State& state)
{
    // The document is a temporary that lives until this call returns, so the reference to its
    // first table holds for all iterations.
    timeBareTable(state, buildFinanceReportDocument(registerInput(int(state.range(0)))).tables.first());
}

void workOrderRegister(benchmark::State& state)
{
    const Fonts& f = fonts();
    const TransportReportInput input = registerOfOrders(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument document = buildTransportReportDocument(input);
        pages = pageCount(renderReportPdf(document, f.regular, f.bold, std::nullopt, QDate(2026, 1, 5)));
    }
    state.counters["pages"] = pages;
}

void workOrderRegisterBareTable(benchmark::State& state)
{
    // Assembly and document building happen once, while the argument is made, and stay out of the
    // measured time.
    timeBareTable(state, buildTransportReportDocument(registerOfOrders(int(state.range(0)))).tables.first());
}

void transportAssembly(benchmark::State& state)
{
    MemorySources sources(workOrders(int(state.range(0))));
    for (auto _ : state) {
        const TransportReportDataset dataset =
            testing::runTask(assembleTransportReport(sources, yearRequest(), TransportReportType::workOrderRegister, u"EUR"_s));
        // Uses the result, so that the compiler cannot drop the work that led to it.
        benchmark::DoNotOptimize(dataset.rows.size());
    }
}

// The same two reads (the orders, the GPS results of those without a stored distance) and nothing else.
void transportBareReads(benchmark::State& state)
{
    MemorySources sources(workOrders(int(state.range(0))));
    for (auto _ : state) {
        const QList<Trip> trips = testing::runTask(sources.workOrders());
        QList<QString> ids;
        // Picks the ids as part of the timed work, since the second read needs them.
        for (const Trip& trip : trips) {
            if (!trip.actualDistance)
                ids.append(trip.id);
        }
        const auto results = testing::runTask(sources.gpsActuals(ids));
        benchmark::DoNotOptimize(results.size());
    }
}

} // namespace

// The argument is the number of documents read through `state.range(0)`. The iteration count is
// fixed for the four rendering benchmarks; the two on the assembly leave it to the library.
BENCHMARK(financeRegister)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(financeRegisterBareTable)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(workOrderRegister)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(workOrderRegisterBareTable)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(transportAssembly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(transportBareReads)->Arg(10000)->Unit(benchmark::kMillisecond);
