// The fixed costs of trucks over days: the Bulgarian day an instant counts on, a cost spread over
// the months of a period, the cost row's JSON, and the store on the real local backend read as the
// owner, a member, a driver and a member of another company.

#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FutureProvider.h"
#include "fleet/api/FleetCostProjection.h"
#include "fleet/api/FleetCostProviders.h"
#include "fleet/api/FleetCosts.h"
#include "fleet/api/FleetDashboardReaders.h"
#include "fleet/api/FleetPeriodUsage.h"
#include "fleet/costs/FleetCostReads.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"
#include "fleet/ui/dashboard/VehicleCostBreakdown.h"
#include "core/shell/AppStrings.h"
#include "testing/CapturedLog.h"
#include "testing/LocalTimeZone.h"

#include <QUrlQuery>
#include <QUuid>

#include <limits>

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;

// Turns an ISO text into an Instant. The parsed optional is dereferenced unchecked, so the text
// has to be a valid ISO time. Whether it carries a zone matters: "2025-02-01T00:30:00" stays a
// wall-clock time with a day of its own, while the same text with Z is a moment whose Bulgarian
// day has to be worked out.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Builds an insurance row for truck "t1"; leaving out `to` gives a cost without an end. The id and
// the truck are the same in each row, so a projection test has to overwrite truckId with a truck
// of its input before the cost can land on it.
TruckCost cost(double annual, const char* from, std::optional<const char*> to = std::nullopt)
{
    TruckCost c;
    c.id = u"c1"_s;
    c.truckId = u"t1"_s;
    c.costType = TruckCostType::insurance;
    c.annualCost = annual;
    c.effectiveFrom = at(from);
    if (to)
        c.effectiveTo = at(*to);
    return c;
}

// "first-day:days" per segment, e.g. "2025-02-15:14 2025-03-01:31".
QString segments(const TruckCost& c, const FleetCostPeriod& period, double* total = nullptr)
{
    QStringList parts;
    double sum = 0;
    for (const FixedCostSegment& s : fixedCostSegments(c, period)) {
        // The start is printed with the date it carries itself, without going through
        // fleetCostDay, so a segment that began at a shifted instant would show a different day
        // here.
        parts << s.start.toDateTime().date().toString(Qt::ISODate) + u':' + QString::number(s.days);
        sum += s.amount;
    }
    // The sum is handed out beside the text, so one call checks both how the days are split and
    // what they cost.
    if (total)
        *total = sum;
    return parts.join(u' ');
}

// The backend answers in UTC: an instant counts on its Bulgarian day, a zone-less (wall-clock)
// one on its own day, whatever the machine's zone.
TEST(FleetCostDays, InstantsCountOnTheirBulgarianDay)
{
    const struct {
        const char* instant;
        QDate expected;
    } cases[] = {
        {"2025-03-31T22:30:00Z", day(2025, 4, 1)}, // 01:30 summer time on 1 April
        {"2025-01-31T22:30:00Z", day(2025, 2, 1)}, // 00:30 winter time on 1 February
        {"2025-01-31T21:59:59Z", day(2025, 1, 31)},
        {"2025-03-30T00:30:00Z", day(2025, 3, 30)}, // the night the clocks go forward
        {"2025-10-25T21:30:00Z", day(2025, 10, 26)}, // 00:30 on the night they go back
        {"2025-02-01T00:30:00", day(2025, 2, 1)}, // a stop's wall-clock time keeps its day
        {"2025-01-31T23:30:00", day(2025, 1, 31)},
    };
    // Both days given are counted, so this period covers 1 to 28 February 2025 in full.
    const FleetCostPeriod february = fleetCostPeriodOfDays(day(2025, 2, 1), day(2025, 2, 28));
    for (const auto& c : cases) {
        EXPECT_EQ(fleetCostDay(at(c.instant)), c.expected) << c.instant;
        // The month alone can stand for "inside the period" because the expected days are all in
        // 2025 and this period is the whole of February. A case from another year would need a
        // different check.
        EXPECT_EQ(isInFleetCostPeriod(february, at(c.instant)), c.expected.month() == 2) << c.instant;
    }
    // The end of a period is exclusive and lies at Bulgarian midnight. In winter time 21:59Z is
    // 23:59 on 28 February and still counts; one minute later, 22:00Z is 00:00 on 1 March and is
    // out.
    EXPECT_TRUE(isInFleetCostPeriod(february, at("2025-02-28T21:59:00Z")));
    EXPECT_FALSE(isInFleetCostPeriod(february, at("2025-02-28T22:00:00Z")));
}

// The presets on the Bulgarian day of now: 30 days up to today across month and year ends, a leap
// February and both clock-change days; a custom range with either end missing.
TEST(FleetCostDays, PresetsCountThirtyDaysUpToTheBulgarianToday)
{
    // Writes a period as "first..last" with both days counted. The period's end is the midnight
    // after its last day, so one day is taken off: an end at midnight of 16 March prints as
    // 2025-03-15.
    const auto days = [](const FleetCostPeriod& period) {
        return fleetCostDay(period.start).toString(Qt::ISODate) + u".."_s
            + fleetCostDay(period.end).addDays(-1).toString(Qt::ISODate);
    };
    // Today is one of the thirty days, so the first day is today minus 29. For 15 March 2025 that
    // is 14 February: 15 days of February and 15 of March. In leap year 2024, 20 February to 20
    // March is 10 days and 20 days.
    const struct {
        const char* now;
        const char* expected;
    } last30[] = {
        {"2025-03-15T10:00:00Z", "2025-02-14..2025-03-15"},
        {"2025-01-10T10:00:00Z", "2024-12-12..2025-01-10"},
        {"2025-02-28T22:30:00Z", "2025-01-31..2025-03-01"}, // 00:30 on 1 March in Bulgaria
        {"2025-03-01T21:59:00Z", "2025-01-31..2025-03-01"},
        {"2024-03-20T10:00:00Z", "2024-02-20..2024-03-20"},
        {"2025-03-30T12:00:00Z", "2025-03-01..2025-03-30"}, // clocks go forward
        {"2025-10-26T12:00:00Z", "2025-09-27..2025-10-26"}, // clocks go back
    };
    for (const auto& c : last30) {
        EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::last30Days, at(c.now))), QString::fromLatin1(c.expected)) << c.now;
        // A custom range with neither end chosen falls back to the same thirty days as the preset
        // above.
        EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::custom, at(c.now))), QString::fromLatin1(c.expected)) << c.now;
    }
    const Instant now = at("2025-03-15T10:00:00Z");
    // With only a first day given, the range runs up to the Bulgarian today.
    EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::custom, now, day(2025, 1, 1))), u"2025-01-01..2025-03-15"_s);
    // With only a last day given, the first day is still counted back from today, not from the
    // chosen end: 14 February is 29 days before 15 March, so the range here holds just 15 days.
    EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::custom, now, std::nullopt, day(2025, 2, 28))),
        u"2025-02-14..2025-02-28"_s);
    // Both ends given are both counted, here two days on either side of a year's end.
    EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::custom, now, day(2024, 12, 31), day(2025, 1, 1))),
        u"2024-12-31..2025-01-01"_s);
    EXPECT_EQ(days(fleetCostPeriodForPreset(FleetDashboardPreset::last30Days, now, day(2020, 1, 1), day(2020, 1, 2))),
        u"2025-02-14..2025-03-15"_s) << "the last 30 days take no days of their own";
}

