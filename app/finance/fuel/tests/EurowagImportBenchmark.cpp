// The import's two costs that grow with the package; run by hand (the local backend starts with it):
//   build/app/finance/fuel/tests/finance_fuel_import_benchmark
// - saving a reviewed draft of 1,000 lines (composition, the invoice with its lines, the
//   settlement entry, the attachment and the cover sheet as the document) beside the bare
//   InvoiceRepository::createInvoice of the same 1,000 lines;
// - the first display of the review dialog of 1,000 lines over 40 plates beside a bare scroll
//   area of as many labels.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/fuel/EurowagSave.h"
#include "finance/fuel/tests/EurowagDrafts.h"
#include "finance/fuel/ui/EurowagImportReviewDialog.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/RunTask.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fd = fueldrafts;
using testing::runTask;

// Both sides of a comparison use these sizes, so their times can be set against each other; 1,000
// lines over 40 plates are 25 lines a plate.
constexpr int kLines = 1000;
constexpr int kPlates = 40;

// The order of the members matters: the company is created through the seed, and the member needs
// both.
struct Backend {
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Eurowag Benchmark"_s);
    testing::FinanceTestMember member{seed, companyId, u"owner"_s, testing::systemClock()};
};

// Created at the first call and then shared. The save benchmarks call it ahead of their loops, so
// the setup is not timed, and the two widget benchmarks do not call it.
Backend& backend()
{
    static Backend shared;
    return shared;
}

// Keyed by plate and not by line, so the draft's 1,000 lines need 40 keys.
EurowagAssignments printedPlates(const EurowagImportDraft& draft)
{
    EurowagAssignments assignments;
    for (const EurowagCostLine& line : draft.costLines)
        assignments.insert(line.plate, {line.plate, std::nullopt, false});
    return assignments;
}

// A new reference for each saved draft, since a cover that is already imported is refused. The
// clock separates runs and the counter the calls within one: milliseconds ending in 12345678 with
// counter 1 give 1234567801, padded to BG901234567801.
QString nextCover()
{
    static int counter = 0;
    return u"BG9%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000000 * 100 + ++counter, 11, 10, QChar(u'0'));
}

void saveDraftOfThousandLines(benchmark::State& state)
{
    ProviderContainer& account = *backend().member.account;
    EurowagSaveService& save = account.read(eurowagSaveServiceProvider);
    for (auto _ : state) {
        // Building the draft and its assignments is test setup and stays out of the time;
        // composing the invoice happens inside the save and is measured.
        state.PauseTiming();
        const EurowagImportDraft draft = fd::largeDraft(kLines, kPlates, nextCover());
        const EurowagAssignments assignments = printedPlates(draft);
        state.ResumeTiming();
        const Invoice saved = runTask(save.saveEurowagImport(draft, assignments));
        benchmark::DoNotOptimize(saved.id);
    }
    state.counters["lines"] = kLines;
}
// A fixed count, because each iteration stores another invoice of 1,000 lines; otherwise the
// library would choose how many.
BENCHMARK(saveDraftOfThousandLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void bareCreateInvoiceOfThousandLines(benchmark::State& state)
{
    InvoiceRepository& invoices = backend().member.account->read(invoiceRepositoryProvider);
    for (auto _ : state) {
        state.PauseTiming();
        const EurowagImportDraft draft = fd::largeDraft(kLines, kPlates, nextCover());
        // Composed while the clock is stopped, so that storing the invoice is what remains to be
        // timed.
        const Invoice composed = composeEurowagInvoice(draft, printedPlates(draft));
        state.ResumeTiming();
        const Invoice stored = runTask(invoices.createInvoice(composed));
        benchmark::DoNotOptimize(stored.id);
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(bareCreateInvoiceOfThousandLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void reviewDialogFirstDisplay(benchmark::State& state)
{
    auto window = testing::makeWindow(QSize(1200, 900));
    window->show();
    const EurowagImportDraft draft = fd::largeDraft(kLines, kPlates, u"BG1234567890"_s);
    for (auto _ : state) {
        // The save callback only satisfies the constructor; nothing here presses confirm.
        auto* dialog = new EurowagImportReviewDialog(draft, {}, [](EurowagAssignments) -> QCoro::Task<Invoice> {
            co_return Invoice{};
        }, window.get());
        dialog->show();
        // Handles the pending layout and paint events within the measured time; show alone would
        // leave them for later.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog->width());
        // Destruction is not part of a first display. The events it leaves are handled before the
        // clock resumes, so they do not count towards the next iteration.
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
    state.counters["plates"] = kPlates;
}
BENCHMARK(reviewDialogFirstDisplay)->Unit(benchmark::kMillisecond);

void bareScrollAreaOfLabels(benchmark::State& state)
{
    auto window = testing::makeWindow(QSize(1200, 900));
    window->show();
    for (auto _ : state) {
        auto* area = new QScrollArea(window.get());
        auto* content = new QWidget(area);
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < kLines; ++i)
            column->addWidget(new QLabel(u"Diesel · BG · CA%1BX"_s.arg(1000 + i % kPlates), content));
        // Set after the layout is filled, as QScrollArea expects of a widget with a layout.
        area->setWidget(content);
        area->resize(980, 760);
        area->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(area->width());
        // Stops the clock at the same point as the dialog's benchmark, so both leave out the
        // destruction.
        state.PauseTiming();
        delete area;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["labels"] = kLines;
}
BENCHMARK(bareScrollAreaOfLabels)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
