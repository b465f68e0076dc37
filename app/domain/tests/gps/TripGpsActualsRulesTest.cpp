// The rules of a work order's GPS actuals: the hash and fingerprint of its inputs and how a stored
// snapshot matches them, the measured window from its stops, the cut-over and the plausibility
// of a distance.

#include "domain/gps/TripGpsActualsRules.h"

#include "core/models/RecordJson.h"
#include "domain/tests/catalogue/TripStops.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using quorvane::testing::tripStop;
using namespace Qt::StringLiterals;

namespace {

// With a zone: an instant; without: a Sofia wall-clock time, as stop times are kept.
Instant at(const char* iso)
{
    // The result is dereferenced without a check, so every text given has to parse;
    // "2026-11-03T08:00:00" becomes 06:00 UTC.
    return *Instant::parseIso(QString::fromLatin1(iso));
}

TripActivity stop(TripActivityType type, const char* planned)
{
    return tripStop(type, {}, at(planned));
}

GpsTruckProviderLink link(const char* id, const char* account, const char* vehicle, bool active)
{
    GpsTruckProviderLink made;
    made.id = QString::fromLatin1(id);
    made.accountId = QString::fromLatin1(account);
    made.vehicleId = QString::fromLatin1(vehicle);
    made.isActive = active;
    return made;
}

// Builds the work order whose input text is spelled out in kInput. The blanks around truck id and
// plate, the lower-case plate and a status such as "In Progress" come out as truck-1, CA1234AB and
// in_progress. The custom stop leaves no trace in the text.
Trip fingerprinted(const char* status)
{
    Trip trip;
    trip.id = u"t1"_s;
    trip.truckId = u" truck-1 "_s;
    trip.truckPlateNumber = u" ca1234ab "_s;
    trip.status = QString::fromLatin1(status);
    TripActivity loading = stop(TripActivityType::loading, "2026-11-03T08:00:00");
    loading.lat = 42.5;
    loading.lng = 23.0;
    TripActivity custom = stop(TripActivityType::custom, "2026-11-03T09:00:00");
    TripActivity unloading = stop(TripActivityType::unloading, "2026-11-04T12:00:00");
    unloading.isCompleted = true;
    unloading.completedAt = at("2026-11-04T10:15:00.000250Z");
    // In metres. While totalDistance is unset this gives the 250.0 km that ends the completed
    // fingerprint.
    unloading.distanceToNext = 250000;
    // Listed out of time order: the fingerprint takes the stops by planned time.
    trip.activities = {unloading, custom, loading};
    return trip;
}

// Listed b before a, while kInput has a first: the order of the links must not change the hash.
const QList<GpsTruckProviderLink> kLinks{link("b", "acc-b", "v-b", false), link("a", "acc-a", "v-a", true)};

// The input text of `fingerprinted`: no arrival settings, the two timed stops by time (Sofia
// wall-clock in UTC text, the stop without coordinates as empty pieces), the links by id.
const QString kInput = u"|false|true|true|true|2000.0"
                       u"|loading|2026-11-03T06:00:00.000Z|42.5|23.0|false|"
                       u"|unloading|2026-11-04T10:00:00.000Z|||true|2026-11-04T10:15:00.000250Z"
                       u"|a|acc-a|v-a|true|b|acc-b|v-b|false"_s;

TEST(TripGpsFingerprint, HashIsFnv1aOverWholeUtf16Units)
{
    // The hash of an empty text is the FNV-1a start value. For ASCII text the result equals the
    // usual byte-wise hash, but я, U+044F, is mixed in as one 16-bit value, so hashing UTF-8 bytes
    // instead would change the fingerprint of such texts.
    const struct {
        QString text;
        const char* hash;
    } cases[] = {{u""_s, "811c9dc5"}, {u"a"_s, "e40c292c"}, {u"foobar"_s, "bf9cf968"},
        {u"я"_s, "ca05b43e"} /* one unit, not two bytes */, {u"ab|c"_s, "b754a933"}};
    for (const auto& c : cases)
        EXPECT_EQ(fnv1aHex32(c.text), QString::fromLatin1(c.hash)) << c.text.toStdString();
}

TEST(TripGpsFingerprint, OpenAndCompletedFormsHashTheIdentityStopsSettingsAndLinks)
{
    const QString openIdentity = u"t1|truck-1|CA1234AB|in_progress"_s;
    // An open work order has a single hash over identity, total distance in metres and input text;
    // an unset distance is written as 0.0. kInput starts with what is written when no geofence
    // settings exist: disabled, the three stop kinds on, radius 2000.0.
    EXPECT_EQ(tripGpsInputFingerprint(fingerprinted("In Progress"), kLinks),
        fnv1aHex32(openIdentity + u"|0.0"_s + kInput));

    Trip completed = fingerprinted("completed");
    const QString identity = u"t1|truck-1|CA1234AB|completed"_s;
    const QString base = fnv1aHex32(identity + u"|0.0"_s + kInput);
    // The completed form is the prefix, a first hash, the base hash and the planned km. The first
    // hash leaves the total distance out and so survives a change of it; the base hash includes
    // it, in the layout an open work order uses.
    EXPECT_EQ(tripGpsInputFingerprint(completed, kLinks),
        u"completed:"_s + fnv1aHex32(identity + kInput) + u':' + base + u":250.0"_s);

    // 300000 metres now give 300.0 km and take precedence over the 250 km of the leg.
    completed.totalDistance = 300000;
    const QString withTotal = tripGpsInputFingerprint(completed, kLinks);
    EXPECT_TRUE(withTotal.endsWith(u":300.0"_s)) << withTotal.toStdString();
    EXPECT_EQ(withTotal.section(u':', 2, 2), fnv1aHex32(identity + u"|300000.0"_s + kInput));

    // What changes the inputs changes the fingerprint.
    Trip moved = completed;
    // Index 2 is the loading stop, since the list is unloading, custom, loading; moving it by half
    // an hour changes its UTC text from 06:00 to 06:30.
    moved.activities[2].dateTime = at("2026-11-03T08:30:00");
    Trip fenced = completed;
    fenced.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.enabled = true, .loading = true, .midpoint = true,
        .unloading = true, .radiusMeters = 1500};
    // Part 1, counted from zero, is the hash that decides whether a stored snapshot of a completed
    // work order still fits, so it is the one that has to change.
    for (const Trip& changed : {moved, fenced})
        EXPECT_NE(tripGpsInputFingerprint(changed, kLinks).section(u':', 1, 1), withTotal.section(u':', 1, 1));
    EXPECT_NE(tripGpsInputFingerprint(completed, {kLinks[0]}), withTotal);
}

