// The loading-visit driver over in-memory GPS stores on a manual clock: which work orders are
// measured, stored tracks first, provider tracks for the rest (sign-in, link order, a failing
// link, storing in batches), the 900 s cache; and its small pieces as tables.

#include "partners/api/GpsLoadingVisitService.h"
#include "partners/tests/InMemoryGpsStores.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::InMemoryGpsStores;
using testing::runTask;

constexpr std::int64_t kMinute = 60LL * 1000000;
// The zero point of the tests' time scale. In December Sofia is two hours ahead of UTC, so this is
// 10:00 on Sofia's clock, which the test of zoneless plans relies on.
const Instant kPlanned = *Instant::parseIso(u"2026-12-10T08:00:00Z");
const QString kPlace = u"Acme Depot, Sofia"_qs;

// Turns minutes from the zero point into an instant; negative values lie before it. Times in the
// tests can then be read as plain offsets, such as 600 for ten hours later.
Instant minutes(double m)
{
    return kPlanned.addMicros(std::int64_t(m * kMinute));
}

// Moves north only, at about 111,000 m to the degree, so the distance from the stop at latitude 42
// is simply the given number of metres.
GpsHistoryPoint point(double m, double metres)
{
    GpsHistoryPoint p;
    p.happens = minutes(m);
    p.position = LatLng{42.0 + metres / 111000.0, 23.0};
    return p;
}

// About 70 minutes inside the 2 km circle around the stop.
QList<GpsHistoryPoint> visitTrack(double shift = 0)
{
    // The way in goes from 3000 m to 500 m in ten minutes, 250 m a minute, so the 2 km circle is
    // crossed after 4 minutes, at -6. The way out crosses it 6 minutes after the last inside
    // point, at 66. That makes 72 minutes. The shift moves the whole track to another planned
    // time.
    QList<GpsHistoryPoint> track;
    for (double m : {-10.0, 0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0})
        track.append(point(m + shift, m < 0 || m > 60 ? 3000 : 500));
    return track;
}

// Every stop gets the same coordinates, so what tells places apart in these tests is the address
// text.
TripActivity stopAt(TripActivityType type, const QString& address, double plannedMinutes)
{
    return testing::tripStop(type, address, minutes(plannedMinutes), 42.0, 23.0);
}

Trip workOrder(const QString& id, const char* truck, double plannedMinutes = 0, const QString& address = kPlace)
{
    Trip trip;
    trip.id = id;
    // A null truck leaves the id unset, which stands for a work order with no truck assigned.
    if (truck)
        trip.truckId = QString::fromUtf8(truck);
    trip.activities = {stopAt(TripActivityType::loading, address, plannedMinutes),
                       stopAt(TripActivityType::unloading, u"Varna port"_qs, plannedMinutes + 600)};
    return trip;
}

GpsTruckProviderLink link(const char* truck, const char* account, const char* vehicle, bool active, const char* updated)
{
    GpsTruckProviderLink l;
    l.truckId = QString::fromUtf8(truck);
    l.accountId = QString::fromUtf8(account);
    l.vehicleId = QString::fromUtf8(vehicle);
    l.isActive = active;
    // Without a date the link stays undated, which the ordering test needs.
    if (updated)
        l.updatedAt = *Instant::parseIso(QString::fromUtf8(updated));
    return l;
}

struct Driver {
    // Starts a day after the zero point, so stops planned at 0 are in the past while one planned
    // at 5000 minutes, over three days on, is still ahead. This member and the stores must stay
    // declared before the service, which is constructed from them.
    testing::ManualClock clock{minutes(24 * 60)};
    InMemoryGpsStores stores;
    QList<Trip> trips;
    // Counts the reads of the work orders; it shows whether an answer came from the cache.
    int tripLoads = 0;
    GpsLoadingVisitService service{[this](QString, Instant) -> QCoro::Task<QList<Trip>> {
                                       ++tripLoads;
                                       // A copy: g++ 12 moves a member named alone in co_return.
                                       co_return QList<Trip>(trips);
                                   },
        stores, stores, stores, clock};

    LoadingVisitStatistics ask(const QString& address = kPlace)
    {
        return runTask(service.statisticsFor(address, 42.0, 23.0));
    }
};

