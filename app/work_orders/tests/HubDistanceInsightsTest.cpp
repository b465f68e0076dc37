// The hub's distance rules: the period's totals, the order a truck opens on, the explorer's search
// and sorts, the kilometre texts of the card and the explorer, which stored distances may be shown
// as they are, the dashboard snapshot's lists, and fresh GPS results replacing stored ones.

#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/api/FuelExpenditure.h"
#include "work_orders/hub/TransportDashboardSnapshot.h"
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"
#include "work_orders/hub/ui/WorkOrderVarianceDetail.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/services/TripActualDistanceService.h"
#include "core/util/CurrencyConversion.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/records/TripDerivedValues.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/tests/TripNumbers.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The parse result is dereferenced without a check, so the text passed in has to be valid ISO
// time.
Instant at(const char* iso) { return *Instant::parseIso(QString::fromLatin1(iso)); }

TripActivity stop(TripActivityType type, const char* address, const char* when = "2026-12-10T08:00:00Z")
{
    return testing::tripStop(type, address, at(when));
}

// The number serves as both id and trip number, so a test can key a map by the same text it
// checks. The plan is given in kilometres and kept in metres: 120 becomes 120000. Both stops get
// the time `when`, so one trip adds two stops at the same instant to a list of stops.
Trip trip(const char* number, double plannedKm, const char* status = "completed", const char* when = "2026-12-10T08:00:00Z")
{
    Trip t;
    t.id = QString::fromLatin1(number);
    t.tripNumber = QString::fromLatin1(number);
    t.status = QString::fromLatin1(status);
    t.totalDistance = plannedKm * 1000;
    // A plate is set from the start so that the trip doesn't count as unassigned; tests that want
    // that blank it again. No truck id is set.
    t.truckPlateNumber = u"CB 1111 AA"_qs;
    t.activities = {stop(TripActivityType::loading, "a, Sofia, BG", when), stop(TripActivityType::unloading, "b, Plovdiv, BG", when)};
    // Earlier than the stop times used here; wholeRecordFigures() falls back to it when a trip has
    // neither a coming stop nor an estimated completion.
    t.createdAt = at("2026-12-01T08:00:00Z");
    return t;
}

// Sets the status and the metres and leaves window, source and odometer empty, so a test that
// needs them adds them itself. 512 km becomes 512000 m.
TripActualDistanceResult driven(double km, TripActualDistanceStatus status = TripActualDistanceStatus::available)
{
    TripActualDistanceResult r;
    r.status = status;
    r.actual_distance_meters = km * 1000;
    return r;
}

// A missing `actualKm` means that no result is passed at all, which differs from a result without
// a distance. The condition tests for presence, not for value, so 0 still gives a result of 0 m.
TripDistanceVariance row(const char* number, double plannedKm, std::optional<double> actualKm, const char* status = "completed")
{
    return buildTripDistanceVariance(trip(number, plannedKm, status), actualKm ? std::optional(driven(*actualKm)) : std::nullopt);
}

