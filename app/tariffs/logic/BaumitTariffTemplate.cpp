/*
 * Builds the empty tariff workbook in memory: three shared cell styles first, then one sheet per
 * plant with a header row and prepared amount cells, then the instructions sheet. The sheet names
 * and headers are matched by text when a filled workbook is read, so a change here needs the same
 * change in plantOfSheet and baumitHeaderRole.
 */
#include "tariffs/logic/BaumitTariffTemplate.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// The rows below the header that come with the amount format; rows further down are read too.
constexpr int kPreparedRows = 100;
} // namespace

SpreadsheetWorkbook buildBaumitTariffTemplate(bool bulgarian, const QStringList& instructionLines)
{
    SpreadsheetWorkbook workbook;
    SpreadsheetCellStyle header;
    header.bold = true;
    header.fillColour = u"#203864"_s;
    header.fontColour = u"#FFFFFF"_s;
    header.wrap = true;
    // Styles are registered once on the workbook, and the sheets refer to them by the returned
    // number.
    const int headerStyle = workbook.addStyle(u"header"_s, header);
    SpreadsheetCellStyle amount;
    amount.numberFormat = u"0.00 \"EUR\""_s;
    const int amountStyle = workbook.addStyle(u"amount"_s, amount);
    SpreadsheetCellStyle instruction;
    instruction.wrap = true;
    const int instructionStyle = workbook.addStyle(u"instruction"_s, instruction);

    const QStringList plants = bulgarian ? QStringList{u"Ямбол"_s, u"Елин Пелин"_s} : QStringList{u"Yambol"_s, u"Elin Pelin"_s};
    const QStringList headers = bulgarian
        ? QStringList{u"Населено място"_s, u"Основна транспортна цена (EUR)"_s, u"Тол такса (EUR)"_s}
        : QStringList{u"Destination"_s, u"Base transport price (EUR)"_s, u"Toll charge (EUR)"_s};
    for (const QString& plant : plants) {
        SpreadsheetSheet sheet = workbook.addSheet(plant);
        for (int column = 0; column < 3; ++column)
            sheet.setText(0, column, headers[column], headerStyle);
        sheet.setRowHeight(0, 34);
        sheet.setColumnWidth(0, 38);
        sheet.setColumnWidth(1, 32);
        sheet.setColumnWidth(2, 32);
        // Row 0 holds the header, so the prepared rows are 1 to 100. The cells carry a format but
        // no value, and the destination column is left unformatted.
        for (int row = 1; row <= kPreparedRows; ++row) {
            sheet.setBlank(row, 1, amountStyle);
            sheet.setBlank(row, 2, amountStyle);
        }
        sheet.freezePanes(1, 0);
    }
    SpreadsheetSheet instructions = workbook.addSheet(bulgarian ? u"Инструкции"_s : u"Instructions"_s);
    instructions.setColumnWidth(0, 110);
    // One line per row from row 0, as this sheet has no header.
    for (int i = 0; i < instructionLines.size(); ++i) {
        instructions.setText(i, 0, instructionLines[i], instructionStyle);
        instructions.setRowHeight(i, 48);
    }
    return workbook;
}

} // namespace quorvane
