// The transport hub's period rules: the look-back start, the exclusive end of a range of whole
// days, which work orders a period holds, the merge by id, and revenue per truck in the reporting
// currency with its matching by truck id and plate.

#include "core/util/CurrencyConversion.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/lists/TransportPeriodRules.h"
#include "work_orders/tests/TripNumbers.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// One day in microseconds, the unit addMicros takes. The LL suffix makes the product 64-bit, since
// 86,400,000,000 does not fit in 32 bits.
constexpr std::int64_t kPeriodDay = 86400LL * 1000000;

// Builds the instant in UTC, so midnight here is midnight UTC whatever time zone the test machine
// runs in. Leaving out the time gives 00:00, which the period rules treat as a whole-day bound.
Instant periodUtc(int y, int m, int d, int h = 0, int min = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC));
}

// The id and the trip number get the same text, so results can be checked by either. Without a
// loading time the trip has no activities at all and only its creation date of 1 January 2025
// places it in time, which is outside the March periods used below unless a test overrides it.
Trip periodTrip(const char* number, std::optional<Instant> loading, const char* status = "active")
{
    Trip t;
    t.id = QString::fromLatin1(number);
    t.tripNumber = QString::fromLatin1(number);
    t.status = QString::fromLatin1(status);
    t.createdAt = periodUtc(2025, 1, 1);
    if (loading)
        t.activities = {testing::tripStop(TripActivityType::loading, {}, *loading)};
    return t;
}

TEST(TransportPeriodRulesTest, LookBackAndExclusiveEnd)
{
    struct LookBack {
        DateTimeRange range;
        Instant expected;
    };
    // The look-back is the length of the range counted with both end days, but at least 90 days.
    // March gives 30 + 1 = 31, so 90 applies and the start is 1 December 2024. January to June
    // gives 181, so the start is 4 July 2024. A range of zero length also falls back to 90.
    const std::vector<LookBack> lookBacks = {
        {{periodUtc(2025, 3, 1), periodUtc(2025, 3, 31)}, periodUtc(2025, 3, 1).addMicros(-90 * kPeriodDay)},          // 31 days: 90
        {{periodUtc(2025, 1, 1), periodUtc(2025, 6, 30)}, periodUtc(2025, 1, 1).addMicros(-181 * kPeriodDay)},         // 180 days + 1
        {{periodUtc(2025, 3, 10, 12), periodUtc(2025, 3, 10, 12)}, periodUtc(2025, 3, 10, 12).addMicros(-90 * kPeriodDay)},
    };
    for (const auto& c : lookBacks)
        EXPECT_EQ(periodLookBackStart(c.range), c.expected);

    struct End {
        const char* name;
        DateTimeRange range;
        Instant expected;
    };
    // The end moves on by a day only when both bounds are at midnight. A time on either one makes
    // the range exact, so with a start at 08:00 the end stays at 31 March 00:00. For a single day
    // the shift is what keeps the range from being empty.
    const std::vector<End> ends = {
        {"whole days", {periodUtc(2025, 3, 1), periodUtc(2025, 3, 31)}, periodUtc(2025, 4, 1)},
        {"end with a time", {periodUtc(2025, 3, 1), periodUtc(2025, 3, 31, 18)}, periodUtc(2025, 3, 31, 18)},
        {"start with a time", {periodUtc(2025, 3, 1, 8), periodUtc(2025, 3, 31)}, periodUtc(2025, 3, 31)},
        {"one day", {periodUtc(2025, 3, 5), periodUtc(2025, 3, 5)}, periodUtc(2025, 3, 6)},
    };
    for (const auto& c : ends)
        EXPECT_EQ(exclusiveRangeEnd(c.range), c.expected) << c.name;
}

