#pragma once

// The dispatch board's data: for the window of the view, one row per truck or driver with the
// work orders occupying it day by day (and, by truck, a row for each idle truck of the fleet), the work orders without a resource of the grouping, and
// the double bookings of a truck or driver. Pure functions: the model is rebuilt from scratch for
// every change of the view or of the loaded work orders. Days are Sofia calendar days.

#include "domain/catalogue/FleetRecords.h"
#include "work_orders/views/DispatchBoardView.h"
#include "work_orders/views/DispatchGridLayout.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace quorvane {

class AppStrings;

struct DispatchBoardModel {
    QList<QDate> days;
    // Sorted by label (code units).
    QList<DispatchResourceRow> rows;
    int warningCount = 0;
    int workOrderCount = 0;
    int unassignedCount = 0;
    // In start order, without warnings.
    QList<DispatchBooking> unassigned;
};

// Whether the work order shows in the window: not cancelled, completed only when asked, and its
// start and end days meet [first, last].
bool dispatchTripVisibleInWindow(const Trip& trip, QDate first, QDate last, bool showCompleted);

// The ids of the work orders that overlap another of the same key (truck or driver id): each key's
// work orders, sorted by start, against the one reaching furthest so far. A work order that starts
// exactly when another ends does not overlap it.
QSet<QString> dispatchConflictSweep(const QList<const Trip*>& tripsOfOneKey);

// The stop with the latest time (its slot end, else its time; the later in the list between
// equal ones); none without stops.
const TripActivity* dispatchBookingLastStop(const Trip& trip);

// The booking of a work order, with its route label and without warnings.
DispatchBooking dispatchBookingOf(const Trip& trip);

// The row's cells for the window: each booking occupies its days up to the end day, or the day
// before when it ends with an unloading on a later day than it started (then it is only an
// unloading entry on its end day). The row's derived values are filled too.
void dispatchRowOccupancy(DispatchResourceRow& row, const QList<QDate>& days, const QList<DispatchBooking>& bookings);

// Whether `day` is not the first (continues) or is the last day of `row` whose occupying list
// holds the booking's work order (matched by id).
bool dispatchBookingContinues(const DispatchResourceRow& row, const DispatchBooking& booking, QDate day);
bool dispatchBookingIsLastOccupiedDay(const DispatchResourceRow& row, const DispatchBooking& booking, QDate day);

// Grouped by truck and with any work order visible, every truck of `fleet` (trailers aside) that
// no visible work order books has a row of its own with free days, so that a work order can be
// dropped onto it.
DispatchBoardModel buildDispatchBoard(const DispatchBoardView& view, const QList<Trip>& trips, const QList<Truck>& fleet = {});

// The row's label for display: the fixed driver label "Assigned driver" in the interface language.
QString dispatchRowDisplayLabel(const AppStrings& strings, const DispatchResourceRow& row);
inline constexpr const char* kDispatchAssignedDriverLabel = "Assigned driver";

// Route labels: "no_route_stops" without stops; one stop's place text; else the first and the last
// stop's place texts (list order) joined by " → ".
QString dispatchRouteLabel(const Trip& trip);
// Postcode and town of a free-text address, a fallback of its first two parts, or "unknown_address".
QString dispatchPlaceText(const QString& address);

// The board narrowed to the rows (kept whole) and unassigned work orders that match the search
// text, trimmed and in small letters, as a plain substring; an empty search changes nothing.
DispatchBoardModel filterDispatchBoard(const DispatchBoardModel& model, const QString& search);

} // namespace quorvane
