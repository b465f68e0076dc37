#pragma once

// The rows of the dispatch board and the sizes of its resource grid, computed from the data alone
// so that the rows can be laid out and scrolled lazily.

#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// One work order placed on the board. Days are Sofia calendar days.
struct DispatchBooking {
    Trip trip;
    Instant start;
    Instant end;
    QDate startDay;
    // The end's day, never shortened by the unloading rule of the occupancy.
    QDate endDay;
    // The route text, or "no_route_stops" for a work order without stops.
    QString routeLabel;
    // "truck_double_booked" or "driver_double_booked"; empty for most bookings.
    QList<QString> warnings;
};

struct DispatchDayCell {
    QDate day;
    // What the layout measures: the ids of `occupying`, and the number of `unloading` entries.
    QList<QString> workOrderIds;
    int otherEntries = 0;
    // The bookings that occupy the resource on this day, in start order.
    QList<DispatchBooking> occupying;
    // The bookings whose final unloading falls on this day without occupying it, in start order.
    QList<DispatchBooking> unloading;
};

struct DispatchResourceRow {
    QString resourceId;
    // One per window day, in day order.
    QList<DispatchDayCell> cells;
    DispatchBoardGroupMode kind = DispatchBoardGroupMode::truck;
    QString label;
    QString truckId;
    QString truckPlate;
    std::optional<QString> trailerId;
    std::optional<QString> trailerPlate;
    bool hasMultipleTrailers = false;
    QString driverId;
    std::optional<QString> driverName;
    std::optional<QString> driverPhone;
    // The row's distinct bookings (by work-order id), in order of first appearance when the
    // cells are walked in day order, each cell's occupying list before its unloading list.
    QList<DispatchBooking> bookings;
    int occupiedDayCount = 0;
    int warningCount = 0;

    int bookingCount() const { return int(bookings.size()); }
};

inline constexpr int kDispatchResourceColumnWidth = 220;
inline constexpr int kDispatchDayColumnWidth = 195;
inline constexpr int kDispatchHeaderHeight = 54;
inline constexpr int kDispatchBottomSpace = 8;

// A work order shows a full card (176) on its first day in the row and compact cards (74) after;
// cards and other entries (48) grow with the text scale, the gaps do not; at least 160.
double dispatchRowHeight(const DispatchResourceRow& row, double textScale);
// The rows' total with the header and the bottom space, at most 70 % of the screen (320..720).
double dispatchGridHeight(const QList<double>& rowHeights, double screenHeight);
int dispatchGridContentWidth(int days);

} // namespace quorvane
