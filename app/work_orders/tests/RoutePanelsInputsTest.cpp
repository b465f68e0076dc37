// What the editor's route panels read of the route draft: the planned-route breakdown (legs
// between routable stops, totals known only when every leg gives them, tolls per country to the
// cent) and the route map's markers and leg lines.

#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/RouteLegTexts.h"
#include "work_orders/api/RouteMapInputs.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the functions that turn a route draft into what the panels show: the breakdown with its
// legs and totals, the map's markers and lines, the gate that decides when the map appears, and
// the leg texts. The helpers below build small drafts that are complete by default, and each test
// then spoils one thing at a time to see which result is withheld. No widget or backend takes
// part; the gate's frame callbacks are collected in a list and run by hand.
ActivityFormRow stop(const char* company, double lat, double lng, std::optional<double> km = std::nullopt,
    std::optional<double> toll = std::nullopt)
{
    ActivityFormRow r;
    r.activity = ActivityType::loading;
    r.address = QString::fromLatin1(company) + u" street 1"_qs;
    r.companyName = QString::fromLatin1(company);
    r.location = LatLng{lat, lng};
    // Set explicitly because a stop still being resolved withholds the totals.
    r.addressResolutionState = ActivityAddressResolutionState::resolved;
    if (km) {
        r.distanceToNext = *km * 1000;
        // 45 s per km, so 400 km gives the 18000 s expected in the first test.
        r.timeToNext = qint64(*km * 45);
    }
    r.tollCostToNext = toll;
    // One country carries the whole toll, so the country shares match the leg's toll unless a test
    // replaces them. A toll of 0 counts as given and also gets its entry.
    if (toll)
        r.tollsByCountry = QMap<QString, double>{{u"BG"_qs, *toll}};
    return r;
}

// Has neither address nor location but counts as resolved, so the breakdown passes over it instead
// of waiting for it.
ActivityFormRow emptyRow()
{
    ActivityFormRow r;
    r.addressResolutionState = ActivityAddressResolutionState::resolved;
    return r;
}

RouteDraftState draftOf(QList<ActivityFormRow> rows)
{
    RouteDraftState d;
    d.rows = std::move(rows);
    return d;
}

TEST(PlannedRouteBreakdown, LegsAndTotals)
{
    // Rows 1 and 3 routable, row 2 empty: one leg from stop 1 to stop 3.
    const PlannedRouteBreakdown skipped = buildPlannedRouteBreakdown(draftOf({stop("Acme", 42.7, 23.3, 400, 12.0), emptyRow(),
        stop("", 43.2, 27.9)}));
    // Stops here on a wrong count, because legs[0] is read next.
    ASSERT_EQ(skipped.legs.size(), 1);
    // Stop numbers are row positions counted from 1, and a skipped row keeps its number: the leg
    // runs from 1 to 3, not from 1 to 2.
    EXPECT_EQ(skipped.legs[0].fromStop, 1);
    EXPECT_EQ(skipped.legs[0].toStop, 3);
    EXPECT_EQ(skipped.legs[0].fromName, u"Acme"_qs);
    // stop("") makes the address " street 1", so the name also shows that the leading blank is
    // trimmed.
    EXPECT_EQ(skipped.legs[0].toName, u"street 1"_qs) << "no company name: the address";
    EXPECT_EQ(skipped.totalDistanceMeters, 400000.0);
    EXPECT_EQ(skipped.totalDrivingSeconds, 18000);
    EXPECT_EQ(skipped.totalTollEuro, 12.0);
    EXPECT_FALSE(skipped.breakdownIncomplete);

    // The distance flag stands for the driving time too, as both are expected to be known or
    // unknown together.
    struct Case {
        const char* name;
        RouteDraftState draft;
        bool distance;
        bool toll;
        bool incomplete;
        int legs;
    };
    // Returns a new list on each call, so a case can alter its rows without touching the others.
    const auto three = [] {
        return QList<ActivityFormRow>{stop("A", 42.7, 23.3, 100, 5.0), stop("B", 42.8, 24.0, 200, 7.0), stop("C", 43.2, 27.9)};
    };
    // A toll error or a pending toll on one leg takes away the toll total but leaves distance and
    // time. Calculating, a failed route or an unresolved stop takes away all three totals, yet the
    // two legs stay listed. One row with a distance gives no total, because there is no leg to
    // carry it.
    Case cases[] = {
        {"no rows", draftOf({}), false, false, true, 0},
        {"one row", draftOf({stop("A", 42.7, 23.3, 100)}), false, false, true, 0},
        {"all routed", draftOf(three()), true, true, false, 2},
        {"calculating", [&] { RouteDraftState d = draftOf(three()); d.isCalculating = true; return d; }(), false, false, true, 2},
        {"failed", [&] { RouteDraftState d = draftOf(three()); d.routeFailed = true; return d; }(), false, false, true, 2},
        {"a stop being resolved", [&] {
             RouteDraftState d = draftOf(three());
             d.rows[1].addressResolutionState = ActivityAddressResolutionState::resolving;
             return d;
         }(), false, false, true, 2},
        {"a toll error", [&] {
             RouteDraftState d = draftOf(three());
             d.rows[0].tollErrorToNext = u"timeout"_qs;
             return d;
         }(), true, false, true, 2},
        {"a toll still pending", [&] { RouteDraftState d = draftOf(three()); d.pendingTollLegs = {1}; return d; }(), true, false, true, 2},
    };
    for (const Case& c : cases) {
        const PlannedRouteBreakdown b = buildPlannedRouteBreakdown(c.draft);
        EXPECT_EQ(b.totalDistanceMeters.has_value(), c.distance) << c.name;
        EXPECT_EQ(b.totalDrivingSeconds.has_value(), c.distance) << c.name;
        EXPECT_EQ(b.totalTollEuro.has_value(), c.toll) << c.name;
        EXPECT_EQ(b.breakdownIncomplete, c.incomplete) << c.name;
        EXPECT_EQ(b.legs.size(), c.legs) << c.name;
        if (!c.distance && c.legs > 0) {
            EXPECT_EQ(b.accessWarningCount, 0) << c.name;
        }
    }
}