TEST(TripGpsSnapshotRow, MatchesTheSameInputsWhateverThePlannedKm)
{
    const QString given = u"completed:aaaa1111:bbbb2222:200.0"_s;
    // For a completed fingerprint the first hash decides, while base hash and km may differ, so a
    // new planned distance does not discard a snapshot. A stored text without the prefix is
    // compared with the base hash instead: "bbbb2222" fits, "aaaa1111" does not. A fifth part is
    // refused, and so are versions 0 and 2 even when the texts are equal.
    const struct {
        const char* name;
        const char* stored;
        int version;
        bool matches;
    } cases[] = {
        {"equal", "completed:aaaa1111:bbbb2222:200.0", 1, true},
        {"other base hash and km", "completed:aaaa1111:cccc3333:180.5", 1, true},
        {"older plain form equal to the base hash", "bbbb2222", 1, true},
        {"older plain form of other inputs", "aaaa1111", 1, false},
        {"other identity part", "completed:dddd4444:bbbb2222:200.0", 1, false},
        {"completed form with a part too many", "completed:aaaa1111:bbbb2222:200.0:x", 1, false},
        {"version 0", "completed:aaaa1111:bbbb2222:200.0", 0, false},
        {"version 2", "completed:aaaa1111:bbbb2222:200.0", 2, false},
    };
    for (const auto& c : cases) {
        TripGpsSnapshot snapshot;
        snapshot.inputFingerprint = QString::fromLatin1(c.stored);
        snapshot.snapshotVersion = c.version;
        EXPECT_EQ(snapshot.matchesFingerprint(given), c.matches) << c.name;
    }
    TripGpsSnapshot plain;
    plain.inputFingerprint = u"bbbb2222"_s;
    plain.snapshotVersion = 1;
    EXPECT_TRUE(plain.matchesFingerprint(u"bbbb2222"_s));
    EXPECT_FALSE(plain.matchesFingerprint(u"cccc3333"_s)) << "an open work order's fingerprint matches only itself";

    // The planned km are the fourth part of the completed form. A part that is no number, or a
    // plain hash with no such part, gives an empty optional and not 0, so an unknown distance
    // stays distinct from a zero one.
    const struct {
        const char* stored;
        std::optional<double> km;
    } planned[] = {{"completed:a:b:212.5", 212.5}, {"completed:a:b:km", std::nullopt}, {"bbbb2222", std::nullopt}};
    for (const auto& c : planned) {
        TripGpsSnapshot snapshot;
        snapshot.inputFingerprint = QString::fromLatin1(c.stored);
        EXPECT_EQ(snapshot.plannedKmFromFingerprint(), c.km) << c.stored;
    }
}

