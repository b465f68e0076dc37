// What a fleet grid card says: operator and mileage, the status icon, the maintenance block with
// the warning it picks, the GPS state by the age of the last sample, and the card height.

#include "fleet/logic/FleetVehicleCardTexts.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Both strings go through fromUtf8 because the descriptions contain the non-ASCII separator "·",
// which must reach the code under test intact.
MaintenanceWarning warning(const char* title, MaintenanceStatus status, const char* description)
{
    MaintenanceWarning result;
    result.title = QString::fromUtf8(title);
    result.status = status;
    result.description = QString::fromUtf8(description);
    return result;
}

// The fractional mileage makes rounding visible. Without mileage the value is 0 and the flag is
// false, so a card that ignored the flag would show a number. Maintenance data is flagged present
// even for an empty warning list; a test that needs otherwise clears the flag on the returned
// model.
TruckViewModel cardModel(QList<MaintenanceWarning> warnings, bool hasMileage = true)
{
    TruckViewModel result;
    result.truck.id = u"t1"_qs;
    result.truck.plateNumber = u"CB 1000 KX"_qs;
    result.truck.make = u"Volvo"_qs;
    result.truck.year = 2020;
    result.operatorName = u"Unassigned"_qs;
    result.mileage = hasMileage ? 12345.6 : 0;
    result.hasMileage = hasMileage;
    result.hasMaintenanceData = true;
    result.warnings = std::move(warnings);
    return result;
}

TEST(FleetVehicleCardTextsTest, TheStatusAndTheMaintenanceBlockFollowTheWarnings)
{
    const Instant now = quorvane::testing::systemClock().now();
    // The alert sits second of three, so picking simply the first or the last warning would fail
    // the checks below.
    const FleetVehicleCardTexts mixed = fleetVehicleCardTexts(
        cardModel({warning("Oil Change", MaintenanceStatus::normal, "Due in 1500 km"),
            warning("Full Service", MaintenanceStatus::alert, "Overdue by 320 km · 5 days overdue"),
            warning("Brake Inspection", MaintenanceStatus::normal, "20 days")}),
        FleetAvailability::available, now, Language::english);
    EXPECT_EQ(mixed.status, FleetCardStatus::alert);
    EXPECT_EQ(mixed.warningCount, u"3 maintenance items"_qs);
    EXPECT_EQ(mixed.warningLine, u"Full Service: Overdue by 320 km · 5 days overdue"_qs) << "the alert is picked first";
    EXPECT_TRUE(mixed.warningLineAlert);
    EXPECT_TRUE(mixed.showMoreHint);
    EXPECT_EQ(mixed.subtitle, u"Volvo 2020"_qs);
    // 12345.6 rounds to 12346; truncation would give 12345.
    EXPECT_EQ(mixed.mileage, u"12346 km"_qs);
    EXPECT_EQ(mixed.operatorText, u"Unassigned"_qs);

    // With a single warning there is nothing further to reveal, so both the count text and the
    // hint stay off.
    const FleetVehicleCardTexts bulgarian = fleetVehicleCardTexts(
        cardModel({warning("Oil Change", MaintenanceStatus::normal, "Due in 1500 km · 20 days")}), FleetAvailability::inWorkshop, now,
        Language::bulgarian);
    EXPECT_EQ(bulgarian.status, FleetCardStatus::ok);
    EXPECT_TRUE(bulgarian.warningCount.isEmpty());
    EXPECT_FALSE(bulgarian.showMoreHint);
    EXPECT_FALSE(bulgarian.warningLineAlert);
    // The model carries English text, and the label is produced from it: the title and each part
    // around "·" are translated while the numbers are kept.
    EXPECT_EQ(bulgarian.warningLine, u"Смяна на масло: Остават 1500 км · 20 дни"_qs);
    // The Bulgarian unit, and the noun's form for one.
    const struct {
        // Input as the model holds it, with "days" even after 1; the next two fields are the
        // expected labels.
        const char* description;
        const char* english;
        const char* bulgarian;
    } descriptions[] = {
        {"Overdue by 320 km · 1 days overdue", "Overdue by 320 km · 1 day overdue", "Просрочено с 320 км · Просрочено с 1 ден"},
        {"Due in 5 km · 1 days", "Due in 5 km · 1 day", "Остават 5 км · 1 ден"},
        {"11 days overdue", "11 days overdue", "Просрочено с 11 дни"},
    };
    // English is checked too because it is not a plain pass-through: "1 days" becomes "1 day". The
    // "11 days overdue" row catches a singular rule that matches only the last digit.
    for (const auto& d : descriptions) {
        EXPECT_EQ(maintenanceWarningDescriptionLabel(Language::english, QString::fromUtf8(d.description)), QString::fromUtf8(d.english));
        EXPECT_EQ(maintenanceWarningDescriptionLabel(Language::bulgarian, QString::fromUtf8(d.description)), QString::fromUtf8(d.bulgarian));
    }
    EXPECT_EQ(bulgarian.operatorText, u"Неназначени"_qs);
    EXPECT_EQ(bulgarian.availability, u"В сервиз"_qs);

    // Missing mileage must give a dash, not "0 km". The status is unknown here although the only
    // warning is normal and maintenance data is flagged present.
    const FleetVehicleCardTexts unknownMileage = fleetVehicleCardTexts(
        cardModel({warning("Service", MaintenanceStatus::normal, "")}, false), FleetAvailability::unknown, now, Language::english);
    EXPECT_EQ(unknownMileage.mileage, u"—"_qs);
    EXPECT_EQ(unknownMileage.status, FleetCardStatus::unknown);
    // An empty warning list asks for data even though the model's maintenance flag is true.
    const FleetVehicleCardTexts noWarnings = fleetVehicleCardTexts(cardModel({}), FleetAvailability::unknown, now, Language::english);
    EXPECT_TRUE(noWarnings.needsData);
    EXPECT_EQ(noWarnings.status, FleetCardStatus::unknown);
    TruckViewModel withoutData = cardModel({warning("Service", MaintenanceStatus::alert, "")});
    withoutData.hasMaintenanceData = false;
    const FleetVehicleCardTexts alertWithoutData = fleetVehicleCardTexts(withoutData, FleetAvailability::unknown, now, Language::english);
    EXPECT_TRUE(alertWithoutData.needsData);
    EXPECT_EQ(alertWithoutData.status, FleetCardStatus::alert) << "an alert shows whatever the data";
}

