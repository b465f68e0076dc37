#pragma once

// The transport dashboard's backend statistics for its scope: trips of the period, the fleet,
// the busiest routes and the trucks' use; and one provider that loads them all with the
// dashboard's expiring documents and maintenance.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/TransportStatisticsReads.h"

namespace quorvane {

extern const Provider<TransportStatisticsReader> transportStatisticsReaderProvider;

extern const FutureProvider<TransportTripOverview> transportTripOverviewProvider;
extern const FutureProvider<TransportFleetOverview> transportFleetOverviewProvider;
extern const FutureProvider<QList<TransportTopRoute>> transportTopRoutesProvider;
extern const FutureProvider<QList<TransportFleetUtilization>> transportFleetUtilizationProvider;

// Reading it loads the four statistics, the expiring documents and the maintenance statuses; its
// value says only how many of the six have arrived.
struct TransportDashboardLoadProgress {
    int loaded = 0;
    int total = 6;
};
extern const Provider<TransportDashboardLoadProgress> transportDashboardLoadProgressProvider;

// Drops the scope, the statistics and their kept answers.
void invalidateTransportStatistics(ProviderContainer& account);

} // namespace quorvane