TEST(TransportPeriodRulesTest, PeriodHoldsWorkOrdersByFirstStopAndMergeKeepsFirstPlaces)
{
    const DateTimeRange march{periodUtc(2025, 3, 1), periodUtc(2025, 3, 31)};
    Trip noStops = periodTrip("NO-STOPS", std::nullopt);
    // With no stops the creation date decides, so it is moved into March; the default of 1 January
    // would leave this trip out.
    noStops.createdAt = periodUtc(2025, 3, 15);
    // The trips sit on both edges of the period. LAST is later than the range's stated end but
    // before the exclusive end of 1 April 00:00, so it is held, while APRIL falls exactly on that
    // end and is not.
    const QList<Trip> all = {periodTrip("FIRST", periodUtc(2025, 3, 1)), periodTrip("LAST", periodUtc(2025, 3, 31, 23, 59)),
                             periodTrip("APRIL", periodUtc(2025, 4, 1)), periodTrip("FEB", periodUtc(2025, 2, 28, 23, 59)),
                             noStops};
    EXPECT_EQ(testing::numbersOf(takeWorkOrdersInRange(all, march)), (QStringList{u"FIRST"_qs, u"LAST"_qs, u"NO-STOPS"_qs}));
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].tripNumber, u"FIRST"_qs) << "a list still shared is left as it was";

    Trip newer = periodTrip("B", std::nullopt);
    newer.truckPlateNumber = u"NEW"_qs;
    // The first list is the primary one. The result follows the secondary's order, A then B, and
    // primary entries with a new id, here C, come after it.
    const QList<Trip> merged = mergeWorkOrdersById({newer, periodTrip("C", std::nullopt)},
                                                   {periodTrip("A", std::nullopt), periodTrip("B", std::nullopt)});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].id, u"A"_qs);
    EXPECT_EQ(merged[1].id, u"B"_qs);
    EXPECT_EQ(merged[1].truckPlateNumber, u"NEW"_qs) << "the primary entry wins in the secondary's place";
    EXPECT_EQ(merged[2].id, u"C"_qs);
    EXPECT_EQ(tripWithTruckPlate(newer, {{u"B"_qs, u"CB1"_qs}}).truckPlateNumber, u"CB1"_qs);
    // A plate is replaced only when the map has an entry for the trip; otherwise the trip keeps
    // its own.
    EXPECT_EQ(tripWithTruckPlate(newer, {{u"X"_qs, u"CB1"_qs}}).truckPlateNumber, u"NEW"_qs);
}

