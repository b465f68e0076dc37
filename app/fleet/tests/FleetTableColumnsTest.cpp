// The fleet table's columns and cells: the column set with its defaults, the maintenance summary,
// the text values column filters compare, the richer cells with their captions, the GPS state of a
// row and the column filter matcher.

#include "fleet/logic/FleetTableColumns.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the functions that turn fleet data into table columns, plain cell text, richer cells and
// filter decisions, with no window or backend involved. The builders below make the smallest
// truck, service item and GPS row a case needs, and the tests either pass them straight to a
// function or join them into an entry first. An entry gives two readings of a column:
// fleetTableText, the plain text that filters compare, and fleetTableCell, an optional value with
// caption and styling. Number grouping and some wording differ between the two, so a change to one
// reading must not leak into the other. The tests share no state and can run in any order.
ServiceDueItem item(MaintenanceType type, MaintenanceAlertLevel level, bool kmBased, bool hasKm, double dueKm,
    std::optional<QDate> dueDate = {}, double remainingKm = 0)
{
    // The custom name and the remaining days stay empty, so a case with a custom type sets its
    // name afterwards. Designated initializers must follow the order in which the struct declares
    // its fields.
    return ServiceDueItem{.maintenanceType = type, .customTypeName = std::nullopt, .hasCurrentKm = hasKm, .isKmBased = kmBased,
        .dueKm = dueKm, .dueDate = dueDate, .remainingKm = remainingKm, .daysRemaining = std::nullopt, .level = level};
}

// Each truck built here has the id "t1", the same id the operations snapshot below uses to give
// this truck its state.
Truck truck(const QString& type = u"truck"_qs)
{
    Truck result;
    result.id = u"t1"_qs;
    result.plateNumber = u"CB 1000 KX"_qs;
    result.vehicleType = type;
    return result;
}

// The row gets a GpsVehicle even when both the sample and the odometer are empty. A case that
// needs a row without one has to reset it afterwards.
FleetVehicleRow rowOf(const Truck& vehicle, FleetGpsLinkSource source, std::optional<Instant> sample,
    std::optional<double> gpsOdometer = {})
{
    FleetVehicleRow row;
    row.truck = vehicle;
    row.linkSource = source;
    GpsVehicle gps;
    gps.lastReportAt = sample;
    gps.odometerKm = gpsOdometer;
    row.gpsVehicle = gps;
    return row;
}

TEST(FleetTableColumnsTest, FourteenColumnsWithTheirWidthsAndHiddenDefaults)
{
    QStringList keys;
    QStringList hidden;
    int width = 0;
    for (const FleetTableColumn& column : fleetTableColumns()) {
        keys.append(QString::fromLatin1(column.key));
        if (column.hiddenByDefault)
            hidden.append(QString::fromLatin1(column.key));
        width += column.defaultWidth;
    }
    // The comparison covers order as well as content, so a column that is added, moved or renamed
    // fails here. The header checks below pick columns by index and rely on this order.
    EXPECT_EQ(keys, (QStringList{u"plateNumber"_qs, u"availability"_qs, u"next_maintenance"_qs, u"vehicle_type"_qs, u"make"_qs,
                        u"model"_qs, u"year"_qs, u"operator"_qs, u"trailer"_qs, u"odometer"_qs, u"gps_state"_qs,
                        u"gps_last_sample"_qs, u"next_full_service_km"_qs, u"next_full_service_date"_qs}));
    EXPECT_EQ(hidden, (QStringList{u"vehicle_type"_qs, u"make"_qs, u"model"_qs, u"year"_qs, u"next_full_service_km"_qs,
                          u"next_full_service_date"_qs}));
    // The total is 1950 and includes the columns hidden by default.
    EXPECT_EQ(width, 120 + 145 + 230 + 100 + 120 + 120 + 80 + 120 + 120 + 110 + 185 + 150 + 170 + 180);
    EXPECT_EQ(fleetTableColumns()[13].header.english(), u"Next Full Service (Date)"_qs);
    EXPECT_EQ(fleetTableColumns()[12].header.bulgarian(), u"Следващо пълно обслужване (km)"_qs);
}

