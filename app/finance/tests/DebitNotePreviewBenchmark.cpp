// A keystroke in a wide debit-note editor of three pages to its preview on show: the typed text,
// the quiet period ending (the revision step the debouncer makes after 300 ms, without the wait),
// the pane's request, the render through the preview generator and the product's note layout, and
// the new PDF loaded and its first page drawn as the viewer does; beside the bare
// renderDebitNotePdfBytes of the same note. Run by hand:
//   build/app/finance/tests/finance_debit_preview_benchmark

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/api/NotePdf.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/pdf/InvoicePdfRenderers.h"
#include "finance/preview/DebitNotePreview.h"
#include "finance/preview/DebitNotePreviewService.h"
#include "finance/preview/PreviewCompanyProfile.h"
#include "finance/tests/FinanceBenchmarkDocuments.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// Measures how long an edit takes to become a drawn page, and the bare rendering of the same note
// for comparison. In the first benchmark the editor's revision listener turns an edit into a
// request, the pane model passes it to the preview service, and a local event loop waits for the
// model to report new bytes, which are then loaded and drawn. Both benchmarks use one renderer
// that is built before their timed loops, and both report the page count of the last PDF.
constexpr int kLines = 60;

DebitNote threePageNote()
{
    DebitNote note;
    note.id = u"dn-bench"_s;
    note.debitNoteNumber = u"0000000042"_s;
    note.issueDate = Instant::fromUtcMicros(1735689600LL * 1000000);
    note.dueDate = note.issueDate.addSecs(86400 * 30);
    note.clientName = u"Клиент Транс ООД"_s;
    note.clientAddress = u"бул. България 10, Пловдив"_s;
    note.clientVatNumber = u"BG200300400"_s;
    note.reason = u"Extra waiting hours"_s;
    note.currency = u"EUR"_s;
    note.taxRate = 20;
    // The quantities run 1, 2, 3 and start over, and the descriptions are numbered from 1000 to
    // 1059, so no two lines have the same text.
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineItem line;
        line.position = i;
        line.description = u"Waiting hours: София - Милано, CMR "_s + QString::number(1000 + i);
        line.quantity = 1 + i % 3;
        line.unitPrice = 35.5;
        note.items.append(line);
    }
    return note;
}

CompanyProfile profile()
{
    CompanyProfile p = benchmarks::issuingCompany();
    p.id = u"p"_s;
    return p;
}

// Members are built in the order declared, and each of the later two takes the one before it, so
// the order must stay. The bank account loader answers an empty list without any lookup.
struct Renderer {
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    InvoicePdfBuilder builder{resources, []() -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; }};
    BuilderNotePdfRenderer notes{builder};
};

Renderer& renderer()
{
    // Built on first use and never destroyed, so both benchmarks share it and no teardown runs at
    // exit.
    static auto* r = new Renderer;
    return *r;
}

int pagesOf(const QByteArray& pdf)
{
    // The line break in the pattern keeps out the page tree's "/Type /Pages", which would
    // otherwise add to the count.
    return int(pdf.count("/Type /Page\n"));
}

void keystrokeToShownPreview(benchmark::State& state)
{
    Renderer& r = renderer();
    testing::ManualClock clock;
    DebitNoteEditorState editor(threePageNote(), clock, clock.now());
    editor.finishOpening();
    PreviewCompanyProfileLoader profiles([]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile(); },
        [] { return std::uint64_t(0); }, [](const std::optional<CompanyProfile>&) {});
    DebitNotePreviewService generator(profiles, [&r](DebitNote note, CompanyProfile company, QString language, bool words,
                                                   bool terms) -> QCoro::Task<QByteArray> {
        auto rendering = renderDebitNotePdfBytes(r.notes, {std::move(note), std::move(company), std::move(language), words, terms});
        co_return co_await std::move(rendering);
    });
    DebitNotePreviewPaneModel model([&generator](DebitNotePreviewRequest request) {
        return generator.buildPreviewPdf(request.isCopy, request.language, std::move(request.data));
    });
    const InvoicePreviewPreferences preferences;
    editor.setPreviewRevisionListener([&] { model.schedulePreviewIfChanged(buildDebitNotePreviewRequest(editor, preferences)); });
    QPdfDocument shown;
    QBuffer buffer;
    int pages = 0;
    // Until the pane has new bytes, then as the viewer takes them: loaded, first page drawn.
    const auto showNext = [&] {
        QEventLoop loop;
        const auto connection = QObject::connect(&model, &PreviewPaneModel::changed, &loop, [&] {
            // The signal can also come without new bytes, so the wait ends only once the flag is
            // set.
            if (model.pdfChanged())
                loop.quit();
        });
        // Ends the wait after 30 seconds, so a preview that never arrives cannot hang the run.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        // Reset for the next round; a flag left standing would let the next wait end before its
        // own bytes have come.
        model.clearPdfChanged();
        shown.close();
        // QBuffer does not accept new data while open, so it is closed first, after the document
        // that reads from it.
        buffer.close();
        buffer.setData(*model.pdfBytes());
        buffer.open(QIODevice::ReadOnly);
        shown.load(&buffer);
        const QImage page = shown.render(0, QSize(595, 842));
        benchmark::DoNotOptimize(page.constBits());
        pages = pagesOf(*model.pdfBytes());
    };
    // The first preview is made outside the timed loop, which keeps one-time loading out of the
    // result.
    editor.refreshPreviewNow();
    showNext();
    int i = 0;
    for (auto _ : state) {
        // The counter makes the name different in each pass (0, 1, 2 and so on), so each request
        // carries new content to render.
        editor.fields().clientName.setText(u"Клиент Транс ООД "_s + QString::number(i++));
        editor.refreshPreviewNow();
        showNext();
    }
    state.counters["pages"] = pages;
    // Called while the service and the profile loader, which the model's callback reaches by
    // reference, still exist.
    model.dispose();
}

void bareRender(benchmark::State& state)
{
    Renderer& r = renderer();
    const DebitNote note = threePageNote();
    const CompanyProfile company = profile();
    int pages = 0;
    for (auto _ : state) {
        // The note and the company are copied into the arguments on each pass, so the time
        // includes those copies.
        const QByteArray pdf = testing::runTask(renderDebitNotePdfBytes(r.notes, {note, company, u"en"_s, true, true}));
        pages = pagesOf(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(keystrokeToShownPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRender)->Unit(benchmark::kMillisecond);