// A day costs the annual amount divided by 365, in a leap year too: 365 a year gives 46 for the 46
// days from 15 February to 31 March 2024. The days counted are those shared by the cost and the
// period, cut into one segment per calendar month, and the day of effectiveTo is still charged.
TEST(FleetCostDays, AFixedCostSpreadsOverTheMonthsOfThePeriod)
{
    const FleetCostPeriod q1 = fleetCostPeriodOfDays(day(2025, 1, 1), day(2025, 3, 31));
    const FleetCostPeriod q1Leap = fleetCostPeriodOfDays(day(2024, 1, 1), day(2024, 3, 31));
    // Spring holds 30 March and autumn holds 26 October, the days of 23 and 25 hours. A count made
    // from elapsed hours could lose or gain a day there; the expected 27 and 14 are calendar days.
    const FleetCostPeriod spring = fleetCostPeriodOfDays(day(2025, 3, 10), day(2025, 4, 5));
    const FleetCostPeriod autumn = fleetCostPeriodOfDays(day(2025, 10, 20), day(2025, 11, 2));
    // The third case shows the arithmetic: 3650 a year is 10 a day, 10 to 31 March is 22 days and
    // 1 to 5 April is 5, so 27 days cost 270. A cost that shares no day with the period gives no
    // segments, hence the null text and a total of 0.
    const struct {
        const char* name;
        TruckCost cost;
        FleetCostPeriod period;
        QString expected;
        double total;
    } cases[] = {
        {"from 15 February 2025", cost(365, "2025-02-15T00:00:00"), q1, u"2025-02-15:14 2025-03-01:31"_s, 45},
        {"from 15 February 2024", cost(365, "2024-02-15T00:00:00"), q1Leap, u"2024-02-15:15 2024-03-01:31"_s, 46},
        {"open, across a month", cost(3650, "2025-01-01T00:00:00"), spring, u"2025-03-10:22 2025-04-01:5"_s, 270},
        {"ends on the first day", cost(365, "2024-06-01T00:00:00", "2025-01-01T00:00:00"), q1, u"2025-01-01:1"_s, 1},
        {"ends before the period", cost(365, "2024-06-01T00:00:00", "2024-12-31T00:00:00"), q1, QString(), 0},
        {"starts after the period", cost(365, "2025-04-01T00:00:00"), q1, QString(), 0},
        // Written at Bulgarian midnight of 1 March and stored in UTC: the first day stays 1 March.
        {"first day from a UTC midnight", cost(365, "2025-02-28T22:00:00Z"), q1, u"2025-03-01:31"_s, 31},
        {"across the clocks going forward", cost(365, "2025-01-01T00:00:00"), spring, u"2025-03-10:22 2025-04-01:5"_s, 27},
        {"across the clocks going back", cost(365, "2025-01-01T00:00:00"), autumn, u"2025-10-20:12 2025-11-01:2"_s, 14},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the cases with a total of 0 pass only if
        // segments() really wrote its sum.
        double total = -1;
        EXPECT_EQ(segments(c.cost, c.period, &total), c.expected) << c.name;
        EXPECT_NEAR(total, c.total, 1e-9) << c.name;
    }
}

// Checks the JSON form in both directions: what is written, that reading it back gives an equal
// record, and which rows are refused. The refusals start from the written row and change one key
// at a time, so the error can come from nothing else.
TEST(FleetCostDays, TheCostRowReadsAndWritesItsElevenKeys)
{
    // One end is a wall-clock time and the other is UTC, because the two are written differently:
    // the first without a zone, the second with a closing Z, both with three digits of
    // milliseconds. Losing that difference would move the day on which a cost begins or ends.
    TruckCost c = cost(1200.5, "2025-03-01T00:00:00", "2025-12-31T00:00:00Z");
    c.monthlyCost = 100;
    const Json written = records::toJson(c);
    // Fields without a value are written as null instead of being left out, so the number of keys
    // does not depend on how much of the record is filled in.
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(written.at("cost_type"), "insurance");
    EXPECT_EQ(written.at("effective_from"), "2025-03-01T00:00:00.000");
    EXPECT_EQ(written.at("effective_to"), "2025-12-31T00:00:00.000Z");
    EXPECT_TRUE(written.at("notes").is_null());
    EXPECT_EQ(records::fromJson<TruckCost>(written), c);

    // Gives the text of the error a row is refused with, or "read" when the row is accepted. The
    // row is taken by value, so the caller's JSON stays as it was.
    const auto refusal = [&](Json row) {
        try {
            (void)records::fromJson<TruckCost>(row);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return u"read"_s;
    };
    Json unknown = written;
    unknown["cost_type"] = "fuel";
    EXPECT_TRUE(refusal(unknown).contains(
        u"`fuel` is not one of the supported values: depreciation, insurance, tax, lease, registration, other"_s))
        << refusal(unknown).toStdString();
    Json missing = written;
    missing.erase("cost_type");
    EXPECT_TRUE(refusal(missing).contains(
        u"A value must be provided. Supported values: depreciation, insurance, tax, lease, registration, other"_s))
        << refusal(missing).toStdString();
    Json noTruck = written;
    noTruck.erase("truck_id");
    // Only the refusal itself is required here; the wording for a missing truck_id is left open.
    EXPECT_NE(refusal(noTruck), u"read"_s);
}

// The plate is read as UTF-8 because some tests pass Cyrillic letters. Without `identity` the
// truck has no vehicleIdentityId and can be found only by its id or its plate.
Truck truck(const char* id, const char* plate, std::optional<const char*> identity = std::nullopt)
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromUtf8(plate);
    if (identity)
        t.vehicleIdentityId = QString::fromLatin1(*identity);
    return t;
}

// Builds a work order with 100 of saved fuel and one stop per entry of `tolls`. The entry of the
// last stop is not expected in a result: {1.0, 2.0} gives a single toll of 1. An empty list makes
// an order without stops, which is dated by its creation on 1 March 2025.
Trip workOrder(const char* id, std::optional<const char*> truckId, const char* plate, QList<std::optional<double>> tolls,
    const char* status = "active")
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = u"WO-"_s + trip.id;
    if (truckId)
        trip.truckId = QString::fromLatin1(*truckId);
    trip.truckPlateNumber = QString::fromUtf8(plate);
    trip.status = QString::fromLatin1(status);
    trip.createdAt = at("2025-03-01T08:00:00Z");
    trip.fuelCost = 100;
    // The stops run from 10 March; the last one has no leg of its own.
    for (qsizetype i = 0; i < tolls.size(); ++i) {
        TripActivity stop;
        // Stops later in the list get earlier times: with three stops they are at 12:00, 11:00 and
        // 10:00 on 10 March. The index in a toll's key therefore follows the place in the list,
        // not the clock.
        stop.dateTime = at("2025-03-10T09:00:00").addSecs(3600 * (tolls.size() - i));
        stop.tollCostToNext = tolls[i];
        trip.activities.append(stop);
    }
    return trip;
}

// "key=amount" per estimate entry of the projection, "-" for a missing amount.
QString estimates(const FleetCostAnalysis& analysis)
{
    QStringList parts;
    // Only the estimate group is printed, so recorded and fixed lines in the same analysis do not
    // disturb the comparison. A line without an amount still appears, which tells a missing cost
    // apart from one that was not made at all.
    for (const FleetCostLine& e : analysis.entries)
        if (e.group == FleetCostGroup::estimate)
            parts << e.key + u'@' + e.vehicleId.value_or(u"none"_s) + u'=' + (e.amount ? QString::number(*e.amount) : u"-"_s);
    return parts.join(u' ');
}

// Covers which truck a work order is given to, and which estimate lines come of it. The truck's
// id, the vehicle identity and the plate are tried in separate cases; an order that finds no
// single truck adds no lines and is not listed as matched.
TEST(FleetCostProjection, WorkOrdersGiveTheirSavedFuelAndTollsToTheTruckTheyRunOn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FleetCostProjectionInput input;
    input.reportingCurrency = u"EUR"_s;
    input.period = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));
    // Trucks b and c carry the same plate, so that plate cannot decide between them. The plate of
    // d is in Cyrillic letters that look like Latin ones, which lets a case type it in Latin and
    // still expect a match.
    input.trucks = {truck("a", "CA 1234 AB", "ident-a"), truck("b", "PB 5555 KK"), truck("c", "PB 5555 KK"), truck("d", "СА 7777 ВН")};
    // A toll of 0 is a known amount and stays 0, while -5 and NaN leave a line with no amount. An
    // order with fewer than two stops has no leg, so it gets one toll line without an index, also
    // without an amount.
    const struct {
        const char* name;
        Trip trip;
        QString expected;
    } cases[] = {
        {"one stop", workOrder("1", "a", "", {5.0}), u"trip:1:fuel@a=100 trip:1:toll@a=-"_s},
        {"four stops, tolls 0, -5 and NaN on the legs", workOrder("2", "a", "", {0.0, -5.0, nan, 9.0}),
            u"trip:2:fuel@a=100 trip:2:toll:0@a=0 trip:2:toll:1@a=- trip:2:toll:2@a=-"_s},
        {"cancelled", workOrder("3", "a", "", {1.0, 2.0}, "Cancelled"), QString()},
        {"draft counts", workOrder("4", "a", "", {1.0, 2.0}, "draft"), u"trip:4:fuel@a=100 trip:4:toll:0@a=1"_s},
        {"unknown truck, plate of two trucks", workOrder("5", "zz", "PB5555KK", {1.0, 2.0}), QString()},
        {"unknown truck, Latin look-alike plate with blanks and dashes", workOrder("6", "zz", "ca-7777 bh", {1.0, 2.0}),
            u"trip:6:fuel@d=100 trip:6:toll:0@d=1"_s},
        {"no stops: counted from its creation", workOrder("7", "b", "", {}), u"trip:7:fuel@b=100 trip:7:toll@b=-"_s},
    };
    for (const auto& c : cases) {
        input.workOrders = {c.trip};
        const FleetCostAnalysis analysis = buildFleetCostProjection(input);
        EXPECT_EQ(estimates(analysis), c.expected) << c.name;
        // An order counts as matched exactly when it gave estimate lines, so the empty expectation
        // also means that no order was matched.
        EXPECT_EQ(analysis.matchedWorkOrders.size(), c.expected.isEmpty() ? 0 : 1) << c.name;
    }

    // No truck id and no plate: the vehicle identity is the only way to truck a.
    Trip identity = workOrder("8", std::nullopt, "", {3.0, 4.0});
    identity.vehicleIdentityId = u"ident-a"_s;
    // Without stops the creation time decides, and 22:30Z on 31 March is 01:30 summer time on 1
    // April, so this order is left out.
    Trip outside = workOrder("9", "a", "", {});
    outside.createdAt = at("2025-03-31T22:30:00Z"); // 1 April in Bulgaria
    Trip fuelInEuro = workOrder("10", "a", "", {1.0, 1.0});
    // The saved fuel and tolls are in euro, so reporting in leva multiplies them by the fixed rate
    // of 1.95583.
    input.reportingCurrency = u"BGN"_s;
    input.workOrders = {identity, outside, fuelInEuro};
    const FleetCostAnalysis analysis = buildFleetCostProjection(input);
    ASSERT_EQ(analysis.matchedWorkOrders.size(), 2);
    EXPECT_EQ(analysis.matchedWorkOrders[0].truckId, u"a"_s);
    // The first order gives 100 of fuel and a toll of 3, the second 100 and 1; the tolls 4 and 1
    // on their last stops do not count. The 204 euro become 398.98932 leva.
    EXPECT_NEAR(analysis.groupTotal(FleetCostGroup::estimate, u"a"_s), (100 + 3 + 100 + 1) * 1.95583, 1e-9);
    EXPECT_EQ(analysis.availableEstimateCount(u"a"_s), 4);
    // Passing std::nullopt asks for the whole fleet. It equals truck a's count because no other
    // truck has a work order here.
    EXPECT_EQ(analysis.availableEstimateCount(std::nullopt), 4);
    EXPECT_EQ(analysis.missingEstimateCount(u"a"_s), 0);
}

