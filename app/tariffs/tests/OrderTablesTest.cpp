// The shippers' order tables without the backend: the pasted-table reader (HTML spans, quotes,
// bars, limits), the Austroterm order blocks and their issues, the checks of the model's replies,
// the Baumit rows and their checks, and the Baumit orders (grouping, merging, price, readiness,
// duplicates).

#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/BaumitOrderImport.h"
#include "tariffs/data/ImportedCarrierHistory.h"
#include "tariffs/logic/CommentHtml.h"
#include "core/runtime/AppErrors.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#include "tariffs/logic/AustrotermSourceRows.h"
#include "tariffs/logic/AustrotermWorkOrderPayload.h"
#include "tariffs/logic/BaumitImportOrders.h"
#include "tariffs/logic/BaumitSourceRows.h"
#include "tariffs/logic/BaumitWorkOrderPayload.h"
#include "tariffs/logic/PastedTable.h"
#include "tariffs/tests/TariffTestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::tariffFailureOf;

// Each case reads one text and compares the whole grid, so a change in row count, cell count or
// whitespace shows up under the case's name. HTML cells come back trimmed, while delimited cells
// keep their spaces.
TEST(PastedTableReader, ReadsHtmlAndDelimitedTablesAsTheyArePasted)
{
    struct Case {
        // Printed when the comparison fails, since the loop shares one assertion between the
        // cases.
        const char* what;
        QString text;
        TextGrid expected;
    };
    // Blank text still gives one row with one empty cell, whereas a table element without rows
    // gives a grid with no rows. A caller that tests only for an empty grid would therefore take
    // blank text for data.
    const QList<Case> cases{
        {"empty text", u""_qs, {{u""_qs}}},
        {"upper-case table tag with attributes", u"<TABLE border=1><tr><td> a </td><td>b</td></tr></TABLE>"_qs,
            {{u"a"_qs, u"b"_qs}}},
        {"tabs win over commas", u"a,b\tc"_qs, {{u"a,b"_qs, u"c"_qs}}},
        {"outer bars dropped, spaces kept", u"| 123 | Sofia |"_qs, {{u" 123 "_qs, u" Sofia "_qs}}},
        {"a lone bar is an empty row", u"|\n| x |"_qs, {{}, {u" x "_qs}}},
        {"trailing line break", u"a;b\n"_qs, {{u"a"_qs, u"b"_qs}, {u""_qs}}},
        {"doubled quote inside quotes, comma after the closing quote",
            u"\"say \"\"hi\"\"\",x"_qs, {{u"say \"hi\""_qs, u"x"_qs}}},
        {"quote inside an unquoted cell", u"ab\"c,d"_qs, {{u"ab\"c"_qs, u"d"_qs}}},
        {"quoted cell over two lines loses the carriage return", u"\"one\r\ntwo\",z"_qs,
            {{u"one\ntwo"_qs, u"z"_qs}}},
        {"text after a closing quote joins the cell", u"\"ab\"cd,e"_qs, {{u"abcd"_qs, u"e"_qs}}},
        {"row span", u"<table><tr><td rowspan=2>A</td><td>B</td></tr><tr><td>C</td></tr></table>"_qs,
            {{u"A"_qs, u"B"_qs}, {u"A"_qs, u"C"_qs}}},
        {"column span", u"<table><tr><td colspan=3>X</td></tr></table>"_qs, {{u"X"_qs, u""_qs, u""_qs}}},
        {"row and column span", u"<table><tr><td rowspan=2 colspan=2>Q</td><td>1</td></tr><tr><td>2</td></tr></table>"_qs,
            {{u"Q"_qs, u""_qs, u"1"_qs}, {u"Q"_qs, u""_qs, u"2"_qs}}},
        {"spans clamped or unread",
            u"<table><tr><td colspan=0>a</td><td colspan=100>b</td><td rowspan=x>c</td></tr><tr><td>d</td></tr></table>"_qs,
            [] {
                // Widths by hand: a span of 0 counts as one column, a span of 100 is cut to 50,
                // and the unreadable row span counts as one row. The first row is 1 + 50 + 1 = 52
                // cells.
                QStringList first{u"a"_qs, u"b"_qs};
                // Starts at 1 because the cell with "b" already fills the first of its 50 columns,
                // so 49 empty cells follow. A null QString compares equal to an empty one, so
                // either kind matches the reader's filler.
                for (int i = 1; i < 50; ++i)
                    first.append(QString());
                first.append(u"c"_qs);
                // The second row holds just its own cell: had the unreadable row span been taken
                // as 2 or more, "c" would have been repeated here.
                return TextGrid{first, {u"d"_qs}};
            }()},
        {"line break element adds nothing", u"<table><tr><td>one<br>two</td></tr></table>"_qs, {{u"onetwo"_qs}}},
        {"bare rows without a body or closing tags", u"<table><tr><th>h<td>v<tr><td>w</table>"_qs,
            {{u"h"_qs, u"v"_qs}, {u"w"_qs}}},
        {"no rows", u"<table></table>"_qs, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPastedTableGrid(c.text), c.expected) << c.what;
}

// Checks both limits on either side of the boundary: 5,000 rows and 1,000,000 characters pass, one
// more of either is refused. Both refusals share one failure code.
TEST(PastedTableReader, RefusesTablesPastItsLimits)
{
    // Each row is 19 characters long, so 5,001 rows make about 95,000 characters. That stays far
    // below the character limit, so the row limit alone can refuse the table.
    const auto rows = [](int count) {
        QString html = u"<table>"_qs;
        for (int i = 0; i < count; ++i)
            html += u"<tr><td>x</td></tr>"_qs;
        return html + u"</table>"_qs;
    };
    EXPECT_EQ(readPastedTableGrid(rows(5000)).size(), 5000);
    EXPECT_EQ(tariffFailureOf([&] { readPastedTableGrid(rows(5001)); }), u"table-too-large"_qs);
    EXPECT_EQ(tariffFailureOf([&] { readPastedTableGrid(QString(1'000'001, u'a')); }), u"table-too-large"_qs);
    // Text without any delimiter or line break is one row with one cell, which shows that length
    // alone does not refuse it at exactly the limit.
    EXPECT_EQ(readPastedTableGrid(QString(1'000'000, u'a')).size(), 1);
}

// Builds one table line in the column order that is read when no header is present: city, order
// number, delivery text, volume, unit, an empty cell, company, product, pallets. Cells are found
// by position, so adding or moving one here shifts the meaning of the rest.
QStringList line(const char* city, const char* order, const char* delivery, const char* volume, const char* unit,
    const char* company, const char* pallets, QStringList extra = {})
{
    QStringList cells{QString::fromUtf8(city), QString::fromUtf8(order), QString::fromUtf8(delivery),
        QString::fromUtf8(volume), QString::fromUtf8(unit), QString(), QString::fromUtf8(company), u"EPS 100"_qs,
        QString::fromUtf8(pallets)};
    return cells + extra;
}

// A block opens with an order number and takes in the following lines with a blank or equal
// number, until another number or a total line closes it. Volumes and pallets are summed over the
// block, and problems are recorded as issues on the row instead of stopping the import.
TEST(AustrotermSourceRows, ReadsOrderBlocksWithTheirSumsAndIssues)
{
    struct Case {
        const char* what;
        TextGrid grid;
        // In order: order number, summed volume, summed pallets, issues. The loop below unpacks
        // the tuple by position.
        QList<std::tuple<QString, std::optional<double>, std::optional<double>, QStringList>> expected;
    };
    // In the first case "2,5" and "1.5" are both read as decimals and give 4.0, with 3 + 2 = 5
    // pallets; the total line is compared with the sums and not added. When the total says 4.1,
    // the summed 4.0 stays and only an issue is added. In the case with the piece unit, that
    // line's volume still counts (1 + 1 + 1 = 3.0), while its unreadable pallet cell adds nothing,
    // leaving 2.0.
    const QList<Case> cases{
        {"lines summed, total agrees",
            {line("Варна", "12345", "d", "2,5", "m3", "Firm", "3"), line("", "", "", "1.5", "м³", "", "2"),
                line("", "Общо", "", "4", "", "", "5")},
            {{u"12345"_qs, 4.0, 5.0, {}}}},
        {"total differs",
            {line("Варна", "12345", "d", "2.5", "m3", "Firm", "3"), line("", "12345", "", "1.5", "m3", "", "2"),
                line("", "Total", "", "4.1", "", "", "5")},
            {{u"12345"_qs, 4.0, 5.0, {u"total-mismatch"_qs}}}},
        {"unreadable total, lines kept",
            {line("Варна", "12345", "d", "2", "m3", "Firm", "3"), line("", "Total", "", "", "", "", "3")},
            {{u"12345"_qs, 2.0, 3.0, {u"unreadable-total"_qs}}}},
        {"units, a piece unit and an unreadable line",
            {line("A", "5555", "d", "1", "m 3", "F", "1"), line("", "", "", "1", "M³", "", "1"),
                line("", "", "", "1", "бр", "", "x")},
            {{u"5555"_qs, 3.0, 2.0, {u"non-volume-unit"_qs, u"unreadable-line"_qs}}}},
        {"leading zeros stay in one block, the first number kept",
            {line("A", "0012345", "d", "1", "m3", "F", "1"), line("", "12345", "", "2", "m3", "", "1")},
            {{u"0012345"_qs, 3.0, 2.0, {}}}},
        {"the same number after its total starts a new block",
            {line("A", "7777", "d", "1", "m3", "F", "1"), line("", "Total", "", "1", "", "", "1"),
                line("B", "7777", "e", "2", "m3", "G", "2")},
            {{u"7777"_qs, 1.0, 1.0, {}}, {u"7777"_qs, 2.0, 2.0, {}}}},
        {"a recipient that is a product", {line("A", "8888", "d", "1", "m3", "XPS плоскости", "1")},
            {{u"8888"_qs, 1.0, 1.0, {u"product-as-recipient"_qs}}}},
        {"separator and blank lines skipped, lines before any order skipped",
            {{u"---"_qs, u" : "_qs}, {u""_qs}, line("A", "", "d", "1", "m3", "F", "1"),
                line("A", "9999", "d", "1", "m3", "F", "1")},
            {{u"9999"_qs, 1.0, 1.0, {}}}},
    };
    for (const Case& c : cases) {
        const QList<AustrotermSourceRow> rows = buildAustrotermSourceRows(c.grid);
        // Must stop the test on a mismatch, because the loop below reads the expected list by the
        // index of the actual rows and would run past its end.
        ASSERT_EQ(rows.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto& [number, volume, pallets, issues] = c.expected.at(i);
            // The index is the position among the blocks built, not the line in the pasted table:
            // skipped separator and blank lines leave no gap.
            EXPECT_EQ(rows.at(i).index, int(i)) << c.what;
            EXPECT_EQ(rows.at(i).orderNumber, number) << c.what;
            // Exact comparison works here because the volumes used (1, 1.5, 2, 2.5) and their sums
            // have exact binary forms. A new case with values such as 0.1 would need a tolerance.
            EXPECT_EQ(rows.at(i).volume, volume) << c.what;
            EXPECT_EQ(rows.at(i).pallets, pallets) << c.what;
            EXPECT_EQ(rows.at(i).issues, issues) << c.what;
        }
    }
    // A grid in which no order is found is a failure and not an empty list, so a wrong paste
    // cannot pass for an import without orders.
    EXPECT_EQ(tariffFailureOf([] { buildAustrotermSourceRows({{u"no"_qs, u"orders"_qs}}); }), u"no-austroterm-orders"_qs);
    // The builder applies the row limit itself, so it also holds for a grid that did not come
    // through readPastedTableGrid.
    EXPECT_EQ(tariffFailureOf([] { buildAustrotermSourceRows(TextGrid(5001, {u"x"_qs})); }), u"table-too-large"_qs);
}

// Covers what is derived from text: which field a header names, and which part of the delivery
// text is the street or the phone.
TEST(AustrotermSourceRows, ReadsHeadersDeliveryTextStreetAndPhone)
{
    EXPECT_EQ(austrotermHeaderField(u"№ поръчка"_qs), u"orderNumber"_qs);
    // The two words are run together and still match, so header matching does not depend on the
    // space between them. An unknown header, as in the next check, gives an empty name.
    EXPECT_EQ(austrotermHeaderField(u"Бройпалети"_qs), u"pallets"_qs);
    EXPECT_EQ(austrotermHeaderField(u"Product"_qs), QString());

    // A header of other columns; "Order" with "City" alone is no header, so the line is skipped.
    const QList<AustrotermSourceRow> headed = readPastedAustrotermTable(
        u"Order\tCity\nОбем\tПоръчка\tГрад\tПалети\tАдрес\n3,5\t4711\tРусе\t6\tул. Липник 5\n"_qs);
    // The second line is accepted as the header and decides which column feeds which field, so the
    // volume comes from the first cell and the order number from the second. The trailing line
    // break leaves an empty row, which must not become another order.
    ASSERT_EQ(headed.size(), 1);
    EXPECT_EQ(headed.first().orderNumber, u"4711"_qs);
    EXPECT_EQ(headed.first().city, u"Русе"_qs);
    EXPECT_EQ(headed.first().volume, 3.5);
    EXPECT_EQ(headed.first().street, u"ул. Липник 5"_qs);

    const QString delivery = u"Пловдив, ул. Христо Ботев 12, фирма Строй ООД, тел. 0888123456"_qs;
    // The first two lines form one order, and the delivery text of the first is contained in that
    // of the second. Joining both would repeat the address, so the contained fragment is dropped.
    const QList<AustrotermSourceRow> rows = buildAustrotermSourceRows({
        line("Пловдив", "1001", "Пловдив, ул. Христо Ботев 12", "1", "m3", "Строй", "1"),
        line("", "", "Пловдив, ул. Христо Ботев 12, фирма Строй ООД, тел. 0888123456", "1", "m3", "", "1"),
        line("Ямбол", "1002", "Ямбол, склад Изток", "1", "m3", "Депо", "1"),
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).deliveryText, delivery) << "only the longer fragment remains";
    // The street is the part between the city and the company, cut at the commas; the phone comes
    // from the same text without its label.
    EXPECT_EQ(rows.at(0).street, u"ул. Христо Ботев 12"_qs);
    EXPECT_EQ(rows.at(0).phone, u"0888123456"_qs);
    // There is no street word here, yet the part after the city is still taken as the street.
    // Narrowing the rule to known street prefixes would lose such places.
    EXPECT_EQ(rows.at(1).street, u"склад Изток"_qs);
    EXPECT_EQ(rows.at(1).phone, QString());
}

// One row of a model's reply with all ten keys the schema requires. Volume and pallets are texts,
// as the reply normally carries them, and the two null fields show that null is accepted.
Json replyRow(int sourceRow, const char* city, const char* order, const char* volume, const char* pallets)
{
    return Json{{"sourceRow", sourceRow}, {"city", city}, {"orderNumber", order}, {"deliveryText", "d"},
        {"volume", volume}, {"unit", "m3"}, {"unused", nullptr}, {"company", "F"}, {"product", nullptr},
        {"pallets", pallets}};
}

// The reply is checked in stages (rows list, single row, numbering, annotations list, single
// annotation), and each stage has its own failure code. Rows that pass are then grouped into order
// blocks like pasted lines.
TEST(AustrotermSourceRows, ChecksTheModelsReplyBeforeUsingIt)
{
    // The rows arrive as 2, 1, 3, 4. Sorted, row 2 continues order 4001 (1 + 1 = 2.0) and row 4
    // continues order 4002. Taken as they arrive, row 2 would stand before any order and be
    // skipped, leaving 4001 with 1.0.
    const Json rows = Json::array({replyRow(2, "", "", "1", "1"), replyRow(1, "A", "4001", "1", "1"),
        replyRow(3, "B", "4002", "2", "2"), replyRow(4, "", "", "1", "1")});
    // The annotation covers source rows 1 to 4 and so touches both orders. Each gets the trimmed
    // text once, on a new line after its own delivery text, although two of its rows lie in the
    // range.
    Json together{{"rows", rows},
        {"annotations", Json::array({Json{{"text", " Заедно "}, {"firstSourceRow", 1}, {"lastSourceRow", 4}}})}};
    const QList<AustrotermSourceRow> read = readAustrotermModelReply(together);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).volume, 2.0) << "rows taken in sourceRow order";
    EXPECT_EQ(read.at(0).deliveryText, u"d\nЗаедно"_qs);
    EXPECT_EQ(read.at(1).deliveryText, u"d\nЗаедно"_qs);
    // The schema below lists the annotations as required, but the reader also accepts a reply
    // without them.
    EXPECT_EQ(readAustrotermModelReply(Json{{"rows", rows}}).first().deliveryText, u"d"_qs);

    // A number where the reply should hold a text is read as the number's text.
    Json numbers = replyRow(1, "A", "4001", "1", "1");
    numbers["volume"] = 12.5;
    numbers["pallets"] = 6;
    const QList<AustrotermSourceRow> numeric = readAustrotermModelReply(Json{{"rows", Json::array({numbers})}});
    ASSERT_EQ(numeric.size(), 1);
    EXPECT_EQ(numeric.first().volume, 12.5);
    EXPECT_EQ(numeric.first().pallets, 6.0);

    // Pairs the valid rows with a single annotation, so a failure can only come from that
    // annotation.
    const auto annotated = [&](Json annotation) { return Json{{"rows", rows}, {"annotations", Json::array({annotation})}}; };
    struct Case {
        const char* what;
        Json reply;
        const char* failure;
    };
    // The repeated numbering 1, 3, 3 has three rows and no number above 3, so a check of count and
    // range alone would let it through. The annotations are tested against four rows: 5 lies past
    // the end, and 3 to 2 has both ends in range but in the wrong order.
    const QList<Case> cases{
        {"no rows", Json{{"rows", Json::array()}}, "invalid-email-rows"},
        {"not an object", Json::array(), "invalid-email-rows"},
        {"a row that is no object", Json{{"rows", Json::array({1})}}, "invalid-email-row"},
        {"repeated sourceRow",
            Json{{"rows", Json::array({replyRow(1, "A", "4001", "1", "1"), replyRow(3, "", "", "1", "1"),
                              replyRow(3, "", "", "1", "1")})}},
            "invalid-email-row-order"},
        {"annotations not a list", Json{{"rows", rows}, {"annotations", "x"}}, "invalid-email-annotations"},
        {"annotation past the rows", annotated(Json{{"text", "x"}, {"firstSourceRow", 1}, {"lastSourceRow", 5}}),
            "invalid-email-annotation"},
        {"blank annotation", annotated(Json{{"text", "  "}, {"firstSourceRow", 1}, {"lastSourceRow", 1}}),
            "invalid-email-annotation"},
        {"reversed annotation", annotated(Json{{"text", "x"}, {"firstSourceRow", 3}, {"lastSourceRow", 2}}),
            "invalid-email-annotation"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tariffFailureOf([&] { readAustrotermModelReply(c.reply); }), QString::fromLatin1(c.failure)) << c.what;

    const Json schema = austrotermReplySchema();
    EXPECT_EQ(schema.at("required"), Json::array({"rows", "annotations"}));
    // Ties the schema to the reader's fields: adding a field to the rows means changing this count
    // and replyRow together.
    EXPECT_EQ(schema.at("properties").at("rows").at("items").at("required").size(), 10u);
    EXPECT_EQ(schema.at("properties").begin().key(), "annotations");
}