TEST(FleetVehicleCardTextsTest, GpsStateByLinkAndSampleAge)
{
    // A fixed instant keeps the sample ages exact, so the one-second differences at the limits can
    // be tested.
    const Instant now = Instant::fromUtcMicros(1'800'000'000'000'000);
    struct Case {
        bool linked;
        bool vehicle;
        // Empty means no sample time; a negative age puts the sample after now.
        std::optional<qint64> ageSeconds;
        const char* english;
    };
    // Both limits are inclusive: 300 seconds old is still recent and 301 is stale, while a sample
    // 60 seconds ahead is tolerated and 61 is not.
    const Case cases[] = {
        {false, true, {}, "Match available · link required"},
        {false, false, {}, "Not linked"},
        {true, false, {}, "Linked · no live data"},
        {true, true, {}, "Linked · sample time unavailable"},
        {true, true, 300, "Linked · recent data"},
        {true, true, 301, "Linked · stale data"},
        {true, true, -60, "Linked · recent data"},
        {true, true, -61, "Linked · stale data"},
    };
    for (const Case& c : cases) {
        // The age is subtracted, so 300 gives a sample five minutes before now and -60 one minute
        // after it. The condition tests presence, not value, so an age of 0 would still produce a
        // sample.
        const std::optional<Instant> sample = c.ageSeconds ? std::optional(now.addSecs(-*c.ageSeconds)) : std::nullopt;
        EXPECT_EQ(gpsLinkStateLabel(Language::english, now, c.linked, c.vehicle, sample), QString::fromUtf8(c.english));
    }
    EXPECT_EQ(gpsLinkStateLabel(Language::bulgarian, now, false, false, {}), u"Няма GPS връзка"_qs);
}

TEST(FleetVehicleCardTextsTest, CardsGrowWithTheTextScale)
{
    EXPECT_DOUBLE_EQ(fleetGridCardHeight(14), 295);
    // Height does not scale in proportion to the text: 16.8 is 1.2 times 14, yet 295 grows by 39.2
    // to 334.2, not to 354. The tolerance absorbs floating-point error, as 16.8 has no exact
    // binary form.
    EXPECT_NEAR(fleetGridCardHeight(16.8), 334.2, 1e-9);
}

} // namespace
} // namespace quorvane
