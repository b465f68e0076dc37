// The live map's items: vehicle status and items, whole lists against changed vehicles only,
// trail thinning, stop detection and its duration texts, route keys and geofence items.

#include "gps/maps/LiveMapItems.h"

#include "core/util/GeoMath.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Microseconds in a minute, the unit addMicros() takes: 15 * kMinute is 900'000'000.
constexpr std::int64_t kMinute = 60'000'000;
// A July instant on purpose: Sofia is then on summer time, which the EEST label checks below rely
// on.
const Instant kT0 = Instant::fromUtcMicros(1719828000LL * 1000000); // 2024-07-01 10:00 UTC

// The fixed provider and account mean that each vehicle's key differs only by id, as in
// "rangeGps|acc|a". Speed, ignition, engine speed and report time are left at their defaults, so a
// test sets just the ones it is about.
GpsVehicle vehicle(const QString& id, double lat = 42.7, double lng = 23.3)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"Truck "_s + id;
    v.plate = u"CA"_s + id;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"acc"_s;
    v.position = LatLng{lat, lng};
    return v;
}

// Builds a track point at a whole number of minutes after kT0; the speed is in km/h.
GpsHistoryPoint sample(std::int64_t minutes, double lat, double lng, double speed)
{
    GpsHistoryPoint p;
    p.happens = kT0.addMicros(minutes * kMinute);
    p.position = LatLng{lat, lng};
    p.speed = speed;
    return p;
}

// The table fixes the order of the rules. Speed above 0.1 or a driving activity gives "moving",
// even with the ignition off. Next, ignition on, or ignition unknown with the engine turning,
// gives "idle". Everything else is "stopped", so a known "off" outweighs 600 rpm.
TEST(VehicleMapStatus, FirstMatchingRuleWins)
{
    struct Case {
        const char* name;
        std::optional<double> speed;
        std::optional<bool> ignition;
        std::optional<double> rpm;
        std::optional<QString> activity;
        const char* expected;
    };
    const Case cases[] = {
        {"0.1 km/h, ignition off", 0.1, false, std::nullopt, std::nullopt, "stopped"},
        {"0.11 km/h", 0.11, false, std::nullopt, std::nullopt, "moving"},
        {"ignition unknown, engine turning", std::nullopt, std::nullopt, 600.0, std::nullopt, "idle"},
        {"ignition off, engine turning", 0.0, false, 600.0, std::nullopt, "stopped"},
        {"ignition on", 0.0, true, std::nullopt, std::nullopt, "idle"},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "stopped"},
        {"driving between blanks", 0.0, false, std::nullopt, u"  Driving "_s, "moving"},
        {"resting", 0.0, false, std::nullopt, u"rest"_s, "stopped"},
    };
    for (const Case& c : cases) {
        GpsVehicle v = vehicle(u"1"_s);
        v.speed = c.speed;
        v.ignition = c.ignition;
        v.engineRpm = c.rpm;
        v.driverWorkState = c.activity;
        // The same expectation is put to the vehicle and to its map item, so the two can't drift
        // apart.
        EXPECT_EQ(v.movementState(), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(vehicleMapItem(v).status, QString::fromLatin1(c.expected)) << c.name;
    }
    GpsVehicle tacho = vehicle(u"2"_s);
    tacho.telemetry = GpsVehicleTelemetry{};
    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    driver.activity = u"DRIVE"_s;
    // The driving one comes second, after an empty driver, so a check that looked at the first
    // driver alone would fail here.
    tacho.telemetry->drivers = {GpsDriverTachoState::empty(), driver};
    EXPECT_EQ(tacho.movementState(), u"moving"_s) << "a driver of the tachograph drives";
}