// Follows recorded expenses, maintenance and fixed costs through one projection. It fixes the
// order of the lines, what is left out, what stays without a vehicle, and how totals per group,
// category and month treat those lines.
TEST(FleetCostProjection, RecordedAndFixedCostsKeepTheirGroupsAndOrder)
{
    FleetCostProjectionInput input;
    input.reportingCurrency = u"EUR"_s;
    input.period = fleetCostPeriodOfDays(day(2025, 1, 1), day(2025, 3, 31));
    input.trucks = {truck("a", "CA 1234 AB"), truck("b", "CB 1111 AA")};
    // An expense whose truck is unknown or absent is kept as a line without a vehicle; one outside
    // the period is dropped. The amount of 1000 on the last row would be plain to see in a total
    // if that row slipped in.
    input.recordedExpenses = {
        {u"a"_s, at("2025-01-05T10:00:00Z"), u"Fuel"_s, 80, u"invoice:i1"_s, u"F-1"_s},
        {u"b"_s, at("2025-02-03T10:00:00Z"), u"Service"_s, 50, u"invoice:i2"_s, u"F-2"_s},
        {u"a"_s, at("2025-03-03T10:00:00Z"), u"Fuel"_s, 20, u"invoice:i3"_s, u"F-3"_s},
        {u"gone"_s, at("2025-03-04T10:00:00Z"), u"Fuel"_s, 7, u"invoice:i4"_s, u"F-4"_s}, // a truck not in the fleet
        {std::nullopt, at("2025-03-04T10:00:00Z"), u"Other"_s, 3, u"creditNote:n1"_s, u"CN-1"_s},
        {u"a"_s, at("2024-12-31T21:59:00Z"), u"Fuel"_s, 1000, u"invoice:i5"_s, u"F-5"_s}, // 31 December in Bulgaria
    };
    MaintenanceRecord manual;
    manual.id = u"m1"_s;
    manual.truckId = u"a"_s;
    manual.maintenanceType = MaintenanceType::oilChange;
    manual.serviceDate = at("2025-01-31T22:30:00Z"); // 00:30 on 1 February in Bulgaria
    manual.cost = 100;
    manual.currency = u"BGN"_s;
    // The parts are added to the record's cost by quantity: 100 + 2 × 10 = 120 leva, which is
    // about 61.36 euro.
    manual.partsReplaced = {PartReplaced{.name = u"Filter"_s, .cost = 10, .quantity = 2}};
    MaintenanceRecord invoiced = manual;
    invoiced.id = u"m2"_s;
    // A record that came from an invoice is skipped, because its amount is already counted with
    // that invoice; counting both would double it.
    invoiced.sourceInvoiceId = u"inv"_s;
    MaintenanceRecord foreign = manual;
    foreign.id = u"m3"_s;
    // A maintenance record for a truck outside the fleet is dropped altogether, unlike an expense,
    // which stays as a line without a vehicle.
    foreign.truckId = u"zz"_s;
    input.maintenanceRecords = {manual, invoiced, foreign};
    input.truckCosts = {cost(365, "2025-02-15T00:00:00")};
    input.truckCosts[0].truckId = u"a"_s;

    const FleetCostAnalysis analysis = buildFleetCostProjection(input);
    QStringList keys;
    for (const FleetCostLine& e : analysis.entries)
        keys << e.key + u'@' + e.vehicleId.value_or(u"none"_s);
    // The recorded expenses come first in the order they were given, then the maintenance, then
    // the fixed cost. fixed:c1 stands twice because the cost has one line per month: 14 days of
    // February and 31 of March. A key therefore does not identify a single line.
    EXPECT_EQ(keys.join(u' '),
        u"invoice:i1@a invoice:i2@b invoice:i3@a invoice:i4@none creditNote:n1@none maintenance:m1@a fixed:c1@a fixed:c1@a"_s);
    EXPECT_EQ(analysis.entries[5].label, u"Oil Change"_s);
    EXPECT_NEAR(*analysis.entries[5].amount, 120 / 1.95583, 1e-9);
    // The fleet's total adds up the lines that have a vehicle: 80 + 50 + 20 = 150 and the
    // maintenance. The 7 and the 3 without a vehicle are in the entries but not in this sum.
    EXPECT_NEAR(analysis.groupTotal(FleetCostGroup::recorded, std::nullopt), 150 + 120 / 1.95583, 1e-9);
    EXPECT_NEAR(analysis.groupTotal(FleetCostGroup::fixed, u"a"_s), 45, 1e-9);
    EXPECT_EQ(analysis.groupTotal(FleetCostGroup::fixed, u"b"_s), 0);
    EXPECT_EQ(analysis.entriesFor(FleetCostGroup::estimate, u"a"_s).size(), 0);

    QStringList categories;
    for (const auto& [category, total] : analysis.categoryTotals(FleetCostGroup::recorded, std::nullopt))
        categories << category + u'=' + QString::number(total, 'f', 2);
    // Fuel is 80 + 20, so the 7 of the unknown truck is missing here too, and the category Other
    // does not appear. Maintenance entered by hand goes under a category key of its own instead of
    // its type.
    EXPECT_EQ(categories.join(u' '), u"Fuel=100.00 Service=50.00 manualMaintenance=61.36"_s);
    const QMap<QDate, double> months = analysis.monthlyTotals(FleetCostGroup::recorded, u"a"_s);
    // Months are keyed by their first day. February is there only because of the maintenance at
    // 22:30Z on 31 January; counted by its UTC day it would fall into January and change that
    // month's 80 as well.
    EXPECT_EQ(months.keys(), (QList<QDate>{day(2025, 1, 1), day(2025, 2, 1), day(2025, 3, 1)}));
    EXPECT_EQ(months.value(day(2025, 1, 1)), 80);
}

// The worker gets a copy and hands back the same projection the direct call gives.
TEST(FleetCostProjection, TheWorkerGivesTheSameProjection)
{
    FleetCostProjectionInput input;
    input.reportingCurrency = u"BGN"_s;
    input.period = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));
    input.trucks = {truck("a", "CA 1234 AB")};
    // The second order has no truck id and its plate is written without blanks, so the worker has
    // to match by plate as the direct call does.
    input.workOrders = {workOrder("1", "a", "", {1.0, 2.0, 3.0}), workOrder("2", std::nullopt, "CA1234AB", {})};
    input.truckCosts = {cost(3650, "2025-01-01T00:00:00")};
    input.truckCosts[0].truckId = u"a"_s;
    const FleetCostAnalysis direct = buildFleetCostProjection(input);
    const FleetCostAnalysis viaWorker = runTask(projectFleetCostsOnWorker(input));
    EXPECT_EQ(estimates(viaWorker), estimates(direct));
    // The first order gives its fuel and two tolls, the second its fuel and a toll without an
    // amount, and the fixed cost gives one line for March: 3 + 2 + 1 = 6.
    EXPECT_EQ(viaWorker.entries.size(), 6);
    // 3650 a year is 10 a day, for the 31 days of March.
    EXPECT_EQ(viaWorker.groupTotal(FleetCostGroup::fixed, u"a"_s), 310);
    EXPECT_EQ(viaWorker.missingEstimateCount(std::nullopt), 1);
    EXPECT_EQ(viaWorker.matchedWorkOrders.size(), 2);
}

