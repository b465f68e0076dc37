/*
 * Reads an xlsx package back into plain structs, one per sheet. readSpreadsheet drives it: it
 * opens the zip, loads shared strings and cell styles into vectors, maps relationship ids to part
 * names, lists the workbook's sheets and then parses each sheet part. Cells name strings and
 * styles by position, so both vectors must be complete and in file order before the first sheet is
 * parsed. Each part is read in one forward pass by its own QXmlStreamReader, whose loop ends
 * quietly on broken XML, so failOn has to follow it.
 */
#include "core/spreadsheet/SpreadsheetReader.h"

#include "core/runtime/AppErrors.h"
#include "core/archive/ZipArchive.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <set>


namespace quorvane {

namespace {

// askedColumnWidth undoes the writer's width arithmetic with these two numbers, so they must equal
// the ones the writer used.
constexpr double columnDigitPixels = 7;
constexpr double columnPaddingPixels = 5;

// Excel's built-in number formats that a file names by number only.
QString builtInNumberFormat(int id)
{
    static const QHash<int, QString> formats = {
        {0, QStringLiteral("General")},     {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},    {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},      {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},      {13, QStringLiteral("# ?\?/??")},
        {14, QStringLiteral("m/d/yy")},     {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},      {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")}, {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},       {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},  {47, QStringLiteral("mmss.0")},
        {48, QStringLiteral("##0.0E+0")},   {49, QStringLiteral("@")},
    };
    // An id without an entry, such as 5 or a custom id that the file never defined, reads as
    // General.
    return formats.value(id, QStringLiteral("General"));
}

// Ties the archive to the size limit, so that no read in this reader can leave the limit out. It
// applies to each part by itself, not to the sum of them.
class Package {
public:
    Package(const QByteArray& bytes, qint64 partLimit) : m_zip(bytes), m_partLimit(partLimit) {}
    bool has(const QString& name) const { return m_zip.has(name); }
    QByteArray read(const QString& name) const { return m_zip.read(name, m_partLimit); }

private:
    ZipArchive m_zip;
    qint64 m_partLimit;
};

// QXmlStreamReader reports atEnd() after an error as well as at the real end, so a damaged part
// looks finished to the loops. Calling this after a loop turns that into a FormatError instead of
// returning half the data.
void failOn(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        throw FormatError(QStringLiteral("xlsx part %1 is not well-formed: %2").arg(part, xml.errorString()));
}

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// "FF4472C4" (ARGB) -> "#4472C4".
QString colourText(const QString& argb)
{
    if (argb.size() == 8)
        return QLatin1Char('#') + argb.mid(2).toUpper();
    if (argb.size() == 6)
        return QLatin1Char('#') + argb.toUpper();
    // Reached with an empty string when the colour has no rgb attribute, for example one given by
    // theme number; it then counts as not set.
    return {};
}

// The text of an <si> or <is> element: its <t> and the <t> of its runs, phonetic hints left out.
QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    // The caller has just read the opening tag, so its name tells which closing tag ends the item:
    // "si" in the shared strings, "is" inside a cell.
    const QString end = xml.name().toString();
    // Above zero while inside <rPh>, whose own <t> holds a reading aid and would otherwise be
    // appended to the visible text.
    int phoneticDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phoneticDepth;
            else if (xml.name() == u"t" && phoneticDepth == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phoneticDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The position in the result is the index that cells of type "s" store. An empty <si/> therefore
// still adds an empty string; skipping it would shift the later ones.
std::vector<QString> readSharedStrings(const QByteArray& content)
{
    std::vector<QString> strings;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.push_back(readStringItem(xml));
    }
    failOn(xml, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

// One <font> of the styles part. Its position in the vector is the fontId an xf refers to, as it
// is with borders and fills.
struct FontEntry {
    bool bold = false;
    QString colour;
    QString name;
    double size = 0;
};

struct BorderEntry {
    QString style;
    QString colour;
};

// Gathers fonts, fills and borders first and copies the chosen ones into one flat style per xf.
// This works in a single pass because the format places number formats, fonts, fills and borders
// before cellXfs.
std::vector<SpreadsheetReadStyle> readStyles(const QByteArray& content)
{
    QHash<int, QString> customFormats;
    std::vector<FontEntry> fonts;
    std::vector<QString> fills;
    std::vector<BorderEntry> borders;
    bool inLeftBorder = false;
    std::vector<SpreadsheetReadStyle> styles;
    QXmlStreamReader xml(content);
    // The same element names occur in several places: "color" in fonts and borders, "xf" in
    // cellStyleXfs as well as cellXfs. The section decides which list an element belongs to; an xf
    // outside cellXfs is ignored, since cells do not count those.
    enum class Section { None, Fonts, Fills, Borders, CellXfs } section = Section::None;
    // Points at the last element of styles while its <xf> is open, so that the alignment child can
    // complete it. The closing tag resets it before another push_back could move the vector's
    // storage and leave it dangling.
    SpreadsheetReadStyle* currentXf = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == u"fonts" || xml.name() == u"fills" || xml.name() == u"borders" || xml.name() == u"cellXfs")
                section = Section::None;
            if (xml.name() == u"left")
                inLeftBorder = false;
            if (xml.name() == u"xf")
                currentXf = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"numFmt") {
            customFormats.insert(attribute(xml, QLatin1StringView("numFmtId")).toInt(),
                                 attribute(xml, QLatin1StringView("formatCode")));
        } else if (name == u"fonts") {
            section = Section::Fonts;
        } else if (name == u"fills") {
            section = Section::Fills;
        } else if (name == u"cellXfs") {
            section = Section::CellXfs;
        } else if (name == u"borders") {
            section = Section::Borders;
        } else if (section == Section::Borders && name == u"border") {
            borders.emplace_back();
        } else if (section == Section::Borders && name == u"left" && !borders.empty()) {
            borders.back().style = attribute(xml, QLatin1StringView("style"));
            // Border colours are child elements that look the same on every side, so this flag
            // lets only the one inside <left> through.
            inLeftBorder = true;
        } else if (section == Section::Borders && name == u"color" && inLeftBorder && !borders.empty()) {
            borders.back().colour = colourText(attribute(xml, QLatin1StringView("rgb")));
        } else if (section == Section::Fonts && name == u"name" && !fonts.empty()) {
            fonts.back().name = attribute(xml, QLatin1StringView("val"));
        } else if (section == Section::Fonts && name == u"sz" && !fonts.empty()) {
            fonts.back().size = attribute(xml, QLatin1StringView("val")).toDouble();
        } else if (section == Section::Fonts && name == u"font") {
            fonts.emplace_back();
        } else if (section == Section::Fonts && name == u"b" && !fonts.empty()) {
            const QString value = attribute(xml, QLatin1StringView("val"));
            // A bare <b/> means bold; only an explicit value other than "1" or "true", such as
            // val="0", turns it off.
            fonts.back().bold = value.isEmpty() || value == u"1" || value == u"true";
        } else if (section == Section::Fonts && name == u"color" && !fonts.empty()) {
            fonts.back().colour = colourText(attribute(xml, QLatin1StringView("rgb")));
        } else if (section == Section::Fills && name == u"fill") {
            // Added before its colour is known, so a fill without one, such as the "none" pattern,
            // still takes its place and later fillIds stay right.
            fills.emplace_back();
        } else if (section == Section::Fills && name == u"fgColor" && !fills.empty()) {
            fills.back() = colourText(attribute(xml, QLatin1StringView("rgb")));
        } else if (section == Section::CellXfs && name == u"xf") {
            SpreadsheetReadStyle style;
            const int formatId = attribute(xml, QLatin1StringView("numFmtId")).toInt();
            // The file's own definitions win over the built-in table when both know the id.
            style.numberFormat = customFormats.contains(formatId) ? customFormats.value(formatId)
                                                                  : builtInNumberFormat(formatId);
            const int fontId = attribute(xml, QLatin1StringView("fontId")).toInt();
            // An id outside the list leaves the style's defaults in place instead of failing;
            // borders and fills are treated the same way.
            if (fontId >= 0 && fontId < static_cast<int>(fonts.size())) {
                style.bold = fonts[static_cast<std::size_t>(fontId)].bold;
                style.fontColour = fonts[static_cast<std::size_t>(fontId)].colour;
                style.fontName = fonts[static_cast<std::size_t>(fontId)].name;
                style.fontSize = fonts[static_cast<std::size_t>(fontId)].size;
            }
            const int borderId = attribute(xml, QLatin1StringView("borderId")).toInt();
            if (borderId >= 0 && borderId < static_cast<int>(borders.size())) {
                style.border = borders[static_cast<std::size_t>(borderId)].style;
                style.borderColour = borders[static_cast<std::size_t>(borderId)].colour;
            }
            const int fillId = attribute(xml, QLatin1StringView("fillId")).toInt();
            if (fillId >= 0 && fillId < static_cast<int>(fills.size()))
                style.fillColour = fills[static_cast<std::size_t>(fillId)];
            styles.push_back(style);
            currentXf = &styles.back();
        } else if (currentXf && name == u"alignment") {
            currentXf->horizontal = attribute(xml, QLatin1StringView("horizontal"));
            currentXf->wrap = attribute(xml, QLatin1StringView("wrapText")) == u"1";
            currentXf->vertical = attribute(xml, QLatin1StringView("vertical"));
        }
    }
    failOn(xml, QStringLiteral("xl/styles.xml"));
    return styles;
}

// Turns a stored width, which includes the cell padding, back into the one asked for. A stored
// 10.7109375 gives 74.98, rounded to 75 pixels, and (75 - 5) / 7 = 10. Rounding to whole pixels
// first removes the fraction that storing added, and the result keeps two decimals.
double askedColumnWidth(double stored)
{
    const double pixels = std::round(stored * columnDigitPixels);
    // Up to one character, 12 pixels, the padding shrinks in proportion instead of being taken off
    // whole: 6 pixels give 6 / 12 = 0.5.
    if (pixels <= columnDigitPixels + columnPaddingPixels)
        return std::round(pixels / (columnDigitPixels + columnPaddingPixels) * 100) / 100;
    return std::round((pixels - columnPaddingPixels) / columnDigitPixels * 100) / 100;
}

// Handles each element where it occurs, whatever its parent. Strings and styles are copied into
// the cells, so the sheet stays valid after both vectors are gone.
SpreadsheetReadSheet readSheet(const QByteArray& content, const QString& part, const std::vector<QString>& strings,
                               const std::vector<SpreadsheetReadStyle>& styles)
{
    SpreadsheetReadSheet sheet;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"col") {
            const int first = attribute(xml, QLatin1StringView("min")).toInt();
            const int last = attribute(xml, QLatin1StringView("max")).toInt();
            const double width = askedColumnWidth(attribute(xml, QLatin1StringView("width")).toDouble());
            // One <col> covers a run of columns counted from 1: min 2 and max 4 fill keys 1, 2 and
            // 3. The bounds keep a huge max from filling the map beyond the 16384 columns a sheet
            // can have.
            for (int column = std::max(first, 1); column <= last && column <= 16384; ++column)
                sheet.columnWidths[column - 1] = width;
            continue;
        }
        if (xml.name() == u"row") {
            // Files may also record heights that Excel worked out itself; only those marked as
            // custom are kept.
            if (attribute(xml, QLatin1StringView("customHeight")) == u"1")
                sheet.rowHeights[attribute(xml, QLatin1StringView("r")).toInt() - 1] =
                    attribute(xml, QLatin1StringView("ht")).toDouble();
            continue;
        }
        if (xml.name() == u"mergeCell") {
            sheet.mergedRanges.push_back(attribute(xml, QLatin1StringView("ref")));
            continue;
        }
        if (xml.name() == u"pageSetUpPr") {
            sheet.fitToPage = attribute(xml, QLatin1StringView("fitToPage")) == u"1";
            continue;
        }
        if (xml.name() == u"pageSetup") {
            sheet.orientation = attribute(xml, QLatin1StringView("orientation"));
            const auto pages = [&](const char* key) {
                const QString value = attribute(xml, QLatin1StringView(key));
                // A missing attribute means one page, while a written "0" stays 0, so the two must
                // be told apart before toInt().
                return value.isEmpty() ? 1 : value.toInt();
            };
            sheet.fitToWidth = pages("fitToWidth");
            sheet.fitToHeight = pages("fitToHeight");
            continue;
        }
        if (xml.name() == u"pane") {
            // A pane that is merely split also has a topLeftCell, so the state is checked first.
            // "A2" gives row 1, column 0: only the top row is frozen.
            if (attribute(xml, QLatin1StringView("state")) == u"frozen")
                sheet.frozenAt = parseSpreadsheetCellReference(attribute(xml, QLatin1StringView("topLeftCell")));
            continue;
        }
        if (xml.name() != u"c")
            continue;
        SpreadsheetReadCell cell;
        const auto reference = parseSpreadsheetCellReference(attribute(xml, QLatin1StringView("r")));
        if (!reference)
            throw FormatError(QStringLiteral("xlsx part %1 has a cell without a reference").arg(part));
        cell.row = reference->first;
        cell.column = reference->second;
        const QString type = attribute(xml, QLatin1StringView("t"));
        // No "s" attribute reads as 0, the first cellXfs entry. An index past the list leaves the
        // cell with a default style.
        const int styleIndex = attribute(xml, QLatin1StringView("s")).toInt();
        if (styleIndex >= 0 && styleIndex < static_cast<int>(styles.size()))
            cell.style = styles[static_cast<std::size_t>(styleIndex)];
        QString value;
        bool inlineText = false;
        // Reads up to this cell's closing tag, since its value, formula and inline text are child
        // elements whose order should not matter. The type is applied only afterwards, when all of
        // them are known.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value = xml.readElementText();
            } else if (xml.name() == u"f") {
                cell.formula = xml.readElementText();
                // Cells that share a formula may carry an empty <f>, with the text stored at the
                // first of them. The placeholder keeps formula non-empty, which is how callers
                // recognise a formula cell.
                if (cell.formula.isEmpty())
                    cell.formula = QStringLiteral("(shared)");
            } else if (xml.name() == u"is") {
                value = readStringItem(xml);
                inlineText = true;
            }
        }
        // Kind starts as Text, so the two text branches leave it alone. For type "s" the value is
        // an index, and one outside the shared strings throws, because there is no text to give
        // back.
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= static_cast<int>(strings.size()))
                throw FormatError(QStringLiteral("xlsx part %1 names a missing shared string").arg(part));
            cell.text = strings[static_cast<std::size_t>(index)];
        } else if (type == u"inlineStr" || type == u"str" || inlineText) {
            cell.text = value;
        } else if (type == u"b") {
            cell.kind = SpreadsheetReadCell::Kind::Boolean;
            cell.text = value;
        } else if (type == u"e") {
            cell.kind = SpreadsheetReadCell::Kind::Error;
            cell.text = value;
        } else {
            // Numbers usually have no type attribute. A blank cell that only carries a style has
            // none either, so it arrives here with empty text and number 0.
            cell.kind = SpreadsheetReadCell::Kind::Number;
            cell.text = value;
            cell.number = value.toDouble();
        }
        sheet.cells.push_back(std::move(cell));
    }
    failOn(xml, part);
    return sheet;
}

