#pragma once

// The four sources of the fleet's current health, each keyed by the company id: its vehicles, their
// maintenance rows, the documents within their reminder window and the trucks with an active saved
// GPS link; and the refresh that reads them again. Each fails with StateError "Company profile is
// not ready" unless the key's company is the signed-in user's.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/ServiceDue.h"
#endif
#include "core/runtime/FutureProvider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The company's vehicles, trucks and trailers, in the live list's order.
extern const FutureProviderFamily<QList<Truck>, QString> fleetHealthTrucksProvider;
// The maintenance rows of the company's vehicles.
extern const FutureProviderFamily<QList<ServiceDueSummary>, QString> fleetHealthMaintenanceProvider;
// The company's active documents that expired or expire within their reminder window, earliest first.
extern const FutureProviderFamily<QList<TruckDocument>, QString> fleetHealthDocumentsProvider;
// The ids of the company's trucks with an active saved GPS link; none while no GPS area offers links.
extern const FutureProviderFamily<std::optional<QSet<QString>>, QString> fleetHealthGpsLinksProvider;

// Raises the fleet's and the maintenance revisions, reads the four sources of the company again and
// ends when each is back or failed; a failure is only logged ("Fleet health refresh failed: ...").
QCoro::Task<void> refreshFleetHealth(ProviderContainer& account, QString companyId);

} // namespace quorvane
