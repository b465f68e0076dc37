/*
 * Builds xlsx files through libxlsxwriter, which writes to a named file, and hands the result back
 * as bytes. A workbook gives out sheet handles and numbered styles; the handles check their
 * arguments, turn style numbers into library formats and pass the values on. toBytes closes the
 * library's workbook, reads the file and ends the object's use. After that impl() throws, and the
 * sheet methods call it before they touch their library pointer, which no longer points to
 * anything.
 */
#include "core/spreadsheet/SpreadsheetWorkbook.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/EngineModule.h"
#include "core/spreadsheet/engine/XlsxWriterCalls.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <vector>


namespace quorvane {

namespace {

// libxlsxwriter's calls, from its module on the first workbook.
const XlsxWriterCalls& xlsx()
{
    // Looked up once and then kept for the life of the process. If the lookup throws, the static
    // stays unset and the next call tries again.
    static const XlsxWriterCalls* const calls = QUORVANE_ENGINE_ENTRY("quorvane_xlsx_writer_engine", quorvane_xlsx_writer)();
    return *calls;
}

QString writerFailure(const char* step, lxw_error error)
{
    return QStringLiteral("Spreadsheet %1 failed: %2")
        .arg(QString::fromLatin1(step), QString::fromUtf8(xlsx().lxw_strerror(error)));
}

void check(const char* step, lxw_error error)
{
    if (error == LXW_NO_ERROR)
        return;
    // These two errors come from what the caller passed in, so they become ArgumentError;
    // everything else, such as a failed write to disk, is a StateError.
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE || error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw ArgumentError(writerFailure(step, error));
    throw StateError(writerFailure(step, error));
}

std::optional<lxw_color_t> colourValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // ok turns true only if toUInt runs and succeeds, so a missing '#' or a wrong length is
    // refused along with bad digits. "#4472C4" becomes 0x4472C4. Black is a real value of 0, which
    // is why "no colour" is nullopt instead.
    const uint value = text.startsWith(QLatin1Char('#')) && text.size() == 7 ? text.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        throw ArgumentError(QStringLiteral("Not a colour: %1").arg(text));
    return static_cast<lxw_color_t>(value);
}

uint8_t alignmentValue(SpreadsheetCellStyle::Alignment alignment)
{
    switch (alignment) {
    case SpreadsheetCellStyle::Alignment::Left:
        return LXW_ALIGN_LEFT;
    case SpreadsheetCellStyle::Alignment::Centre:
        return LXW_ALIGN_CENTER;
    case SpreadsheetCellStyle::Alignment::Right:
        return LXW_ALIGN_RIGHT;
    case SpreadsheetCellStyle::Alignment::General:
        break;
    }
    // General sets nothing: addStyle skips the alignment call for this value.
    return LXW_ALIGN_NONE;
}

// Has to run before the casts to the library's unsigned types. Its column type has 16 bits, so an
// unchecked column 65536 would land in column 0, and -1 would wrap to a large number.
void checkCell(int row, int column)
{
    if (row < 0 || column < 0 || row >= LXW_ROW_MAX || column >= LXW_COL_MAX)
        throw ArgumentError(QStringLiteral("Spreadsheet cell out of range: row %1, column %2").arg(row).arg(column));
}

} // namespace

// The writer only writes to a named file, so each workbook has a private folder for its file and
// the writer's own temporary files.
struct SpreadsheetWorkbook::Impl {
    // The destructor body runs before the members are destroyed, so the workbook is released while
    // its folder and both path buffers still exist. The folder then deletes itself with its
    // contents.
    QTemporaryDir folder;
    QByteArray filePath;
    QByteArray tempPath;
    lxw_workbook* workbook = nullptr;
    // The position is the style number given to callers. The formats belong to the library's
    // workbook and are freed with it, so they are not deleted here.
    std::vector<lxw_format*> formats;
    QHash<QString, int> styleNames;

    // Covers a workbook that was dropped without toBytes, which sets the pointer to null before
    // closing.
    ~Impl()
    {
        if (workbook)
            xlsx().lxw_workbook_free(workbook);
    }
};