TEST(PlannedRouteBreakdown, CountryTollsToTheCentAndAccessWarnings)
{
    QList<ActivityFormRow> rows{stop("A", 42.7, 23.3, 100, 12.34), stop("B", 48.2, 16.4, 300, 3.0), stop("C", 48.1, 11.6)};
    // The named countries give 10.00 + 2.33 = 12.33 against the leg's toll of 12.34, and the blank
    // code is not counted. That one cent is enough to mark the breakdown incomplete.
    rows[0].tollsByCountry = QMap<QString, double>{{u"de"_qs, 10.00}, {u" "_qs, 1.0}, {u"AT"_qs, 2.33}};
    rows[1].tollsByCountry = QMap<QString, double>{{u"DE"_qs, 3.0}};
    rows[0].routeViolationsToNext = QList<Json>{Json::object({{"code", "weight"}}), Json::object({{"code", "height"}})};
    rows[1].routeViolationsToNext = QList<Json>{Json::object({{"code", "hazmat"}})};
    const PlannedRouteBreakdown b = buildPlannedRouteBreakdown(draftOf(rows));
    EXPECT_TRUE(b.breakdownIncomplete) << "1233 cents against 1234";
    // The keys come out in QMap's sorted order, in upper case and without the blank code.
    EXPECT_EQ(b.countryTotals.keys(), (QList<QString>{u"AT"_qs, u"DE"_qs}));
    EXPECT_DOUBLE_EQ(b.countryTotals.value(u"DE"_qs), 13.0) << "de and DE add into one";
    EXPECT_DOUBLE_EQ(b.countryTotals.value(u"AT"_qs), 2.33);
    // Violations are counted one by one over the legs: 2 + 1.
    EXPECT_EQ(b.accessWarningCount, 3);
    // The total comes from the legs' own tolls, 12.34 + 3.0, and not from the country shares,
    // which reach 15.33.
    EXPECT_DOUBLE_EQ(*b.totalTollEuro, 15.34);

    QList<ActivityFormRow> free{stop("A", 42.7, 23.3, 100, 0.0), stop("B", 42.8, 24.0)};
    // Removes the zero entry that stop() added. A toll of 0 with no countries is a known, complete
    // result, unlike a missing toll.
    free[0].tollsByCountry = QMap<QString, double>{};
    const PlannedRouteBreakdown none = buildPlannedRouteBreakdown(draftOf(free));
    EXPECT_EQ(none.totalTollEuro, 0.0);
    EXPECT_FALSE(none.breakdownIncomplete);
    EXPECT_TRUE(none.countryTotals.isEmpty());
}

