#pragma once

#include "core/runtime/AsyncGuard.h"
#include "domain/fleet/ServiceDue.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// A schedule as its editor hands it over.
struct MaintenanceScheduleChanges {
    MaintenanceType maintenanceType = MaintenanceType::fullService;
    std::optional<QString> customTypeName;
    double intervalKm = 0;
    std::optional<qint64> intervalDays;
    std::optional<double> estimatedCost;
    std::optional<QString> notes;
    bool remindersEnabled = true;

    friend bool operator==(const MaintenanceScheduleChanges&, const MaintenanceScheduleChanges&) = default;
};

// A page of one vehicle's records, the latest service first; `hasMore` when older ones follow.
struct MaintenanceRecordPage {
    QList<MaintenanceRecord> records;
    bool hasMore = false;
};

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

    // The active schedules of the vehicles: read in chunks of 100 vehicles (in the order given)
    // and pages of 500 rows by id, each chunk until an empty page. StateError "Maintenance
    // pagination did not advance" when a page ends where the previous one did.
    QCoro::Task<QList<MaintenanceSchedule>> fetchActiveSchedulesForTrucks(QStringList truckIds);
    // For each active schedule of the vehicles the latest record that matches it (as the service
    // due picks it: the same kind and name, for the schedule or for none; the latest service,
    // then the latest written, then the least id), each record once, picked by the backend in
    // chunks of 100 vehicles.
    QCoro::Task<QList<MaintenanceRecord>> fetchLatestRecordsForTrucks(QStringList truckIds);
    // The vehicle's active schedules, the shortest kilometre interval first.
    QCoro::Task<QList<MaintenanceSchedule>> loadActiveMaintenanceSchedules(QString truckId);
    // At most `limit` of the vehicle's records of `types` (none: of every kind), the latest service
    // first and of one service time the greatest id, after `after` (none: from the latest): the
    // next page starts after the last record of this one.
    QCoro::Task<MaintenanceRecordPage> fetchRecordsPageForTruck(QString truckId, QList<MaintenanceType> types,
        qint64 limit, std::optional<MaintenanceRecord> after = std::nullopt);
    // The record of that id as stored now, or none (missing, or not the user's to see).
    QCoro::Task<std::optional<MaintenanceRecord>> fetchRecord(QString recordId);
    // The full-service record an invoice wrote for the vehicle, or none.
    QCoro::Task<std::optional<MaintenanceRecord>> findInvoiceFullServiceRecord(QString invoiceId, QString truckId);

    // The writes answer the stored row and then report the change once. The backend stamps the
    // creation and change times itself; a refused write reports nothing.
    // A new record of `record`'s vehicle and company (its id and times are not sent).
    QCoro::Task<MaintenanceRecord> insertRecord(MaintenanceRecord record);
    // Rewrites the record's service fields; its vehicle, company and creation time stay.
    QCoro::Task<MaintenanceRecord> updateRecord(MaintenanceRecord record);
    QCoro::Task<void> deleteRecord(QString recordId);

    // A new active schedule of `schedule`'s vehicle and company (its id and times are not sent).
    QCoro::Task<MaintenanceSchedule> insertSchedule(MaintenanceSchedule schedule);
    // Writes the kind, the kilometre interval and the reminders always; the name, the day
    // interval, the estimated cost and the notes only where `changes` has one, so that a value
    // cleared in the editor stays as stored.
    QCoro::Task<MaintenanceSchedule> updateSchedule(QString scheduleId, MaintenanceScheduleChanges changes);
    // Schedules are never deleted: a removed one stops being active.
    QCoro::Task<void> deactivateSchedule(QString scheduleId);

private:
    // A change saved while the account ended is told to nobody: what `onChange` tells went with it.
    void notifyChangedWhile(const AsyncGuard::Ticket& alive) const
    {
        if (alive)
            notifyChanged();
    }

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each takes the client into its frame before it waits more than once, and tells of a change
    // only while `m_lifetime`'s ticket holds.
    BackendClient& m_client;
    std::function<void()> m_onChange;
    AsyncGuard m_lifetime;
};

// What a user recorded of one service of a vehicle.
struct MaintenanceRecordInput {
    MaintenanceType maintenanceType = MaintenanceType::fullService;
    std::optional<QString> customTypeName;
    Instant serviceDate;
    double odometerAtService = 0;
    std::optional<double> cost;
    QString currency = QStringLiteral("EUR");
    std::optional<QString> serviceProvider;
    std::optional<QString> notes;
    QList<PartReplaced> partsReplaced;