// Pasted tables are read either by header or, without one, by a fixed order of columns; model
// replies are sorted and renumbered. The same row type comes out in each case, so the later
// grouping does not need to know the source.
TEST(BaumitSourceRows, ReadsPastedTablesAndModelReplies)
{
    // The quoted group contains the separator and must stay one cell, the blank line is skipped,
    // and the word NULL and a lone dash are read as empty. The two dates are written differently
    // but both mean 3 February 2025.
    const QList<BaumitSourceRow> named = parseBaumitPastedTable(
        u"Дата;Транспортна група;Клиент;Завод;Град\n2025-2-3;\"G;1\";Строй;ЯМБОЛ;Варна\n\n3.2.2025;\"a\"\"b\";NULL;-;Русе\n"_qs);
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named.at(0).transportGroup, u"G;1"_qs);
    EXPECT_EQ(named.at(0).plantValue(), BaumitPlant::yambol);
    // The blank line between the rows is not counted, so the second row has index 1.
    EXPECT_EQ(named.at(1).index, 1);
    EXPECT_EQ(named.at(1).transportGroup, u"a\"b"_qs);
    EXPECT_EQ(named.at(1).client, QString());
    EXPECT_EQ(named.at(1).plant, QString());
    EXPECT_EQ(named.at(0).loadingDateValue(), named.at(1).loadingDateValue());
    // Case, hyphen and space make no difference to the header match, so both spellings lead to the
    // same field.
    EXPECT_EQ(baumitColumnForHeader(u"LOADING-DATE"_qs), u"loadingDate"_qs);
    EXPECT_EQ(baumitColumnForHeader(u"Loading date"_qs), u"loadingDate"_qs);

    // Thirteen cells without a header are read by position. The slashed date is taken day first:
    // 3/2/2025 is 3 February, as the group key below shows.
    const QList<BaumitSourceRow> fixed
        = parseBaumitPastedTable(u"1\t3/2/2025\tv\tt\tG7\tc\tКлиент\tЕЛИН ПЕЛИН\tСофия\tcomment\tCB1\tИван\t0888"_qs);
    ASSERT_EQ(fixed.size(), 1);
    EXPECT_EQ(fixed.first().transportGroup, u"G7"_qs);
    EXPECT_EQ(fixed.first().city, u"София"_qs);
    EXPECT_EQ(fixed.first().driverPhone, u"0888"_qs);
    // The key joins the ISO date, the plant's code and the transport group. Rows that agree in all
    // three end up in one order, so a change in the date or plant spelling alone does not split
    // it.
    EXPECT_EQ(fixed.first().groupKey(), u"2025-02-03|elinPelin|G7"_qs);

    struct Case {
        const char* what;
        QString text;
        const char* failure;
    };
    // A header that lacks a needed column is reported before the missing data: the second case has
    // no data rows either, yet fails for its columns. Eight cells without a header are refused
    // because their meaning cannot be told from their position.
    const QList<Case> cases{
        {"eight cells without a header", u"1\t2\t3\t4\t5\t6\t7\t8"_qs, "unknown-column-order"},
        {"header without a city", u"Дата;Транспортна група;Клиент;Завод\n"_qs, "missing-columns"},
        {"header only", u"Дата;Транспортна група;Клиент;Завод;Град\n"_qs, "empty-table"},
        {"blank", u"\n \n"_qs, "invalid-table"},
        {"open quote", u"a,\"b"_qs, "unclosed-quote"},
        {"too long", QString(1'000'001, u'a'), "table-too-large"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tariffFailureOf([&] { parseBaumitPastedTable(c.text); }), QString::fromLatin1(c.failure)) << c.what;

    // Writes the source number into the day of the loading date, so the order of the rows can be
    // seen after reading. It works for one-digit numbers only. Fields left out of a row are not a
    // reason for refusal at this stage.
    const auto reply = [](std::initializer_list<int> order) {
        Json rows = Json::array();
        for (int n : order)
            rows.push_back(Json{{"sourceRow", n}, {"loadingDate", "2025-01-0" + std::to_string(n)}, {"city", nullptr}});
        return Json{{"rows", rows}};
    };
    const QList<BaumitSourceRow> modelRows = readBaumitRowsFromModelReply(reply({2, 1, 3}));
    ASSERT_EQ(modelRows.size(), 3);
    EXPECT_EQ(modelRows.at(0).loadingDate, u"2025-01-01"_qs);
    // Indexes are given anew from 0 after sorting, so source row 3 becomes index 2.
    EXPECT_EQ(modelRows.at(2).index, 2);
    // Three rows numbered 1, 1, 2 stay within the range 1 to 3, so only a check for repeats
    // catches them.
    EXPECT_EQ(tariffFailureOf([&] { readBaumitRowsFromModelReply(reply({1, 1, 2})); }), u"invalid-ocr-source-order"_qs);
    EXPECT_EQ(tariffFailureOf([&] { readBaumitRowsFromModelReply(Json{{"rows", Json::array({"x"})}}); }),
        u"invalid-ocr-row"_qs);
    EXPECT_EQ(tariffFailureOf([&] { readBaumitRowsFromModelReply(Json::object()); }), u"invalid-ocr-rows"_qs);
    EXPECT_EQ(baumitRowsResponseSchema().at("properties").at("rows").at("items").at("required").size(), 9u);
}

