#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace quorvane {

// What a written xlsx file holds, read back from its parts: the sheets with their cells, the
// look of each cell and the column widths. Small and strict: enough to check a written file.

struct SpreadsheetReadStyle {
    bool bold = false;
    // "#RRGGBB", empty when none is set.
    QString fillColour;
    QString fontColour;
    // Excel's value: "", "left", "center", "right", ...
    QString horizontal;
    // The format code, built-in formats included ("General" for none).
    QString numberFormat = QStringLiteral("General");
    bool wrap = false;
    QString fontName;
    double fontSize = 0;
    // Excel's value: "", "center", "top", ...
    QString vertical;
    // The left border's style ("thin", ...; empty for none) and colour, which the writer sets on
    // all four sides alike.
    QString border;
    QString borderColour;
};

struct SpreadsheetReadCell {
    enum class Kind { Text, Number, Boolean, Error };

    int row = 0;    // from 0
    int column = 0; // from 0
    Kind kind = Kind::Text;
    QString text;       // a text cell's text, otherwise the stored value as written
    double number = 0;  // a number cell's value
    QString formula;    // non-empty when the cell holds a formula
    SpreadsheetReadStyle style;
};

struct SpreadsheetReadSheet {
    QString name;
    std::vector<SpreadsheetReadCell> cells; // in file order
    // Column (from 0) -> width in characters as it was asked of the writer, to the pixel.
    std::map<int, double> columnWidths;
    // Row (from 0) -> height in points, for rows given a height of their own.
    std::map<int, double> rowHeights;
    // The first row and column that scroll (from 0), when panes are frozen.
    std::optional<std::pair<int, int>> frozenAt;
    // Merged ranges as written ("A2:I2"), in file order.
    std::vector<QString> mergedRanges;
    // Page setup: "landscape", "portrait" or "" when not set; fitted to pages when fitToPage.
    QString orientation;
    bool fitToPage = false;
    int fitToWidth = 1;
    int fitToHeight = 1;

    const SpreadsheetReadCell* cell(int row, int column) const;
    // The cell's text, "" when the cell is absent.
    QString text(int row, int column) const;
    // Rows that hold at least one cell.
    int rowCount() const;
};

// The sheets of an xlsx file in workbook order. Throws FormatError when the file is not a readable
// workbook or one of its parts is larger than `partLimitBytes` once unpacked.
std::vector<SpreadsheetReadSheet> readSpreadsheet(const QByteArray& xlsx, qint64 partLimitBytes = 256LL * 1024 * 1024);

// "B12" -> row 11, column 1; none when it is not a cell reference.
std::optional<std::pair<int, int>> parseSpreadsheetCellReference(QStringView reference);

} // namespace quorvane
