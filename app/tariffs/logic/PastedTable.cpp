/*
 * Turns a pasted table into a grid of cell texts by one of two routes. The entry function checks
 * the size and looks for an HTML table tag: HTML goes through the Gumbo parser and a walk over its
 * tree, other text through a character loop with a delimiter chosen from the text. In the HTML
 * walk, cells that span rows are held by column and put into the rows below, so rows have to be
 * taken in document order. Rows may differ in length, as nothing here evens them out.
 */
#include "tariffs/logic/PastedTable.h"

#include "core/runtime/AppErrors.h"

#include <QHash>
#include <QRegularExpression>

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

[[noreturn]] void pastedTableTooLarge()
{
    throw FormatError(QStringLiteral("table-too-large"));
}

// Frees the parse tree with the same options the parse used, because they carry the allocator
// functions.
struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// The text of every descendant text node, without recursion (pasted markup may nest deeply).
QString gumboCellText(const GumboNode* cell)
{
    QByteArray utf8;
    std::vector<const GumboNode*> pending{cell};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            utf8.append(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector& children = node->v.element.children;
            // Children go on the stack last to first, so they come off in reading order.
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        default:
            break;
        }
    }
    return QString::fromUtf8(utf8).trimmed();
}

// A missing or non-numeric span counts as 1, "0" is raised to 1, and a colspan of "999" comes down
// to 50, which bounds the cells one attribute can create.
int gumboSpanOf(const GumboElement& element, const char* name, int maximum)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    if (attribute == nullptr)
        return 1;
    bool ok = false;
    const int value = QString::fromUtf8(attribute->value).trimmed().toInt(&ok);
    return ok ? std::clamp(value, 1, maximum) : 1;
}

// A text still owed to rows below, filed under its column. `remaining` is the number of rows yet
// to receive it, at least 1 while stored.
struct CarriedCell {
    int remaining = 0;
    QString text;
};

void flushCarried(QHash<int, CarriedCell>& carried, QStringList& row, int& column)
{
    // Stops at the first column without a carried cell. Looking up again after each step also
    // means an erased iterator is not reused.
    for (auto found = carried.find(column); found != carried.end(); found = carried.find(column)) {
        row.append(found->text);
        if (found->remaining == 1)
            carried.erase(found);
        else
            --found->remaining;
        ++column;
    }
}

TextGrid rowsOfDocument(const GumboNode* root)
{
    TextGrid grid;
    QHash<int, CarriedCell> carried;
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = node->v.element;
        // Children are stacked before the row itself is read, so a nested table's rows follow the
        // row that contains them.
        for (unsigned i = element.children.length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
        if (element.tag != GUMBO_TAG_TR)
            continue;

        QStringList row;
        int column = 0;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto* cell = static_cast<const GumboNode*>(element.children.data[i]);
            if (cell->type != GUMBO_NODE_ELEMENT
                || (cell->v.element.tag != GUMBO_TAG_TD && cell->v.element.tag != GUMBO_TAG_TH))
                continue;
            // Cells from above take their columns first. After a row "A" (rowspan 2), "B", a row
            // holding just "C" becomes "A", "C".
            flushCarried(carried, row, column);
            const QString text = gumboCellText(cell);
            const int columns = gumboSpanOf(cell->v.element, "colspan", 50);
            const int rows = gumboSpanOf(cell->v.element, "rowspan", 5000);
            for (int c = 0; c < columns; ++c) {
                // A column span puts the text in its first column and leaves the others empty; a
                // row span repeats that pattern below.
                const QString value = c == 0 ? text : QString();
                row.append(value);
                if (rows > 1)
                    carried.insert(column, CarriedCell{rows - 1, value});
                ++column;
            }
        }
        // Carried cells to the right of the row's last own cell.
        flushCarried(carried, row, column);
        grid.append(row);
        if (grid.size() > kPastedTableMaxRows)
            pastedTableTooLarge();
    }
    return grid;
}

void endDelimitedRow(TextGrid& grid, QStringList& row, QChar delimiter)
{
    // "| A | B |" splits into four cells, the outer two blank; those two go. The second emptiness
    // check matters because a blank line's single cell is already gone by then.
    if (delimiter == u'|') {
        if (!row.isEmpty() && row.first().trimmed().isEmpty())
            row.removeFirst();
        if (!row.isEmpty() && row.last().trimmed().isEmpty())
            row.removeLast();
    }
    grid.append(row);
    row.clear();
}

} // namespace

TextGrid readPastedTableGrid(const QString& text)
{
    if (text.size() > kPastedTableMaxChars)
        pastedTableTooLarge();
    // The word boundary keeps a longer tag name that merely starts with "table" from matching.
    static const QRegularExpression htmlTable(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    if (htmlTable.match(text).hasMatch())
        return readHtmlTableRows(text);
    // One delimiter serves the whole text. Since ";" is preferred to ",", the line "1,5;2" keeps
    // its decimal comma and gives "1,5" and "2".
    QChar delimiter = u',';
    if (text.contains(u'\t'))
        delimiter = u'\t';
    else if (text.contains(u'|'))
        delimiter = u'|';
    else if (text.contains(u';'))
        delimiter = u';';
    return readDelimitedTableRows(text, delimiter);
}

TextGrid readHtmlTableRows(const QString& text)
{
    if (text.size() > kPastedTableMaxChars)
        pastedTableTooLarge();
    // Must outlive `output`, whose nodes keep pointers into this buffer.
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size())));
    if (!output)
        return {};
    return rowsOfDocument(output->root);
}

TextGrid readDelimitedTableRows(const QString& text, QChar delimiter)
{
    TextGrid grid;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // Inside quotes a doubled quote stands for one literal quote; the second is skipped.
            if (inQuotes && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell.append(u'"');
                ++i;
            } else if (!inQuotes && !cell.isEmpty()) {
                // A quote after other text in an unquoted cell is plain text, so 5" stays as it
                // is.
                cell.append(u'"');
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == u'\r') {
            continue;
        } else if (!inQuotes && (c == delimiter || c == u'\n')) {
            // Inside quotes, delimiters and line breaks belong to the cell.
            row.append(cell);
            cell.clear();
            if (c == u'\n')
                endDelimitedRow(grid, row, delimiter);
        } else {
            cell.append(c);
        }
    }
    // Closes the last line, which may lack a line break. Text that ends in one therefore gets a
    // further row, with a single empty cell or, for "|", no cells.
    row.append(cell);
    endDelimitedRow(grid, row, delimiter);
    return grid;
}

} // namespace quorvane
