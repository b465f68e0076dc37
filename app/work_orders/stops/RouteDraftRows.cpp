/*
 * Holds the route draft's rules as free functions over stop rows: which rows can be routed, how a
 * date edit spreads to later stops, and how routing results are merged in or wiped. The results of
 * a leg sit on the row the leg starts from, so a row carries both the user's input and computed
 * values. Most of the care here goes into changing one without losing the other.
 */
#include "work_orders/api/RouteDraftController.h"

#include "core/util/GeoMath.h"
#include "core/util/TextHelpers.h"
#include "partners/api/StopResolution.h"
#include "work_orders/stops/RouteDraftControllerParts.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

using routeDraftParts::dateOf;
using routeDraftParts::isValidPosition;
using routeDraftParts::midnightOf;
using routeDraftParts::onDate;

bool isLoadOrUnload(const ActivityFormRow& row)
{
    return row.activity == ActivityType::loading || row.activity == ActivityType::unloading;
}

} // namespace

QString newStopId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<ActivityFormRow> defaultActivityRows()
{
    ActivityFormRow loading;
    loading.stopId = newStopId();
    loading.activity = ActivityType::loading;
    loading.driverDocumentRequirement = defaultDocumentRequirement(loading.activity);
    ActivityFormRow unloading;
    unloading.stopId = newStopId();
    unloading.activity = ActivityType::unloading;
    unloading.driverDocumentRequirement = defaultDocumentRequirement(unloading.activity);
    return {loading, unloading};
}

// Wipes the leg results of row `from` and of the rows after it; a negative `from` wipes them all.
// Each result describes the way to the next row, so when stop 2 moves, row 1 is out of date as
// well and `from` has to be 1.
void clearRowRouteFields(QList<ActivityFormRow>& rows, int from)
{
    for (qsizetype i = std::max(from, 0); i < rows.size(); ++i) {
        ActivityFormRow& row = rows[i];
        row.routeAccessToNext.clear();
        row.routingProviderToNext.reset();
        row.tollSourceToNext.reset();
        row.tollErrorToNext.reset();
        row.tollCostToNext.reset();
        row.tollsByCountry.reset();
        row.routePointsToNext.reset();
        row.routeManipulationPointsToNext.reset();
        row.trafficDelayToNext.reset();
        row.routeViolationsToNext.reset();
        row.distanceToNext.reset();
        row.timeToNext.reset();
    }
}

// Puts routing results onto the rows as they stand now. A matched row keeps its current input and
// takes only the leg fields from `routed`, so edits made since the routing input was taken
// survive. The order and the number of rows come from `routed`; a row without a match is returned
// as it was routed.
QList<ActivityFormRow> withRoutedLegs(const QList<ActivityFormRow>& current, QList<ActivityFormRow> routed)
{
    for (ActivityFormRow& row : routed) {
        // An empty identity never matches, or unrelated rows without one would be merged.
        const auto same = std::find_if(current.cbegin(), current.cend(),
            [&](const ActivityFormRow& c) { return !row.identity.isEmpty() && c.identity == row.identity; });
        if (same == current.cend())
            continue;
        // A leg field missing from this list would keep its old value, so a new one has to be
        // added both here and in clearRowRouteFields().
        ActivityFormRow kept = *same;
        kept.routeAccessToNext = std::move(row.routeAccessToNext);
        kept.routingProviderToNext = std::move(row.routingProviderToNext);
        kept.tollSourceToNext = std::move(row.tollSourceToNext);
        kept.tollErrorToNext = std::move(row.tollErrorToNext);
        kept.tollCostToNext = row.tollCostToNext;
        kept.tollsByCountry = std::move(row.tollsByCountry);
        kept.routePointsToNext = std::move(row.routePointsToNext);
        kept.routeManipulationPointsToNext = std::move(row.routeManipulationPointsToNext);
        kept.trafficDelayToNext = row.trafficDelayToNext;
        kept.routeViolationsToNext = std::move(row.routeViolationsToNext);
        kept.distanceToNext = row.distanceToNext;
        kept.timeToNext = row.timeToNext;
        row = std::move(kept);
    }
    return routed;
}

// One row still being resolved holds back the whole route, since its position may yet change.
// Otherwise two valid positions are enough, and rows without one do not block it.
bool canRouteRows(const QList<ActivityFormRow>& rows)
{
    int located = 0;
    for (const ActivityFormRow& row : rows) {
        if (row.addressResolutionState == ActivityAddressResolutionState::resolving)
            return false;
        if (isValidPosition(row.location))
            ++located;
    }
    return located >= 2;
}