// Checks the texts for groups, categories and coverage. Coverage counts the estimate components
// that have an amount against those expected, for one truck or, with std::nullopt, for the fleet.
TEST(FleetCostProjection, LabelsAndCoverageInBothLanguages)
{
    EXPECT_EQ(fleetCostGroupLabel(Language::english, FleetCostGroup::fixed), u"Allocated fixed costs"_s);
    EXPECT_EQ(fleetCostGroupLabel(Language::bulgarian, FleetCostGroup::estimate), u"Запазени прогнозни разходи"_s);
    // Known keys are translated; an unknown one is shown as it stands in both languages, so a
    // category typed by a user keeps its own wording. Changing a key's case turns a known one into
    // an unknown one.
    const struct {
        const char* key;
        const char* en;
        const char* bg;
    } labels[] = {
        {"savedTolls", "Saved route toll", "Запазена пътна такса"},
        {"fixed:tax", "Road tax", "Пътен данък"},
        {"fixed:other", "Other", "Други"},
        {"Other", "Other", "Други"},
        {"other", "other", "other"}, // the match is exact
        {"Tyre shop", "Tyre shop", "Tyre shop"},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(fleetCostCategoryLabel(Language::english, QString::fromUtf8(l.key)), QString::fromUtf8(l.en)) << l.key;
        EXPECT_EQ(fleetCostCategoryLabel(Language::bulgarian, QString::fromUtf8(l.key)), QString::fromUtf8(l.bg)) << l.key;
    }

    FleetCostProjectionInput input;
    input.reportingCurrency = u"EUR"_s;
    input.period = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));
    input.trucks = {truck("a", "CA 1234 AB"), truck("b", "CB 1111 AA")};
    EXPECT_EQ(fleetCostCoverageText(Language::english, buildFleetCostProjection(input), std::nullopt),
        u"No work orders in this period"_s);
    EXPECT_EQ(fleetCostCoverageText(Language::bulgarian, buildFleetCostProjection(input), u"a"_s),
        u"Няма транспортни поръчки за периода"_s);
    // Three stops make two legs, so with the fuel there are three components. The first leg has
    // its toll and the second has none, which gives 2 of 3; the 2.0 on the last stop is not a
    // component.
    input.workOrders = {workOrder("1", "a", "", {1.0, std::nullopt, 2.0})};
    const FleetCostAnalysis analysis = buildFleetCostProjection(input);
    EXPECT_EQ(fleetCostCoverageText(Language::english, analysis, u"a"_s), u"2/3 saved cost components available · 1 missing"_s);
    EXPECT_EQ(fleetCostCoverageText(Language::bulgarian, analysis, std::nullopt), u"Налични 2/3 компонента на разходите · 1 липсват"_s);
    // Truck b has no work order, so it gets the text for an empty period even though the fleet has
    // one.
    EXPECT_EQ(fleetCostCoverageText(Language::english, analysis, u"b"_s), u"No work orders in this period"_s);
}

// A vehicle's source records in its breakdown: description, the day in the language's medium form
// (as the company's Bulgarian calendar counts it) and the category, with the amount.
TEST(FleetCostProjection, TheBreakdownsSourceRecordsWriteTheirDayInTheLanguagesMediumForm)
{
    FleetCostProjectionInput input;
    input.reportingCurrency = u"EUR"_s;
    input.period = fleetCostPeriodOfDays(day(2025, 1, 1), day(2025, 1, 31));
    input.trucks = {truck("a", "CA 1234 AB")};
    // 22:30Z on 4 January is 00:30 on 5 January in Bulgaria, so a date formatted in UTC would show
    // the wrong day in both languages.
    input.recordedExpenses = {{u"a"_s, at("2025-01-04T22:30:00Z"), u"Fuel"_s, 80, u"invoice:i1"_s, u"F-1"_s}};
    const FleetCostAnalysis analysis = buildFleetCostProjection(input);
    const struct {
        Language language;
        const char* line;
    } cases[] = {{Language::english, "F-1 · Jan 5, 2025 · "}, {Language::bulgarian, "F-1 · 5.01.2025 г. · "}};
    for (const auto& c : cases) {
        QWidget host;
        // The language is set on the host and the breakdown is created as its child, so it is the
        // scope that selects the language of the line.
        AppStrings::setScope(&host, c.language);
        // Declared after its parent, so it is destroyed first and takes itself off the host's list
        // of children. In the other order the host would try to delete an object that lives on the
        // stack.
        VehicleCostBreakdown breakdown(analysis, input.trucks.first(), [] {}, &host);
        auto* records = breakdown.findChild<QWidget*>(u"breakdownSourceRecords"_s);
        // The pointer is used on the next lines, so the test has to stop here when the section is
        // not found.
        ASSERT_NE(records, nullptr);
        QStringList lines;
        for (auto* row : records->findChildren<CostLabelAmountRow*>())
            lines << row->labelText()->text() + u" = "_s + row->valueText()->text();
        // Comparing the whole list also checks that the section has exactly one row for the one
        // expense.
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line) + fleetCostCategoryLabel(c.language, u"Fuel"_s) + u" = "_s
            + fleetCostMoney(80, u"EUR"_s)});
    }
}

