// Checking a leg's ends against its stops, the hints and candidate points of the approach search,
// the restrictions that concern a stop, the approach caches, and the search itself over a scripted
// routing call.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RoutingErrors.h"
#include "routing/clients/TruckApproach.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// The two stops lie well over 100 km apart, so an offset of up to 20 km at one of them cannot be
// mistaken for a point near the other.
const LatLng kSofia{42.6977, 23.3219};
const LatLng kPlovdiv{42.1354, 24.7453};

// Makes a one-segment route running exactly from a to b, so a test sets the gap at a stop just by
// choosing the end it passes in. The travel time is a fixed hour, whatever the distance.
RouteResult straight(LatLng a, LatLng b)
{
    RouteResult route;
    route.details.distance = qint64(vincentyDistanceMeters(a, b));
    route.details.travelTime = 3600;
    // GeoJSON puts longitude before latitude. Seventeen significant digits carry a double through
    // text without loss, so an end placed on a stop can be read back as exactly that stop.
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[%1,%2],[%3,%4]]}"_s
            .arg(a.longitude, 0, 'g', 17).arg(a.latitude, 0, 'g', 17).arg(b.longitude, 0, 'g', 17).arg(b.latitude, 0, 'g', 17)}};
    route.provider = u"ptv"_s;
    return route;
}

TEST(TruckApproach, RouteEndsAreCheckedAgainstTheirStops)
{
    struct Case {
        const char* name;
        double gapMetres;
        bool cityLevel;
        bool allowShort;
        std::optional<TruckRouteAccessKind> approach; // none: no approach for the end
        bool fails;
    };
    // The rows bracket each limit from both sides. A normal stop counts as reached at 80 m, gets
    // an approach at 120 m and fails at 3.5 km; short approaches bring the first limit down to
    // between 4 and 6 m. A city-level stop yields a cityEstimate even at a gap of 0, and its reach
    // ends between 14 and 16 km.
    const QList<Case> cases{
        {"80 m from a normal stop", 80, false, false, std::nullopt, false},
        {"120 m from a normal stop", 120, false, false, TruckRouteAccessKind::suggestedApproach, false},
        {"3.5 km from a normal stop", 3500, false, false, std::nullopt, true},
        {"6 m with short approaches", 6, false, true, TruckRouteAccessKind::suggestedApproach, false},
        {"4 m with short approaches", 4, false, true, std::nullopt, false},
        {"at a city-level stop", 0, true, false, TruckRouteAccessKind::cityEstimate, false},
        {"14 km from a city-level stop", 14000, true, false, TruckRouteAccessKind::cityEstimate, false},
        {"16 km from a city-level stop", 16000, true, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gap is put at the destination alone and the origin stays exact, so an approach found
        // here must belong to waypoint 1, the second stop of the leg.
        const LatLng end = vincentyDestination(kPlovdiv, 45, c.gapMetres);
        try {
            const VerifiedLegRoute leg = deriveWaypointApproaches(kPlovdiv, c.cityLevel, straight(kSofia, end), kSofia, false, c.allowShort);
            // Reached when nothing was thrown: a row that should fail is caught here, and a row
            // that should pass but throws is caught in the handler below.
            EXPECT_FALSE(c.fails);
            // Asserted rather than expected, because approaches[0] is read next and must exist.
            ASSERT_EQ(leg.approaches.size(), c.approach ? 1 : 0);
            EXPECT_EQ(leg.route.approaches, leg.approaches);
            if (c.approach) {
                EXPECT_EQ(leg.approaches[0].waypointIndex, 1);
                EXPECT_EQ(leg.approaches[0].kind, *c.approach);
                EXPECT_EQ(leg.approaches[0].requested, kPlovdiv);
                EXPECT_NEAR(leg.approaches[0].approach.latitude, end.latitude, 1e-9);
            }
        } catch (const EndpointAccessException& e) {
            EXPECT_TRUE(c.fails);
            // An end too far away is not a restriction, so the exception reports no violation and
            // names neither stop. Callers can tell it by this from a stop that trucks may not
            // reach.
            EXPECT_FALSE(e.anyViolation());
            EXPECT_FALSE(e.originPoint() || e.destinationPoint());
        }
    }
    // A restriction fails even with both ends exact, as does a route without geometry.
    RouteResult restricted = straight(kSofia, kPlovdiv);
    // The violation has neither a waypoint index nor a position, so nothing ties it to one of the
    // stops.
    restricted.details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s}};
    RouteResult empty = straight(kSofia, kPlovdiv);
    empty.details.segments.clear();
    for (const RouteResult& route : {restricted, empty}) {
        try {
            deriveWaypointApproaches(kPlovdiv, false, route, kSofia, false);
            ADD_FAILURE();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), u"Truck access could not be verified."_s);
        }
    }
}

