// The vehicle forms' values: the wide form's (a stored vehicle's kind deciding the presets) and the
// three-step editor's rules (what completes a step, what a category or preset change keeps, how a
// stored vehicle fills it and what a save hands over), and the stored fleet section and layout
// with the older integer preference.

#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Drives the forms' states as plain values: a test sets or chooses fields, then reads what follows
// from them. The fields hold text and keys as the form shows them, and values() turns them into
// what a save hands over, trimming the plate and leaving out numbers that cannot be read.
// VehicleEditorStepperState adds the steps and lets the category alone decide, while
// TruckFormState also goes by the vehicle it was filled from. The last test covers the functions
// that pick the stored section and layout.
TEST(VehicleEditorStepperStateTest, AStepCompletesOnlyWithItsRequiredValues)
{
    struct Case {
        int step;
        const char* plate;
        std::optional<QString> category;
        std::optional<QString> makeName;
        bool complete;
    };
    // Step 0 needs a plate and a category, step 1 a make name that is not empty, and step 2
    // nothing. Only the current step is judged: the last case has an empty plate and is still
    // complete.
    const Case cases[] = {
        {0, "", u"truck"_qs, {}, false},
        {0, "   ", u"truck"_qs, {}, false}, // a blank plate would be saved as nothing
        {0, "CB 1234 KX", {}, {}, false},
        {0, "CB 1234 KX", u"car"_qs, {}, true},
        {1, "CB 1234 KX", u"truck"_qs, {}, false},
        {1, "CB 1234 KX", u"truck"_qs, u""_qs, false},
        {1, "CB 1234 KX", u"truck"_qs, u"DAF"_qs, true}, // model and year are never required
        {2, "", {}, {}, true},
    };
    for (const Case& c : cases) {
        VehicleEditorStepperState state;
        state.step = c.step;
        state.plate = QString::fromLatin1(c.plate);
        state.category = c.category;
        state.makeName = c.makeName;
        EXPECT_EQ(state.canContinue(), c.complete) << c.step << ' ' << c.plate;
        // goNext tells whether it moved. On step 2 it must refuse although canContinue is true,
        // because no step follows.
        EXPECT_EQ(state.goNext(), c.complete && c.step < 2);
    }
    VehicleEditorStepperState first;
    EXPECT_FALSE(first.goBack()) << "the first step is left by cancelling";
}

TEST(VehicleEditorStepperStateTest, ACategoryChangeDropsMakeAndModelButKeepsTheRest)
{
    VehicleEditorStepperState state;
    state.toggleCategory(u"truck"_qs);
    state.chooseMake(u"DAF"_qs, u"DAF"_qs);
    state.chooseModel({u"XF"_qs, u"XF"_qs});
    EXPECT_EQ(state.modelKey, u"XF"_qs) << "the model's name is its key";
    state.year = 2021;
    state.operatorId = u"w1"_qs;
    state.trailerId = u"t1"_qs;
    // The make and model were chosen for a truck, so they must go when the category changes;
    // otherwise a DAF XF would be left on a car.
    state.toggleCategory(u"car"_qs);
    EXPECT_EQ(state.category, u"car"_qs);
    // Joined with or, so a single leftover of the four fails the check.
    EXPECT_FALSE(state.makeKey || state.makeName || state.modelKey || state.modelName);
    EXPECT_EQ(state.year, 2021);
    EXPECT_EQ(state.operatorId, u"w1"_qs);
    EXPECT_EQ(state.trailerId, u"t1"_qs);
    state.toggleCategory(u"car"_qs); // the chosen chip again clears it
    EXPECT_FALSE(state.category);
    state.chooseMake(u"MAN"_qs, u"MAN"_qs);
    state.chooseModel({u"TGX"_qs, u"TGX"_qs});
    // Clearing the make has to clear the model too, as a model means nothing without its make.
    state.chooseMake(std::nullopt, std::nullopt);
    EXPECT_FALSE(state.modelName);
}

