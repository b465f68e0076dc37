// The tariff workbook reader over crafted files: amounts as exact decimals, rows and cells and
// their numbering, shared and inline strings, headers, the sheets that count and the issues of
// their rows, and the package limits (entries, sizes, checksums, XML declarations, relationships).

#include "core/archive/ZipArchive.h"
#include "core/runtime/AppErrors.h"
#include "tariffs/logic/BaumitTariffWorkbook.h"
#include "tariffs/tests/TariffTestSupport.h"
#include "testing/TestSupport.h"
#include "testing/RunTask.h"
#include "testing/ZipWriter.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <functional>

namespace quorvane {
namespace {

using testing::ZipWriterEntry;
using testing::writeZip;
using Issue = BaumitTariffImportIssueType;

using testing::tariffFailureOf;

// A cell: "n" numbers, "str" texts, "s" shared indexes; `r` empty leaves the reference out.
QString cell(const QString& r, const QString& type, const QString& value, bool formula = false)
{
    // The value goes in unescaped, so callers pass only text that is already valid XML. The
    // element names carry no prefix here, since sheet() adds the prefix to a whole set of rows at
    // once.
    QString xml = u"<c"_qs;
    // Without the reference the reader has to number the cell by its place in the row, which is
    // what the tests with an empty `r` exercise.
    if (!r.isEmpty())
        xml += u" r=\""_qs + r + u'"';
    // SpreadsheetML takes a cell without a type attribute as a number, so "n" is expressed by
    // leaving the attribute out.
    if (type != u"n")
        xml += u" t=\""_qs + type + u'"';
    xml += u'>';
    // The formula stands beside a value, as in a saved workbook, so a formula cell still has
    // something to read and only its flag sets it apart.
    if (formula)
        xml += u"<f>SUM(A1)</f>"_qs;
    // Inline strings keep their text in their own is/t elements, while the other types, shared
    // indexes among them, use the v element.
    if (type == u"inlineStr")
        xml += u"<is><t>"_qs + value + u"</t></is>"_qs;
    else
        xml += u"<v>"_qs + value + u"</v>"_qs;
    return xml + u"</c>"_qs;
}

QString row(int number, const QString& cells)
{
    // The number is written on each row made here. A test that wants a row without one has to
    // spell out the element itself.
    return u"<row r=\""_qs + QString::number(number) + u"\">"_qs + cells + u"</row>"_qs;
}

QString sheet(const QString& rows)
{
    // Binds the spreadsheet namespace to the prefix x and renames the row, c, v and f elements to
    // match, so the reader is exercised with prefixed names. The is and t elements of inline
    // strings stay without a prefix. Empty `rows` give a well-formed sheet without any row.
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<x:sheetData>"_qs
           + rows.toUtf8().replace("<row", "<x:row").replace("</row", "</x:row").replace("<c", "<x:c").replace("</c>", "</x:c>")
                 .replace("<v>", "<x:v>").replace("</v>", "</x:v>").replace("<f>", "<x:f>").replace("</f>", "</x:f>")
           + u"</x:sheetData></x:worksheet>"_qs;
}

// Puts the three headers in A1 to C1, the columns that dataRow() fills. Only the toll header
// varies, so a test can give a different spelling or one the reader does not know.
QString headerRow(const char* toll = "Toll charge (EUR)")
{
    return row(1, cell(u"A1"_qs, u"str"_qs, u"Destination"_qs) + cell(u"B1"_qs, u"str"_qs, u"Base transport price (EUR)"_qs)
                      + cell(u"C1"_qs, u"str"_qs, QString::fromUtf8(toll)));
}

// An empty argument leaves its cell out altogether instead of writing a blank one: dataRow(4, {},
// "1", "2") has only B4 and C4. `baseType` affects the base price alone; the toll is written as a
// number.
QString dataRow(int number, const QString& name, const QString& base, const QString& toll, const QString& baseType = u"n"_qs)
{
    const QString n = QString::number(number);
    QString cells;
    if (!name.isEmpty())
        cells += cell(u"A"_qs + n, u"str"_qs, name);
    if (!base.isEmpty())
        cells += cell(u"B"_qs + n, baseType, base);
    if (!toll.isEmpty())
        cells += cell(u"C"_qs + n, u"n"_qs, toll);
    return row(number, cells);
}

struct Sheet {
    QString name;
    QString xml;
};

// Builds the parts of a package in a fixed order that the limit tests index into: the workbook at
// 0, its relationships at 1 and the sheets from 2 on. `extraRelationship` is raw XML placed ahead
// of the sheets' own relationships.
QList<ZipWriterEntry> workbookEntries(const QList<Sheet>& sheets, const QString& extraRelationship = {})
{
    QString workbook = u"<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"_qs;
    QString relationships = u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"_qs + extraRelationship;
    QList<ZipWriterEntry> entries;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString n = QString::number(i + 1);
        workbook += u"<sheet name=\""_qs + sheets[i].name + u"\" sheetId=\""_qs + n + u"\" r:id=\"rId"_qs + n + u"\"/>"_qs;
        // The id has to equal the r:id of the sheet element, as that is the only link from a sheet
        // name to its part. The target is relative to xl/, so sheet 1 resolves to
        // xl/worksheets/sheet1.xml.
        relationships += u"<Relationship Id=\"rId"_qs + n + u"\" Target=\"worksheets/sheet"_qs + n + u".xml\"/>"_qs;
        entries.append({.name = u"xl/worksheets/sheet"_qs + n + u".xml"_qs, .data = sheets[i].xml.toUtf8(), .deflate = true});
    }
    // Prepended before the workbook part, so it ends up second. It is also left uncompressed,
    // which the test of a changed byte in a stored part relies on.
    entries.prepend({.name = u"xl/_rels/workbook.xml.rels"_qs, .data = (relationships + u"</Relationships>"_qs).toUtf8()});
    entries.prepend({.name = u"xl/workbook.xml"_qs, .data = (workbook + u"</sheets></workbook>"_qs).toUtf8(), .deflate = true});
    return entries;
}

// Keeps the order and any repeats, so comparing with a list checks the number and the sequence of
// issues as well as their types.
QList<Issue> issueTypes(const BaumitTariffWorkbook& workbook)
{
    QList<Issue> types;
    for (const BaumitTariffWorkbookIssue& issue : workbook.issues)
        types.append(issue.type);
    return types;
}

TEST(BaumitWorkbookTest, AmountsAreExactDecimalCents)
{
    struct Case {
        const char* type;
        const char* value;
        std::optional<qint64> cents; // none with `fails` false: blank
        bool fails;
    };
    // A value passes when it comes to whole cents: 1.505E2 is 150.5, hence 15050, while 0.125
    // would need half a cent and fails. 21474836.47 is 2147483647 cents, the largest signed 32-bit
    // number, and one cent more is refused. Text may use a decimal comma. Blank text, or an empty
    // value even of type b, is no amount and no failure.
    const Case cases[] = {
        {"n", "150", 15000, false}, {"n", "150.5", 15050, false}, {"n", "1.505E2", 15050, false},
        {"n", "1.5e2", 15000, false}, {"n", "1.2E2", 12000, false}, {"n", "1.50", 150, false}, {"n", "000", 0, false},
        {"n", "+7", 700, false}, {"n", "21474836.47", 2147483647, false}, {"n", "0.001", std::nullopt, true},
        {"n", "0.125", std::nullopt, true}, {"n", "-5", std::nullopt, true}, {"n", "1E101", std::nullopt, true},
        {"n", "21474836.48", std::nullopt, true}, {"n", "1e-100", std::nullopt, true},
        {"str", "17,90", 1790, false}, {"str", "17.9", 1790, false}, {"s", "150,50", 15050, false},
        {"inlineStr", "3", 300, false}, {"str", "17.999", std::nullopt, true}, {"str", "17,9 EUR", std::nullopt, true},
        {"str", "-5", std::nullopt, true}, {"str", "1 000", std::nullopt, true}, {"str", "   ", std::nullopt, false},
        {"b", "1", std::nullopt, true}, {"e", "#N/A", std::nullopt, true}, {"b", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The cell is built directly, so its value is the text already looked up. An "s" cell
        // therefore holds "150,50" here and not an index.
        const XlsxCell input{QString::fromUtf8(c.value), QString::fromUtf8(c.type), false};
        std::optional<qint64> cents;
        // If the parser throws, the assignment never happens and `cents` stays empty. A call that
        // does not throw is reported as "(none)".
        const QString failure = tariffFailureOf([&] { cents = parseBaumitAmountCell(input); });
        EXPECT_EQ(failure, c.fails ? u"invalid-baumit-amount"_qs : u"(none)"_qs) << c.type << " " << c.value;
        if (!c.fails) {
            EXPECT_EQ(cents, c.cents) << c.type << " " << c.value;
        }
    }
}

TEST(BaumitWorkbookTest, RowsCellsAndStringsOfASheet)
{
    const QStringList shared{u"Sofia"_qs, u"Ruse"_qs};
    // Row 1 has no cell references, so its cells count 1, 2, 3 from the left. The last row has no
    // number and takes the one after row 3, which its cell B4 has to agree with.
    const XlsxSheetCells cells = readXlsxSheetCells(
        sheet(row(1, cell({}, u"s"_qs, u"1"_qs) + cell({}, u"n"_qs, u"5"_qs) + cell({}, u"inlineStr"_qs, u"Gabrovo"_qs))
              + row(3, cell(u"AA3"_qs, u"n"_qs, u"7"_qs, true)) + u"<row>"_qs + cell(u"B4"_qs, u"n"_qs, u"9"_qs) + u"</row>"_qs),
        shared);
    // Row 2 was never written and gets no entry, so the keys may have gaps and a caller cannot
    // treat them as a dense range.
    EXPECT_EQ(cells.keys(), (QList<int>{1, 3, 4}));
    // Shared indexes start at 0 while rows and columns start at 1: index 1 is the second string,
    // in the first column.
    EXPECT_EQ(cells[1][1].value, u"Ruse"_qs);
    EXPECT_EQ(cells[1][2].value, u"5"_qs);
    EXPECT_EQ(cells[1][3].value, u"Gabrovo"_qs);
    // Column letters are read as base 26 with A as 1, so AA is 1 * 26 + 1 = 27.
    EXPECT_TRUE(cells[3][27].hasFormula);
    EXPECT_EQ(cells[4][2].value, u"9"_qs);

    // Each sheet breaks one rule of numbering: a row number appears once and is at least 1, a
    // reference has capital letters and names its own row, and a column appears once in a row.
    // With two shared strings, index 2 is the first one out of range.
    const struct {
        const char* what;
        QString xml;
        const char* failure;
    } cases[] = {
        {"two rows 2", sheet(row(2, {}) + row(2, {})), "invalid-xlsx-row"},
        {"row 0", sheet(row(0, {})), "invalid-xlsx-row"},
        {"cell a2", sheet(row(2, cell(u"a2"_qs, u"n"_qs, u"1"_qs))), "invalid-xlsx-cell"},
        {"B3 in row 2", sheet(row(2, cell(u"B3"_qs, u"n"_qs, u"1"_qs))), "invalid-xlsx-cell"},
        {"one column twice", sheet(row(2, cell(u"B2"_qs, u"n"_qs, u"1"_qs) + cell(u"B2"_qs, u"n"_qs, u"1"_qs))), "duplicate-xlsx-cell"},
        {"a shared index past the strings", sheet(row(1, cell({}, u"s"_qs, u"2"_qs))), "invalid-xlsx-string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tariffFailureOf([&] { readXlsxSheetCells(c.xml, shared); }), QString::fromUtf8(c.failure)) << c.what;

    // The formatted runs of one string are joined, "Mir" and "ovo" to "Mirovo". The empty string
    // keeps its place in the list, since dropping it would shift the index of each string after
    // it.
    EXPECT_EQ(readXlsxSharedStrings(u"<sst><si><t>Mir</t><r><t>ovo</t></r></si><si><t/></si></sst>"_qs),
        (QStringList{u"Mirovo"_qs, QString()}));
    // Headers match regardless of case and of extra spaces, around or between the words. The role
    // is the column's meaning, 0 for the destination and 2 for the toll, and a shortened header
    // has no role at all.
    EXPECT_EQ(baumitHeaderRole(u"  TOLL Charge   (EUR) "_qs), 2);
    EXPECT_EQ(baumitHeaderRole(u"Населено  място"_qs), 0);
    EXPECT_EQ(baumitHeaderRole(u"Toll (EUR)"_qs), std::nullopt);
}

TEST(BaumitWorkbookTest, SheetsHeadersAndTheIssuesOfRows)
{
    // Each row from 4 on adds one problem: no name, the same place as row 2 once the "s." in front
    // is disregarded, a fraction of a cent, a name of digits, a formula, a cell under no header, a
    // negative amount. Row 3 has a name without prices and is still valid.
    const QString yambol = sheet(headerRow("Toll Charge  (EUR)") + dataRow(2, u"Mirovo (Sofia)"_qs, u"150.5"_qs, u"12"_qs)
                                 + dataRow(3, u"Ruse"_qs, {}, {}) + dataRow(4, {}, u"1"_qs, u"2"_qs)
                                 + dataRow(5, u"s. Mirovo (Sofia)"_qs, u"1"_qs, u"2"_qs) + dataRow(6, u"Varna"_qs, u"0.125"_qs, {})
                                 + dataRow(7, u"123"_qs, u"1"_qs, {}) + row(8, cell(u"A8"_qs, u"str"_qs, u"Burgas"_qs, true))
                                 + row(9, cell(u"A9"_qs, u"str"_qs, u"Sliven"_qs) + cell(u"D9"_qs, u"str"_qs, u"note"_qs))
                                 + dataRow(10, u"Pleven"_qs, u"-5"_qs, {}, u"str"_qs));
    // The same place as in the Yambol sheet, under the other plant. It must not count as a
    // duplicate, because names are compared within one plant.
    const QString elinPelin = sheet(headerRow() + dataRow(2, u"Mirovo (Sofia)"_qs, u"150,50"_qs, {}, u"str"_qs));
    // Plant sheets are found despite case and extra spaces in their names. Of the other three,
    // "Instructions" and the sheet without cells are passed over silently, and only "Notes" is
    // reported.
    const BaumitTariffWorkbook workbook = readBaumitTariffWorkbook(writeZip(workbookEntries({{u"  YAMBOL "_qs, yambol},
        {u"Elin  Pelin"_qs, elinPelin}, {u"Instructions"_qs, sheet(row(1, cell({}, u"str"_qs, u"Fill in"_qs)))},
        {u"Notes"_qs, sheet(row(1, cell({}, u"str"_qs, u"text"_qs)))}, {u"Empty"_qs, sheet({})}})));

    // The four are rows 2, 3 and 5 of Yambol and row 2 of Elin Pelin. A row with any other issue
    // than a duplicate is left out of the result.
    ASSERT_EQ(workbook.rows.size(), 4);
    EXPECT_EQ(workbook.rows[0].plant, BaumitPlant::yambol);
    EXPECT_EQ(workbook.rows[0].baseCents, 15050);
    EXPECT_EQ(workbook.rows[0].tollCents, 1200);
    EXPECT_EQ(workbook.rows[1].name, u"Ruse"_qs);
    EXPECT_EQ(workbook.rows[1].baseCents, std::nullopt);
    EXPECT_EQ(workbook.rows[2].rowNumber, 5); // the duplicate stays among the rows
    EXPECT_EQ(workbook.rows[3].plant, BaumitPlant::elinPelin);
    EXPECT_EQ(workbook.rows[3].baseCents, 15050);

    // Both rows of a duplicate are reported, and only once the second is met, so the issue for row
    // 2 comes after the one for row 4. Row number 0 marks an issue of a whole sheet.
    const QList<std::pair<Issue, int>> expected{{Issue::missingDestination, 4}, {Issue::duplicate, 2}, {Issue::duplicate, 5},
        {Issue::invalidAmount, 6}, {Issue::invalidDestination, 7}, {Issue::formula, 8}, {Issue::headers, 9},
        {Issue::invalidAmount, 10}, {Issue::unsupportedSheet, 0}};
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(workbook.issues.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(workbook.issues[i].type, expected[i].first) << i;
        EXPECT_EQ(workbook.issues[i].rowNumber, expected[i].second) << i;
    }
    EXPECT_EQ(workbook.issues.last().sheetName, u"Notes"_qs);

    // A header the tariff does not know fails the sheet; a workbook without a plant sheet fails too.
    EXPECT_EQ(issueTypes(readBaumitTariffWorkbook(writeZip(workbookEntries({{u"Yambol"_qs, sheet(headerRow("Toll (EUR)"))}})))),
        (QList<Issue>{Issue::headers}));
    EXPECT_EQ(issueTypes(readBaumitTariffWorkbook(writeZip(workbookEntries({{u"Instructions"_qs, sheet({})}})))),
        (QList<Issue>{Issue::headers}));
    // Known headers with no data row below them are an issue of their own, distinct from wrong
    // headers.
    EXPECT_EQ(issueTypes(readBaumitTariffWorkbook(writeZip(workbookEntries({{u"Yambol"_qs, sheet(headerRow())}})))),
        (QList<Issue>{Issue::empty}));
}

TEST(BaumitWorkbookTest, ThePackageKeepsEveryLimit)
{
    const QString valid = sheet(headerRow() + dataRow(2, u"Ruse"_qs, u"1"_qs, u"2"_qs));
    // `total` counts the whole package. The valid workbook already has three entries, so
    // padded(10000) adds 9,997 more and lands exactly on the limit.
    const auto padded = [&](int total) {
        QList<ZipWriterEntry> entries = workbookEntries({{u"Yambol"_qs, valid}});
        for (qsizetype i = entries.size(); i < total; ++i)
            entries.append({.name = u"customXml/item"_qs + QString::number(i) + u".xml"_qs, .data = "x"});
        return writeZip(entries);
    };
    QString manyRows = headerRow();
    // Rows 2 to 5002 make 5,001 data rows, one past the limit. The row number in each name keeps
    // the places distinct, so no duplicate issue joins the expected one.
    for (int i = 2; i <= 5002; ++i)
        manyRows += dataRow(i, u"Place "_qs + QString(QChar(u'a' + i % 26)) + QString::number(i), u"1"_qs, {});

    QList<ZipWriterEntry> pastSize = workbookEntries({{u"Yambol"_qs, valid}});
    // Entry 2 is the sheet itself. Its header now promises one byte less than the data really
    // inflates to.
    pastSize[2].declaredSize = quint64(pastSize[2].data.size() - 1);
    QList<ZipWriterEntry> changedByte = workbookEntries({{u"Yambol"_qs, valid}});
    // Entry 1 is the relationships part. Its bytes stay as they were and the recorded checksum is
    // wrong, a mismatch the reader sees just as it would a changed byte.
    changedByte[1].crc = 12345;
    QList<ZipWriterEntry> doctype = workbookEntries({{u"Yambol"_qs, u"<!doctype x>"_qs + valid}});
    QList<ZipWriterEntry> huge = workbookEntries({{u"Yambol"_qs, valid}});
    // One real byte that claims 50 MiB. Together with the sizes of the other parts the sum passes
    // the limit, so the refusal comes from the declared sizes and not from inflating anything.
    huge.append({.name = u"xl/media/big.bin"_qs, .data = "x", .declaredSize = 50ULL * 1024 * 1024});

    // The block of 10 MiB and one byte is not a ZIP either, yet the issue expected is the size, so
    // the length has to be checked before the archive is opened.
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<Issue> issue; // none: read with its one row
    } cases[] = {
        {"10,000 entries", padded(10000), std::nullopt},
        {"10,001 entries", padded(10001), Issue::invalidWorkbook},
        // The shared reader never inflates past the declared size and names that a damaged entry.
        {"a part one byte past its size", writeZip(pastSize), Issue::invalidWorkbook},
        {"a changed byte of a stored part", writeZip(changedByte), Issue::invalidWorkbook},
        {"<!doctype in lower case", writeZip(doctype), Issue::invalidWorkbook},
        {"a relationship out of xl/",
            writeZip(workbookEntries({{u"Yambol"_qs, valid}}, u"<Relationship Id=\"x\" Target=\"../customXml/item1.xml\"/>"_qs)),
            Issue::invalidWorkbook},
        {"an external relationship is skipped",
            writeZip(workbookEntries({{u"Yambol"_qs, valid}},
                u"<Relationship Id=\"x\" Target=\"https://example.org/\" TargetMode=\"External\"/>"_qs)),
            std::nullopt},
        {"more than 50 MiB declared", writeZip(huge), Issue::fileTooLarge},
        {"more than 10 MiB of file", QByteArray(10 * 1024 * 1024 + 1, 'x'), Issue::fileTooLarge},
        {"not a ZIP", QByteArray("PK nothing"), Issue::invalidWorkbook},
        {"5,001 data rows", writeZip(workbookEntries({{u"Yambol"_qs, sheet(manyRows)}})), Issue::tooManyRows},
    };
    for (const auto& c : cases) {
        const BaumitTariffWorkbook workbook = readBaumitTariffWorkbook(c.bytes);
        // A refusal of the package is all or nothing: exactly one issue and no rows, even for the
        // sheet whose first 5,000 rows are within the limit.
        if (c.issue) {
            EXPECT_EQ(issueTypes(workbook), QList<Issue>{*c.issue}) << c.what;
            EXPECT_TRUE(workbook.rows.isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(workbook.issues.isEmpty()) << c.what;
            EXPECT_EQ(workbook.rows.size(), 1) << c.what;
        }
    }
}

TEST(BaumitWorkbookTest, TheReadRunsOnAWorkerOfThePool)
{
    const QByteArray bytes =
        writeZip(workbookEntries({{u"Yambol"_qs, sheet(headerRow() + dataRow(2, u"Ruse"_qs, u"1"_qs, u"2"_qs))}}));
    // The pool and the owner are locals that must live until the read is done, which holds because
    // runTask() returns only with the result.
    QThreadPool pool;
    QObject owner;
    const BaumitTariffWorkbook workbook = testing::runTask(readBaumitTariffWorkbookInBackground(pool, &owner, bytes));
    ASSERT_EQ(workbook.rows.size(), 1);
    EXPECT_EQ(workbook.rows.first().tollCents, 200);
}

} // namespace
} // namespace quorvane