struct SheetEntry {
    QString name;
    QString relationId;
};

// Relationship targets are relative to xl/ unless they begin with a slash: "worksheets/sheet1.xml"
// and "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml", the form of name the
// archive is asked for.
QString resolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Searches all cells in turn and returns the first match, or null. The pointer goes into the cells
// vector, so it is good only until that vector changes or the sheet is destroyed.
const SpreadsheetReadCell* SpreadsheetReadSheet::cell(int row, int column) const
{
    const auto found = std::find_if(cells.begin(), cells.end(),
                                    [&](const SpreadsheetReadCell& c) { return c.row == row && c.column == column; });
    return found == cells.end() ? nullptr : &*found;
}

QString SpreadsheetReadSheet::text(int row, int column) const
{
    const auto* found = cell(row, column);
    return found ? found->text : QString();
}

// Counts distinct rows, not the highest one: cells in rows 0 and 5 give 2.
int SpreadsheetReadSheet::rowCount() const
{
    std::set<int> rows;
    for (const auto& c : cells)
        rows.insert(c.row);
    return static_cast<int>(rows.size());
}

std::optional<std::pair<int, int>> parseSpreadsheetCellReference(QStringView reference)
{
    qsizetype i = 0;
    int column = 0;
    // Column letters are base 26 with A as 1 and no zero digit: "AB" gives 1 * 26 + 2 = 28, which
    // is column 27 from 0. Only plain A to Z may pass, because the sum relies on their distance
    // from 'A'.
    while (i < reference.size() && reference[i].isUpper() && reference[i].unicode() < 128) {
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
        // 16384 is column XFD, the last one. Checking inside the loop also stops a long run of
        // letters from overflowing the int.
        if (column > 16384)
            return std::nullopt;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return std::nullopt;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    // toInt() accepts a leading sign, so the digit test is what refuses "A+5". Rows count from 1
    // in the file, hence "A0" is refused too.
    if (!ok || row < 1 || !reference[i].isDigit())
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

std::vector<SpreadsheetReadSheet> readSpreadsheet(const QByteArray& xlsx, qint64 partLimitBytes)
{
    Package package(xlsx, partLimitBytes);
    // Both parts are optional in a package: without them the vectors are empty, cells get default
    // styles, and a cell that names a shared string fails in readSheet.
    const std::vector<QString> strings = package.has(QStringLiteral("xl/sharedStrings.xml"))
                                             ? readSharedStrings(package.read(QStringLiteral("xl/sharedStrings.xml")))
                                             : std::vector<QString>{};
    const std::vector<SpreadsheetReadStyle> styles = package.has(QStringLiteral("xl/styles.xml"))
                                                         ? readStyles(package.read(QStringLiteral("xl/styles.xml")))
                                                         : std::vector<SpreadsheetReadStyle>{};

    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(package.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
                targets.insert(attribute(xml, QLatin1StringView("Id")),
                               resolveTarget(attribute(xml, QLatin1StringView("Target"))));
        }
        failOn(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    std::vector<SheetEntry> entries;
    {
        QXmlStreamReader xml(package.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                SheetEntry entry{attribute(xml, QLatin1StringView("name")), {}};
                // The attribute is written as "r:id", but the prefix is the file's own choice.
                // name() leaves the prefix out, and "sheetId" does not match.
                for (const auto& a : xml.attributes())
                    if (a.name() == u"id")
                        entry.relationId = a.value().toString();
                entries.push_back(entry);
            }
        }
        failOn(xml, QStringLiteral("xl/workbook.xml"));
    }

    std::vector<SpreadsheetReadSheet> sheets;
    for (const auto& entry : entries) {
        // An unknown relationship id yields an empty name here, so a sheet without a part stops
        // the whole read instead of being dropped.
        const QString part = targets.value(entry.relationId);
        if (part.isEmpty())
            throw FormatError(QStringLiteral("xlsx sheet \"%1\" has no part").arg(entry.name));
        SpreadsheetReadSheet sheet = readSheet(package.read(part), part, strings, styles);
        sheet.name = entry.name;
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace quorvane
