#pragma once

// The rules of the fleet operation dialog and of the truck's repair buttons: the titles, which
// fields an operation checks and how, which repair actions a member is offered, and what a booked
// maintenance expense fills in.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"

#include <QString>

#include <optional>

namespace quorvane {

QString fleetOperationTitle(FleetOperation operation, Language language);

// The actions of a repair job the panel offers. Approving a budget is for owners and admins; the
// backend decides again.
struct RepairJobActions {
    bool approve = false;
    bool start = false;
    bool complete = false;
    bool cancel = true;
    friend bool operator==(const RepairJobActions&, const RepairJobActions&) = default;
};
RepairJobActions repairJobActions(const FleetRepairJob& job, const std::optional<QString>& memberRole);

struct FleetOperationFields {
    QString description;
    QString reason;
    QString cost;
    QString mileage;
    // Every inspection item ticked.
    bool allPassed = false;
    bool requiresApproval = false;
};

struct FleetOperationErrors {
    std::optional<TextPair> description;
    std::optional<TextPair> reason;
    std::optional<TextPair> cost;
    std::optional<TextPair> mileage;
    bool any() const { return description || reason || cost || mileage; }
};
FleetOperationErrors validateFleetOperation(FleetOperation operation, const FleetOperationFields& fields);

// The cost and mileage a chosen booked expense fills in (its cost with its parts, its odometer);
// without one the cost is empty and the mileage the vehicle's own.
struct BookedExpenseFill {
    QString cost;
    QString mileage;
};
BookedExpenseFill bookedExpenseFill(const std::optional<MaintenanceRecord>& expense, const Truck& truck);
// "01.12.2026 · Sofia Trucks · €145.00".
QString bookedExpenseLabel(const MaintenanceRecord& expense, Language language);

namespace fleetOperationTexts {
inline constexpr TextPair enterDescription{"Enter a description", "Въведи описание"};
inline constexpr TextPair enterReason{"Enter a reason", "Въведи основание"};
} // namespace fleetOperationTexts

} // namespace quorvane
