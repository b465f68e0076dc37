#pragma once

// The one way into the company's fleet operations: the snapshot, a vehicle's repair history, the
// nine commands that change a vehicle's condition and, after every change made here, the refresh
// that makes the screens showing them read again. The backend decides who may run a command and
// whether it applies; a command repeated with the same request id changes nothing more.

#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/RepairHistory.h"

#include <functional>
#include <optional>

namespace quorvane {

class BackendClient;

// The name of the backend procedure of each command.
QString fleetOperationProcedure(FleetOperation operation);

// The four safety items of an inspection; true = passed.
struct FleetInspectionChecklist {
    bool brakes = false;
    bool tyres = false;
    bool lights = false;
    bool body = false;
};

struct FleetRepairPlan {
    QString truckId;
    QString requestId;
    QString description;
    std::optional<QString> defectId;
    std::optional<QString> scheduleId;
    std::optional<QString> assignedTo;
    // As typed, blanks kept.
    QString serviceProvider;
    std::optional<double> estimatedCost;
    std::optional<Instant> expectedReturnAt;
    std::optional<Instant> appointmentAt;
    bool requiresApproval = false;
};

struct FleetRepairCompletion {
    QString jobId;
    double cost = 0;
    double odometer = 0;
    QString reason;
    // The invoice of the booked expense the repair takes over; none books a new expense.
    std::optional<QString> sourceInvoiceId;
    bool returnToService = false;
};

class FleetOperationsRepository {
public:
    FleetOperationsRepository(BackendClient& client, std::function<void()> refresh);

    QCoro::Task<FleetOperationsSnapshot> loadSnapshot(QStringList truckIds);
    QCoro::Task<RepairHistoryPage> fetchRepairHistoryPage(QString truckId, std::optional<RepairHistoryCursor> cursor);
    // The vehicle's maintenance expenses booked from supplier invoices that no repair took over
    // yet; completing a repair may take one over instead of booking its cost again.
    QCoro::Task<QList<MaintenanceRecord>> fetchBookedRepairExpenses(QString truckId);

    // The commands. Texts go trimmed (the service provider as typed), instants in UTC. Each ends
    // after the procedure and the refresh; a refused one fails with the backend's error and
    // refreshes nothing.
    QCoro::Task<void> setAvailability(QString truckId, FleetAvailability state, QString reason,
        std::optional<Instant> expectedReturnAt);
    QCoro::Task<void> reportDefect(QString truckId, QString requestId, QString summary, QString severity,
        QStringList documentIds);
    QCoro::Task<void> recordInspection(QString truckId, QString requestId, FleetInspectionChecklist checklist,
        QString note, QStringList documentIds);
    QCoro::Task<void> planRepairJob(FleetRepairPlan plan);
    QCoro::Task<void> approveRepairBudget(QString jobId, QString reason);
    QCoro::Task<void> startRepairJob(QString jobId);
    QCoro::Task<void> completeRepairJob(FleetRepairCompletion completion);
    QCoro::Task<void> cancelRepairJob(QString jobId, QString reason);
    QCoro::Task<void> resolveDefect(QString defectId, QString reason);

    // The one path of the commands: the procedure, then the refresh.
    QCoro::Task<void> runRpc(FleetOperation operation, Json parameters);

    // Moves the fleet operations, maintenance and work-order revisions, in that order: a repair
    // changes the maintenance history and may change what work orders show of the truck.
    void refresh() const;

private:
    BackendClient& m_client;
    std::function<void()> m_refresh;
};

} // namespace quorvane