TEST(TripGpsSnapshotRow, ReadsRowsLeniently)
{
    // A row without a version gets 0, which matchesFingerprint() refuses in the test above.
    const TripGpsSnapshot bare = records::fromJson<TripGpsSnapshot>(Json{{"trip_id", "t1"}, {"second_point", nullptr},
        {"expires_at", "soon"}});
    EXPECT_EQ(bare.tripId, u"t1"_s);
    EXPECT_EQ(bare.snapshotVersion, 0);
    EXPECT_EQ(bare.distancePayload, Json::object());
    EXPECT_FALSE(bare.hasRoutePolyline);
    EXPECT_FALSE(bare.expiresAt);

    const TripGpsSnapshot full = records::fromJson<TripGpsSnapshot>(Json{{"trip_id", "t1"}, {"input_fingerprint", "abc"},
        {"snapshot_version", 1.9}, {"distance_payload", Json{{"status", "available"}}},
        {"second_point", Json::array({42.1, 23.2})}, {"route_polyline", Json::array({Json::array({42, 23.5})})},
        {"route_window_start_at", "2026-11-03T08:00:00+02:00"}, {"expires_at", "2026-11-03T10:00:00Z"}});
    EXPECT_EQ(full.snapshotVersion, 1);
    EXPECT_EQ(full.distancePayload["status"], "available");
    EXPECT_TRUE(full.hasRoutePolyline);
    EXPECT_EQ(full.routePolyline, (QList<QList<double>>{{42.0, 23.5}}));
    EXPECT_EQ(full.routeWindowStartAt, at("2026-11-03T06:00:00Z"));
    EXPECT_EQ(full.expiresAt, at("2026-11-03T10:00:00Z"));
}

