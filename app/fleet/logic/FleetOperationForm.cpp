/*
 * Holds the decisions behind the fleet operation dialog as plain functions without state. An
 * operation picks the title and the fields that validateFleetOperation checks, and the errors come
 * back per field as bilingual texts. A repair job's status and approval decide which buttons are
 * offered, and a booked expense can supply the cost and mileage text that the same validation then
 * reads.
 */
#include "fleet/logic/FleetOperationForm.h"

#include "core/util/DateHelpers.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"

#include <cmath>

namespace quorvane {

namespace {

// Zero is accepted, so "0" passes and "-5" fails. Text that does not parse, infinity and NaN fail
// too.
bool validAmount(const QString& text)
{
    const std::optional<double> value = parseDecimalText(text);
    return value && std::isfinite(*value) && *value >= 0;
}

} // namespace

QString fleetOperationTitle(FleetOperation operation, Language language)
{
    switch (operation) {
    case FleetOperation::availability:
        return TextPair{"Change availability", "Промени готовността"}.pick(language);
    case FleetOperation::defect:
        return TextPair{"Report defect", "Докладвай дефект"}.pick(language);
    case FleetOperation::inspection:
        return TextPair{"Record inspection", "Запиши проверка"}.pick(language);
    case FleetOperation::plan:
        return TextPair{"Plan repair", "Планирай ремонт"}.pick(language);
    case FleetOperation::approve:
        return TextPair{"Approve repair budget", "Одобри бюджета за ремонта"}.pick(language);
    case FleetOperation::start:
        return TextPair{"Start repair", "Започни ремонт"}.pick(language);
    case FleetOperation::complete:
        return TextPair{"Complete repair", "Завърши ремонт"}.pick(language);
    case FleetOperation::cancel:
        return TextPair{"Cancel repair", "Отмени ремонт"}.pick(language);
    case FleetOperation::resolve:
        return TextPair{"Resolve defect", "Отстрани дефект"}.pick(language);
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return {};
}

// For a planned job that waits for approval, an owner is offered approve and cancel, and another
// member only cancel. Once approvedAt is set, or if no approval is needed, the offer becomes
// start, complete and cancel. Complete does not depend on the planned status. A missing role
// equals neither literal, so it never gets approve.
RepairJobActions repairJobActions(const FleetRepairJob& job, const std::optional<QString>& memberRole)
{
    const bool waiting = job.requiresApproval && !job.approvedAt;
    const bool cleared = !waiting;
    const bool planned = job.status == u"planned";
    RepairJobActions actions;
    actions.approve = planned && waiting && (memberRole == u"admin" || memberRole == u"owner");
    actions.start = planned && cleared;
    actions.complete = cleared;
    actions.cancel = true;
    return actions;
}

FleetOperationErrors validateFleetOperation(FleetOperation operation, const FleetOperationFields& fields)
{
    FleetOperationErrors errors;
    const bool description = operation == FleetOperation::defect || operation == FleetOperation::plan;
    if (description && fields.description.trimmed().isEmpty())
        errors.description = fleetOperationTexts::enterDescription;
    bool reasonRequired = false;
    // There is no default, so compilers that warn about unhandled enumerators can point here when
    // an operation is added.
    switch (operation) {
    case FleetOperation::availability:
    case FleetOperation::approve:
    case FleetOperation::complete:
    case FleetOperation::cancel:
    case FleetOperation::resolve:
        reasonRequired = true;
        break;
    case FleetOperation::inspection:
        // An inspection needs an explanation only when at least one item was left unticked.
        reasonRequired = !fields.allPassed;
        break;
    case FleetOperation::defect:
    case FleetOperation::plan:
    case FleetOperation::start:
        break;
    }
    // Trimmed first, so a reason of spaces alone counts as missing.
    if (reasonRequired && fields.reason.trimmed().isEmpty())
        errors.reason = fleetOperationTexts::enterReason;
    if (operation == FleetOperation::plan) {
        const bool mayBeEmpty = !fields.requiresApproval;
        // Without approval a blank cost passes, but "abc" or "-1" still fails. With approval the
        // text always goes to validAmount, as there must be an amount to approve.
        if (!(mayBeEmpty && fields.cost.trimmed().isEmpty()) && !validAmount(fields.cost))
            errors.cost = fleetSharedTexts::validNumber;
    }
    if (operation == FleetOperation::complete) {
        if (!validAmount(fields.cost))
            errors.cost = fleetSharedTexts::validNumber;
        if (!validAmount(fields.mileage))
            errors.mileage = fleetSharedTexts::validNumber;
    }
    return errors;
}

// A missing expense cost counts as 0: no cost and parts of 25 give "25.00", a cost of 120 with
// those parts "145.00". The odometer is rounded to whole kilometres, 123456.7 to "123457".
BookedExpenseFill bookedExpenseFill(const std::optional<MaintenanceRecord>& expense, const Truck& truck)
{
    if (expense)
        return {QString::number(expense->cost.value_or(0) + partsTotal(*expense), 'f', 2),
            QString::number(expense->odometerAtService, 'f', 0)};
    // lastOdometer wins over mileage. With neither, the field stays empty rather than showing 0.
    std::optional<double> odometer = truck.lastOdometer;
    if (!odometer)
        odometer = truck.mileage;
    return {QString(), odometer ? QString::number(*odometer, 'f', 0) : QString()};
}

QString bookedExpenseLabel(const MaintenanceRecord& expense, Language language)
{
    QString provider = expense.serviceProvider.value_or(QString()).trimmed();
    // A provider that is absent or only spaces is replaced by the maintenance type's label, so the
    // middle part is not left blank.
    if (provider.isEmpty())
        provider = maintenanceTypeLabel(language, expense.maintenanceType, expense.customTypeName);
    return formatDateDotted(sofiaCalendarDay(expense.serviceDate)) + u" · "_qs + provider + u" · €"_qs
        + QString::number(expense.cost.value_or(0) + partsTotal(expense), 'f', 2);
}

} // namespace quorvane