TEST(TruckApproach, HintsKeepTheNewestThreeWithinReach)
{
    QList<LatLng> hints;
    // The four points lie in different directions, hundreds of metres apart, so none counts as a
    // repeat of another and each takes a place of its own.
    const LatLng a = vincentyDestination(kPlovdiv, 0, 400), b = vincentyDestination(kPlovdiv, 90, 800),
                 c = vincentyDestination(kPlovdiv, 180, 1200), d = vincentyDestination(kPlovdiv, 270, 1600);
    recordApproachHint(hints, a, kPlovdiv, false);
    recordApproachHint(hints, b, kPlovdiv, false);
    recordApproachHint(hints, c, kPlovdiv, false);
    // 4 m from a: replaces it, at the front.
    const LatLng nearA = vincentyDestination(a, 0, 4);
    recordApproachHint(hints, nearA, kPlovdiv, false);
    // After a, b and c the list reads c, b, a. The near repeat takes a out at the back and puts
    // nearA in front, so the length stays three and b keeps its place.
    EXPECT_EQ(hints, (QList<LatLng>{nearA, c, b}));
    recordApproachHint(hints, d, kPlovdiv, false);
    // A fourth distinct point goes in front and the oldest, b, falls off the end.
    EXPECT_EQ(hints, (QList<LatLng>{d, nearA, c}));
    recordApproachHint(hints, vincentyDestination(kPlovdiv, 0, 20000), kPlovdiv, false);
    recordApproachHint(hints, kPlovdiv, kPlovdiv, false); // the stop itself, once there are hints
    recordApproachHint(hints, std::nullopt, kPlovdiv, false);
    EXPECT_EQ(hints, (QList<LatLng>{d, nearA, c}));
    // A city-level stop reaches 15 km: 14 km counts, 16 km does not.
    QList<LatLng> city;
    // The flag marks the stop as city-level. Without it, 14 km would have to be compared with the
    // much shorter reach of an exact stop.
    recordApproachHint(city, vincentyDestination(kPlovdiv, 0, 14000), kPlovdiv, true);
    recordApproachHint(city, vincentyDestination(kPlovdiv, 0, 16000), kPlovdiv, true);
    EXPECT_EQ(city.size(), 1);
}

TEST(TruckApproach, CandidatesWithoutHintsMoveOneEndOrBoth)
{
    ApproachSearchState state;
    state.origin = kSofia;
    state.destination = kPlovdiv;
    const QList<ApproachCandidate> pairs = truckApproachCandidates(state);
    // The loops below index up to pairs[15], so a shorter list has to end the test here.
    ASSERT_EQ(pairs.size(), 16);
    const double radii[] = {250, 1000, 2500, 2900};
    for (int j = 0; j < 4; ++j) {
        for (int l = 0; l < 4; ++l) {
            // The trace number holds both indexes: 23 means j = 2 and l = 3.
            SCOPED_TRACE(j * 10 + l);
            const ApproachCandidate& pair = pairs[j * 4 + l];
            EXPECT_FALSE(pair.hinted);
            // The remainder tells which end moves: 0 the origin, 1 the destination, 2 both. For j
            // = 0, l = 1 it is 1, so the destination lies 1000 m out and the origin stays put; for
            // j = 1, l = 1 it is 2, and both ends lie 1000 m out.
            const int m = (j + l) % 3;
            const double fromOffset = vincentyDistanceMeters(kSofia, pair.from), toOffset = vincentyDistanceMeters(kPlovdiv, pair.to);
            EXPECT_NEAR(fromOffset, m == 1 ? 0 : radii[l], 0.01);
            EXPECT_NEAR(toOffset, m == 0 ? 0 : radii[l], 0.01);
        }
    }
    // The key rounds to six decimals, about 0.1 m of latitude, so 42.123456789 becomes 42.123457.
    // Pairs that differ by less than the rounding share a key and count as one candidate pair.
    EXPECT_EQ(approachCandidateKey({42.1, 23.5}, {42.123456789, 23.0}), u"42.100000,23.500000:42.123457,23.000000"_s);

    // A hint at the destination: the hinted pair first, then the destination moved around it.
    state.destinationHints = {vincentyDestination(kPlovdiv, 0, 500)};
    const QList<ApproachCandidate> hinted = truckApproachCandidates(state);
    ASSERT_FALSE(hinted.isEmpty());
    EXPECT_TRUE(hinted[0].hinted);
    EXPECT_EQ(hinted[0].to, state.destinationHints[0]);
    // The origin has no hint, so once the destination has one the search varies the destination
    // alone.
    for (const ApproachCandidate& pair : hinted)
        EXPECT_EQ(pair.from, kSofia);
}

