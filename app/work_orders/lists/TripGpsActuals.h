#pragma once

// A work order's GPS actual distance as the list's detail sheet and the table's side panel read
// it: kept in the application's GPS actuals cache for a few minutes, else asked of the source the
// GPS area fills in. Without a source every work order has none.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#ifndef Q_MOC_RUN
#include "work_orders/api/TripActualDistanceResult.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr std::chrono::seconds kTripGpsActualsLifetime{300};
// The cache's key of a work order's result.
QString tripGpsActualsKey(const QString& tripId);

// Keyed by work-order id; none while there is no result for it.
extern const FutureProviderFamily<std::optional<TripActualDistanceResult>, QString> tripGpsActualsProvider;

// The work order's inputs changed (it was completed): its kept result is let go and whoever shows
// it asks again, so that it is measured as the work order now stands.
void renewTripGpsActuals(ProviderContainer& account, const QString& tripId);

} // namespace quorvane
