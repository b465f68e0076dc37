#pragma once

// What the driver's app is sent of a saved work order (version 2 of its form, keys in a fixed
// order), and what the route publishing compares with it: the editor's rows as stops without
// their route geometry. The snapshot holds decrypted texts; it goes only to the publishing
// procedure, never to a log.

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/DriverRoutePlan.h"
#include "work_orders/api/ActivityFormRow.h"

namespace quorvane {

inline constexpr int kDriverRouteSnapshotVersion = 2;

// The row as a stop with its route points, shaping points and violations to the next stop
// cleared, so that two plans differing only in geometry compare equal.
TripActivity rowToStopWithoutGeometry(ActivityFormRow row);

// The saved work order with the editor's rows and goods in place of its own, for the comparison
// with the saved snapshot before a route is published.
Trip tripWithEditorPlan(Trip saved, const QList<ActivityFormRow>& rows, const QList<Goods>& goods);

// Whether the editor holds changes that would reach the driver: the snapshots' texts differ.
bool driverPlanDiffers(const Trip& saved, const QList<ActivityFormRow>& rows, const QList<Goods>& goods);

} // namespace quorvane