TEST(VehicleEditorStepperStateTest, PresetsFollowTheCategory)
{
    VehicleEditorStepperState trailer;
    trailer.category = u"trailer"_qs;
    // Set before the preset is applied, to show that a preset leaves the emission class alone.
    trailer.technical.emissionClass = EmissionClass::euro4;
    trailer.applyPreset(u"EUR_FLATBED"_qs);
    EXPECT_EQ(trailer.technical.heightCm, u"150"_qs);
    EXPECT_EQ(trailer.technical.heightAboveFrontAxleCm, u"0"_qs);
    EXPECT_EQ(trailer.technical.technicallyPermittedWeightKg, trailer.technical.totalPermittedWeightKg);
    EXPECT_EQ(trailer.technical.axleCount, AxleCount::three);
    EXPECT_EQ(trailer.technical.emissionClass, EmissionClass::euro4);

    VehicleEditorStepperState car; // a car takes the truck presets
    car.category = u"car"_qs;
    car.applyPreset(u"EUR_TRUCK_40T"_qs);
    EXPECT_EQ(car.technical.totalPermittedWeightKg, u"40000"_qs);
    EXPECT_EQ(car.technical.axleCount, AxleCount::five);

    VehicleEditorStepperState unknown;
    // Without a category the vehicle counts as a truck, so the trailer preset is not found: its
    // key is remembered but no number may change.
    const VehicleDimensions before = unknown.technical;
    unknown.applyPreset(u"EUR_TANKER_TRAILER"_qs); // a trailer preset on a truck
    EXPECT_EQ(unknown.profileKey, u"EUR_TANKER_TRAILER"_qs);
    EXPECT_EQ(unknown.technical, before);
}

TEST(VehicleEditorStepperStateTest, AStoredVehicleFillsTheEditorAndASaveHandsOverItsValues)
{
    Truck truck;
    truck.plateNumber = u"CB 1000 KX"_qs;
    truck.vehicleType = u"truck"_qs;
    truck.make = u"Volvo"_qs;
    truck.model = u"FH"_qs;
    truck.year = 1985;
    truck.workerId = u"w1"_qs;
    truck.workerName = u"Ivan"_qs;
    // The one dimension stored here, so the checks below can tell a stored number from a default:
    // the length becomes 1650 while the height stays at 320.
    truck.lengthCm = 1650;
    VehicleEditorStepperState state;
    state.fill(truck);
    EXPECT_EQ(state.category, u"truck"_qs);
    EXPECT_FALSE(state.makeKey) << "the make is found again only by choosing it";
    EXPECT_EQ(state.makeName, u"Volvo"_qs);
    // The stored model name doubles as its key, whereas the make gets its name only.
    EXPECT_EQ(state.modelKey, u"FH"_qs);
    EXPECT_EQ(state.profileKey, u"EUR_TRAILER_TRUCK"_qs);
    EXPECT_EQ(state.technical.heightCm, u"320"_qs) << "a null column keeps the new form's number";
    EXPECT_EQ(state.technical.lengthCm, u"1650"_qs);

    // Three kinds of careless input: a plate with spaces around it, an empty width, and a load
    // with its unit. Reading "11 t" as 11 would save a wrong weight, so it counts as no value.
    state.plate = u"  CB 1000 KX "_qs;
    state.technical.widthCm = QString();
    state.technical.maxAxleLoadKg = u"11 t"_qs;
    const VehicleValues values = state.values();
    EXPECT_EQ(values.plateNumber, u"CB 1000 KX"_qs);
    EXPECT_EQ(values.year, 1985);
    EXPECT_EQ(values.workerName, u"Ivan"_qs);
    EXPECT_FALSE(values.widthCm) << "a blank number is no value, not 0";
    EXPECT_FALSE(values.maxAxleLoadKg) << "nor is one that is not a whole number";
    EXPECT_EQ(values.heightCm, 320);
    EXPECT_EQ(values.vehicleProfile, u"EUR_TRAILER_TRUCK"_qs);

    state.category = u"car"_qs;
    // A car is handed over as a truck, and a stored truck fills the editor as a truck, so the
    // choice of car does not come back after a save.
    EXPECT_EQ(state.values().vehicleType, u"truck"_qs);
    state.category.reset();
    EXPECT_EQ(state.values().vehicleType, u"truck"_qs) << "no kind chosen is a truck";
    state.category = u"trailer"_qs;
    EXPECT_EQ(state.values().vehicleType, u"trailer"_qs);
    // The category was assigned directly, which clears nothing else, so the operator filled in
    // above is still in the state and is left out only by values().
    EXPECT_FALSE(state.values().workerId) << "a trailer has no operator";
}

