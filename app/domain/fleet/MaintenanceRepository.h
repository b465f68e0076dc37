#pragma once

#include "domain/fleet/ServiceDue.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// The maintenance schedules and records of the company's vehicles.
class MaintenanceRepository {
public:
    // `onChange` runs after every maintenance change saved through the repository.
    MaintenanceRepository(BackendClient& client, std::function<void()> onChange = {})
        : m_client(client), m_onChange(std::move(onChange))
    {
    }
    BackendClient& client() const { return m_client; }
    void notifyChanged() const
    {
        if (m_onChange)
            m_onChange();
    }

    // The active schedules and all records of the vehicles, read in chunks of 100 vehicles and
    // pages of 500 rows by id. StateError "Maintenance pagination did not advance" when a page
    // ends where the previous one did.
    QCoro::Task<MaintenanceBundle> loadForTrucks(QSet<QString> truckIds);
    // The vehicle's active schedules, the shortest kilometre interval first.
    QCoro::Task<QList<MaintenanceSchedule>> loadActiveMaintenanceSchedules(QString truckId);

private:
    BackendClient& m_client;
    std::function<void()> m_onChange;
};

class MaintenanceAlertService {
public:
    MaintenanceAlertService(MaintenanceRepository& repository, const Clock& clock)
        : m_repository(repository), m_clock(clock)
    {
    }
    // The service-due summaries of the vehicles, the most urgent first.
    QCoro::Task<QList<ServiceDueSummary>> loadSummaries(QList<Truck> trucks);

private:
    MaintenanceRepository& m_repository;
    const Clock& m_clock;
};

} // namespace quorvane
