// Workbooks are written, then read back from their own bytes: text stays text whatever it looks
// like, numbers and days keep their formats, styles their look, columns their widths, and texts
// are cut to Excel's cell limit. Saving names the file by the clock and replaces a namesake.

#include "core/runtime/AppErrors.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Expects exactly one sheet. The count is an EXPECT because a fatal assertion needs a function
// returning void; when there is no sheet, an empty one comes back so that front() is not called on
// an empty result.
SpreadsheetReadSheet onlySheet(const QByteArray& bytes)
{
    auto sheets = readSpreadsheet(bytes);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? SpreadsheetReadSheet{} : sheets.front();
}

TEST(SpreadsheetTest, TextCellsStayTextWhateverTheyStartWith)
{
    // The texts tempt a writer into another type or a change: =, +, - and @ are formula starts in
    // Excel, 0042 would lose its zeros as a number, and the line break and outer spaces could be
    // lost in XML.
    const QStringList texts = {
        u"=HYPERLINK(\"http://example.com\",\"click\")"_qs,
        u"+359 88 123"_qs,
        u"-12"_qs,
        u"@SUM(A1:A2)"_qs,
        u"0042"_qs,
        u"Работни поръчки & <co>"_qs,
        u"line one\nline two"_qs,
        u"  padded  "_qs,
    };
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Texts"_qs);
    for (int i = 0; i < texts.size(); ++i)
        sheet.setText(i, 0, texts[i]);

    const auto read = onlySheet(workbook.toBytes());
    ASSERT_EQ(read.rowCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const auto* cell = read.cell(i, 0);
        // A cell that was not written reads as null, so stop here before it is dereferenced.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, SpreadsheetReadCell::Kind::Text);
        EXPECT_TRUE(cell->formula.isEmpty());
        EXPECT_EQ(cell->text, texts[i]);
    }
}

TEST(SpreadsheetTest, NumbersAndDaysKeepValueAndFormat)
{
    struct Case {
        double value;
        QString format;
    };
    const std::vector<Case> cases = {
        {100.12, u"#,##0.00"_qs},  // a built-in format, stored by number
        {-2.67, u"#,##0.00"_qs},
        {0, u"#,##0.00"_qs},
        {1234567.5, u"0.000"_qs},  // a format of the file's own
        {42, QString()},           // no format: General
    };
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Numbers"_qs);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        SpreadsheetCellStyle style;
        style.numberFormat = cases[static_cast<std::size_t>(i)].format;
        // The style name includes the format, so the three rows with #,##0.00 ask for the same
        // name and share one style; one fixed name would give every row the first row's format.
        sheet.setNumber(i, 1, cases[static_cast<std::size_t>(i)].value,
                        workbook.addStyle(u"number "_qs + style.numberFormat, style));
    }
    SpreadsheetCellStyle day;
    day.numberFormat = u"dd.mm.yyyy"_qs;
    sheet.setDate(9, 2, QDate(2025, 3, 1), workbook.addStyle(u"day"_qs, day));
    // style() finds the index by name, so it must come after the addStyle() above; an unknown name
    // gives nothing.
    sheet.setDate(10, 2, QDate(1900, 3, 1), workbook.style(u"day"_qs));

    const auto read = onlySheet(workbook.toBytes());
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const auto& expected = cases[static_cast<std::size_t>(i)];
        const auto* cell = read.cell(i, 1);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->kind, SpreadsheetReadCell::Kind::Number) << i;
        EXPECT_DOUBLE_EQ(cell->number, expected.value) << i;
        EXPECT_EQ(cell->style.numberFormat, expected.format.isEmpty() ? u"General"_qs : expected.format) << i;
    }
    // Excel's own day numbers of those days.
    EXPECT_DOUBLE_EQ(read.cell(9, 2)->number, 45717);
    // Excel counts a 29 February 1900 that never existed as day 60, so 1 March is day 61 and not
    // 60.
    EXPECT_DOUBLE_EQ(read.cell(10, 2)->number, 61);
    EXPECT_EQ(read.cell(9, 2)->style.numberFormat, u"dd.mm.yyyy"_qs);
}

