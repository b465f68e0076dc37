// The fleet maintenance alerts card over the company's real service-due rows, and the cached
// active schedules of one vehicle.

#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/FleetMaintenanceAlertsCard.h"

#include "domain/common/DomainRevisions.h"
#include "fleet/api/FleetGpsLinks.h"
#include "fleet/logic/FleetProviders.h"

namespace quorvane {
namespace fleettest {
namespace {

// The GPS area's link of one truck to a vehicle whose odometer reads `km`.
class LinkedAt final : public FleetGpsLinks {
public:
    // The mileage is handed in rather than read from the truck, so a test can make the GPS reading
    // differ from the stored one.
    LinkedAt(QString truckId, double km) : m_truckId(std::move(truckId)), m_km(km) {}
    // Answers with a map keyed by truck id that holds at most the one chosen truck. Every other
    // truck has no entry at all, which is how a truck without a GPS link appears to the caller.
    QHash<QString, FleetTruckGpsLink> linksOfTrucks(Ref&, const QList<Truck>& trucks) const override
    {
        QHash<QString, FleetTruckGpsLink> links;
        for (const Truck& truck : trucks) {
            if (truck.id != m_truckId)
                continue;
            // Only the id, the plate and the odometer are filled in; the other fields keep their
            // defaults.
            GpsVehicle vehicle;
            vehicle.id = u"veh-9"_qs;
            vehicle.plate = truck.plateNumber;
            vehicle.odometerKm = m_km;
            links.insert(truck.id, FleetTruckGpsLink{vehicle, FleetGpsLinkSource::persisted, u"RangeGPS"_qs, u"Main"_qs});
        }
        return links;
    }

private:
    QString m_truckId;
    double m_km;
};

// The three mileages put one truck in each group: 30,000 km is 5,000 past the plan, 24,800 leaves
// 200 km and counts as due, and 1,000 leaves 24,000 and is OK.
TEST_F(FleetScreensTest, TheAlertsCardTotalsTheFleetAndHandsBackATappedTruck)
{
    // The default full-service plan falls due every 25,000 km.
    const Truck overdue = storedTruck(u"CB 3000 KX"_qs, 30000);
    storedTruck(u"CB 2480 KX"_qs, 24800);
    storedTruck(u"CB 1000 KX"_qs, 1000);
    std::optional<Truck> tapped;
    // Two frames are expected for three trucks because the OK truck gets no frame of its own, only
    // a place in the totals.
    const auto cardsShown = [](QWidget* page) { return page->findChildren<QFrame*>(QRegularExpression(u"^fleetAlertTruck_"_qs)).size() == 2; };
    picture(u"fleet-maintenance-alerts"_qs,
        [&] { return new FleetMaintenanceAlertsCard(account(), [&](const Truck& truck) { tapped = truck; }); }, cardsShown,
        QSize(440, 560));
    {
        // Made before it joins the dark window, the card's wrench is drawn in the dark theme's primary.
        auto* dark = show(new FleetMaintenanceAlertsCard(account(), [](const Truck&) {}), true, Language::english, QSize(440, 560));
        ASSERT_TRUE(themeOf(dark).isDark());
        // The pixmap is fetched anew on every poll, so an icon redrawn after the card takes the
        // dark theme is the one measured.
        EXPECT_TRUE(eventually([&] {
            return testing::iconInk(QIcon(child<QLabel>(dark, "fleetAlertsHeadIcon")->pixmap()), 22) == themeOf(dark).scheme.primary.rgb();
        }));
    }

    auto* card = show(new FleetMaintenanceAlertsCard(account(), [&](const Truck& truck) { tapped = truck; }));
    // The lookups and the click below need the truck frames, which appear only once the rows have
    // been read.
    ASSERT_TRUE(eventually([&] { return cardsShown(card); }));
    QStringList totals;
    // The total chips share one object name, so all are gathered; comparing the whole list checks
    // their texts, number and order, and that no "upcoming" chip is shown for a zero count.
    for (QLabel* chip : card->findChildren<QLabel*>(u"fleetAlertTotal"_qs))
        totals.append(chip->text());
    EXPECT_EQ(totals, (QStringList{u"1 overdue"_qs, u"1 due"_qs, u"1 OK"_qs}));
    // The frame's object name carries the plate with underscores in place of the spaces.
    auto* first = child<QFrame>(card, "fleetAlertTruck_CB_3000_KX");
    EXPECT_EQ(child<QLabel>(first, "fleetAlertChip")->text(), u"Overdue (1)"_qs);
    EXPECT_EQ(child<QLabel>(first, "fleetAlertItemName")->text(), u"Full Service"_qs);
    EXPECT_EQ(child<QLabel>(first, "fleetAlertItemDistance")->text(), u"5000 km overdue"_qs);
    QTest::mouseClick(first, Qt::LeftButton);
    // Stops here if the click reached no callback, since the next line reads the optional.
    ASSERT_TRUE(tapped.has_value());
    EXPECT_EQ(tapped->id, overdue.id);

    // Refresh reads again: a serviced truck leaves the list of issues.
    seed.exec(u"update public.trucks set mileage = 100 where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    // The mileages were changed by SQL, past the providers, so the truck list is invalidated
    // before the button is clicked. At 100 km each truck has 24,900 km left.
    account().invalidate(fleetTrucksStreamProvider);
    QTest::mouseClick(child<QAbstractButton>(card, "fleetAlertsRefresh"), Qt::LeftButton);
    // findChild gives null until the card has rebuilt itself with the all-OK label, so the null
    // check keeps the poll going.
    EXPECT_TRUE(eventually([&] { return card->findChild<QLabel*>(u"fleetAlertsAllOk"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(card, "fleetAlertsOkLine")->text(), u"3 truck(s) with no maintenance issues"_qs);
}

TEST_F(FleetScreensTest, TheMaintenanceOverviewFollowsTheRowsAndSavedMaintenance)
{
    VehicleValues values = vehicle(u"CB 3000 KX"_qs);
    values.mileage = 30000;
    const Truck truck = runTask(trucks().createTruck(values));
    // The handle is kept to the end of the test so that the overview stays listened to between the
    // reads.
    const auto overview = account().listen(fleetMaintenanceOverviewProvider);
    // Empty while there are no rows or when their number is not exactly one, so a missing or
    // doubled row fails the comparison instead of passing unnoticed.
    const auto level = [&]() -> std::optional<MaintenanceAlertLevel> {
        const QList<ServiceDueSummary>* rows = account().read(fleetMaintenanceOverviewProvider).valueOrNull();
        return rows && rows->size() == 1 ? std::optional(rows->first().level) : std::nullopt;
    };
    ASSERT_TRUE(eventually([&] { return level() == MaintenanceAlertLevel::overdue; }));
    // The overview must hold the same summaries in the same order as the rows provider. The wait
    // above ensures that the overview has a value to dereference.
    EXPECT_EQ(*account().read(fleetMaintenanceOverviewProvider).valueOrNull(),
        *account().read(fleetMaintenanceRowsProvider).valueOrNull());

    // A full service recorded and announced as the maintenance repository does brings it up to date.
    seed.exec(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service) "
              "values ($1, $2, 'full_service', now(), 30000)"_qs,
        nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()}));
    // The record went in by SQL, so the revision is moved by hand, and only after the insert: a
    // read started earlier could miss the record.
    bumpRevision(account(), maintenanceRevisionProvider);
    // Checked before control returns to the event loop, so the bump alone must have put the
    // overview back to loading.
    EXPECT_TRUE(account().read(fleetMaintenanceOverviewProvider).isLoading());
    // Serviced at 30,000 km, the truck is next due at 55,000 and has the full 25,000 km left.
    EXPECT_TRUE(eventually([&] { return level() == MaintenanceAlertLevel::normal; }));
}

TEST_F(FleetScreensTest, ALinkedTruckIsJudgedByItsGpsOdometerAsItsRowShowsIt)
{
    // Stored at 1,000 km, the GPS reads 30,000: the full service (every 25,000 km) is overdue.
    const Truck linked = storedTruck(u"CB 4000 KX"_qs, 1000);
    // Both trucks are stored at the same mileage, so only the GPS link can make their levels
    // differ.
    const Truck unlinked = storedTruck(u"CB 4001 KX"_qs, 1000);
    // Set before the overview is first listened to, so that its first result already uses the
    // link.
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<LinkedAt>(linked.id, 30000)));
    const auto overview = account().listen(fleetMaintenanceOverviewProvider);
    // Searches by truck id because the rows are ordered by urgency, not by creation. Empty means
    // that the rows have not arrived or that the truck is not among them.
    const auto levelOf = [&](const Truck& truck) -> std::optional<MaintenanceAlertLevel> {
        const QList<ServiceDueSummary>* rows = account().read(fleetMaintenanceOverviewProvider).valueOrNull();
        for (const ServiceDueSummary& row : rows ? *rows : QList<ServiceDueSummary>{})
            if (row.truck.id == truck.id)
                return row.level;
        return std::nullopt;
    };
    ASSERT_TRUE(eventually([&] { return levelOf(linked).has_value() && levelOf(unlinked).has_value(); }));
    EXPECT_EQ(levelOf(linked), MaintenanceAlertLevel::overdue);
    EXPECT_EQ(levelOf(unlinked), MaintenanceAlertLevel::normal);
    const QList<ServiceDueSummary> rows = *account().read(fleetMaintenanceOverviewProvider).valueOrNull();
    EXPECT_EQ(rows.first().truck.id, linked.id) << "the most urgent first";
    // 25,000 less the GPS reading of 30,000 gives -5,000; a negative distance means overdue.
    EXPECT_DOUBLE_EQ(rows.first().items.first().remainingKm, -5000);
}

TEST_F(FleetScreensTest, AVehiclesActiveSchedulesComeShortestIntervalFirst)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4000 KX"_qs)));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()});
    // The inactive air filter plan has the shortest interval of all, so it would come first if
    // inactive plans were let through.
    seed.exec(u"insert into public.maintenance_schedules (company_id, truck_id, maintenance_type, interval_km, is_active) "
              "values ($1, $2, 'oil_change', 15000, true), ($1, $2, 'air_filter', 5000, false)"_qs,
        ids);
    auto watching = account().listen(truckMaintenanceSchedulesProvider(truck.id));
    ASSERT_TRUE(eventually([&] { return account().read(truckMaintenanceSchedulesProvider(truck.id)).hasValue(); }));
    QStringList labels;
    for (const MaintenanceSchedule& schedule : *account().read(truckMaintenanceSchedulesProvider(truck.id)).valueOrNull())
        labels.append(maintenanceTypeLabel(Language::english, schedule.maintenanceType, schedule.customTypeName));
    // The full service was not inserted here: it is the default plan, and its 25,000 km puts it
    // after the oil change at 15,000.
    EXPECT_EQ(labels, (QStringList{u"Oil change"_qs, u"Full Service"_qs})) << "the inactive one is left out";
}

} // namespace
} // namespace fleettest
} // namespace quorvane