TEST(VehicleMapItems, FieldsAndValidPositions)
{
    GpsVehicle v = vehicle(u"7"_s);
    // Without an account the middle part of the key stays as an empty piece, "rangeGps||7", so the
    // key keeps its three parts.
    v.accountId.reset();
    // -1500 microseconds is -1.5 ms. Plain integer division would cut that to -1; the item must
    // carry the floor, -2.
    v.lastReportAt = Instant::fromUtcMicros(-1500);
    v.model = u"Actros <b>"_s;
    const VehicleMapItem item = vehicleMapItem(v);
    EXPECT_EQ(item.key, u"rangeGps||7"_s);
    EXPECT_EQ(item.accountId, u""_s);
    EXPECT_EQ(item.provider, u"RangeGPS"_s);
    EXPECT_EQ(item.speed, 0);
    EXPECT_EQ(item.direction, 0);
    EXPECT_EQ(item.lastUpdateMs, -2) << "rounded down before 1970";
    EXPECT_EQ(item.model, u"Actros <b>"_s) << "kept as text, drawn as text";

    // The limits themselves, 90 and 180 degrees, are valid. NaN and infinity need their own cases,
    // since NaN fails every ordered comparison and can slip past a test for "too large".
    const std::pair<LatLng, bool> positions[] = {
        {{90, -180}, true}, {{-90, 180}, true}, {{90.0001, 0}, false}, {{qQNaN(), 0}, false}, {{0, qInf()}, false}};
    for (const auto& [at, valid] : positions) {
        GpsVehicle p = vehicle(u"1"_s, at.latitude, at.longitude);
        EXPECT_EQ(hasValidMapPosition(p), valid) << at.latitude << "," << at.longitude;
    }
}

TEST(VehiclePayload, WholeListOnlyWhenTheSetChanges)
{
    // The list is deliberately not in key order: the key must come out sorted (a, b) while the
    // sent vehicles keep the list's order (b, a). Latitude 95 is out of range.
    QList<GpsVehicle> fleet{vehicle(u"b"_s), vehicle(u"a"_s), vehicle(u"bad"_s, 95, 0)};
    VehiclePayloadRequest request;
    request.vehicles = fleet;
    const VehiclePayload first = prepareVehiclePayload(request);
    EXPECT_EQ(first.call, VehiclePayload::Call::markers);
    EXPECT_EQ(first.key, u"rangeGps|acc|a|rangeGps|acc|b"_s) << "sorted keys; the invalid vehicle is left out";
    EXPECT_EQ(first.sent.size(), 2);
    EXPECT_EQ(first.sent.first().id, u"b"_s) << "list order";

    // The caller carries the state: the key and items of the last payload go back in with the next
    // request, and the comparison is made against them.
    request.previousKey = first.key;
    request.previousItems = first.items;
    EXPECT_EQ(prepareVehiclePayload(request).call, VehiclePayload::Call::none) << "nothing changed";

    request.isPositionUpdate = true;
    // Only the position of "a" changes, so the key stays equal and one vehicle is sent instead of
    // two.
    request.vehicles[1].position = LatLng{42.71, 23.3};
    const VehiclePayload moved = prepareVehiclePayload(request);
    EXPECT_EQ(moved.call, VehiclePayload::Call::snapshots);
    ASSERT_EQ(moved.sent.size(), 1);
    EXPECT_EQ(moved.sent.first().id, u"a"_s);
    EXPECT_TRUE(moved.isPositionUpdate);

    request.allowSelectedFollow = true;
    // The set of vehicles is still the same here, so it is the follow flag alone that turns
    // snapshots into markers.
    EXPECT_EQ(prepareVehiclePayload(request).call, VehiclePayload::Call::markers) << "following always sends all";
    request.allowSelectedFollow = false;
    request.vehicles.append(vehicle(u"c"_s));
    EXPECT_EQ(prepareVehiclePayload(request).call, VehiclePayload::Call::markers) << "a vehicle added";
    // The fleet list is a separate value, untouched by the edits to the request, so this leaves
    // just "b" at its first position.
    request.vehicles = {fleet[0]};
    EXPECT_EQ(prepareVehiclePayload(request).call, VehiclePayload::Call::markers) << "a vehicle removed";
}