// Every column of a stored snapshot reads leniently: a text or an object of another kind is empty,
// a version of another kind 0 (a real cut to its whole part), a polyline that is no list none and
// its entries' numbers only, a second point there only as a list, a time that does not read none.
TEST(TripGpsSnapshotRow, EachColumnOfAnotherKindReadsAsItsDefault)
{
    const auto read = [](const Json& row) { return records::fromJson<TripGpsSnapshot>(row); };
    // The first four rows are no object at all or an empty one; the last two fill columns with
    // values of another kind. The text "1" and the value true are not taken as version 1, so
    // neither row can pass as a current snapshot.
    for (const Json& row : {Json(nullptr), Json::array(), Json("row"), Json::object(),
             Json{{"trip_id", 5}, {"input_fingerprint", nullptr}, {"snapshot_version", "1"}, {"distance_payload", Json::array()},
                 {"route_polyline", "x"}, {"second_point", Json::object()}, {"route_window_start_at", 5},
                 {"route_window_end_at", nullptr}, {"expires_at", ""}},
             Json{{"trip_id", nullptr}, {"snapshot_version", true}, {"distance_payload", "x"}, {"route_polyline", nullptr},
                 {"second_point", nullptr}, {"expires_at", "soon"}}}) {
        SCOPED_TRACE(row.dump());
        const TripGpsSnapshot snapshot = read(row);
        EXPECT_EQ(snapshot.tripId, QString());
        EXPECT_EQ(snapshot.inputFingerprint, QString());
        EXPECT_EQ(snapshot.snapshotVersion, 0);
        EXPECT_EQ(snapshot.distancePayload, Json::object());
        EXPECT_FALSE(snapshot.routePolyline);
        EXPECT_FALSE(snapshot.hasRoutePolyline);
        EXPECT_FALSE(snapshot.routeWindowStartAt || snapshot.routeWindowEndAt || snapshot.expiresAt);
    }
    // The cut goes toward zero: -1.7 gives -1, not -2.
    EXPECT_EQ(read(Json{{"snapshot_version", -1.7}}).snapshotVersion, -1);
    EXPECT_EQ(read(Json{{"snapshot_version", 2}}).snapshotVersion, 2);
    // No route_polyline is given, yet the flag is set: it depends on second_point being a list,
    // even an empty one.
    EXPECT_TRUE(read(Json{{"second_point", Json::array()}}).hasRoutePolyline);
    EXPECT_EQ(read(Json{{"route_polyline", Json::array()}}).routePolyline, QList<QList<double>>());
    // Each entry keeps its place even when nothing in it is usable: four entries in, four out.
    // Within an entry the non-numbers drop out, so [1, "a", 2.5] becomes [1.0, 2.5], and a
    // consumer cannot assume two numbers per point.
    EXPECT_EQ(read(Json{{"route_polyline", Json::array({Json::array({1, "a", 2.5}), "x", Json::array({nullptr}), Json::array()})}})
                  .routePolyline,
        (QList<QList<double>>{{1.0, 2.5}, {}, {}, {}}));
    const TripGpsSnapshot times = read(Json{{"route_window_start_at", "2026-11-03T08:00:00.123456+02:00"},
        {"route_window_end_at", "2026-11-03T10:00:00Z"}, {"expires_at", "2026-11-04T00:00:00Z"}, {"other", 1}});
    EXPECT_EQ(times.routeWindowStartAt, at("2026-11-03T06:00:00.123456Z"));
    EXPECT_EQ(times.routeWindowEndAt, at("2026-11-03T10:00:00Z"));
    EXPECT_EQ(times.expiresAt, at("2026-11-04T00:00:00Z"));
    EXPECT_EQ(read(Json{{"expires_at", "2026-11-03T08:00:00"}}).expiresAt, at("2026-11-03T06:00:00Z")) << "a wall time is Sofia's";
}

TEST(TripGpsWindow, EffectiveArrivalTakesTheCompletionWithinHalfAnHour)
{
    // The GPS arrival is 10:00 UTC in each case. A completion up to and including 30 minutes
    // before or after replaces it; at 31 minutes the GPS arrival stands. A manual confirmation
    // gives no effective arrival at all, even with a completion nearby.
    const struct {
        const char* completed;
        TripArrivalConfirmationSource source;
        std::optional<const char*> effective;
    } cases[] = {{"2026-05-03T10:30:00Z", TripArrivalConfirmationSource::history, "2026-05-03T10:30:00Z"},
        {"2026-05-03T09:30:00Z", TripArrivalConfirmationSource::geofence, "2026-05-03T09:30:00Z"},
        {"2026-05-03T10:31:00Z", TripArrivalConfirmationSource::history, "2026-05-03T10:00:00Z"},
        {"2026-05-03T10:30:00Z", TripArrivalConfirmationSource::manual, std::nullopt}};
    for (const auto& c : cases) {
        TripActivity arrived = stop(TripActivityType::loading, "2026-05-03T08:00:00");
        arrived.confirmedArrivalAt = at("2026-05-03T10:00:00Z");
        arrived.completedAt = at(c.completed);
        arrived.arrivalConfirmationSource = c.source;
        const std::optional<Instant> expected = c.effective ? std::optional(at(*c.effective)) : std::nullopt;
        EXPECT_EQ(effectiveArrivalTime(arrived), expected) << c.completed;
    }
}

