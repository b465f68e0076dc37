// The maintenance type labels and the parts total of a record.

#include "fleet/logic/MaintenanceLabels.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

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
    bolts.quantity = 4;
    PartReplaced single;
    single.name = u"Belt"_qs;
    single.cost = 40;
    record.partsReplaced = {filter, bolts, single};
    EXPECT_DOUBLE_EQ(partsTotal(record), 71.0);
}

} // namespace
} // namespace quorvane
