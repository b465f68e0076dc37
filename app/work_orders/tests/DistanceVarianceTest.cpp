// Planned against driven kilometres: route labels from the stop addresses, a row with and without
// a result, what makes a row comparable, the order of a period's rows, and the truck summaries
// (by id or plate, rows of neither left out, largest absolute variance first).

#include "work_orders/lists/DistanceVariance.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/tests/TripNumbers.h"

#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Builds small work orders and driven-distance results in memory, turns them into variance rows
// and groups those rows by truck. Distances go in as metres and come out as kilometres, and a
// variance is the driven figure minus the planned one. The helpers' defaults describe a completed
// work order with 100 km planned, so a case spells out just what it is about. The last test takes
// the rows built from a plain list as its reference and expects the same rows from the work orders
// split into pages.
TripActivity stop(TripActivityType type, const char* address, const char* at = "2026-12-10T08:00:00Z")
{
    return testing::tripStop(type, address, testing::isoInstant(at));
}

// The number serves as the id too, so a result can be looked up under the same text. A test that
// needs two work orders with one number has to set the id afterwards.
Trip trip(const char* number, QList<TripActivity> stops, const char* plate = "CB 1111 AA", const char* status = "completed",
          std::optional<double> totalMeters = 100000.0)
{
    Trip t;
    t.id = QString::fromLatin1(number);
    t.tripNumber = QString::fromLatin1(number);
    t.activities = std::move(stops);
    t.truckPlateNumber = QString::fromLatin1(plate);
    t.status = QString::fromLatin1(status);
    t.totalDistance = totalMeters;
    // Earlier than the stop times used here, so a row that falls back to the creation time can be
    // told from one dated by its first stop.
    t.createdAt = *Instant::parseIso(u"2026-12-01T08:00:00Z"_qs);
    return t;
}

// The result counts as available whatever distance is passed, zero and negative ones included; a
// test that wants another status overwrites it.
TripActualDistanceResult driven(double meters)
{
    TripActualDistanceResult r;
    r.status = TripActualDistanceStatus::available;
    r.actual_distance_meters = meters;
    r.provider_label = u"Fleet GPS"_qs;
    return r;
}

TEST(DistanceVarianceTest, RouteLabels)
{
    struct Case {
        const char* name;
        QList<TripActivity> stops;
        const char* label;
    };
    // The city is the second-to-last comma part, trimmed: "Main 1, Sofia, Bulgaria" gives Sofia,
    // and "Ruse," splits into "Ruse" and an empty part, which gives Ruse. The two ends differ in
    // how they treat a stop without a city: the start moves on to the next loading stop, while the
    // end stays with the last unloading stop and is dropped. The arrow appears just when both ends
    // have a city, and the dash when neither has.
    const QList<Case> cases{
        {"no stops", {}, "—"},
        {"first loading, last unloading, others ignored",
            {stop(TripActivityType::loading, "Main 1, Sofia, Bulgaria"), stop(TripActivityType::loading, "x, Plovdiv, BG"),
                stop(TripActivityType::midpoint, "y, Ruse, BG"), stop(TripActivityType::unloading, "z, Varna, BG"),
                stop(TripActivityType::unloading, "Hafen 2, Hamburg, DE"), stop(TripActivityType::custom, "c, Burgas, BG")},
            "Sofia → Hamburg"},
        {"an address without commas is the city", {stop(TripActivityType::unloading, "  Varna  ")}, "Varna"},
        {"only loading", {stop(TripActivityType::loading, "a, Sofia, BG"), stop(TripActivityType::unloading, "   ")}, "Sofia"},
        // The comma parts at the edges of an address.
        {"two parts: the first", {stop(TripActivityType::loading, " Ruse , BG")}, "Ruse"},
        {"a trailing comma", {stop(TripActivityType::loading, "Ruse,")}, "Ruse"},
        {"a leading comma: an empty city", {stop(TripActivityType::unloading, ",Varna")}, "—"},
        {"an empty second-to-last part", {stop(TripActivityType::loading, "a,, BG"), stop(TripActivityType::unloading, "b, Varna, BG")},
            "Varna"},
        {"a loading stop without a city leaves the next one's", {stop(TripActivityType::loading, ", BG"),
            stop(TripActivityType::loading, "x, Plovdiv, BG"), stop(TripActivityType::unloading, "y, Varna, BG")}, "Plovdiv → Varna"},
        {"the last unloading stop counts, also without a city", {stop(TripActivityType::loading, "x, Plovdiv, BG"),
            stop(TripActivityType::unloading, "y, Varna, BG"), stop(TripActivityType::unloading, ", BG")}, "Plovdiv"},
    };
    // The expected labels hold a dash and an arrow that Latin-1 lacks, so they must be read as
    // UTF-8 or the comparison would fail.
    for (const Case& c : cases)
        EXPECT_EQ(tripRouteLabel(trip("W", c.stops)), QString::fromUtf8(c.label)) << c.name;
}

