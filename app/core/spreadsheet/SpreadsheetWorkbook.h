#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvane {

// Excel keeps at most this many characters in one cell; longer texts are cut to it.
inline constexpr int spreadsheetCellTextLimit = 32767;

// How a cell looks. Colours are "#RRGGBB"; an empty number format is Excel's "General".
struct SpreadsheetCellStyle {
    enum class Alignment { General, Left, Centre, Right };

    bool bold = false;
    QString fillColour;
    QString fontColour;
    Alignment horizontal = Alignment::General;
    // Excel's own format code ("#,##0.00", "dd.mm.yyyy").
    QString numberFormat;
    bool wrap = false;
    // Empty and 0 keep the workbook's default font.
    QString fontName;
    double fontSize = 0;
    bool verticallyCentred = false;
    // Thin borders on all four sides, in `borderColour` (empty: automatic).
    bool thinBorders = false;
    QString borderColour;
};

class SpreadsheetWorkbook;

// One worksheet of a workbook; a handle that is valid while the workbook object that made it
// lives and is not moved from (after `toBytes` every call throws StateError). Rows and columns
// count from 0 (row 0 is Excel's row 1, column 0 its column A).
class SpreadsheetSheet {
public:
    // Always a text cell, never a formula, whatever the text starts with. Texts beyond
    // `spreadsheetCellTextLimit` are cut to it.
    void setText(int row, int column, const QString& text, std::optional<int> style = {});
    // A finite number; throws ArgumentError for NaN or infinity, which a workbook cannot hold.
    void setNumber(int row, int column, double value, std::optional<int> style = {});
    // A day as Excel's day number; give it a style with a date format to show it as a date.
    void setDate(int row, int column, const QDate& day, std::optional<int> style = {});
    // An empty cell that carries `style` (a number format for what the user types there).
    void setBlank(int row, int column, int style);
    // Width in characters of the default font, as Excel's column width field.
    void setColumnWidth(int column, double width);
    // Height in points.
    void setRowHeight(int row, double height);
    // Rows above `row` and columns left of `column` stay in view while the rest scrolls.
    void freezePanes(int row, int column);
    // The cells from the first to the last row and column (inclusive) as one cell holding `text`.
    void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
        std::optional<int> style = {});
    // A formula ("=SUM(A1:A3)") with the number it gives stored beside it, so that a reader that
    // does not calculate sees the result.
    void setFormula(int row, int column, const QString& formula, double result, std::optional<int> style = {});
    // The same for a formula whose result is a text (an empty one included).
    void setFormula(int row, int column, const QString& formula, const QString& result, std::optional<int> style = {});
    // Printing: landscape, fitted to `wide` pages across and `tall` pages down.
    void setLandscapeFittedTo(int wide, int tall);

private:
    friend class SpreadsheetWorkbook;
    SpreadsheetSheet(SpreadsheetWorkbook* workbook, void* sheet) : m_workbook(workbook), m_sheet(sheet) {}
    SpreadsheetWorkbook* m_workbook;
    void* m_sheet;
};

// An xlsx workbook being written. Move-only; `toBytes` finishes it once, after which it holds
// nothing. Every failure of the writer is thrown as a StateError or an ArgumentError.
class SpreadsheetWorkbook {
public:
    SpreadsheetWorkbook();
    ~SpreadsheetWorkbook();
    SpreadsheetWorkbook(SpreadsheetWorkbook&& other) noexcept;
    SpreadsheetWorkbook& operator=(SpreadsheetWorkbook&& other) noexcept;
    SpreadsheetWorkbook(const SpreadsheetWorkbook&) = delete;
    SpreadsheetWorkbook& operator=(const SpreadsheetWorkbook&) = delete;

    // A new sheet at the end. Excel refuses names over 31 characters or with any of []:*?/\.
    SpreadsheetSheet addSheet(const QString& name);
    // The style registered under `name`; the first registration of a name wins.
    int addStyle(const QString& name, const SpreadsheetCellStyle& style);
    std::optional<int> style(const QString& name) const;

    // The finished file, releasing the workbook.
    QByteArray toBytes();
    bool isFinished() const { return m_impl == nullptr; }

private:
    friend class SpreadsheetSheet;
    struct Impl;
    Impl& impl() const;
    void* format(std::optional<int> style) const;
    std::unique_ptr<Impl> m_impl;
};

// Excel's day number of `day` (1900 date system: 1899-12-30 is day 0).
double spreadsheetDayNumber(const QDate& day);

// `text` cut to `limit` UTF-16 units without splitting a surrogate pair.
QString truncateSpreadsheetText(const QString& text, int limit = spreadsheetCellTextLimit);

} // namespace quorvane
