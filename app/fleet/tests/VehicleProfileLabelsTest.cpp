// The labels of vehicle profiles: chooser cards, the name after "Using: " and description cards.

#include "fleet/logic/VehiclePresets.h"
#include "fleet/logic/VehicleProfileLabels.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(VehicleProfileLabelsTest, UsingNamesByKindAndIdentifier)
{
    struct Case {
        const char* key;
        bool trailer;
        const char* english;
        const char* bulgarian;
    };
    // The kind matters as much as the key: "custom" has a different name for a truck and a
    // trailer, and the truck key EUR_TRUCK_40T is unknown among trailers. EUR_TRUCK_GT_12T has a
    // description card but still counts as no selection here.
    const Case cases[] = {
        {"custom", false, "Custom configuration", "Персонализирана конфигурация"},
        {"EUR_TRUCK_7_49T", false, "7.5 Tonne Light Truck", "Лек камион 7,5 тона"},
        {"EUR_TRAILER_TRUCK", false, "Heavy Truck (40t)", "Тежък камион (40 т)"},
        {"EUR_TRUCK_GT_12T", false, "No profile selected", "Няма избран профил"},
        {"custom", true, "Custom", "Персонализиран"},
        {"EUR_FLATBED", true, "Flatbed", "Платформа"},
        {"EUR_TRUCK_40T", true, "No profile selected", "Няма избран профил"},
    };
    for (const Case& c : cases) {
        // The keys are plain ASCII, so Latin-1 is enough, while the names contain Cyrillic and
        // have to be read as UTF-8.
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(vehicleProfileUsingName(key, c.trailer, Language::english), QString::fromUtf8(c.english)) << c.key;
        EXPECT_EQ(vehicleProfileUsingName(key, c.trailer, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.key;
    }
}

TEST(VehicleProfileLabelsTest, ChoosersAndDescriptions)
{
    QStringList trucks;
    for (const VehicleTypeChoice& choice : truckTypeChoices())
        trucks.append(QString::fromLatin1(choice.key));
    // Comparing whole lists checks the order of the cards as well as their keys.
    EXPECT_EQ(trucks, (QStringList{u"EUR_TRUCK_7_49T"_qs, u"EUR_TRUCK_11_99T"_qs, u"EUR_TRUCK_40T"_qs, u"EUR_CAR"_qs, u"EUR_VAN"_qs,
                          u"custom"_qs}));
    EXPECT_EQ(trailerTypeChoices().size(), 7);
    EXPECT_EQ(trailerTypeChoices().first().name.english(), u"Semi-trailer"_qs);
    // Every chooser card names a preset that fills the form.
    for (const VehicleTypeChoice& choice : truckTypeChoices())
        EXPECT_TRUE(truckPreset(QString::fromLatin1(choice.key))) << choice.key;
    for (const VehicleTypeChoice& choice : trailerTypeChoices())
        EXPECT_TRUE(trailerPreset(QString::fromLatin1(choice.key))) << choice.key;

    // Stored profiles without values still have their card.
    EXPECT_FALSE(truckPreset(u"EUR_TRUCK_LT_12T"_qs));
    // ASSERT, because the next lines dereference the result.
    ASSERT_TRUE(vehicleProfileDescription(u"EUR_TRUCK_LT_12T"_qs));
    EXPECT_EQ(vehicleProfileDescription(u"EUR_TRUCK_LT_12T"_qs)->title.english(), u"Trucks Under 12 Tonnes (<12T)"_qs);
    // Two profile keys can share one description text.
    EXPECT_EQ(vehicleProfileDescription(u"EUR_TRUCK_GT_12T"_qs)->text.english(), vehicleProfileDescription(u"EUR_TRUCK_40T"_qs)->text.english());
    // A van can be chosen and has a preset, yet has no description card, so callers must expect an
    // empty result.
    EXPECT_FALSE(vehicleProfileDescription(u"EUR_VAN"_qs));
    EXPECT_FALSE(vehicleProfileDescription(u"custom"_qs));
}

TEST(VehicleProfileLabelsTest, EveryNarrowEditorChipNamesAPresetOfItsKind)
{
    for (bool trailer : {false, true}) {
        QStringList keys;
        for (const VehicleProfileChip& chip : vehicleProfileChips(trailer)) {
            const QString key = QString::fromLatin1(chip.key);
            keys.append(key);
            if (key == u"custom")
                continue;
            // The preset is applied to empty dimensions, so a height that is filled afterwards can
            // only come from the preset.
            EXPECT_FALSE(applyVehiclePreset(VehicleDimensions{}, key, trailer).heightCm.isEmpty()) << chip.key;
        }
        // The loop variable is also the expected value: custom must be there for trailers and
        // missing for trucks. That leaves six real profiles for each kind, 7 less custom and 6.
        EXPECT_EQ(keys.contains(u"custom"_qs), trailer) << "trucks have no custom chip";
        EXPECT_EQ(keys.size(), trailer ? 7 : 6);
    }
    // The labels are C strings, and EXPECT_STREQ compares their characters where EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ(vehicleProfileChips(false).first().label, "Semi-trailer Truck (40t)");
    EXPECT_STREQ(vehicleProfileChips(true).first().label, "Standard Semi-Trailer");
}

} // namespace
} // namespace quorvane