// No items at all, or a single km-based item without a current odometer, gives the "needs data"
// text. Otherwise the highest alert level wins, and the first in the list wins among equals.
TEST(FleetTableColumnsTest, TheMaintenanceSummaryTakesTheMostUrgentItem)
{
    using L = MaintenanceAlertLevel;
    using T = MaintenanceType;
    const QDate june(2027, 6, 1);
    struct Case {
        const char* what;
        // Null stands for no maintenance row, which is a different input from a row with an empty
        // list, though both must read the same.
        std::optional<QList<ServiceDueItem>> items;
        const char* english;
    };
    // The third case has an overdue item that would win on urgency, yet the missing odometer of
    // the other item decides. In the tie case the two due items follow a normal one, and the first
    // of them is shown: 25000.4 rounds to 25000, and its date is added after the km. In the last
    // case 9999.6 becomes 10000, so the km are rounded and not cut off.
    const Case cases[] = {
        {"no maintenance row", std::nullopt, "Maintenance needs data"},
        {"a row without items", QList<ServiceDueItem>{}, "Maintenance needs data"},
        {"one km-based item without odometer spoils the cell",
            QList<ServiceDueItem>{item(T::oilChange, L::overdue, false, false, 0, june), item(T::fullService, L::normal, true, false, 25000)},
            "Maintenance needs data"},
        {"date-based items need no odometer", QList<ServiceDueItem>{item(T::oilChange, L::upcoming, false, false, 0, june)},
            "Oil change · 01.06.2027"},
        {"the first of the most urgent", 
            QList<ServiceDueItem>{item(T::service, L::normal, true, true, 10000), item(T::fullService, L::due, true, true, 25000.4, june),
                item(T::brakeInspection, L::due, true, true, 26000)},
            "Full Service · 25000 km · 01.06.2027"},
        {"overdue outranks due",
            QList<ServiceDueItem>{item(T::fullService, L::due, true, true, 25000), item(T::airFilter, L::overdue, true, true, 9999.6)},
            "Air filter · 10000 km"},
    };
    // The expected texts contain a middle dot, which is outside ASCII, so they are read as UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(fleetMaintenanceSummary(c.items, Language::english), QString::fromUtf8(c.english)) << c.what;
    // A custom name is shown as entered in either language. The item is date-based, so its due km
    // of 0 does not appear.
    QList<ServiceDueItem> custom{item(T::custom, L::normal, false, true, 0, june)};
    custom[0].customTypeName = u"Tachograph check"_qs;
    EXPECT_EQ(fleetMaintenanceSummary(custom, Language::bulgarian), u"Tachograph check · 01.06.2027"_qs);
    EXPECT_EQ(fleetMaintenanceSummary(std::nullopt, Language::bulgarian), u"Нужни данни за поддръжката"_qs);
}

TEST(FleetTableColumnsTest, TextValuesOfAVehicle)
{
    // Neither entry in this test has a GPS sample, so no expected text depends on the current
    // time.
    const Instant now = quorvane::testing::systemClock().now();
    Truck bare = truck();
    bare.mileage = 123456.7;
    FleetOperationsSnapshot snapshot;
    snapshot.states.append(FleetVehicleState{.truckId = u"t1"_qs, .state = FleetAvailability::inWorkshop, .reason = std::nullopt,
        .expectedReturnAt = std::nullopt, .updatedAt = std::nullopt});
    // One full service item feeds three columns: the maintenance summary and the two next full
    // service columns. Its remaining 26543 km agree with the mileage: 150000 - 123456.7, rounded.
    const QList<ServiceDueSummary> maintenance{ServiceDueSummary{.truck = bare,
        .items = {item(MaintenanceType::fullService, MaintenanceAlertLevel::normal, true, true, 150000, QDate(2027, 3, 9), 26543)},
        .level = MaintenanceAlertLevel::normal, .overdueCount = 0, .dueCount = 0, .upcomingCount = 0}};
    const FleetTableEntry entry = buildFleetTableEntries({bare}, unlinkedFleetVehicleRows({bare}), &maintenance, &snapshot).first();
    const auto text = [&](const char* column, Language language = Language::english) {
        return fleetTableText(entry, QString::fromLatin1(column), language, now);
    };
    EXPECT_EQ(text("plateNumber"), u"CB 1000 KX"_qs);
    EXPECT_EQ(text("availability"), u"In workshop"_qs);
    EXPECT_EQ(text("availability", Language::bulgarian), u"В сервиз"_qs);
    EXPECT_EQ(text("next_maintenance"), u"Full Service · 150000 km · 09.03.2027"_qs);
    EXPECT_EQ(text("vehicle_type"), u"Truck"_qs);
    // A missing make, model or year reads as a hyphen, while a missing trailer, odometer or GPS
    // sample reads as a long dash. A filter compares these texts, so the two marks are not
    // interchangeable.
    EXPECT_EQ(text("make"), u"-"_qs);
    EXPECT_EQ(text("model"), u"-"_qs);
    EXPECT_EQ(text("year"), u"-"_qs);
    EXPECT_EQ(text("operator"), u"Unassigned"_qs);
    EXPECT_EQ(text("operator", Language::bulgarian), u"Неназначен"_qs);
    EXPECT_EQ(text("trailer"), u"—"_qs);
    EXPECT_EQ(text("odometer"), u"123457"_qs) << "no grouping in the text a filter compares";
    EXPECT_EQ(text("gps_state"), u"Not linked"_qs);
    EXPECT_EQ(text("gps_last_sample"), u"—"_qs);
    EXPECT_EQ(text("next_full_service_km"), u"150000"_qs);
    EXPECT_EQ(text("next_full_service_date"), u"09.03.2027"_qs);

    Truck full = truck(u"trailer"_qs);
    full.make = u"Krone"_qs;
    full.model = u"Cool Liner"_qs;
    full.year = 2019;
    full.workerName = u"Ivan Petrov"_qs;
    full.trailerPlateNumber = u"PB 3000 AA"_qs;
    // Without rows, maintenance or snapshot the entry is still built, and the columns that depend
    // on them fall back to their placeholder texts.
    const FleetTableEntry other = buildFleetTableEntries({full}, {}, nullptr, nullptr).first();
    EXPECT_EQ(fleetTableText(other, u"vehicle_type", Language::bulgarian, now), u"Ремарке"_qs);
    EXPECT_EQ(fleetTableText(other, u"year", Language::english, now), u"2019"_qs);
    EXPECT_EQ(fleetTableText(other, u"operator", Language::english, now), u"Ivan Petrov"_qs);
    EXPECT_EQ(fleetTableText(other, u"trailer", Language::english, now), u"PB 3000 AA"_qs);
    EXPECT_EQ(fleetTableText(other, u"availability", Language::bulgarian, now), u"Няма данни"_qs) << "no snapshot";
    EXPECT_EQ(fleetTableText(other, u"odometer", Language::english, now), u"—"_qs) << "no vehicle row, no odometer";
    EXPECT_EQ(fleetTableText(other, u"next_full_service_date", Language::english, now), u"—"_qs);
}

