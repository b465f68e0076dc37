// A three-page, 60-line invoice with its fonts, logo and bank accounts already loaded, beside the
// same texts written through a bare QPdfWriter; and the preview's answer to an unchanged request
// from its last bytes. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/finance/tests/finance_pdf_benchmark

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/tests/FinanceBenchmarkDocuments.h"
#include "testing/BarePdfWriter.h"
#include "testing/RunTask.h"
#include "testing/fakes/DocumentAssetsFake.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the resources together with the fonts and logo loaded through them, so that these stay
// loaded for every benchmark in the run.
struct Loaded {
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    InvoicePdfAssets assets;
};

// The first call does the loading and later calls return the same object. The benchmarks call it
// before their timed loop, so loading is not measured. The object is never deleted, so no
// destructor runs while the program shuts down.
Loaded& loaded()
{
    static Loaded* l = [] {
        auto* x = new Loaded{};
        x->assets.regular = testing::runTask(x->resources.loadPdfRegularFont());
        x->assets.bold = testing::runTask(x->resources.loadPdfBoldFont());
        QImage logo;
        logo.loadFromData(testing::DocumentAssetsFake::png());
        x->assets.logo = logo;
        x->assets.bankAccounts = {
            BankAccount{u"a"_s, u"Банка ДСК"_s, u"STSABGSF"_s, u"BG80BNBG96611020345678"_s, u"EUR"_s, std::nullopt, std::nullopt},
            BankAccount{u"b"_s, u"УниКредит"_s, u"UNCRBGSF"_s, u"BG18RZBB91550123456789"_s, u"BGN"_s, std::nullopt, std::nullopt}};
        return x;
    }();
    return *l;
}

// The quantities run 1, 2, 3 over and over, which makes 120 units in 60 lines and a net sum of 120
// x 850.5 = 102060. The route text mixes Latin and Cyrillic letters.
Invoice sixtyLines()
{
    Invoice invoice;
    invoice.invoiceNumber = u"0000000042"_s;
    invoice.issueDate = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC));
    invoice.dueDate = Instant::fromDateTime(QDateTime(QDate(2025, 4, 4), QTime(0, 0), Qt::UTC));
    invoice.clientName = u"Клиент Транс ООД"_s;
    invoice.clientAddress = u"бул. България 10, Пловдив"_s;
    invoice.clientVatNumber = u"BG200300400"_s;
    invoice.currency = u"EUR"_s;
    invoice.taxRate = 20;
    invoice.notes = u"Плащане по банков път"_s;
    for (int i = 0; i < 60; ++i) {
        InvoiceLineItem item;
        item.description = u"Transport service: София - Милано, CMR "_s + QString::number(1000 + i);
        item.quantity = 1 + i % 3;
        item.unitPrice = 850.5;
        invoice.items.append(item);
    }
    return invoice;
}

CompanyProfile profile()
{
    return benchmarks::issuingCompany();
}

void invoicePdf(benchmark::State& state)
{
    Loaded& l = loaded();
    const Invoice invoice = sixtyLines();
    const CompanyProfile company = profile();
    InvoicePdfOptions options;
    options.language = u"bg"_s;
    options.paymentMethod = u"bank_transfer"_s;
    for (auto _ : state) {
        const QByteArray pdf = layoutInvoicePdf(invoice, company, options, l.assets);
        benchmark::DoNotOptimize(pdf.size());
    }
    // Laid out once more after the loop, so counting costs no measured time. The line break in the
    // search text keeps the page tree's /Type /Pages entry from being counted as a page.
    state.counters["pages"] = double(layoutInvoicePdf(invoice, company, options, l.assets).count("/Type /Page\n"));
}

// The line texts painted one below the other through QPdfWriter: no layout, no tables.
void bareWriter(benchmark::State& state)
{
    Loaded& l = loaded();
    const Invoice invoice = sixtyLines();
    // The row texts are put together before the loop, so the timing covers the writing and not the
    // string building.
    QList<QStringList> rows;
    int row = 0;
    for (const InvoiceLineItem& item : invoice.items)
        rows.append({QString::number(++row) + u"  "_s + item.description + u"  "_s + QString::number(item.quantity)
            + u"  EUR 850.50  EUR "_s + QString::number(item.quantity * 850.5)});
    for (auto _ : state) {
        const QByteArray bytes = testing::writeBarePdf(l.assets.regular.at(9), rows, 24, 22, 0);
        benchmark::DoNotOptimize(bytes.size());
    }
}

// Measures what a repeated request costs when nothing in it has changed. The request is never
// edited after the first call, since any edit would make the renderer build again.
void unchangedRequest(benchmark::State& state)
{
    LivePreviewRenderer<InvoicePreviewRequest> renderer;
    InvoicePreviewRequest request;
    request.language = u"bg"_s;
    request.data.invoiceNumber = u"0000000042"_s;
    for (int i = 0; i < 60; ++i) {
        LineItemDraft d;
        d.description = u"Transport service "_s + QString::number(i);
        d.quantity = 1;
        d.unitPrice = 850.5;
        request.data.items.append(d);
    }
    const QByteArray bytes(200 * 1024, 'x');
    // The builder returns ready bytes and does no layout, so what is left to measure is the
    // renderer's own work.
    const auto builder = [bytes]() -> QCoro::Task<std::optional<QByteArray>> { co_return bytes; };
    // This untimed call fills the renderer; without it the first timed round would include a
    // build.
    testing::runTask(renderer.renderPdfLivePreview(request, builder));
    for (auto _ : state) {
        const LivePreviewResult result = testing::runTask(renderer.renderPdfLivePreview(request, builder));
        benchmark::DoNotOptimize(result.bytes->size());
    }
}

} // namespace

BENCHMARK(invoicePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWriter)->Unit(benchmark::kMillisecond);
// Shown in microseconds, unlike the other two, so compare the units before comparing the figures.
BENCHMARK(unchangedRequest)->Unit(benchmark::kMicrosecond);
