// The report frame read back from its PDF: header, cards, band, tables that repeat their header
// over pages, the keep-together break before a table, short rows, the logo box and the frame's
// texts in both languages; the shared amount and date texts.

#include "core/format/CompactDate.h"
#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "insights/reports/FinanceReport.h"
#include "insights/reports/ReportDocument.h"
#include "insights/tests/ReportReadBack.h"
#include "testing/RunTask.h"
#include "testing/fakes/DocumentAssetsFake.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using testing::squeezed;
// Builds small report documents, renders them to PDF bytes and judges them by the page count and
// text that QtPdf reads back. The tests on the fixture start from one shared frame document,
// change the parts they are about and render it with a fixed preparation date, so the expected
// texts never depend on the day of the run. Two suites stand outside the fixture: one checks
// amount, date and file name texts without any PDF, the other drives the page flow directly to
// check when it breaks a page.
const auto pdfPages = testing::reportPdfPages;

// Returns a new document without tables, so a test can change its copy freely. The metric labels
// are in mixed case, which lets a test tell a label printed as given from one printed in upper
// case.
ReportDocument frame(ReportLanguage language = ReportLanguage::english)
{
    ReportDocument document;
    document.title = u"Frame Report"_qs;
    document.key = u"frame_report"_qs;
    document.periodText = u"01.03.2025 – 31.03.2025"_qs;
    document.scopeText = u"CA 1234 AB"_qs;
    document.sourceNote = u"Source: the frame's own test."_qs;
    document.emptyText = u"Nothing to list."_qs;
    // The second member stays null here; the logo test assigns `logoUrl` later.
    document.company = {u"Превоз ЕООД"_qs, QString()};
    document.headlineMetrics = {{u"Income"_qs, u"EUR 1,200.00"_qs, ReportMetricTone::positive},
        {u"Costs"_qs, u"EUR 200.00"_qs, ReportMetricTone::negative}, {u"Profit"_qs, u"EUR 1,000.00"_qs, ReportMetricTone::accent},
        {u"Orders"_qs, u"7"_qs, ReportMetricTone::neutral}};
    document.summaryMetrics = {{u"Band figure"_qs, u"42"_qs}};
    document.language = language;
    return document;
}

// Rows count from 1, so the last row of a table of 12 reads "row12" and "value12", and finding it
// on a page shows how far the table got. With `rows` 0 the columns remain and no row follows. A
// `note` of nullopt means no note, which is not the same as an empty one.
ReportTable numberedTable(int rows, std::optional<QString> note = std::nullopt)
{
    ReportTable table;
    table.title = u"Numbered rows"_qs;
    table.note = std::move(note);
    table.countLabel = QString::number(rows) + u" rows"_qs;
    table.columns = {{u"Header One"_qs, 1, ReportCellAlignment::left}, {u"Header Two"_qs, 2, ReportCellAlignment::right}};
    for (int i = 1; i <= rows; ++i)
        table.rows.append(ReportRow{{u"row"_qs + QString::number(i), u"value"_qs + QString::number(i)}});
    return table;
}

class ReportPdfTest : public ::testing::Test {
protected:
    // Runs the rendering coroutine to its end and hands back the finished bytes. The date passed
    // here is the one the frame prints, hence "Prepared 02.04.2025" in the expectations.
    QByteArray render(const ReportDocument& document) { return runTask(buildReportPdf(document, resources, QDate(2025, 4, 2))); }

    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
};

