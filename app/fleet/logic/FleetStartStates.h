#pragma once

// What the fleet's dialogs and editors hold when they open. Each is a plain value built from the
// truck, the operations snapshot or the record being edited, so that a dialog only shows it and
// the rules can be tested without a window.

#include "core/runtime/Instant.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The service choice of the maintenance record editor is one of these keys, or "custom:" and a
// normalised schedule name (maintenanceCustomScheduleKey).
namespace maintenanceServiceKey {
inline constexpr QStringView fullService{u"full_service"};
// The preset entry of a new record opened for a kind other than full service.
inline constexpr QStringView inspectionSeed{u"inspection-seed"};
inline constexpr QStringView customEntry{u"custom-entry"};
// The edited record's own kind and name, when no other entry keeps them.
inline constexpr QStringView recordOwn{u"record-own"};
inline constexpr QStringView customSchedulePrefix{u"custom:"};
} // namespace maintenanceServiceKey

// "custom:" and the name as normalizeLowerTrim gives it.
QString maintenanceCustomScheduleKey(const std::optional<QString>& customName);

// The inspection checklist's items, in the order the form lists them.
QStringList inspectionChecklistSeeds();

struct InspectionChecklistItem {
    QString key;
    bool checked = false;

    friend bool operator==(const InspectionChecklistItem&, const InspectionChecklistItem&) = default;
};

// The fleet operation dialog (every FleetOperation) when it opens. Its other text fields and its
// switches start empty and off.
struct FleetOperationDialogStart {
    // Sent as p_request_id by the plan-repair, inspection and defect calls, so that a dialog
    // submitted twice is one request for the server.
    QString requestId;
    FleetAvailability availability = FleetAvailability::available;
    QString defectSeverity;
    QList<InspectionChecklistItem> checklist;
    QSet<QString> chosenDocumentIds;
    std::optional<QString> repairJobId;
    QString reasonText;
    QString odometerText;
};

FleetOperationDialogStart fleetOperationDialogStart(const Truck& truck, const FleetOperationsSnapshot& snapshot,
    const std::optional<FleetRepairJob>& repairJob, const std::optional<FleetDefect>& defect);

// The maintenance record editor when it opens. serviceKey is empty when nothing is chosen yet.
struct MaintenanceRecordEditorStart {
    Instant serviceDate;
    QString serviceKey;
    QString customName;
    QString odometerText;
    QString costText;
    QString currency;
    QString serviceProvider;
    QString notes;
    QList<PartReplaced> parts;
};

struct NewMaintenanceRecordPresets {
    std::optional<double> knownOdometer;
    std::optional<MaintenanceType> type;
    std::optional<QString> customName;
    std::optional<QString> partName;
};

MaintenanceRecordEditorStart newMaintenanceRecordStart(const Truck& truck, Instant now,
    const NewMaintenanceRecordPresets& presets);
MaintenanceRecordEditorStart existingMaintenanceRecordStart(const MaintenanceRecord& record,
    const QList<MaintenanceSchedule>& schedules);

// The maintenance schedule editor when it opens.
struct MaintenanceScheduleEditorStart {
    MaintenanceType type = MaintenanceType::fullService;
    bool remindersEnabled = false;
    QString customName;
    QString intervalKmText;
    QString intervalDaysText;
    QString estimatedCostText;
    QString notes;
};

MaintenanceScheduleEditorStart newMaintenanceScheduleStart(MaintenanceType preset);
MaintenanceScheduleEditorStart existingMaintenanceScheduleStart(const MaintenanceSchedule& schedule);

} // namespace quorvane
