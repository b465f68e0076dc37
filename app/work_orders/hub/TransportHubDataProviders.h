#pragma once

// The hub's distance figures for a period and the refresh of everything the transport dashboards
// hold after work orders change.

#include "core/models/DateTimeRange.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#ifndef Q_MOC_RUN
#include "work_orders/api/FuelExpenditure.h"
#include "work_orders/api/FuelExpenditureProvider.h"
#include "work_orders/hub/TransportDashboardSnapshot.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

// The period's work orders as distance rows with the distances stored on them; the other lists
// of the snapshot stay empty.
extern const FutureProviderFamily<TransportDashboardSnapshot, DateTimeRange> transportDistanceSnapshotProvider;

// The GPS results of the period's work orders that the GPS source knows (none without a source):
// while they come, the stored distances first and each result as it finishes, shown as loading
// still; then all of them.
extern const FutureProviderFamily<QHash<QString, TripActualDistanceResult>, DateTimeRange> tripActualDistancesProvider;
// What the provider shows so far: the whole map, or the part that came while the rest is on its
// way; empty while the period is read or after a failure.
QHash<QString, TripActualDistanceResult> actualDistancesSoFar(const AsyncValue<QHash<QString, TripActualDistanceResult>>& live);

// The whole dashboard of a period: attention items, next stops, revenue per customer,
// maintenance, expiring truck documents, monthly truck costs and the distance rows. Only the
// period's work orders failing fails it; any other list that fails to load stays empty. Every
// failing step is told to the diagnostics as a "transport_dashboard" warning named after it.
extern const FutureProviderFamily<TransportDashboardSnapshot, DateTimeRange> transportDashboardSnapshotProvider;

// The company's active truck documents within their reminder window (expired ones too), the
// earliest expiry first; kept for the account's life.
extern const FutureProvider<QList<TruckDocument>> expiringTruckDocumentsProvider;

// Truck id to the annual cost in effect today, for the fleet's trucks; rebuilt every five minutes
// while read, empty without trucks or without a cost store.
extern const FutureProvider<QHash<QString, double>> annualTruckCostsProvider;

// The maintenance statuses of the dashboard's trucks (not of every truck).
const FutureProviderFamily<QList<ServiceDueSummary>, bool>& transportMaintenanceStatusesProvider();

// Drops, in one pass, every provider the transport dashboards are built from, so that each reads
// afresh when next shown (a family drops all its members); the dispatch window only while it is
// not loading.
void invalidateWorkOrderDashboardProviders(ProviderContainer& container);

} // namespace quorvane
