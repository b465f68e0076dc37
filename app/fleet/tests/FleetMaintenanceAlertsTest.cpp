// What the fleet maintenance alerts card shows for a list of service-due summaries.

#include "fleet/logic/FleetMaintenanceAlerts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The level is taken as given and not worked out from the distance, so a test can pair any two,
// such as upcoming with 0 km left. A negative distance is one already overrun.
ServiceDueItem item(MaintenanceAlertLevel level, double remainingKm, MaintenanceType type = MaintenanceType::oilChange,
    std::optional<QString> custom = {})
{
    ServiceDueItem item;
    item.level = level;
    item.remainingKm = remainingKm;
    item.maintenanceType = type;
    item.customTypeName = custom;
    return item;
}

// The counts are independent of the items: a summary may claim two overdue items and list none,
// which is enough for the totals. The plate also serves as the truck's id, so plates within one
// list should differ.
ServiceDueSummary summary(const QString& plate, qint64 overdue, qint64 due, qint64 upcoming, QList<ServiceDueItem> items = {})
{
    ServiceDueSummary summary;
    summary.truck.id = plate;
    summary.truck.plateNumber = plate;
    summary.overdueCount = overdue;
    summary.dueCount = due;
    summary.upcomingCount = upcoming;
    // The worst level with a nonzero count wins: counts of 2, 0 and 3 give overdue, 0, 0 and 4
    // give upcoming, and three zeros give normal.
    summary.level = overdue ? MaintenanceAlertLevel::overdue
        : due              ? MaintenanceAlertLevel::due
        : upcoming         ? MaintenanceAlertLevel::upcoming
                           : MaintenanceAlertLevel::normal;
    summary.items = std::move(items);
    return summary;
}

// Keeps the order of the totals, so comparing the result checks their sequence as well as their
// wording.
QStringList texts(const QList<FleetAlertTotal>& totals)
{
    QStringList out;
    for (const FleetAlertTotal& total : totals)
        out.append(total.text);
    return out;
}

TEST(FleetMaintenanceAlertsTest, EmptyAllOkAndTotals)
{
    // An empty fleet has a state of its own and is not reported as all OK.
    EXPECT_EQ(fleetMaintenanceAlerts({}, Language::english).state, FleetMaintenanceAlerts::State::noTrucks);

    // The second truck lists an item at normal level, which must not count as an issue.
    const QList<ServiceDueSummary> fine{summary(u"A"_qs, 0, 0, 0), summary(u"B"_qs, 0, 0, 0, {item(MaintenanceAlertLevel::normal, 9000)})};
    const FleetMaintenanceAlerts ok = fleetMaintenanceAlerts(fine, Language::english);
    EXPECT_EQ(ok.state, FleetMaintenanceAlerts::State::allOk);
    EXPECT_EQ(ok.okLine, u"2 truck(s) with no maintenance issues"_qs);
    EXPECT_TRUE(ok.cards.isEmpty());
    EXPECT_EQ(fleetMaintenanceAlerts(fine, Language::bulgarian).okLine, u"Камиони без проблеми с поддръжката: 2"_qs);

    // Two with issues, three without: items are summed, trucks without issues only counted.
    const QList<ServiceDueSummary> mixed{summary(u"X"_qs, 2, 0, 3), summary(u"Y"_qs, 0, 1, 0), summary(u"C"_qs, 0, 0, 0),
        summary(u"D"_qs, 0, 0, 0), summary(u"E"_qs, 0, 0, 0)};
    // X brings 2 overdue and 3 upcoming, Y brings 1 due, and C, D and E have nothing.
    const FleetMaintenanceAlerts issues = fleetMaintenanceAlerts(mixed, Language::english);
    EXPECT_EQ(issues.state, FleetMaintenanceAlerts::State::issues);
    // The first three figures count items while the last counts trucks.
    EXPECT_EQ(texts(issues.totals), (QStringList{u"2 overdue"_qs, u"1 due"_qs, u"3 upcoming"_qs, u"3 OK"_qs}));
    EXPECT_EQ(texts(fleetMaintenanceAlerts(mixed, Language::bulgarian).totals),
        (QStringList{u"Просрочени: 2"_qs, u"Дължими: 1"_qs, u"Предстоящи: 3"_qs, u"Наред: 3"_qs}));
    // Guards the indexing below, and shows that the trucks without issues get no card.
    ASSERT_EQ(issues.cards.size(), 2);
    EXPECT_EQ(issues.cards[0].truck.plateNumber, u"X"_qs);
    // X also has three upcoming items, but the chip names only the worst level and that level's
    // count.
    EXPECT_EQ(issues.cards[0].chip, u"Overdue (2)"_qs);
    EXPECT_EQ(issues.cards[1].chip, u"Due (1)"_qs);
    // Totals of zero are left out, the OK one included.
    EXPECT_EQ(texts(fleetMaintenanceAlerts({summary(u"Z"_qs, 0, 0, 4)}, Language::english).totals), QStringList{u"4 upcoming"_qs});
}

