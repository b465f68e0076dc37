/*
 * Lays out the Austroterm report as a one-sheet workbook and names its file.
 * buildAustrotermWorkbook writes a heading row and then one sheet row for each report row, all
 * styled from austrotermTableStyle. Cells whose value is missing are left blank and filled with a
 * colour, so gaps stand out instead of reading as zero or empty text.
 */
#include "tariffs/logic/AustrotermTariffs.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {

const QString kAustrotermMissingFill = QStringLiteral("#FFF2CC");
// Widths and headings are matched by column index, so both arrays need an entry for each of the
// six columns the heading loop visits.
constexpr double kAustrotermWidths[] = {6, 18, 28, 42, 34, 28};
const char* const kAustrotermHeadings[] = {"No", "дата на товарене", "No поръчка", "дестинация", "номер камион/ремарке",
    "цена на услугата без ДДС"};

SpreadsheetCellStyle austrotermTableStyle(bool heading)
{
    SpreadsheetCellStyle style;
    style.fontName = QStringLiteral("Times New Roman");
    style.fontSize = 11;
    style.wrap = true;
    style.verticallyCentred = true;
    style.thinBorders = true;
    if (heading) {
        style.bold = true;
        style.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    }
    return style;
}

} // namespace

// An empty report throws ArgumentError, so no workbook with headings alone is produced.
SpreadsheetWorkbook buildAustrotermWorkbook(const AustrotermReport& report)
{
    if (report.rows.isEmpty())
        throw ArgumentError(QStringLiteral("empty-austroterm-report"));
    SpreadsheetWorkbook workbook;
    SpreadsheetSheet sheet = workbook.addSheet(QStringLiteral("Аустротерм"));
    for (int column = 0; column < 6; ++column) {
        sheet.setColumnWidth(column, kAustrotermWidths[column]);
        const int style = workbook.addStyle(QStringLiteral("header") + QString::number(column), austrotermTableStyle(true));
        sheet.setText(0, column, QString::fromUtf8(kAustrotermHeadings[column]), style);
    }
    sheet.setRowHeight(0, 42);
    for (qsizetype i = 0; i < report.rows.size(); ++i) {
        const AustrotermReportRow& row = report.rows[i];
        // Sheet row 0 holds the headings, so report row 0 goes to sheet row 1; the same number
        // serves as the running number in the first column.
        const int r = int(i) + 1;
        sheet.setRowHeight(r, 34);
        // Each cell its own style, highlighted where its value is missing.
        const auto styleOf = [&](int column, const QString& format, bool missing) {
            SpreadsheetCellStyle style = austrotermTableStyle(false);
            style.numberFormat = format;
            if (missing)
                style.fillColour = kAustrotermMissingFill;
            // The style name carries the cell's one-based row and column, which keeps names
            // distinct: the price of the first report row uses "cell2-6".
            return workbook.addStyle(
                QStringLiteral("cell") + QString::number(r + 1) + u'-' + QString::number(column + 1), style);
        };
        sheet.setNumber(r, 0, double(r), styleOf(0, QString(), false));
        sheet.setDate(r, 1, row.loadingDay, styleOf(1, QStringLiteral("dd/mm/yyyy"), false));
        const QString texts[] = {row.orderNumbers, row.destination, row.vehicles};
        for (int t = 0; t < 3; ++t) {
            const QString text = texts[t].trimmed();
            // The text format "@" makes a spreadsheet treat an order number as text, so leading
            // zeros and long digit runs survive. Text of spaces alone counts as missing.
            const int style = styleOf(2 + t, QStringLiteral("@"), text.isEmpty());
            if (text.isEmpty())
                sheet.setBlank(r, 2 + t, style);
            else
                sheet.setText(r, 2 + t, text, style);
        }
        // Cents become euros only here, 12550 being written as 125.5 and shown with two decimals.
        // A missing price stays blank, which keeps it distinct from a price of 0.
        const int price = styleOf(5, QStringLiteral("#,##0.00 \"EUR\""), !row.priceCents);
        if (row.priceCents)
            sheet.setNumber(r, 5, double(*row.priceCents) / 100, price);
        else
            sheet.setBlank(r, 5, price);
    }
    sheet.setLandscapeFittedTo(1, 0);
    return workbook;
}

// A report from 1 to 31 March 2024 gives "austroterm_2024-03-01_2024-03-31_" followed by the
// microseconds, which tell repeated exports of one period apart.
QString austrotermReportFileName(const AustrotermReport& report, qint64 microsSinceEpoch)
{
    return QStringLiteral("austroterm_") + report.startDay.toString(QStringLiteral("yyyy-MM-dd")) + u'_'
           + report.endDay.toString(QStringLiteral("yyyy-MM-dd")) + u'_' + QString::number(microsSinceEpoch)
           + QStringLiteral(".xlsx");
}

} // namespace quorvane
