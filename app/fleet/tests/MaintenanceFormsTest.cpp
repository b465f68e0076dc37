// The maintenance record and schedule editors' rules: the type entries, the checks and the values
// Save hands over.

#include "fleet/logic/MaintenanceForms.h"

#include "fleet/logic/FleetSharedTexts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Fields not set here keep their defaults, so a schedule in these tests differs from another only
// in id, kind and name. The name is taken by value and moved in; nullopt stands for a schedule
// without a name.
MaintenanceSchedule scheduleOf(const QString& id, MaintenanceType type, std::optional<QString> name)
{
    MaintenanceSchedule schedule;
    schedule.id = id;
    schedule.maintenanceType = type;
    schedule.customTypeName = std::move(name);
    return schedule;
}

// Flattens each option to "key=label", for example "custom:s-4=Custom", so a failed comparison
// prints readable text. List order is kept, which makes the comparisons check the order of the
// entries as well as their content.
QStringList keysOf(const QList<MaintenanceTypeOption>& options)
{
    QStringList keys;
    for (const MaintenanceTypeOption& option : options)
        keys.append(option.key + u'=' + option.label);
    return keys;
}

// Each element covers one way a schedule becomes an entry. S-1 and S-2 differ only in case and
// outer spaces and must merge into one entry labelled with the trimmed first spelling, "Winter
// Tyres". S-4 has no name, so its key comes from its lowercased id, "custom:s-4", with the label
// "Custom". S-5 is an oil change, but its name gives it the key "custom:gearbox oil".
const QList<MaintenanceSchedule> kSchedules{
    scheduleOf(u"S-1"_qs, MaintenanceType::custom, u" Winter Tyres "_qs),
    scheduleOf(u"S-2"_qs, MaintenanceType::custom, u"winter tyres"_qs),
    scheduleOf(u"S-3"_qs, MaintenanceType::fullService, std::nullopt),
    scheduleOf(u"S-4"_qs, MaintenanceType::airFilter, std::nullopt),
    scheduleOf(u"S-5"_qs, MaintenanceType::oilChange, u"Gearbox oil"_qs),
};