TEST(TransportPeriodRulesTest, RevenueOfAWorkOrderInTheReportingCurrency)
{
    struct Case {
        const char* name;
        std::optional<double> clientPrice;
        std::optional<PricingConfiguration> pricing;
        double expectedEuros;
    };
    // Designated initialisers must follow the order in which the fields are declared, so keep that
    // order when adding one.
    PricingConfiguration byKm{.pricingType = PricingType::kilometerBased, .totalKilometers = 100, .pricePerKilometer = 2,
                              .currency = u"EUR"_qs};
    PricingConfiguration rated{.pricingType = PricingType::rateBased, .ratePrice = 300, .currency = u"EUR"_qs};
    PricingConfiguration forwarded{.ratePrice = 300, .currency = u"EUR"_qs, .isForwarder = true, .supplierPrice = 250};
    PricingConfiguration clientInBlock{.ratePrice = 300, .currency = u" "_qs, .clientPrice = 410};
    PricingConfiguration inLeva{.ratePrice = 195.583, .currency = u"BGN"_qs};
    // Each case sets a price against a lower-ranked one where both exist: 500 beats the rate of
    // 300, 410 in the block beats 300, and the supplier's 250 beats 300 for a forwarded order.
    // Kilometres give 100 * 2 = 200, and 195.583 leva at 1.95583 to the euro give 100.
    const std::vector<Case> cases = {
        {"own client price first", 500.0, rated, 500},
        {"own client price of 0 is not set", 0.0, rated, 300},
        {"pricing block's client price, blank currency as euros", std::nullopt, clientInBlock, 410},
        {"kilometres", std::nullopt, byKm, 200},
        {"forwarded: supplier price", std::nullopt, forwarded, 250},
        {"converted from leva", std::nullopt, inLeva, 100},
        {"nothing priced", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        Trip t = periodTrip("R", std::nullopt);
        t.clientPrice = c.clientPrice;
        t.pricingConfiguration = c.pricing;
        EXPECT_NEAR(reportingRevenueOfTrip(t, u"EUR"_qs), c.expectedEuros, 1e-9) << c.name;
    }
    Trip euros = periodTrip("E", std::nullopt);
    euros.pricingConfiguration = rated;
    // The other direction, from euros to leva. The expected value comes from convertCurrency, so
    // this checks that the revenue goes through the same conversion.
    EXPECT_NEAR(reportingRevenueOfTrip(euros, u"BGN"_qs), convertCurrency(u"EUR", u"BGN", 300), 1e-9);
}

TEST(TransportPeriodRulesTest, RevenuePerTruckMatchesByIdThenPlateAndSortsByRevenue)
{
    Truck first;
    first.id = u"t1"_qs;
    first.plateNumber = u"CB 1111 AA"_qs;
    Truck second;
    second.id = u"t2"_qs;
    second.plateNumber = u"PB2222BB"_qs;
    Truck trailer;
    trailer.id = u"t3"_qs;
    trailer.plateNumber = u"TR3333"_qs;
    trailer.vehicleType = u"Trailer"_qs;
    const auto priced = [](const char* number, Instant loading, double price) {
        Trip t = periodTrip(number, loading);
        t.pricingConfiguration = PricingConfiguration{.ratePrice = price, .currency = u"EUR"_qs};
        return t;
    };
    Trip byId = priced("ID", periodUtc(2025, 3, 5), 100);
    // The spaces around the id must not prevent the match with t1.
    byId.truckId = u" t1 "_qs;
    Trip byPlate = priced("PLATE", periodUtc(2025, 3, 6), 700);
    // No truck id is set, so only the plate can match. It differs from the stored one in its
    // spaces as well as its letters, and both differences have to be ignored.
    byPlate.truckPlateNumber = u"СВ1111АА"_qs; // Cyrillic look-alikes
    Trip second1 = priced("S1", periodUtc(2025, 3, 7), 400);
    second1.truckId = u"t2"_qs;
    Trip second2 = priced("S2", periodUtc(2025, 3, 31, 23), 400);
    second2.truckId = u"t2"_qs;
    // The trips that must not count carry 9999, so a single one let through would visibly change a
    // total or add a row.
    Trip cancelled = priced("X", periodUtc(2025, 3, 8), 9999);
    cancelled.truckId = u"t1"_qs;
    cancelled.status = u"cancelled"_qs;
    Trip outside = priced("O", periodUtc(2025, 4, 1), 9999);
    outside.truckId = u"t1"_qs;
    Trip onTrailer = priced("T", periodUtc(2025, 3, 9), 9999);
    onTrailer.truckId = u"t3"_qs;
    // This trip has no price, so counting it would leave the revenue at 800 and show only as a
    // third trip for t1.
    Trip noLoading = periodTrip("N", std::nullopt);
    noLoading.truckId = u"t1"_qs;

    const auto rows = summarizeTruckRevenue({periodUtc(2025, 3, 1), periodUtc(2025, 3, 31)}, u"EUR"_qs,
                                            {byId, byPlate, second1, second2, cancelled, outside, onTrailer, noLoading},
                                            {first, second, trailer});
    // The trailer gets no row although a trip in the period names it. Stopping here on a wrong
    // size also keeps the indexing below in range.
    ASSERT_EQ(rows.size(), 2);
    // 100 matched by id plus 700 matched by plate. The other truck's 400 + 400 is chosen to tie
    // with it, and the label is the plate as stored, spaces included.
    EXPECT_EQ(rows[0], (TruckPeriodRevenue{u"CB 1111 AA"_qs, 2, 800}));
    EXPECT_EQ(rows[1], (TruckPeriodRevenue{u"PB2222BB"_qs, 2, 800})) << "equal revenue: by label";
}

} // namespace
} // namespace quorvane