TEST(FleetMaintenanceAlertsTest, ACardShowsThreeItemsThatAreNotNormalAndCountsTheRest)
{
    // Five of the six items are not normal; three fit on the card, which leaves two for the "more"
    // line.
    const QList<ServiceDueItem> items{item(MaintenanceAlertLevel::overdue, -1234.4),
        item(MaintenanceAlertLevel::normal, 5000, MaintenanceType::airFilter),
        item(MaintenanceAlertLevel::overdue, -10, MaintenanceType::brakeInspection, u"Tachograph check"_qs),
        item(MaintenanceAlertLevel::upcoming, 0, MaintenanceType::fullService), item(MaintenanceAlertLevel::upcoming, 800),
        item(MaintenanceAlertLevel::upcoming, 900)};
    // value(0) yields a default card if the list is empty, so a missing card fails the size check
    // below instead of indexing out of range.
    const FleetAlertTruckCard card = fleetMaintenanceAlerts({summary(u"X"_qs, 2, 0, 3, items)}, Language::english).cards.value(0);
    ASSERT_EQ(card.items.size(), 3);
    EXPECT_EQ(card.items[0].name, u"Oil change"_qs);
    EXPECT_EQ(card.items[0].distance, u"1234 km overdue"_qs);
    // The normal air filter item before it is skipped, so the third item given is the second
    // shown.
    EXPECT_EQ(card.items[1].name, u"Tachograph check"_qs) << "the custom name, whatever the type";
    EXPECT_EQ(card.items[2].name, u"Full Service"_qs);
    // Exactly zero still reads as distance left; only negative values read as overdue.
    EXPECT_EQ(card.items[2].distance, u"0 km left"_qs);
    EXPECT_EQ(card.more, u"+2 more"_qs) << "the normal item does not count";
    EXPECT_EQ(fleetMaintenanceAlerts({summary(u"X"_qs, 2, 0, 3, items)}, Language::bulgarian).cards.value(0).more, u"+2 още"_qs);
    // Distances are rounded to the nearest kilometre: 12,345.6 becomes 12346, as -1,234.4 became
    // 1234 above.
    EXPECT_EQ(fleetAlertDistanceText(12345.6, Language::bulgarian), u"Оставащи км: 12346"_qs);
    // The sign is dropped, since the wording already says that the distance is overrun.
    EXPECT_EQ(fleetAlertDistanceText(-7, Language::bulgarian), u"Просрочени км: 7"_qs);
    // With no more than three items to show, the "more" text is empty rather than "+0".
    EXPECT_TRUE(fleetMaintenanceAlerts({summary(u"Y"_qs, 0, 1, 0, {item(MaintenanceAlertLevel::due, 10)})}, Language::english)
                    .cards.value(0)
                    .more.isEmpty());
}

} // namespace
} // namespace quorvane