// A row is built even when nothing can be compared, so these checks separate what the row shows
// from whether it counts.
TEST(DistanceVarianceTest, RowsWithAndWithoutAResult)
{
    const Trip done = trip("W-1", {stop(TripActivityType::loading, "a, Sofia, BG")});
    // No result at all is shown with the same status as a result that reports missing GPS data.
    // The planned side does not depend on it: 100000 m is still 100 km.
    const TripDistanceVariance none = buildTripDistanceVariance(done, std::nullopt);
    EXPECT_EQ(none.status, TripActualDistanceStatus::missingGpsData);
    EXPECT_FALSE(none.actualKm);
    EXPECT_FALSE(none.varianceKm());
    EXPECT_DOUBLE_EQ(none.plannedKm, 100.0);

    const TripDistanceVariance row = buildTripDistanceVariance(done, driven(112500));
    // Has to hold before the next line dereferences the variance: 112500 m is 112.5 km, less 100
    // km planned leaves 12.5.
    ASSERT_TRUE(row.isComparable());
    EXPECT_DOUBLE_EQ(*row.varianceKm(), 12.5);
    EXPECT_EQ(row.providerLabel, u"Fleet GPS"_qs);
    // The same row with the result taken away again keeps the work order's own figures.
    const TripDistanceVariance cleared = row.withActualDistance(std::nullopt);
    EXPECT_FALSE(cleared.providerLabel);
    EXPECT_EQ(cleared.routeLabel, u"Sofia"_qs);

    // Not completed, no planned distance, another status: shown but not comparable.
    EXPECT_FALSE(buildTripDistanceVariance(trip("W-2", {}, "P", "in_progress"), driven(1000)).isComparable());
    // Without a total distance the planned figure becomes 0 and not an empty value, so it is the
    // comparable check that keeps such a row out of the sums.
    const Trip noPlan = trip("W-3", {}, "P", "completed", std::nullopt);
    const TripDistanceVariance unplanned = buildTripDistanceVariance(noPlan, driven(1000));
    EXPECT_DOUBLE_EQ(unplanned.plannedKm, 0);
    EXPECT_FALSE(unplanned.isComparable());
    EXPECT_EQ(unplanned.firstStopAt, noPlan.createdAt) << "creation time without stops";
    // The distance of 1000 m stays in the result and the status alone changes, which shows that a
    // distance is not enough to make a row comparable.
    TripActualDistanceResult failed = driven(1000);
    failed.status = TripActualDistanceStatus::missingGpsData;
    EXPECT_FALSE(buildTripDistanceVariance(done, failed).isComparable());
    // A plate of blanks counts as no plate, so the label falls back to the dash.
    EXPECT_EQ(buildTripDistanceVariance(trip("W-4", {}, "  "), std::nullopt).truckLabel, u"—"_qs);
}