TEST(FleetTableColumnsTest, RicherCellsAndTheirCaptions)
{
    Truck vehicle = truck();
    vehicle.lastOdometer = 24800;
    // The remaining km are passed in and not worked out from the odometer. The first cell below
    // expects 1,200 km left although 25000 - 24800 would be 200, which shows that the caption
    // reads the item's own figure.
    const auto withService = [&](std::optional<FleetVehicleRow> row, double remaining) {
        FleetTableEntry entry;
        entry.truck = vehicle;
        entry.row = std::move(row);
        entry.fullService = item(MaintenanceType::fullService, MaintenanceAlertLevel::due, true, true, 25000, {}, remaining);
        return entry;
    };
    const FleetVehicleRow stored = unlinkedFleetVehicleRows({vehicle}).first();

    const FleetTableCell left = *fleetTableCell(withService(stored, 1200), u"next_full_service_km", Language::english);
    EXPECT_EQ(left.value, u"25,000"_qs);
    EXPECT_EQ(left.caption, u"1,200 km left"_qs);
    EXPECT_FALSE(left.captionIsError);
    // A negative remainder turns the caption into an error and loses its sign: -3456 is shown as
    // 3,456 overdue. Exactly 0, checked below, still counts as km left.
    const FleetTableCell overdue = *fleetTableCell(withService(stored, -3456), u"next_full_service_km", Language::bulgarian);
    EXPECT_EQ(overdue.caption, u"Просрочени км: 3,456"_qs);
    EXPECT_TRUE(overdue.captionIsError);
    EXPECT_EQ(fleetTableCell(withService(stored, 0), u"next_full_service_km", Language::english)->caption, u"0 km left"_qs);
    EXPECT_EQ(fleetTableCell(withService(std::nullopt, 10), u"next_full_service_km", Language::english)->caption, u"—"_qs)
        << "no row, no current odometer";
    // This entry has neither a row nor a full service item, and it serves the later checks that
    // need a truck with nothing attached.
    FleetTableEntry none;
    none.truck = vehicle;
    EXPECT_EQ(fleetTableCell(none, u"next_full_service_km", Language::english)->value, u"—"_qs);

    const FleetTableCell odometer = *fleetTableCell(withService(stored, 0), u"odometer", Language::english);
    EXPECT_EQ(odometer.value, u"24,800"_qs);
    EXPECT_EQ(odometer.caption, u"Stored odometer"_qs);
    // The GPS reading of 25010.2 replaces the stored 24800 even though the row has no sample time.
    const FleetTableEntry live = withService(rowOf(vehicle, FleetGpsLinkSource::persisted, std::nullopt, 25010.2), 0);
    EXPECT_EQ(fleetTableCell(live, u"odometer", Language::bulgarian)->caption, u"GPS на живо"_qs);
    EXPECT_EQ(fleetTableCell(live, u"odometer", Language::english)->value, u"25,010"_qs) << "the GPS odometer comes first";
    const FleetTableEntry noGpsOdometer = withService(rowOf(vehicle, FleetGpsLinkSource::persisted, std::nullopt), 0);
    EXPECT_EQ(fleetTableCell(noGpsOdometer, u"odometer", Language::english)->caption, u"Stored odometer"_qs);

    // The cell uses the plural "Неназначени", while the plain text of the same column is the
    // singular "Неназначен".
    const FleetTableCell driver = *fleetTableCell(none, u"operator", Language::bulgarian);
    EXPECT_EQ(driver.value, u"Неназначени"_qs);
    EXPECT_TRUE(driver.assignButton);
    FleetTableEntry trailer;
    trailer.truck = truck(u"trailer"_qs);
    EXPECT_FALSE(fleetTableCell(trailer, u"operator", Language::english)) << "a trailer's operator is its plain text";
    EXPECT_TRUE(fleetTableCell(none, u"plateNumber", Language::english)->emphasised);
    EXPECT_TRUE(fleetTableCell(none, u"vehicle_type", Language::english)->small);
    // An empty result means the column has no richer cell and is left to its plain text.
    EXPECT_FALSE(fleetTableCell(none, u"gps_state", Language::english));
}

