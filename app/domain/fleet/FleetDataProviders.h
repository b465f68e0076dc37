#pragma once

// The company's trucks and trailers and their maintenance. They live in the account's container
// and end with the account.

#include "core/runtime/FutureProvider.h"
// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"

#include <QList>
#include <QString>

namespace quorvane {

class MaintenanceAlertService;
class MaintenanceRepository;
class MaintenanceService;
class TrucksNotifier;
class TrucksRepository;

extern const Provider<TrucksRepository> trucksRepositoryProvider;

extern const Provider<TrucksNotifier> trucksNotifierProvider;

extern const Provider<MaintenanceRepository> maintenanceRepositoryProvider;

extern const Provider<MaintenanceService> maintenanceServiceProvider;

extern const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider;

// A vehicle's maintenance records, the latest service first; kept per vehicle id until whoever
// changes a record of the vehicle invalidates it (it does not follow the maintenance revision).
extern const FutureProviderFamily<QList<MaintenanceRecord>, QString> truckMaintenanceRecordsProvider;

} // namespace quorvane
