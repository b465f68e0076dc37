#pragma once

// The fleet costs' own backend reads, shared by the cost store and the dashboard's loaders.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The cost rows of the trucks, 100 ids to a request, each read in pages of 500 by id.
QCoro::Task<QList<TruckCost>> fetchTruckCosts(BackendClient& client, QList<QString> truckIds);
// The maintenance records of the trucks without a source invoice, the same way.
QCoro::Task<QList<MaintenanceRecord>> fetchUninvoicedMaintenanceRecords(BackendClient& client, QList<QString> truckIds);

} // namespace quorvane