// A row that passes all field checks unless an argument spoils it. Date and default plant are
// fixed, so in most tests the transport group alone decides which rows share an order.
BaumitSourceRow baumitRow(int index, const char* group, const char* plate = "", const char* city = "Варна",
    const char* plant = "ЯМБОЛ")
{
    BaumitSourceRow row;
    row.index = index;
    row.loadingDate = u"2025-03-04"_qs;
    row.transportGroup = QString::fromUtf8(group);
    row.client = u"Строй ООД"_qs;
    row.plant = QString::fromUtf8(plant);
    row.city = QString::fromUtf8(city);
    row.truckPlate = QString::fromUtf8(plate);
    return row;
}

// Each case changes a fresh clean row and lists exactly the fields that must be reported, in that
// order. An unexpected extra problem fails the case just as a missing one does.
TEST(BaumitSourceRows, ChecksEachFieldOfARow)
{
    struct Case {
        const char* what;
        std::function<void(BaumitSourceRow&)> change;
        QList<BaumitSourceField> problems;
    };
    // The refused years lie just outside 2000 to 2100, and 31.02 shows that the calendar is
    // checked and not only the digits. A plant must match as a whole: a number after its name
    // makes it unreadable. A client made only of signs counts as missing, like the blank city.
    const QList<Case> cases{
        {"clean", [](BaumitSourceRow&) {}, {}},
        {"31.02 refused", [](BaumitSourceRow& r) { r.loadingDate = u"31.02.2025"_qs; }, {BaumitSourceField::loadingDate}},
        {"1999 refused", [](BaumitSourceRow& r) { r.loadingDate = u"1999-12-31"_qs; }, {BaumitSourceField::loadingDate}},
        {"2101 refused", [](BaumitSourceRow& r) { r.loadingDate = u"2101-01-01"_qs; }, {BaumitSourceField::loadingDate}},
        {"80 characters pass", [](BaumitSourceRow& r) { r.transportGroup = QString(80, u'g'); }, {}},
        {"81 do not", [](BaumitSourceRow& r) { r.transportGroup = QString(81, u'g'); }, {BaumitSourceField::transportGroup}},
        {"a plant with a number", [](BaumitSourceRow& r) { r.plant = u"ЯМБОЛ 2"_qs; }, {BaumitSourceField::plant}},
        {"client of signs only, no city", [](BaumitSourceRow& r) { r.client = u"--"_qs; r.city = u" "_qs; },
            {BaumitSourceField::client, BaumitSourceField::city}},
    };
    for (const Case& c : cases) {
        // Built inside the loop, because the change is made in place and would otherwise carry
        // over into the next case.
        BaumitSourceRow row = baumitRow(4, "G1");
        c.change(row);
        EXPECT_EQ(row.problems(), c.problems) << c.what;
    }
    // When the plant does not read, the key falls back to the row's own index. Rows with different
    // indexes then get different keys, so unreadable rows are not gathered into one order.
    BaumitSourceRow noPlant = baumitRow(4, "G1");
    noPlant.plant = u"?"_qs;
    EXPECT_EQ(noPlant.groupKey(), u"invalid:4"_qs);
}

