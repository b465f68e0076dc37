/*
 * Sends the fleet's operations to the backend as remote procedure calls. Each change method turns
 * its arguments into named JSON parameters and hands them to runRpc, which picks the procedure,
 * waits for the answer and then runs the refresh callback. The loading methods bypass runRpc, so
 * reading triggers no refresh. The repository and its client must stay alive until a returned task
 * has finished.
 */
#include "fleet/logic/FleetOperationsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "domain/fleet/FleetRows.h"

namespace quorvane {

namespace {

// The time is converted to UTC before it is written: 10:30 in Sofia on a winter day goes out as
// 08:30. No time becomes JSON null, so the key is still sent.
Json optionalInstant(const std::optional<Instant>& at)
{
    return at ? Json(at->toUtc().toDateTime().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

// Text of spaces alone becomes an empty string, not null.
Json trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

Json idArray(const QStringList& ids)
{
    // Starts as an array so that an empty list is sent as [] and not as null.
    Json array = Json::array();
    for (const QString& id : ids)
        array.push_back(id.toStdString());
    return array;
}

} // namespace

// These names are the contract with the backend, and each must match a procedure there exactly.
// The parameter keys in the methods below belong to the same contract.
QString fleetOperationProcedure(FleetOperation operation)
{
    switch (operation) {
    case FleetOperation::availability:
        return QStringLiteral("fleet_set_availability");
    case FleetOperation::defect:
        return QStringLiteral("fleet_report_defect");
    case FleetOperation::inspection:
        return QStringLiteral("fleet_record_inspection");
    case FleetOperation::plan:
        return QStringLiteral("fleet_plan_repair_job");
    case FleetOperation::approve:
        return QStringLiteral("fleet_approve_repair_budget");
    case FleetOperation::start:
        return QStringLiteral("fleet_start_repair_job");
    case FleetOperation::complete:
        return QStringLiteral("fleet_complete_repair_job");
    case FleetOperation::cancel:
        return QStringLiteral("fleet_cancel_repair_job");
    case FleetOperation::resolve:
        return QStringLiteral("fleet_resolve_defect");
    }
    return {};
}

// The client is kept by reference and not owned. The callback may be empty, which refresh() allows
// for.
FleetOperationsRepository::FleetOperationsRepository(BackendClient& client, std::function<void()> refresh)
    : m_client(client), m_refresh(std::move(refresh))
{
}

QCoro::Task<FleetOperationsSnapshot> FleetOperationsRepository::loadSnapshot(QStringList truckIds)
{
    return loadFleetOperationsSnapshot(m_client, std::move(truckIds));
}

QCoro::Task<RepairHistoryPage> FleetOperationsRepository::fetchRepairHistoryPage(QString truckId,
    std::optional<RepairHistoryCursor> cursor)
{
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return quorvane::fetchRepairHistoryPage(m_client, std::move(truckId), std::move(cursor));
}

QCoro::Task<QList<MaintenanceRecord>> FleetOperationsRepository::fetchBookedRepairExpenses(QString truckId)
{
    Json p = Json::object();
    p["p_truck_id"] = truckId.toStdString();
    RestQuery call = m_client.rpc(QStringLiteral("fleet_booked_repair_expenses"), std::move(p));
    const Json rows = co_await call.execute();
    // An empty list is a valid answer and gives no expenses. An answer of another kind, such as
    // null or an object, is an error rather than "none".
    if (!rows.is_array())
        throw StateError(QStringLiteral("Booked repair expenses must be a list"));
    co_return records::listFromJson<MaintenanceRecord>(rows);
}

// The answer itself is discarded. If the call throws, refresh is skipped and the error reaches
// whoever awaits the task, so the callback runs only after a change that succeeded.
QCoro::Task<void> FleetOperationsRepository::runRpc(FleetOperation operation, Json parameters)
{
    RestQuery call = m_client.rpc(fleetOperationProcedure(operation), std::move(parameters));
    co_await call.execute();
    refresh();
}

// Like the other change methods, this is no coroutine itself: it builds the parameters and returns
// runRpc's task. The JSON is moved into that task, so the locals here may end before the call
// does.
QCoro::Task<void> FleetOperationsRepository::setAvailability(QString truckId, FleetAvailability state, QString reason,
    std::optional<Instant> expectedReturnAt)
{
    // A vehicle back in service expects no return.
    if (state == FleetAvailability::available)
        expectedReturnAt.reset();
    Json p = Json::object();
    p["p_truck_id"] = truckId.toStdString();
    p["p_state"] = storedValue(state).toStdString();
    p["p_reason"] = trimmed(reason);
    p["p_expected_return_at"] = optionalInstant(expectedReturnAt);
    return runRpc(FleetOperation::availability, std::move(p));
}

// The summary is trimmed, while the severity and the request id are sent exactly as given.
QCoro::Task<void> FleetOperationsRepository::reportDefect(QString truckId, QString requestId, QString summary,
    QString severity, QStringList documentIds)
{
    Json p = Json::object();
    p["p_truck_id"] = truckId.toStdString();
    p["p_request_id"] = requestId.toStdString();
    p["p_summary"] = trimmed(summary);
    p["p_severity"] = severity.toStdString();
    p["p_document_ids"] = idArray(documentIds);
    return runRpc(FleetOperation::defect, std::move(p));
}

QCoro::Task<void> FleetOperationsRepository::recordInspection(QString truckId, QString requestId,
    FleetInspectionChecklist checklist, QString note, QStringList documentIds)
{
    Json p = Json::object();
    p["p_truck_id"] = truckId.toStdString();
    p["p_request_id"] = requestId.toStdString();
    // The four results are sent one by one. No overall verdict goes with them, so whether the
    // inspection passed is not stated by this call.
    p["p_checklist"] = Json{{"brakes", checklist.brakes}, {"tyres", checklist.tyres}, {"lights", checklist.lights},
        {"body", checklist.body}};
    p["p_note"] = trimmed(note);
    p["p_document_ids"] = idArray(documentIds);
    return runRpc(FleetOperation::inspection, std::move(p));
}

QCoro::Task<void> FleetOperationsRepository::planRepairJob(FleetRepairPlan plan)
{
    Json p = Json::object();
    p["p_truck_id"] = plan.truckId.toStdString();
    p["p_request_id"] = plan.requestId.toStdString();
    p["p_description"] = trimmed(plan.description);
    p["p_defect_id"] = plan.defectId;
    p["p_schedule_id"] = plan.scheduleId;
    p["p_assigned_to"] = plan.assignedTo;
    p["p_service_provider"] = plan.serviceProvider.toStdString();
    // A missing estimate is sent as null, which stays distinct from an estimate of 0.
    p["p_estimated_cost"] = plan.estimatedCost ? Json(*plan.estimatedCost) : Json(nullptr);
    p["p_expected_return_at"] = optionalInstant(plan.expectedReturnAt);
    p["p_appointment_at"] = optionalInstant(plan.appointmentAt);
    // Decides later steps as well: repairJobActions holds back start and complete for a job that
    // requires approval until it has an approval time.
    p["p_requires_approval"] = plan.requiresApproval;
    return runRpc(FleetOperation::plan, std::move(p));
}

QCoro::Task<void> FleetOperationsRepository::approveRepairBudget(QString jobId, QString reason)
{
    Json p = Json::object();
    p["p_job_id"] = jobId.toStdString();
    p["p_reason"] = trimmed(reason);
    return runRpc(FleetOperation::approve, std::move(p));
}

// Takes no reason, in line with validateFleetOperation, which asks for none when a repair is
// started.
QCoro::Task<void> FleetOperationsRepository::startRepairJob(QString jobId)
{
    Json p = Json::object();
    p["p_job_id"] = jobId.toStdString();
    return runRpc(FleetOperation::start, std::move(p));
}

// The cost and odometer are sent as they are. The form's rule that both are finite and not
// negative has to be applied by the caller beforehand.
QCoro::Task<void> FleetOperationsRepository::completeRepairJob(FleetRepairCompletion completion)
{
    Json p = Json::object();
    p["p_job_id"] = completion.jobId.toStdString();
    p["p_cost"] = completion.cost;
    p["p_odometer"] = completion.odometer;
    p["p_reason"] = trimmed(completion.reason);
    p["p_source_invoice_id"] = completion.sourceInvoiceId;
    p["p_return_to_service"] = completion.returnToService;
    return runRpc(FleetOperation::complete, std::move(p));
}

QCoro::Task<void> FleetOperationsRepository::cancelRepairJob(QString jobId, QString reason)
{
    Json p = Json::object();
    p["p_job_id"] = jobId.toStdString();
    p["p_reason"] = trimmed(reason);
    return runRpc(FleetOperation::cancel, std::move(p));
}

// Addressed by the defect's id, whereas approve, start, complete and cancel go by the repair job's
// id.
QCoro::Task<void> FleetOperationsRepository::resolveDefect(QString defectId, QString reason)
{
    Json p = Json::object();
    p["p_defect_id"] = defectId.toStdString();
    p["p_reason"] = trimmed(reason);
    return runRpc(FleetOperation::resolve, std::move(p));
}

void FleetOperationsRepository::refresh() const
{
    // Calling an empty std::function throws std::bad_function_call, which would make a change that
    // had already succeeded look failed.
    if (m_refresh)
        m_refresh();
}

} // namespace quorvane