TEST(HubDistanceInsightsTest, KilometreTexts)
{
    // The values sit where cutting and rounding part ways: -7.899 cut towards zero is -7.89, while
    // rounding would give -7.90. 0.004 cuts to nothing and so loses its plus sign as well.
    struct Case {
        std::optional<double> value;
        const char* signedKm;
    } cases[] = {{12.345, "+12.34 km"}, {-7.899, "-7.89 km"}, {0.0, "0 km"}, {0.004, "0 km"}, {std::nullopt, "—"}, {80.0, "+80 km"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatSignedKilometres(c.value), QString::fromUtf8(c.signedKm)) << c.signedKm;
    // The plus sign is written out and decimals that are zero are dropped, hence -100% without
    // ".0".
    EXPECT_EQ(formatSignedPercent(4.5), u"+4.5%"_qs);
    EXPECT_EQ(formatSignedPercent(-100), u"-100%"_qs);
    // Cut to two decimals like the signed text, but without grouping the thousands, unlike the
    // card's text below.
    EXPECT_EQ(formatTruncatedKilometres(1234.567), u"1234.56 km"_qs);

    // The card groups thousands the language's way and cuts, never rounds.
    EXPECT_EQ(formatCardKilometres(12345.678, Language::english), u"12,345.67"_qs);
    // Bulgarian groups with a no-break space and has a decimal comma; an ordinary space in the
    // expected text would not match.
    EXPECT_EQ(formatCardKilometres(12345.678, Language::bulgarian), QString::fromUtf8("12\u00a0345,67"));
    // The third argument asks for a plus sign on positive values. A negative value keeps its own
    // minus, and one that cuts to zero gets no sign.
    EXPECT_EQ(formatCardKilometres(12, Language::english, true), u"+12"_qs);
    EXPECT_EQ(formatCardKilometres(-0.5, Language::english, true), u"-0.5"_qs);
    EXPECT_EQ(formatCardKilometres(0.004, Language::english, true), u"0"_qs);

    // An open end of the window is shown as an ellipsis; with both ends missing the whole text
    // becomes a dash instead of two ellipses.
    EXPECT_EQ(formatVarianceWindow(at("2026-12-05T08:00:00Z"), std::nullopt, Language::english), u"05 Dec, 08:00 UTC - …"_qs);
    EXPECT_EQ(formatVarianceWindow(std::nullopt, at("2026-12-06T17:30:00Z"), Language::english), u"… - 06 Dec, 17:30 UTC"_qs);
    EXPECT_EQ(formatVarianceWindow(std::nullopt, std::nullopt, Language::english), u"—"_qs);
    // Even the status `available` has a "no data" text: it is needed when a result has that status
    // but carries no distance, as W-2 does in the next test.
    EXPECT_EQ(varianceStatusText(TripActualDistanceStatus::available, Language::english), u"No data available"_qs);
    EXPECT_EQ(varianceStatusText(TripActualDistanceStatus::missingGpsData, Language::bulgarian), u"Няма данни за пробег"_qs);
}

// The detail pane's three totals and the GPS details' facts, each only where its value exists.
TEST(HubDistanceInsightsTest, WorkOrderFactsInTotalsAndGpsModes)
{
    // Flattens the facts to "caption=value" texts, so that one list comparison checks which facts
    // appear, their order and their wording. `gps` chooses between the three totals and the GPS
    // details.
    const auto texts = [](const TripDistanceVariance& r, bool gps) {
        QStringList out;
        for (const VarianceFact& fact : WorkOrderVarianceDetail::facts(r, gps, Language::english))
            out.append(fact.caption + u'=' + fact.value);
        return out;
    };
    TripActualDistanceResult unlinked;
    unlinked.status = TripActualDistanceStatus::unlinked;
    // The plan is known while the actual is not: the status text takes the place of the actual,
    // and the variance falls back to a dash.
    const TripDistanceVariance noLink = buildTripDistanceVariance(trip("W-1", 120), unlinked);
    EXPECT_EQ(texts(noLink, false), (QStringList{u"Total planned=120 km"_qs, u"Total actual=Unlinked"_qs, u"Total variance=—"_qs}));
    EXPECT_TRUE(texts(noLink, true).isEmpty()) << "the dialog shows the status text alone";

    // Has the status of a measured result but no metres. Each other field is there to be dropped
    // or half shown: a source of blanks, a window without its start and an odometer reading
    // without its end.
    TripActualDistanceResult noValue;
    noValue.status = TripActualDistanceStatus::available;
    noValue.source = u"  "_qs;
    noValue.query_end_at = at("2026-12-06T17:30:00Z");
    noValue.start_odometer_km = 1000;
    // A planned distance of 0 counts as no plan, so its total is a dash and not "0 km".
    const TripDistanceVariance endOnly = buildTripDistanceVariance(trip("W-2", 0), noValue);
    EXPECT_EQ(texts(endOnly, false), (QStringList{u"Total planned=—"_qs, u"Total actual=No data available"_qs, u"Total variance=—"_qs}));
    EXPECT_EQ(texts(endOnly, true), (QStringList{u"Actual-km window=… - 06 Dec, 17:30 UTC"_qs}))
        << "a blank source and an odometer range without its end are left out";

    // 130.5 km against a plan of 100 gives the +30.5 km below. The padded provider label must come
    // out trimmed, and 40.129 litres must be cut to 40.12, which rounding would make 40.13.
    TripActualDistanceResult full = driven(130.5);
    full.provider_label = u" RangeGPS "_qs;
    full.provider_vehicle_name = u"Truck 7"_qs;
    full.source = u"gps_odometer"_qs;
    full.query_start_at = at("2026-12-05T08:00:00Z");
    full.query_end_at = at("2026-12-06T17:30:00Z");
    full.start_odometer_km = 10000.25;
    full.end_odometer_km = 10130.75;
    full.fuel_consumed_liters = 40.129;
    full.fuel_consumption_l_per_100_km = 30.75;
    const TripDistanceVariance measured = buildTripDistanceVariance(trip("W-3", 100), full);
    EXPECT_EQ(texts(measured, false), (QStringList{u"Total planned=100 km"_qs, u"Total actual=130.5 km"_qs, u"Total variance=+30.5 km"_qs}));
    // With both ends known, "UTC" is written once, after the end.
    EXPECT_EQ(texts(measured, true), (QStringList{u"GPS provider=RangeGPS"_qs, u"GPS vehicle=Truck 7"_qs, u"Data source=gps_odometer"_qs,
        u"Actual-km window=05 Dec, 08:00 - 06 Dec, 17:30 UTC"_qs, u"Odometer range=10000.25 - 10130.75 km"_qs, u"Fuel used=40.12 L"_qs,
        u"Fuel consumption=30.75 L/100 km"_qs}));
}

TEST(HubDistanceInsightsTest, PeriodTotalsCountOnlyComparedOrders)
{
    // An empty period gives the default totals, not an error.
    EXPECT_EQ(summarizeDistancePeriod({}), DistancePeriodTotals{});
    // An actual of exactly 0 km is compared; a planned 0 km, an open order and no result are not.
    const QList<TripDistanceVariance> rows{row("W-1", 100, 0), row("W-2", 0, 50), row("W-3", 200, 210, "active"),
        row("W-4", 300, std::nullopt), row("W-5", 150, 160)};
    // Only W-1 and W-5 are compared, so the plan adds up to 100 + 150 = 250 and the actual to 0 +
    // 160 = 160. `rowCount` still counts all five rows.
    const DistancePeriodTotals totals = summarizeDistancePeriod(rows);
    EXPECT_EQ(totals.rowCount, 5);
    EXPECT_EQ(totals.comparableCount, 2);
    EXPECT_DOUBLE_EQ(totals.comparablePlannedKm, 250);
    EXPECT_DOUBLE_EQ(totals.comparableActualKm, 160);
    // 0 km driven of 100 planned is (0 - 100) / 100, a full -100 %. Without a plan there is
    // nothing to divide by, so W-2 has no percentage although it has an actual.
    EXPECT_EQ(variancePercent(rows[0]), -100.0);
    EXPECT_EQ(variancePercent(rows[1]), std::nullopt);
}

TEST(HubDistanceInsightsTest, TruckOpensOnItsLargestVarianceOrder)
{
    TruckDistanceVarianceSummary group;
    // A truck without rows has no order to open on.
    EXPECT_EQ(pickLargestVarianceOrder(group), std::nullopt);
    // Of +50 and -50 the first met wins; an uncompared row never does while one is compared.
    group.rows = {row("W-1", 100, std::nullopt), row("W-2", 100, 150), row("W-3", 100, 50), row("W-4", 100, 120)};
    // Sizes are compared without their sign: W-2 and W-3 tie at 50, W-4 has 20, and W-1 stands
    // first only to show that its place in the list doesn't help it.
    EXPECT_EQ(pickLargestVarianceOrder(group)->trip.tripNumber, u"W-2"_qs);
    // W-9 has an actual but no plan, so its 10 km are not a variance and it doesn't overtake W-8.
    group.rows = {row("W-8", 100, std::nullopt), row("W-9", 0, 10)};
    EXPECT_EQ(pickLargestVarianceOrder(group)->trip.tripNumber, u"W-8"_qs) << "none compared: the first row";
}

TEST(HubDistanceInsightsTest, ExplorerSearchAndSorts)
{
    // Found through the customer's name, written in capitals. The route label is replaced so that
    // the word "Sofia" can't be matched there too; trip() gives all these orders a loading stop in
    // Sofia.
    TripDistanceVariance sofiaTrans = row("WO-9", 100, 130);
    sofiaTrans.trip.customerName = u"SOFIA TRANS"_qs;
    sofiaTrans.routeLabel = u"Varna → Ruse"_qs;
    TripDistanceVariance fromSofia = row("WO-10", 100, 90);
    fromSofia.routeLabel = u"Sofia → Plovdiv"_qs;
    // Ten days after the default stop time, which makes this the newest of the three.
    fromSofia.firstStopAt = at("2026-12-20T08:00:00Z");
    // Without a plan it has no variance to sort by. Its label lacks the searched word, so the
    // search must leave it out although its loading stop is in Sofia.
    TripDistanceVariance other = row("WO-2", 0, 10);
    other.routeLabel = u"Burgas"_qs;
    const QList<TripDistanceVariance> rows{other, sofiaTrans, fromSofia};
    // The query is trimmed and matched without regard to case. +30 km then comes before -10 km.
    EXPECT_EQ(testing::numbersOf(visibleVarianceOrders(rows, u"  Sofia "_qs, VarianceOrderSort::largestVariance)),
        (QStringList{u"WO-9"_qs, u"WO-10"_qs}));
    // A query of blanks filters nothing out.
    EXPECT_EQ(testing::numbersOf(visibleVarianceOrders(rows, u"   "_qs, VarianceOrderSort::largestVariance)),
        (QStringList{u"WO-9"_qs, u"WO-10"_qs, u"WO-2"_qs}))
        << "no variance sorts last";
    // The texts are compared character by character: "WO-10" precedes "WO-2" because '1' sorts
    // before '2', whatever the numbers' values.
    EXPECT_EQ(testing::numbersOf(visibleVarianceOrders(rows, QString(), VarianceOrderSort::workOrder)),
        (QStringList{u"WO-10"_qs, u"WO-2"_qs, u"WO-9"_qs}))
        << "plain text order";
    // Only the first place is checked, since the other two orders are built with the same stop
    // time.
    EXPECT_EQ(testing::numbersOf(visibleVarianceOrders(rows, QString(), VarianceOrderSort::newest)).first(), u"WO-10"_qs);
}

TEST(HubDistanceInsightsTest, StoredDistancesShownAsTheyAre)
{
    // One stored distance with what the two functions must say about it. They are separate
    // questions: the last case is current and still not shown.
    struct Case {
        const char* name;
        // In metres, while the plan below is in kilometres: 40000 m of a 300 km plan is about 13
        // %, and 600000 m is twice the plan. 1000 m of a 100 km plan is just 1 % and is accepted
        // all the same.
        std::optional<double> meters;
        const char* source;
        const char* status;
        double plannedKm;
        // Becomes the time of both stops, which puts the order before or after the cut-over.
        const char* start;
        // What hasCurrentActualDistance() must answer.
        bool current;
        // Whether storedGpsOdometer() must hand the stored distance back as a result.
        bool shown;
    } cases[] = {
        {"manual entry", 310000, "manual", "completed", 300, "2026-12-10T08:00:00Z", true, true},
        {"nothing stored", std::nullopt, "manual", "completed", 300, "2026-12-10T08:00:00Z", false, false},
        {"negative", -1, "manual", "completed", 300, "2026-12-10T08:00:00Z", false, false},
        {"below 15 % of a long plan", 40000, "manual", "completed", 300, "2026-12-10T08:00:00Z", false, false},
        {"far above the plan", 600000, "manual", "completed", 300, "2026-12-10T08:00:00Z", false, false},
        {"a short plan is never tested", 1000, "manual", "completed", 100, "2026-12-10T08:00:00Z", true, true},
        {"older windowed method", 310000, "gps_odometer_windowed", "completed", 300, "2026-10-10T08:00:00Z", false, false},
        {"current method before the cut-over", 310000, "gps_odometer_stop_probe_v2_windowed", "completed", 300,
            "2026-10-10T08:00:00Z", true, true},
        {"odometer after the cut-over waits for a live lookup", 310000, "gps_odometer_stop_probe_v2_windowed", "completed",
            300, "2026-11-01T08:00:00Z", true, false},
    };
    // Filled in the order of `cases`, because the second loop pairs the two by index.
    QList<Trip> trips;
    for (const Case& c : cases) {
        Trip t = trip(c.name, c.plannedKm, c.status, c.start);
        t.actualDistance = c.meters;
        // Set even when no distance is stored, so a source alone must not make an order count as
        // measured.
        t.actualDistanceSource = QString::fromLatin1(c.source);
        EXPECT_EQ(hasCurrentActualDistance(t), c.current) << c.name;
        trips.append(t);
    }
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const Case& c = cases[i];
        const std::optional<TripActualDistanceResult> shown = storedGpsOdometer(trips[i]);
        EXPECT_EQ(shown.has_value(), c.shown) << c.name;
        if (c.shown) {
            // Checked only for shown cases, because `shown` is empty otherwise and must not be
            // dereferenced. The metres have to come back unchanged.
            EXPECT_EQ(shown->status, TripActualDistanceStatus::available);
            EXPECT_EQ(shown->actual_distance_meters, c.meters);
        }
    }
}

