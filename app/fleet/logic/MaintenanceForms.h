#pragma once

// The rules of the maintenance record and schedule editors: the entries a record's type is chosen
// from, the checks Save runs and the values Save hands over. The dialogs only show them.

#include "core/runtime/TextPair.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "fleet/logic/FleetStartStates.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// One entry of the record editor's type list.
struct MaintenanceTypeOption {
    QString key;
    QString label;
    MaintenanceType maintenanceType = MaintenanceType::custom;
    std::optional<QString> customTypeName;

    friend bool operator==(const MaintenanceTypeOption&, const MaintenanceTypeOption&) = default;
};

// What the record editor was opened for: a new record (with the opener's proposed type and
// name), or an existing record.
struct MaintenanceTypeOptionsFor {
    std::optional<MaintenanceType> seededType;
    std::optional<QString> seededCustomName;
    const MaintenanceRecord* editing = nullptr;
};

// Full Service; the seeded entry of a new record of another kind; the edited record's own kind
// and name when neither Full Service, a schedule nor Custom… says it; one entry per distinct
// schedule (kind and trimmed, lower-cased name, or its id without a name); full services first,
// the rest by label; "Custom…" last.
QList<MaintenanceTypeOption> buildMaintenanceTypeOptions(Language language, const QList<MaintenanceSchedule>& schedules,
    const MaintenanceTypeOptionsFor& openedFor);

// The editors' fields as Save reads them are what they opened with (FleetStartStates.h), edited.
using MaintenanceRecordFormFields = MaintenanceRecordEditorStart;
using MaintenanceScheduleFormFields = MaintenanceScheduleEditorStart;

struct MaintenanceRecordFormErrors {
    std::optional<TextPair> customName;
    std::optional<TextPair> odometer;
    bool any() const { return customName || odometer; }
};

MaintenanceRecordFormErrors validateMaintenanceRecordForm(const MaintenanceRecordFormFields& fields);
// The record the form describes under the selected entry (the first when none is selected); none
// when a figure is no number (a cost of only a separator).
std::optional<MaintenanceRecordInput> maintenanceRecordFormResult(const QList<MaintenanceTypeOption>& options,
    const MaintenanceRecordFormFields& fields);

// The add-part dialog's part; none while the name is empty. A cost that is no number is none, a
// quantity that is no number 1.
std::optional<PartReplaced> addedPart(const QString& name, const QString& number, const QString& quantity,
    const QString& cost);
// "2x - 15.50 EUR".
QString partLine(const PartReplaced& part, const QString& currency);

// The kinds a schedule may take, in declared order; a plain service only for a schedule that is
// one already.
QList<MaintenanceType> maintenanceScheduleTypeChoices(std::optional<MaintenanceType> editedType);

struct MaintenanceScheduleFormErrors {
    std::optional<TextPair> customName;
    std::optional<TextPair> intervalKm;
    std::optional<TextPair> intervalDays;
    bool any() const { return customName || intervalKm || intervalDays; }
};

MaintenanceScheduleFormErrors validateMaintenanceScheduleForm(const MaintenanceScheduleFormFields& fields);
// None when the estimated cost is no number.
std::optional<MaintenanceScheduleChanges> maintenanceScheduleFormResult(const MaintenanceScheduleFormFields& fields);

namespace maintenanceFormTexts {
inline constexpr TextPair enterCustomName{"Please enter a custom type name", "Моля, въведете име на персонализиран тип"};
inline constexpr TextPair enterOdometer{"Please enter odometer reading", "Моля, въведете показание на километража"};
inline constexpr TextPair enterKmInterval{"Please enter the km interval", "Въведете км интервал"};
} // namespace maintenanceFormTexts

} // namespace quorvane
