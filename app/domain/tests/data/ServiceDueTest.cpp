/*
 * Checks how service due items are worked out from a truck, its schedules and its past services,
 * and how they add up to fleet rows. The small builders below fill in just the fields these tests
 * need, and each test varies one input: odometer, interval, reminders, matching record or time
 * zone. The current day is passed in rather than read from the system clock, so the day counts
 * stay the same whenever the tests run.
 */
#include "domain/fleet/ServiceDue.h"
#include "testing/SofiaEvenings.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QDate kToday(2025, 6, 1);

Truck truck(const QString& id, std::optional<double> odometer)
{
    Truck t;
    t.id = id;
    t.plateNumber = id;
    t.lastOdometer = odometer;
    return t;
}

// The creation time is noon on kToday, so with no service on record an interval of 7 days falls
// due 7 days from kToday. An interval of 0 km leaves the kilometres out of the decision. Two
// schedules built for the same truck share an id, so a record linked by id could not tell them
// apart.
MaintenanceSchedule schedule(const QString& truckId, double intervalKm, std::optional<qint64> days = std::nullopt,
    MaintenanceType type = MaintenanceType::oilChange, bool reminders = true)
{
    MaintenanceSchedule s;
    s.id = truckId + u"-s"_qs;
    s.truckId = truckId;
    s.maintenanceType = type;
    s.intervalKm = intervalKm;
    s.intervalDays = days;
    s.remindersEnabled = reminders;
    s.isActive = true;
    s.createdAt = Instant::fromDateTime(QDateTime(kToday, QTime(12, 0)));
    return s;
}

// The odometer is part of the id, so records of one truck differ in id when their readings differ.
// A null scheduleId leaves the record unlinked, and nextKm is the stored due reading that can
// replace the interval.
MaintenanceRecord record(const QString& truckId, double odometer, QDate serviceDay,
    std::optional<QString> scheduleId = std::nullopt, std::optional<double> nextKm = std::nullopt)
{
    MaintenanceRecord r;
    r.id = truckId + u"-r"_qs + QString::number(odometer);
    r.truckId = truckId;
    r.scheduleId = scheduleId;
    r.maintenanceType = MaintenanceType::oilChange;
    r.serviceDate = Instant::fromDateTime(QDateTime(serviceDay, QTime(12, 0)));
    r.odometerAtService = odometer;
    r.currency = u"EUR"_qs;
    r.nextServiceDueKm = nextKm;
    return r;
}

// EXPECT_EQ does not stop the test when the count is wrong, so the empty check is needed before
// front() is called.
MaintenanceAlertLevel levelOf(const Truck& t, const MaintenanceSchedule& s, const QList<MaintenanceRecord>& records = {})
{
    const auto items = serviceDueItems(t, {s}, records, std::nullopt, kToday);
    EXPECT_EQ(items.size(), 1);
    return items.isEmpty() ? MaintenanceAlertLevel::normal : items.front().level;
}