TEST(TripGpsWindow, BoundsFollowTheStopsArrivalsAndStatus)
{
    Trip trip;
    trip.status = u"completed"_s;
    trip.createdAt = at("2026-04-20T08:00:00Z");
    trip.updatedAt = at("2026-05-10T08:00:00Z");
    trip.activities = {stop(TripActivityType::loading, "2026-05-03T08:00:00")};
    const Instant fallback = at("2026-06-01T00:00:00Z");
    // The window opens at midnight, Sofia time, of the first planned day and closes at the
    // midnight after the last; the creation, update and fallback times play no part here.
    EXPECT_EQ(actualsWindowStart(trip), at("2026-05-03T00:00:00"));
    EXPECT_EQ(actualsWindowEnd(trip, fallback), at("2026-05-04T00:00:00"));

    trip.activities[0].completedAt = at("2026-05-03T14:00:00");
    EXPECT_EQ(actualsWindowEnd(trip, fallback), at("2026-05-03T14:00:00")) << "one stop completed after its time";

    trip.activities.append(stop(TripActivityType::unloading, "2026-05-05T16:00:00"));
    trip.activities[1].completedAt = at("2026-05-07T09:00:00");
    EXPECT_EQ(actualsWindowEnd(trip, fallback), at("2026-05-06T00:00:00")) << "two stops: midnight after the last day";

    // A GPS arrival outside the planned window does not count; a geofence one of enabled settings does.
    trip.activities[1].confirmedArrivalAt = at("2026-05-08T10:00:00Z");
    trip.activities[1].arrivalConfirmationSource = TripArrivalConfirmationSource::geofence;
    EXPECT_EQ(actualsWindowEnd(trip, fallback), at("2026-05-06T00:00:00"));
    trip.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.enabled = true, .loading = true, .midpoint = true,
        .unloading = true, .radiusMeters = 2000};
    // The end is the arrival of 8 May: the completion on 7 May at 09:00 is more than half an hour
    // away and does not replace it.
    EXPECT_EQ(actualsWindowEnd(trip, fallback), at("2026-05-08T10:00:00Z"));

    trip.activities[0].confirmedArrivalAt = at("2026-05-03T05:40:00Z");
    trip.activities[0].arrivalConfirmationSource = TripArrivalConfirmationSource::history;
    // 05:40 UTC is 08:40 in Sofia, inside the planned window, so this history arrival counts and
    // moves the start later than midnight. The completion at 14:00 is too far away to stand in for
    // it.
    EXPECT_EQ(actualsWindowStart(trip), at("2026-05-03T05:40:00Z"));

    trip.status = u"active"_s;
    // For an active work order the given time is the end, even though the last stop has an
    // arrival.
    EXPECT_EQ(actualsWindowEnd(trip, fallback), fallback);
    EXPECT_EQ(actualsWindowStart(trip), at("2026-05-03T05:40:00Z"));
    trip.activities.clear();
    EXPECT_EQ(actualsWindowStart(trip), trip.createdAt);
}

