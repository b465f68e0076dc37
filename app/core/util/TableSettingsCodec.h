#pragma once

// The stored forms of a table's sort and column filters, shared by every table that keeps them
// (the generic data table's holders and the work-order list's query), so that one form is read
// and written one way everywhere.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvane {

struct TableSort {
    QString column;
    bool ascending = true;

    bool operator==(const TableSort&) const = default;
};

// Column id to its selected values, in the order the columns were first filtered.
using TableColumnFilterList = QList<std::pair<QString, QSet<QString>>>;

// "<column>:asc" or "<column>:desc".
QString encodeTableSort(const TableSort& sort);
// "<column>:<direction>" with exactly one ":"; the direction is ascending when it is "asc" in any
// letter case, descending otherwise. Also the object {"column": ..., "ascending": ...} that
// earlier versions stored. None for anything else (missing, empty, no ":", more than one).
std::optional<TableSort> decodeTableSort(const QString& stored);

// One "<column>:<value>|<value>" text per column, the values sorted, the texts in column order. A
// "|" or a backslash inside a value is written after a backslash, so every value reads back as itself.
QStringList encodeTableFilters(const TableColumnFilterList& filters);
// Texts without ":" are skipped; only the first ":" ends the column (values may hold ":"); a
// backslash takes the next character as it is; a later
// text of a column replaces the values of an earlier one in its place; an empty value text gives
// the one empty value.
TableColumnFilterList decodeTableFilters(const QStringList& texts);

// The JSON list of texts the stores keep; none when the text is no such list.
std::optional<QStringList> decodeTableSettingsTextList(const QString& stored);
QString encodeTableSettingsTextList(const QStringList& texts);

} // namespace quorvane
