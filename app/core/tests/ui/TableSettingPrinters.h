#pragma once

// Readable failure messages for the table settings' values: a sort as its column and direction,
// the filters, hidden columns and widths as their sorted keys and values.

#include "core/ui/TableSettings.h"
#include "testing/QtPrinters.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <ostream>

namespace quorvane {

inline void PrintTo(const TableSort& sort, std::ostream* os)
{
    *os << '{' << sort.column.toStdString() << (sort.ascending ? " ascending" : " descending") << '}';
}

} // namespace quorvane

inline void PrintTo(const QSet<QString>& values, std::ostream* os)
{
    QStringList sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    *os << '{' << sorted.join(QStringLiteral(", ")).toStdString() << '}';
}

inline void PrintTo(const QHash<QString, QSet<QString>>& filters, std::ostream* os)
{
    QStringList keys = filters.keys();
    std::sort(keys.begin(), keys.end());
    *os << '{';
    for (const QString& key : keys) {
        *os << (key == keys.first() ? "" : "; ") << key.toStdString() << ": ";
        PrintTo(filters.value(key), os);
    }
    *os << '}';
}

inline void PrintTo(const QHash<QString, double>& widths, std::ostream* os)
{
    QStringList keys = widths.keys();
    std::sort(keys.begin(), keys.end());
    *os << '{';
    for (const QString& key : keys)
        *os << (key == keys.first() ? "" : ", ") << key.toStdString() << ": " << widths.value(key);
    *os << '}';
}