TEST(SpreadsheetTest, NamedStylesKeepTheirLookAndTheFirstRegistrationWins)
{
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Styles"_qs);
    SpreadsheetCellStyle header;
    header.bold = true;
    header.fillColour = u"#4472C4"_qs;
    header.fontColour = u"#FFFFFF"_qs;
    header.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    const int style = workbook.addStyle(u"Header"_qs, header);
    // A second registration under a taken name returns the first index and drops the new look;
    // were it to replace it, the header below would lose its bold and colours.
    EXPECT_EQ(workbook.addStyle(u"Header"_qs, SpreadsheetCellStyle{}), style);
    EXPECT_EQ(workbook.style(u"Header"_qs), style);
    EXPECT_EQ(workbook.style(u"Other"_qs), std::nullopt);
    sheet.setText(0, 0, u"Truck"_qs, style);
    sheet.setText(0, 1, u"Plain"_qs);

    const auto read = onlySheet(workbook.toBytes());
    const auto& look = read.cell(0, 0)->style;
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.fillColour, u"#4472C4"_qs);
    EXPECT_EQ(look.fontColour, u"#FFFFFF"_qs);
    EXPECT_EQ(look.horizontal, u"center"_qs);
    const auto& plain = read.cell(0, 1)->style;
    EXPECT_FALSE(plain.bold);
    EXPECT_TRUE(plain.fillColour.isEmpty());
    EXPECT_TRUE(plain.horizontal.isEmpty());
}

TEST(SpreadsheetTest, ColumnWidthsReadBackAsAsked)
{
    // The fraction and the zero matter: a zero width still has to be stored, not taken for an
    // unset column.
    const std::vector<double> widths = {20, 15, 12, 10, 18, 8.5, 0.5, 0};
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Widths"_qs);
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        sheet.setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    sheet.setText(0, 0, u"x"_qs);

    const auto read = onlySheet(workbook.toBytes());
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        ASSERT_TRUE(read.columnWidths.contains(i)) << i;
        // Some rounding is allowed, but 0.08 is tight enough to tell 8.5 from 8 and 0.5 from 0.
        EXPECT_NEAR(read.columnWidths.at(i), widths[static_cast<std::size_t>(i)], 0.08) << i;
    }
}

TEST(SpreadsheetTest, LongTextsAreCutToTheCellLimit)
{
    const QString pair = QString::fromUcs4(U"\U0001F69A"); // a truck, two UTF-16 units
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const QString limitText(spreadsheetCellTextLimit, u'a');
    // With N as the limit, N - 1 letters and the truck reach N + 1 units: a plain cut at N would
    // keep half of the pair, so the text ends at N - 1. With N - 2 letters the pair fills the last
    // two units and stays, and just the f goes. The Cyrillic case shows that UTF-16 units count,
    // not UTF-8 bytes.
    const std::vector<Case> cases = {
        {"at the limit", limitText, limitText},
        {"over the limit", QString(spreadsheetCellTextLimit + 5000, u'b'), QString(spreadsheetCellTextLimit, u'b')},
        {"pair across the limit", QString(spreadsheetCellTextLimit - 1, u'c') + pair + u"d"_qs,
         QString(spreadsheetCellTextLimit - 1, u'c')},
        {"pair inside the limit", QString(spreadsheetCellTextLimit - 2, u'e') + pair + u"f"_qs,
         QString(spreadsheetCellTextLimit - 2, u'e') + pair},
        {"Cyrillic over the limit", QString(spreadsheetCellTextLimit + 1, u'ж'), QString(spreadsheetCellTextLimit, u'ж')},
    };
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Long"_qs);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i)
        sheet.setText(i, 0, cases[static_cast<std::size_t>(i)].text);
    const auto read = onlySheet(workbook.toBytes());
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const auto& c = cases[static_cast<std::size_t>(i)];
        EXPECT_EQ(read.text(i, 0).size(), c.expected.size()) << c.name;
        EXPECT_EQ(read.text(i, 0), c.expected) << c.name;
    }
}

TEST(SpreadsheetTest, SheetsKeepTheirOrderAndNames)
{
    SpreadsheetWorkbook workbook;
    workbook.addSheet(u"Работни поръчки"_qs).setText(0, 0, u"first"_qs);
    workbook.addSheet(u"Work Orders"_qs).setText(2, 3, u"second"_qs);
    const auto sheets = readSpreadsheet(workbook.toBytes());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, u"Работни поръчки"_qs);
    EXPECT_EQ(sheets[0].text(0, 0), u"first"_qs);
    EXPECT_EQ(sheets[1].name, u"Work Orders"_qs);
    EXPECT_EQ(sheets[1].text(2, 3), u"second"_qs);
    EXPECT_EQ(sheets[1].cell(0, 0), nullptr);
}