TEST(ServiceDueTest, KilometreAndDayThresholds)
{
    // No records are passed, so the first service is due at intervalKm itself and the kilometres
    // left are intervalKm minus odometer. Each limit is tested from both sides: 2000 km left is
    // upcoming and 2001 is normal, 7 days is due and 8 is upcoming, 30 days is upcoming and 31 is
    // normal.
    const struct {
        double odometer;
        double intervalKm;
        std::optional<qint64> days;
        MaintenanceAlertLevel expected;
    } cases[] = {
        {9500, 10000, std::nullopt, MaintenanceAlertLevel::due},       // 500 km left
        {8000, 10000, std::nullopt, MaintenanceAlertLevel::upcoming},  // 2000 km left
        {7999, 10000, std::nullopt, MaintenanceAlertLevel::normal},
        {10000, 10000, std::nullopt, MaintenanceAlertLevel::due},      // 0 km left is due, not overdue
        {10001, 10000, std::nullopt, MaintenanceAlertLevel::overdue},
        {0, 0, 0, MaintenanceAlertLevel::due},                         // due today
        {0, 0, 7, MaintenanceAlertLevel::due},
        {0, 0, 8, MaintenanceAlertLevel::upcoming},
        {0, 0, 30, MaintenanceAlertLevel::upcoming},
        {0, 0, 31, MaintenanceAlertLevel::normal},
        {0, 0, std::nullopt, MaintenanceAlertLevel::normal},           // counts nothing at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(levelOf(truck(u"t"_qs, c.odometer), schedule(u"t"_qs, c.intervalKm, c.days)), c.expected)
            << c.odometer << " " << c.intervalKm;
}

TEST(ServiceDueTest, WithoutAUsableOdometerOnlyTheDateDecides)
{
    // A missing, negative or infinite reading counts as unknown, and remainingKm then repeats
    // dueKm. That is 100 km here, close enough to raise the level if it counted, so the normal
    // level comes from the date, 60 days away.
    for (const std::optional<double> odometer : {std::optional<double>(), std::optional<double>(-5),
             std::optional<double>(std::numeric_limits<double>::infinity())}) {
        const auto items = serviceDueItems(truck(u"t"_qs, odometer), {schedule(u"t"_qs, 100, 60)}, {}, std::nullopt, kToday);
        ASSERT_EQ(items.size(), 1);
        EXPECT_FALSE(items[0].hasCurrentKm);
        EXPECT_EQ(items[0].remainingKm, items[0].dueKm);
        EXPECT_EQ(items[0].level, MaintenanceAlertLevel::normal);
    }
}

TEST(ServiceDueTest, SchedulesWithoutRemindersCountOnlyForFullService)
{
    // With 100 km left both schedules would be due, so the different results come from the
    // maintenance type alone.
    const Truck t = truck(u"t"_qs, 9900);
    EXPECT_TRUE(serviceDueItems(t, {schedule(u"t"_qs, 10000, std::nullopt, MaintenanceType::oilChange, false)}, {},
                    std::nullopt, kToday)
                    .isEmpty());
    EXPECT_EQ(serviceDueItems(t, {schedule(u"t"_qs, 10000, std::nullopt, MaintenanceType::fullService, false)}, {},
                  std::nullopt, kToday)
                  .size(),
        1);
}

TEST(ServiceDueTest, LatestMatchingRecordMovesTheDueKilometres)
{
    const Truck t = truck(u"t"_qs, 25000);
    const MaintenanceSchedule s = schedule(u"t"_qs, 10000);
    // Linked to another schedule: does not count. Without a schedule: counts.
    const auto other = serviceDueItems(t, {s}, {record(u"t"_qs, 20000, kToday.addDays(-10), u"other"_qs)}, std::nullopt, kToday);
    EXPECT_EQ(other[0].dueKm, 10000);
    const auto free = serviceDueItems(t, {s}, {record(u"t"_qs, 20000, kToday.addDays(-10))}, std::nullopt, kToday);
    // The service at 20000 km plus the 10000 km interval gives 30000, which is 5000 km ahead of
    // the truck.
    EXPECT_EQ(free[0].dueKm, 30000);
    EXPECT_EQ(free[0].level, MaintenanceAlertLevel::normal);
    // The same service day: the one created later wins.
    MaintenanceRecord early = record(u"t"_qs, 20000, kToday, std::nullopt, 40000);
    // Both records have the same service time, so the creation time has to break the tie. The
    // winner's stored 26000 is used instead of 21000 plus 10000. Passing the records in both
    // orders shows that the input order does not decide.
    early.createdAt = Instant::fromDateTime(QDateTime(kToday, QTime(8, 0)));
    MaintenanceRecord late = record(u"t"_qs, 21000, kToday, std::nullopt, 26000);
    late.createdAt = Instant::fromDateTime(QDateTime(kToday, QTime(9, 0)));
    EXPECT_EQ(serviceDueItems(t, {s}, {late, early}, std::nullopt, kToday)[0].dueKm, 26000);
    EXPECT_EQ(serviceDueItems(t, {s}, {early, late}, std::nullopt, kToday)[0].dueKm, 26000);
}

TEST(ServiceDueTest, SummariesCountLevelsAndPutTheMostUrgentFirst)
{
    const Truck calm = truck(u"calm"_qs, 0);
    const Truck urgent = truck(u"urgent"_qs, 20000);
    const Truck busier = truck(u"busier"_qs, 20000);
    MaintenanceBundle bundle;
    // All trucks share one bundle, and each row takes the schedules with its truck's id. At 20000
    // km both schedules of busier are overdue, but only the 10000 km one of urgent is. The two
    // rows have the same level, so the higher overdue count puts busier first, although it was
    // passed last.
    bundle.schedules = {schedule(u"calm"_qs, 10000), schedule(u"urgent"_qs, 10000), schedule(u"urgent"_qs, 50000),
        schedule(u"busier"_qs, 10000), schedule(u"busier"_qs, 15000)};
    const auto rows = buildFleetMaintenanceRows({calm, urgent, busier}, bundle, nullptr, kToday);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].truck.id, u"busier"_qs);
    EXPECT_EQ(rows[0].overdueCount, 2);
    EXPECT_EQ(rows[1].truck.id, u"urgent"_qs);
    EXPECT_EQ(rows[1].level, MaintenanceAlertLevel::overdue);
    EXPECT_EQ(rows[1].overdueCount, 1);
    EXPECT_EQ(rows[1].items.front().level, MaintenanceAlertLevel::normal);
    EXPECT_EQ(rows[2].level, MaintenanceAlertLevel::normal);

    // A reading in this map takes the place of the truck's own 20000 km. At 0 km the schedules
    // have 10000 and 50000 km left, so nothing is overdue.
    const QHash<QString, double> odometers{{u"urgent"_qs, 0}};
    EXPECT_EQ(buildFleetMaintenanceRows({urgent}, bundle, &odometers, kToday)[0].level, MaintenanceAlertLevel::normal);
}