SpreadsheetWorkbook::SpreadsheetWorkbook() : m_impl(std::make_unique<Impl>())
{
    if (!m_impl->folder.isValid())
        throw StateError(QStringLiteral("Spreadsheet folder could not be created: %1").arg(m_impl->folder.errorString()));
    m_impl->filePath = QFile::encodeName(m_impl->folder.filePath(QStringLiteral("workbook.xlsx")));
    m_impl->tempPath = QFile::encodeName(m_impl->folder.path());
    // Zeroed first, so options not set here keep the library's defaults.
    lxw_workbook_options options{};
    options.tmpdir = m_impl->tempPath.data();
    m_impl->workbook = xlsx().workbook_new_opt(m_impl->filePath.constData(), &options);
    if (!m_impl->workbook)
        throw StateError(QStringLiteral("Spreadsheet workbook could not be created"));
}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
SpreadsheetWorkbook::~SpreadsheetWorkbook() = default;
SpreadsheetWorkbook::SpreadsheetWorkbook(SpreadsheetWorkbook&& other) noexcept = default;
SpreadsheetWorkbook& SpreadsheetWorkbook::operator=(SpreadsheetWorkbook&& other) noexcept = default;

SpreadsheetWorkbook::Impl& SpreadsheetWorkbook::impl() const
{
    // m_impl is null after toBytes and also in an object that was moved from, so both report the
    // same error.
    if (!m_impl)
        throw StateError(QStringLiteral("Spreadsheet workbook is already finished"));
    return *m_impl;
}

SpreadsheetSheet SpreadsheetWorkbook::addSheet(const QString& name)
{
    auto& state = impl();
    const QByteArray utf8 = name.toUtf8();
    // Asked separately because adding a sheet only answers null on failure; this call gives the
    // reason, for example a duplicate or overlong name, to show to the caller.
    const lxw_error nameError = xlsx().workbook_validate_sheet_name(state.workbook, utf8.constData());
    if (nameError != LXW_NO_ERROR)
        throw ArgumentError(QStringLiteral("Not a sheet name: \"%1\" (%2)").arg(name, QString::fromUtf8(xlsx().lxw_strerror(nameError))));
    lxw_worksheet* sheet = xlsx().workbook_add_worksheet(state.workbook, utf8.constData());
    if (!sheet)
        throw StateError(QStringLiteral("Spreadsheet sheet could not be added: \"%1\"").arg(name));
    // The handle refers to this very object, so it must not outlive it. After a move it still
    // points at the emptied workbook and its calls throw.
    return SpreadsheetSheet(this, sheet);
}

int SpreadsheetWorkbook::addStyle(const QString& name, const SpreadsheetCellStyle& style)
{
    auto& state = impl();
    // The first definition of a name wins: a second call returns the existing number and ignores
    // the style passed with it.
    if (const auto known = state.styleNames.constFind(name); known != state.styleNames.cend())
        return *known;
    // Parsed before the format is created, so a bad fill or font colour throws without adding one
    // to the workbook.
    const auto fill = colourValue(style.fillColour);
    const auto font = colourValue(style.fontColour);
    lxw_format* format = xlsx().workbook_add_format(state.workbook);
    if (!format)
        throw StateError(QStringLiteral("Spreadsheet style could not be added: \"%1\"").arg(name));
    if (style.bold)
        xlsx().format_set_bold(format);
    if (fill) {
        // For a solid fill the library stores a lone background colour as the pattern's
        // foreground, which is the colour Excel paints and the one readStyles looks for.
        xlsx().format_set_pattern(format, LXW_PATTERN_SOLID);
        xlsx().format_set_bg_color(format, *fill);
    }
    if (font)
        xlsx().format_set_font_color(format, *font);
    if (const uint8_t align = alignmentValue(style.horizontal); align != LXW_ALIGN_NONE)
        xlsx().format_set_align(format, align);
    // The temporary UTF-8 text lives until the end of the call, which is enough because the
    // library copies it into the format. The font name works the same way.
    if (!style.numberFormat.isEmpty())
        xlsx().format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.wrap)
        xlsx().format_set_text_wrap(format);
    if (!style.fontName.isEmpty())
        xlsx().format_set_font_name(format, style.fontName.toUtf8().constData());
    if (style.fontSize > 0)
        xlsx().format_set_font_size(format, style.fontSize);
    // The library keeps horizontal and vertical alignment apart behind this one setter, so this
    // does not undo the horizontal choice above.
    if (style.verticallyCentred)
        xlsx().format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (style.thinBorders) {
        xlsx().format_set_border(format, LXW_BORDER_THIN);
        if (const auto colour = colourValue(style.borderColour))
            xlsx().format_set_border_color(format, *colour);
    }
    // Registered last: if a step above throws, the name stays unknown and can be added again.
    const int index = static_cast<int>(state.formats.size());
    state.formats.push_back(format);
    state.styleNames.insert(name, index);
    return index;
}