TEST(MaintenanceTypeOptionsTest, EntriesForNewAndEditedRecords)
{
    struct Case {
        const char* name;
        // Holds, in order, a seeded kind, a seeded label and a pointer to the record being edited.
        // The pointer refers to a local record of this test, so those records must outlive the
        // table.
        MaintenanceTypeOptionsFor openedFor;
        QStringList keys;
    };
    // A kind that no schedule in kSchedules carries, and no name either: the edited record needs
    // the entry "record-own", labelled with the kind's own text, "Service".
    MaintenanceRecord service;
    service.maintenanceType = MaintenanceType::service;
    MaintenanceRecord frontAxle;
    frontAxle.maintenanceType = MaintenanceType::oilChange;
    frontAxle.customTypeName = u"Front axle"_qs;
    MaintenanceRecord gearbox;
    gearbox.maintenanceType = MaintenanceType::oilChange;
    // Differs from S-5's "Gearbox oil" only in case, so it checks that a record is matched to a
    // schedule without regard to case.
    gearbox.customTypeName = u"gearbox OIL"_qs;
    // The expected frame for the other cases: Full Service comes first, the free "Custom…" entry
    // last, and those between are sorted by label. An extra entry therefore lands at its
    // alphabetical place, as "Front axle" does between "Custom" and "Gearbox oil".
    const QStringList schedulesOnly{u"full_service=Full Service"_qs, u"custom:s-4=Custom"_qs,
        u"custom:gearbox oil=Gearbox oil"_qs, u"custom:winter tyres=Winter Tyres"_qs, u"custom-entry=Custom…"_qs};
    const Case cases[] = {
        {"new", {}, schedulesOnly},
        {"seeded full service", {MaintenanceType::fullService, u"x"_qs, nullptr}, schedulesOnly},
        {"seeded tyres", {MaintenanceType::tireRotation, u"Tyre service"_qs, nullptr},
            {u"full_service=Full Service"_qs, u"custom:s-4=Custom"_qs, u"custom:gearbox oil=Gearbox oil"_qs,
                u"inspection-seed=Tyre service"_qs, u"custom:winter tyres=Winter Tyres"_qs, u"custom-entry=Custom…"_qs}},
        {"edited service", {std::nullopt, std::nullopt, &service},
            {u"full_service=Full Service"_qs, u"custom:s-4=Custom"_qs, u"custom:gearbox oil=Gearbox oil"_qs,
                u"record-own=Service"_qs, u"custom:winter tyres=Winter Tyres"_qs, u"custom-entry=Custom…"_qs}},
        {"edited unmatched oil change", {std::nullopt, std::nullopt, &frontAxle},
            {u"full_service=Full Service"_qs, u"custom:s-4=Custom"_qs, u"record-own=Front axle"_qs,
                u"custom:gearbox oil=Gearbox oil"_qs, u"custom:winter tyres=Winter Tyres"_qs, u"custom-entry=Custom…"_qs}},
        // The record matches a schedule: that entry keeps it, no entry of its own.
        {"edited matched oil change", {std::nullopt, std::nullopt, &gearbox}, schedulesOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysOf(buildMaintenanceTypeOptions(Language::english, kSchedules, c.openedFor)), c.keys) << c.name;

    // With no schedules and nothing seeded or edited, the two fixed entries remain, and their
    // labels follow the requested language.
    const QList<MaintenanceTypeOption> bulgarian = buildMaintenanceTypeOptions(Language::bulgarian, {}, {});
    EXPECT_EQ(keysOf(bulgarian), (QStringList{u"full_service=Пълно обслужване"_qs, u"custom-entry=Персонализирано…"_qs}));
}

// Builds a filled form in which the caller varies just the texts under test. Fields not set here,
// such as the service provider, stay at their defaults.
MaintenanceRecordFormFields fieldsWith(const QString& key, const QString& customName, const QString& odometer,
    const QString& cost)
{
    MaintenanceRecordFormFields fields;
    fields.serviceKey = key;
    fields.customName = customName;
    // The parse result is dereferenced unchecked, so this literal has to remain a valid ISO
    // instant.
    fields.serviceDate = *Instant::parseIso(u"2026-12-01T10:00:00Z");
    fields.odometerText = odometer;
    fields.costText = cost;
    fields.currency = u"BGN"_qs;
    return fields;
}

TEST(MaintenanceRecordFormTest, SaveKeepsAnUnchangedRecordsKindAndChecksTheFields)
{
    MaintenanceRecord service;
    service.maintenanceType = MaintenanceType::service;
    MaintenanceRecord frontAxle;
    frontAxle.maintenanceType = MaintenanceType::oilChange;
    frontAxle.customTypeName = u"Front axle"_qs;
    // An oil change without a name must come back with nullopt as its name, not with an empty
    // string or a label taken from the entry list.
    MaintenanceRecord unnamedOil;
    unnamedOil.maintenanceType = MaintenanceType::oilChange;
    MaintenanceRecord custom;
    custom.maintenanceType = MaintenanceType::custom;
    custom.customTypeName = u"Reefer unit"_qs;

    // An edit saved unchanged gives back the stored kind and name.
    for (const MaintenanceRecord* record : {&service, &frontAxle, &unnamedOil, &custom}) {
        // The start values supply the selected key, and the options below must be built from the
        // same record and schedules. Otherwise a key such as "record-own" would have no entry for
        // the result to look up.
        const MaintenanceRecordEditorStart start = existingMaintenanceRecordStart(*record, kSchedules);
        const QList<MaintenanceTypeOption> options =
            buildMaintenanceTypeOptions(Language::english, kSchedules, {std::nullopt, std::nullopt, record});
        const MaintenanceRecordFormFields fields = fieldsWith(start.serviceKey, start.customName, u"1000"_qs, QString());
        // The odometer text "1000" is there to satisfy the required field, so a failure here
        // points at the key or name that the start values produced.
        ASSERT_FALSE(validateMaintenanceRecordForm(fields).any()) << start.serviceKey.toStdString();
        const std::optional<MaintenanceRecordInput> saved = maintenanceRecordFormResult(options, fields);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->maintenanceType, record->maintenanceType);
        EXPECT_EQ(saved->customTypeName, record->customTypeName);
    }

    // The two error columns describe validation; savedCost and saves describe the result and are
    // read only for rows that validate without errors.
    struct Case {
        const char* name;
        QString key;
        QString customName;
        QString odometer;
        QString cost;
        bool customError;
        bool odometerError;
        std::optional<double> savedCost;
        bool saves;
    };
    const Case cases[] = {
        {"blank custom name", u"custom-entry"_qs, u"   "_qs, u"100"_qs, QString(), true, false, std::nullopt, true},
        {"no odometer", u"full_service"_qs, QString(), QString(), QString(), false, true, std::nullopt, true},
        {"name only counts for custom", u"full_service"_qs, QString(), u"100"_qs, QString(), false, false, std::nullopt, true},
        {"comma cost", u"full_service"_qs, QString(), u"100"_qs, u"12,5"_qs, false, false, 12.5, true},
        {"two decimals", u"full_service"_qs, QString(), u"100"_qs, u"145.00"_qs, false, false, 145.0, true},
        {"separator only", u"full_service"_qs, QString(), u"100"_qs, u"."_qs, false, false, std::nullopt, false},
    };
    // No schedules are passed, so "full_service" and "custom-entry" are the only keys the rows
    // below can use.
    const QList<MaintenanceTypeOption> options = buildMaintenanceTypeOptions(Language::english, {}, {});
    for (const Case& c : cases) {
        const MaintenanceRecordFormFields fields = fieldsWith(c.key, c.customName, c.odometer, c.cost);
        const MaintenanceRecordFormErrors errors = validateMaintenanceRecordForm(fields);
        EXPECT_EQ(errors.customName.has_value(), c.customError) << c.name;
        EXPECT_EQ(errors.odometer.has_value(), c.odometerError) << c.name;
        // The result is examined only for fields that passed the checks, which is the order Save
        // depends on.
        if (errors.any())
            continue;
        const std::optional<MaintenanceRecordInput> saved = maintenanceRecordFormResult(options, fields);
        // Passing validation does not guarantee a result: a cost of "." raises neither checked
        // error, yet yields nullopt because it holds no number. An empty cost, by contrast, saves
        // with no cost.
        EXPECT_EQ(saved.has_value(), c.saves) << c.name;
        if (saved) {
            EXPECT_EQ(saved->cost, c.savedCost) << c.name;
        }
    }
    // The typed name is trimmed before it is stored, and the free entry saves as the custom kind.
    // The untouched provider field must come out as nullopt.
    const std::optional<MaintenanceRecordInput> named =
        maintenanceRecordFormResult(options, fieldsWith(u"custom-entry"_qs, u"  Front axle "_qs, u"100"_qs, QString()));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->maintenanceType, MaintenanceType::custom);
    EXPECT_EQ(named->customTypeName, u"Front axle"_qs);
    EXPECT_EQ(named->currency, u"BGN"_qs);
    EXPECT_EQ(named->serviceProvider, std::nullopt);
}