TEST(SpreadsheetTest, RefusalsAreClearErrors)
{
    SpreadsheetWorkbook workbook;
    auto sheet = workbook.addSheet(u"Sheet"_qs);
    // The refusals cover a taken name, a character Excel forbids in sheet names and 32 characters
    // where it allows 31. None of them may spoil the workbook, which is still filled and written
    // further down.
    EXPECT_THROW(workbook.addSheet(u"Sheet"_qs), ArgumentError);
    EXPECT_THROW(workbook.addSheet(u"a/b"_qs), ArgumentError);
    EXPECT_THROW(workbook.addSheet(QString(32, u'x')), ArgumentError);
    EXPECT_THROW(sheet.setNumber(0, 0, std::nan("")), ArgumentError);
    EXPECT_THROW(sheet.setNumber(0, 0, INFINITY), ArgumentError);
    EXPECT_THROW(sheet.setText(-1, 0, u"x"_qs), ArgumentError);
    EXPECT_THROW(sheet.setText(0, 0, u"x"_qs, 7), ArgumentError);
    EXPECT_THROW(sheet.setDate(0, 0, QDate()), ArgumentError);
    SpreadsheetCellStyle badColour;
    badColour.fillColour = u"blue"_qs;
    EXPECT_THROW(workbook.addStyle(u"bad"_qs, badColour), ArgumentError);

    sheet.setText(0, 0, u"kept"_qs);
    const QByteArray bytes = workbook.toBytes();
    // toBytes() can be called once: it finishes the workbook, and the sheet handle taken earlier
    // refuses writes from then on. The bytes already returned stay readable.
    EXPECT_TRUE(workbook.isFinished());
    EXPECT_THROW(workbook.toBytes(), StateError);
    EXPECT_THROW(sheet.setText(1, 0, u"late"_qs), StateError);
    EXPECT_EQ(onlySheet(bytes).text(0, 0), u"kept"_qs);
}

TEST(SpreadsheetTest, ReaderRefusesWhatIsNoWorkbook)
{
    EXPECT_THROW(readSpreadsheet(QByteArray("not a zip file")), FormatError);
    EXPECT_THROW(readSpreadsheet(QByteArray()), FormatError);
    SpreadsheetWorkbook workbook;
    workbook.addSheet(u"Big"_qs).setText(0, 0, QString(5000, u'z'));
    const QByteArray bytes = workbook.toBytes();
    // The second argument is a size limit; the 5000 letters take more than 1024 bytes once
    // unpacked, however small they are packed, and the default limit lets the same bytes through.
    EXPECT_THROW(readSpreadsheet(bytes, 1024), FormatError);
    EXPECT_NO_THROW(readSpreadsheet(bytes));
    EXPECT_THROW(readSpreadsheet(bytes.left(bytes.size() / 2)), FormatError);
    // A zip ends with a directory record of at least 22 bytes, so losing 30 removes it though the
    // sheets' data is still there.
    EXPECT_THROW(readSpreadsheet(bytes.left(bytes.size() - 30)), FormatError);
    // A damaged byte anywhere fails as a FormatError (or falls where nothing reads it), never worse.
    for (qsizetype at = 40; at < bytes.size() / 2; at += 97) {
        QByteArray damaged = bytes;
        // XOR with a nonzero value changes the byte for certain. Any exception but FormatError
        // escapes the catch and fails the test.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        try {
            readSpreadsheet(damaged);
        } catch (const FormatError&) {
        }
    }
}