std::optional<int> SpreadsheetWorkbook::style(const QString& name) const
{
    const auto& names = impl().styleNames;
    if (const auto known = names.constFind(name); known != names.cend())
        return *known;
    return std::nullopt;
}

void* SpreadsheetWorkbook::format(std::optional<int> style) const
{
    // Null tells the library to use no format. This returns without calling impl(), so it does not
    // notice a finished workbook, and the sheet methods have to check that themselves.
    if (!style)
        return nullptr;
    const auto& formats = impl().formats;
    if (*style < 0 || *style >= static_cast<int>(formats.size()))
        throw ArgumentError(QStringLiteral("Unknown spreadsheet style %1").arg(*style));
    return formats[static_cast<std::size_t>(*style)];
}

QByteArray SpreadsheetWorkbook::toBytes()
{
    auto& state = impl();
    // Cleared before closing, so that ~Impl does not free the workbook a second time.
    lxw_workbook* workbook = std::exchange(state.workbook, nullptr);
    // workbook_close frees the workbook whatever it answers.
    const lxw_error error = xlsx().workbook_close(workbook);
    // From here on the object counts as finished, even if saving or reading fails. The local keeps
    // the folder alive until the bytes are read, and the file object, declared later, is closed
    // before the folder is removed.
    std::unique_ptr<Impl> finished = std::move(m_impl);
    check("save", error);
    QFile file(QFile::decodeName(finished->filePath));
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Spreadsheet file could not be read: %1").arg(file.errorString()));
    return file.readAll();
}

void SpreadsheetSheet::setText(int row, int column, const QString& text, std::optional<int> style)
{
    // Called only for its exception: once the workbook is closed, m_sheet points to freed memory.
    m_workbook->impl();
    checkCell(row, column);
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    // Overlong text is cut, not refused. The bytes sit in a variable so that the pointer stays
    // valid during the write.
    const QByteArray utf8 = truncateSpreadsheetText(text).toUtf8();
    check("text cell",
          xlsx().worksheet_write_string(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row),
                                 static_cast<lxw_col_t>(column), utf8.constData(), format));
}

void SpreadsheetSheet::setNumber(int row, int column, double value, std::optional<int> style)
{
    m_workbook->impl();
    checkCell(row, column);
    // A cell has no way to store NaN or infinity as a number.
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("A spreadsheet number must be finite (row %1, column %2)").arg(row).arg(column));
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    check("number cell", xlsx().worksheet_write_number(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row),
                                                static_cast<lxw_col_t>(column), value, format));
}

void SpreadsheetSheet::setDate(int row, int column, const QDate& day, std::optional<int> style)
{
    if (!day.isValid())
        throw ArgumentError(QStringLiteral("Not a date for a spreadsheet cell (row %1, column %2)").arg(row).arg(column));
    // The cell holds a plain number, 45292 for 1 January 2024, and shows as a date only if the
    // style has a date format. setNumber does the remaining checks.
    setNumber(row, column, spreadsheetDayNumber(day), style);
}

void SpreadsheetSheet::setColumnWidth(int column, double width)
{
    // Row 0 is always valid, so this tests the column alone; setRowHeight does the reverse.
    checkCell(0, column);
    if (!std::isfinite(width) || width < 0 || width > 255)
        throw ArgumentError(QStringLiteral("Not a column width: %1").arg(width));
    m_workbook->impl();
    const auto col = static_cast<lxw_col_t>(column);
    check("column width", xlsx().worksheet_set_column(static_cast<lxw_worksheet*>(m_sheet), col, col, width, nullptr));
}

// The style is required here because the library skips a blank cell that has no format.
void SpreadsheetSheet::setBlank(int row, int column, int style)
{
    m_workbook->impl();
    checkCell(row, column);
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    check("blank cell", xlsx().worksheet_write_blank(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row),
                                              static_cast<lxw_col_t>(column), format));
}