TEST(TruckApproach, RestrictionsConcernAStopOnlyAtItsEnds)
{
    const QList<LatLng> waypoints{kSofia, {42.4, 24.0}, kPlovdiv};
    RouteResult clean = straight(kSofia, kPlovdiv);
    RouteResult atStart = clean;
    atStart.details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s, .waypointIndex = 0}};
    RouteResult middle = clean;
    middle.details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s, .waypointIndex = 1}};
    const LatLng nearEnd = vincentyDestination(kPlovdiv, 0, 1500);
    RouteResult nearTheEnd = clean;
    // No waypoint index here: the stop has to be found from the position, 1.5 km from the
    // destination.
    nearTheEnd.details.violations = {RouteViolation{.type = u"LOW_EMISSION_ZONE"_s, .message = u"x"_s, .position = nearEnd}};
    RouteResult otherCode = clean;
    // Same place as the case before but another type, so a difference in the result can come from
    // the type alone.
    otherCode.details.violations = {RouteViolation{.type = u"TOLL"_s, .message = u"x"_s, .position = nearEnd}};

    // One alternative without a violation is enough: the leg can be driven, so no stop is blamed.
    EXPECT_FALSE(endpointAccessFromViolations({clean, atStart}, waypoints));
    const auto start = endpointAccessFromViolations({atStart}, waypoints);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->anyViolation());
    // A violation given by waypoint index names the stop itself, while one given by position,
    // further down, names that position.
    EXPECT_EQ(start->originPoint(), kSofia);
    EXPECT_FALSE(start->destinationPoint());
    const auto inside = endpointAccessFromViolations({middle}, waypoints);
    ASSERT_TRUE(inside);
    // A restriction at the middle waypoint still gives a result, but one that concerns neither
    // end, so the caller has to look at anyViolation() and not just at whether there is a value.
    EXPECT_FALSE(inside->anyViolation());
    const auto end = endpointAccessFromViolations({nearTheEnd}, waypoints);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->anyViolation());
    EXPECT_EQ(end->destinationPoint(), nearEnd);
    EXPECT_FALSE(endpointAccessFromViolations({otherCode}, waypoints)->anyViolation());
}