TEST(TruckFormStateTest, TheWideFormKeepsTheStoredVehicleWhoseKindDecidesThePresets)
{
    Truck trailer;
    trailer.plateNumber = u"PB 6000 AA"_qs;
    trailer.vehicleType = u"Trailer"_qs;
    trailer.model = u"Krone"_qs;
    trailer.workerId = u"w1"_qs;
    TruckFormState wide;
    wide.fill(trailer);
    // The stored kind is written with a capital and must still be recognised.
    EXPECT_EQ(wide.category, u"trailer"_qs);
    EXPECT_FALSE(wide.modelKey) << "the model field finds the key again";
    wide.chooseCategory(u"truck"_qs);
    // The same call twice, because here the wide form differs from the stepper, where toggling a
    // chosen category clears it.
    wide.chooseCategory(u"truck"_qs);
    EXPECT_EQ(wide.category, u"truck"_qs) << "choosing a category again keeps it";
    EXPECT_TRUE(wide.isTrailer()) << "the stored trailer stays one for the presets";
    // The flatbed is a trailer preset and is found only because the stored kind outranks the
    // category, which now says truck.
    wide.applyPreset(u"EUR_FLATBED"_qs);
    EXPECT_EQ(wide.technical.heightAboveFrontAxleCm, u"0"_qs);
    EXPECT_EQ(wide.technical.axleCount, AxleCount::three);
    // Leaving out the operator follows the stored kind as well, even with truck chosen.
    EXPECT_FALSE(wide.values().workerId);

    // The narrow editor keeps no stored vehicle: its category alone decides.
    VehicleEditorStepperState narrow;
    narrow.fill(trailer);
    EXPECT_EQ(narrow.modelKey, u"Krone"_qs);
    EXPECT_FALSE(narrow.loadedVehicle);
    // The fill left the category at trailer, so this is a change to truck and not a second press
    // that would clear it.
    narrow.toggleCategory(u"truck"_qs);
    EXPECT_FALSE(narrow.isTrailer());
    narrow.applyPreset(u"EUR_FLATBED"_qs);
    // The stored trailer had no dimensions, so unchanged means equal to those of a new form.
    EXPECT_EQ(narrow.technical, TruckFormState::newFormDimensions()) << "a trailer preset is not one of a truck";

    TruckFormState prefilled;
    prefilled.year = 2020;
    // A prefill starts a new form: the year set just before is gone, and the weight is already the
    // default of 7490.
    prefilled.fillPrefill(u"CB 7000 KX"_qs);
    EXPECT_EQ(prefilled.category, u"truck"_qs);
    EXPECT_FALSE(prefilled.year);
    EXPECT_EQ(prefilled.values().totalPermittedWeightKg, 7490);
}

TEST(FleetViewPreferencesTest, StoredSectionAndLayoutWithTheOlderViewMode)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> legacy;
        std::optional<QString> layout;
        std::optional<QString> section;
        bool writeBack;
    };
    // The older values 0 and 1 each stand for a layout and the vehicles section together, while 2
    // stands for a section only. A value that is none of these gives no choice and nothing to
    // write back.
    const Case cases[] = {
        {{}, {}, {}, {}, false},
        {{}, u"0"_qs, u"grid"_qs, u"vehicles"_qs, true},
        {{}, u"1"_qs, u"table"_qs, u"vehicles"_qs, true},
        {{}, u"2"_qs, {}, u"topology"_qs, true}, // the layout keeps its default
        {{}, u"x"_qs, {}, {}, false},
    };
    for (const Case& c : cases) {
        const FleetStoredChoice layout = fleetStoredLayout(c.stored, c.legacy);
        const FleetStoredChoice section = fleetStoredSection(c.stored, c.legacy);
        EXPECT_EQ(layout.value, c.layout) << c.legacy.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(section.value, c.section) << c.legacy.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(section.writeBack, c.writeBack);
        // writeBack goes with a value taken from the older preference, so for 2 the section is to
        // be written but the layout is not.
        EXPECT_EQ(layout.writeBack, c.writeBack && c.layout.has_value());
    }
    // The new keys win over the older one; an unknown stored value is no choice.
    EXPECT_EQ(fleetStoredLayout(u"grid"_qs, u"1"_qs).value, u"grid"_qs);
    EXPECT_FALSE(fleetStoredLayout(u"grid"_qs, u"1"_qs).writeBack);
    EXPECT_EQ(fleetStoredSection(u"topology"_qs, u"0"_qs).value, u"topology"_qs);
    // The older 2 alone would give the topology section, but once something is stored under the
    // new key the older one is no longer asked, even if the stored value is unknown.
    EXPECT_FALSE(fleetStoredSection(u"cards"_qs, u"2"_qs).value);
}

} // namespace
} // namespace quorvane