TEST(BaumitImportOrders, GroupsMergesPricesAndChecksOrders)
{
    // The middle row has no plate. A blank does not contradict the others, so the order takes the
    // one plate given and its rows do not count as different.
    const QList<ImportedBaumitOrder> same = groupBaumitRowsIntoOrders(
        {baumitRow(0, "A", "CB1234AB"), baumitRow(1, "A"), baumitRow(2, "A", "CB1234AB")});
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same.first().truckPlate, u"CB1234AB"_qs);
    EXPECT_FALSE(same.first().rowsDiffer);
    EXPECT_TRUE(same.first().isReady());
    EXPECT_EQ(same.first().goodsDescription(), u"тр. ед. A"_qs);

    // Here two rows of group A name different plates. No plate is chosen, the order is marked as
    // differing, and it is not ready until the user confirms the vehicle. Orders appear in the
    // order of their first rows, so A stands before B even though its second row comes last.
    QList<ImportedBaumitOrder> orders = groupBaumitRowsIntoOrders(
        {baumitRow(0, "A", "CB1234AB"), baumitRow(1, "B"), baumitRow(2, "A", "CB9999AB")});
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders.at(0).sourceRows.size(), 2);
    // Rows keep their table index inside the order, which is how later edits find them.
    EXPECT_EQ(orders.at(0).sourceRows.at(1).index, 2);
    EXPECT_EQ(orders.at(0).truckPlate, QString());
    EXPECT_TRUE(orders.at(0).rowsDiffer);
    EXPECT_FALSE(orders.at(0).isReady());
    orders[0].vehicleConfirmed = true;
    EXPECT_TRUE(orders.at(0).isReady());
    EXPECT_NE(orders.at(0).key, orders.at(1).key);

    // The price: 200.00 EUR and 17.90 EUR for each of two extra stops, in exact cents.
    ImportedBaumitOrder priced = groupBaumitRowsIntoOrders({baumitRow(0, "C"), baumitRow(1, "C"), baumitRow(2, "C")}).first();
    // The third amount of the price, 20000 cents, is the base, and the two extra stops add 3580
    // cents: 20000 + 3580 = 23580. The text field is filled with the same amount.
    applyBaumitQuote(priced, BaumitDestinationQuote{BaumitQuoteStatus::matched,
        BaumitDestinationPrice{u"Варна"_qs, 18000, 2000, 20000}, 2 * BaumitDestinationMatcher::kExtraStopCents});
    EXPECT_EQ(priced.baumitPriceCents, 23580);
    EXPECT_EQ(priced.baumitPriceText, u"235.80"_qs);
    // A quote without a rate must clear both the amount and its text, or the earlier price would
    // stay on an order that no longer has one.
    applyBaumitQuote(priced, BaumitDestinationQuote{BaumitQuoteStatus::missingRate,
        BaumitDestinationPrice{u"Варна"_qs, std::nullopt, 2000, std::nullopt}, 0});
    EXPECT_FALSE(priced.baumitPriceCents);
    EXPECT_EQ(priced.baumitPriceText, QString());

    // Carrier and amounts.
    ImportedBaumitOrder checked = same.first();
    // Text without a carrier id means that the name was typed but no carrier was picked, so the
    // order waits until the id is set.
    checked.carrierText = u"Транс"_qs;
    EXPECT_FALSE(checked.isReady());
    checked.carrierId = u"c1"_qs;
    EXPECT_TRUE(checked.isReady());
    // Only the text is set, which shows that readiness reads what is in the field and not just the
    // stored cents.
    checked.carrierPriceText = u"-5"_qs;
    EXPECT_FALSE(checked.isReady());
    checked.forwarder = false;
    EXPECT_TRUE(checked.isReady()) << "own transport has no carrier amount";
    // A blank field is a valid way to give no amount, while text that cannot be read as an amount
    // is not.
    EXPECT_TRUE(isValidOptionalAmount(u" "_qs, std::nullopt));
    EXPECT_FALSE(isValidOptionalAmount(u"x"_qs, std::nullopt));

    // A row moved into group A joins its order, which keeps what the user entered; the plate follows
    // the rows unless the user changed it.
    QList<ImportedBaumitOrder> previous = groupBaumitRowsIntoOrders({baumitRow(0, "A", "CB1"), baumitRow(1, "B", "CB2")});
    previous[0].carrierPriceCents = 15000;
    previous[0].carrierPriceText = u"150.00"_qs;
    previous[0].carrierId = u"carrier"_qs;
    // This order loses its only row in the regrouping below and disappears, together with its
    // typed plate.
    previous[1].truckPlate = u"TYPED"_qs;
    const QString keyOfA = previous.at(0).key;
    QList<BaumitSourceRow> edited{baumitRow(0, "A", "CB1"), baumitRow(1, "A", "CB1")};
    // The third argument names the key of the group the edited row now belongs to. That group
    // already has an order, so its key, carrier and price are kept and the row is added.
    const QList<ImportedBaumitOrder> regrouped = regroupBaumitOrders(previous, edited, {edited.at(1).groupKey()}, nullptr);
    ASSERT_EQ(regrouped.size(), 1);
    EXPECT_EQ(regrouped.first().key, keyOfA);
    EXPECT_EQ(regrouped.first().carrierPriceCents, 15000);
    EXPECT_EQ(regrouped.first().sourceRows.size(), 2);
    // The revision goes up by one when the order's rows change, so a result worked out for the
    // earlier rows can be told apart.
    EXPECT_EQ(regrouped.first().revision, previous.at(0).revision + 1);

    // The plate counts as the user's when it differs from the one the rows give. "TYPED" is not
    // CB1, so it survives the change to CB7; in the next check the plate still equals the rows'
    // own and follows them.
    QList<ImportedBaumitOrder> typed = groupBaumitRowsIntoOrders({baumitRow(0, "A", "CB1")});
    typed[0].truckPlate = u"TYPED"_qs;
    EXPECT_EQ(regroupBaumitOrders(typed, {baumitRow(0, "A", "CB7")}, {}, nullptr).first().truckPlate, u"TYPED"_qs);
    EXPECT_EQ(regroupBaumitOrders(groupBaumitRowsIntoOrders({baumitRow(0, "A", "CB1")}), {baumitRow(0, "A", "CB7")}, {},
                  nullptr)
                  .first()
                  .truckPlate,
        u"CB7"_qs);

    // A submitted order stays as it was, in front.
    QList<ImportedBaumitOrder> locked = groupBaumitRowsIntoOrders({baumitRow(0, "B"), baumitRow(1, "A")});
    locked[1].submitted = true;
    const QList<ImportedBaumitOrder> kept
        = regroupBaumitOrders(locked, {baumitRow(0, "B"), baumitRow(1, "B")}, {}, nullptr);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).key, locked.at(1).key);
    EXPECT_EQ(kept.at(0).transportGroup(), u"A"_qs);
    EXPECT_EQ(kept.at(1).sourceRows.size(), 1);
}

