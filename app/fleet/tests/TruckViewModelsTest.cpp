// Fleet row view models and their maintenance warnings, as a case table.

#include "fleet/logic/TruckViewModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

// Feeds hand-built items and rows to the fleet row logic and compares the results. One test gives
// maintenanceWarningFor a single item at a time; the others build whole rows through
// buildTruckViewModel, fallbackTruckViewModel and truckViewModelsByTruck, and read them back
// through truckViewModelFor. The helper here leaves dueKm and dueDate at their defaults, so a test
// that needs a due point sets it afterwards. The level is passed in and not worked out from the
// remaining distance, so a case can combine the two freely.
ServiceDueItem dueItem(MaintenanceType type, bool kmBased, bool knownKm, double remainingKm, std::optional<qint64> days,
    MaintenanceAlertLevel level, std::optional<QString> name = std::nullopt)
{
    ServiceDueItem i;
    i.maintenanceType = type;
    i.customTypeName = name;
    i.isKmBased = kmBased;
    i.hasCurrentKm = knownKm;
    i.remainingKm = remainingKm;
    i.daysRemaining = days;
    i.level = level;
    return i;
}

TEST(TruckViewModelsTest, WarningCases)
{
    struct Case {
        ServiceDueItem item;
        const char* title;
        const char* description;
        MaintenanceStatus status;
    };
    // The sign of remainingKm picks the wording and its size is printed: -320 reads as overdue by
    // 320 km, with the 5 days added behind the dot. Without a known odometer the distance is left
    // out, so -10 gives an empty description while the level due still raises an alert. Items not
    // based on km speak of days alone, and a custom type without a name is called Custom.
    const Case cases[] = {
        {dueItem(MaintenanceType::oilChange, true, true, -320, 5, MaintenanceAlertLevel::overdue), "Oil Change",
            "Overdue by 320 km · 5 days", MaintenanceStatus::alert},
        {dueItem(MaintenanceType::fullService, true, true, 1500.4, std::nullopt, MaintenanceAlertLevel::upcoming), "Full Service",
            "Due in 1500 km", MaintenanceStatus::normal},
        // Whole kilometres to the nearest, as the odometer beside them is shown.
        {dueItem(MaintenanceType::oilChange, true, true, 1234.6, std::nullopt, MaintenanceAlertLevel::normal), "Oil Change",
            "Due in 1235 km", MaintenanceStatus::normal},
        {dueItem(MaintenanceType::airFilter, true, true, -250.4, std::nullopt, MaintenanceAlertLevel::overdue), "Air Filter",
            "Overdue by 250 km", MaintenanceStatus::alert},
        {dueItem(MaintenanceType::fullService, true, true, -98456.789, std::nullopt, MaintenanceAlertLevel::overdue), "Full Service",
            "Overdue by 98457 km", MaintenanceStatus::alert},
        {dueItem(MaintenanceType::brakeInspection, true, false, -10, std::nullopt, MaintenanceAlertLevel::due), "Brake Inspection", "",
            MaintenanceStatus::alert},
        {dueItem(MaintenanceType::service, false, false, 0, -3, MaintenanceAlertLevel::overdue), "Service", "3 days overdue",
            MaintenanceStatus::alert},
        {dueItem(MaintenanceType::custom, false, false, 0, 12, MaintenanceAlertLevel::normal, u"Tachograph calibration"_qs),
            "Tachograph calibration", "12 days", MaintenanceStatus::normal},
        {dueItem(MaintenanceType::custom, false, false, 0, std::nullopt, MaintenanceAlertLevel::normal), "Custom", "",
            MaintenanceStatus::normal},
    };
    for (const Case& c : cases) {
        const MaintenanceWarning warning = maintenanceWarningFor(c.item);
        EXPECT_EQ(warning.title, QString::fromUtf8(c.title));
        // The dot in the first description takes two bytes in UTF-8; read as Latin-1 it would
        // become two characters and the comparison would fail.
        EXPECT_EQ(warning.description, QString::fromUtf8(c.description)) << c.title;
        EXPECT_EQ(warning.status, c.status) << c.title;
    }
}

