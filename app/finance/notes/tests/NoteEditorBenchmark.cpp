// One keystroke in a note editor with 200 lines: the unsaved-changes check (snapshot against the
// baseline), the totals of the note built from the fields and the totals card's amounts, beside a
// bare loop over the same lines. Run by hand:
//   build/app/finance/notes/tests/finance_note_editor_benchmark

#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

// Sets the size of the test note and so the cost of each case below; times measured with different
// values cannot be compared.
constexpr int kLines = 200;
const Instant kOpened = Instant::fromUtcMicros(1735689600LL * 1000000);

CreditNote largeNote()
{
    CreditNote note;
    note.id = u"cn-bench"_qs;
    note.creditNoteNumber = u"0000000042"_qs;
    note.issueDate = kOpened;
    note.clientName = u"Northwind Haulage"_qs;
    note.reason = u"Returned pallets"_qs;
    note.taxRate = 20;
    note.currency = u"EUR"_qs;
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineItem line;
        line.id = u"line-"_qs + QString::number(i);
        line.position = i;
        line.description = u"Transport service: Sofia - Berlin "_qs + QString::number(i);
        line.quantity = 1 + i % 3;
        line.unitPrice = 100.5 + i;
        line.itemType = u"Transport"_qs;
        line.transactionDate = kOpened;
        note.items.append(line);
    }
    return note;
}

void keystrokeCheckAndTotals(benchmark::State& state)
{
    CreditNoteEditorState editor({.note = largeNote(), .now = kOpened});
    // Until this call the check answers true whatever the fields hold, so it belongs before the
    // timed loop.
    editor.finishOpening();
    int i = 0;
    for (auto _ : state) {
        // The last digit changes on each pass, so every pass sets a text that differs from the one
        // before, while its length stays the same.
        editor.fields().clientName.setText(u"Northwind Haulage "_qs + QString::number(i++ % 10));
        benchmark::DoNotOptimize(editor.hasUnsavedChanges());
        const CreditNote built = buildCreditNoteFromEditor(std::nullopt, u"cn-bench"_qs, std::nullopt, editor.fields());
        benchmark::DoNotOptimize(built.payableTotal());
    }
}
BENCHMARK(keystrokeCheckAndTotals)->Unit(benchmark::kMicrosecond);

// What the totals card works out on every keystroke of the same note.
void totalsCardAmounts(benchmark::State& state)
{
    CreditNoteEditorState editor({.note = largeNote(), .now = kOpened});
    const NoteEditorFields& f = editor.fields();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeNoteTotals(f.lineItems, f.taxRate.text(), f.taxAmount.text(), f.totalAmount.text()));
}
BENCHMARK(totalsCardAmounts)->Unit(benchmark::kMicrosecond);

// The fields stay as loaded, so the answer is false each time and the time covers the check
// without any typing or building.
void snapshotCompareOnly(benchmark::State& state)
{
    CreditNoteEditorState editor({.note = largeNote(), .now = kOpened});
    editor.finishOpening();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.hasUnsavedChanges());
}
BENCHMARK(snapshotCompareOnly)->Unit(benchmark::kMicrosecond);

// The lower bound for the other cases: it reads the same lines without making a snapshot or a
// note.
void bareLoopOverLines(benchmark::State& state)
{
    const CreditNote note = largeNote();
    for (auto _ : state) {
        double net = 0;
        qsizetype text = 0;
        for (const InvoiceLineItem& line : note.items) {
            net += line.quantity * line.unitPrice;
            text += line.description.size();
        }
        // Keeps the compiler from dropping the loop because its results are unused.
        benchmark::DoNotOptimize(net * 1.2);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(bareLoopOverLines)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