TEST(BaumitImportOrders, MovesStopsReplacesRowsAndDropsTheCarrierOfOwnTransport)
{
    // Typed amounts: comma or point, negative ones read so that the field can refuse them.
    const std::pair<const char*, std::optional<qint64>> amounts[]{{"12,50", 1250}, {" 300 ", 30000}, {"-1", -100},
        {"0", 0}, {"", std::nullopt}, {"1.2.3", std::nullopt}, {"abc", std::nullopt}};
    // "12,50" gives 1250 cents and " 300 " gives 30000. An empty text gives no amount, which
    // differs from "0", a real amount of zero; two decimal points make the text unreadable.
    for (const auto& [text, cents] : amounts)
        EXPECT_EQ(baumitAmountCents(QString::fromUtf8(text)), cents) << text;

    // Group A holds rows 0 and 2 with row 1 of group B between them, so its two stops are not
    // neighbours in the table.
    QList<BaumitSourceRow> rows{baumitRow(0, "A", "", "Русе"), baumitRow(1, "B"), baumitRow(2, "A", "", "Варна")};
    QList<ImportedBaumitOrder> orders = groupBaumitRowsIntoOrders(rows);
    ASSERT_EQ(orders.size(), 2);
    // The arguments after the lists are the order's position, the stop's position within it, and
    // the step, -1 for up and 1 for down.
    EXPECT_FALSE(moveBaumitStop(rows, orders, 0, 0, -1, nullptr)) << "the first stop cannot go up";
    EXPECT_FALSE(moveBaumitStop(rows, orders, 0, 1, 1, nullptr)) << "the last stop cannot go down";
    // The rows at table positions 0 and 2 change places, giving 2, 1, 0, while the row of group B
    // stays in the middle. Swapping only inside the order would be undone by the next grouping,
    // which follows the table.
    ASSERT_TRUE(moveBaumitStop(rows, orders, 0, 1, -1, nullptr));
    EXPECT_EQ(orders.first().sourceRows.first().index, 2);
    EXPECT_EQ(rows.first().index, 2) << "the table's rows swap too, so a regrouping keeps the order";
    EXPECT_EQ(rows.at(1).index, 1);
    EXPECT_EQ(rows.at(2).index, 0);

    // A corrected row joins the group it names now; the user's entries stay with the order.
    orders.first().carrierText = u"typed"_qs;
    // The row is found by its index 1, not by its position. It was the only row of group B, so
    // that order disappears and group A now has three rows.
    replaceBaumitSourceRow(rows, orders, baumitRow(1, "A", "", "Шумен"), nullptr);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders.first().sourceRows.size(), 3);
    EXPECT_EQ(orders.first().carrierText, u"typed"_qs);

    // A reference into the list: it is good only while nothing adds, removes or regroups orders.
    // The last call below is refused before it changes anything.
    ImportedBaumitOrder& order = orders.first();
    order.carrierId = u"c1"_qs;
    order.carrierName = u"Carrier"_qs;
    order.carrierPriceText = u"150"_qs;
    order.carrierPriceCents = 15000;
    order.baumitPriceCents = 20000;
    // Switching to own transport clears the carrier's id, name, text and price, since they would
    // otherwise be saved with an order that has no carrier. The price charged for the transport
    // itself stays.
    setForwarderMode(order, false);
    EXPECT_FALSE(order.carrierId);
    EXPECT_FALSE(order.carrierName);
    EXPECT_TRUE(order.carrierText.isEmpty());
    EXPECT_FALSE(order.carrierPriceCents);
    EXPECT_EQ(order.baumitPriceCents, 20000);
    setForwarderMode(order, true);
    EXPECT_FALSE(order.carrierPriceCents) << "nothing comes back";

    order.submitted = true;
    EXPECT_FALSE(moveBaumitStop(rows, orders, 0, 1, -1, nullptr)) << "a submitted order keeps its stops";
}

// A saved work order is a duplicate when loading date, plant and transport group agree with the
// order. Plant and group may be stored as fields or have to be read from the address and the goods
// text.
TEST(BaumitImportOrders, FindsDuplicatesButNeverTheOrdersOwnEarlierSave)
{
    QList<ImportedBaumitOrder> orders
        = groupBaumitRowsIntoOrders({baumitRow(0, "0457"), baumitRow(1, "B", "", "Русе", "ЕЛИН ПЕЛИН")});
    // The first candidate has neither plant nor group stored: the plant comes from the town in its
    // address and the group from its goods text. The second agrees in everything but carries the
    // order's own key, so it is an earlier save of that order. The third takes its plant from the
    // address alone, and the fourth is a day late.
    const QList<BaumitImportCandidate> candidates{
        {u"t1"_qs, u"2025-0001"_qs, u"other"_qs, u"2025-03-04"_qs, std::nullopt, u"Завод, гр. Ямбол"_qs, std::nullopt,
            {u"Мазилка тр. ед. 0457"_qs}},
        {u"t2"_qs, u"2025-0002"_qs, orders.at(0).key, u"2025-03-04"_qs, u"yambol"_qs, QString(), u"0457"_qs, {}},
        {u"t3"_qs, u"2025-0003"_qs, QString(), u"2025-03-04"_qs, std::nullopt, u"Елин Пелин, Промишлена"_qs, u"B"_qs, {}},
        {u"t4"_qs, u"2025-0004"_qs, QString(), u"2025-03-05"_qs, u"yambol"_qs, QString(), u"0457"_qs, {}},
    };
    assignBaumitDuplicates(orders, candidates);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(orders.at(0).duplicates, (QList<ImportDuplicateCandidate>{{u"t1"_qs, u"2025-0001"_qs}}));
    EXPECT_EQ(orders.at(1).duplicates, (QList<ImportDuplicateCandidate>{{u"t3"_qs, u"2025-0003"_qs}}));
}


// Builds the save values of one order first with forwarding, then as own transport, then with
// inputs that must be refused. The same order and inputs are changed step by step, so each block
// depends on what the earlier ones left.
TEST(BaumitWorkOrderPayload, BuildsStopsGoodsPartiesAndPricingOfAnOrder)
{
    // The comment has spaces around it on purpose, to show further down that it is trimmed before
    // it reaches the stop.
    const auto site = [](const char* text, double lat) {
        Address address;
        address.companyId = u"tenant"_qs;
        address.address = QString::fromUtf8(text);
        address.lat = lat;
        address.lng = 26.5;
        address.placeId = u"place-site"_qs;
        address.lastUsedComment = u" Рампа 2 "_qs;
        return address;
    };
    BaumitPayloadInputs inputs;
    // The company of the tariffs, of the configuration and of the loading site must agree; the end
    // of the test changes only the site's and expects a refusal.
    inputs.tariffCompanyId = u"tenant"_qs;
    inputs.configCompanyId = u"tenant"_qs;
    inputs.baumitCustomerId = u"baumit"_qs;
    inputs.baumitCustomerName = u"Баумит България"_qs;
    inputs.elinPelinSite = site("Елин Пелин", 42.66);
    inputs.yambolSite = site("Ямбол", 42.48);
    AddressResolution varna;
    varna.status = SafeAddressResolutionStatus::resolved;
    varna.lat = 43.2;
    varna.lng = 27.9;
    varna.placeId = u"place-varna"_qs;
    AddressResolution abroad = varna;
    abroad.countryCode = u"RO"_qs;
    // Resolved addresses are looked up by the city followed by the country, so these keys must
    // match what the builder composes from the row.
    inputs.resolvedCities.insert(u"Варна, България"_qs, varna);
    inputs.resolvedCities.insert(u"Русе, България"_qs, abroad);
    inputs.baumitContact = BaumitPartyContact{u"contact"_qs, u"Мария"_qs, u"0888"_qs, std::nullopt};

    BaumitSourceRow first = baumitRow(3, "0457", "CB1234AB", "Варна");
    // The last day of the month is chosen so that the step from the loading time to the unloading
    // time crosses into the next month.
    first.loadingDate = u"31.01.2026"_qs;
    BaumitSourceRow second = baumitRow(4, "0457", "CB1234AB", "Русе");
    second.loadingDate = first.loadingDate;
    ImportedBaumitOrder order(QList<BaumitSourceRow>{first, second});
    order.baumitPriceCents = 23580;
    order.baumitPriceText = u"235.80"_qs;
    order.carrierPriceCents = 20000;
    order.carrierPriceText = u"200.00"_qs;
    order.carrierId = u"carrier"_qs;
    order.carrierName = u"Превоз ООД"_qs;
    order.carrierText = u"Превоз ООД"_qs;
    // With the comments marked as loaded, the order's own empty loading comment counts as the
    // user's decision and the site's comment is not used.
    order.commentsLoaded = true;
    order.additionalComments = u"<p>&nbsp;</p>"_qs;
    order.pickedTrailerId = u"trailer-1"_qs;
    order.pickedDriverId = u"worker-1"_qs;

    const PreparedBaumitPayload forwarded = buildBaumitWorkOrderPayload(order, inputs);
    EXPECT_EQ(forwarded.unresolvedCities, 1) << "a city resolved in another country is not usable";
    const TripSaveValues& values = forwarded.values;
    // One loading stop and one unloading stop: the city resolved abroad is left out of the stops
    // but appears below as a form row marked for review.
    ASSERT_EQ(values.stops.size(), 2);
    EXPECT_EQ(values.stops.at(0).dateTime, Instant::parseIso(u"2026-01-31T15:00:00"_qs));
    // Nine hours after the loading at 15:00, which is midnight at the start of 1 February.
    EXPECT_EQ(values.stops.at(1).dateTime, Instant::parseIso(u"2026-02-01T00:00:00"_qs));
    EXPECT_EQ(values.stops.at(0).address, u"Ямбол"_qs);
    EXPECT_EQ(values.stops.at(0).comment, std::nullopt) << "the loaded comment replaces the site's";
    EXPECT_EQ(values.stops.at(1).driverDocumentRequirement, DriverDocumentRequirement::pod);
    ASSERT_TRUE(values.activityFormRows);
    // The loading and both unloadings, including the unresolved one, so the user still sees the
    // place that has no stop.
    ASSERT_EQ(values.activityFormRows->size(), 3);
    EXPECT_EQ(values.activityFormRows->at(2).at("address_resolution_state"), "reviewRequired");
    EXPECT_EQ(values.activityFormRows->at(2).at("address_resolution_issue"), "address-not-validated");
    ASSERT_TRUE(values.goods);
    EXPECT_EQ(values.goods->first().id, order.key);
    EXPECT_EQ(values.goods->first().additionalInfo, u"тр. ед. 0457"_qs);
    EXPECT_EQ(values.trailerId, u"trailer-1"_qs);
    EXPECT_EQ(values.driverId, u"worker-1"_qs);
    // Worked out in cents: 23580 - 20000 = 3580, and only then turned into 35.80. Subtracting the
    // two prices as doubles leaves a rounding remainder, which the check two lines below makes
    // visible in the written text.
    EXPECT_EQ(values.forwarderProfit, 35.80);
    EXPECT_EQ(Json(*values.forwarderProfit).dump(), "35.8") << "written without the artefact of a double difference";
    EXPECT_NE(Json(235.80 - 200.00).dump(), "35.8");
    // With forwarding, the shipper stands as the supplier and the carrier as the customer. The
    // payment term is then the client's, and the plain one stays unset.
    EXPECT_EQ(values.supplierId, u"baumit"_qs);
    EXPECT_EQ(values.supplierContractorName, u"Мария"_qs);
    EXPECT_EQ(values.customerId, u"carrier"_qs);
    EXPECT_FALSE(values.paymentTermDays);
    EXPECT_EQ(values.clientPaymentTermDays, 30);
    ASSERT_TRUE(values.pricingConfiguration);
    EXPECT_EQ(values.pricingConfiguration->profit, 35.80);
    EXPECT_FALSE(values.additionalComments) << "a comment of markup only";
    // Building twice gives the same stop id, so a repeated save can refer to the same stops.
    EXPECT_EQ(buildBaumitWorkOrderPayload(order, inputs).values.stops.at(1).stopId, values.stops.at(1).stopId);

    // As own transport the shipper becomes the customer, the supplier and the client price fall
    // away, and the 30 days move to the plain payment term. With the comments not loaded, the
    // site's last comment is used again.
    order.forwarder = false;
    order.commentsLoaded = false;
    const TripSaveValues own = buildBaumitWorkOrderPayload(order, inputs).values;
    EXPECT_EQ(own.customerId, u"baumit"_qs);
    EXPECT_EQ(own.paymentTermDays, 30);
    EXPECT_FALSE(own.supplierId);
    EXPECT_FALSE(own.clientPrice);
    EXPECT_EQ(own.contractorId, u"contact"_qs);
    EXPECT_EQ(own.stops.at(0).comment, u"Рампа 2"_qs);
    EXPECT_EQ(own.pricingConfiguration->clientPrice, 0);

    order.forwarder = true;
    order.carrierPriceCents.reset();
    order.carrierPriceText.clear();
    EXPECT_FALSE(buildBaumitWorkOrderPayload(order, inputs).values.pricingConfiguration)
        << "forwarding without a carrier price";

    inputs.yambolSite.companyId = u"other"_qs;
    EXPECT_EQ(tariffFailureOf([&] { buildBaumitWorkOrderPayload(order, inputs); }), u"invalid-baumit-configuration"_qs);
    // The site still belongs to another company here, yet the failure names the draft: the order
    // is checked before the configuration.
    order.carrierText = u"typed"_qs;
    order.carrierId.reset();
    EXPECT_EQ(tariffFailureOf([&] { buildBaumitWorkOrderPayload(order, inputs); }), u"invalid-baumit-draft"_qs);
}