TEST(GpsLoadingVisitPieces, LinksAreGroupedActiveAndNewestFirst)
{
    // The inactive link has the newest date and is still expected last: being active counts before
    // the date, and an undated link follows the dated ones. The account plays no part in the
    // order.
    const auto grouped = groupTruckProviderLinks({link("t1", "a", "old", true, "2026-01-01T00:00:00Z"),
        link("t1", "a", "inactive", false, "2026-12-01T00:00:00Z"), link("t2", "a", "other", true, nullptr),
        link("t1", "b", "new", true, "2026-06-01T00:00:00Z"), link("t1", "b", "undated", true, nullptr)});
    QStringList order;
    for (const GpsTruckProviderLink& l : grouped.value(u"t1"_qs))
        order << l.vehicleId;
    EXPECT_EQ(order, (QStringList{u"new"_qs, u"old"_qs, u"undated"_qs, u"inactive"_qs}));
    EXPECT_EQ(grouped.value(u"t2"_qs).size(), 1);

    InMemoryGpsStores accounts;
    accounts.signedIn = {u"a"_qs};
    // The truck id is given with spaces around it and must still find its links. One account that
    // isn't signed in is enough to ask for a sign-in; without a truck or without links there is
    // nothing to sign in to.
    EXPECT_TRUE(needsRememberedSignIn(workOrder(u"w"_qs, " t1 "), grouped, accounts)) << "account b is not signed in";
    EXPECT_FALSE(needsRememberedSignIn(workOrder(u"w"_qs, "t2"), grouped, accounts));
    EXPECT_FALSE(needsRememberedSignIn(workOrder(u"w"_qs, nullptr), grouped, accounts));
    EXPECT_FALSE(needsRememberedSignIn(workOrder(u"w"_qs, "t9"), grouped, accounts));
}

TEST(GpsLoadingVisitPieces, PlannedTimesAndTheProviderWindow)
{
    Trip trip = workOrder(u"w"_qs, "t1");
    trip.activities.prepend(stopAt(TripActivityType::loading, kPlace, -600));
    // Appended after the unloading stop although it's planned earlier. It must not count as the
    // stop that follows the loading, or the window would end at 60 + 360 = 420 and not at 960.
    trip.activities.append(stopAt(TripActivityType::loading, u"Beta Port"_qs, 60));
    // The later matching stop is planned by now: it counts; a future one does not.
    EXPECT_EQ(latestMatchingLoadingTime(trip, kPlace, minutes(1)), minutes(0));
    EXPECT_EQ(latestMatchingLoadingTime(trip, kPlace, minutes(-1)), minutes(-600));
    EXPECT_EQ(latestMatchingLoadingTime(trip, u"Nowhere"_qs, minutes(1)), std::nullopt);

    // From 12 h before the first matching stop to the latest end: each end the earliest of 24 h
    // after, 6 h after the next stop, and now.
    const auto window = providerTrackWindow(trip, kPlace, minutes(100000));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->first, minutes(-600 - 720));
    EXPECT_EQ(window->second, minutes(600 + 360)) << "the unloading stop 10 h later ends it 6 h after";
    EXPECT_EQ(providerTrackWindow(trip, kPlace, minutes(30))->second, minutes(30)) << "never past now";
    // The window would start at -1320, which is later than this "now" of -2000, so nothing is left
    // to ask for.
    EXPECT_FALSE(providerTrackWindow(trip, kPlace, minutes(-2000))) << "an empty span";
    EXPECT_FALSE(providerTrackWindow(trip, u"Nowhere"_qs, minutes(30)));
}

// Stops planned without a zone are Sofia's wall clock: the window asked of the providers is the
// same UTC span on a computer in any zone.
TEST(GpsLoadingVisitPieces, AZonelessPlanIsReadOnSofiasClockOnAnyComputer)
{
    // The plan is parsed once, outside the loop, so the same values are read under each of the
    // zones.
    Trip trip = workOrder(u"w"_qs, "t1");
    trip.activities[0].dateTime = *Instant::parseIso(u"2026-12-10T10:00:00"_qs); // 08:00 UTC
    trip.activities[1].dateTime = *Instant::parseIso(u"2026-12-10T20:00:00"_qs); // 18:00 UTC
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const testing::LocalTimeZone machine(zone);
        const auto window = providerTrackWindow(trip, kPlace, minutes(100000));
        ASSERT_TRUE(window);
        // Twelve hours before 08:00 UTC. Read on Tokyo's clock, 10:00 would be 01:00 UTC and the
        // window would start seven hours too early; on New York's it would be 15:00 UTC, and the
        // stop would not yet count as planned one minute after the zero point.
        EXPECT_EQ(window->first, minutes(-720));
        EXPECT_EQ(window->second, minutes(600 + 360));
        EXPECT_EQ(providerTrackWindow(trip, kPlace, minutes(30))->second, minutes(30));
        EXPECT_EQ(latestMatchingLoadingTime(trip, kPlace, minutes(1)), trip.activities[0].dateTime) << "planned by now";
        EXPECT_EQ(latestMatchingLoadingTime(trip, kPlace, minutes(-1)), std::nullopt) << "not yet planned";
    }
}

