/*
 * Turns maintenance schedules and service records into due items for each vehicle, and those into
 * a fleet list ordered by urgency. buildFleetMaintenanceRows groups the bundle by vehicle and
 * calls serviceDueItems for each truck, which picks an odometer reading, finds the record that
 * last served each schedule and grades what remains in kilometres and days. The two orders run
 * opposite ways: items within a vehicle start with the least urgent level, summaries with the most
 * urgent. Nothing here keeps state or reads the clock; the caller passes in the day to count from.
 */
#include "domain/fleet/ServiceDue.h"

#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quorvane {

namespace {

// The first of the given odometer, the last odometer and the mileage that is a usable reading.
std::optional<double> currentOdometer(const Truck& truck, std::optional<double> given)
{
    // The order is the priority. A negative, infinite or NaN reading is passed over for the next
    // one, while zero counts as a real reading.
    for (const auto& value : {given, truck.lastOdometer, truck.mileage}) {
        if (value && std::isfinite(*value) && *value >= 0)
            return value;
    }
    return std::nullopt;
}

// The result points into `records`, so it holds only while that list lives unchanged; null when no
// record matches.
const MaintenanceRecord* latestMatching(const MaintenanceSchedule& schedule, const QList<MaintenanceRecord>& records)
{
    const MaintenanceRecord* latest = nullptr;
    const auto createdOrService = [](const MaintenanceRecord& r) { return r.createdAt.value_or(r.serviceDate); };
    for (const MaintenanceRecord& record : records) {
        // A record tied to no schedule can serve any schedule of its kind and name; one tied to
        // another schedule never matches.
        const bool matches = (!record.scheduleId || record.scheduleId == schedule.id)
            && record.maintenanceType == schedule.maintenanceType
            && normalizeLowerTrim(record.customTypeName) == normalizeLowerTrim(schedule.customTypeName);
        if (!matches)
            continue;
        // Of equal service times the later written record wins, with the service time standing in
        // for a missing creation time. The comparisons are strict, so on a full tie the earlier
        // one in the list stays.
        if (!latest || record.serviceDate > latest->serviceDate
            || (record.serviceDate == latest->serviceDate && createdOrService(record) > createdOrService(*latest)))
            latest = &record;
    }
    return latest;
}

// The worse of the two measures decides, as each level is tested on both before the next milder
// one: 1500 km left with 5 days left is due, not upcoming. Exactly 0 km or 0 days left is still
// due; overdue starts below zero. A measure that is absent raises nothing.
MaintenanceAlertLevel levelOf(bool kmTests, double remainingKm, std::optional<qint64> days)
{
    const bool km = kmTests && !std::isnan(remainingKm);
    if ((km && remainingKm < 0) || (days && *days < 0))
        return MaintenanceAlertLevel::overdue;
    if ((km && remainingKm <= 500) || (days && *days <= 7))
        return MaintenanceAlertLevel::due;
    if ((km && remainingKm <= 2000) || (days && *days <= 30))
        return MaintenanceAlertLevel::upcoming;
    return MaintenanceAlertLevel::normal;
}

} // namespace

