#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvane {

// How a quoted AdvanceGPS cell gives back its quotes. The server has always read a doubled quote
// inside quotes as one quote; the application's clients drop every quote (so a plate or a driver
// name shows as it always has).
enum class AdvanceGpsQuotes {
    doubledQuoteKept,
    allDropped,
};

// One CSV line of the AdvanceGPS CGI: cells split at commas outside double quotes, the quotes
// dropped as `quotes` says and each cell trimmed; at least one cell.
QStringList readAdvanceGpsCsvLine(QStringView line, AdvanceGpsQuotes quotes);

// A CSV answer of the CGI (the vehicle list): its header line's names and the cells of every
// line after it that is not blank. With AdvanceGpsQuotes::allDropped the header's quotes are
// dropped before it is split, and an answer of one line gives no rows.
struct AdvanceGpsCsv {
    QStringList header;
    QList<QStringList> rows;
};
AdvanceGpsCsv readAdvanceGpsCsv(const QString& text, AdvanceGpsQuotes quotes);

} // namespace quorvane