TEST(TruckApproach, FailuresNameARestrictionOnlyAtAStopAtEitherEnd)
{
    const LatLng middle{42.4, 24.0};
    const LatLng hint = vincentyDestination(kPlovdiv, 0, 1500);
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool restriction;
        std::optional<LatLng> origin;
        std::optional<LatLng> destination;
        bool anyViolation;
    };
    // Three waypoints are assumed, so index 0 is the origin, 2 the destination and 1 neither. The
    // order of the indexes does not matter, as {2, 0} shows, and an exception that already names a
    // point passes through with that point.
    const Case cases[] = {
        {"the first waypoint unplaced", std::make_exception_ptr(PtvWaypointMatchException({0})), true, kSofia, std::nullopt, true},
        {"the last waypoint unplaced", std::make_exception_ptr(PtvWaypointMatchException({2})), true, std::nullopt, kPlovdiv, true},
        {"both ends unplaced", std::make_exception_ptr(PtvWaypointMatchException({2, 0})), true, kSofia, kPlovdiv, true},
        {"only the middle waypoint unplaced", std::make_exception_ptr(PtvWaypointMatchException({1})), false, {}, {}, false},
        {"a restriction already named", std::make_exception_ptr(EndpointAccessException(std::nullopt, hint, true)), true, std::nullopt,
            hint, true},
        {"another failure", std::make_exception_ptr(StateError(u"PTV API request failed"_s)), false, {}, {}, false},
        {"no failure", std::exception_ptr(), false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EndpointAccessException> byList = endpointAccessFromError(c.error, {kSofia, middle, kPlovdiv});
        // This overload gets the ends without the list, so it needs the count of 3 to know that
        // index 2 is the last stop. Both overloads must agree on each row.
        const std::optional<EndpointAccessException> byEnds = endpointAccessFromError(c.error, kSofia, kPlovdiv, 3);
        for (const std::optional<EndpointAccessException>& access : {byList, byEnds}) {
            ASSERT_EQ(access.has_value(), c.restriction);
            if (!access)
                continue;
            EXPECT_EQ(access->originPoint(), c.origin);
            EXPECT_EQ(access->destinationPoint(), c.destination);
            EXPECT_EQ(access->anyViolation(), c.anyViolation);
        }
    }
    // A leg of two stops: the second waypoint is its last.
    const std::optional<EndpointAccessException> leg
        = endpointAccessFromError(std::make_exception_ptr(PtvWaypointMatchException({1})), kSofia, kPlovdiv);
    // No count is passed here and index 1 is still taken as the last, so the count stands at two
    // stops unless given.
    ASSERT_TRUE(leg);
    EXPECT_FALSE(leg->originPoint());
    EXPECT_EQ(leg->destinationPoint(), kPlovdiv);
    EXPECT_FALSE(endpointAccessFromError(std::make_exception_ptr(PtvWaypointMatchException({0})), QList<LatLng>{}))
        << "no waypoints: no stop to name";
}

TEST(TruckApproach, CachesForgetStopsReachedDirectlyAndOldOrSurplusEntries)
{
    testing::ManualClock clock;
    TruckApproachCaches caches;
    const LatLng moved = vincentyDestination(kPlovdiv, 0, 300);
    caches.storeEndpoint(u"p"_s, kPlovdiv, moved, clock.now());
    // Same key, now with an end 3 m from the stop. This counts as reached directly, so it removes
    // the 300 m entry stored before instead of leaving it in place.
    caches.storeEndpoint(u"p"_s, kPlovdiv, vincentyDestination(kPlovdiv, 0, 3), clock.now());
    EXPECT_FALSE(caches.takeEndpoint(u"p"_s));
    caches.storeEndpoint(u"p"_s, kPlovdiv, moved, clock.now());
    EXPECT_EQ(caches.takeEndpoint(u"p"_s), moved);
    EXPECT_FALSE(caches.takeEndpoint(u"p"_s)); // taken out by reading

    for (int i = 0; i < 34; ++i)
        caches.storePair(QString::number(i), kSofia, moved, clock.now());
    // Of the 34 pairs stored, the cap of 32 drops the two stored first, "0" and "1".
    EXPECT_EQ(caches.pairCount(), 32);
    EXPECT_FALSE(caches.takePair(u"0"_s));
    EXPECT_TRUE(caches.takePair(u"33"_s));
    // Taking "33" left 31 pairs. They are now 301 seconds old and must go, while the pair stored
    // after the advance stays, which gives the count of 1.
    clock.advance(std::chrono::seconds(301));
    caches.storePair(u"new"_s, kSofia, moved, clock.now());
    caches.prune(clock.now());
    EXPECT_EQ(caches.pairCount(), 1);
}

// A routing call that refuses every end point within `blockedMetres` of Plovdiv, and records
// how many calls run at once.
struct ScriptedRouting {
    double blockedMetres = 0;
    std::optional<QString> failure;
    int calls = 0;
    QList<std::pair<LatLng, LatLng>> asked;

    // The returned callable holds a pointer to this object, so the object must outlive the
    // calculation that uses it.
    TruckRouteCalculation::RouteCall call()
    {
        return [this](LatLng a, LatLng b) -> QCoro::Task<RouteResult> {
            ++calls;
            asked.append({a, b});
            // Thrown inside the coroutine, so the error reaches the caller when the task is
            // awaited. The call has been counted by then.
            if (failure)
                throw StateError(*failure);
            RouteResult route = straight(a, b);
            // The route is returned with a violation rather than refused by an exception. Its
            // position is the end point b, which is what lets the search tie it to the
            // destination.
            if (vincentyDistanceMeters(b, kPlovdiv) <= blockedMetres)
                route.details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s, .position = b}};
            co_return route;
        };
    }
};

