// Where the truck route does not reach a stop itself, read from the editor's rows: same-place
// notices, the approach items with their rounded-up distances, the records shown once, and the
// pairs that say nothing while a stop awaits its address.

#include "core/util/GeoMath.h"
#include "routing/planning/TruckAccess.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each row is resolved and has a leg of non-zero length, so a test overrides only the fields its
// case is about. The identity and address are built from the id, which lets a check such as
// identity-b show which row an item came from.
ActivityFormRow accessStop(const char* id, LatLng at)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(id);
    row.identity = u"identity-"_s + QString::fromLatin1(id);
    row.activity = ActivityType::unloading;
    row.address = u"Address "_s + QString::fromLatin1(id);
    row.location = at;
    row.addressResolutionState = ActivityAddressResolutionState::resolved;
    row.distanceToNext = 12'000;
    row.timeToNext = 900;
    return row;
}

// The waypoint index counts within one leg: 0 is the row that holds the record, 1 is the row after
// it. Both points are written latitude first, the reverse of the GeoJSON order that route geometry
// uses.
Json approach(int waypoint, const char* kind, LatLng requested, LatLng point)
{
    return Json{{"waypoint_index", waypoint}, {"kind", kind}, {"requested", Json::array({requested.latitude, requested.longitude})},
        {"approach", Json::array({point.latitude, point.longitude})}};
}

// The point `metres` north of `from`.
LatLng north(LatLng from, double metres)
{
    // Bisection on the latitude offset. The upper bound of 0.1 degrees is roughly 11 km, so a
    // larger distance would silently give that bound instead. Sixty halvings shrink the bracket to
    // the limit of a double.
    double low = 0;
    double high = 0.1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (vincentyDistanceMeters(from, {from.latitude + mid, from.longitude}) < metres ? low : high) = mid;
    }
    // The upper end is the one not found shorter than the wanted distance, so a case such as 100.4
    // m cannot slip below its figure before it is rounded up.
    return {from.latitude + high, from.longitude};
}

const LatLng kSofia{42.6977, 23.3219};
const LatLng kPlovdiv{42.1354, 24.7453};

TEST(TruckAccess, TwoStopsAtOnePlaceGiveTheNoticeOnly)
{
    ActivityFormRow a = accessStop("a", kSofia);
    ActivityFormRow b = accessStop("b", kSofia);
    // The leg from a to b is stored on a, the earlier row, so only a is zeroed; b keeps its
    // 12,000.
    a.distanceToNext = 0;
    a.timeToNext = 0;
    a.tollCostToNext = 0;
    a.routePointsToNext = QList<QList<double>>{};
    TruckAccessContent content = truckAccessContent({a, b}, Language::english);
    ASSERT_EQ(content.notices.size(), 1);
    EXPECT_EQ(content.notices[0].text, u"Stops 1 and 2 resolve to the same location. No driving distance is added."_s);
    EXPECT_TRUE(content.notices[0].cityLine.isEmpty());
    EXPECT_TRUE(content.items.isEmpty());
    // One city-level stop out of the two is enough to add the city line to the notice.
    b.isCityLevelLocation = true;
    content = truckAccessContent({a, b}, Language::bulgarian);
    EXPECT_EQ(content.notices[0].text, u"Спирки 1 и 2 са на едно и също място. Не се добавя разстояние за шофиране."_s);
    EXPECT_EQ(content.notices[0].cityLine, u"Изберете точни адреси, за да изчислите придвижването в града."_s);
}

TEST(TruckAccess, ApproachItemsWithTheirDistances)
{
    struct Case {
        const char* kind;
        double metres;
        QStringList lines;
    };
    // At 80 m the city estimate has no distance line, while 100.4 m adds one reading 101 m.
    // Distances round up, not to the nearest metre: 1234.2 becomes 1235.
    const QList<Case> cases{
        {"cityEstimate", 80, {u"Stop 2: estimated truck route to the city area. Choose a delivery address before sending to the driver."_s}},
        {"cityEstimate", 100.4, {u"Stop 2: estimated truck route to the city area. Choose a delivery address before sending to the driver."_s,
                                    u"Using a nearby truck-accessible point, 101 m from the selected location (straight-line distance)."_s}},
        {"suggestedApproach", 1234.2, {u"Stop 2: using a verified nearby truck approach, 1235 m from the requested address (straight-line distance). Final access is unresolved."_s}},
    };
    for (const Case& c : cases) {
        ActivityFormRow a = accessStop("a", kSofia);
        // Waypoint 1 of a's leg is b, which gives the zero-based row index 1 and the one-based
        // label "Stop 2".
        a.routeAccessToNext = {approach(1, c.kind, kPlovdiv, north(kPlovdiv, c.metres))};
        const TruckAccessContent content = truckAccessContent({a, accessStop("b", kPlovdiv)}, Language::english);
        ASSERT_EQ(content.items.size(), 1) << c.kind;
        EXPECT_EQ(content.items[0].lines, c.lines) << c.metres;
        EXPECT_EQ(content.items[0].rowIndex, 1);
        EXPECT_EQ(content.items[0].identity, u"identity-b"_s);
        EXPECT_EQ(content.items[0].address, u"Address b"_s);
        // Only the start of the latitude is compared, because it holds for every case: even 1234.2
        // m north moves 42.1354 only to about 42.147.
        EXPECT_TRUE(content.items[0].endpoint.startsWith(u"Truck route endpoint: 42.1"_s)) << content.items[0].endpoint.toStdString();
        EXPECT_TRUE(content.notices.isEmpty());
    }
}

TEST(TruckAccess, TheSameRecordTwiceIsShownOnceAndAReviewedStopSaysNothing)
{
    ActivityFormRow a = accessStop("a", kSofia);
    ActivityFormRow b = accessStop("b", kPlovdiv);
    ActivityFormRow c = accessStop("c", {42.5048, 27.4626});
    // Waypoint 0 of b's leg is b itself, the same stop as waypoint 1 of a's leg. Both records must
    // carry equal points, or they would not count as one.
    const Json record = approach(0, "suggestedApproach", kPlovdiv, north(kPlovdiv, 300));
    // Stored as the end of the first leg and as the start of the second, for the same stop.
    a.routeAccessToNext = {approach(1, "suggestedApproach", kPlovdiv, north(kPlovdiv, 300)), Json{{"kind", "unknown"}}};
    b.routeAccessToNext = {record};
    TruckAccessContent content = truckAccessContent({a, b, c}, Language::english);
    ASSERT_EQ(content.items.size(), 1) << "one stop, one kind, one endpoint; an unreadable record is skipped";
    EXPECT_EQ(content.items[0].rowIndex, 1);

    // Only the pair a and b is silenced. The copy stored on b belongs to the pair b and c, so stop
    // 2 is still reported from there.
    a.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
    content = truckAccessContent({a, b, c}, Language::english);
    ASSERT_EQ(content.items.size(), 1) << "the first pair says nothing; the second still does";
    // The value call returns an empty string when there are no lines, so a missing line fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(content.items[0].lines.value(0).left(7), u"Stop 2:"_s);
}

} // namespace
} // namespace quorvane
