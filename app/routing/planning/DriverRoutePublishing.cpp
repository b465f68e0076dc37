/*
 * Tells whether the driver still lacks the route as it now stands, testing the stored fingerprints
 * first and rebuilding the snapshot only when those agree, and restores a saved plan anew.
 */
#include "routing/planning/DriverRoutePublishing.h"

#include "routing/planning/RouteLegs.h"

#include <algorithm>

namespace quorvane {

bool isDriverRouteUnpublished(const RouteLegsController& legs, const QList<ActivityFormRow>& rows,
    const QList<Goods>& goods, const std::optional<QString>& driverId)
{
    const std::optional<Trip>& restored = legs.rememberedWorkOrder();
    if (!restored || !legs.loadedPlanWorkOrderId() || !legs.publishedSnapshotFingerprint() || legs.driverRouteOutdated())
        return true;
    // Two absent fingerprints would compare equal, so a missing published one is tested first and
    // counts as unpublished.
    if (!legs.publishedPlanFingerprint() || legs.publishedPlanFingerprint() != legs.savedPlanFingerprint())
        return true;
    if (!std::all_of(rows.cbegin(), rows.cend(), [](const ActivityFormRow& row) { return row.activity && row.dateTime; }))
        return true;
    if (!driverId || legs.publishedWorkerId() != driverId)
        return true;
    Trip current = *restored;
    current.activities.clear();
    for (const ActivityFormRow& row : rows)
        current.activities.append(activityFormRowToTripActivity(row));
    current.goods = goods;
    return legs.driverSnapshotFingerprint(current) != *legs.publishedSnapshotFingerprint();
}

QCoro::Task<void> retrySavedPlanRestore(RouteLegsController& legs)
{
    // Copied by value, because the work order is still needed after reset() and has to last
    // through the awaited restore.
    const std::optional<Trip> trip = legs.rememberedWorkOrder();
    if (!trip)
        co_return;
    legs.reset();
    co_await legs.restoreSavedPlan(*trip);
}

} // namespace quorvane
