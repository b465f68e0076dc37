/*
 * Works out what the fleet dialogs and editors show when they open, from the vehicle, the
 * operations snapshot and stored maintenance records or schedules. Each function fills a plain
 * start structure and stores nothing. Numbers become field texts through the helpers at the top,
 * where a missing or non-finite value leaves the field empty. The service keys chosen here tie a
 * record to the matching entry of the editor's service list.
 */
#include "fleet/logic/FleetStartStates.h"

#include "core/util/TextHelpers.h"

#include <QUuid>

#include <cmath>

namespace quorvane {

namespace {

// Whole kilometres; none for a reading that is not a number.
QString wholeNumberText(std::optional<double> value)
{
    // Rounds instead of cutting off: 120000.7 gives "120001". The 'f' format keeps large readings
    // out of exponent notation.
    if (!value || !std::isfinite(*value))
        return {};
    return QString::number(*value, 'f', 0);
}

std::optional<double> firstReading(std::initializer_list<std::optional<double>> readings)
{
    // The order of the arguments is the order of preference. Zero counts as a reading, so a later
    // value is tried only when the earlier ones are missing or not finite.
    for (const std::optional<double>& reading : readings) {
        if (reading && std::isfinite(*reading))
            return reading;
    }
    return std::nullopt;
}

QString twoDecimals(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    // Two places with a decimal point whatever the locale: 1234.5 gives "1234.50".
    return QString::number(*value, 'f', 2);
}

} // namespace

QString maintenanceCustomScheduleKey(const std::optional<QString>& customName)
{
    // The name is normalised, so that a record and a schedule whose names differ in letter case or
    // outer blanks get the same key.
    return maintenanceServiceKey::customSchedulePrefix.toString() + normalizeLowerTrim(customName);
}

QStringList inspectionChecklistSeeds()
{
    // The same four names as the fields of FleetInspectionChecklist; a new item has to be added in
    // both places.
    return {u"brakes"_qs, u"tyres"_qs, u"lights"_qs, u"body"_qs};
}

FleetOperationDialogStart fleetOperationDialogStart(const Truck& truck, const FleetOperationsSnapshot& snapshot,
    const std::optional<FleetRepairJob>& repairJob, const std::optional<FleetDefect>& defect)
{
    FleetOperationDialogStart start;
    // Made once per opened dialog. Sending the same start again repeats the id, by which the
    // backend recognises a repeated command; a new id for each attempt would lose that.
    start.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const FleetAvailability availability = fleetAvailabilityOf(snapshot, truck.id);
    // Unknown is not offered as a choice to save, so the dialog proposes available instead.
    start.availability = availability == FleetAvailability::unknown ? FleetAvailability::available : availability;
    start.defectSeverity = u"major"_qs;
    // Every item starts as not passed, so that a pass has to be given on purpose.
    for (const QString& key : inspectionChecklistSeeds())
        start.checklist.append({key, false});
    // A repair job goes before a defect: when both are given, the text comes from the job and the
    // defect's summary is not used. With neither, the reason starts empty.
    if (repairJob) {
        start.repairJobId = repairJob->id;
        start.reasonText = repairJob->description;
    } else if (defect) {
        start.reasonText = defect->summary;
    }
    start.odometerText = wholeNumberText(firstReading({truck.lastOdometer, truck.mileage}));
    return start;
}

MaintenanceRecordEditorStart newMaintenanceRecordStart(const Truck& truck, Instant now,
    const NewMaintenanceRecordPresets& presets)
{
    MaintenanceRecordEditorStart start;
    start.serviceDate = now;
    // A full service gets its own key; every other kind, custom included, starts as an inspection,
    // and a custom one also brings its name along. Without a preset kind the key stays as
    // constructed.
    if (presets.type) {
        if (*presets.type == MaintenanceType::custom)
            start.customName = presets.customName.value_or(QString());
        start.serviceKey = (*presets.type == MaintenanceType::fullService ? maintenanceServiceKey::fullService
                                                                          : maintenanceServiceKey::inspectionSeed)
                               .toString();
    }
    if (presets.partName) {
        PartReplaced part;
        part.name = *presets.partName;
        part.quantity = 1;
        start.parts.append(part);
    }
    // A reading the caller knows goes before the truck's own. With none known, a last odometer of
    // 120000.4 and a mileage of 119000, the field shows "120000".
    start.odometerText = wholeNumberText(firstReading({presets.knownOdometer, truck.lastOdometer, truck.mileage}));
    return start;
}

MaintenanceRecordEditorStart existingMaintenanceRecordStart(const MaintenanceRecord& record,
    const QList<MaintenanceSchedule>& schedules)
{
    MaintenanceRecordEditorStart start;
    start.serviceDate = record.serviceDate;
    start.odometerText = wholeNumberText(record.odometerAtService);
    start.costText = twoDecimals(record.cost);
    start.currency = record.currency;
    start.serviceProvider = record.serviceProvider.value_or(QString());
    start.notes = record.notes.value_or(QString());
    start.customName = record.customTypeName.value_or(QString());
    start.parts = record.partsReplaced;

    // A full service needs no search by name, so it returns before the schedules are looked at; a
    // custom name it carries is still in the start.
    if (record.maintenanceType == MaintenanceType::fullService) {
        start.serviceKey = maintenanceServiceKey::fullService.toString();
        return start;
    }
    const QString name = normalizeLowerTrim(record.customTypeName);
    for (const MaintenanceSchedule& schedule : schedules) {
        // Kind and name must both match. The test for an empty name keeps a nameless record from
        // being tied to a nameless schedule. The first match in list order wins.
        if (!name.isEmpty() && schedule.maintenanceType == record.maintenanceType
            && normalizeLowerTrim(schedule.customTypeName) == name) {
            start.serviceKey = maintenanceCustomScheduleKey(name);
            return start;
        }
    }
    // Custom… keeps a custom record's kind and asks again for a missing name; any other kind is
    // offered as it was stored, so that an unchanged edit does not rewrite it.
    start.serviceKey = (record.maintenanceType == MaintenanceType::custom ? maintenanceServiceKey::customEntry
                                                                          : maintenanceServiceKey::recordOwn)
                           .toString();
    return start;
}

MaintenanceScheduleEditorStart newMaintenanceScheduleStart(MaintenanceType preset)
{
    MaintenanceScheduleEditorStart start;
    start.type = preset;
    start.remindersEnabled = true;
    // The intervals are proposals from the defaults of the preset kind, written as text for the
    // fields.
    start.intervalKmText = QString::number(maintenanceTypeDefaults(preset).intervalKm);
    start.intervalDaysText = QString::number(maintenanceTypeDefaults(preset).intervalDays);
    return start;
}

MaintenanceScheduleEditorStart existingMaintenanceScheduleStart(const MaintenanceSchedule& schedule)
{
    MaintenanceScheduleEditorStart start;
    start.type = schedule.maintenanceType;
    // A full service is what the fleet is planned around: its reminders cannot be switched off.
    start.remindersEnabled = schedule.maintenanceType == MaintenanceType::fullService || schedule.remindersEnabled;
    start.customName = schedule.customTypeName.value_or(QString());
    // A missing interval leaves its field empty, and the kind's default is not put in its place,
    // so editing does not bring in an interval the schedule never had.
    start.intervalKmText = wholeNumberText(schedule.intervalKm);
    if (schedule.intervalDays)
        start.intervalDaysText = QString::number(*schedule.intervalDays);
    start.estimatedCostText = twoDecimals(schedule.estimatedCost);
    start.notes = schedule.notes.value_or(QString());
    return start;
}

} // namespace quorvane
