// The compact list's row texts and accents, and the chips of the filters in force.

#include "fleet/logic/FleetCompactRows.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Mileage is always marked as known, so a 0 stands for a known zero and not for a missing reading.
// Warnings and hasData are set apart from each other, which allows a vehicle with warnings but no
// maintenance data.
TruckViewModel model(std::optional<QString> make, std::optional<QString> modelName, const char* type, double mileage,
    std::optional<qint64> year, QList<MaintenanceStatus> warnings, bool hasData = true)
{
    TruckViewModel m;
    m.truck.plateNumber = u"CB 1"_qs;
    m.truck.make = make;
    m.truck.model = modelName;
    m.truck.vehicleType = QString::fromLatin1(type);
    m.truck.year = year;
    m.mileage = mileage;
    m.hasMileage = true;
    m.hasMaintenanceData = hasData;
    // All warnings share one name, and only their status varies, since the accent depends on the
    // status.
    for (MaintenanceStatus status : warnings)
        m.warnings.append(MaintenanceWarning{u"Full Service"_qs, status, QString()});
    return m;
}

TEST(FleetCompactRowsTest, RowTextsAndAccents)
{
    struct Case {
        TruckViewModel model;
        const char* subtitle;
        const char* detail;
        CompactRowAccent accent;
        bool alertBadge;
    };
    // A plain truck without make or model gets no subtitle, while a trailer falls back to its
    // type. 12345.6 is rounded to 12346 km; a mileage of 0 is left out together with its dash. One
    // alert outweighs a normal warning, and without maintenance data the accent stays light even
    // though a warning is present.
    const Case cases[] = {
        {model(std::nullopt, std::nullopt, "trailer", 0, std::nullopt, {}), "Trailer", "", CompactRowAccent::lightNeutral, false},
        {model(std::nullopt, std::nullopt, "truck", 0, std::nullopt, {}), "", "", CompactRowAccent::lightNeutral, false},
        {model(u"DAF"_qs, std::nullopt, "truck", 12345.6, 2020, {}), "DAF", "12346 km - 2020", CompactRowAccent::lightNeutral, false},
        {model(u"Volvo"_qs, u"FH"_qs, "truck", 0, 2019, {MaintenanceStatus::normal}), "Volvo FH", "2019",
            CompactRowAccent::darkNeutral, false},
        {model(u"Volvo"_qs, u"FH"_qs, "truck", 10, std::nullopt, {MaintenanceStatus::normal, MaintenanceStatus::alert}),
            "Volvo FH", "10 km", CompactRowAccent::danger, true},
        {model(u"Volvo"_qs, u"FH"_qs, "truck", 10, std::nullopt, {MaintenanceStatus::normal}, false), "Volvo FH", "10 km",
            CompactRowAccent::lightNeutral, false},
    };
    for (const Case& c : cases) {
        const CompactVehicleRowTexts texts = compactVehicleRowTexts(c.model);
        EXPECT_EQ(texts.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(texts.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(texts.accent, c.accent) << c.subtitle << " " << c.detail;
        EXPECT_EQ(texts.warningAlert, c.alertBadge);
        // The count takes in every warning, not just alerts: the fifth case has one alert and
        // counts 2.
        EXPECT_EQ(texts.warningCount, c.model.warnings.size());
    }
}

TEST(FleetCompactRowsTest, ChipsInTheirOrderEachResettingOnlyItsGroup)
{
    FleetFilters filters;
    // Seven filters are set, but only six chips come out, because maintenance-only has none.
    filters.years = {2019, 2021};
    filters.makes = {u"DAF"_qs};
    filters.vehicleType = FleetVehicleFilter::trailers;
    filters.fullServiceStatus = FleetFullServiceFilter::overdue;
    filters.assignment = FleetAssignmentFilter::unassigned;
    filters.availability = FleetAvailabilityFilter::inWorkshop;
    filters.maintenanceOnly = true;

    const QList<FleetFilterChip> english = fleetActiveFilterChips(filters, Language::english);
    QStringList labels;
    for (const FleetFilterChip& chip : english)
        labels.append(chip.label);
    // The order is that of the chips, not of the assignments above. Groups with several values
    // show how many are chosen, such as two years, while full service and assignment name their
    // value.
    EXPECT_EQ(labels, (QStringList{u"Trailers"_qs, u"Make (1)"_qs, u"Year (2)"_qs, u"Full Service: Overdue"_qs,
                          u"Availability"_qs, u"Assignment: Unassigned"_qs}));
    // Position 2 is the year chip in the order just checked.
    const FleetFilterChip& years = english[2];
    FleetFilters expected = filters;
    expected.years.clear();
    // A chip carries the complete filters left after its removal. Comparing them whole shows that
    // both years go at once and that all the rest stays, maintenance-only included.
    EXPECT_EQ(years.without, expected);

    const QList<FleetFilterChip> bulgarian = fleetActiveFilterChips(filters, Language::bulgarian);
    // The same position as in English: the language changes the labels and not the order.
    EXPECT_EQ(bulgarian[3].label, u"Пълно обслужване: Просрочено"_qs);

    FleetFilters onlyMaintenance;
    onlyMaintenance.maintenanceOnly = true;
    EXPECT_TRUE(fleetActiveFilterChips(onlyMaintenance, Language::english).isEmpty()) << "maintenance-only has no chip";
}

} // namespace
} // namespace quorvane
