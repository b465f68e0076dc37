// One keystroke in a line of the real editor page with 100 lines and 20 linked, priced work
// orders: the row sends its line, the totals panel and the price notice are worked out and drawn
// again, and the converted totals start over; beside a bare sum of the lines.

#include "core/tests/ui/OffscreenBenchmarkMain.h"
#include "core/util/CurrencyConversion.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/tests/PricedWorkOrders.h"
#include "finance/tests/StubInvoiceEditorServices.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "testing/ManualClock.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kLines = 100;
constexpr int kTrips = 20;

// Lines as a large imported statement has them: each names one of the work orders.
QList<LineItemDraft> benchmarkLines()
{
    QList<LineItemDraft> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        LineItemDraft draft = blankLineItemDraft();
        draft.position = i;
        draft.description = u"Freight leg "_s + QString::number(i);
        draft.quantity = 1 + i % 3;
        draft.unitPrice = 100.5 + i;
        draft.tripId = u"trip-"_s + QString::number(i % kTrips);
        lines.append(draft);
    }
    return lines;
}

void BM_PageKeystroke(benchmark::State& state)
{
    testing::ManualClock clock;
    // The fixed rates, at once.
    class Services final : public testing::StubInvoiceEditorServices {
    public:
        using StubInvoiceEditorServices::StubInvoiceEditorServices;
        QCoro::Task<std::optional<double>> convert(QString from, QString to, double amount) override
        {
            co_return convertCurrency(from, to, amount);
        }
    };
    auto services = std::make_unique<Services>(clock);
    InvoiceEditorPageParams params;
    params.paymentType = PaymentType::credit;   // no already-invoiced check to wait for
    QWidget window;
    window.resize(1280, 900);
    auto* layout = new QVBoxLayout(&window);
    auto* page = new InvoiceEditorPage(params, std::move(services), &window);
    layout->addWidget(page);
    window.show();
    QCoreApplication::processEvents();
    InvoiceEditorFields& f = page->fields();
    f.lineItems = benchmarkLines();
    testing::fillPricedWorkOrders(f, kTrips);
    page->addLine();
    page->removeLine(f.lineItems.size() - 1);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    auto* quantity = page->findChild<QLineEdit*>(u"invoiceLineQuantity7"_s);
    if (!quantity) {
        state.SkipWithError("no quantity entry");
        return;
    }
    int keystroke = 0;
    for (auto _ : state) {
        quantity->selectAll();
        QTest::keyClick(quantity, char('1' + (++keystroke % 9)));
        // The conversions the panel started, and its new widgets laid out.
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(f.lineItems[7].quantity);
}
BENCHMARK(BM_PageKeystroke)->Unit(benchmark::kMillisecond);

void BM_BareLineSum(benchmark::State& state)
{
    const QList<LineItemDraft> lines = benchmarkLines();
    for (auto _ : state) {
        double sum = 0;
        for (const LineItemDraft& line : lines)
            sum += line.netAmountOverride.value_or(line.quantity * line.unitPrice);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareLineSum)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane

int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
