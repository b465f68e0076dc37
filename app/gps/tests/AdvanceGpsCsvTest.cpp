// The AdvanceGPS CGI's CSV answers as the server and the application read them: one table of
// answers (those the AdvanceGPS fake gives, a refused login, and the quoting and line ends the CGI
// may send), each with the header and rows both readings give.

#include "gps/format/AdvanceGpsCsv.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs AdvanceGPS answers through readAdvanceGpsCsv, and single lines through
// readAdvanceGpsCsvLine, with both AdvanceGpsQuotes values. In the first test a case states what
// doubledQuoteKept gives; its last two members state what allDropped gives where the two part, and
// stay absent where they agree. The cases share no state, so their order does not matter.
TEST(AdvanceGpsCsv, BothReadingsOfTheSameAnswers)
{
    const struct {
        const char* name;
        QString answer;
        QStringList header;
        QList<QStringList> rows;
        // Where the application's reading differs from the server's; else the same.
        std::optional<QStringList> droppedHeader;
        // Absent here means "the same rows as above", while an optional holding an empty list
        // would mean "no rows"; `{}` in a case gives the absent value.
        std::optional<QList<QStringList>> droppedRows;
    } cases[] = {
        {"the fake's vehicle list, a quoted plate holding a comma",
            u"VEHICLE ID,REG NUMBER,LAT,LON\nV-1,CA1111AA,42.6977,23.3219\nV-2,\"CB 2222, BB\",43.2141,27.9147\n"_s,
            {u"VEHICLE ID"_s, u"REG NUMBER"_s, u"LAT"_s, u"LON"_s},
            {{u"V-1"_s, u"CA1111AA"_s, u"42.6977"_s, u"23.3219"_s}, {u"V-2"_s, u"CB 2222, BB"_s, u"43.2141"_s, u"27.9147"_s}},
            {}, {}},
        {"the fake's list with the server's driver columns, V-2 without a card",
            u"VEHICLE ID,REG NUMBER,DRIVER_CARD,TACHO.CWDT.DR1\nV-1,CA1111AA,BG0000012345678,31:15\nV-2,\"CB 2222, BB\",,\n"_s,
            {u"VEHICLE ID"_s, u"REG NUMBER"_s, u"DRIVER_CARD"_s, u"TACHO.CWDT.DR1"_s},
            {{u"V-1"_s, u"CA1111AA"_s, u"BG0000012345678"_s, u"31:15"_s}, {u"V-2"_s, u"CB 2222, BB"_s, u""_s, u""_s}},
            {}, {}},
        {"a refused login: one line of text", u"Invalid username or password"_s,
            {u"Invalid username or password"_s}, {}, {}, {}},
        {"a header alone", u"VEHICLE ID,REG NUMBER\n"_s, {u"VEHICLE ID"_s, u"REG NUMBER"_s}, {}, {}, {}},
        {"Windows line ends, blank lines and blanks around cells", u"VEHICLE ID , LAT\r\n V-1 , 42.1 \r\n\r\n\n  \nV-2,43\r\n"_s,
            {u"VEHICLE ID"_s, u"LAT"_s}, {{u"V-1"_s, u"42.1"_s}, {u"V-2"_s, u"43"_s}}, {}, {}},
        {"a row shorter than the header", u"VEHICLE ID,REG NUMBER,LAT\nV-3\n"_s,
            {u"VEHICLE ID"_s, u"REG NUMBER"_s, u"LAT"_s}, {{u"V-3"_s}}, {}, {}},
        {"a doubled quote inside quotes", u"\"VEHICLE ID\",\"DRIVER\"\nV-1,\"Ivan \"\"Vanko\"\" Petrov\"\n"_s,
            {u"VEHICLE ID"_s, u"DRIVER"_s}, {{u"V-1"_s, u"Ivan \"Vanko\" Petrov"_s}}, std::nullopt,
            QList<QStringList>{{u"V-1"_s, u"Ivan Vanko Petrov"_s}}},
        {"a quoted header name holding a comma", u"\"A,B\",C\n1,2\n"_s, {u"A,B"_s, u"C"_s}, {{u"1"_s, u"2"_s}},
            QStringList{u"A"_s, u"B"_s, u"C"_s}, {}},
        {"an unbalanced quote runs to the end of the line", u"VEHICLE ID,REG NUMBER\nV-4,\"open, rest\n"_s,
            {u"VEHICLE ID"_s, u"REG NUMBER"_s}, {{u"V-4"_s, u"open, rest"_s}}, {}, {}},
    };
    for (const auto& c : cases) {
        const AdvanceGpsCsv kept = readAdvanceGpsCsv(c.answer, AdvanceGpsQuotes::doubledQuoteKept);
        EXPECT_EQ(kept.header, c.header) << c.name;
        // A cell count is not forced to match the header: V-3 under three names gives a row of one
        // cell, so code that looks up a column has to check the row's length.
        EXPECT_EQ(kept.rows, c.rows) << c.name;
        const AdvanceGpsCsv dropped = readAdvanceGpsCsv(c.answer, AdvanceGpsQuotes::allDropped);
        // With allDropped the header is cut at commas even inside quotes, so "A,B",C gives three
        // names over rows of two cells. Data rows still respect quotes: the plate "CB 2222, BB"
        // stays one cell in both readings.
        EXPECT_EQ(dropped.header, c.droppedHeader.value_or(c.header)) << c.name;
        EXPECT_EQ(dropped.rows, c.droppedRows.value_or(c.rows)) << c.name;
    }
}

// The line reader works below the skipping of blank lines, so here a blank line does give
// something.
TEST(AdvanceGpsCsv, ALineAlwaysGivesACellAndKeepsEmptyOnes)
{
    for (const AdvanceGpsQuotes quotes : {AdvanceGpsQuotes::doubledQuoteKept, AdvanceGpsQuotes::allDropped}) {
        // An empty line is one empty cell, not an empty list, so code may read the first cell
        // without a check.
        EXPECT_EQ(readAdvanceGpsCsvLine(u"", quotes), QStringList{u""_s});
        // Four cells come from three commas: blanks around x go, the blank cell becomes empty, and
        // the comma at the end opens a last empty cell. The parentheses around QStringList keep
        // the macro from splitting its arguments at the commas.
        EXPECT_EQ(readAdvanceGpsCsvLine(u" x , ,y,", quotes), (QStringList{u"x"_s, u""_s, u"y"_s, u""_s}));
        EXPECT_EQ(readAdvanceGpsCsvLine(u"a,\"b,c\", d", quotes), (QStringList{u"a"_s, u"b,c"_s, u"d"_s}));
    }
}

} // namespace
} // namespace quorvane
