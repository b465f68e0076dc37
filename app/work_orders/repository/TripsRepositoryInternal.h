#pragma once

// What the TripsRepository*.cpp files share: the table they read and write by name, the rows a
// list read asks for at a time, the table rows made of a list answer, and the work orders of
// several reads taken in order.

#include "core/runtime/Json.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/records/TripTableRow.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

namespace quorvane {

class FieldEncryption;

// Named once: GCC 12 destroys a temporary that an awaited call takes by value twice.
inline const QString kTrips = u"trips"_qs;

// The rows of one chunk of the list reads, through the list procedures or from `trips`.
inline constexpr int kListChunk = 500;

// The lowest id of share `range` when the id space is cut into `ranges` even shares: ids are
// random, so each share holds about as many rows, and reads of the shares can run side by side.
inline QString idShareLowerBound(int range, int ranges)
{
    const quint64 first = (quint64(range) << 32) / quint64(ranges);
    return QStringLiteral("%1-0000-0000-0000-000000000000").arg(first, 8, 16, QLatin1Char('0'));
}

// The rows are taken apart as they are turned into table rows.
inline QList<TripTableRow> rowsOf(const FieldEncryption& encryption, const std::optional<QString>& fallbackName, Json rows)
{
    QList<TripTableRow> out;
    if (!rows.is_array())
        return out;
    out.reserve(qsizetype(rows.size()));
    for (Json& row : rows) {
        if (row.is_object())
            out.append(TripTableRow::fromListRow(fallbackName, decryptTripRowNow(encryption, std::move(row))));
    }
    return out;
}

struct WorkOrderListQuery;
// The arguments of one page of a list procedure for the company and query.
Json workOrderListRpcArguments(const QString& companyId, const WorkOrderListQuery& query, const QString& procedure);
// How long a read list page answers again (and stands in for its totals).
inline constexpr std::chrono::seconds kListPageTimeToLive{300};
// A list procedure's answer as an array of rows: none is empty, one object is one row.
Json listRpcRows(Json answer);

// The work orders of `parts` one after the other, each awaited in its turn: the first failure
// met is that of the earliest part.
QCoro::Task<QList<Trip>> joinTripsInOrder(std::deque<QCoro::Task<QList<Trip>>> parts);

// The parts one after the other, each work order moved once: appending part by part would move
// every work order held so far each time the list grows, and a work order is a wide record.
QList<Trip> concatenatedTrips(std::vector<QList<Trip>> parts);

} // namespace quorvane
