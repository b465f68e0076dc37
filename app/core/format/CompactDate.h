#pragma once

// A calendar date as eight digits, for file names: the year (four digits, zero-padded), the
// month and the day (two digits each). 1 March 2025 gives "20250301".

#include <QDate>
#include <QString>

namespace quorvane {

inline QString formatCompactDate(const QDate& date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace quorvane
