// The maintenance type labels and the parts total of a record.

#include "fleet/logic/MaintenanceLabels.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Both languages get the same type and custom text, so a row needs two expected strings. Custom
// text that isn't blank replaces the type's own label and loses its outer blanks: " Tachograph
// check " on a brakeInspection comes out as "Tachograph check" in both languages. Missing or blank
// text falls back to the type's label.
TEST(MaintenanceLabelsTest, TypeLabelCases)
{
    const std::tuple<MaintenanceType, std::optional<QString>, const char*, const char*> cases[] = {
        {MaintenanceType::oilChange, std::nullopt, "Oil change", "Смяна на масло"},
        {MaintenanceType::airFilter, u"   "_qs, "Air filter", "Въздушен филтър"}, // blanks are no name
        {MaintenanceType::fullService, std::nullopt, "Full Service", "Пълно обслужване"},
        {MaintenanceType::custom, std::nullopt, "Custom", "Персонализирано"},
        {MaintenanceType::brakeInspection, u" Tachograph check "_qs, "Tachograph check", "Tachograph check"},
    };
    for (const auto& [type, custom, english, bulgarian] : cases) {
        EXPECT_EQ(maintenanceTypeLabel(Language::english, type, custom), QString::fromUtf8(english));
        // The Bulgarian labels are Cyrillic bytes in a const char*, so they must be read as UTF-8;
        // Latin-1 would garble them.
        EXPECT_EQ(maintenanceTypeLabel(Language::bulgarian, type, custom), QString::fromUtf8(bulgarian));
    }
}

TEST(MaintenanceLabelsTest, PartsTotalCountsMissingCostAsNothingAndMissingQuantityAsOne)
{
    MaintenanceRecord record;
    EXPECT_EQ(partsTotal(record), 0.0);
    PartReplaced filter;
    filter.name = u"Filter"_qs;
    filter.cost = 15.5;
    filter.quantity = 2;
    PartReplaced bolts;
    bolts.name = u"Bolt"_qs;
    // No cost is set here, so these four add nothing to the total.
    bolts.quantity = 4;
    PartReplaced single;
    single.name = u"Belt"_qs;
    single.cost = 40;
    record.partsReplaced = {filter, bolts, single};
    // 15.5 × 2 for the filter, 0 for the bolts and 40 × 1 for the belt, which has no quantity,
    // make 71.
    EXPECT_DOUBLE_EQ(partsTotal(record), 71.0);
}

TEST(MaintenanceLabelsTest, WarningTitlesAndDescriptionsInTheLanguage)
{
    struct Case {
        QString text;
        QString bulgarian;
    };
    // The parts around "·" are translated one by one, so an unknown first part stays while "5
    // days" beside it becomes "5 дни". Day counts lose leading zeros, distances keep their comma,
    // and the match minds the letter case: "due in 5 km" comes back unchanged.
    const Case cases[] = {
        {u"Due in 1200 km · 30 days"_qs, u"Дължим след 1200 км · 30 дни"_qs},
        {u"  007 days overdue "_qs, u"7 дни просрочие"_qs},
        {u"Overdue by 1,200 km"_qs, u"Просрочен с 1,200 км"_qs},
        {u"Check the seals · 5 days"_qs, u"Check the seals · 5 дни"_qs},
        {u"due in 5 km"_qs, u"due in 5 km"_qs},
        {u"   "_qs, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateMaintenanceWarningText(Language::bulgarian, c.text), c.bulgarian) << c.text.toStdString();
    // English text is rewritten too, not passed through: the day count is normalised as in
    // Bulgarian.
    EXPECT_EQ(translateMaintenanceWarningText(Language::english, u"007 days overdue"_qs), u"7 days overdue"_qs);
    EXPECT_EQ(maintenanceWarningTitleLabel(Language::english, u"Oil Change"_qs), u"Oil change"_qs);
    EXPECT_EQ(maintenanceWarningTitleLabel(Language::bulgarian, u"Full Service"_qs), u"Пълно обслужване"_qs);
    EXPECT_EQ(maintenanceWarningTitleLabel(Language::bulgarian, u"Tachograph check"_qs), u"Tachograph check"_qs);
    EXPECT_EQ(maintenanceWarningTitleLabel(Language::english, u"oil change"_qs), u"oil change"_qs) << "matched exactly";
}

TEST(MaintenanceLabelsTest, SummaryTilesFromTheWarningsAndTheData)
{
    using Tone = MaintenanceSummaryTexts::Tone;
    MaintenanceWarning normal;
    normal.status = MaintenanceStatus::normal;
    MaintenanceWarning alert;
    alert.status = MaintenanceStatus::alert;
    struct Case {
        const char* name;
        bool data;
        QList<MaintenanceWarning> warnings;
        MaintenanceSummaryTexts texts;
    };
    // Without data the condition reads "Unavailable" even when a warning exists, yet the warning
    // is still counted. The dash needs both to be missing; with data, an empty list counts as "0".
    // One alert among the warnings is enough for "Attention Required".
    const Case cases[] = {
        {"nothing known", false, {}, {u"Unavailable"_qs, Tone::neutral, u"—"_qs, Tone::neutral}},
        {"a normal warning, no data", false, {normal}, {u"Unavailable"_qs, Tone::neutral, u"1"_qs, Tone::warning}},
        {"a normal warning", true, {normal}, {u"Good Condition"_qs, Tone::good, u"1"_qs, Tone::warning}},
        {"an alert", true, {normal, alert}, {u"Attention Required"_qs, Tone::attention, u"2"_qs, Tone::warning}},
        {"all well", true, {}, {u"Good Condition"_qs, Tone::good, u"0"_qs, Tone::good}},
    };
    for (const Case& c : cases) {
        TruckViewModel model;
        model.hasMaintenanceData = c.data;
        model.warnings = c.warnings;
        EXPECT_EQ(maintenanceSummaryTexts(Language::english, model), c.texts) << c.name;
    }
}

} // namespace
} // namespace quorvane