TEST(TruckViewModelsTest, RecordsAndFallbacks)
{
    Truck truck;
    truck.id = u"t"_qs;
    // Not-a-number compares false with every number, so a plain test for below zero would let it
    // through. With -5 as the other reading, only the mileage of 120000 is left to use.
    truck.lastOdometer = std::nan("");
    truck.mileage = 120000;
    const TruckViewModel fallback = fallbackTruckViewModel(truck, -5);
    EXPECT_EQ(fallback.operatorName, u"Unassigned"_qs);
    EXPECT_EQ(fallback.mileage, 120000) << "negative and not-a-number readings are passed over";
    EXPECT_TRUE(fallback.hasMileage);
    EXPECT_FALSE(currentOdometerKm(Truck(), std::nullopt));

    // The match is set without a link, so the two flags of the model must be taken over
    // separately.
    FleetGpsFacts gps;
    gps.hasMatch = true;
    gps.odometerKm = 130500;
    ServiceDueItem full = dueItem(MaintenanceType::fullService, true, true, 2000, 40, MaintenanceAlertLevel::upcoming);
    full.dueKm = 132500;
    full.dueDate = QDate(2027, 1, 31);
    truck.workerName = u"Ivan"_qs;
    // The item without a known odometer comes first on purpose: one item with data is enough for
    // hasMaintenanceData, the next full service is found behind another type, and both items still
    // give a warning.
    const TruckViewModel model = buildTruckViewModel(truck, gps, {dueItem(MaintenanceType::oilChange, true, false, 0, std::nullopt,
                                                                      MaintenanceAlertLevel::normal),
                                                                    full});
    EXPECT_EQ(model.operatorName, u"Ivan"_qs);
    EXPECT_EQ(model.mileage, 130500);
    EXPECT_TRUE(model.hasGpsMatch);
    EXPECT_FALSE(model.hasGpsLink);
    EXPECT_TRUE(model.hasMaintenanceData);
    EXPECT_EQ(model.nextFullServiceDueKm, 132500);
    EXPECT_EQ(model.warnings.size(), 2);

    // The same oil change item on its own, which shows that the data above came from the full
    // service item.
    const TruckViewModel noData = buildTruckViewModel(truck, {}, {dueItem(MaintenanceType::oilChange, true, false, 0, std::nullopt,
                                                                     MaintenanceAlertLevel::normal)});
    EXPECT_FALSE(noData.hasMaintenanceData) << "a km-based item without a known odometer has no data";
}

TEST(TruckViewModelsTest, MapEntriesAndTheFallbackWithTheRowsGpsFacts)
{
    Truck linked;
    linked.id = u"t-1"_qs;
    linked.plateNumber = u"CB1000AA"_qs;
    linked.mileage = 90000;
    Truck bare;
    bare.id = u"t-2"_qs;
    bare.plateNumber = u"CB2000AA"_qs;

    FleetVehicleRow row;
    row.truck = linked;
    row.linkSource = FleetGpsLinkSource::persisted;
    GpsVehicle gps;
    // Higher than the truck's own mileage of 90000, so the checks below can tell which reading was
    // used.
    gps.odometerKm = 120500;
    gps.lastReportAt = Instant::parseIso(u"2026-12-18T06:00:00Z");
    row.gpsVehicle = gps;
    FleetVehicleRow bareRow;
    bareRow.truck = bare;

    ServiceDueSummary summary;
    summary.truck = linked;
    summary.items = {dueItem(MaintenanceType::fullService, true, true, 4500, 40, MaintenanceAlertLevel::normal)};
    // The rows decide which trucks get a model and the summaries only add items to them, so the
    // second truck has an entry without any summary.
    const QHash<QString, TruckViewModel> models = truckViewModelsByTruck({row, bareRow}, {summary});
    ASSERT_EQ(models.size(), 2);
    EXPECT_TRUE(models[u"t-1"_qs].hasMaintenanceData);
    EXPECT_EQ(models[u"t-1"_qs].mileage, 120500) << "the GPS odometer first";
    EXPECT_TRUE(models[u"t-1"_qs].hasGpsLink);
    EXPECT_FALSE(models[u"t-2"_qs].hasMaintenanceData) << "no maintenance row: no items";
    EXPECT_EQ(truckViewModelFor(&models, linked, &row), models[u"t-1"_qs]);

    // While the maintenance rows load: the fallback, GPS facts present, maintenance data absent.
    const TruckViewModel loading = truckViewModelFor(nullptr, linked, &row);
    EXPECT_TRUE(loading.hasGpsMatch);
    EXPECT_TRUE(loading.hasGpsLink);
    EXPECT_EQ(loading.gpsSampleAt, gps.lastReportAt);
    EXPECT_EQ(loading.mileage, 120500);
    EXPECT_FALSE(loading.hasMaintenanceData);
    EXPECT_TRUE(loading.warnings.isEmpty());
    // Without a row: the truck's own readings, no GPS.
    const TruckViewModel rowless = truckViewModelFor(&models, Truck{}, nullptr);
    // The default truck's empty id is not in the map, so the fallback is built although a map was
    // given.
    EXPECT_FALSE(rowless.hasGpsMatch);
    EXPECT_FALSE(rowless.hasMileage);
    EXPECT_EQ(rowless.operatorName, u"Unassigned"_qs);
}

} // namespace
} // namespace quorvane