TEST(HubDistanceInsightsTest, FreshResultsReplaceStoredOnesAndKeepTheRest)
{
    TransportDashboardSnapshot snapshot;
    // An entry that has nothing to do with distances, there to show that the new snapshot carries
    // the other lists over.
    snapshot.customerRevenue = {{u"Acme"_qs, 100}};
    snapshot.distanceRows = {row("W-1", 100, 110), row("W-2", 100, std::nullopt)};
    // The map is keyed by the trip's id. W-2 had no actual before, so this also covers filling a
    // gap; `snapshot` itself is left as it was and the result is a new value.
    const TransportDashboardSnapshot fresh = snapshot.withActualDistances({{u"W-2"_qs, driven(95)}});
    ASSERT_EQ(fresh.distanceRows.size(), 2);
    EXPECT_DOUBLE_EQ(*fresh.distanceRows[0].actualKm, 110) << "no fresh result: the row's own";
    EXPECT_DOUBLE_EQ(*fresh.distanceRows[1].actualKm, 95);
    // Worked out again from the new actual: 95 - 100 = -5.
    EXPECT_EQ(fresh.distanceRows[1].varianceKm(), -5.0);
    EXPECT_EQ(fresh.customerRevenue.size(), 1);
}

TEST(HubDistanceInsightsTest, AttentionItems)
{
    // The 72-hour limit ends on 13 December at 12:00. The trips in71 and in73 start one hour on
    // either side of it.
    const Instant now = at("2026-12-10T12:00:00Z");
    // Fits two kinds at once: the completion is a day late and the plate is blank. Overdue is the
    // one that counts.
    Trip overdueNoTruck = trip("overdue", 100, "active", "2026-12-08T08:00:00Z");
    overdueNoTruck.truckPlateNumber = u"  "_qs;
    overdueNoTruck.estimatedCompletion = at("2026-12-09T08:00:00Z");
    // Starts ten days later, far outside the 72 hours, so the missing truck is the one reason to
    // list it.
    Trip unassigned = trip("unassigned", 100, "active", "2026-12-20T08:00:00Z");
    unassigned.truckPlateNumber.clear();
    Trip in71 = trip("in71", 100, "active", "2026-12-13T11:00:00Z");
    Trip in73 = trip("in73", 100, "active", "2026-12-13T13:00:00Z");
    // Starts in 20 hours but is completed, so it needs no attention; its stops do count below.
    Trip done = trip("done", 100, "completed", "2026-12-11T08:00:00Z");
    // The overdue order is passed last and must come out first, so the order of the result can't
    // be that of the input.
    const QList<TransportAttentionItem> items = buildAttentionItems({in71, done, in73, unassigned, overdueNoTruck}, now);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].kind, u"overdue"_qs);
    EXPECT_EQ(items[0].trip.id, u"overdue"_qs) << "listed once although it has no truck either";
    EXPECT_EQ(items[1].kind, u"unassigned"_qs);
    EXPECT_EQ(items[2].kind, u"starts_soon"_qs);
    EXPECT_EQ(items[2].trip.id, u"in71"_qs);

    // Three trips of two stops each. There is no 72-hour limit here, so in73 is in, and the
    // completed order's stops on 11 December come first although in73 was passed first.
    const QList<TripActivity> stops = buildUpcomingStops({in73, done, in71}, now);
    ASSERT_EQ(stops.size(), 6);
    EXPECT_EQ(stops.first().dateTime, at("2026-12-11T08:00:00Z"));
}

