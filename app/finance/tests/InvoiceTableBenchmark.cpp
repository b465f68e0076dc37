// The invoice table widget over 10,000 invoice rows on the offscreen platform: rows filtered, sorted, set
// into the table's model and the first screenful painted; then one screenful repainted. Beside a
// bare QTableView over a QStandardItemModel holding the same texts. Run by hand:
//   build/app/finance/tests/finance_table_benchmark

#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/tests/FinanceBenchmarkDocuments.h"
#include "finance/ui/InvoiceTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Built on the first call and kept until the program ends, so the reference, and the &columns()
// pointer given to sortInvoiceRows, stay valid.
const QList<InvoiceTableColumn>& columns()
{
    static const QList<InvoiceTableColumn> made = invoiceTableColumnLabel(Language::english);
    return made;
}

// The first caller pays for fetching the documents and building the rows. Callers take them before
// their timing loop starts, which keeps that cost out of the figures.
const QList<Invoice>& allRows()
{
    static const QList<Invoice> made = [] {
        FinanceRowSources sources;
        sources.invoices = benchmarks::documents().invoices;
        return buildWideFinanceRows(sources, columns()).shown;
    }();
    return made;
}

const ColumnFilters kFilters{{u"status"_s, {u"paid"_s, u"sent"_s, u"overdue"_s, u"draft"_s, u"received"_s}}};

// Rows come by value: a sorted temporary is moved straight through, and a named QList such as
// allRows() costs a shared reference, not a deep copy.
InvoiceTableModel::Inputs inputsFor(QList<Invoice> rows)
{
    InvoiceTableModel::Inputs inputs;
    inputs.rows = std::move(rows);
    inputs.columns = columns();
    // A fixed moment, 1,750,000,000 seconds after the epoch (2025-06-15 15:06:40 UTC), so nothing
    // that depends on today's date varies between runs. The LL suffix keeps the product, 1.75e15,
    // from overflowing a 32-bit int.
    inputs.now = Instant::fromUtcMicros(1'750'000'000LL * 1'000'000);
    // The same column the invoice table benchmarks pass to sortInvoiceRows. The rows themselves
    // are not put in order here.
    inputs.sortColumn = u"clientName"_s;
    return inputs;
}

// Shared by both kinds of view so that they paint the same area. At 60 pixels a row, 900 pixels
// hold at most 15 rows, less the horizontal header; the repaint loops step by 15 for that reason.
// The hidden vertical header still sets the row heights.
void shapeView(QTableView& view)
{
    view.resize(1400, 900);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(60);
    view.setShowGrid(false);
    view.setWordWrap(true);
    view.show();
}

void BM_InvoiceTableSetFilterSortFirstPaint(benchmark::State& state)
{
    const QList<Invoice>& rows = allRows();
    for (auto _ : state) {
        QTableView view;
        InvoiceTableModel model;
        view.setModel(&model);
        shapeView(view);
        // Filtering goes first so that the sort handles just the rows kept. The view is already
        // shown with an empty model, so setInputs also pays for updating a live view.
        const QList<Invoice> kept = applyColumnFilters(kFilters, columns(), rows);
        model.setInputs(inputsFor(sortInvoiceRows(kept, true, u"clientName"_s, &columns())));
        // grab() paints synchronously into a pixmap, so the paint falls inside the timing without
        // an event loop running.
        benchmark::DoNotOptimize(view.viewport()->grab());
        state.counters["rows"] = double(model.rowCount());
    }
}
BENCHMARK(BM_InvoiceTableSetFilterSortFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InvoiceTableRepaintScreenful(benchmark::State& state)
{
    QTableView view;
    InvoiceTableModel model;
    view.setModel(&model);
    shapeView(view);
    model.setInputs(inputsFor(sortInvoiceRows(allRows(), true, u"clientName"_s, &columns())));
    // The first paint, with its one-time layout work, is done before the loop so that the loop
    // times scrolling and repainting.
    view.viewport()->grab();
    int row = 0;
    for (auto _ : state) {
        // Runs 15, 30, up to 8985, then 9000 % 9000 gives 0 again. Staying below 9000 of the
        // 10,000 rows leaves enough rows beneath for each one to reach the top of the view.
        row = (row + 15) % 9000;
        view.scrollTo(model.index(row, 1), QAbstractItemView::PositionAtTop);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
BENCHMARK(BM_InvoiceTableRepaintScreenful)->Unit(benchmark::kMillisecond);

// The same texts, taken from the table's model once, in a standard item model.
QStandardItemModel* bareModel(QObject* parent)
{
    InvoiceTableModel source;
    source.setInputs(inputsFor(allRows()));
    auto* model = new QStandardItemModel(source.rowCount(), source.columnCount(), parent);
    for (int r = 0; r < source.rowCount(); ++r)
        for (int c = 0; c < source.columnCount(); ++c)
            model->setItem(r, c, new QStandardItem(source.data(source.index(r, c), Qt::DisplayRole).toString()));
    return model;
}

void BM_BareTableViewSetSortFirstPaint(benchmark::State& state)
{
    QObject owner;
    QStandardItemModel* filled = bareModel(&owner);
    for (auto _ : state) {
        // Cloning is kept out of the timing, while filling the model with setItem is counted.
        // Clones are needed because an item belongs to one model, and each pass's model deletes
        // its own items at the end.
        state.PauseTiming();
        QStandardItemModel model(filled->rowCount(), filled->columnCount());
        QList<QList<QStandardItem*>> items;
        for (int r = 0; r < filled->rowCount(); ++r) {
            QList<QStandardItem*> line;
            for (int c = 0; c < filled->columnCount(); ++c)
                line.append(filled->item(r, c)->clone());
            items.append(line);
        }
        state.ResumeTiming();
        QTableView view;
        for (int r = 0; r < items.size(); ++r)
            for (int c = 0; c < items[r].size(); ++c)
                model.setItem(r, c, items[r][c]);
        view.setModel(&model);
        shapeView(view);
        model.sort(2);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
BENCHMARK(BM_BareTableViewSetSortFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BareTableViewRepaintScreenful(benchmark::State& state)
{
    QObject owner;
    QStandardItemModel* model = bareModel(&owner);
    QTableView view;
    view.setModel(model);
    shapeView(view);
    view.viewport()->grab();
    int row = 0;
    for (auto _ : state) {
        row = (row + 15) % 9000;
        view.scrollTo(model->index(row, 1), QAbstractItemView::PositionAtTop);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
BENCHMARK(BM_BareTableViewRepaintScreenful)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