bool isStopRowInUse(const ActivityFormRow& row)
{
    return row.activity.has_value() || !row.address.trimmed().isEmpty()
        || (row.placeId && !row.placeId->trimmed().isEmpty()) || isValidLatLng(row.location);
}

// True only for a computed leg between identical coordinates. Distance and time must be present
// and zero, so a leg not yet calculated does not qualify, while absent tolls, manipulation points
// or violations count as none.
bool isNoDrivingLeg(const ActivityFormRow& from, const ActivityFormRow& to)
{
    const bool samePlace = isValidLatLng(from.location) && to.location && from.location->latitude == to.location->latitude
        && from.location->longitude == to.location->longitude;
    return samePlace && from.distanceToNext == 0.0 && from.timeToNext == 0 && (!from.tollCostToNext || *from.tollCostToNext == 0.0)
        && from.routePointsToNext && from.routePointsToNext->isEmpty()
        && (!from.routeManipulationPointsToNext || from.routeManipulationPointsToNext->isEmpty())
        && (!from.routeViolationsToNext || from.routeViolationsToNext->isEmpty());
}

qint64 estimatedTravelSeconds(double metres)
{
    // Assumes an average of 80 km/h: 40000 m gives 40 / 80 * 3600 = 1800 seconds.
    return std::llround(metres / 1000.0 / 80.0 * 3600.0);
}

bool isLocationRelevantChange(const ActivityFormRow& before, const ActivityFormRow& after)
{
    return !samePosition(before.location, after.location) || before.placeId != after.placeId
        || collapseWhitespaceLower(before.address) != collapseWhitespaceLower(after.address)
        || before.isCityLevelLocation != after.isCityLevelLocation;
}

std::optional<QDate> previousStopDate(const QList<ActivityFormRow>& rows, int index)
{
    if (index <= 0 || index >= rows.size())
        return std::nullopt;
    for (int i = index - 1; i >= 0; --i) {
        if (rows[i].dateTime)
            return dateOf(*rows[i].dateTime);
    }
    return std::nullopt;
}

// Spreads an edited date downwards so that no later stop lies on an earlier day than the stop
// before it. If the edited stop is on the 10th and the next three are on the 8th, undated and on
// the 12th, they end on the 10th, 10th and 12th. Only days are compared, so times within one day
// may still be out of order.
QList<ActivityFormRow> cascadeAppointmentDates(QList<ActivityFormRow> rows, int index)
{
    if (index < 0 || index >= rows.size() || !rows[index].dateTime)
        return rows;
    const ActivityFormRow edited = rows[index];
    const QDate editedDate = dateOf(*edited.dateTime);
    QDate running = editedDate;
    bool seenLoadOrUnload = false;
    for (qsizetype j = index + 1; j < rows.size(); ++j) {
        ActivityFormRow row = rows[j];
        // Tested before the flag is raised, so that just the first loading or unloading row after
        // the edited one can qualify.
        const bool firstLoadOrUnload = !seenLoadOrUnload && isLoadOrUnload(row);
        seenLoadOrUnload = seenLoadOrUnload || isLoadOrUnload(row);
        if (!row.dateTime) {
            // That first row, if it is an undated unloading, copies the edited loading's whole
            // appointment, unless a stop in between has already pushed the running date to a later
            // day. Other undated rows get midnight of the running date.
            if (edited.activity == ActivityType::loading && firstLoadOrUnload
                && row.activity == ActivityType::unloading && running <= editedDate) {
                row.dateTime = edited.dateTime;
                row.timeType = edited.timeType;
                row.slotEnd = edited.slotEnd;
            } else {
                row.dateTime = midnightOf(running);
                row.timeType = row.timeType.value_or(ActivityTimeType::none);
            }
            row.appointmentFromSavedAddress = false;
        } else if (dateOf(*row.dateTime) < running) {
            // Only the day moves; time of day, time type and slot end stay.
            row.dateTime = onDate(*row.dateTime, running);
            row.appointmentFromSavedAddress = false;
        }
        // A stop that is already dated later raises the earliest day for the stops after it.
        running = dateOf(*row.dateTime);
        rows[j] = row;
    }
    return rows;
}

// Slots 0 to `count` are the gaps around the rows, counted with the moved row still in place. Row
// 1 dropped in slot 3 ends at index 2, because its removal shifts the later rows up; slots 1 and 2
// both leave it at 1. Out of range input gives -1.
int finalIndexForSlot(int from, int slot, int count)
{
    if (from < 0 || from >= count || slot < 0 || slot > count)
        return -1;
    return from < slot ? slot - 1 : slot;
}

} // namespace quorvane