TEST(HubDistanceInsightsTest, CustomerRevenueInTheReportingCurrency)
{
    // Has a price but no pricing configuration, so the amount is taken as euro.
    Trip euro = trip("W-1", 100);
    euro.customerName = u" Acme "_qs;
    euro.clientPrice = 100;
    Trip leva = trip("W-2", 100);
    leva.customerName = u"Acme"_qs;
    PricingConfiguration pricing;
    // At the fixed rate of 1.95583 leva to the euro this is 100 EUR, so the two orders together
    // make 200. No client price is set on the trip itself, which makes the configuration's price
    // count.
    pricing.clientPrice = 195.583;
    pricing.currency = u"BGN"_qs;
    leva.pricingConfiguration = pricing;
    // Copied from `euro` once its name and price are set, so the status alone must keep this order
    // out; likewise the blank name in the next copy.
    Trip cancelled = euro;
    cancelled.status = u"cancelled"_qs;
    Trip nameless = euro;
    nameless.customerName = u"  "_qs;
    const QList<CustomerRevenueEntry> entries = buildCustomerRevenue({euro, leva, cancelled, nameless}, u"EUR"_qs);
    // " Acme " and "Acme" are one customer, because names are trimmed before they are grouped.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].customerName, u"Acme"_qs);
    EXPECT_NEAR(entries[0].revenue, 200, 0.01);
}