TEST(DistanceVarianceTest, PeriodRowsAndTruckSummaries)
{
    // W-2 is given before W-1 with the same first stop, so the expected order can come from the
    // number alone and not from the input. Their plates differ in case and separators and still
    // have to land in one truck group.
    const QList<Trip> trips{
        trip("W-2", {stop(TripActivityType::loading, "a, Sofia, BG", "2026-12-10T08:00:00Z")}, "CB 1111 AA"),
        trip("W-1", {stop(TripActivityType::loading, "a, Sofia, BG", "2026-12-10T08:00:00Z")}, "cb-1111-aa"),
        trip("W-3", {stop(TripActivityType::loading, "a, Sofia, BG", "2026-12-12T08:00:00Z")}, "CB 2222 BB"),
        trip("W-4", {stop(TripActivityType::loading, "a, Sofia, BG", "2026-12-11T08:00:00Z")}, ""),
        trip("W-5", {stop(TripActivityType::loading, "a, Sofia, BG", "2026-12-09T08:00:00Z")}, "CB 1111 AA", "active"),
    };
    // W-4 gets no result, and W-5 gets one although it is not completed: the first row lacks a
    // driven distance, the second has one that must not be counted.
    const QHash<QString, TripActualDistanceResult> results{
        {u"W-1"_qs, driven(60000)}, {u"W-2"_qs, driven(80000)}, {u"W-3"_qs, driven(180000)}, {u"W-5"_qs, driven(5000)}};
    const QList<TripDistanceVariance> rows = buildDistanceVarianceRows(trips, results);
    EXPECT_EQ(testing::numbersOf(rows), (QStringList{u"W-3"_qs, u"W-4"_qs, u"W-1"_qs, u"W-2"_qs, u"W-5"_qs})) << "newest first, then by number";

    // The grouping takes the rows in the order they were sorted above. W-1 therefore comes before
    // W-2 in their group, and its spelling of the plate becomes the label.
    const QList<TruckDistanceVarianceSummary> groups = groupDistanceVarianceByTruck(rows);
    // W-4 has neither truck id nor plate; CB 1111 AA: -40 and -20 (W-5 not completed) = -60; CB 2222 BB: +80.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].key.startsWith(u"plate:"_qs)) << groups[0].key.toStdString();
    EXPECT_EQ(groups[0].label, u"CB 2222 BB"_qs);
    EXPECT_DOUBLE_EQ(groups[0].varianceKm, 80);
    EXPECT_EQ(groups[1].label, u"cb-1111-aa"_qs) << "the label of the group's first row";
    // W-5 stays among the group's rows but is left out of the count and the sums: 100 + 100
    // planned, 60 + 80 driven.
    EXPECT_EQ(groups[1].rows.size(), 3);
    EXPECT_EQ(groups[1].comparableCount, 2);
    EXPECT_DOUBLE_EQ(groups[1].comparablePlannedKm, 200);
    EXPECT_DOUBLE_EQ(groups[1].comparableActualKm, 140);
    EXPECT_DOUBLE_EQ(groups[1].varianceKm, -60);

    // -100 comes before +80; a truck id makes its own group.
    QList<TripDistanceVariance> more = rows;
    // This work order has a truck id as well as a plate, and the id decides the group's key.
    Trip withId = trip("W-9", {stop(TripActivityType::loading, "a, Sofia, BG")}, "CB 3333 CC");
    withId.truckId = u"truck-3"_qs;
    // A driven distance of -1 m is refused, while the 0 m given to the next work order is a real
    // figure: 0 - 100 = -100. Had both counted, the group's sum would be near -200.
    more.append(buildTripDistanceVariance(withId, driven(-1)));
    // Copied so that the truck id is shared; the number and id are changed to make it a second
    // work order of the same truck.
    Trip far = withId;
    far.tripNumber = u"W-8"_qs;
    far.id = u"W-8"_qs;
    more.append(buildTripDistanceVariance(far, driven(0)));
    const QList<TruckDistanceVarianceSummary> regrouped = groupDistanceVarianceByTruck(more);
    ASSERT_EQ(regrouped.size(), 3);
    EXPECT_EQ(regrouped[0].key, u"id:truck-3"_qs);
    EXPECT_DOUBLE_EQ(regrouped[0].varianceKm, -100) << "a negative driven distance is not comparable";
    EXPECT_TRUE(groupDistanceVarianceByTruck({}).isEmpty());
}