TEST(RouteMapInputs, MarkersAndLegLines)
{
    // Latitude 91 lies beyond the pole, so this row has a location but no place on the map.
    ActivityFormRow offMap = stop("X", 91, 23.3);
    ActivityFormRow noLongitude = stop("Y", 42.0, 0);
    noLongitude.location.reset();
    ActivityFormRow resolving = stop("Z", 42.1, 23.1);
    resolving.addressResolutionState = ActivityAddressResolutionState::resolving;
    RouteDraftState draft = draftOf({stop("A", 42.7, 23.3), offMap, noLongitude, resolving, stop("B", 43.2, 27.9)});
    // A single stored marker is not enough to be used; from two on the stored markers win over the
    // rows, as the next check shows.
    draft.stopMarkers = {RouteStopMarker{LatLng{1, 1}, true}};
    const QList<RouteStopMarker> fromRows = routeMapStopMarkers(draft);
    EXPECT_EQ(fromRows, (QList<RouteStopMarker>{{LatLng{42.7, 23.3}, false}, {LatLng{43.2, 27.9}, false}}))
        << "one stored marker: the placed rows instead";
    draft.stopMarkers.append(RouteStopMarker{LatLng{2, 2}, false});
    EXPECT_EQ(routeMapStopMarkers(draft), draft.stopMarkers) << "two stored markers, highlight kept";

    // Rows whose legs have one point each give no line: the draft's own lines are drawn.
    draft.rows[0].routePointsToNext = QList<QList<double>>{{42.7, 23.3}};
    draft.legPolylines = {{LatLng{42.7, 23.3}, LatLng{43.2, 27.9}}};
    EXPECT_EQ(routeMapLegPolylines(draft), draft.legPolylines);
    // Now one row has enough points for a line, and the lines from the rows replace the stored
    // ones altogether. Row 0 with its single point still adds nothing.
    draft.rows[4].routePointsToNext = QList<QList<double>>{{43.2, 27.9}, {43.3, 28.0}, {43.4, 28.1}};
    EXPECT_EQ(routeMapLegPolylines(draft),
        (QList<QList<LatLng>>{{LatLng{43.2, 27.9}, LatLng{43.3, 28.0}, LatLng{43.4, 28.1}}}));

    // The gate: shown once there is something to draw and nothing left to resolve, then for good.
    QList<std::function<void()>> frame;
    // The first callback stores the work the gate wants done on the next frame, so the test
    // chooses when that frame comes.
    RouteMapGate gate([&](std::function<void()> f) { frame.append(std::move(f)); }, [] { return true; });
    gate.update(routeMapDataOf(draft));
    EXPECT_TRUE(frame.isEmpty()) << "stops still to be placed";
    // Drops the off-map, unplaced and resolving rows, leaving the two placed stops.
    draft.rows = {draft.rows[0], draft.rows[4]};
    gate.update(routeMapDataOf(draft));
    // A second update before the frame has run must not disturb the pending showing.
    gate.update(routeMapDataOf(draft));
    for (const auto& run : frame)
        run();
    EXPECT_TRUE(gate.mapShown());
    // An empty draft does not hide the map again once it has been shown.
    gate.update(routeMapDataOf(draftOf({})));
    EXPECT_TRUE(gate.mapShown());
}

// The legs' value texts in both languages, and a stored restriction without a message of its own.
TEST(RouteLegTexts, DistancesDurationsAndWarnings)
{
    struct Duration {
        std::optional<qint64> seconds;
        const char* english;
        const char* bulgarian;
    };
    // Durations are cut down to whole minutes, so 3599 s is 59 min and not 1 h. Zero is a real
    // value with its own text; a missing one gives a dash.
    const Duration durations[] = {
        {std::nullopt, "—", "—"},
        {0, "0 min", "0 мин"},
        {59, "less than 1 min", "под 1 мин"},
        {60, "1 min", "1 мин"},
        {3599, "59 min", "59 мин"},
        {3600, "1 h", "1 ч"},
        {5400, "1 h 30 min", "1 ч 30 мин"},
    };
    for (const Duration& d : durations) {
        EXPECT_EQ(formatLegDuration(d.seconds, Language::english), QString::fromUtf8(d.english));
        EXPECT_EQ(formatLegDuration(d.seconds, Language::bulgarian), QString::fromUtf8(d.bulgarian));
    }
    EXPECT_EQ(formatLegDistance(12345, Language::english), u"12.3 km"_qs);
    // 1234.567 km is rounded to one decimal and grouped by thousands.
    EXPECT_EQ(formatLegDistance(1234567, Language::english), u"1,234.6 km"_qs);
    EXPECT_EQ(formatLegDistance(12345, Language::bulgarian), u"12,3 км"_qs);
    EXPECT_EQ(formatLegDistance(std::nullopt, Language::english), u"—"_qs);
    // The estimate's format keeps up to three decimals below 1 km, so 999 m does not turn into 1
    // km.
    EXPECT_EQ(formatEstimateDistance(850, Language::english), u"0.85 km"_qs);
    EXPECT_EQ(formatEstimateDistance(999, Language::english), u"0.999 km"_qs);
    EXPECT_EQ(formatEstimateDistance(1000, Language::english), u"1 km"_qs);
    EXPECT_EQ(formatEstimateDistance(12345, Language::english), u"12.3 km"_qs);

    // Four entries give three warnings in the same order, as the plain string is left out. An
    // empty message falls back to the text for its type, and an unknown type without a message
    // gets the general text.
    const QList<LegAccessWarning> warnings = legAccessWarnings({
        Json::object({{"type", "WAYPOINT_VIOLATED"}, {"message", ""}, {"waypointIndex", 0}}),
        Json::object({{"type", "LOW_EMISSION_ZONE"}, {"message", "Sofia low emission zone"}}),
        Json::object({{"type", "SOMETHING_NEW"}}),
        Json("not a warning"),
    });
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0].displayMessage(), u"Waypoint is not accessible by this vehicle"_qs);
    // Index 0 is a real waypoint and must stay distinct from no index, which the last warning has.
    EXPECT_EQ(warnings[0].waypointIndex, 0);
    EXPECT_EQ(warnings[1].displayMessage(), u"Sofia low emission zone"_qs);
    EXPECT_EQ(warnings[2].displayMessage(), u"Route constraint violation"_qs);
    EXPECT_FALSE(warnings[2].waypointIndex);
}

} // namespace
} // namespace quorvane
