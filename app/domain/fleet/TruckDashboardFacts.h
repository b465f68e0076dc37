#pragma once

// What the dashboards read of the trucks beside the fleet's own screens: when a truck document's
// reminder window has begun, and the annual costs of trucks, which the fleet area fills in.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The document has an expiration date and it is not after `now` plus its reminder days (30 when
// fewer than 1) of 24 hours each; an expired document stays within. The day starts at local
// midnight, as the fleet's expiry badges count days.
bool isWithinReminderWindow(const TruckDocument& document, Instant now);

// Where truck costs are kept. `annualCostsInEffect` sums, per truck id, the annual cost of the cost
// rows in effect on `today`; a truck without one is absent. Left empty while no cost store is
// joined: every truck then costs nothing.
struct TruckCostRepository {
    std::function<QCoro::Task<QHash<QString, double>>(QList<QString> truckIds, QDate today)> annualCostsInEffect;
};

extern const Provider<TruckCostRepository> truckCostRepositoryProvider;

} // namespace quorvane