// A valid row by default, with 10 m³ on 5 pallets and no street. Passing std::nullopt for an
// amount stands for a cell that could not be read.
AustrotermSourceRow austrotermRow(int index, const char* number, const char* city = "Варна", const char* street = "",
    std::optional<double> volume = 10, std::optional<double> pallets = 5)
{
    AustrotermSourceRow row;
    row.index = index;
    row.orderNumber = QString::fromUtf8(number);
    row.city = QString::fromUtf8(city);
    row.street = QString::fromUtf8(street);
    row.company = u"Строй ООД"_qs;
    row.volume = volume;
    row.pallets = pallets;
    return row;
}

TEST(AustrotermImportOrders, GroupsChecksDatesPricesAndCombinesOrders)
{
    // Leading zeros do not count, so the first two rows share an order. Rows without a number are
    // not put together, since nothing shows that they belong to one order: 1 + 1 + 2 = 4 orders.
    const QList<ImportedAustrotermOrder> orders
        = groupSourceRowsIntoOrders({austrotermRow(0, "0071"), austrotermRow(1, "71"), austrotermRow(2, "72"),
            austrotermRow(3, ""), austrotermRow(4, "")});
    ASSERT_EQ(orders.size(), 4);
    EXPECT_EQ(orders.at(0).rows.size(), 2);
    EXPECT_EQ(orderNumbersOf(orders.at(0)), QStringList{u"71"_qs});
    EXPECT_FALSE(isAustrotermSourceRowValid(orders.at(2).rows.first())) << "no order number";

    struct RowCase {
        const char* what;
        AustrotermSourceRow row;
        bool valid;
    };
    AustrotermSourceRow withIssue = austrotermRow(0, "1");
    withIssue.issues = {u"total-mismatch"_qs};
    // Volume must be present and above zero. Pallets must be whole, but zero is allowed for goods
    // that travel without them, and a row with any issue from the import is not valid.
    const QList<RowCase> rows{
        {"clean", austrotermRow(0, "1"), true},
        {"half a pallet", austrotermRow(0, "1", "Варна", "", 10, 12.5), false},
        {"no pallets counted", austrotermRow(0, "1", "Варна", "", 10, 0), true},
        {"no volume", austrotermRow(0, "1", "Варна", "", std::nullopt), false},
        {"zero volume", austrotermRow(0, "1", "Варна", "", 0), false},
        {"an issue", withIssue, false},
    };
    for (const RowCase& c : rows)
        EXPECT_EQ(isAustrotermSourceRowValid(c.row), c.valid) << c.what;

    // Delivery dates: a range takes its first day, the year the loading date's; 31.02 is none.
    AustrotermSourceRow ranged = austrotermRow(0, "1");
    // The hours in the same text must not be taken for a date. With 30 September 2025 as the
    // loading date, "20/21.10" gives 20 October 2025.
    ranged.deliveryText = u"20/21.10 от 8 до 16 ч."_qs;
    EXPECT_EQ(parseDeliveryDateFromText(ranged, QDate(2025, 9, 30)), QDate(2025, 10, 20));
    AustrotermSourceRow impossible = austrotermRow(1, "1");
    impossible.deliveryText = u"31.02"_qs;
    ImportedAustrotermOrder dated(QList<AustrotermSourceRow>{ranged, impossible});
    // Sets the loading date and then each row's delivery date. The first row gets the date from
    // its text; the second names a day that does not exist and falls back to the loading date.
    fillStopDeliveryDates(dated, QDate(2025, 9, 29));
    EXPECT_EQ(dated.loadingDate, QDate(2025, 9, 29));
    EXPECT_EQ(dated.rows.at(0).deliveryDate, QDate(2025, 10, 20));
    EXPECT_EQ(dated.rows.at(1).deliveryDate, QDate(2025, 9, 29));

    // Address stops: the same city, street and day are one stop; rows without a street are not.
    AustrotermSourceRow a = austrotermRow(0, "1", "Варна", "ул. Липа 3");
    AustrotermSourceRow b = austrotermRow(1, "2", "ВАРНА", "ул. Липа, 3");
    a.deliveryDate = b.deliveryDate = QDate(2025, 10, 20);
    EXPECT_EQ(addressGroupsOf(ImportedAustrotermOrder({a, b})).size(), 1);
    EXPECT_EQ(addressGroupsOf(ImportedAustrotermOrder({austrotermRow(0, "1"), austrotermRow(1, "2")})).size(), 2);

    // The tariff: 40 m³ below 70, 80 m³ from 70, two addresses, none for three.
    AustrotermDestination varna;
    varna.name = u"Варна"_qs;
    varna.origin = AustrotermOrigin::sofia;
    // Three prices in cents: one address below 70 m³, one address from 70 m³, and two addresses.
    // The version applies from its date, so the day looked up must not lie before it.
    varna.versions = {AustrotermTariffVersion{QDate(2025, 1, 1), {41250, 60000, 70000}}};
    const AustrotermTariffIndex catalogue = buildAustrotermTariffIndex({varna});
    const QDate day(2025, 10, 1);
    struct TariffCase {
        int addresses;
        std::optional<double> volume;
        AustrotermTariffMatch expected;
    };
    // The middle value of a match is the position of the price used. 69.99 takes the first and
    // exactly 70 the second, so the limit belongs to the upper band. Two addresses need no volume,
    // but a single address without one has no price.
    const QList<TariffCase> tariffs{
        {1, 69.99, {u"Варна"_qs, 0, 41250}},
        {1, 70, {u"Варна"_qs, 1, 60000}},
        {2, std::nullopt, {u"Варна"_qs, 2, 70000}},
        {3, 10, {}},
        {1, std::nullopt, {}},
    };
    for (const TariffCase& c : tariffs)
        EXPECT_EQ(lookupAustrotermTariff(catalogue, c.addresses, u"варна"_qs, day, AustrotermOrigin::sofia, std::nullopt, c.volume),
            c.expected)
            << c.addresses << " addresses";
    // The same city priced from the other factory is no match: the catalogue is searched by
    // factory as well as by name.
    EXPECT_EQ(lookupAustrotermTariff(catalogue, 1, u"Варна"_qs, day, AustrotermOrigin::aytos, std::nullopt, 10).destinationName,
        std::nullopt);

    ImportedAustrotermOrder priced({austrotermRow(0, "5")});
    priced.factory = AustrotermOrigin::sofia;
    priced.loadingDate = day;
    // One address with the row's default 10 m³ falls below 70, so the first price is filled in as
    // both cents and text.
    refreshOrderTariff(catalogue, priced);
    EXPECT_EQ(priced.revenueCents, 41250);
    EXPECT_EQ(priced.revenueText, u"412.50"_qs);
    EXPECT_TRUE(isImportedOrderReady(priced));
    priced.carrierText = u"Превоз"_qs;
    EXPECT_FALSE(isImportedOrderReady(priced)) << "a typed carrier that was not picked";
    priced.carrierText.clear();
    // Marks the price as entered by the user, which keeps the refresh from putting the tariff
    // back.
    priced.manualPrice = true;
    priced.revenueCents = 50000;
    priced.revenueText = u"500,00"_qs;
    refreshOrderTariff(catalogue, priced);
    EXPECT_EQ(priced.revenueCents, 50000) << "a typed revenue stays";
    EXPECT_TRUE(isImportedOrderReady(priced));

    // Combining: one factory and day; the combined order remembers its parts.
    ImportedAustrotermOrder other({austrotermRow(1, "6", "Бургас")});
    other.factory = AustrotermOrigin::sofia;
    other.loadingDate = day;
    // The revenue is left empty instead of adding the parts, because the combined load may fall
    // under another tariff. The parts keep their own prices, so the typed 50000 can still be found
    // in them.
    const ImportedAustrotermOrder combined = combineImportedOrders({priced, other});
    EXPECT_EQ(combined.rows.size(), 2);
    EXPECT_EQ(combined.combinedFrom.size(), 2);
    EXPECT_EQ(combined.combinedFrom.first().revenueCents, 50000);
    EXPECT_FALSE(combined.revenueCents);
    EXPECT_NE(combined.key, priced.key);
    other.loadingDate = day.addDays(1);
    EXPECT_EQ(tariffFailureOf([&] { combineImportedOrders({priced, other}); }), u"incompatible-austroterm-orders"_qs);
    // The day is set back first, so that the saved id is the only reason left for the refusal.
    other.loadingDate = day;
    other.savedId = u"saved"_qs;
    EXPECT_EQ(tariffFailureOf([&] { combineImportedOrders({priced, other}); }), u"incompatible-austroterm-orders"_qs);
}


