#pragma once

// The fleet dashboard's cost data for a company and a reporting period: the cost projection and
// the period usage, each loaded from the backend once per key and kept while the dashboard shows
// it, and the refresh that reads both again.

#include "fleet/api/FleetCostProjection.h"
#include "fleet/api/FleetPeriodUsage.h"

#include "core/runtime/FutureProvider.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct FleetCostKey {
    QString companyId;
    FleetCostPeriod period;
    friend bool operator==(const FleetCostKey&, const FleetCostKey&) = default;
};
size_t qHash(const FleetCostKey& key, size_t seed = 0);

// The company's trucks (trailers left out), the work orders of the period's dispatch window, the
// maintenance entered by hand, the fixed costs and the profile's currency, projected on a worker
// thread of its own. StateError "Company profile is not ready" unless the key's company is the
// signed-in user's.
extern const FutureProviderFamily<FleetCostAnalysis, FleetCostKey> fleetCostProjectionProvider;

// The completed work orders of the period with their GPS odometer distances (the backend's
// summaries, or the stored track points while it has none) and the downtime hours, per truck and
// for the fleet (the empty key). The same company check.
extern const FutureProviderFamily<FleetPeriodUsage, FleetCostKey> fleetPeriodUsageProvider;

// Reads both again for the key and ends when the projection is back; a failure is only logged
// ("Fleet cost refresh failed: ...").
QCoro::Task<void> refreshFleetCosts(ProviderContainer& account, FleetCostKey key);

} // namespace quorvane