// The distance is the last reading minus the first, given only when the steps between them are
// believable. One impossible step discards the whole track, even if its two ends alone would look
// reasonable.
TEST(FleetPeriodUsage, OdometerDistancesOnlyFromTracksThatCanBeTrusted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto sample = [](int minutes, std::optional<double> km) {
        return OdometerSample{at("2025-03-10T08:00:00Z").addSecs(60 * minutes), km};
    };
    // A reading that is absent in the middle is skipped, and the step is judged between its
    // neighbours: 90 km in 60 minutes. A NaN is not skipped but discards the track, and so does an
    // absent reading at the end. A track that stood still has a known distance of 0, which is
    // different from no answer.
    const struct {
        const char* name;
        QList<OdometerSample> samples;
        std::optional<double> expected;
    } cases[] = {
        {"steady", {sample(0, 1000), sample(60, 1080), sample(120, 1150)}, 150},
        {"given out of order", {sample(120, 1150), sample(0, 1000), sample(60, 1080)}, 150},
        {"100 km in 20 minutes (300 km/h)", {sample(0, 1000), sample(20, 1100), sample(120, 1150)}, std::nullopt},
        {"a sample without odometer is passed over", {sample(0, 1000), sample(30, std::nullopt), sample(60, 1090)}, 90},
        {"a decrease", {sample(0, 1000), sample(60, 990), sample(120, 1100)}, std::nullopt},
        {"an odometer that is not a number", {sample(0, 1000), sample(60, nan), sample(120, 1100)}, std::nullopt},
        {"a jump without time", {sample(0, 1000), sample(0, 1005), sample(60, 1050)}, std::nullopt},
        {"standing still", {sample(0, 1000), sample(0, 1000), sample(60, 1000)}, 0},
        {"the last sample without odometer", {sample(0, 1000), sample(60, 1050), sample(90, std::nullopt)}, std::nullopt},
        {"one sample", {sample(0, 1000)}, std::nullopt},
        {"no time between first and last", {sample(0, 1000), sample(0, 1000)}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odometerDeltaFromSamples(c.samples), c.expected) << c.name;
}

// Runs the two steps in their order: attributeCompletedTrips gives each order it can place a
// truck, and buildFleetPeriodUsage then adds up orders, distances and downtime with that map. An
// order left out of the map is left out of the fleet's figures too.
TEST(FleetPeriodUsage, WorkOrdersAndDowntimeAddUpPerTruckAndForTheFleet)
{
    const QList<Truck> trucks{truck("a", "CA 1234 AB"), truck("b", "PB 5555 KK"), truck("c", "PB 5555 KK")};
    const QList<CompletedTripDistanceInput> inputs{
        {u"w1"_s, u"a"_s, QString()},
        {u"w2"_s, u"gone"_s, u"ca-1234 ab"_s}, // unknown truck, its plate names one truck
        {u"w3"_s, std::nullopt, u"PB 5555 KK"_s}, // a plate two trucks carry
        {u"w4"_s, u"a"_s, QString()}, // no odometer answer
        {u"w5"_s, u"b"_s, QString()},
        {u"w6"_s, u"a"_s, QString()}, // a negative distance
    };
    const QHash<QString, QString> attributed = attributeCompletedTrips(inputs, trucks);
    // Only w3 is missing, since its plate fits two trucks. w4 and w6 are here because attribution
    // looks at the truck and not at whether a usable distance exists.
    EXPECT_EQ(attributed, (QHash<QString, QString>{{u"w1"_s, u"a"_s}, {u"w2"_s, u"a"_s}, {u"w4"_s, u"a"_s},
                              {u"w5"_s, u"b"_s}, {u"w6"_s, u"a"_s}}));
    const QHash<QString, std::optional<double>> distances{
        {u"w1"_s, 100.0}, {u"w2"_s, 50.5}, {u"w4"_s, std::nullopt}, {u"w5"_s, 10.0}, {u"w6"_s, -3.0}};

    const FleetCostPeriod march = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));
    const auto downtime = [](const char* truckId, const char* from, std::optional<const char*> to) {
        FleetDowntime row;
        row.truckId = QString::fromLatin1(truckId);
        row.startedAt = at(from);
        if (to)
            row.endedAt = at(*to);
        return row;
    };
    // An open stop is counted up to this moment. It does not cut off stops that have an end: those
    // of 5 March lie after it and still count in full.
    const Instant now = at("2025-03-02T10:00:00Z");
    // The second row of c has no length and adds nothing, and the truck "gone" is not in the
    // fleet, so its hours reach neither a truck nor the total.
    const QList<FleetDowntime> rows{
        downtime("b", "2025-02-20T08:00:00Z", std::nullopt), // open since before the period
        downtime("c", "2025-03-05T08:00:00Z", "2025-03-05T14:30:00Z"),
        downtime("c", "2025-03-06T08:00:00Z", "2025-03-06T08:00:00Z"),
        downtime("gone", "2025-03-05T08:00:00Z", "2025-03-05T14:30:00Z"),
    };
    // The period runs from midnight of 1 March in Bulgaria (2025-02-28T22:00Z) on every computer.
    const QList<FleetDowntime> edges{
        downtime("a", "2025-02-28T22:30:00Z", "2025-02-28T23:30:00Z"), // 00:30 to 01:30 on 1 March in Bulgaria
        downtime("a", "2025-02-28T19:00:00Z", "2025-02-28T21:30:00Z"), // the evening of 28 February there
    };
    // The results have to be the same in zones on both sides of Bulgaria. Taking midnight from the
    // computer's own zone would shift the start of the period and change the hours of a and b.
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const testing::LocalTimeZone machine(zone);
        const FleetPeriodUsage usage = buildFleetPeriodUsage(inputs, attributed, distances, rows + edges, trucks, march, now);
        // The three numbers are the orders, the orders with a usable distance, and the kilometres.
        // Truck a has w1, w2, w4 and w6, but w4 has no answer and w6 is negative, which leaves 100
        // + 50.5.
        EXPECT_EQ(usage.usageByVehicle.value(u"a"_s), (FleetVehicleUsage{4, 2, 150.5}));
        EXPECT_EQ(usage.usageByVehicle.value(u"b"_s), (FleetVehicleUsage{1, 1, 10}));
        // The key QString() holds the fleet: 4 + 1 orders, 2 + 1 with a distance, 150.5 + 10 km.
        EXPECT_EQ(usage.usageByVehicle.value(QString()), (FleetVehicleUsage{5, 3, 160.5}));
        // Truck c has downtime but no order, so it is missing from this map while it has a value
        // in the downtime map.
        EXPECT_FALSE(usage.usageByVehicle.contains(u"c"_s));
        // Two hours on 28 February, 24 on 1 March and 10 on 2 March. The days from 20 February on
        // are cut off at the start of the period.
        const double open = 36; // from 2025-02-28T22:00Z until now
        EXPECT_NEAR(usage.downtimeHoursByVehicle.value(u"b"_s), open, 1e-9);
        EXPECT_NEAR(usage.downtimeHoursByVehicle.value(u"c"_s), 6.5, 1e-9);
        // Only the first of the two edge stops counts, for its one hour; the other was over half
        // an hour before the period began.
        EXPECT_NEAR(usage.downtimeHoursByVehicle.value(u"a"_s), 1, 1e-9);
        EXPECT_NEAR(usage.downtimeHoursByVehicle.value(QString()), open + 6.5 + 1, 1e-9);
        EXPECT_FALSE(usage.downtimeHoursByVehicle.contains(u"gone"_s));
    }
}

// The hub's annual costs come from the cost rows in effect today, read under the company's rules.
class TruckCostStoreTest : public FleetScreensTest {
protected:
    // Inserts a truck for the company given, which lets a test set up another company's truck
    // beside its own, and returns the new id as text.
    QString newTruck(const QString& plate, const QString& company)
    {
        return seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type, last_odometer) "
                          "values ($1, $2, 'truck', 100000) returning id::text"_s,
                   nlohmann::json::array({company.toStdString(), plate.toStdString()}))
            .value_or(QString());
    }
    // The company is copied from the truck's own row, so a cost and its truck belong to the same
    // company. A truck id that does not exist inserts nothing and raises no error. Without `to`,
    // null is stored and the cost has no end.
    void addCost(const QString& truck, const char* type, double annual, const char* from, const char* to = nullptr)
    {
        seed.exec(u"insert into public.truck_costs (truck_id, company_id, cost_type, annual_cost, effective_from, effective_to) "
                  "select id, company_id, $2, $3, $4::timestamptz, $5::timestamptz from public.trucks where id = $1"_s,
            nlohmann::json::array({truck.toStdString(), type, annual, from, to ? nlohmann::json(to) : nlohmann::json()}));
    }
    // Signs a fresh client in with the given role and hands it to the caller, who owns it. The
    // fixture's own client keeps its session, so several readers can be compared in one test.
    std::unique_ptr<BackendClient> memberOf(const QString& company, const QString& role)
    {
        auto member = testing::newBackendClient();
        seed.signInMember(*member, company, u"costs-"_s + role, u"Costs "_s + role, role);
        return member;
    }
    // Counts the rows the backend shows this reader; the query has no filter, so the access rules
    // alone decide. An answer that is not an array gives -1, so it cannot pass for the 0 of a
    // reader who may see nothing.
    static int visibleCosts(BackendClient& reader)
    {
        const Json rows = runTask(reader.from(u"truck_costs"_s).select(u"id"_s).execute());
        return rows.is_array() ? int(rows.size()) : -1;
    }
    // Returns the error code of a refused insert, or "written" when the row was stored. Only a
    // BackendException counts as a refusal; another exception would fail the test.
    static QString insertRefusal(BackendClient& writer, const QString& truck)
    {
        // The row names no company; the writer supplies only the truck.
        Json row = {{"truck_id", truck.toStdString()}, {"cost_type", "tax"}, {"annual_cost", 10},
            {"effective_from", "2025-01-01T00:00:00Z"}};
        try {
            runTask(writer.from(u"truck_costs"_s).insert(std::move(row)).execute());
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"written"_s;
    }
};

