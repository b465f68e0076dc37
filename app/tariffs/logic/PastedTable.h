#pragma once

// Pasted order tables: the HTML of an e-mail table or delimited text (one line a row) read into a
// grid of cell texts. It knows nothing of orders; the shippers' row builders read the grid.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

using TextGrid = QList<QStringList>;

inline constexpr qsizetype kPastedTableMaxChars = 1'000'000;
inline constexpr qsizetype kPastedTableMaxRows = 5'000;

// HTML when the text holds "<table" (any case), else delimited by the first of tab, "|", ";" that
// occurs, else ",". FormatError "table-too-large" above 1,000,000 characters or 5,000 HTML rows.
TextGrid readPastedTableGrid(const QString& text);
// Every `tr` of the document in order (nested tables' rows too), row and column spans repeated.
TextGrid readHtmlTableRows(const QString& text);
// Quotes as in CSV; "\r" dropped; cells untrimmed. With "|" the outer bars of a line go.
TextGrid readDelimitedTableRows(const QString& text, QChar delimiter);

} // namespace quorvane