TEST(TrailPayload, ThinningKeepsEnds)
{
    QList<GpsHistoryPoint> points;
    // Latitude grows with each step, so no two points are equal and the checks on the first and
    // last point can't pass by accident.
    for (int i = 0; i < 3000; ++i)
        points.append(sample(i, 42 + i * 1e-4, 23, 50));
    const QList<GpsHistoryPoint> thin = thinTrail(points);
    ASSERT_EQ(thin.size(), 1500);
    EXPECT_EQ(thin.first(), points.first());
    EXPECT_EQ(thin.last(), points.last());
    EXPECT_EQ(thinTrail(points.mid(0, 1500)), points.mid(0, 1500)) << "1500 points go whole";
    EXPECT_TRUE(thinTrail({}).isEmpty());

    // The time passed as now is minute 4000, well after the last sample at minute 2999.
    const TrailPayload payload = buildTrailPayload(points, kT0.addMicros(4000 * kMinute));
    ASSERT_EQ(payload.points.size(), 1500);
    // Indexes number the thinned points from 0, not the 3000 that came in.
    EXPECT_EQ(payload.points.last().index, 1499);
    EXPECT_EQ(payload.points.first().sofiaZoneLabel, u"EEST"_s);
    EXPECT_EQ(payload.key, buildTrailPayload(points, kT0.addMicros(4000 * kMinute)).key) << "same trail, same key";
    // One speed going from 50 to 51 among 3000 points has to be enough for a new key.
    points[10].speed = 51;
    EXPECT_NE(payload.key, buildTrailPayload(points, kT0.addMicros(4000 * kMinute)).key);
}