    friend bool operator==(const MaintenanceRecordInput&, const MaintenanceRecordInput&) = default;
};

// A booked full service of a vehicle, as an invoice tells it.
struct FullServiceReset {
    QString companyId;
    QString currency;
    QString invoiceId;
    Instant serviceDate;
    std::optional<QString> serviceProvider;
    double cost = 0;
    double odometer = 0;
    QString truckId;
};

// The maintenance of many vehicles at once, the schedule a recorded service counts for, and the
// full-service record an invoice writes.
class MaintenanceService {
public:
    explicit MaintenanceService(MaintenanceRepository& repository) : m_repository(repository) {}
    MaintenanceRepository& repository() const { return m_repository; }

    // The active schedules of the vehicles and the latest record of each, both read at the same
    // time; nothing is asked for no vehicles. A failure of either read fails the load.
    QCoro::Task<MaintenanceBundle> loadForTrucks(QStringList truckIds);
    // The service-due items of one vehicle: its active schedules, then its records, evaluated at
    // `mileage` (none: the vehicle's own odometer) on `today`.
    QCoro::Task<QList<ServiceDueItem>> loadTruckServiceDue(Truck truck, std::optional<double> mileage, QDate today);
    // The vehicle's active schedule of the same kind and name (trimmed, any letter case), else (not
    // custom) of the same kind, else a new one with the kind's default intervals and reminders on.
    // The backend decides under a lock per vehicle, so saves at the same time agree on one. No
    // change is reported: the record written next reports it.
    QCoro::Task<MaintenanceSchedule> ensureSchedule(QString truckId, MaintenanceType type,
        std::optional<QString> customTypeName = std::nullopt);
    // The vehicle's full-service record of the invoice, under its full-service schedule with the
    // next due values of that schedule: written, or for an invoice booked before rewritten (its
    // notes and parts kept, a custom name cleared). One change is reported.
    QCoro::Task<MaintenanceRecord> applyFullServiceReset(FullServiceReset reset);

    // The schedule a service of the vehicle counts for: a full service always has one (found or
    // made, as ensureSchedule); any other kind the first active schedule with reminders on, of
    // the same kind and name (trimmed, any letter case), else none.
    QCoro::Task<std::optional<MaintenanceSchedule>> scheduleForService(QString truckId, MaintenanceType type,
        std::optional<QString> customTypeName);
    // A new record of the vehicle, under its schedule with that schedule's next due values.
    QCoro::Task<MaintenanceRecord> recordMaintenance(QString companyId, QString truckId, MaintenanceRecordInput input);
    // The record rewritten from the input, its schedule and next due values found again as for a
    // new one; its vehicle, company and source invoice stay.
    QCoro::Task<MaintenanceRecord> updateMaintenance(MaintenanceRecord record, MaintenanceRecordInput input);

private:
    // OwnerGoneError once the service (and the repository with it) ended with its account.
    static void throwIfEnded(const AsyncGuard::Ticket& alive);

    // The service and its repository end with their account, also while one of its coroutines
    // waits: each goes on to the repository after a wait only while `m_lifetime`'s ticket holds.
    MaintenanceRepository& m_repository;
    AsyncGuard m_lifetime;
};

// The next service of a schedule after one at `odometer` on `serviceDay`: the odometer plus the
// kilometre interval, and the day plus the day interval when the schedule has one.
struct NextServiceDue {
    std::optional<QDate> date;
    double km = 0;
};
NextServiceDue computeNextDue(const MaintenanceSchedule& schedule, const QDate& serviceDay, double odometer);

class MaintenanceAlertService {
public:
    MaintenanceAlertService(MaintenanceService& service, const Clock& clock) : m_service(service), m_clock(clock) {}
    // The service-due summaries of the vehicles, the most urgent first; a vehicle's odometer in
    // `odometerByTruckId` (its GPS reading) comes before the one stored with it.
    QCoro::Task<QList<ServiceDueSummary>> loadSummaries(QList<Truck> trucks, QHash<QString, double> odometerByTruckId = {});

private:
    // The clock lives as long as the application: a summary takes it into its frame before it waits.
    MaintenanceService& m_service;
    const Clock& m_clock;
};

} // namespace quorvane