TEST(TripGpsWindow, ArrivalSyncIsNeededWhileAPlannedStopWaitsForItsGpsArrival)
{
    using Source = TripArrivalConfirmationSource;
    // One stop planned at 08:00 Sofia summer time (05:00 UTC); asked at 07:00 UTC unless told.
    const struct {
        // Each row describes one stop; its arrival, if it has a source, is 06:20 UTC. A completion
        // at 06:40 lies within the half hour and settles the stop, one at 09:00 does not. A manual
        // confirmation does not count as a GPS arrival, and a stop without a position or of the
        // custom type is not waited for.
        const char* name;
        TripActivityType type;
        bool placed;
        std::optional<Source> source;
        bool completed;
        std::optional<const char*> completedAt;
        const char* reference;
        bool needed;
    } cases[] = {
        {"no arrival yet", TripActivityType::loading, true, std::nullopt, false, std::nullopt, "2026-05-03T07:00:00Z", true},
        {"planned after the reference", TripActivityType::loading, true, std::nullopt, false, std::nullopt,
            "2026-05-03T04:59:00Z", false},
        {"planned at the reference", TripActivityType::unloading, true, std::nullopt, false, std::nullopt,
            "2026-05-03T05:00:00Z", true},
        {"no position", TripActivityType::loading, false, std::nullopt, false, std::nullopt, "2026-05-03T07:00:00Z", false},
        {"custom stop", TripActivityType::custom, true, std::nullopt, false, std::nullopt, "2026-05-03T07:00:00Z", false},
        {"confirmed by hand", TripActivityType::midpoint, true, Source::manual, true, "2026-05-03T06:10:00Z",
            "2026-05-03T07:00:00Z", true},
        {"GPS arrival, stop still open", TripActivityType::loading, true, Source::history, false, std::nullopt,
            "2026-05-03T07:00:00Z", false},
        {"completed without a time", TripActivityType::loading, true, Source::geofence, true, std::nullopt,
            "2026-05-03T07:00:00Z", true},
        {"completed at its GPS arrival's half hour", TripActivityType::loading, true, Source::history, true,
            "2026-05-03T06:40:00Z", "2026-05-03T07:00:00Z", false},
        {"completed long after its GPS arrival", TripActivityType::unloading, true, Source::geofence, true,
            "2026-05-03T09:00:00Z", "2026-05-03T07:00:00Z", true},
    };
    for (const auto& c : cases) {
        Trip trip;
        TripActivity planned = stop(c.type, "2026-05-03T08:00:00");
        if (c.placed) {
            planned.lat = 42.5;
            planned.lng = 23.0;
        }
        if (c.source) {
            planned.confirmedArrivalAt = at("2026-05-03T06:20:00Z");
            planned.arrivalConfirmationSource = *c.source;
        }
        planned.isCompleted = c.completed;
        if (c.completedAt)
            planned.completedAt = at(*c.completedAt);
        trip.activities = {planned};
        EXPECT_EQ(needsArrivalSync(trip, at(c.reference)), c.needed) << c.name;
        // A stop that waits for nothing leaves the answer to the others.
        TripActivity later = stop(TripActivityType::unloading, "2026-05-03T06:30:00");
        // 06:30 in Sofia is 03:30 UTC, before the earliest reference of 04:59, so this open stop
        // is due in every row.
        later.lat = 43.0;
        later.lng = 24.0;
        trip.activities.append(later);
        EXPECT_TRUE(needsArrivalSync(trip, at(c.reference))) << c.name << ", with an open later stop";
    }
    EXPECT_FALSE(needsArrivalSync(Trip{}, at("2026-05-03T07:00:00Z")));
}

TEST(TripGpsWindow, CutOverIsMidnightOfTheFirstOfNovemberInSofia)
{
    // Sofia is two hours ahead of UTC by then, so midnight of 1 November is 22:00 UTC on 31
    // October, and that instant itself already counts as after.
    const struct {
        const char* firstStop;
        bool after;
    } cases[] = {{"2026-10-31T23:30:00", false}, {"2026-11-01T00:00:00", true}, {"2026-10-31T21:59:00Z", false},
        {"2026-10-31T22:00:00Z", true}};
    for (const auto& c : cases) {
        Trip trip;
        trip.createdAt = at("2026-10-01T00:00:00Z");
        // The later unloading is listed first, so the answer has to come from the earliest stop
        // and not from the first entry; createdAt, in October, must not decide while there are
        // stops.
        trip.activities = {stop(TripActivityType::unloading, "2026-11-20T10:00:00"), stop(TripActivityType::loading, c.firstStop)};
        EXPECT_EQ(isOnOrAfterActualsCutover(trip), c.after) << c.firstStop;
    }
    // With no stops, createdAt takes the place of the first stop.
    Trip withoutStops;
    withoutStops.createdAt = at("2026-11-05T00:00:00Z");
    EXPECT_TRUE(isOnOrAfterActualsCutover(withoutStops));
}