// A service done late in the evening UTC was done on the next day in Sofia: the due date counts
// from that day, and a stored next date reads as its Sofia day.
TEST(ServiceDueTest, DueDatesCountFromTheSofiaDay)
{
    for (const quorvane::testing::SofiaEvening& c : quorvane::testing::kSofiaEvenings) {
        const Instant at = c.instant();
        const Truck t = truck(u"t"_qs, 1000);
        const MaintenanceSchedule s = schedule(u"t"_qs, 0, 30);
        // The zero interval leaves the decision to the date, and passing s.id links the service to
        // this schedule. The noon service time set by the builder is then replaced with the
        // evening instant under test.
        MaintenanceRecord done = record(u"t"_qs, 900, c.sofiaDay, s.id);
        done.serviceDate = at;
        auto items = serviceDueItems(t, {s}, {done}, std::nullopt, c.sofiaDay);
        ASSERT_EQ(items.size(), 1) << c.utc;
        EXPECT_EQ(items[0].dueDate, c.sofiaDay.addDays(30)) << c.utc;
        EXPECT_EQ(items[0].daysRemaining, 30) << c.utc;
        // A stored next date wins over the interval: the service now falls due on the Sofia day
        // itself, not 30 days later.
        done.nextServiceDueDate = at;
        items = serviceDueItems(t, {s}, {done}, std::nullopt, c.sofiaDay);
        ASSERT_EQ(items.size(), 1) << c.utc;
        EXPECT_EQ(items[0].dueDate, c.sofiaDay) << c.utc;
        EXPECT_EQ(items[0].daysRemaining, 0) << c.utc;
    }
}

} // namespace
