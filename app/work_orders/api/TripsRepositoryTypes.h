#pragma once

// The values the work-order repository's reads and writes take and give, and its pure rules of stop
// progress, apart from the repository itself: the read families and the callers that only build or
// inspect these values include this header and are not rebuilt when the repository's interface
// changes.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripTableRow.h"
#endif

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The work orders of the first page of the table read straight from `trips`.
inline constexpr int kFirstTripPageSize = 50;
// The rows of each page of the invoice reference matching's read of every work order.
inline constexpr qint64 kTripReferencePageSize = 1000;

// What a period read keeps of its work orders: applied to each decoded part of a page on the
// decoding thread (so it reads nothing but the list it is given), or to the whole list.
using TripPageFilter = std::function<QList<Trip>(QList<Trip>)>;
// A work order's id beside a time a caller reads off it (a stop's planned time, say).
struct TripTimeMark {
    QString id;
    Instant at;
    friend bool operator==(const TripTimeMark&, const TripTimeMark&) = default;
};
// The marks a period read keeps of each decoded part of a page, made on the decoding thread.
using TripTimeMarker = std::function<QList<TripTimeMark>(QList<Trip>)>;
// Releases the arrival geofences of a completed work order's stops.
using ReleaseStopGeofences = std::function<QCoro::Task<void>(QString id, QList<TripActivity> stops)>;
// Deactivates the geofences of a work order that is completed or cancelled.
using DeactivateTripGeofences = std::function<QCoro::Task<void>(Trip trip)>;

struct FirstTripPage {
    bool hasMore = false;
    std::optional<Instant> cursorCreatedAt;
    std::optional<QString> cursorId;
    QList<Trip> trips;
};

// One page of the work-order table: its rows in display order and the number of all work orders
// that match the query.
struct WorkOrderListPage {
    QList<TripTableRow> rows;
    qint64 totalCount = 0;
};

// One page of the table read straight from `trips`, ordered by `column` then id.
struct TripTablePageRequest {
    qint64 offset = 0;
    qint64 limit = 50;
    QString column = QStringLiteral("created_at");
    bool ascending = false;
    // The sort value and id of the row just before the page (see tripTablePageCursor): the page
    // is read after it, whatever `offset` says. Used for created_at, updated_at and trip_number.
    std::optional<std::pair<QString, QString>> after;
    // The number of the company's work orders, when the caller knows it: a page in the back
    // half is then read from the other end.
    std::optional<qint64> total;
};

// The cursor after `last` for a page ordered by `column`; none where only offsets can page.
std::optional<std::pair<QString, QString>> tripTablePageCursor(const Trip& last, const QString& column);

// The status after a change of stop completion: "completed" when every stop is done (or all were
// completed at once), "in_progress" when some are, "active" otherwise.
QString tripStatusForCompletedStops(int completedStops, int stops, std::optional<int> stopIndex, bool completed);

// The stored stops after a change of completion: with an index that stop and, when completing,
// every stop before it; without one every stop. A stop already in that state (and, when done,
// with its time) is left as it is; a completion keeps a time already there, else `nowStamp`.
struct StopProgressChange {
    Json activities;
    bool changed = false;
    int completedStops = 0;
    int stops = 0;
};
StopProgressChange applyStopProgress(const Json& activities, std::optional<int> stopIndex, bool completed, const Json& nowStamp);
// Whether two stored stop lists are the same stops in the same places: by stop id, or, where
// neither has one, by type, address, company and time.
bool sameActivityStops(const Json& baseline, const Json& stops);

} // namespace quorvane