TEST(TripGpsDistance, PlausibilityOfCompletedWorkOrdersPlannedFrom150Km)
{
    // Work orders that are active or planned below 150 km pass whatever was measured, here 1 km
    // and 0 km. The limits themselves pass, 30 and 320 km for 200 planned. The upper limit is no
    // fixed multiple, 320 / 200 being 1.6 and 580 / 400 being 1.45. A missing distance fails where
    // the check applies.
    const struct {
        const char* status;
        double plannedKm;
        std::optional<double> actualKm;
        bool plausible;
    } cases[] = {{"completed", 200, 29, false}, {"completed", 200, 30, true}, {"completed", 200, 320, true},
        {"completed", 200, 320.1, false}, {"completed", 400, 580, true}, {"completed", 400, 580.1, false},
        {"completed", 200, std::nullopt, false}, {"completed", 149, 0, true}, {"active", 200, 1, true}};
    for (const auto& c : cases) {
        Trip trip;
        trip.status = QString::fromLatin1(c.status);
        trip.totalDistance = c.plannedKm * 1000;
        const std::optional<double> metres = c.actualKm ? std::optional(*c.actualKm * 1000) : std::nullopt;
        EXPECT_EQ(checkActualDistancePlausibility(metres, trip), c.plausible) << c.plannedKm << " " << c.actualKm.value_or(-1);
    }
    // The work order's own 100 km would be below the 150 km limit and let 29 km pass; the 200 km
    // given as third argument bring it under the check, where the least is 30.
    Trip overridden;
    overridden.status = u"completed"_s;
    overridden.totalDistance = 100000;
    EXPECT_FALSE(checkActualDistancePlausibility(29000, overridden, 200.0)) << "the fingerprint's planned km decide";
}

TEST(TripGpsDistance, StoredDistanceIsCurrentWhileItsMethodIsTrusted)
{
    // The two answers differ in one row: a stop-probe distance after the cut-over is current but
    // not reusable, while a manual entry is both. The older windowed source is refused when there
    // are loading and unloading stops. The oldest depends on how long after the window the last
    // completion came: 11 hours are accepted, 13 are not.
    const struct {
        const char* name;
        const char* source;
        bool withStops;
        const char* lastCompletion;
        const char* firstStop;
        bool current;
        bool reusable;
    } cases[] = {
        {"stop probe", "gps_odometer_stop_probe_v2_windowed", true, "2026-05-04T10:00:00", "2026-05-03T08:00:00", true, true},
        {"older windowed with stops", "gps_odometer_windowed", true, "2026-05-04T10:00:00", "2026-05-03T08:00:00", false, false},
        {"older windowed without stops", "gps_odometer_windowed", false, "2026-05-04T10:00:00", "2026-05-03T08:00:00", true, true},
        // The window ends at midnight after the last planned day, 6 May 00:00.
        {"oldest, completed 13 h after the window", "gps_odometer", true, "2026-05-06T13:00:00", "2026-05-03T08:00:00", false,
            false},
        {"oldest, completed 11 h after the window", "gps_odometer", true, "2026-05-06T11:00:00", "2026-05-03T08:00:00", true, true},
        {"stop probe after the cut-over: measured again", "gps_odometer_stop_probe_v2_windowed", true, "2026-11-04T10:00:00",
            "2026-11-03T08:00:00", true, false},
        {"manual entry after the cut-over", "manual", true, "2026-11-04T10:00:00", "2026-11-03T08:00:00", true, true},
    };
    for (const auto& c : cases) {
        Trip trip;
        trip.status = u"completed"_s;
        trip.actualDistance = 310000;
        trip.actualDistanceSource = QString::fromLatin1(c.source);
        trip.totalDistance = 300000;
        if (c.withStops) {
            TripActivity loading = stop(TripActivityType::loading, c.firstStop);
            TripActivity unloading = stop(TripActivityType::unloading, c.firstStop);
            // Unloading is planned two days after loading, so 3 May gives 5 May and a window that
            // ends on 6 May 00:00, from which the 11 and 13 hours are counted.
            unloading.dateTime = loading.dateTime.addSecs(2 * 86400);
            unloading.completedAt = at(c.lastCompletion);
            trip.activities = {loading, unloading};
        } else {
            // A custom stop alone counts as having no stops for this rule, although it carries a
            // completion time.
            TripActivity custom = stop(TripActivityType::custom, c.firstStop);
            custom.completedAt = at(c.lastCompletion);
            trip.activities = {custom};
        }
        EXPECT_EQ(hasCurrentActualDistance(trip), c.current) << c.name;
        EXPECT_EQ(canReuseStoredActualDistance(trip), c.reusable) << c.name;
    }
}

GpsHistoryPoint sample(const char* time, double latitude, double longitude)
{
    GpsHistoryPoint point;
    point.happens = at(time);
    point.position = LatLng{latitude, longitude};
    return point;
}