TEST(AustrotermImportOrders, MovesAndReplacesRowsOfAnEditableOrderOnly)
{
    ImportedAustrotermOrder order({austrotermRow(0, "71"), austrotermRow(1, "71", "Бургас")});
    EXPECT_FALSE(moveAustrotermRow(order, 0, -1));
    EXPECT_FALSE(moveAustrotermRow(order, 1, 1));
    // After this the row with index 1 stands first and the one with index 0 second, so position
    // and index differ in the checks that follow.
    ASSERT_TRUE(moveAustrotermRow(order, 1, -1));
    EXPECT_EQ(order.rows.first().index, 1);

    // A permission to save despite a duplicate was given for the earlier rows. Replacing a row
    // withdraws it, since the new number may match another work order.
    order.allowDuplicate = true;
    AustrotermSourceRow corrected = austrotermRow(0, "072", "Шумен");
    replaceAustrotermRow(order, corrected);
    EXPECT_EQ(order.rows.at(1).city, u"Шумен"_qs) << "in place, by its index";
    EXPECT_FALSE(order.allowDuplicate);
    // The corrected row has a different number and still stays in this order. The numbers are
    // listed without leading zeros, so "072" appears as 72.
    EXPECT_EQ(orderNumbersOf(order), (QStringList{u"71"_qs, u"72"_qs})) << "not regrouped";

    // The space is read as a thousands separator: 1234.5 becomes 123450 cents. A negative text
    // gives no amount here, unlike in baumitAmountCents.
    EXPECT_EQ(austrotermAmountCents(u"1 234,5"_qs), 123450);
    EXPECT_FALSE(austrotermAmountCents(u"-1"_qs));

    order.carrierId = u"c1"_qs;
    order.carrierText = order.carrierName = u"Carrier"_qs;
    order.carrierPriceText = u"100"_qs;
    order.carrierPriceCents = 10000;
    setAustrotermForwarding(order, false);
    EXPECT_FALSE(order.carrierId);
    EXPECT_TRUE(order.carrierText.isEmpty() && order.carrierName.isEmpty() && order.carrierPriceText.isEmpty());
    EXPECT_FALSE(order.carrierPriceCents);

    order.savedId = u"saved"_qs;
    EXPECT_FALSE(moveAustrotermRow(order, 1, -1)) << "a saved order never changes";
    // On a saved order the replacement does nothing and reports nothing, so a caller has to check
    // the saved id if the user should be told.
    replaceAustrotermRow(order, austrotermRow(1, "99"));
    EXPECT_EQ(order.rows.first().orderNumber, u"71"_qs);
}

// Goods are merged by order number and stops by address, so one stop may carry goods of several
// orders and one order may go to several places.
TEST(AustrotermWorkOrderPayload, BuildsGoodsAnOrderNumberStopsAnAddressAndTheParties)
{
    AustrotermSourceRow first = austrotermRow(0, "004711", "Варна", "ул. Липа 3", 10.5, 6);
    first.deliveryText = u"до 12 ч."_qs;
    first.phone = u"0888123456"_qs;
    AustrotermSourceRow second = austrotermRow(1, "4712", "Варна", "ул. Липа 3", 2, 1);
    second.company = u"Друг ЕООД"_qs;
    // Has the same order number as the second row but another destination, and no street, so its
    // address key is only the city and the country.
    AustrotermSourceRow third = austrotermRow(2, "4712", "Тулча", "", 1, 1);
    for (AustrotermSourceRow* row : {&first, &second, &third})
        row->deliveryDate = QDate(2026, 3, 5);
    ImportedAustrotermOrder order({first, second, third});
    order.factory = AustrotermOrigin::sofia;
    order.loadingDate = QDate(2026, 3, 4);
    order.revenueCents = 41250;
    order.revenueText = u"412.50"_qs;
    order.defaultComment = u"<p>Условия</p>"_qs;
    // The outer spaces are trimmed and the inner ones kept. The typed plate and the picked truck
    // are passed on side by side.
    order.truckPlate = u" CB 7000 KT "_qs;
    order.pickedTruckId = u"truck-1"_qs;
    order.pickedTrailerId = u"trailer-1"_qs;

    AustrotermPayloadInputs inputs;
    inputs.customerId = u"austroterm"_qs;
    inputs.customerName = u"Аустротерм"_qs;
    inputs.loadingSite.address = u"Завод Аустротерм, София"_qs;
    inputs.loadingSite.lat = 42.7;
    inputs.loadingSite.lng = 23.3;
    AddressResolution varna;
    varna.status = SafeAddressResolutionStatus::resolved;
    varna.lat = 43.2;
    varna.lng = 27.9;
    AddressResolution tulcea = varna;
    tulcea.countryCode = u"RO"_qs;
    inputs.resolvedAddresses.insert(u"Варна, ул. Липа 3, България"_qs, varna);
    inputs.resolvedAddresses.insert(u"Тулча, България"_qs, tulcea);

    const PreparedAustrotermPayload prepared = buildAustrotermWorkOrderPayload(order, inputs);
    const TripSaveValues& values = prepared.values;
    ASSERT_TRUE(values.goods);
    ASSERT_EQ(values.goods->size(), 2);
    EXPECT_EQ(values.goods->at(0).quantity, 6);
    EXPECT_EQ(values.goods->at(0).additionalInfo, u"004711"_qs);
    // Rows two and three share number 4712, so their volumes add up: 2 + 1 = 3.0. The amount
    // includes the row whose address still waits for review.
    EXPECT_EQ(values.goods->at(1).cbm, 3.0);
    ASSERT_EQ(values.stops.size(), 2) << "the stop in another country waits for review";
    EXPECT_EQ(prepared.unresolvedRows, 1);
    // The first two rows share city, street and day and make one stop, which names both
    // recipients. Its comment joins the delivery text and the phone on separate lines.
    EXPECT_EQ(values.stops.at(1).companyName, u"Строй ООД / Друг ЕООД"_qs);
    EXPECT_EQ(values.stops.at(1).comment, u"до 12 ч.\n0888123456"_qs);
    EXPECT_EQ(values.stops.at(1).assignedGoodsIds, (QList<QString>{values.goods->at(0).id, values.goods->at(1).id}));
    // Here the numbers are joined without leading zeros, while the goods above keep "004711" as it
    // was written.
    EXPECT_EQ(values.supplierOrderNumber, u"4711/4712"_qs);
    EXPECT_EQ(values.supplierId, u"austroterm"_qs);
    EXPECT_FALSE(values.pricingConfiguration) << "forwarding without a carrier price";
    EXPECT_FALSE(values.clientPrice);
    EXPECT_FALSE(values.forwarderProfit);
    EXPECT_EQ(values.additionalComments, order.defaultComment);
    EXPECT_EQ(buildAustrotermWorkOrderPayload(order, inputs).values.stops.at(1).stopId, values.stops.at(1).stopId);
    EXPECT_EQ(values.typedTruckPlate, u"CB 7000 KT"_qs);
    EXPECT_EQ(values.truckId, u"truck-1"_qs);
    EXPECT_EQ(values.trailerId, u"trailer-1"_qs);
    EXPECT_FALSE(values.driverId) << "no fleet driver picked";

    order.forwarding = false;
    const TripSaveValues own = buildAustrotermWorkOrderPayload(order, inputs).values;
    EXPECT_EQ(own.paymentTermDays, 30);
    EXPECT_EQ(own.customerId, u"austroterm"_qs);
    EXPECT_FALSE(own.supplierId);
    EXPECT_FALSE(own.supplierOrderNumber);
    ASSERT_TRUE(own.pricingConfiguration);
    EXPECT_EQ(own.pricingConfiguration->calculatedTotal, 412.5);

    // The stored cents are still 41250, but the text no longer reads as an amount. The build
    // refuses the order instead of saving a price the user does not see in the field.
    order.revenueText = u"abc"_qs;
    EXPECT_EQ(tariffFailureOf([&] { buildAustrotermWorkOrderPayload(order, inputs); }), u"invalid-austroterm-draft"_qs);
}