TEST(ReportTextsTest, AmountsAreCutAndGroupedAndDatesCompact)
{
    // Each `value` printed with `to` decimals must read `text`. The digits beyond are cut:
    // 1234.567 gives 1,234.56 where rounding would give 1,234.57, 0.999 stays below one, and 120.9
    // without decimals is 120. The sign stands before the grouped digits.
    const struct {
        double value;
        int to;
        const char* text;
    } cases[] = {{1234.567, 2, "1,234.56"}, {-0.5, 2, "-0.50"}, {1000000, 2, "1,000,000.00"}, {0.999, 2, "0.99"},
        {-1234.5, 2, "-1,234.50"}, {12.34, 1, "12.3"}, {1234567.899, 2, "1,234,567.89"}, {120.9, 0, "120"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatReportAmount(c.value, c.to), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(formatCompactDate(QDate(2025, 3, 5)), u"20250305"_qs);
    // A year below 1000 is padded to four digits, so the text keeps its eight characters.
    EXPECT_EQ(formatCompactDate(QDate(987, 11, 30)), u"09871130"_qs);
    // The key, the first day and the last day of the period are joined by underscores.
    EXPECT_EQ(reportFileName(u"invoice_vat_summary"_qs, {QDate(2025, 3, 1), QDate(2025, 3, 31)}),
        u"invoice_vat_summary_20250301_20250331.pdf"_qs);
}

TEST_F(ReportPdfTest, WithoutTablesEverythingStandsOnOnePage)
{
    const QStringList pages = pdfPages(render(frame()));
    // An assertion rather than an expectation, because the next line reads the first page.
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    for (const char* expected : {"Frame Report", "Превоз ЕООД", "Period: 01.03.2025 – 31.03.2025", "SCOPE", "CA 1234 AB",
             "Prepared 02.04.2025", "INCOME", "EUR 1,200.00", "ORDERS", "Band figure", "42", "Source: the frame's own test.",
             "Page 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The search is case-sensitive, so the printed "INCOME" does not match.
    EXPECT_FALSE(text.contains(u"Income"_qs)) << "card labels are printed in upper case";
}

TEST_F(ReportPdfTest, BulgarianFrameTexts)
{
    const QString text = pdfPages(render(frame(ReportLanguage::bulgarian))).join(u'\n');
    for (const char* expected : {"Период: 01.03.2025", "ОБХВАТ", "Изготвен на 02.04.2025", "Страница 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Only the frame's own words are looked for; the title and the metric labels come from the
    // document and stay English in either language.
    for (const char* english : {"Period", "SCOPE", "Prepared", "Page "})
        EXPECT_FALSE(text.contains(QString::fromUtf8(english))) << english;
}

TEST_F(ReportPdfTest, ALongTableRepeatsItsHeaderOnEveryPage)
{
    // The smallest table that runs over three pages.
    QStringList pages;
    // Grows by five rows until a render has three pages or more. A jump from two pages to four, or
    // no third page below 400 rows, fails the assertion after the loop.
    int rows = 60;
    for (; rows < 400 && pages.size() < 3; rows += 5) {
        ReportDocument document = frame();
        document.tables = {numberedTable(rows)};
        pages = pdfPages(render(document));
    }
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The text layer of a continuation page may come back a glyph a line: compare without blanks.
        const QString page = squeezed(pages[i]);
        EXPECT_TRUE(page.contains(u"HeaderOne"_qs)) << "page " << i + 1;
        EXPECT_TRUE(page.contains(u"Page%1/3"_qs.arg(i + 1))) << "page " << i + 1;
    }
    // The pages are joined before counting, so a single hit rules out a repeat on any of them.
    EXPECT_EQ(squeezed(pages.join(QString())).count(u"FrameReport"_qs), 1) << "the header stands on the first page only";
    EXPECT_EQ(squeezed(pages.join(QString())).count(u"Numberedrows"_qs), 1) << "the heading is not repeated, only the header row";
    EXPECT_TRUE(squeezed(pages[2]).contains(u"Source:theframe'sowntest."_qs));
}

// The first table grows row by row; the second table moves to the next page as soon as its
// heading would have less than 90 pt left, 120 pt when it has a note (an empty one too).
TEST_F(ReportPdfTest, ATableWithTooLittleRoomLeftStartsOnTheNextPage)
{
    // Returns the smallest row count of the first table that sends the second one to page two,
    // with whether the first table's last row still stands on page one. That row carries the
    // highest number, so its text cannot match as the beginning of a longer one.
    auto firstMovingRowCount = [&](std::optional<QString> note) {
        for (int rows = 1; rows < 60; ++rows) {
            ReportDocument document = frame();
            ReportTable second = numberedTable(1, note);
            second.title = u"Second table"_qs;
            document.tables = {numberedTable(rows), second};
            const QStringList pages = pdfPages(render(document));
            // More than one page is not enough, since something other than the second table may
            // have spilled over; its title must be on page two.
            if (pages.size() > 1 && pages[1].contains(u"Second table"_qs))
                return std::pair(rows, pages[0].contains(u"value"_qs + QString::number(rows)));
        }
        // No row count below 60 moved the table; the assertions on a positive count then fail.
        return std::pair(-1, false);
    };
    const auto [plain, plainFirstComplete] = firstMovingRowCount(std::nullopt);
    // An empty string still fills the optional, so this table counts as having a note.
    const auto [noted, notedFirstComplete] = firstMovingRowCount(QString());
    ASSERT_GT(plain, 0);
    ASSERT_GT(noted, 0);
    EXPECT_TRUE(plainFirstComplete) << "the second table moved while the first still fitted: a break, not an overflow";
    EXPECT_TRUE(notedFirstComplete);
    EXPECT_LT(noted, plain) << "a noted table keeps 30 pt more";
}

TEST(PdfFlowKeepSpaceTest, BreaksOnlyWhenLessRoomIsLeft)
{
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    const PdfFont font = runTask(resources.loadPdfRegularFont());
    PdfPageSetup setup;
    setup.margins = QMarginsF(20, 20, 20, 20);
    const double body = setup.pageSize.sizePoints().height() - 40;
    // The gap leaves 95 pt or 85 pt of the body. Keeping 90 pt fits into the first, so the text
    // stays on page one; the second is 5 pt short and the text goes to page two.
    for (const auto& [left, pages] : {std::pair(95.0, 1), std::pair(85.0, 2)}) {
        PdfFlowDocument pdf(setup);
        pdf.add(pdfGap(body - left));
        pdf.add(pdfKeepSpace(90));
        pdf.add(pdfText(u"after"_qs, PdfTextStyle{font.at(8)}));
        pdf.render();
        EXPECT_EQ(pdf.pageCount(), pages) << left << " pt left";
    }
    PdfPageSetup landscape;
    landscape.landscape = true;
    PdfFlowDocument turned(landscape);
    turned.add(pdfText(u"x"_qs, PdfTextStyle{font.at(8)}));
    QBuffer buffer;
    // The data must be set before the buffer is opened, and the buffer must outlive the document
    // that reads from it.
    buffer.setData(turned.render());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument read;
    read.load(&buffer);
    ASSERT_EQ(read.pageCount(), 1);
    EXPECT_GT(read.pagePointSize(0).width(), read.pagePointSize(0).height());
}

TEST_F(ReportPdfTest, ShortRowsAndBlankCellsPrintADash)
{
    ReportDocument document = frame();
    // A period without a dash keeps the header from adding a dash-like word to the text counted
    // below.
    document.periodText = u"March"_qs;
    ReportTable table;
    table.title = u"Five columns"_qs;
    for (const char* label : {"C1", "C2", "C3", "C4", "C5"})
        table.columns.append({QString::fromLatin1(label), 1, ReportCellAlignment::left});
    // The first row lacks three of five cells and the second has one of blanks only, which makes
    // the four dashes expected. The second row also has a sixth cell, which has no column.
    table.rows = {ReportRow{{u"alpha"_qs, u"beta"_qs}}, ReportRow{{u"   "_qs, u"g"_qs, u"h"_qs, u"i"_qs, u"j"_qs, u"beyond"_qs}}};
    document.tables = {table};
    const QString text = pdfPages(render(document)).join(u'\n');
    // Splitting into words counts only a dash that stands alone, not a hyphen inside a word.
    const QStringList words = text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    EXPECT_EQ(words.count(u"-"_qs), 4) << text.toStdString();
    EXPECT_FALSE(text.contains(u"beyond"_qs)) << "cells beyond the last column are ignored";
}

TEST_F(ReportPdfTest, EmptyTablesBandAndLogo)
{
    ReportDocument document = frame();
    document.summaryMetrics.clear();
    ReportTable empty = numberedTable(0);
    document.tables = {empty};
    const QString text = pdfPages(render(document)).join(u'\n');
    EXPECT_TRUE(text.contains(u"Nothing to list."_qs));
    EXPECT_FALSE(text.contains(u"Header One"_qs)) << "a table without rows has no grid";
    EXPECT_FALSE(text.contains(u"Band figure"_qs));

    testing::FakeHttpServer server;
    testing::DocumentAssetsFake assets(server);
    document.company.logoUrl = assets.url(u"images/missing.png"_qs).toString();
    const QByteArray missing = render(document);
    EXPECT_EQ(pdfPages(missing).size(), 1) << "a logo answering 404 leaves the box empty";
    // An image leaves no text to read back, so the raw bytes are searched for the PDF entry that
    // marks one. The render with the existing logo shows that the entry does appear when an image
    // is drawn.
    EXPECT_FALSE(missing.contains("/Subtype /Image"));
    document.company.logoUrl = assets.url(u"images/logo.png"_qs).toString();
    EXPECT_TRUE(render(document).contains("/Subtype /Image"));
}

} // namespace
} // namespace quorvane
