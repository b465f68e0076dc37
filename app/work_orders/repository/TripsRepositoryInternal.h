#pragma once

// What the TripsRepository*.cpp files share: the table they read and write by name, the rows a
// list read asks for at a time, the table rows made of a list answer, and the work orders of
// several reads taken in order.

#include "core/runtime/Json.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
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

// Reads `ranges` ranges of ids (`read(from, to)`: from included, to excluded, the first and last
// open), `inFlight` at a time, and hands each answer to `take` in id order while later ones are on
// their way: the backend reads and sends some while those that arrived are decoded. After a
// failure no range is started; those on their way are awaited first (they belong to the caller),
// then the first failure is rethrown.
template <typename T>
QCoro::Task<void> readIdRangesInOrder(int ranges, int inFlight,
    std::function<QCoro::Task<T>(std::optional<QString>, std::optional<QString>)> read, std::function<void(T)> take)
{
    std::deque<QCoro::Task<T>> out;
    int started = 0;
    std::exception_ptr failure;
    while (started < ranges || !out.empty()) {
        for (; started < ranges && int(out.size()) < inFlight && !failure; ++started) {
            std::optional<QString> from;
            std::optional<QString> to;
            if (started > 0)
                from = idShareLowerBound(started, ranges);
            if (started + 1 < ranges)
                to = idShareLowerBound(started + 1, ranges);
            out.push_back(read(std::move(from), std::move(to)));
        }
        if (out.empty())
            break;
        QCoro::Task<T> arriving = std::move(out.front());
        out.pop_front();
        try {
            T range = co_await std::move(arriving);
            if (!failure)
                take(std::move(range));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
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

// The list procedures that can answer the query, newest version first: the first knows no
// invoice filter, only the newest the cell filters (needsListCellFilters).
inline QStringList workOrderListProcedures(const WorkOrderListQuery& query)
{
    QStringList procedures{u"get_work_order_list_page_v3"_qs};
    if (query.needsListCellFilters())
        return procedures;
    procedures.append(u"get_work_order_list_page_v2"_qs);
    if (query.search.invoiceFilter == TripInvoiceFilter::all)
        procedures.append(u"get_work_order_list_page"_qs);
    return procedures;
}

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
