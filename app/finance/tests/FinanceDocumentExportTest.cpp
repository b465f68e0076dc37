// The finance documents' workbook read back: rows (truncation, de-duplication, notes), both
// languages, the header style and widths, texts that stay texts, and the export run's messages.

#include "core/runtime/AppErrors.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/documents/FinanceDocumentExport.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Tone = FinanceRowActionSurface::Tone;

// A paid invoice with one line of quantity 1, so its subtotal is the given price. The client name
// starts with an equals sign, which a spreadsheet would take for a formula if the cell were not
// written as text.
Invoice document(const QString& id, const QString& number, double subtotal, double taxRate)
{
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceNumber = number;
    invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
    invoice.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
    invoice.clientName = u"=HYPERLINK(\"http://evil\")"_qs;
    invoice.clientVatNumber = u"BG123"_qs;
    invoice.currency = u"EUR"_qs;
    invoice.status = InvoiceStatus::paid;
    invoice.taxRate = taxRate;
    InvoiceLineItem line;
    line.quantity = 1;
    line.unitPrice = subtotal;
    invoice.items = {line};
    return invoice;
}

// The same five documents go through the row collector and through the finished workbook. Sheet
// row 0 is the header, so collected row n is sheet row n + 1: the invoice is at 1, the credit note
// at 2, the zero invoice at 3 and the million at 4.
TEST(FinanceDocumentExport, RowsAreCutDeduplicatedAndWrittenAsTexts)
{
    Invoice invoice = document(u"i1"_qs, u"0000000017"_qs, 234.567, 20);
    CreditNote credit;
    credit.id = u"n1"_qs;
    credit.creditNoteNumber = u"CN-1"_qs;
    credit.issueDate = invoice.issueDate;
    credit.dueDate = invoice.dueDate;
    credit.clientName = u"Acme"_qs;
    // The spaces around the number must be gone in both the collected row and the cell.
    credit.originalInvoiceNumber = u" 0000000017 "_qs;
    credit.currency = u"EUR"_qs;
    credit.taxRate = 20;
    // The note takes the shape of an Invoice to share a list with real ones; the collector must
    // still tell it apart and keep its original invoice number.
    const Invoice noteRow = creditNoteAsInvoiceView(credit);
    // Carries a 20 % rate but has nothing to tax, the case where the rate column shows 0.
    Invoice zero = document(u"i2"_qs, u"Z"_qs, 0, 20);
    Invoice million = document(u"i3"_qs, u"M"_qs, 1'000'000, 0);
    // The override replaces the 1,000,000 its line adds up to. Being negative, it separates
    // cutting from flooring: -10.999 is cut to -10.99, while flooring or rounding would give
    // -11.00.
    million.totalAmountOverride = -10.999;

    const QList<FinanceDocumentExportRow> rows = collectFinanceDocumentExportRows({invoice, noteRow, invoice, zero, million});
    ASSERT_EQ(rows.size(), 4) << "the repeated invoice is written once";
    EXPECT_EQ(rows[1].kind, FinanceDocumentExportKind::creditNote);
    EXPECT_EQ(rows[1].originalInvoiceNumber, u"0000000017"_qs);
    EXPECT_EQ(rows[0].originalInvoiceNumber, std::nullopt);
    EXPECT_EQ(rows[0].status, u"paid"_qs);

    const auto sheets = readSpreadsheet(financeDocumentsWorkbook({invoice, noteRow, invoice, zero, million}, u"en_US"_qs).toBytes());
    ASSERT_EQ(sheets.size(), 1u);
    const SpreadsheetReadSheet& s = sheets[0];
    EXPECT_EQ(s.name, u"Invoices"_qs);
    EXPECT_EQ(s.rowCount(), 5);
    const QStringList headers = {u"Document Type"_qs, u"Invoice Number"_qs, u"Original Invoice Number"_qs,
        u"Client Name"_qs, u"Client VAT Number"_qs, u"Issue Date"_qs, u"Due Date"_qs, u"Status"_qs, u"Currency"_qs,
        u"Subtotal (excl. VAT)"_qs, u"VAT Rate (%)"_qs, u"VAT Amount"_qs, u"Total (incl. VAT)"_qs};
    // Widths, headers and the loop bound run in parallel by column, so a new column has to be
    // added to all three.
    const double widths[] = {14, 18, 24, 25, 18, 12, 12, 12, 10, 20, 15, 15, 20};
    for (int c = 0; c < 13; ++c) {
        EXPECT_EQ(s.text(0, c), headers[c]);
        const SpreadsheetReadCell* h = s.cell(0, c);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->style.bold);
        EXPECT_EQ(h->style.fillColour, u"#4472C4"_qs);
        EXPECT_EQ(h->style.fontColour, u"#FFFFFF"_qs);
        EXPECT_EQ(h->style.horizontal, u"center"_qs);
        EXPECT_NEAR(s.columnWidths.at(c), widths[c], 0.01);
    }
    EXPECT_EQ(s.text(1, 0), u"Invoice"_qs);
    // An ordinary invoice has no original number; the missing value becomes an empty cell.
    EXPECT_EQ(s.text(1, 2), u""_qs);
    EXPECT_EQ(s.text(1, 5), u"01.03.2025"_qs);
    EXPECT_EQ(s.text(1, 7), u"PAID"_qs);
    const SpreadsheetReadCell* name = s.cell(1, 3);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, SpreadsheetReadCell::Kind::Text);
    EXPECT_TRUE(name->formula.isEmpty()) << "a text starting with = stays a text";
    // The stored number itself is cut, not just its display: rounding 234.567, or leaving that to
    // the two-decimal format, would show 234.57.
    EXPECT_DOUBLE_EQ(s.cell(1, 9)->number, 234.56);
    EXPECT_EQ(s.cell(1, 9)->style.numberFormat, u"#,##0.00"_qs);
    EXPECT_DOUBLE_EQ(s.cell(1, 10)->number, 20);
    EXPECT_EQ(s.cell(1, 10)->style.numberFormat, u"0.00"_qs);
    // 20 % of 234.567 is 46.9134, cut to 46.91.
    EXPECT_DOUBLE_EQ(s.cell(1, 11)->number, 46.91);
    EXPECT_EQ(s.text(2, 0), u"Credit Note"_qs);
    EXPECT_EQ(s.text(2, 2), u"0000000017"_qs);
    EXPECT_DOUBLE_EQ(s.cell(3, 10)->number, 0) << "no rate without a subtotal";
    EXPECT_DOUBLE_EQ(s.cell(4, 12)->number, -10.99) << "cut toward zero";

    const auto bg = readSpreadsheet(financeDocumentsWorkbook({noteRow}, u"bg_BG"_qs).toBytes());
    EXPECT_EQ(bg[0].name, u"Фактури"_qs);
    EXPECT_EQ(bg[0].text(0, 0), u"Вид документ"_qs);
    EXPECT_EQ(bg[0].text(0, 12), u"Общо (с ДДС)"_qs);
    EXPECT_EQ(bg[0].text(1, 0), u"Credit Note"_qs) << "the kind stays English";
}