TEST(StopDetection, Cases)
{
    // A day after the start, far past the samples in these cases, so no stop counts as ongoing
    // unless a test passes an earlier time.
    const Instant later = kT0.addMicros(24 * 60 * kMinute);
    // Both ends are included: standstill(15) gives 16 samples, minute 0 to minute 15, and so spans
    // exactly 15 minutes.
    const auto standstill = [](int minutes) {
        QList<GpsHistoryPoint> points;
        for (int i = 0; i <= minutes; ++i)
            points.append(sample(i, 42.5, 23.5, 0));
        return points;
    };
    // The limit is inclusive: 14 minutes give nothing, 15 give a stop.
    EXPECT_TRUE(detectStops(standstill(14), later).isEmpty()) << "14 minutes";
    const QList<DetectedStop> fifteen = detectStops(standstill(15), later);
    ASSERT_EQ(fifteen.size(), 1);
    EXPECT_EQ(fifteen[0].start, kT0);
    EXPECT_EQ(fifteen[0].end, kT0.addMicros(15 * kMinute));
    EXPECT_FALSE(fifteen[0].ongoing);

    // A long gap: 20 minutes, 100 m apart, both at 40 km/h.
    const LatLng a{42.5, 23.5};
    const LatLng b = vincentyDestination(a, 90, 100);
    const LatLng far = vincentyDestination(a, 90, 200);
    // Driving at 40 km/h for 20 minutes would cover about 13 km. Having moved only 100 m, the
    // vehicle must have stood, whatever the two speeds say; 200 m is already too far.
    EXPECT_EQ(detectStops({sample(0, a.latitude, a.longitude, 40), sample(20, b.latitude, b.longitude, 40)}, later).size(), 1);
    EXPECT_TRUE(detectStops({sample(0, a.latitude, a.longitude, 40), sample(20, far.latitude, far.longitude, 40)}, later).isEmpty());

    // A route break ends the stop open before it; equal times end it too.
    QList<GpsHistoryPoint> broken = standstill(40);
    // Samples 0 to 9 span 9 minutes and are dropped. Samples 10 to 40 span 30 and remain as the
    // one stop.
    broken[10].routeBreakBefore = true;
    const QList<DetectedStop> parts = detectStops(broken, later);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].start, kT0.addMicros(10 * kMinute)) << "the first ten minutes are too short";
    QList<GpsHistoryPoint> sameTime = standstill(20);
    // Unsplit, these 20 minutes would be one stop. The repeated time cuts them into two pieces
    // that both fall short of 15.
    sameTime[10].happens = sameTime[9].happens;
    EXPECT_EQ(detectStops(sameTime, later).size(), 0) << "9 and 10 minutes either side";

    // (0, 0) is not a position.
    QList<GpsHistoryPoint> zero = standstill(15);
    // The point has to be skipped, not treated as a move: a split at minute 5 would leave pieces
    // of about 5 and 10 minutes, and no stop at all.
    zero.insert(5, sample(5, 0, 0, 0));
    EXPECT_EQ(detectStops(zero, later).size(), 1);

    // Still standing: the last sample 5 minutes old at 2 km/h makes it ongoing up to this minute.
    QList<GpsHistoryPoint> standing = standstill(20);
    standing.last().speed = 2;
    // It is 25 minutes and 30 seconds after the start. The ongoing stop ends at minute 25, with
    // the seconds dropped.
    const Instant now = kT0.addMicros(25 * kMinute + 30'000'000);
    const QList<DetectedStop> ongoing = detectStops(standing, now);
    ASSERT_EQ(ongoing.size(), 1);
    EXPECT_TRUE(ongoing[0].ongoing);
    EXPECT_EQ(ongoing[0].end, kT0.addMicros(25 * kMinute));
    // At minute 31 the last sample is 11 minutes old, too old to speak for the present, so the
    // stop ends at that sample, minute 20.
    const QList<DetectedStop> old = detectStops(standing, kT0.addMicros(31 * kMinute));
    ASSERT_EQ(old.size(), 1);
    EXPECT_FALSE(old[0].ongoing);
    EXPECT_EQ(old[0].end, kT0.addMicros(20 * kMinute));

    const TrailPayload payload = buildTrailPayload(standstill(15), later);
    ASSERT_EQ(payload.stops.size(), 1);
    EXPECT_EQ(payload.stops[0].sofiaZoneLabel, u"EEST"_s);
    // Only the samples move to January, while the time passed as now stays in July: the zone label
    // must follow the stop's own date.
    QList<GpsHistoryPoint> winter = standstill(15);
    for (GpsHistoryPoint& p : winter)
        p.happens = p.happens.addSecs(-168 * 86400); // 2024-01-15
    EXPECT_EQ(buildTrailPayload(winter, later).stops[0].sofiaZoneLabel, u"EET"_s);
}

TEST(StopDuration, Texts)
{
    // Each case gives the whole label, then its first and second part; the second is empty when
    // one unit is enough. Seconds are cut, not rounded: 80 minutes 59 seconds is "1h 20m".
    const std::pair<std::int64_t, StopDurationTexts> cases[] = {
        {15 * kMinute, {u"15m"_s, u"15m"_s, std::nullopt}},
        {120 * kMinute, {u"2h"_s, u"2h"_s, std::nullopt}},
        {125 * kMinute, {u"2h 5m"_s, u"2h"_s, u"5m"_s}},
        {80 * kMinute + 59'000'000, {u"1h 20m"_s, u"1h"_s, u"20m"_s}},
    };
    for (const auto& [micros, texts] : cases)
        EXPECT_EQ(stopDurationTexts(micros), texts) << texts.label.toStdString();
}

