#include "gps/format/AdvanceGpsCsv.h"

namespace quorvane {

namespace {

QStringList cellsKeepingDoubledQuotes(QStringView line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // This test must precede the plain quote test, or a doubled quote would toggle twice and
        // vanish. The line "a ""b"", c",d gives the cells a "b", c and d.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            cell += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no comma after it, so "a," gives two cells and an empty line one empty
    // cell.
    cells.append(cell.trimmed());
    return cells;
}

QStringList cellsDroppingQuotes(QStringView line)
{
    // A cell without quotes is taken as one slice; only a quoted one is rebuilt without them.
    QStringList cells;
    cells.reserve(line.count(u',') + 1);
    qsizetype start = 0;
    bool quoted = false;
    bool hasQuotes = false;
    // Runs one step past the end so the last cell is closed by the same code, even when a quote is
    // still open.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool atEnd = i == line.size();
        if (!atEnd && line[i] == u'"') {
            quoted = !quoted;
            hasQuotes = true;
            continue;
        }
        if (!atEnd && (line[i] != u',' || quoted))
            continue;
        const QStringView raw = line.sliced(start, i - start);
        if (hasQuotes) {
            QString text;
            text.reserve(raw.size());
            for (const QChar c : raw)
                if (c != u'"')
                    text.append(c);
            cells.append(text.trimmed());
        } else {
            cells.append(raw.trimmed().toString());
        }
        start = i + 1;
        hasQuotes = false;
    }
    return cells;
}

} // namespace

QStringList readAdvanceGpsCsvLine(QStringView line, AdvanceGpsQuotes quotes)
{
    return quotes == AdvanceGpsQuotes::doubledQuoteKept ? cellsKeepingDoubledQuotes(line) : cellsDroppingQuotes(line);
}

AdvanceGpsCsv readAdvanceGpsCsv(const QString& text, AdvanceGpsQuotes quotes)
{
    const QStringList lines = text.split(u'\n');
    AdvanceGpsCsv csv;
    if (quotes == AdvanceGpsQuotes::doubledQuoteKept) {
        csv.header = cellsKeepingDoubledQuotes(lines.value(0));
    } else {
        for (const QString& name : QString(lines.value(0)).remove(u'"').split(u','))
            csv.header.append(name.trimmed());
        if (lines.size() < 2)
            return csv;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // The untrimmed line can be passed here because the scanner trims its cells, which also
        // removes a trailing carriage return.
        csv.rows.append(quotes == AdvanceGpsQuotes::doubledQuoteKept ? cellsKeepingDoubledQuotes(lines[i])
                                                                      : cellsDroppingQuotes(line));
    }
    return csv;
}

} // namespace quorvane