// The rows of a read's pages, each work order moved into its row, are those of the pages joined,
// however the work orders fall into pages (empty ones among them), in the same order with equal
// first stops and numbers as given; each work order's row position is where its row stands.
TEST(DistanceVarianceTest, RowsOfPagesAreThoseOfTheJoinedList)
{
    // Both stops get the same time, so the row's date does not depend on which of them is read.
    const auto at = [](const char* number, const char* time, const char* plate = "CB 1111 AA") {
        return trip(number, {stop(TripActivityType::loading, "a, Sofia, BG", time), stop(TripActivityType::unloading, "b, Varna, BG", time)},
            plate);
    };
    QList<Trip> trips{at("W-2", "2026-12-10T08:00:00Z"), at("W-1", "2026-12-10T08:00:00Z", "CB 2222 BB"),
        at("W-3", "2026-12-12T08:00:00Z"), at("W-2", "2026-12-10T08:00:00Z", "CB 3333 CC"), at("W-5", "2026-12-09T08:00:00Z")};
    // Two work orders of the same number and first stop: only their ids tell them apart.
    trips[3].id = u"W-2b"_qs;
    // The second result is keyed by the changed id, not by the number W-2 that two work orders
    // share.
    const QHash<QString, TripActualDistanceResult> results{{u"W-1"_qs, driven(60000)}, {u"W-2b"_qs, driven(90000)}};
    const QList<TripDistanceVariance> expected = buildDistanceVarianceRows(trips, results);
    // The sizes of a layout must add up to the five work orders, since the pages are cut from the
    // list one after another.
    const struct {
        const char* name;
        std::vector<qsizetype> pageSizes;
    } layouts[] = {
        {"one page", {5}},
        {"a page each", {1, 1, 1, 1, 1}},
        {"empty pages among them", {0, 2, 0, 3, 0}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Built anew for each layout because the call below takes the pages over and leaves the
        // vector empty.
        std::vector<QList<PeriodWorkOrder>> pages;
        qsizetype from = 0;
        for (const qsizetype size : layout.pageSizes) {
            QList<PeriodWorkOrder> page;
            // A size of 0 yields an empty slice and so an empty page, which still has to be
            // appended to keep its place.
            for (const Trip& trip : trips.mid(from, size))
                page.append(periodWorkOrderOf(trip));
            pages.push_back(page);
            from += size;
        }
        std::vector<qsizetype> rowOfTrip;
        const QList<TripDistanceVariance> rows = buildDistanceVarianceRows(std::move(pages), results, &rowOfTrip);
        EXPECT_TRUE(pages.empty());
        // Stops here on a difference in length, since the loop indexes both lists with one
        // counter.
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Compares the whole work order, id included, so a swap of the two W-2 rows is
            // noticed.
            EXPECT_EQ(rows[i].trip, expected[i].trip) << i;
            EXPECT_EQ(rows[i].plannedKm, expected[i].plannedKm);
            EXPECT_EQ(rows[i].actualKm, expected[i].actualKm);
            EXPECT_EQ(rows[i].status, expected[i].status);
            EXPECT_EQ(rows[i].firstStopAt, expected[i].firstStopAt);
            EXPECT_EQ(rows[i].routeLabel, expected[i].routeLabel);
            EXPECT_EQ(rows[i].truckLabel, expected[i].truckLabel);
            EXPECT_EQ(rows[i].providerLabel, expected[i].providerLabel);
        }
        // One entry for each work order in the order of the joined pages, empty pages adding none.
        // Here the positions are 2, 1, 0, 3, 4: the first work order, W-2, stands in the third
        // row.
        ASSERT_EQ(rowOfTrip.size(), size_t(trips.size()));
        for (qsizetype i = 0; i < trips.size(); ++i)
            EXPECT_EQ(rows[rowOfTrip[size_t(i)]].trip.id, trips[i].id) << i;
    }
    QStringList order;
    for (const TripDistanceVariance& row : expected)
        order.append(row.trip.id);
    // Spelled out so that the reference is itself checked and two equally wrong lists cannot pass.
    // W-2 and W-2b tie on time and number and keep their input order.
    EXPECT_EQ(order, (QStringList{u"W-3"_qs, u"W-1"_qs, u"W-2"_qs, u"W-2b"_qs, u"W-5"_qs}));
}

} // namespace
} // namespace quorvane