QList<ServiceDueItem> serviceDueItems(const Truck& truck, const QList<MaintenanceSchedule>& schedules,
    const QList<MaintenanceRecord>& records, std::optional<double> givenOdometer, const QDate& today)
{
    const std::optional<double> odometer = currentOdometer(truck, givenOdometer);
    const double current = odometer.value_or(0);
    QList<ServiceDueItem> items;
    for (const MaintenanceSchedule& schedule : schedules) {
        // A full service is listed even with its reminders off; other kinds drop out.
        if (schedule.maintenanceType != MaintenanceType::fullService && !schedule.remindersEnabled)
            continue;
        const MaintenanceRecord* latest = latestMatching(schedule, records);
        // Without a matching record the interval counts from odometer zero: a 30000 km interval at
        // 12000 km leaves 18000.
        double dueKm = schedule.intervalKm;
        std::optional<QDate> dueDate;
        if (!latest) {
            if (schedule.intervalDays) {
                // Without a creation time the day interval runs from today.
                const QDate start = schedule.createdAt ? sofiaCalendarDay(*schedule.createdAt) : today;
                dueDate = start.addDays(*schedule.intervalDays);
            }
        } else {
            // A due value stored with the record goes before one worked out from the schedule, so
            // a later change of the interval does not move it. Otherwise a service at 120000 km
            // with a 30000 km interval falls due at 150000.
            dueKm = latest->nextServiceDueKm.value_or(latest->odometerAtService + schedule.intervalKm);
            if (latest->nextServiceDueDate)
                dueDate = sofiaCalendarDay(*latest->nextServiceDueDate);
            else if (schedule.intervalDays)
                dueDate = sofiaCalendarDay(latest->serviceDate).addDays(*schedule.intervalDays);
        }
        // Whole calendar days: QDate counts them without daylight-saving effects.
        const std::optional<qint64> days = dueDate ? std::optional<qint64>(today.daysTo(*dueDate)) : std::nullopt;
        // With no usable reading `current` is 0 and this is just `dueKm`; hasCurrentKm tells the
        // two cases apart, and levelOf then grades by date alone.
        const double remaining = dueKm - current;
        // Without a kilometre interval, `dueKm` can equal the last service's odometer, and any
        // driving since would look overdue; the flag keeps such schedules graded by date.
        const bool kmBased = schedule.intervalKm > 0;
        items.append(ServiceDueItem{.maintenanceType = schedule.maintenanceType,
            .customTypeName = schedule.customTypeName,
            .hasCurrentKm = odometer.has_value(),
            .isKmBased = kmBased,
            .dueKm = dueKm,
            .dueDate = dueDate,
            .remainingKm = remaining,
            .daysRemaining = days,
            .level = levelOf(kmBased && odometer.has_value(), remaining, days)});
    }
    // Sorted through their positions: moving the items themselves is what GCC 12 warns about.
    std::vector<qsizetype> order(std::size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so items equal in level and remaining kilometres keep the order of their schedules.
    std::stable_sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
        const ServiceDueItem& x = items.at(a);
        const ServiceDueItem& y = items.at(b);
        if (x.level != y.level)
            return x.level < y.level;
        return x.remainingKm < y.remainingKm;
    });
    QList<ServiceDueItem> sorted;
    sorted.reserve(items.size());
    for (const qsizetype index : order)
        sorted.append(items.at(index));
    return sorted;
}

void sortByUrgency(QList<ServiceDueSummary>& summaries)
{
    std::vector<qsizetype> order(std::size_t(summaries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&summaries](qsizetype a, qsizetype b) {
        const ServiceDueSummary& x = summaries.at(a);
        const ServiceDueSummary& y = summaries.at(b);
        if (x.level != y.level)
            return x.level > y.level;
        // Upcoming items do not count here; summaries that tie keep their incoming order.
        return x.overdueCount + x.dueCount > y.overdueCount + y.dueCount;
    });
    QList<ServiceDueSummary> sorted;
    sorted.reserve(summaries.size());
    for (const qsizetype index : order)
        sorted.append(summaries.at(index));
    summaries = std::move(sorted);
}

QList<ServiceDueSummary> buildFleetMaintenanceRows(const QList<Truck>& trucks, const MaintenanceBundle& bundle,
    const QHash<QString, double>* odometerByTruckId, const QDate& today)
{
    // Grouped once up front, so that each truck looks up its own rows instead of scanning the
    // whole bundle. Rows of vehicles not in `trucks` are left out of the result.
    QHash<QString, QList<MaintenanceSchedule>> schedulesByTruck;
    for (const MaintenanceSchedule& schedule : bundle.schedules)
        schedulesByTruck[schedule.truckId].append(schedule);
    QHash<QString, QList<MaintenanceRecord>> recordsByTruck;
    for (const MaintenanceRecord& record : bundle.records)
        recordsByTruck[record.truckId].append(record);

    QList<ServiceDueSummary> summaries;
    summaries.reserve(trucks.size());
    for (const Truck& truck : trucks) {
        std::optional<double> given;
        if (odometerByTruckId) {
            // The map may be null or lack the truck; `given` then stays empty and the truck's
            // stored readings are used.
            if (const auto it = odometerByTruckId->constFind(truck.id); it != odometerByTruckId->cend())
                given = it.value();
        }
        // A truck without schedules gets an empty list here and still has its row, at level
        // normal.
        ServiceDueSummary summary{.truck = truck,
            .items = serviceDueItems(truck, schedulesByTruck.value(truck.id), recordsByTruck.value(truck.id), given, today)};
        for (const ServiceDueItem& item : summary.items) {
            if (item.level == MaintenanceAlertLevel::upcoming)
                ++summary.upcomingCount;
            else if (item.level == MaintenanceAlertLevel::due)
                ++summary.dueCount;
            else if (item.level == MaintenanceAlertLevel::overdue)
                ++summary.overdueCount;
        }
        // The worst level present wins whatever the counts: one overdue and three due items make
        // the vehicle overdue.
        summary.level = summary.overdueCount ? MaintenanceAlertLevel::overdue
            : summary.dueCount               ? MaintenanceAlertLevel::due
            : summary.upcomingCount          ? MaintenanceAlertLevel::upcoming
                                             : MaintenanceAlertLevel::normal;
        summaries.append(std::move(summary));
    }
    sortByUrgency(summaries);
    return summaries;
}

} // namespace quorvane