TEST(FleetTableColumnsTest, GpsStateAndSampleTimeOfARow)
{
    // This instant is 15.01.2027 08:00 UTC, which is 10:00 in Sofia in winter. The sample taken
    // 300 seconds earlier is therefore expected at 09:55.
    const Instant now = Instant::fromUtcMicros(1'800'000'000'000'000);
    const Truck vehicle = truck();
    EXPECT_EQ(gpsLinkStateOfRow(nullptr, Language::english, now), u"Not linked"_qs);
    EXPECT_EQ(formatGpsSampleTime(nullptr), u"—"_qs);
    const FleetVehicleRow matched = rowOf(vehicle, FleetGpsLinkSource::autoMatched, now);
    EXPECT_EQ(gpsLinkStateOfRow(&matched, Language::english, now), u"Match available · link required"_qs)
        << "a plate match is not a link";
    // A sample too far in the future counts as stale, just as an old one would, so a tracker whose
    // clock runs ahead is not reported as current.
    const FleetVehicleRow stale = rowOf(vehicle, FleetGpsLinkSource::persisted, now.addSecs(61)); // 61 s ahead
    EXPECT_EQ(gpsLinkStateOfRow(&stale, Language::english, now), u"Linked · stale data"_qs);
    const FleetVehicleRow recent = rowOf(vehicle, FleetGpsLinkSource::persisted, now.addSecs(-300));
    EXPECT_EQ(gpsLinkStateOfRow(&recent, Language::bulgarian, now), u"Свързан · актуални данни"_qs);
    // The link is stored on the row and outlives the vehicle data: the row still reads as linked,
    // but has no live data and no sample time.
    FleetVehicleRow withoutVehicle = recent;
    withoutVehicle.gpsVehicle.reset();
    EXPECT_EQ(gpsLinkStateOfRow(&withoutVehicle, Language::english, now), u"Linked · no live data"_qs);
    EXPECT_EQ(formatGpsSampleTime(&withoutVehicle), u"—"_qs);
    EXPECT_EQ(formatGpsSampleTime(&recent), u"15.01.2027 09:55"_qs) << "on the Sofia clock";
}

// A row passes when, for each column with a non-empty set, its text is one of the chosen values.
// In the last check the odometer matches but the trailer does not, and that one miss rejects the
// row.
TEST(FleetTableColumnsTest, AColumnFilterComparesThePlainText)
{
    const QHash<QString, QString> texts{{u"odometer"_qs, u"12345"_qs}, {u"trailer"_qs, u"—"_qs}};
    const auto textOf = [&](const QString& column) { return texts.value(column); };
    EXPECT_TRUE(fleetTableColumnFilterMatch({}, textOf));
    EXPECT_TRUE(fleetTableColumnFilterMatch({{u"odometer"_qs, {u"12345"_qs}}, {u"trailer"_qs, {}}}, textOf))
        << "an empty set filters nothing";
    EXPECT_FALSE(fleetTableColumnFilterMatch({{u"odometer"_qs, {u"12,345"_qs}}}, textOf)) << "the shown grouping is not the text";
    EXPECT_FALSE(fleetTableColumnFilterMatch({{u"odometer"_qs, {u"12345"_qs}}, {u"trailer"_qs, {u"PB 1"_qs}}}, textOf));
}

} // namespace
} // namespace quorvane