TEST(MaintenanceRecordFormTest, AddedPartsAndTheirLines)
{
    // A part needs a name; without one nothing is added, even though the other texts are usable.
    EXPECT_FALSE(addedPart(QString(), u"X"_qs, u"1"_qs, u"5"_qs));
    // An explicit "0" is kept as the quantity, while the unreadable cost "abc" is dropped and the
    // part is still added. This is more lenient than the record's own cost, where "." blocks the
    // save.
    const std::optional<PartReplaced> zero = addedPart(u"Filter"_qs, QString(), u"0"_qs, u"abc"_qs);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->quantity, 0);
    EXPECT_EQ(zero->cost, std::nullopt);
    EXPECT_EQ(zero->partNumber, std::nullopt);
    // An empty quantity text falls back to 1, and a comma is accepted as the decimal separator.
    const std::optional<PartReplaced> part = addedPart(u"Pads"_qs, u"BP-1"_qs, QString(), u"15,5"_qs);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->quantity, 1);
    EXPECT_EQ(part->partNumber, u"BP-1"_qs);
    PartReplaced two = *part;
    two.quantity = 2;
    // The line shows the stored cost beside the quantity without multiplying: two parts at 15.5
    // print 15.50, not 31.00. A missing cost prints as 0.00.
    EXPECT_EQ(partLine(two, u"EUR"_qs), u"2x - 15.50 EUR"_qs);
    EXPECT_EQ(partLine(*zero, u"USD"_qs), u"0x - 0.00 USD"_qs);
}

// An empty text stands for a field left blank. Reminders and notes are not parameters, so they
// keep their defaults until a test sets them.
MaintenanceScheduleFormFields scheduleFields(MaintenanceType type, const QString& name, const QString& km,
    const QString& days, const QString& cost = {})
{
    MaintenanceScheduleFormFields fields;
    fields.type = type;
    fields.customName = name;
    fields.intervalKmText = km;
    fields.intervalDaysText = days;
    fields.estimatedCostText = cost;
    return fields;
}