// First the sums per truck on two neighbouring days, then who may read and who may write. The sums
// depend on both ends of a cost being counted by their Bulgarian day.
TEST_F(TruckCostStoreTest, TheHubReadsTheCostsInEffectAndOnlyTheOfficeOfTheCompanySeesThem)
{
    const QString a = newTruck(u"TC 1001"_s, companyId);
    const QString b = newTruck(u"TC 1002"_s, companyId);
    const QString idle = newTruck(u"TC 1003"_s, companyId);
    addCost(a, "insurance", 3650, "2025-01-01T00:00:00+02:00");
    addCost(a, "tax", 500, "2024-01-01T00:00:00+02:00", "2025-06-30T00:00:00+03:00");
    addCost(a, "lease", 9999, "2024-01-01T00:00:00+02:00", "2025-03-31T00:00:00+03:00"); // ended
    // Bulgarian midnight of 1 July, stored as 21:00 UTC the day before: not yet in effect on 30 June.
    addCost(b, "depreciation", 1200, "2025-07-01T00:00:00+03:00");
    // Begins and ends on the same day, so it is in effect for exactly that one.
    addCost(b, "other", 100, "2025-06-30T00:00:00+03:00", "2025-06-30T00:00:00+03:00");

    const TruckCostRepository store = account().read(truckCostRepositoryProvider);
    // The read is a callable held by the store, so the test makes sure it is set before calling
    // it.
    ASSERT_TRUE(store.annualCostsInEffect);
    const QHash<QString, double> june30 = runTask(store.annualCostsInEffect({a, b, idle}, day(2025, 6, 30)));
    // Truck a has 3650 + 500, as the tax still counts on its last day, and b has only the one-day
    // cost of 100. The truck without costs has no entry at all, not an entry of 0.
    EXPECT_EQ(june30, (QHash<QString, double>{{a, 4150}, {b, 100}}));
    const QHash<QString, double> july1 = runTask(store.annualCostsInEffect({a, b, idle}, day(2025, 7, 1)));
    // One day later the tax and the one-day cost are over and the depreciation has begun, which
    // leaves 3650 and 1200.
    EXPECT_EQ(july1, (QHash<QString, double>{{a, 3650}, {b, 1200}}));
    EXPECT_TRUE(runTask(store.annualCostsInEffect({}, day(2025, 7, 1))).isEmpty());

    // 150 trucks: two requests of ids, the second chunk's costs counted too.
    QList<QString> many{a};
    for (int i = 0; i < 149; ++i)
        many.append(idle);
    // Truck a stands first and b last, so both ends of the list have to contribute. The repeated
    // truck between them has no costs and only makes the list longer.
    many.append(b);
    EXPECT_EQ(runTask(store.annualCostsInEffect(many, day(2025, 7, 1))), july1);

    const QString other = seed.createCompany(u"Other Freight"_s);
    const QString foreign = newTruck(u"TC 9001"_s, other);
    addCost(foreign, "insurance", 700, "2025-01-01T00:00:00Z");
    auto member = memberOf(companyId, u"member"_s);
    auto admin = memberOf(companyId, u"admin"_s);
    auto driver = memberOf(companyId, u"driver"_s);
    auto stranger = memberOf(other, u"member"_s);
    // Five rows were added for the company, and the ended and the future ones are visible too.
    // These counts come before the admin's insert below, which would make them six.
    EXPECT_EQ(visibleCosts(*client), 5);
    EXPECT_EQ(visibleCosts(*member), 5);
    EXPECT_EQ(visibleCosts(*driver), 0);
    EXPECT_EQ(visibleCosts(*stranger), 1);
    // Reading and writing are separate rights: a plain member sees the five costs but is refused
    // with 42501, PostgreSQL's code for insufficient privilege. An admin may write, though only
    // for trucks of the own company.
    EXPECT_EQ(insertRefusal(*admin, a), u"written"_s);
    EXPECT_EQ(insertRefusal(*member, a), u"42501"_s);
    EXPECT_EQ(insertRefusal(*driver, a), u"42501"_s);
    EXPECT_EQ(insertRefusal(*admin, foreign), u"42501"_s);
    // Counts the rows directly, so that a refusal which had stored the row all the same would be
    // noticed.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.truck_costs where truck_id = $1"_s,
                  nlohmann::json::array({foreign.toStdString()})),
        u"1"_s);
}

// Recorded costs on the backend: the company's supplier invoices allocated to its trucks beside
// the maintenance entered by hand; an invoice-made record, an outgoing or cancelled invoice and
// another company's documents count nothing; another company's key is refused, and a refresh that
// fails only says so in the log.
TEST_F(TruckCostStoreTest, RecordedCostsAreTheCompanysSupplierInvoicesAndMaintenanceEnteredByHand)
{
    const QString a = newTruck(u"TE 1001"_s, companyId);
    const QString b = newTruck(u"TE 1002"_s, companyId);
    const std::string identity = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // Truck a gets an identity and b does not, so the invoice lines below reach a by identity and
    // b by plate.
    seed.exec(u"update public.trucks set vehicle_identity_id = $2::uuid where id = $1"_s,
        nlohmann::json::array({a.toStdString(), identity}));
    const auto invoice = [&](const QString& company, const char* number, const char* type, const char* status) {
        return seed.value(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, "
                          "payment_type, status, currency) values ($1, $2, '2025-03-10', '2025-04-10', 'Fuel Depot', $3, $4, "
                          "'EUR') returning id::text"_s,
            nlohmann::json::array({company.toStdString(), number, type, status})).value_or(QString()).toStdString();
    };
    // The quantity is fixed at 1, so the price given is the amount of the line. The line is told
    // its company separately from its invoice, and the calls below pass the same one for both.
    const auto line = [&](const std::string& invoiceId, const QString& company, Json identityId, const char* vehicle,
                          const char* type, double price) {
        seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, vehicle_identity_id, vehicle, item_type, "
                  "description, quantity, unit_price) values ($1, $2, $3, $4, $5, 'Line', 1, $6)"_s,
            nlohmann::json::array({invoiceId, company.toStdString(), identityId, vehicle, type, price}));
    };
    // One supplier invoice with three lines, each placed differently: by identity to a, by plate
    // to b, and one with neither, which remains without a vehicle.
    const std::string booked = invoice(companyId, "E-1", "credit", "received");
    line(booked, companyId, identity, "", "Fuel", 80);
    line(booked, companyId, nullptr, "TE 1002", "Tolls", 30);
    line(booked, companyId, nullptr, "", "Parking", 5);
    // The invoices that must not count carry 999 and name b's plate, so a wrongly counted one
    // would land on b and spoil its total of 30. The other company's line uses the same plate,
    // which shows that a plate does not reach across companies.
    line(invoice(companyId, "S-1", "debit", "sent"), companyId, nullptr, "TE 1002", "Fuel", 999);
    line(invoice(companyId, "E-2", "credit", "cancelled"), companyId, nullptr, "TE 1002", "Fuel", 999);
    const QString other = seed.createCompany(u"Other Depot"_s);
    line(invoice(other, "E-9", "credit", "received"), other, nullptr, "TE 1002", "Fuel", 999);
    seed.exec(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service, "
              "cost, currency, source_invoice_id) values ($1, $2, 'oil_change', '2025-03-05T10:00:00Z', 900, 250, 'EUR', null), "
              "($1, $2, 'service', '2025-03-06T10:00:00Z', 950, 400, 'EUR', $3::uuid), "
              "($1, $2, 'oil_change', '2025-02-20T10:00:00Z', 800, 70, 'EUR', null), "  // before the month
              "($1, $2, 'oil_change', '2025-02-28T22:30:00Z', 850, 40, 'EUR', null)"_s,  // half past midnight of 1 March in Sofia
        nlohmann::json::array({companyId.toStdString(), a.toStdString(), booked}));

    const FleetCostKey key{companyId, fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31))};
    const FleetCostAnalysis analysis = runTask(readFuture(account(), fleetCostProjectionProvider(key)));
    // The fuel line, and the two records entered by hand that fall in March by Bulgarian time. The
    // 400 made from the invoice and the 70 of 20 February are missing.
    EXPECT_NEAR(analysis.groupTotal(FleetCostGroup::recorded, a), 80 + 250 + 40, 1e-9);
    EXPECT_NEAR(analysis.groupTotal(FleetCostGroup::recorded, b), 30, 1e-9);
    QStringList unassigned;
    for (const FleetCostLine& entry : analysis.entries)
        if (entry.group == FleetCostGroup::recorded && !entry.vehicleId)
            unassigned << entry.label + u' ' + entry.category + u' ' + QString::number(entry.amount.value_or(0));
    EXPECT_EQ(unassigned, QStringList{u"E-1 Parking 5"_s});
    const FleetCostBaseData base = runTask(readFuture(account(), fleetCostBaseDataProvider(key)));
    EXPECT_EQ(base.maintenanceRecords.size(), 2) << "the record made from an invoice is counted with the invoice; February's is not read";
    EXPECT_EQ(base.trucks.size(), 2);

    // Same period, different company: the signed-in account does not belong to it, so the key is
    // refused before it can show another company's figures.
    const FleetCostKey foreign{other, key.period};
    EXPECT_EQ(refusedForAnotherCompany(readFuture(account(), fleetCostProjectionProvider(foreign))), "Company profile is not ready")
        << "another company's costs";
    // The capture has to exist before the refresh, since that is when the message is written.
    // `logged` is a reference into it, so it shows lines added later and is valid only while the
    // capture lives.
    testing::CapturedLog capture;
    const QStringList& logged = capture.lines();
    // Returns normally even though the key is refused. An error thrown from here would end the
    // test before the log is looked at.
    runTask(refreshFleetCosts(account(), foreign));
    capture.stop();
    EXPECT_TRUE(logged.contains(u"Fleet cost refresh failed: Company profile is not ready"_s)) << logged.join(u'|').toStdString();
}

// The backend while it had no odometer summaries: that procedure's call is answered "PGRST202".
class WithoutOdometerSummaries final : public BackendHttpClient {
public:
    explicit WithoutOdometerSummaries(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    // Only the one procedure is answered here, with a 404 and the error body PostgREST uses for a
    // function it does not know. Sign-in and the table reads go through to the real backend.
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        if (request.url.path().endsWith(u"/rpc/get_trip_odometer_summaries"_s)) {
            BackendResponse missing;
            missing.statusCode = 404;
            missing.url = request.url;
            missing.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
            missing.body = R"({"code":"PGRST202","message":"Could not find the function","details":null,"hint":null})";
            co_return missing;
        }
        QCoro::Task<BackendResponse> sending = m_next->send(std::move(request));
        co_return co_await std::move(sending);
    }

private:
    // Shared ownership keeps the wrapped client alive for as long as requests may be passed on to
    // it.
    std::shared_ptr<BackendHttpClient> m_next;
};