TEST(FinanceDocumentExport, TheRunSavesOpensAndReports)
{
    testing::TempDir folder;
    testing::ManualClock clock;
    QStringList opened;
    WorkbookDestination destination;
    destination.documentsFolder = [&] { return folder.path(); };
    destination.clock = &clock;
    destination.openFile = [&](const QString& path) { opened.append(path); };
    QList<std::pair<QString, Tone>> messages;
    QStringList busy;
    int open = 0;
    FinanceRowActionSurface surface;
    surface.showMessage = [&](QString text, Tone tone) { messages.append({text, tone}); };
    // Each busy notice hands back the function that closes it, so `open` counts the notices still
    // showing and must return to 0 after a run.
    surface.showBusy = [&](QString text) -> std::function<void()> {
        busy.append(text);
        ++open;
        return [&] { --open; };
    };
    int cleared = 0;
    const auto clear = [&] { ++cleared; };
    const Invoice one = document(u"i1"_qs, u"1"_qs, 10, 20);
    // The inner lambda is a coroutine that reads `documents` from its closure, not from its own
    // frame, so the closure has to live until the task has finished.
    const auto resolving = [](QList<Invoice> documents) {
        return [documents]() -> QCoro::Task<QList<Invoice>> { co_return documents; };
    };

    // The same invoice is selected twice: the message counts the selection, 2, while the file
    // holds it once.
    EXPECT_TRUE(runTask(exportFinanceDocumentsToExcel(surface, resolving({one, one}), clear, u"en"_qs, destination)));
    EXPECT_EQ(busy, QStringList{u"Generating Excel file..."_qs});
    EXPECT_EQ(open, 0);
    // Stops the test here if no file was opened, since the lines below index the first path.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(u"invoices_export_"_qs));
    EXPECT_TRUE(opened[0].endsWith(u".xlsx"_qs));
    EXPECT_EQ(messages.last(), std::make_pair(u"Exported 2 document(s) to Excel"_qs, Tone::success)) << "both counted";
    EXPECT_EQ(cleared, 1);
    QFile saved(opened[0]);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(readSpreadsheet(saved.readAll())[0].rowCount(), 2) << "one row and the header";

    // Nothing selected: no file, no message.
    EXPECT_FALSE(runTask(exportFinanceDocumentsToExcel(surface, resolving({}), clear, u"en"_qs, destination)));
    // The counters run on across the three exports, so an unchanged 1 means this run opened and
    // reported nothing.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(open, 0);

    // A failure keeps the selection and says why.
    surface.language = Language::bulgarian;
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // error is kept in the task and comes out when that is awaited, not when the lambda is called.
    const auto failing = []() -> QCoro::Task<QList<Invoice>> {
        throw StateError(u"offline"_qs);
        co_return QList<Invoice>{};
    };
    EXPECT_FALSE(runTask(exportFinanceDocumentsToExcel(surface, failing, clear, u"bg"_qs, destination)));
    EXPECT_EQ(messages.last(), std::make_pair(u"Неуспешен експорт в Excel: offline"_qs, Tone::error));
    // Still 1 from the first run: neither the empty nor the failed export cleared the selection.
    EXPECT_EQ(cleared, 1);
}

} // namespace
} // namespace quorvane