TEST(MaintenanceScheduleFormTest, ChoicesChecksAndResult)
{
    // The service kind is not offered for a new schedule or one of another kind. Only a schedule
    // that already has it gets it as a tenth choice, placed first, so editing does not lose the
    // stored kind.
    EXPECT_EQ(maintenanceScheduleTypeChoices(std::nullopt).size(), 9);
    EXPECT_FALSE(maintenanceScheduleTypeChoices(MaintenanceType::oilChange).contains(MaintenanceType::service));
    EXPECT_EQ(maintenanceScheduleTypeChoices(MaintenanceType::service).size(), 10);
    EXPECT_EQ(maintenanceScheduleTypeChoices(MaintenanceType::service).front(), MaintenanceType::service);

    struct Case {
        const char* name;
        MaintenanceScheduleFormFields fields;
        bool customError;
        // Holds the expected text rather than a flag, because the distance field has two different
        // errors: a blank text asks for an interval, while "0" without days is reported as an
        // invalid number. With "30" days, "0" km is accepted, but a blank one is not.
        std::optional<TextPair> kmError;
        bool daysError;
    };
    const Case cases[] = {
        {"0 km with days", scheduleFields(MaintenanceType::oilChange, {}, u"0"_qs, u"30"_qs), false, {}, false},
        {"0 km without days", scheduleFields(MaintenanceType::oilChange, {}, u"0"_qs, {}), false,
            fleetSharedTexts::validNumber, false},
        {"0 days", scheduleFields(MaintenanceType::oilChange, {}, u"100"_qs, u"0"_qs), false, {}, true},
        {"no km", scheduleFields(MaintenanceType::oilChange, {}, {}, u"30"_qs), false, maintenanceFormTexts::enterKmInterval,
            false},
        {"blank custom name", scheduleFields(MaintenanceType::custom, u"  "_qs, u"100"_qs, {}), true, {}, false},
        {"named custom", scheduleFields(MaintenanceType::custom, u"Reefer"_qs, u"100"_qs, {}), false, {}, false},
        {"blank name of another kind", scheduleFields(MaintenanceType::airFilter, u"  "_qs, u"100"_qs, {}), false, {},
            false},
    };
    for (const Case& c : cases) {
        const MaintenanceScheduleFormErrors errors = validateMaintenanceScheduleForm(c.fields);
        EXPECT_EQ(errors.customName.has_value(), c.customError) << c.name;
        EXPECT_EQ(errors.intervalKm.has_value(), c.kmError.has_value()) << c.name;
        // Both sides must be present before either is dereferenced; a mismatch in presence has
        // already been reported by the check above.
        if (errors.intervalKm && c.kmError) {
            // Compares the characters of the English text, since comparing the pointers would not
            // show whether the wording matches.
            EXPECT_STREQ(errors.intervalKm->en, c.kmError->en) << c.name;
        }
        EXPECT_EQ(errors.intervalDays.has_value(), c.daysError) << c.name;
    }

    MaintenanceScheduleFormFields custom = scheduleFields(MaintenanceType::custom, u" Reefer unit "_qs, u"10000"_qs,
        u"90"_qs, u"12,5"_qs);
    // Turned off explicitly so that the custom schedule shows the choice being kept, and the full
    // service copied from it below shows the same choice being overridden.
    custom.remindersEnabled = false;
    const std::optional<MaintenanceScheduleChanges> saved = maintenanceScheduleFormResult(custom);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->customTypeName, u"Reefer unit"_qs);
    EXPECT_EQ(saved->intervalKm, 10000);
    EXPECT_EQ(saved->intervalDays, 90);
    EXPECT_EQ(saved->estimatedCost, 12.5);
    EXPECT_EQ(saved->notes, std::nullopt);
    EXPECT_FALSE(saved->remindersEnabled);
    // A full service always reminds; a name belongs only to a custom schedule.
    MaintenanceScheduleFormFields full = custom;
    // Only the kind changes, so the name " Reefer unit " and the disabled reminders are still in
    // the fields when the result is made.
    full.type = MaintenanceType::fullService;
    const std::optional<MaintenanceScheduleChanges> fullSaved = maintenanceScheduleFormResult(full);
    ASSERT_TRUE(fullSaved);
    EXPECT_TRUE(fullSaved->remindersEnabled);
    EXPECT_EQ(fullSaved->customTypeName, std::nullopt);
    // Changed last because both earlier results need a readable cost. A lone separator gives no
    // number, so the whole result is refused instead of being saved without a cost.
    custom.estimatedCostText = u","_qs;
    EXPECT_FALSE(maintenanceScheduleFormResult(custom));
}

} // namespace
} // namespace quorvane