// The dashboard's three figures worked out of the whole records, the way they were before the
// period's rows kept only part of each work order: what the kept parts must give.
struct WholeRecordFigures {
    QList<std::pair<QString, Instant>> attention; // kind and time, beside the work order's id
    // Runs parallel to `attention`: the same index is the same item.
    QStringList attentionIds;
    QList<TripActivity> upcoming;
    QList<CustomerRevenueEntry> revenue;
};

// Works the figures out without calling the builders under test; if it used them, comparing with
// it would prove nothing. One pass over the trips collects items, stops and revenue, which are
// then sorted and cut to the length shown.
WholeRecordFigures wholeRecordFigures(const QList<Trip>& trips, Instant now, const QString& currency)
{
    struct Item {
        QString kind;
        Instant at;
        QString id;
    };
    QList<Item> items;
    QList<TripActivity> stops;
    QList<CustomerRevenueEntry> entries;
    // The index in `entries` of each customer met so far. The entries stay in the order first met,
    // which decides between equal revenues, and each sum is added up in the trips' order.
    QHash<QString, qsizetype> positions;
    for (const Trip& trip : trips) {
        const TripStatusEnum status = tripStatusEnum(trip);
        // Completed and cancelled orders need no attention. Completed ones still go on to the
        // stops and the revenue below.
        if (status != TripStatusEnum::completed && status != TripStatusEnum::cancelled) {
            std::optional<Instant> next;
            for (const TripActivity& stop : trip.activities) {
                // The earliest stop that is not yet past; one exactly at `now` still counts.
                if (!(stop.dateTime < now) && (!next || stop.dateTime < *next))
                    next = stop.dateTime;
            }
            // Without a coming stop the estimated completion stands in, and failing that the time
            // of creation.
            const Instant nextTime = next ? *next : trip.estimatedCompletion.value_or(trip.createdAt);
            const bool overdue = trip.estimatedCompletion && *trip.estimatedCompletion < now;
            const bool unassigned = trip.truckId.value_or(QString()).trimmed().isEmpty() && trip.truckPlateNumber.trimmed().isEmpty();
            // Both bounds are excluded: a time equal to `now`, or exactly 72 hours ahead, is not
            // starting soon.
            const bool startsSoon = now < nextTime && nextTime < now.addSecs(72 * 3600);
            // The chain gives an order at most one item, of the most urgent kind that fits. An
            // overdue item carries the missed completion time, the others the next time.
            if (overdue)
                items.append({u"overdue"_qs, *trip.estimatedCompletion, trip.id});
            else if (unassigned)
                items.append({u"unassigned"_qs, nextTime, trip.id});
            else if (startsSoon)
                items.append({u"starts_soon"_qs, nextTime, trip.id});
        }
        // Cancelled orders add neither stops nor revenue.
        if (status == TripStatusEnum::cancelled)
            continue;
        for (const TripActivity& stop : trip.activities) {
            if ((isLoadingStop(stop) || isUnloadingStop(stop)) && !(stop.dateTime < now))
                stops.append(stop);
        }
        const QString name = trip.customerName.value_or(QString()).trimmed();
        // Comes after the stops are gathered, so an order without a customer name still adds its
        // stops.
        if (name.isEmpty())
            continue;
        // A price of 0 is treated like a missing one and gives way to the configuration's price.
        double amount = trip.clientPrice.value_or(0);
        if (amount == 0 && trip.pricingConfiguration)
            amount = trip.pricingConfiguration->clientPrice;
        // The configuration's currency applies even when the amount came from the trip's own
        // price. Blank or missing means euro.
        QString from = trip.pricingConfiguration ? trip.pricingConfiguration->currency.trimmed() : QString();
        if (from.isEmpty())
            from = u"EUR"_qs;
        if (amount != 0)
            amount = convertCurrency(from, currency, amount);
        // The iterator is used in the else branch as well, where it holds the position of the
        // customer's entry. A customer whose amount is 0 gets an entry too.
        if (const auto found = positions.constFind(name); found == positions.cend()) {
            positions.insert(name, entries.size());
            entries.append({name, amount});
        } else {
            entries[*found].revenue += amount;
        }
    }
    const auto rank = [](const QString& kind) { return kind == u"overdue"_qs ? 0 : kind == u"unassigned"_qs ? 1 : 2; };
    // By kind, then by time. The sort has to be stable: items equal in both keep the trips' order,
    // and that decides which of them fall within the cut.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.at < b.at;
    });
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.dateTime < b.dateTime; });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.revenue > b.revenue; });
    WholeRecordFigures figures;
    // The cut comes after the sorting, otherwise the first trips passed in would win. mid() on a
    // shorter list gives what there is.
    for (const Item& item : items.mid(0, 8)) {
        figures.attention.append({item.kind, item.at});
        figures.attentionIds.append(item.id);
    }
    figures.upcoming = stops.mid(0, 10);
    figures.revenue = entries.mid(0, 8);
    return figures;
}