TEST(TruckApproach, TheSearchFindsTheNearestReachableApproach)
{
    testing::ManualClock clock;
    TruckApproachCaches caches;
    ScriptedRouting routing;
    // Blocks the stop itself and the 250 m ring, so the first ring that can work is the one at
    // 1000 m. The bounds checked on the offset below follow from this.
    routing.blockedMetres = 600;
    QList<int> attempts;
    TruckRouteCalculation calculation(routing.call(), caches, clock);
    // The callback that returns true tells the search its inputs still hold. The last callback
    // receives the number of each attempt and the limit of 12.
    const VerifiedLegRoute leg = runTask(calculation.calculateLeg(kPlovdiv, false, [] { return true; }, kSofia, false,
        TruckVehicleProfile::standard(), [&](int attempt, int of) {
            EXPECT_EQ(of, 12);
            attempts.append(attempt);
        }));
    ASSERT_EQ(leg.approaches.size(), 1);
    const double offset = vincentyDistanceMeters(kPlovdiv, leg.approaches[0].approach);
    EXPECT_GT(offset, 600);
    EXPECT_LE(offset, 1000.01);
    EXPECT_FALSE(attempts.isEmpty());
    EXPECT_LE(attempts.size(), 12);

    // The same leg again: the approach that worked is tried first, and works.
    const int before = routing.calls;
    // A fresh calculation shares nothing with the first but the caches and the scripted routing,
    // so the single call it needs proves that the working approach came from the caches.
    TruckRouteCalculation again(routing.call(), caches, clock);
    const VerifiedLegRoute second = runTask(again.calculateLeg(kPlovdiv, false, [] { return true; }, kSofia, false,
        TruckVehicleProfile::standard()));
    EXPECT_EQ(routing.calls - before, 1);
    EXPECT_EQ(second.approaches, leg.approaches);
}

TEST(TruckApproach, TheSearchGivesUpAfterTwelveAttemptsNamingTheStop)
{
    testing::ManualClock clock;
    TruckApproachCaches caches;
    ScriptedRouting routing;
    // Wider than the outermost ring of 2900 m, so no candidate gives an unrestricted route and the
    // search has to run to its limit.
    routing.blockedMetres = 5000;
    QList<int> attempts;
    TruckRouteCalculation calculation(routing.call(), caches, clock);
    try {
        runTask(calculation.calculateLeg(kPlovdiv, false, [] { return true; }, kSofia, false, TruckVehicleProfile::standard(),
            [&](int attempt, int) { attempts.append(attempt); }));
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        // The script blocks only the destination, and the exception must not blame the origin even
        // though some attempts moved it.
        EXPECT_FALSE(e.originPoint());
        EXPECT_TRUE(e.destinationPoint());
    }
    EXPECT_EQ(attempts.size(), 12);
    EXPECT_EQ(attempts.last(), 12);
    EXPECT_EQ(routing.calls, 13); // the direct leg and twelve attempts

    // Inputs that changed end the search at its next step; other failures pass unchanged.
    ScriptedRouting failing;
    failing.failure = u"PTV API request failed"_s;
    TruckRouteCalculation stale(failing.call(), caches, clock);
    EXPECT_THROW(runTask(stale.calculateLeg(kPlovdiv, false, [] { return false; }, kSofia, false, TruckVehicleProfile::standard())),
        StateError);
    // Both endings tested here are a StateError, so the count is what shows that the check came
    // before the routing call and that the scripted failure was not the cause.
    EXPECT_EQ(failing.calls, 0);
    TruckRouteCalculation broken(failing.call(), caches, clock);
    try {
        runTask(broken.calculateLeg(kPlovdiv, false, [] { return true; }, kSofia, false, TruckVehicleProfile::standard()));
        ADD_FAILURE();
    } catch (const StateError& e) {
        // The message has to arrive word for word: a failure that is no restriction starts no
        // search for approaches and is not wrapped.
        EXPECT_EQ(e.message(), u"PTV API request failed"_s);
    }
}

} // namespace
} // namespace quorvane
