#pragma once

// The fleet costs' own backend reads, shared by the cost store and the dashboard's loaders.

#include "fleet/api/FleetCosts.h"
#include "fleet/api/FleetPeriodUsage.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Ref;
class TripGpsHistoryStore;

// The signed-in user's company when it is `key`; else StateError "Company profile is not ready".
QString requireCompanyProfile(Ref& ref, const QString& key);

// The cost rows of the trucks in effect on some day of the window (a day either side included),
// 100 ids to a request, each read in pages of 500 by id.
QCoro::Task<QList<TruckCost>> fetchTruckCosts(BackendClient& client, QList<QString> truckIds, FleetCostPeriod window);
// The maintenance records of the trucks without a source invoice serviced in the window (a day
// either side included), the same way.
QCoro::Task<QList<MaintenanceRecord>> fetchUninvoicedMaintenanceRecords(BackendClient& client, QList<QString> truckIds,
    FleetCostPeriod window);

// The company's downtime rows that overlap the period (open ones too), in pages of 500 by id.
QCoro::Task<QList<FleetDowntime>> fetchFleetDowntime(BackendClient& client, QString company, FleetCostPeriod period);
// The completed work orders of the period's days as the backend gives them, 500 a call by id.
QCoro::Task<QList<CompletedTripDistanceInput>> fetchCompletedTripDistanceInputs(BackendClient& client, FleetCostPeriod period);

// The odometer distance of each work order (none when its track cannot be trusted): the backend's
// summaries, 100 work orders a call; while the backend has no such procedure ("PGRST202") that
// call's work orders are worked out from their stored track points, four at a time, with
// `stillCurrent` asked before each four.
QCoro::Task<QHash<QString, std::optional<double>>> fetchTripOdometerDistances(BackendClient& client,
    TripGpsHistoryStore* stored, QList<QString> tripIds, std::function<void()> stillCurrent = {});

} // namespace quorvane
