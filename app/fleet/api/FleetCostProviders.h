#pragma once

// The fleet dashboard's cost data for a company and a reporting period: what every period of the
// company shares, the cost projection and the period usage, each loaded from the backend once per
// key and kept while the dashboard shows it, and the refresh that reads them again.

#include "fleet/api/FleetCostProjection.h"
#include "fleet/api/FleetPeriodUsage.h"

#include "core/runtime/FutureProvider.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What every period of a company shares: its trucks (trailers left out), their fixed costs, the
// maintenance entered by hand (no source invoice) and the reporting currency ("EUR" when it cannot
// be read).
struct FleetCostBaseData {
    QString reportingCurrency;
    QList<TruckCost> truckCosts;
    QList<MaintenanceRecord> maintenanceRecords;
    QList<Truck> trucks;
};

struct FleetCostKey {
    QString companyId;
    FleetCostPeriod period;
    friend bool operator==(const FleetCostKey&, const FleetCostKey&) = default;
};
size_t qHash(const FleetCostKey& key, size_t seed = 0);

// Keyed by the company id and the period: the trucks, their costs in effect in the period and the
// maintenance records of the period's days; kept 120 s after its last reader and read again 300 s
// after it was built. StateError "Company profile is not ready" unless the key's company is the signed-in
// user's; the other providers here check the same.
extern const FutureProviderFamily<FleetCostBaseData, FleetCostKey> fleetCostBaseDataProvider;

// The base data, the expense documents of the period allocated to the trucks and the work orders
// of the period's dispatch window, projected on a worker thread of its own.
extern const FutureProviderFamily<FleetCostAnalysis, FleetCostKey> fleetCostProjectionProvider;

// The completed work orders of the period with their GPS odometer distances (the backend's
// summaries, or the stored track points while it has none) and the downtime hours, per truck and
// for the fleet (the empty key).
extern const FutureProviderFamily<FleetPeriodUsage, FleetCostKey> fleetPeriodUsageProvider;

// Reads the finance documents, the work orders, the base data, the projection and the usage of the
// key again and ends when the projection is back; a failure is only logged ("Fleet cost refresh
// failed: ...").
QCoro::Task<void> refreshFleetCosts(ProviderContainer& account, FleetCostKey key);

} // namespace quorvane