TEST(GpsLoadingVisitDriver, StoredTracksFirstThenProvidersInLinkOrder)
{
    Driver d;
    // With the clock at 1440 minutes, only three of these have a matching stop that is due: one
    // has a stored track, one must be fetched, and the one without a truck has no provider to ask.
    // The work order for Beta Port is left out by its address.
    d.trips = {workOrder(u"stored"_qs, "t1", -1440), workOrder(u"fetched"_qs, "t2"), workOrder(u"future"_qs, "t1", 5000),
               workOrder(u"elsewhere"_qs, "t1", 0, u"Beta Port"_qs), workOrder(u"no-truck"_qs, nullptr, -60)};
    d.stores.stored.insert(u"stored"_qs, visitTrack(-1440));
    // The failing link is newer than the working one, so it's tried first and its failure must not
    // end the search. The inactive link is newer still, but must not be asked.
    d.stores.links = {link("t2", "acc", "broken", true, "2026-12-01T00:00:00Z"),
                      link("t2", "acc", "works", true, "2026-11-01T00:00:00Z"),
                      link("t2", "acc", "never", false, "2026-12-05T00:00:00Z")};
    d.stores.failingVehicles = {u"broken"_qs};
    d.stores.providerTracks.insert(u"works"_qs, visitTrack());
    // The account is remembered but not signed in, so the service has to sign in before it can
    // fetch.
    d.stores.remembered = {u"acc"_qs};

    const LoadingVisitStatistics s = d.ask();
    EXPECT_EQ(s.visitMicros.size(), 2) << "the stored visit and the fetched one";
    ASSERT_TRUE(s.averageMicros);
    EXPECT_NEAR(double(*s.averageMicros) / kMinute, 72.0, 1.0); // entered at -6, left at 66 minutes
    EXPECT_EQ(d.stores.readChunkSizes, QList<int>{3}) << "the three with a matching stop by now";
    EXPECT_EQ(d.stores.signIns, 1) << "the fetched work order's account was not signed in";
    EXPECT_EQ(d.stores.historyAsks, (QStringList{u"acc/broken"_qs, u"acc/works"_qs})) << "one link after the other";
    EXPECT_EQ(d.stores.stored.value(u"fetched"_qs).size(), visitTrack().size()) << "the fetched track is stored";

    // Within 900 s the answer is the cached one; after that the work orders are read again.
    d.clock.advance(std::chrono::seconds(900));
    EXPECT_EQ(d.ask().visitMicros.size(), 2);
    EXPECT_EQ(d.tripLoads, 1);
    d.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(d.ask().visitMicros.size(), 2);
    EXPECT_EQ(d.tripLoads, 2);
    EXPECT_EQ(d.stores.historyAsks.size(), 2) << "the stored track now answers";
}

TEST(GpsLoadingVisitDriver, WhatIsReadFetchedAndStoredIsBounded)
{
    Driver d;
    // Each work order is an hour older than the one before, so all sixty are due and the newest
    // fifty are well defined.
    for (int i = 0; i < 60; ++i)
        d.trips.append(workOrder(u"w%1"_qs.arg(i, 2, 10, QChar(u'0')), "t1", -60.0 * i));
    d.stores.links = {link("t1", "acc", "v1", true, nullptr)};
    d.stores.signedIn = {u"acc"_qs};
    // Every point is 50 km away, so no visit can come out of it. Its 1200 points are more than two
    // full batches: 500, 500 and the remaining 200.
    QList<GpsHistoryPoint> longTrack;
    for (int i = 0; i < 1200; ++i)
        longTrack.append(point(-600 + i, 50000));
    d.stores.providerTracks.insert(u"v1"_qs, longTrack);
    // The failed read must not end the request: the work orders go on to the providers, which
    // brings the limit on fetches into play.
    d.stores.failStoredReads = true;

    const LoadingVisitStatistics s = d.ask();
    EXPECT_TRUE(s.visitMicros.isEmpty());
    EXPECT_FALSE(s.averageMicros);
    EXPECT_EQ(d.stores.readChunkSizes, (QList<int>{50})) << "the 50 newest, in one chunk of at most 100";
    EXPECT_EQ(d.stores.historyAsks.size(), 12) << "at most 12 provider fetches";
    EXPECT_EQ(d.stores.signIns, 0) << "every account already signed in";
    // Only the first three batches are compared, those of the first fetched track; the later
    // fetches store batches of their own.
    EXPECT_EQ(d.stores.storeBatchSizes.mid(0, 3), (QList<int>{500, 500, 200})) << "stored in batches of 500";

    // A blank address asks nothing.
    Driver blank;
    // A comma between spaces leaves no address, so the service must answer without even reading
    // the work orders.
    EXPECT_FALSE(blank.ask(u"  ,  "_qs).averageMicros);
    EXPECT_EQ(blank.tripLoads, 0);
}

} // namespace
} // namespace quorvane