// The stored points of the work orders, read from the backend; it keeps the size of every read.
class TrackPointReads final : public TripGpsHistoryStore {
public:
    explicit TrackPointReads(BackendClient& client) : m_client(client) {}
    // One number per call, so the list shows both how many reads were made and how many work
    // orders each asked for. It stays empty if the store was not asked.
    QList<qsizetype> reads;
    // The ids are taken by value: a coroutine keeps its own copy, which is still there after it
    // has been suspended for the request. Orders without points have no entry in the result, so
    // the caller has to treat an absent id as an empty track.
    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) override
    {
        reads.append(tripIds.size());
        QList<RestValue> ids;
        for (const QString& id : tripIds)
            ids.append(RestValue(id));
        QCoro::Task<Json> reading = m_client.from(u"trip_gps_history"_s).select(u"trip_id,timestamp,odometer"_s)
                                        .in(u"trip_id"_s, ids).order(u"timestamp"_s).execute();
        const Json rows = co_await std::move(reading);
        QHash<QString, QList<GpsHistoryPoint>> points;
        for (const Json& row : rows) {
            GpsHistoryPoint point;
            point.happens = *Instant::parseIso(QString::fromStdString(row.at("timestamp").get<std::string>()));
            // A null odometer leaves cbKmmeter as it was constructed, so the point stays in the
            // track as a sample without a reading.
            if (row.at("odometer").is_number())
                point.cbKmmeter = row.at("odometer").get<double>();
            points[QString::fromStdString(row.at("trip_id").get<std::string>())].append(point);
        }
        co_return points;
    }
    // The test only reads points, so nothing is stored.
    QCoro::Task<void> storePoints(QString, QString, QList<GpsHistoryPoint>) override { co_return; }

private:
    // Held by reference, so the client has to outlive this store.
    BackendClient& m_client;
};

// Odometer distances from the backend's summaries, and from the stored points, four work orders
// at a time, when the backend has no summaries; both give the same distances.
TEST_F(TruckCostStoreTest, OdometerDistancesComeFromTheSummariesOrFromTheStoredPoints)
{
    const QString a = newTruck(u"TO 1001"_s, companyId);
    const auto order = [&](int n) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status) "
                           "values ($1, $2, $3, 'TO 1001', 'completed') returning id::text"_s,
            nlohmann::json::array({companyId.toStdString(), "O" + std::to_string(n), a.toStdString()}));
    };
    // minutes after 08:00 and the odometer (none: a sample without one).
    const auto track = [&](const QString& trip, std::vector<std::pair<int, std::optional<double>>> samples) {
        for (const auto& [minutes, km] : samples)
            seed.exec(u"insert into public.trip_gps_history (company_id, trip_id, \"timestamp\", latitude, longitude, odometer) "
                      "values ($1, $2::uuid, timestamptz '2025-03-10 08:00Z' + ($3 || ' minutes')::interval, 42.7, 23.3, $4)"_s,
                nlohmann::json::array({companyId.toStdString(), trip.toStdString(), std::to_string(minutes),
                    km ? Json(*km) : Json()}));
    };
    QStringList ids;
    // Nine orders, of which only the first five get points. The last four check that an order
    // without a track still has an answer, and the number makes the batches uneven.
    for (int i = 0; i < 9; ++i)
        ids.append(order(i));
    track(ids[0], {{0, 1000.0}, {120, 1100.0}});               // 100 km in two hours
    track(ids[1], {{0, 1000.0}, {20, 1100.0}});                // 300 km/h: not trusted
    track(ids[2], {{0, 1000.0}, {60, std::nullopt}, {120, 1150.0}}); // a sample without odometer skipped
    track(ids[3], {{0, 1000.0}, {60, 990.0}, {120, 1050.0}});  // a decrease
    track(ids[4], {{0, 500.0}});                                // one sample
    // Every order asked for is in the result; std::nullopt says that there is no trustworthy
    // distance. The same map serves both ways of reading, so the two cannot drift apart unnoticed.
    const QHash<QString, std::optional<double>> expected{{ids[0], 100.0}, {ids[1], std::nullopt}, {ids[2], 150.0},
        {ids[3], std::nullopt}, {ids[4], std::nullopt}, {ids[5], std::nullopt}, {ids[6], std::nullopt},
        {ids[7], std::nullopt}, {ids[8], std::nullopt}};

    TrackPointReads stored(*client);
    QList<QString> asked = ids;
    asked.append(ids[0]); // asked twice, read once
    EXPECT_EQ(runTask(fetchTripOdometerDistances(*client, &stored, asked)), expected);
    EXPECT_TRUE(stored.reads.isEmpty()) << "the summaries answered";

    auto older = testing::newBackendClient(
        std::make_shared<WithoutOdometerSummaries>(buildBackendHttpClient(nullptr, testing::systemClock())));
    // The new client starts with no session, so it has to be signed in to the same company before
    // it may read the orders.
    seed.signInMember(*older, companyId, u"odometer"_s, u"Odometer"_s, u"member"_s);
    TrackPointReads fallback(*older);
    int asks = 0;
    EXPECT_EQ(runTask(fetchTripOdometerDistances(*older, &fallback, asked, [&] { ++asks; })), expected);
    // Ten ids with one repeated are nine orders, read as 4 + 4 + 1. The callback passed in was
    // called three times, once for each of these reads.
    EXPECT_EQ(fallback.reads, (QList<qsizetype>{4, 4, 1}));
    EXPECT_EQ(asks, 3);
}

// A backend whose pages never move on: the cursor of every keyset read is dropped on the way.
class ForgetsTheCursor final : public BackendHttpClient {
public:
    explicit ForgetsTheCursor(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    // The cursor travels in two ways, so it is removed in two places: as a filter on `id` in the
    // address of a table read, and as p_after_id in the body of the procedure's call.
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        QUrlQuery query(request.url);
        // Only a "gt." filter is a cursor. Another condition on `id` is left alone, so the request
        // still asks for the same rows, just from the start again.
        if (query.queryItemValue(u"id"_s).startsWith(u"gt."_s)) {
            query.removeQueryItem(u"id"_s);
            request.url.setQuery(query);
        }
        if (request.url.path().endsWith(u"/rpc/fleet_completed_trip_distance_inputs"_s)) {
            Json body = Json::parse(request.body.toStdString());
            // The procedure takes null as "from the beginning", so it gives its first page again.
            body["p_after_id"] = nullptr;
            request.body = QByteArray::fromStdString(body.dump());
        }
        QCoro::Task<BackendResponse> sending = m_next->send(std::move(request));
        co_return co_await std::move(sending);
    }

private:
    std::shared_ptr<BackendHttpClient> m_next;
};