void SpreadsheetSheet::setRowHeight(int row, double height)
{
    checkCell(row, 0);
    if (!std::isfinite(height) || height < 0 || height > 409)
        throw ArgumentError(QStringLiteral("Not a row height: %1").arg(height));
    m_workbook->impl();
    check("row height", xlsx().worksheet_set_row(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row), height, nullptr));
}

// The position is the first cell that scrolls: row 1, column 0 keeps the top row in place. The
// library call returns nothing, so there is no error to check.
void SpreadsheetSheet::freezePanes(int row, int column)
{
    checkCell(row, column);
    m_workbook->impl();
    xlsx().worksheet_freeze_panes(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void SpreadsheetSheet::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
    std::optional<int> style)
{
    m_workbook->impl();
    checkCell(firstRow, firstColumn);
    checkCell(lastRow, lastColumn);
    // A merge needs at least two cells and corners in order; "A2:I2" is row 1 to 1, column 0 to 8.
    if (lastRow < firstRow || lastColumn < firstColumn || (lastRow == firstRow && lastColumn == firstColumn))
        throw ArgumentError(QStringLiteral("Not a range of cells to merge"));
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    const QByteArray utf8 = truncateSpreadsheetText(text).toUtf8();
    check("merged cells", xlsx().worksheet_merge_range(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(firstRow),
                              static_cast<lxw_col_t>(firstColumn), static_cast<lxw_row_t>(lastRow),
                              static_cast<lxw_col_t>(lastColumn), utf8.constData(), format));
}

// The library does not calculate formulas, so the caller supplies the result. Programs that do not
// recalculate show that stored value.
void SpreadsheetSheet::setFormula(int row, int column, const QString& formula, double result, std::optional<int> style)
{
    m_workbook->impl();
    checkCell(row, column);
    if (!std::isfinite(result))
        throw ArgumentError(QStringLiteral("A formula's stored result must be finite (row %1, column %2)").arg(row).arg(column));
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    const QByteArray utf8 = formula.toUtf8();
    check("formula cell", xlsx().worksheet_write_formula_num(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row),
                              static_cast<lxw_col_t>(column), utf8.constData(), format, result));
}

void SpreadsheetSheet::setFormula(int row, int column, const QString& formula, const QString& result, std::optional<int> style)
{
    m_workbook->impl();
    checkCell(row, column);
    auto* format = static_cast<lxw_format*>(m_workbook->format(style));
    const QByteArray utf8 = formula.toUtf8();
    // Only the stored result is shortened; a cut formula would no longer be the same formula.
    const QByteArray stored = truncateSpreadsheetText(result).toUtf8();
    check("formula cell", xlsx().worksheet_write_formula_str(static_cast<lxw_worksheet*>(m_sheet), static_cast<lxw_row_t>(row),
                              static_cast<lxw_col_t>(column), utf8.constData(), format, stored.constData()));
}

void SpreadsheetSheet::setLandscapeFittedTo(int wide, int tall)
{
    m_workbook->impl();
    // 0 means as many pages as needed in that direction. The upper bound protects the 16-bit casts
    // below, where 65536 would turn into 0.
    if (wide < 0 || tall < 0 || wide > 0xFFFF || tall > 0xFFFF)
        throw ArgumentError(QStringLiteral("Not a number of pages: %1 by %2").arg(wide).arg(tall));
    auto* sheet = static_cast<lxw_worksheet*>(m_sheet);
    xlsx().worksheet_set_landscape(sheet);
    xlsx().worksheet_fit_to_pages(sheet, static_cast<uint16_t>(wide), static_cast<uint16_t>(tall));
}

double spreadsheetDayNumber(const QDate& day)
{
    // Excel counts a 29 February 1900 that never existed. Starting two days before 1 January 1900
    // makes up for it, so dates from 1 March 1900, number 61, agree with Excel.
    static const QDate dayZero(1899, 12, 30);
    return static_cast<double>(dayZero.daysTo(day));
}

QString truncateSpreadsheetText(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    // The limit counts UTF-16 units, and a character outside the basic plane takes two. With limit
    // 3, "ab" plus an emoji would be cut in the middle of the emoji, so the cut moves back to 2
    // and leaves "ab".
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace quorvane