// The picked driver is passed on only if the work order has a customer, the driver belongs to that
// customer, no fleet driver was picked, and the driver's name still equals the one on the order.
TEST(ImportedCarrierHistory, PassesThePickedCarrierDriverOnlyWhileItStandsForTheWorkOrdersDriver)
{
    Trip saved;
    saved.customerId = u"carrier"_qs;
    CustomerDriver driver;
    driver.id = u"saved-1"_qs;
    driver.customerId = u"carrier"_qs;
    driver.name = u"Иван Петров"_qs;
    CustomerDriver elsewhere = driver;
    elsewhere.customerId = u"other"_qs;
    const struct {
        const char* name;
        std::optional<CustomerDriver> picked;
        std::optional<QString> fleetDriver;
        QString driverName;
        // The first case has spaces around the name and still passes, so names are compared
        // trimmed.
        bool passed;
    } cases[] = {
        {"the carrier's driver under its name", driver, std::nullopt, u" Иван Петров "_qs, true},
        {"none picked", std::nullopt, std::nullopt, u"Иван Петров"_qs, false},
        {"a fleet driver picked as well", driver, u"worker-1"_qs, u"Иван Петров"_qs, false},
        {"another carrier's driver", elsewhere, std::nullopt, u"Иван Петров"_qs, false},
        {"the name changed since", driver, std::nullopt, u"Иван Иванов"_qs, false},
    };
    for (const auto& c : cases) {
        const std::optional<CustomerDriver> passed = carrierDriverToRemember(saved, c.picked, c.fleetDriver, c.driverName);
        EXPECT_EQ(passed.has_value(), c.passed) << c.name;
    }
    // The driver and name would match; only the missing customer on the work order stops it.
    saved.customerId.reset();
    EXPECT_FALSE(carrierDriverToRemember(saved, driver, std::nullopt, driver.name)) << "a work order without a carrier";
}

// Only the first order has picks and the second has none, so nothing contradicts them and the
// combined order takes them over.
TEST(ImportedOrderVehicle, OwnTransportAndCombiningKeepThePicksAsTheyShould)
{
    ImportedAustrotermOrder first({austrotermRow(0, "4711", "Варна", "ул. Липа 3", 10, 6)});
    ImportedAustrotermOrder second({austrotermRow(1, "4712", "Варна", "ул. Дъб 9", 5, 2)});
    for (ImportedAustrotermOrder* order : {&first, &second}) {
        order->factory = AustrotermOrigin::sofia;
        order->loadingDate = QDate(2026, 3, 4);
    }
    first.pickedTruckId = u"truck-1"_qs;
    first.pickedTrailerId = u"trailer-1"_qs;
    first.pickedDriverId = u"worker-1"_qs;
    // An empty driver is enough, because these checks ask only whether one is set.
    first.pickedCarrierDriver = CustomerDriver{};
    const ImportedAustrotermOrder combined = combineImportedOrders({first, second});
    EXPECT_EQ(combined.pickedTruckId, u"truck-1"_qs);
    EXPECT_EQ(combined.pickedTrailerId, u"trailer-1"_qs);
    EXPECT_EQ(combined.pickedDriverId, u"worker-1"_qs);
    EXPECT_TRUE(combined.pickedCarrierDriver);
    // Changes the first order alone; the combined one is already a separate value.
    setAustrotermForwarding(first, false);
    EXPECT_FALSE(first.pickedCarrierDriver) << "own transport has no carrier driver";
    EXPECT_EQ(first.pickedTruckId, u"truck-1"_qs) << "the fleet truck stays";

    // Changing the mode needs no rows, so an order without any will do.
    ImportedBaumitOrder baumit(QList<BaumitSourceRow>{});
    baumit.pickedCarrierDriver = CustomerDriver{};
    setForwarderMode(baumit, false);
    EXPECT_FALSE(baumit.pickedCarrierDriver);
}

// The result is parsed and written out again as a whole document, which is why the expected texts
// gain html and body elements, a table body and closing tags that the input lacks.
TEST(ImportedOrderComments, HtmlKeepsOnlyPlainFormattingWithoutAttributes)
{
    // Links, images and fonts lose their element but keep the text inside, while scripts and
    // styles go together with their content. Attributes are dropped from the elements that stay,
    // and an escaped sign stays escaped.
    const struct {
        const char* html;
        const char* kept;
    } cases[]{
        {"<p class=\"x\" style=\"color:red\">Pay in <b>30</b> days</p>", "<html><body><p>Pay in <b>30</b> days</p></body></html>"},
        {"<a href=\"http://evil.example\">here</a>", "<html><body>here</body></html>"},
        {"<img src=\"file:///etc/passwd\">x", "<html><body>x</body></html>"},
        {"<script>alert(1)</script><style>p{}</style>ok", "<html><body>ok</body></html>"},
        {"<table><tr><td onclick=\"f()\">1 &lt; 2</td></tr></table>",
            "<html><body><table><tbody><tr><td>1 &lt; 2</td></tr></tbody></table></body></html>"},
        {"a<br>b<font color=red>c</font>", "<html><body>a<br>b" "c</body></html>"},
        {"<ul><li><i>one</i><li><u>two</u></ul>", "<html><body><ul><li><i>one</i></li><li><u>two</u></li></ul></body></html>"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(formattingOnlyHtml(QString::fromUtf8(each.html)), QString::fromUtf8(each.kept)) << each.html;
    EXPECT_TRUE(looksLikeHtml(u"Terms <b>apply</b>"_qs));
    // Comparison signs in plain text, or an empty pair of brackets, must not count as markup, or a
    // plain comment would be parsed as HTML and could lose text.
    EXPECT_FALSE(looksLikeHtml(u"1 < 2 and 3 > 2"_qs));
    EXPECT_FALSE(looksLikeHtml(u"<>"_qs));
}

// Each order takes the template as its general comment and the last comment of its own loading
// site. A flag then marks it as filled, so a second call leaves it alone.
TEST(ImportedOrderComments, OrdersWithoutCommentsTakeTheTemplateAndTheirSitesLastComment)
{
    BaumitImportConfig baumit;
    baumit.yambolAddress.lastUsedComment = u"Рампа 2"_qs;
    baumit.elinPelinAddress.lastUsedComment = u"Вход 1"_qs;
    // The plants are the first site, the second site in mixed case, and a word that names neither.
    QList<ImportedBaumitOrder> orders = groupBaumitRowsIntoOrders(
        {baumitRow(0, "A"), baumitRow(1, "B", "", "Варна", "Елин Пелин"), baumitRow(2, "C", "", "Варна", "неясно")});
    ASSERT_EQ(orders.size(), 3);
    orders[1].submitted = true;
    fillBaumitComments(orders, u"<p>Terms</p>"_qs, baumit);
    EXPECT_EQ(orders[0].loadingComment, u"Рампа 2"_qs);
    EXPECT_EQ(orders[0].additionalComments, u"<p>Terms</p>"_qs);
    // Set even when no site comment was found, as for the third order, so the fill is not tried
    // again.
    EXPECT_TRUE(orders[0].commentsLoaded);
    EXPECT_FALSE(orders[1].commentsLoaded) << "a submitted order keeps what it sent";
    EXPECT_FALSE(orders[2].loadingComment) << "the plant does not read";
    EXPECT_TRUE(orders[2].commentsLoaded);
    // Read once: a later template does not replace them.
    fillBaumitComments(orders, std::nullopt, baumit);
    EXPECT_EQ(orders[0].additionalComments, u"<p>Terms</p>"_qs);

    AustrotermImportConfig austroterm;
    austroterm.sofiaAddress.lastUsedComment = u"Склад 4"_qs;
    // Two default orders, of which only the first gets a factory. The second cannot be given a
    // site comment but is still marked as loaded.
    QList<ImportedAustrotermOrder> factories(2);
    factories[0].factory = AustrotermOrigin::sofia;
    fillAustrotermComments(factories, std::nullopt, austroterm);
    EXPECT_EQ(factories[0].loadingComment, u"Склад 4"_qs);
    // Without a template the general comment stays unset, while the site's comment is filled in
    // regardless.
    EXPECT_FALSE(factories[0].defaultComment);
    EXPECT_FALSE(factories[1].loadingComment) << "no factory yet";
    EXPECT_TRUE(factories[1].commentsLoaded);
}

} // namespace
} // namespace quorvane