TEST(LiveMapRouteKey, ChangesWithContentOnly)
{
    const QList<LatLng> points{{42.1, 23.1}, {42.2, 23.2}};
    QList<MapRouteWaypoint> waypoints(1);
    waypoints[0].lat = 42.1;
    waypoints[0].address = u"Sofia"_s;
    // Waypoints alone don't make a route: without points the key is "clear", for a null list as
    // for an empty one.
    EXPECT_EQ(liveMapRouteKey(u"true"_s, std::nullopt, waypoints), u"clear"_s);
    EXPECT_EQ(liveMapRouteKey(u"true"_s, QList<LatLng>{}, std::nullopt), u"clear"_s);
    const QString key = liveMapRouteKey(u"true"_s, points, waypoints);
    EXPECT_TRUE(key.startsWith(u"true|route=2:"_s));
    EXPECT_TRUE(key.contains(u"|waypoints=1:"_s));
    // Fresh lists with equal values must give the same key, so it can't depend on which list
    // object was passed.
    EXPECT_EQ(key, liveMapRouteKey(u"true"_s, QList<LatLng>(points), QList<MapRouteWaypoint>(waypoints)));
    EXPECT_NE(key, liveMapRouteKey(u"false"_s, points, waypoints));
    QList<MapRouteWaypoint> moved = waypoints;
    moved[0].isCompleted = true;
    EXPECT_NE(key, liveMapRouteKey(u"true"_s, points, moved));
    EXPECT_NE(key, liveMapRouteKey(u"true"_s, QList<LatLng>{points[1], points[0]}, waypoints)) << "order counts";
    // With points present, a null waypoint list still gives a full key, with a waypoint count of
    // 0.
    EXPECT_TRUE(liveMapRouteKey(u"false"_s, points, std::nullopt).endsWith(u"|waypoints=0:17"_s));
}

TEST(GeofenceMapItems, ColoursAndOutlines)
{
    Geofence circle;
    circle.id = u"g1"_s;
    circle.type = GeofenceType::circle;
    circle.radius = 500;
    circle.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}};
    Geofence draft = circle;
    // The draft differs from the circle in nothing but its id, so the colour must come from that
    // id, and a darker blue from its being selected.
    draft.id = u"draft-geofence-1"_s;
    EXPECT_EQ(geofenceMapItem(circle, std::nullopt).color, u"#FF5722"_s);
    EXPECT_EQ(geofenceMapItem(draft, std::nullopt).color, u"#3B82F6"_s);
    EXPECT_EQ(geofenceMapItem(draft, u"draft-geofence-1"_s).color, u"#2563EB"_s);
    EXPECT_TRUE(geofenceMapItem(draft, u"draft-geofence-1"_s).selected);
    EXPECT_EQ(geofenceMapItem(circle, std::nullopt).type, u"circle"_s);

    const QList<LatLng> ring = geofenceOutline(geofenceMapItem(circle, std::nullopt));
    // 36 steps of 10 degrees, plus the closing point. Step 9 is therefore 90 degrees, 500 / 111320
    // or about 0.0045 degrees north of the centre.
    ASSERT_EQ(ring.size(), 37);
    EXPECT_NEAR(ring[9].latitude, 42.0 + 500 / 111320.0, 1e-9) << "a quarter turn north";
    // The 3 m of slack allow for a fixed number of metres per degree against a distance measured
    // on the ellipsoid.
    EXPECT_NEAR(vincentyDistanceMeters({42, 23}, ring[0]), 500, 3);
    circle.radius = 0;
    EXPECT_TRUE(geofenceOutline(geofenceMapItem(circle, std::nullopt)).isEmpty());
    circle.radius = 500;
    circle.coordinates.clear();
    EXPECT_TRUE(geofenceOutline(geofenceMapItem(circle, std::nullopt)).isEmpty()) << "no centre";

    Geofence polygon;
    polygon.type = GeofenceType::polygon;
    polygon.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}, {{u"lat"_s, 42.1}, {u"lng"_s, 23.0}}};
    EXPECT_TRUE(geofenceOutline(geofenceMapItem(polygon, std::nullopt)).isEmpty()) << "two points";
    // The third point makes it a shape. The result has 3 points, so unlike the circle's ring it
    // does not repeat the first at the end.
    polygon.coordinates.append({{u"lat"_s, 42.1}, {u"lng"_s, 23.1}});
    EXPECT_EQ(geofenceOutline(geofenceMapItem(polygon, std::nullopt)).size(), 3);
}

} // namespace
} // namespace quorvane::testing
