#pragma once

// The company's trucks and trailers and their maintenance. They live in the account's container
// and end with the account.

#include "core/runtime/FutureProvider.h"
// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/MaintenanceRepository.h"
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

// Reads the account's shared truck list again, if one was made. The list is read once and kept, so
// the figures built from it (service due, odometers, revenue per truck) would miss a truck's row
// written after that until the next sign-in: every repository that writes one calls this from its
// change callback, whatever the write was (a vehicle saved, an assignment, a repair's odometer, a
// GPS vehicle's identity).
void reloadSharedTrucks(ProviderContainer& account);

extern const Provider<MaintenanceRepository> maintenanceRepositoryProvider;

extern const Provider<MaintenanceService> maintenanceServiceProvider;

extern const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider;

// Which of a vehicle's records a screen shows: the latest `limit` of `types` (none: of every kind).
struct TruckRecordsRequest {
    QString truckId;
    QList<MaintenanceType> types;
    qint64 limit = 1;
    friend bool operator==(const TruckRecordsRequest&, const TruckRecordsRequest&) = default;
};
size_t qHash(const TruckRecordsRequest& request, size_t seed = 0);

// The latest records of a vehicle, one page; kept per request until whoever changes a record
// forgets them (forgetTruckMaintenanceRecords: they do not follow the maintenance revision).
extern const FutureProviderFamily<MaintenanceRecordPage, TruckRecordsRequest> truckMaintenanceRecordsProvider;
// Every vehicle's kept records are read again when next shown.
void forgetTruckMaintenanceRecords(ProviderContainer& account);

} // namespace quorvane
