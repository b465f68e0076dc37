// What the operation dialog, the maintenance editors and the editor's truck field hold when they
// open.

#include "fleet/logic/FleetStartStates.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace quorvane {
namespace {

// Checks with plain values, without a window or a backend, what the dialog and the editors hold
// when they open. Small builders make a truck and a snapshot, a start function turns them into
// texts and keys, and the tests compare the fields. The same rules recur throughout: a more
// specific source wins over a general one, odometer readings are rounded to whole kilometres,
// costs get two decimals, and a missing value gives an empty text, not a zero.
Truck truckWith(std::optional<double> lastOdometer, std::optional<double> mileage)
{
    Truck truck;
    truck.id = u"truck-1"_qs;
    truck.plateNumber = u"CB1234KX"_qs;
    truck.lastOdometer = lastOdometer;
    truck.mileage = mileage;
    return truck;
}

// Holds a single state. The truck built above has the id "truck-1", so passing another id gives a
// snapshot that does not list it.
FleetOperationsSnapshot snapshotWith(const QString& truckId, FleetAvailability availability)
{
    FleetOperationsSnapshot snapshot;
    FleetVehicleState state;
    state.truckId = truckId;
    state.state = availability;
    snapshot.states.append(state);
    return snapshot;
}

TEST(FleetOperationDialogStartTest, StartsFromTheSnapshotTheJobOrTheDefectAndTheOdometer)
{
    FleetRepairJob job;
    job.id = u"job-1"_qs;
    job.description = u"Replace the clutch"_qs;
    FleetDefect defect;
    defect.summary = u"Clutch slips"_qs;

    // Each source is filled here to show which one wins: the job's description goes before the
    // defect's summary, and the last odometer, 412345.6 rounded to 412346, before the mileage of
    // 400000.
    const FleetOperationDialogStart fromJob = fleetOperationDialogStart(truckWith(412345.6, 400000),
        snapshotWith(u"truck-1"_qs, FleetAvailability::inWorkshop), job, defect);
    EXPECT_EQ(fromJob.availability, FleetAvailability::inWorkshop);
    EXPECT_EQ(fromJob.repairJobId, u"job-1"_qs);
    EXPECT_EQ(fromJob.reasonText, u"Replace the clutch"_qs);
    EXPECT_EQ(fromJob.odometerText, u"412346"_qs);
    EXPECT_EQ(fromJob.defectSeverity, u"major"_qs);
    // Lists compare item by item, so the order of the checks matters as well as each one starting
    // unticked.
    EXPECT_EQ(fromJob.checklist, (QList<InspectionChecklistItem>{{u"brakes"_qs, false}, {u"tyres"_qs, false},
                                     {u"lights"_qs, false}, {u"body"_qs, false}}));
    EXPECT_TRUE(fromJob.chosenDocumentIds.isEmpty());

    // A truck the snapshot does not list starts available; a truck without readings, empty.
    const FleetOperationDialogStart fromDefect = fleetOperationDialogStart(truckWith(std::nullopt, std::nullopt),
        snapshotWith(u"other"_qs, FleetAvailability::outOfService), std::nullopt, defect);
    EXPECT_EQ(fromDefect.availability, FleetAvailability::available);
    // Without a repair job the reason falls back to the defect's summary.
    EXPECT_EQ(fromDefect.reasonText, u"Clutch slips"_qs);
    EXPECT_FALSE(fromDefect.repairJobId);
    EXPECT_EQ(fromDefect.odometerText, QString());
    // The mileage is used only when there is no last odometer; 98000.4 rounds down to 98000.
    EXPECT_EQ(fleetOperationDialogStart(truckWith(std::nullopt, 98000.4), {}, std::nullopt, std::nullopt).odometerText,
        u"98000"_qs);

    // One dialog submits under one id; two dialogs do not share it.
    EXPECT_EQ(QUuid::fromString(fromJob.requestId).version(), QUuid::Random);
    EXPECT_NE(fromJob.requestId, fromDefect.requestId);
}

TEST(MaintenanceRecordStartTest, NewRecordKeysPartsAndOdometer)
{
    const Instant now = *Instant::parseIso(u"2026-12-18T08:00:00Z");
    struct Case {
        std::optional<MaintenanceType> preset;
        std::optional<QString> presetName;
        QString key;
        QString customName;
    };
    // Full service is the one preset here with a key of its own; the others, a plain service
    // included, share "inspection-seed". The preset name counts only for a custom type, so
    // "ignored" beside an oil change leaves the custom name empty.
    const Case cases[] = {
        {std::nullopt, std::nullopt, QString(), QString()},
        {MaintenanceType::fullService, std::nullopt, u"full_service"_qs, QString()},
        {MaintenanceType::oilChange, u"ignored"_qs, u"inspection-seed"_qs, QString()},
        {MaintenanceType::service, std::nullopt, u"inspection-seed"_qs, QString()},
        {MaintenanceType::custom, u"Tachograph check"_qs, u"inspection-seed"_qs, u"Tachograph check"_qs},
    };
    for (const Case& c : cases) {
        const MaintenanceRecordEditorStart start =
            newMaintenanceRecordStart(truckWith(150000, 90000), now, {std::nullopt, c.preset, c.presetName, std::nullopt});
        EXPECT_EQ(start.serviceKey, c.key) << start.serviceKey.toStdString();
        EXPECT_EQ(start.customName, c.customName);
        EXPECT_EQ(start.serviceDate, now);
        EXPECT_EQ(start.odometerText, u"150000"_qs);
        EXPECT_TRUE(start.parts.isEmpty());
    }

    // A preset part opens the editor with one row of quantity 1, while without it the list is
    // empty. The mileage of 90000.7 also shows rounding upwards.
    const MaintenanceRecordEditorStart withPart = newMaintenanceRecordStart(truckWith(std::nullopt, 90000.7), now,
        {std::nullopt, MaintenanceType::brakeInspection, std::nullopt, u"Brake pads"_qs});
    ASSERT_EQ(withPart.parts.size(), 1);
    EXPECT_EQ(withPart.parts[0].name, u"Brake pads"_qs);
    EXPECT_EQ(withPart.parts[0].quantity, 1);
    EXPECT_EQ(withPart.odometerText, u"90001"_qs);
    // A reading handed in with the request goes before both of the truck's own: 201000.2 is taken
    // over 150000 and rounded to 201000.
    EXPECT_EQ(newMaintenanceRecordStart(truckWith(150000, 90000), now, {201000.2, {}, {}, {}}).odometerText, u"201000"_qs);
    EXPECT_EQ(newMaintenanceRecordStart(truckWith(std::nullopt, std::nullopt), now, {}).odometerText, QString());
}

TEST(MaintenanceRecordStartTest, ExistingRecordKeysAndFields)
{
    MaintenanceSchedule tyres;
    tyres.maintenanceType = MaintenanceType::custom;
    // Spaces and capitals are there on purpose: names are compared trimmed and in lower case, so
    // this one matches "WINTER TYRES" and gives the key "custom:winter tyres".
    tyres.customTypeName = u"  Winter Tyres "_qs;
    MaintenanceSchedule oil;
    oil.maintenanceType = MaintenanceType::oilChange;
    // A schedule of a built-in kind can carry a name too; an oil change record matches it only if
    // both kind and name agree.
    oil.customTypeName = u"Gearbox oil"_qs;
    const QList<MaintenanceSchedule> schedules{tyres, oil};

    struct Case {
        MaintenanceType type;
        std::optional<QString> customName;
        QString key;
    };
    // Full service is settled by its kind, whatever the name. Otherwise a schedule of the same
    // kind and name gives "custom:" and the normalised name. With no such schedule, a custom
    // record, even one with a blank name, becomes "custom-entry", and any other kind "record-own".
    const Case cases[] = {
        {MaintenanceType::fullService, u"winter tyres"_qs, u"full_service"_qs},
        // A plain service stays one: it is offered as it was stored.
        {MaintenanceType::service, std::nullopt, u"record-own"_qs},
        {MaintenanceType::custom, u"WINTER TYRES"_qs, u"custom:winter tyres"_qs},
        {MaintenanceType::custom, u"   "_qs, u"custom-entry"_qs},
        {MaintenanceType::custom, std::nullopt, u"custom-entry"_qs},
        {MaintenanceType::custom, u"Summer tyres"_qs, u"custom-entry"_qs},
        // The name matches, the kind does not: the record's own kind and name.
        {MaintenanceType::oilChange, u"winter tyres"_qs, u"record-own"_qs},
        {MaintenanceType::oilChange, std::nullopt, u"record-own"_qs},
        {MaintenanceType::oilChange, u"gearbox OIL"_qs, u"custom:gearbox oil"_qs},
    };
    for (const Case& c : cases) {
        MaintenanceRecord record;
        record.maintenanceType = c.type;
        record.customTypeName = c.customName;
        EXPECT_EQ(existingMaintenanceRecordStart(record, schedules).serviceKey, c.key)
            << c.customName.value_or(u"-"_qs).toStdString();
    }

    MaintenanceRecord record;
    record.maintenanceType = MaintenanceType::oilChange;
    record.serviceDate = *Instant::parseIso(u"2026-03-01T09:30:00Z");
    record.odometerAtService = 123456.5;
    record.cost = 320.5;
    record.currency = u"BGN"_qs;
    record.serviceProvider = u"Sofia Truck Centre"_qs;
    PartReplaced filter;
    filter.name = u"Oil filter"_qs;
    record.partsReplaced = {filter};
    const MaintenanceRecordEditorStart start = existingMaintenanceRecordStart(record, {});
    EXPECT_EQ(start.serviceDate, record.serviceDate);
    // The half goes up: 123456.5 becomes 123457, where rounding to the even number would give
    // 123456.
    EXPECT_EQ(start.odometerText, u"123457"_qs);
    EXPECT_EQ(start.costText, u"320.50"_qs);
    EXPECT_EQ(start.currency, u"BGN"_qs);
    EXPECT_EQ(start.serviceProvider, u"Sofia Truck Centre"_qs);
    // Neither notes nor a custom name was set on the record, and both open as empty texts.
    EXPECT_EQ(start.notes, QString());
    EXPECT_EQ(start.customName, QString());
    EXPECT_EQ(start.parts, record.partsReplaced);
    // A cost that was never entered must open as an empty field; "0.00" would read as a service
    // that was free.
    record.cost.reset();
    EXPECT_EQ(existingMaintenanceRecordStart(record, {}).costText, QString());
}

TEST(MaintenanceScheduleStartTest, NewTakesTheDefaultsAndAFullServiceAlwaysReminds)
{
    const MaintenanceScheduleEditorStart fresh = newMaintenanceScheduleStart(MaintenanceType::airFilter);
    EXPECT_EQ(fresh.type, MaintenanceType::airFilter);
    // The intervals of a new schedule come from its type alone, as nothing else is passed in.
    EXPECT_EQ(fresh.intervalKmText, u"30000"_qs);
    EXPECT_EQ(fresh.intervalDaysText, u"365"_qs);
    EXPECT_TRUE(fresh.remindersEnabled);

    MaintenanceSchedule schedule;
    schedule.maintenanceType = MaintenanceType::fullService;
    schedule.remindersEnabled = false;
    schedule.intervalKm = 25000.4;
    schedule.estimatedCost = 1200;
    // The schedule has its reminders stored as off, yet a full service opens with them on.
    EXPECT_TRUE(existingMaintenanceScheduleStart(schedule).remindersEnabled);
    const MaintenanceScheduleEditorStart full = existingMaintenanceScheduleStart(schedule);
    EXPECT_EQ(full.intervalKmText, u"25000"_qs);
    // An existing schedule without an interval in days opens with the field empty; no default is
    // filled in as for a new one.
    EXPECT_EQ(full.intervalDaysText, QString());
    EXPECT_EQ(full.estimatedCostText, u"1200.00"_qs);

    // The same object is reused, so its reminders are still off; only the change of type makes the
    // stored setting count below.
    schedule.maintenanceType = MaintenanceType::custom;
    schedule.customTypeName = u"Reefer unit"_qs;
    schedule.intervalDays = 90;
    schedule.notes = u"Check the seals"_qs;
    const MaintenanceScheduleEditorStart custom = existingMaintenanceScheduleStart(schedule);
    EXPECT_FALSE(custom.remindersEnabled);
    EXPECT_EQ(custom.customName, u"Reefer unit"_qs);
    EXPECT_EQ(custom.intervalDaysText, u"90"_qs);
    EXPECT_EQ(custom.notes, u"Check the seals"_qs);
    // Switched on, the setting is followed as well, so a custom schedule takes the stored value
    // both ways.
    schedule.remindersEnabled = true;
    EXPECT_TRUE(existingMaintenanceScheduleStart(schedule).remindersEnabled);
}

} // namespace
} // namespace quorvane