// The three figures gathered in one visit of what the period's rows keep of the work orders (read
// an hour before the figures' time, as the dashboard reads them before it works them out) are
// those of the whole records, and each what its own builder gives, over work orders of every kind
// (cancelled in either spelling, completed, due, unassigned, starting soon, in other currencies)
// and with more of each than a figure shows, equal times among them so that the order given decides.
TEST(HubDistanceInsightsTest, FiguresGatheredTogetherAreThoseBuiltOneByOne)
{
    const Instant now = at("2026-12-10T12:00:00Z");
    QList<Trip> trips;
    // " Cancelled ", with its blanks and capital, must be read as cancelled too.
    const char* statuses[] = {"active", "completed", "cancelled", " Cancelled ", "in_progress"};
    // Nine different customers once trimmed, one more than the figure shows, plus one blank name.
    const char* customers[] = {"Acme", " Acme ", "Balkan", "", "Rila", "Pirin", "Danube", "Black Sea", "Vitosha", "Strandzha", "Osogovo"};
    // Each property repeats with its own period (5, 11, 7, 4, 6, 9), so they fall together in many
    // combinations.
    for (int i = 0; i < 40; ++i) {
        // The hour follows from the same i % 6 as the day, so 40 orders share six times, from 9
        // December 08:00 (i = 0) to 14 December 10:00 (i = 5). That gives the many equal times
        // that put the sorts' stability to work.
        const QString when = u"2026-12-%1T%2:00:00Z"_qs.arg(9 + i % 6, 2, 10, QChar(u'0')).arg(8 + i % 3, 2, 10, QChar(u'0'));
        Trip t = trip("W", 100, statuses[i % 5], when.toLatin1().constData());
        t.id = u"W-%1"_qs.arg(i);
        t.tripNumber = t.id;
        t.customerName = QString::fromLatin1(customers[i % 11]);
        t.clientPrice = 100.1 * (i % 7);
        // Every fourth order has its price in the configuration alone, in leva for multiples of 8
        // and otherwise in a padded " EUR " that has to be trimmed. For i = 0 the price is 0.
        if (i % 4 == 0) {
            PricingConfiguration pricing;
            pricing.clientPrice = 33.3 * i;
            pricing.currency = i % 8 == 0 ? u"BGN"_qs : u" EUR "_qs;
            t.pricingConfiguration = pricing;
            t.clientPrice.reset();
        }
        // The day before `now`, so those of these orders that are still open are overdue.
        if (i % 6 == 1)
            t.estimatedCompletion = at("2026-12-09T08:00:00Z");
        if (i % 9 == 2)
            t.truckPlateNumber.clear();
        trips.append(t);
    }
    QList<PeriodWorkOrder> kept;
    for (const Trip& t : trips)
        kept.append(periodWorkOrderOf(t, now.addSecs(-3600)));
    // Taken in a loop of its own once `kept` is complete: appending can move the list's elements,
    // which would leave earlier pointers dangling.
    std::vector<const PeriodWorkOrder*> pointers;
    for (const PeriodWorkOrder& t : kept)
        pointers.push_back(&t);
    // With either currency some orders need converting and others don't.
    for (const QString& currency : {u"EUR"_qs, u"BGN"_qs}) {
        SCOPED_TRACE(currency.toStdString());
        const TransportTripFigures figures = buildTripFigures(pointers, now, currency);
        const WholeRecordFigures whole = wholeRecordFigures(trips, now, currency);
        const QList<TransportAttentionItem> attention = buildAttentionItems(trips, now);
        // The sizes are asserted, not just expected, because the loop below indexes all three
        // lists.
        ASSERT_EQ(figures.attentionItems.size(), attention.size());
        ASSERT_EQ(figures.attentionItems.size(), whole.attention.size());
        // A full list shows that the cut at eight was reached, so the comparison covers it.
        EXPECT_EQ(attention.size(), 8);
        for (qsizetype i = 0; i < attention.size(); ++i) {
            EXPECT_EQ(figures.attentionItems[i].kind, attention[i].kind);
            EXPECT_EQ(figures.attentionItems[i].at, attention[i].at);
            EXPECT_EQ(figures.attentionItems[i].trip.id, attention[i].trip.id);
            EXPECT_EQ(figures.attentionItems[i].kind, whole.attention[i].first);
            EXPECT_EQ(figures.attentionItems[i].at, whole.attention[i].second);
            EXPECT_EQ(figures.attentionItems[i].trip.id, whole.attentionIds[i]);
        }
        EXPECT_EQ(figures.upcomingStops, buildUpcomingStops(trips, now));
        EXPECT_EQ(figures.upcomingStops, whole.upcoming);
        EXPECT_EQ(figures.upcomingStops.size(), 10);
        const QList<CustomerRevenueEntry> revenue = buildCustomerRevenue(trips, currency);
        ASSERT_EQ(figures.customerRevenue.size(), revenue.size());
        ASSERT_EQ(figures.customerRevenue.size(), whole.revenue.size());
        EXPECT_EQ(revenue.size(), 8);
        for (qsizetype i = 0; i < revenue.size(); ++i) {
            EXPECT_EQ(figures.customerRevenue[i].customerName, revenue[i].customerName);
            // Compared exactly, without a tolerance. Sums of doubles depend on the order of
            // adding, so a builder that adds the same amounts in another order may fail here.
            EXPECT_EQ(figures.customerRevenue[i].revenue, revenue[i].revenue) << "the same sums, added in the same order";
            EXPECT_EQ(figures.customerRevenue[i].customerName, whole.revenue[i].customerName);
            EXPECT_EQ(figures.customerRevenue[i].revenue, whole.revenue[i].revenue) << "the sums of the whole records";
        }
    }
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

using testing::runTask;

// A completed work order's distance: the stored one while it is trusted, else the GPS source's;
// its route recorded for the result's window unless it has one and no window is known.
class ActualDistanceServiceTest : public ::testing::Test {
protected:
    // The parent of the containers that account() makes. As a member it outlives them, since the
    // tests hold those in local variables.
    ProviderContainer app{{}, testing::systemClock()};
    // One inner list for each call of the GPS source, so both the number of calls and their ids
    // can be checked.
    QList<QList<QString>> asked;
    // The end comes first and the start second, in the order of the capture's parameters.
    QList<std::pair<std::optional<Instant>, std::optional<Instant>>> captured;

    // Without GPS no override is set and the providers keep their defaults. With it, both the
    // source and the route capture are fakes that log to the fixture, so the container must not be
    // used after the fixture is gone.
    std::unique_ptr<ProviderContainer> account(bool withGps)
    {
        std::vector<ProviderOverride> overrides;
        if (withGps) {
            TripGpsActualsSource source;
            // Answers the first id with 512 km and a known window, and needs at least one id
            // because first() is called on the list.
            source.watch = [this](ProviderContainer&, QList<QString> ids) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
                asked.append(ids);
                TripActualDistanceResult measured = driven(512);
                measured.query_start_at = at("2026-12-10T06:00:00Z");
                measured.query_end_at = at("2026-12-11T18:00:00Z");
                co_return QHash<QString, TripActualDistanceResult>{{ids.first(), measured}};
            };
            overrides.push_back(tripGpsActualsSourceProvider.overrideWithValue(source));
            overrides.push_back(tripGpsRouteCaptureProvider.overrideWithValue(TripGpsRouteRecorder::Capture(
                [this](ProviderContainer&, Trip, std::optional<Instant> end, std::optional<Instant> start) -> QCoro::Task<void> {
                    // Notes the window and records nothing else; the trip itself is not kept.
                    captured.append({end, start});
                    co_return;
                })));
        }
        return std::make_unique<ProviderContainer>(app, ProviderScope::account, std::move(overrides));
    }
};