TEST(TripGpsArrival, StayOfFiveMinutesNearTheStop)
{
    const LatLng stop{42.7, 23.3};
    // The offsets of 0.0001 degrees are about 10 metres, well inside the 500 metre radius, and the
    // samples span exactly five minutes, which is enough to confirm the stay at 10:05.
    const QList<GpsHistoryPoint> stayed{sample("2026-05-03T10:00:00Z", 42.7, 23.3), sample("2026-05-03T10:02:00Z", 42.7001, 23.3),
        sample("2026-05-03T10:05:00Z", 42.7, 23.3001)};
    const ArrivalNearPointResult found = detectArrivalNearPoint(stop, stayed, 500);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.stayStartedAt, at("2026-05-03T10:00:00Z"));
    EXPECT_EQ(found.stayConfirmedAt, at("2026-05-03T10:05:00Z"));

    QList<GpsHistoryPoint> interrupted = stayed;
    // 0.1 degrees of latitude is about 11 km. Inserted at index 2, the sample keeps the list in
    // time order and ends the stay begun at 10:00; the one at 10:05 starts a new stay that has
    // lasted no time yet.
    interrupted.insert(2, sample("2026-05-03T10:03:00Z", 42.8, 23.3));
    const ArrivalNearPointResult restarted = detectArrivalNearPoint(stop, interrupted, 500);
    EXPECT_FALSE(restarted.found);
    EXPECT_EQ(restarted.stayStartedAt, at("2026-05-03T10:05:00Z"));
    // The distance is not reset with the stay: 0.0 comes from the 10:00 sample lying on the stop,
    // while the 10:05 one is about 8 metres away.
    EXPECT_EQ(restarted.distanceMeters, 0.0);
    EXPECT_FALSE(detectArrivalNearPoint(stop, {}, 500).distanceMeters);
}

TEST(TripGpsArrival, PassBetweenSamplesAlongTheTrack)
{
    // About 3 km before and after the stop on a road running east.
    const LatLng stop{42.7, 23.3};
    // Turns 3000 metres into degrees of longitude: a degree is about 111320 metres at the equator
    // and shrinks with the cosine of the latitude, so at 42.7 degrees the result is about 0.037.
    const double offset = 3000 / (111320 * std::cos(42.7 * M_PI / 180));
    // Both samples lie outside the 2500 metre radius, so the hit comes from the line between them.
    // They are given in reverse, so their times and not their places in the list decide the
    // direction. The stop is halfway, which puts the arrival at 10:05.
    const ArrivalAlongTrackResult passed = detectArrivalAlongTrack(stop,
        {sample("2026-05-03T10:10:00Z", 42.7, 23.3 + offset), sample("2026-05-03T10:00:00Z", 42.7, 23.3 - offset)}, 2500);
    ASSERT_TRUE(passed.found);
    // The difference is in microseconds, so 1e6 allows one second.
    EXPECT_NEAR(double(passed.arrivedAt->microsSinceEpoch() - at("2026-05-03T10:05:00Z").microsSinceEpoch()), 0.0, 1e6);
    EXPECT_LT(*passed.distanceMeters, 1.0);

    // The same two places twenty minutes apart instead of ten: the line between them is no longer
    // used, and the distance is that of the samples themselves, about 3000 metres.
    const ArrivalAlongTrackResult tooSlow = detectArrivalAlongTrack(stop,
        {sample("2026-05-03T10:00:00Z", 42.7, 23.3 - offset), sample("2026-05-03T10:20:00Z", 42.7, 23.3 + offset)}, 2500);
    EXPECT_FALSE(tooSlow.found);
    EXPECT_NEAR(*tooSlow.distanceMeters, 3000, 20);

    // A sample lying on the stop counts by itself and with its own time, although the one before
    // it is half an hour earlier and far away.
    const ArrivalAlongTrackResult direct = detectArrivalAlongTrack(stop,
        {sample("2026-05-03T09:00:00Z", 42.0, 23.0), sample("2026-05-03T09:30:00Z", 42.7, 23.3)}, 100);
    EXPECT_EQ(direct.arrivedAt, at("2026-05-03T09:30:00Z"));
}

} // namespace