TEST(SpreadsheetTest, CellReferences)
{
    struct Case {
        const char* reference;
        std::optional<std::pair<int, int>> expected;
    };
    // Pairs are row and column, both from zero: B12 is row 11, column 1. Letters count in base 26
    // with A as 1, so XFD is 24 * 676 + 6 * 26 + 4 = 16384, column 16383 and the last one; XFE is
    // past it. Row 0 and lower case are refused.
    const std::vector<Case> cases = {
        {"A1", std::pair{0, 0}},    {"B12", std::pair{11, 1}},     {"Z3", std::pair{2, 25}},
        {"AA1", std::pair{0, 26}},  {"XFD9", std::pair{8, 16383}}, {"XFE1", std::nullopt},
        {"A0", std::nullopt},       {"1A", std::nullopt},          {"a1", std::nullopt},
        {"A", std::nullopt},        {"", std::nullopt},            {"A-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSpreadsheetCellReference(QString::fromLatin1(c.reference)), c.expected) << c.reference;
}

// The leading :: picks the library's namespace, since testing alone means quorvane::testing here.
class SaveWorkbookTest : public ::testing::Test {
protected:
    // Each save needs a workbook of its own, as writing one out finishes it.
    SpreadsheetWorkbook workbookWith(const QString& text)
    {
        SpreadsheetWorkbook workbook;
        workbook.addSheet(u"Sheet"_qs).setText(0, 0, text);
        return workbook;
    }
    WorkbookDestination destination(QString folder)
    {
        // The folder is captured by value, so it outlives the call; the clock and the list belong
        // to the fixture, which has to outlast the save.
        return {[folder] { return folder; }, &clock, [this](const QString& path) { opened.push_back(path); }};
    }

    testing::TempDir documents;
    // 12:00 UTC on a winter day, 14:00 in Sofia, hence the 140000 in the expected name.
    testing::ManualClock clock{Instant::fromUtcMicros(1740830400LL * 1000000)};
    QStringList opened;
};

TEST_F(SaveWorkbookTest, NamesTheFileByTheClockReplacesANamesakeAndOpensIt)
{
    // The Sofia wall clock names the file, whatever the computer's zone.
    const QString expectedName = u"work_orders_export_20250301_140000.xlsx"_qs;
    EXPECT_EQ(timestampedWorkbookName(u"work_orders_export"_qs, clock.now()), expectedName);
    // Sofia is two hours ahead of UTC in winter and three in summer, so 23:30 becomes 01:30 and
    // 21:30 becomes 00:30, each on the next day.
    const struct {
        const char* now;
        const char* name;
    } late[] = {{"2027-01-04T23:30:00Z", "orders_20270105_013000.xlsx"}, {"2026-07-10T21:30:00Z", "orders_20260711_003000.xlsx"}};
    for (const auto& c : late)
        EXPECT_EQ(timestampedWorkbookName(u"orders"_qs, *Instant::parseIso(QString::fromLatin1(c.now))), QString::fromLatin1(c.name));

    const QString first = runTask(saveWorkbookToDocuments(workbookWith(u"first"_qs), u"work_orders_export"_qs,
                                                          destination(documents.path())));
    EXPECT_EQ(first, documents.path() + u"/"_qs + expectedName);
    // A second export in the same second writes the same name over the first.
    clock.advance(std::chrono::milliseconds(400));
    const QString second = runTask(saveWorkbookToDocuments(workbookWith(u"second"_qs), u"work_orders_export"_qs,
                                                           destination(documents.path())));
    EXPECT_EQ(second, first);
    EXPECT_EQ(opened, (QStringList{first, first}));
    EXPECT_EQ(onlySheet(documents.read(expectedName)).text(0, 0), u"second"_qs);
    // One file in the folder: no second copy and no temporary file left behind.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList{expectedName});
}

TEST_F(SaveWorkbookTest, NoDocumentsFolderIsAnErrorAndWritesNothing)
{
    try {
        runTask(saveWorkbookToDocuments(workbookWith(u"x"_qs), u"invoices_export"_qs, destination(QString())));
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"Unable to get application documents directory"_qs);
    }
    EXPECT_TRUE(opened.isEmpty());
    const QString missing = documents.filePath(u"gone/deeper"_qs);
    EXPECT_THROW(runTask(saveWorkbookToDocuments(workbookWith(u"x"_qs), u"invoices_export"_qs, destination(missing))),
                 StateError);
    EXPECT_TRUE(opened.isEmpty());
    // A name with a path separator could land outside the chosen folder, so it is refused.
    EXPECT_THROW(timestampedWorkbookName(u"../escape"_qs, clock.now()), ArgumentError);
    EXPECT_THROW(timestampedWorkbookName(u"a/b"_qs, clock.now()), ArgumentError);
}

} // namespace
} // namespace quorvane