// The keyset reads: ids 100 to a request, no request without trucks, an empty page ends a read,
// and a page that does not move the cursor fails the read with its own message.
TEST_F(TruckCostStoreTest, KeysetReadsGoByChunksAndFailWhenTheCursorDoesNotAdvance)
{
    const QString a = newTruck(u"TK 1001"_s, companyId);
    addCost(a, "insurance", 100, "2025-01-01T00:00:00Z");
    seed.exec(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service, cost) "
              "values ($1, $2, 'oil_change', '2025-03-05T10:00:00Z', 900, 250)"_s,
        nlohmann::json::array({companyId.toStdString(), a.toStdString()}));
    seed.exec(u"insert into public.fleet_downtime (company_id, truck_id, reason, started_at) values ($1, $2, 'repair', '2025-03-02T10:00:00Z')"_s,
        nlohmann::json::array({companyId.toStdString(), a.toStdString()}));
    seed.exec(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, created_at) "
              "values ($1, 'K1', $2, 'TK 1001', 'completed', '2025-03-10T10:00:00Z')"_s,
        nlohmann::json::array({companyId.toStdString(), a.toStdString()}));
    const FleetCostPeriod march = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));

    // Only the first id belongs to a truck; the other 249 find nothing, so their chunks end with
    // their first page.
    QList<QString> ids{a};
    for (int i = 1; i < 250; ++i)
        ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Drops the requests made while setting up, so that only those of the next read are counted.
    requests->urls.clear();
    EXPECT_EQ(runTask(fetchTruckCosts(*client, ids, march)).size(), 1);
    QList<int> chunkSizes;
    for (const QUrl& url : requests->urls)
        if (url.path().endsWith(u"/truck_costs"_s))
            chunkSizes.append(int(QUrlQuery(url).queryItemValue(u"truck_id"_s).count(u',') + 1));
    // The 250 ids make chunks of 100, 100 and 50. The first chunk finds a row and has to ask again
    // for what follows it, which is why 100 appears three times.
    EXPECT_EQ(chunkSizes, (QList<int>{100, 100, 100, 50})) << "the first chunk's second page is the empty one";
    requests->urls.clear();
    EXPECT_TRUE(runTask(fetchUninvoicedMaintenanceRecords(*client, {}, march)).isEmpty());
    EXPECT_TRUE(runTask(fetchTruckCosts(*client, {}, march)).isEmpty());
    EXPECT_TRUE(requests->urls.isEmpty()) << "no request without trucks";

    auto stuck = testing::newBackendClient(
        std::make_shared<ForgetsTheCursor>(buildBackendHttpClient(nullptr, testing::systemClock())));
    seed.signInMember(*stuck, companyId, u"stuck"_s, u"Stuck"_s, u"admin"_s);
    // Gives the message of a StateError, or "read through" when the read came to an end. Only this
    // type is caught, so a refused request would not be taken for a stuck cursor.
    const auto failure = [](auto task) {
        try {
            runTask(std::move(task));
        } catch (const StateError& error) {
            return QString::fromUtf8(error.what());
        }
        return u"read through"_s;
    };
    EXPECT_EQ(failure(fetchTruckCosts(*stuck, {a}, march)), u"Fleet cost pagination did not advance"_s);
    EXPECT_EQ(failure(fetchUninvoicedMaintenanceRecords(*stuck, {a}, march)), u"Fleet maintenance pagination did not advance"_s);
    EXPECT_EQ(failure(fetchFleetDowntime(*stuck, companyId, march)), u"Downtime pagination did not advance"_s);
    EXPECT_EQ(failure(fetchCompletedTripDistanceInputs(*stuck, march)), u"Completed trip pagination did not advance"_s);
    // The same rows through the ordinary client: the read ends and gives the row once, so the
    // failures above come from the dropped cursor and not from the data.
    EXPECT_EQ(runTask(fetchFleetDowntime(*client, companyId, march)).size(), 1);
    EXPECT_EQ(runTask(fetchCompletedTripDistanceInputs(*client, march)).size(), 1);
}

// The downtime of a period is read from Bulgarian midnight to Bulgarian midnight, whatever the
// computer's zone: a stop that ended in the last evening hours before the period or began in the
// first hours after it is not the period's.
TEST_F(TruckCostStoreTest, DowntimeOfThePeriodIsReadBetweenItsBulgarianMidnights)
{
    const QString a = newTruck(u"TZ 1001"_s, companyId);
    const auto stop = [&](const char* from, const char* to) {
        seed.exec(u"insert into public.fleet_downtime (company_id, truck_id, reason, started_at, ended_at) "
                  "values ($1, $2, 'repair', $3::timestamptz, $4::timestamptz)"_s,
            nlohmann::json::array({companyId.toStdString(), a.toStdString(), from, to}));
    };
    // The first and last stops lie wholly outside March, the two between them cross one of its
    // midnights. In UTC the month starts at 22:00 on 28 February and, with summer time, ends at
    // 21:00 on 31 March.
    stop("2025-02-28T18:00:00Z", "2025-02-28T21:30:00Z"); // 23:30 on 28 February in Bulgaria
    stop("2025-02-28T21:00:00Z", "2025-02-28T22:30:00Z"); // until 00:30 on 1 March
    stop("2025-03-31T20:30:00Z", "2025-03-31T21:30:00Z"); // until 00:30 on 1 April (summer time)
    stop("2025-03-31T21:30:00Z", "2025-03-31T23:00:00Z"); // from 00:30 on 1 April
    const FleetCostPeriod march = fleetCostPeriodOfDays(day(2025, 3, 1), day(2025, 3, 31));
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const testing::LocalTimeZone machine(zone);
        QStringList starts;
        for (const FleetDowntime& row : runTask(fetchFleetDowntime(*client, companyId, march)))
            starts.append(row.startedAt.toIsoUtc());
        // The test does not rely on the order in which the rows arrive. Texts of this one UTC form
        // sort in the same order as their times.
        starts.sort();
        // The stops come back with their own start, even where it lies before the period; cutting
        // them to the period is left to the usage calculation.
        EXPECT_EQ(starts, (QStringList{u"2025-02-28T21:00:00.000000Z"_s, u"2025-03-31T20:30:00.000000Z"_s}));
    }
}

// The completed work orders of a period, a page at a time by id, under the trips' own rules.
TEST_F(TruckCostStoreTest, CompletedWorkOrdersOfThePeriodComeInPagesByTheirBulgarianDay)
{
    const QString a = newTruck(u"TD 1001"_s, companyId);
    const auto order = [&](const char* number, const char* status, const char* createdAt, const char* stops) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, created_at, activities) "
                           "values ($1, $2, $3, 'TD 1001', $4, $5::timestamptz, $6::jsonb) returning id::text"_s,
            nlohmann::json::array({companyId.toStdString(), number, a.toStdString(), status, createdAt, stops}));
    };
    QStringList inMarch{
        order("D1", "completed", "2025-03-10T10:00:00Z", "[]"),
        order("D2", "completed", "2025-02-28T22:30:00Z", "[]"), // 00:30 on 1 March in Bulgaria
        order("D3", "completed", "2025-02-01T10:00:00Z", R"([{"type": "loading", "dateTime": "2025-03-31T23:30:00"}])"),
        // A loading time with its zone: the last day of February in its text, 1 March in Bulgaria.
        order("D7", "completed", "2025-01-10T10:00:00Z", R"([{"type": "loading", "dateTime": "2025-02-28T22:30:00Z"}])"),
    };
    // 00:30 at +03:00 is 21:30Z on 31 March. The Bulgarian day is 1 April, so the order is out,
    // although both its UTC day and its creation are in March.
    order("D8", "completed", "2025-03-10T10:00:00Z", R"([{"type": "loading", "dateTime": "2025-04-01T00:30:00+03:00"}])");
    order("D4", "completed", "2025-03-31T22:30:00Z", "[]"); // 1 April in Bulgaria
    // The date would fit, but an order that is not completed is not listed.
    order("D5", "active", "2025-03-10T10:00:00Z", "[]");
    order("D6", "completed", "2025-03-10T10:00:00Z", R"([{"type": "loading", "dateTime": "2025-04-01T08:00:00"}])");
    // The ids are made by the database and the pages are ordered by id, so the expected list has
    // to be sorted the same way before slices of it can be compared.
    inMarch.sort();

    // Calls the procedure for one page. p_end is the first day that no longer counts, so 1 April
    // closes March; a null p_after_id asks for the first page.
    const auto page = [](BackendClient& reader, std::optional<QString> after, int limit) {
        Json args = {{"p_start", "2025-03-01"}, {"p_end", "2025-04-01"}, {"p_limit", limit}};
        args["p_after_id"] = after ? Json(after->toStdString()) : Json();
        QStringList ids;
        for (const Json& row : runTask(reader.rpc(u"fleet_completed_trip_distance_inputs"_s, args).execute())) {
            ids << QString::fromStdString(row.at("id").get<std::string>());
            EXPECT_EQ(row.at("truck_plate_number"), "TD 1001");
        }
        return ids;
    };
    EXPECT_EQ(page(*client, std::nullopt, 500), inMarch);
    EXPECT_EQ(page(*client, std::nullopt, 2), inMarch.mid(0, 2));
    // The cursor is the last id already seen and is itself not repeated: after two of the four
    // orders come the other two, and after the last comes an empty page.
    EXPECT_EQ(page(*client, inMarch[1], 2), inMarch.mid(2));
    EXPECT_TRUE(page(*client, inMarch.last(), 2).isEmpty());
    try {
        page(*client, std::nullopt, 501);
        // Without this the test would pass quietly if the procedure accepted the larger page. The
        // limit is 500 rows, and 22023 is PostgreSQL's code for an invalid parameter value.
        ADD_FAILURE() << "a page of 501 rows was allowed";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"22023"_s);
    }
    auto member = memberOf(companyId, u"member"_s);
    EXPECT_EQ(page(*member, std::nullopt, 500), inMarch);
    auto driver = memberOf(companyId, u"driver"_s);
    // The work orders' own rules decide, and they show a driver only the work orders they drive:
    // none here.
    const Json visible = runTask(driver->from(u"trips"_s).select(u"id"_s).eq(u"company_id"_s, RestValue(companyId)).execute());
    EXPECT_EQ(visible.size(), 0u);
    EXPECT_TRUE(page(*driver, std::nullopt, 500).isEmpty());
    auto stranger = memberOf(seed.createCompany(u"Elsewhere Freight"_s), u"owner"_s);
    // The procedure is not told a company, so another company's owner gets an empty page instead
    // of an error.
    EXPECT_TRUE(page(*stranger, std::nullopt, 500).isEmpty());
}

} // namespace
} // namespace fleettest
} // namespace quorvane