TEST_F(ActualDistanceServiceTest, StoredWhileTrustedElseTheGpsSource)
{
    // The same values as the "manual entry" case above, so the stored distance is trusted and
    // returned.
    Trip stored = trip("W-1", 300);
    stored.actualDistance = 310000;
    stored.actualDistanceSource = u"manual"_qs;
    Trip open = trip("W-2", 300, "active");
    Trip unmeasured = trip("W-3", 300);
    auto withGps = account(true);
    TripActualDistanceService& service = withGps->read(tripActualDistanceServiceProvider);
    const TripActualDistanceResult kept = runTask(service.resolveForTrip(stored));
    EXPECT_EQ(kept.status, TripActualDistanceStatus::available);
    EXPECT_EQ(kept.actual_distance_meters, 310000.0);
    // An open order gets the missing status without the source being called; the check of `asked`
    // below confirms it.
    EXPECT_EQ(runTask(service.resolveForTrip(open)).status, TripActualDistanceStatus::missingGpsData);
    EXPECT_EQ(runTask(service.resolveForTrip(unmeasured)).actual_distance_meters, 512000.0);
    EXPECT_EQ(asked, (QList<QList<QString>>{{u"W-3"_qs}})) << "only the unmeasured completed order is asked for";

    // With no GPS source in the account, the order has no data, and resolving it still ends
    // normally.
    auto withoutGps = account(false);
    EXPECT_EQ(runTask(withoutGps->read(tripActualDistanceServiceProvider).resolveForTrip(unmeasured)).status,
        TripActualDistanceStatus::missingGpsData);
}

TEST_F(ActualDistanceServiceTest, CompletionRecordsTheRouteForTheResultsWindow)
{
    auto withGps = account(true);
    Trip unmeasured = trip("W-3", 300);
    // Runs the whole chain: the source is asked, its result brings the window, and the route is
    // captured for that window.
    runTask(captureActualDistanceAfterCompletion(*withGps, unmeasured));
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured[0].first, at("2026-12-11T18:00:00Z"));
    EXPECT_EQ(captured[0].second, at("2026-12-10T06:00:00Z"));

    // A work order with a driven route and a stored distance (no window) keeps its route.
    Trip routed = trip("W-4", 300);
    // A trusted stored distance is used without asking the source, so its result has no window to
    // record for.
    routed.actualDistance = 305000;
    routed.actualDistanceSource = u"manual"_qs;
    routed.actualRoutePolyline = QList<QList<double>>{{42.6, 23.3}, {43.2, 27.9}};
    runTask(captureActualDistanceAfterCompletion(*withGps, routed));
    EXPECT_EQ(captured.size(), 1);
    // Goes straight to the recorder, past the distance lookup. An end without a start is enough to
    // make the window known, and the existing route no longer holds the capture back.
    runTask(withGps->read(tripGpsRouteRecorderProvider).recordRoute(routed, at("2026-12-11T18:00:00Z"), std::nullopt));
    EXPECT_EQ(captured.size(), 2) << "a known window records it again";
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Builds a line that names no truck by itself: a test adds a vehicle identity, a trip id or a
// plate in the description.
InvoiceLineItem fuelLine(double litres, double unitPrice, const char* description, const char* day = "2026-12-10T08:00:00Z")
{
    InvoiceLineItem line;
    // Padded and capitalised on purpose, so the item type must be trimmed and compared without
    // regard to case.
    line.itemType = u" Fuel "_qs;
    line.quantityType = InvoiceQuantityType::litres;
    line.quantity = litres;
    line.unitPrice = unitPrice;
    // UTF-8 because one of the descriptions has a plate in Cyrillic letters.
    line.description = QString::fromUtf8(description);
    line.transactionDate = at(day);
    return line;
}

// `credit` stands for a purchase here; the outgoing document below is switched to `debit` and must
// be left out. The currency is the one the reports are made in, so spends need no converting.
FuelExpenditureDocument purchase(const char* key, QList<InvoiceLineItem> lines, bool creditNote = false)
{
    FuelExpenditureDocument document;
    document.key = QString::fromLatin1(key);
    document.paymentType = PaymentType::credit;
    document.creditNote = creditNote;
    document.issueDate = at("2026-12-10T08:00:00Z");
    document.currency = u"EUR"_qs;
    document.lines = std::move(lines);
    return document;
}

