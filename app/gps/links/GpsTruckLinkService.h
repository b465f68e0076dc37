#pragma once

// Ties a live GPS vehicle to a fleet truck: makes sure the company's server holds an active copy
// of the vehicle's GPS login and exactly one active link row joins the provider vehicle and the
// truck, reusing the vehicle's or the truck's row (the truck's own row is switched off when both
// exist). One run at a time for the account: a second one is refused while the first is saved,
// and the backend refuses a racing second active row of a truck or vehicle.

#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRepository.h"

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsAccountRegistry;

class GpsTruckLinkService {
public:
    // `refreshed` reads the logins and links again after a run.
    GpsTruckLinkService(BackendGpsFleetLinkRepository& repository, GpsAccountRegistry& registry, std::function<void()> refreshed)
        : m_repository(repository), m_registry(registry), m_refreshed(std::move(refreshed))
    {
    }

    // Fails with "Vehicle "<registration>" has no GPS account context.", "Active GPS account not
    // found for "<registration>".", "Stored credentials not found for <label>. Reconnect the GPS
    // account and try again." or the backend's error; writes done before a failure stay.
    QCoro::Task<void> linkGpsVehicleToTruck(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle);

private:
    QCoro::Task<void> runLink(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle);

    BackendGpsFleetLinkRepository& m_repository;
    GpsAccountRegistry& m_registry;
    std::function<void()> m_refreshed;
    bool m_running = false;
};

} // namespace quorvane