TEST(FuelExpenditureTest, LinesGoToTheTrucksTheyName)
{
    // Lines are tested by their own transaction date: the one of 5 January is out although its
    // document was issued on 10 December.
    const DateTimeRange december{at("2026-11-30T22:00:00Z"), at("2026-12-30T22:00:00Z")};
    // The description has no plate, so the truck can come from the vehicle identity alone; the
    // next line does the same through its work order.
    InvoiceLineItem byIdentity = fuelLine(100, 1.5, "Diesel");
    byIdentity.vehicleIdentityId = u"vid-1"_qs;
    InvoiceLineItem byWorkOrder = fuelLine(50, 2, "Diesel");
    byWorkOrder.tripId = u"trip-3"_qs;
    // The letters of this plate are Cyrillic lookalikes and must lead to the same truck as the
    // Latin CB 1111 AA.
    InvoiceLineItem unpriced = fuelLine(40, 0, "Diesel СВ 1111 АА");
    // Names two trucks, so its 60 litres are split evenly, 30 to each.
    InvoiceLineItem shared = fuelLine(60, 1, "Diesel CB 1111 AA and CB 3333 CC");
    InvoiceLineItem outOfPeriod = fuelLine(500, 1, "Diesel CB 1111 AA", "2027-01-05T08:00:00Z");
    // Names a truck but is not fuel by its item type, so the plate alone must not bring it in.
    InvoiceLineItem adBlue = fuelLine(20, 1, "AdBlue CB 1111 AA");
    adBlue.itemType = u"other"_qs;
    InvoiceLineItem nobody = fuelLine(30, 1, "Diesel");
    // A vehicle recorded under the no-truck marker is no truck of its own.
    InvoiceLineItem markedNoTruck = fuelLine(25, 1, "Diesel");
    markedNoTruck.vehicleIdentityId = u"vid-none"_qs;
    FuelExpenditureDocument outgoing = purchase("invoice:out", {fuelLine(70, 1, "Diesel CB 1111 AA")});
    outgoing.paymentType = PaymentType::debit;
    FuelExpenditureDocument cancelled = purchase("invoice:void", {fuelLine(70, 1, "Diesel CB 1111 AA")});
    cancelled.analyticsRelevant = false;
    // A credit note takes back all of CB 4444 DD's litres: it is left out.
    const QList<FuelExpenditureDocument> documents{
        purchase("invoice:1", {byIdentity, byWorkOrder, unpriced, shared, outOfPeriod, adBlue, nobody, markedNoTruck}),
        purchase("invoice:2", {fuelLine(10, 1, "Diesel CB 4444 DD")}),
        purchase("creditNote:3", {fuelLine(10, 1, "Diesel CB 4444 DD"), fuelLine(20, 1, "Diesel CB 3333 CC")}, true),
        outgoing, cancelled};
    FuelTruckLookup trucks;
    trucks.plateByVehicleIdentity.insert(u"vid-1"_qs, u"CB 1111 AA"_qs);
    trucks.plateByVehicleIdentity.insert(u"vid-none"_qs, u"Unassigned"_qs);
    trucks.plateByWorkOrder.insert(u"trip-3"_qs, u"CB 3333 CC"_qs);
    const QList<TruckFuelExpenditure> rows = computeFuelExpenditureByTruck(documents, december, u"EUR"_qs, trucks);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].truckKey, u"CB1111AA"_qs);
    // 100 litres by identity, 40 from the Cyrillic plate and half of the shared 60.
    EXPECT_DOUBLE_EQ(rows[0].litres, 100 + 40 + 30);
    EXPECT_DOUBLE_EQ(rows[0].pricedLitres, 100 + 30) << "a line without a unit price adds litres only";
    // 100 litres at 1.5 and 30 at 1. The rows come with the larger spend first, 180 before 110.
    EXPECT_DOUBLE_EQ(rows[0].spend, 150 + 30);
    // Three lines of one document count once.
    EXPECT_EQ(rows[0].documentCount, 1);
    EXPECT_EQ(rows[1].truckKey, u"CB3333CC"_qs);
    // 50 litres by work order and 30 shared, less the 20 that the credit note takes back.
    EXPECT_DOUBLE_EQ(rows[1].litres, 50 + 30 - 20);
    EXPECT_DOUBLE_EQ(rows[1].spend, 100 + 30 - 20);
    // The credit note counts as a document too, beside the invoice.
    EXPECT_EQ(rows[1].documentCount, 2);

    // The truck asked for is normalised like the plates, so small letters and spaces make no
    // difference.
    const QList<TruckFuelExpenditure> one =
        computeFuelExpenditureByTruck(documents, december, u"EUR"_qs, trucks, u"cb 3333 cc"_qs);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].truckKey, u"CB3333CC"_qs);
    // The last argument limits the report to a set of truck keys; none of the trucks found is in
    // this one.
    EXPECT_TRUE(computeFuelExpenditureByTruck(documents, december, u"EUR"_qs, trucks, std::nullopt, {u"CB9999ZZ"_qs}).isEmpty());

    // Equal spends by plate, whatever order their lines came in.
    const QList<TruckFuelExpenditure> tied = computeFuelExpenditureByTruck(
        {purchase("invoice:4", {fuelLine(10, 1.1, "Diesel PB 2222 BB"), fuelLine(10, 1.1, "Diesel CB 2222 BB")})}, december,
        u"EUR"_qs, trucks);
    // Both spend 10 x 1.1. PB 2222 BB has the first line and still comes second.
    ASSERT_EQ(tied.size(), 2);
    EXPECT_EQ(tied[0].truckKey, u"CB2222BB"_qs);
    EXPECT_EQ(tied[1].truckKey, u"PB2222BB"_qs);
    // A description without a plate gives an empty set.
    EXPECT_EQ(linePlateKeys(fuelLine(1, 1, "no plate here")), QSet<QString>{});
}

} // namespace
} // namespace quorvane
