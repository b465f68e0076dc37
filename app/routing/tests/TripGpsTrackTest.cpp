// The driven track of a work order for the route comparison (cleaning, the stop check, stored
// before fetched, what each fetch policy may ask) and the comparison's own steps around it: the
// refresh marker used once, a missing record, a provider that went, and the record's time limit.

#include "routing/planning/RouteComparisonProviders.h"
#include "routing/api/TripGpsRepository.h"
#include "routing/planning/PlannedRouteGeometryService.h"
#include "routing/tests/TripGpsStandIns.h"
#include "domain/tests/catalogue/TripStops.h"

#include "core/runtime/AppErrors.h"
#include "testing/CapturedLog.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/ExpectedWarnings.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

Instant instantAt(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

GpsHistoryPoint gps(double lat, double lng, const char* when)
{
    GpsHistoryPoint p;
    p.position = LatLng{lat, lng};
    p.happens = instantAt(when);
    return p;
}

TripActivity stop(TripActivityType type, double lat, double lng, const char* when)
{
    TripActivity s = testing::tripStop(type, {}, instantAt(when), lat, lng);
    // Arrived as planned, as the truck's GPS history showed.
    s.confirmedArrivalAt = s.dateTime;
    s.arrivalConfirmationSource = TripArrivalConfirmationSource::history;
    return s;
}

// Sofia to Plovdiv, planned along the motorway, and driven.
Trip workOrder()
{
    Trip trip;
    trip.id = u"t1"_s;
    trip.status = u"completed"_s;
    trip.truckId = u"truck-1"_s;
    trip.updatedAt = instantAt("2026-12-19T08:00:00Z");
    trip.activities = {stop(TripActivityType::loading, 42.6977, 23.3219, "2026-12-19T08:00:00Z"),
        stop(TripActivityType::unloading, 42.1354, 24.7453, "2026-12-19T12:00:00Z")};
    trip.plannedRoutePolyline = QList<QList<double>>{{42.6977, 23.3219}, {42.42, 24.0}, {42.1354, 24.7453}};
    return trip;
}

// The driven track: on the planned line but for a detour of about 8 km north in the middle.
QList<GpsHistoryPoint> drivenWithDetour()
{
    QList<GpsHistoryPoint> points;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        double lat;
        double lng;
        if (f <= 0.5) {
            lat = 42.6977 + (42.42 - 42.6977) * f * 2;
            lng = 23.3219 + (24.0 - 23.3219) * f * 2;
        } else {
            lat = 42.42 + (42.1354 - 42.42) * (f - 0.5) * 2;
            lng = 24.0 + (24.7453 - 24.0) * (f - 0.5) * 2;
        }
        if (i >= 18 && i <= 22)
            lat += 0.075;
        const Instant when = instantAt("2026-12-19T08:00:00Z").addSecs(i * 360);
        GpsHistoryPoint p;
        p.position = LatLng{lat, lng};
        p.happens = when;
        points.append(p);
    }
    return points;
}

TEST(TripGpsTrack, CleaningDropsInvalidRepeatedAndOutOfWindowPoints)
{
    const QList<GpsHistoryPoint> raw{gps(42.1, 23.1, "2026-12-19T09:00:00Z"), gps(42.0, 23.0, "2026-12-19T08:00:00Z"),
        gps(42.0000004, 23.0000004, "2026-12-19T08:01:00Z") /* the same position in both */,
        gps(42.0000004, 23.0000010, "2026-12-19T08:02:00Z") /* moved in longitude */, gps(91.0, 23.0, "2026-12-19T08:03:00Z"),
        gps(42.2, qQNaN(), "2026-12-19T08:04:00Z"), gps(0.0000004, 0.0000009, "2026-12-19T08:05:00Z") /* no fix */,
        gps(42.3, 23.3, "2026-12-20T08:00:00Z")};
    const QList<TrackPoint> all = cleanTrackPoints(raw, std::nullopt, std::nullopt);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].recordedAt, instantAt("2026-12-19T08:00:00Z")) << "ordered by time";
    EXPECT_DOUBLE_EQ(all[1].longitude, 23.0000010);
    EXPECT_DOUBLE_EQ(all[2].latitude, 42.1);

    const QList<TrackPoint> window = cleanTrackPoints(raw, instantAt("2026-12-19T08:01:30Z"), instantAt("2026-12-19T12:00:00Z"));
    ASSERT_EQ(window.size(), 2);
    EXPECT_EQ(window.first().recordedAt, instantAt("2026-12-19T08:02:00Z"));
    EXPECT_EQ(window.last().recordedAt, instantAt("2026-12-19T09:00:00Z"));
}

TEST(TripGpsTrack, ATrackCountsOnlyFromNearTheFirstToNearTheLastStop)
{
    const Trip trip = workOrder();
    const TrackPoint sofia{42.6977, 23.3219, std::nullopt};
    const TrackPoint plovdiv{42.1354, 24.7453, std::nullopt};
    const TrackPoint pernik{42.6052, 23.0378, std::nullopt};  // about 25 km from Sofia
    const TrackPoint kyustendil{42.2839, 22.6911, std::nullopt};  // about 70 km
    const struct {
        const char* name;
        QList<TrackPoint> track;
        bool fits;
    } cases[] = {{"stop to stop", {sofia, plovdiv}, true}, {"25 km off at the start", {pernik, plovdiv}, true},
        {"70 km off at the start", {kyustendil, plovdiv}, false},
        {"49.5 km north at the start", {TrackPoint{43.14286, 23.3219, std::nullopt}, plovdiv}, true},
        {"51 km north at the start", {TrackPoint{43.15635, 23.3219, std::nullopt}, plovdiv}, false}, {"the wrong way round", {plovdiv, sofia}, false},
        {"one point", {sofia}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(trackFitsWorkOrder(c.track, trip), c.fits) << c.name;

    Trip custom = trip;
    custom.activities[1].type = TripActivityType::custom;
    EXPECT_TRUE(trackFitsWorkOrder({kyustendil, pernik}, custom)) << "one route stop: any track of two points";
}

// The truck's links for a route, in link order: a work order's creation is a stored instant, so an
// inactive link changed before it stays with the active ones; other trucks' links go.
TEST(TripGpsTrack, ATrucksLinksKeepTheirOrderWhetherActiveOrChangedBeforeTheWorkOrder)
{
    Trip trip = workOrder();
    trip.createdAt = instantAt("2026-12-18T10:00:00Z");
    const auto link = [](const char* vehicle, const char* truck, bool active, const char* updated) {
        GpsTruckProviderLink made;
        made.truckId = QString::fromLatin1(truck);
        made.vehicleId = QString::fromLatin1(vehicle);
        made.isActive = active;
        made.updatedAt = instantAt(updated);
        return made;
    };
    const QList<GpsTruckProviderLink> links = {link("v3", "truck-1", false, "2026-12-01T09:00:00Z"),
        link("v1", "truck-2", true, "2026-12-19T09:00:00Z"), link("v2", "truck-1", true, "2026-12-19T09:00:00Z"),
        link("v4", "truck-1", false, "2026-12-19T09:00:00Z")};
    QStringList vehicles;
    for (const GpsTruckProviderLink& kept : TripGpsRepository::linksForTruck(links, trip, u"truck-1"_s))
        vehicles << kept.vehicleId;
    EXPECT_EQ(vehicles, (QStringList{u"v3"_s, u"v2"_s, u"v4"_s}));
    EXPECT_TRUE(TripGpsRepository::linksForTruck(links, trip, u"truck-9"_s).isEmpty());
}

TEST(TripGpsTrack, ActualsCutOverIsTheFirstStopsSofiaDay)
{
    const struct {
        const char* firstStop;
        bool after;
    } cases[] = {{"2026-10-31T21:59:00Z", false} /* 23:59 in Sofia */, {"2026-10-31T22:00:00Z", true} /* midnight */,
        {"2026-12-19T08:00:00Z", true}};
    for (const auto& c : cases) {
        Trip trip = workOrder();
        trip.activities[0].dateTime = instantAt(c.firstStop);
        trip.activities[1].dateTime = instantAt("2026-12-30T08:00:00Z");
        EXPECT_EQ(isOnOrAfterActualsCutover(trip), c.after) << c.firstStop;
    }
}

class TripGpsRepositoryTest : public ::testing::Test {
protected:
    TripGpsRepositoryTest() { account.truckId = u"truck-1"_s; }

    QList<TrackPoint> load(RouteComparisonFetchPolicy policy, bool force = false)
    {
        return runTask(repository.loadTripRoute(workOrder(), std::nullopt, std::nullopt, true, force, policy));
    }

    testing::MemoryTripGpsHistory stored;
    testing::OneGpsAccount account;
    testing::ManualClock gpsClock{instantAt("2026-12-20T09:00:00Z")};
    // What the repository wrote onto the work order; `failWrites` makes the write fail.
    QHash<QString, QList<QList<double>>> written;
    bool failWrites = false;
    TripGpsRepository repository{stored, account, account, nullptr, gpsClock,
        [this](QList<QList<double>> pairs, QString id) -> QCoro::Task<void> {
            if (failWrites)
                throw std::runtime_error("work order not writable");
            written.insert(id, pairs);
            co_return;
        }};
};

TEST_F(TripGpsRepositoryTest, StoredPointsComeFirstAndCachedOnlyNeverAsksTheProvider)
{
    account.track = drivenWithDetour();
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::cachedOnly).isEmpty());
    EXPECT_EQ(account.historyCalls, 0);

    stored.points.insert(u"t1"_s, drivenWithDetour());
    EXPECT_EQ(load(RouteComparisonFetchPolicy::cachedOnly).size(), 41);
    EXPECT_EQ(load(RouteComparisonFetchPolicy::allowBackfill).size(), 41);
    EXPECT_EQ(account.historyCalls, 0) << "a stored track that fits is not fetched again";

    // Stored points outside the stops' window, or a track that does not reach the stops, do not count.
    stored.points[u"t1"_s] = {gps(42.6977, 23.3219, "2026-12-10T08:00:00Z"), gps(42.1354, 24.7453, "2026-12-10T12:00:00Z")};
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::cachedOnly).isEmpty());
    stored.points[u"t1"_s] = {gps(42.6977, 23.3219, "2026-12-19T08:00:00Z"), gps(43.2141, 27.9147, "2026-12-19T12:00:00Z")};
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::cachedOnly).isEmpty());
}

TEST_F(TripGpsRepositoryTest, BackfillFetchesTheWindowStoresItAndSurvivesFailures)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning1(QStringLiteral("GPS history fetch failed:"));
    const quorvane::testing::ExpectedWarning expectedWarning2(QStringLiteral("stored GPS points unavailable:"));
    const quorvane::testing::ExpectedWarning expectedWarning3(QStringLiteral("stored GPS route unavailable:"));
    account.track = drivenWithDetour();
    EXPECT_EQ(load(RouteComparisonFetchPolicy::allowBackfill).size(), 41);
    EXPECT_EQ(account.historyCalls, 1);
    EXPECT_EQ(stored.points.value(u"t1"_s).size(), 41) << "kept for the next comparison";

    // Forced: the provider is asked although a stored track fits; when it fails the stored one is used.
    account.failHistory = true;
    EXPECT_EQ(load(RouteComparisonFetchPolicy::allowBackfill, true).size(), 41);
    EXPECT_EQ(account.historyCalls, 2);

    // Unreadable stored data and a failing provider: no track, no failure.
    stored.failReads = true;
    stored.routes.clear();
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::allowBackfill).isEmpty());
    EXPECT_EQ(account.historyCalls, 3);

    // A work order without truck has no provider to ask.
    stored.failReads = false;
    stored.points.clear();
    account.failHistory = false;
    Trip noTruck = workOrder();
    noTruck.truckId = std::nullopt;
    EXPECT_TRUE(runTask(repository.loadTripRoute(noTruck, std::nullopt, std::nullopt, true)).isEmpty());
    EXPECT_EQ(account.historyCalls, 3);
}

// Reads of the same work order, truck and window while the provider is being asked share that
// one answer (and its failure); once it ended, or for another window, the provider is asked again.
TEST_F(TripGpsRepositoryTest, EqualReadsUnderWayShareOneFetch)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("GPS history fetch failed:"));
    account.track = drivenWithDetour();
    account.slowOn = &gpsClock;
    const auto loading = [this](Trip trip) {
        return repository.loadTripRoute(std::move(trip), std::nullopt, std::nullopt, true, true);
    };
    auto first = loading(workOrder());
    auto second = loading(workOrder());
    Trip later = workOrder();
    later.activities.last().confirmedArrivalAt = later.activities.last().dateTime.addSecs(3600);
    auto other = loading(later);
    gpsClock.advance(std::chrono::seconds(5));
    EXPECT_EQ(runTask(std::move(first)).size(), 41);
    EXPECT_EQ(runTask(std::move(second)).size(), 41);
    runTask(std::move(other));
    EXPECT_EQ(account.historyCalls, 2) << "one fetch for the two equal reads, one for the other window";

    account.failHistory = true;
    auto failing = loading(workOrder());
    auto sharing = loading(workOrder());
    gpsClock.advance(std::chrono::seconds(5));
    // The failed fetch answers no track to both, from the stored points.
    EXPECT_EQ(runTask(std::move(failing)).size(), 41);
    EXPECT_EQ(runTask(std::move(sharing)).size(), 41);
    EXPECT_EQ(account.historyCalls, 3);
    account.failHistory = false;
    auto again = loading(workOrder());
    gpsClock.advance(std::chrono::seconds(5));
    runTask(std::move(again));
    EXPECT_EQ(account.historyCalls, 4) << "an ended fetch is not shared";
}

// A track fetched from the provider is kept with the snapshot (for the inputs and the window it
// was asked for) and on the work order; when those writes fail they are logged and the route is
// answered all the same. A track that does not reach the stops is neither kept nor answered.
TEST_F(TripGpsRepositoryTest, AFetchedRouteIsKeptInAllThreePlacesAndItsFailedWritesAreLogged)
{
    account.track = drivenWithDetour();
    const Instant from = instantAt("2026-12-19T07:00:00Z");
    const Instant to = instantAt("2026-12-19T13:00:00Z");
    const auto fetch = [&] {
        return runTask(repository.loadTripRoute(workOrder(), to, from, true, true, RouteComparisonFetchPolicy::allowBackfill));
    };
    ASSERT_EQ(fetch().size(), 41);
    ASSERT_TRUE(stored.routes.contains(u"t1"_s));
    const testing::MemoryTripGpsHistory::StoredRoute route = stored.routes.value(u"t1"_s);
    EXPECT_EQ(route.polyline.size(), 41);
    EXPECT_EQ(route.windowStart, from);
    EXPECT_EQ(route.windowEnd, to);
    GpsTruckProviderLink link;
    link.truckId = u"truck-1"_s;
    link.accountId = u"acc-1"_s;
    link.vehicleId = u"veh-1"_s;
    EXPECT_EQ(route.fingerprint, tripGpsInputFingerprint(workOrder(), {link})) << "the inputs it belongs to";
    EXPECT_EQ(written.value(u"t1"_s), route.polyline) << "the work order's own route";

    testing::CapturedLog capture;
    const QStringList& logged = capture.lines();
    stored.failStores = true;
    failWrites = true;
    const qsizetype answered = fetch().size();
    capture.stop();
    EXPECT_EQ(answered, 41) << "the writes' failures lose no route";
    EXPECT_TRUE(logged.contains(u"Could not store GPS route snapshot for t1: snapshot not writable"_s)) << logged.join(u'|').toStdString();
    EXPECT_TRUE(logged.contains(u"Could not store work order GPS route for t1: work order not writable"_s));

    // Once the account it was given went, the repository asks and writes nothing more.
    stored.failStores = false;
    failWrites = false;
    written.clear();
    AsyncGuard accountLife;
    repository.followOwner(accountLife.ticket());
    accountLife.advance();
    const int asked = account.historyCalls;
    EXPECT_TRUE(fetch().isEmpty());
    EXPECT_EQ(account.historyCalls, asked);
    EXPECT_TRUE(written.isEmpty());
    repository.followOwner(accountLife.ticket());

    // A provider answer that misses the last stop by far is no route of this work order.
    stored = {};
    written.clear();
    account.track = {gps(42.6977, 23.3219, "2026-12-19T08:00:00Z"), gps(43.2141, 27.9147, "2026-12-19T12:00:00Z")};
    EXPECT_TRUE(fetch().isEmpty());
    EXPECT_TRUE(stored.points.isEmpty() && stored.routes.isEmpty() && written.isEmpty());
}

// The sources in their order of cost, each with the window it belongs to: the snapshot's route
// only for its own window, a work order without a window of its own (completed, arrivals not
// confirmed) has no route and asks nobody, and the work order's own route serves only a read
// without bounds.
TEST_F(TripGpsRepositoryTest, EachStoredSourceServesOnlyTheWindowItBelongsTo)
{
    const Instant from = instantAt("2026-12-19T08:00:00Z");
    const Instant to = instantAt("2026-12-19T12:00:00Z");
    QList<QList<double>> pairs;
    for (const GpsHistoryPoint& point : drivenWithDetour())
        pairs.append({point.position.latitude, point.position.longitude});
    GpsTruckProviderLink link;
    link.truckId = u"truck-1"_s;
    link.accountId = u"acc-1"_s;
    link.vehicleId = u"veh-1"_s;
    const QString fingerprint = tripGpsInputFingerprint(workOrder(), {link});

    // The snapshot's route for the confirmed window answers before the points are read.
    stored.routes.insert(u"t1"_s, {fingerprint, pairs, from, to});
    EXPECT_EQ(load(RouteComparisonFetchPolicy::cachedOnly).size(), 41);
    EXPECT_EQ(stored.reads, 0);
    // Another window, or other inputs: ignored, and with nothing else stored there is no route.
    stored.routes[u"t1"_s].windowEnd = to.addSecs(60);
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::cachedOnly).isEmpty());
    stored.routes[u"t1"_s] = {u"other inputs"_s, pairs, from, to};
    EXPECT_TRUE(load(RouteComparisonFetchPolicy::cachedOnly).isEmpty());
    stored.routes.clear();

    // Completed without confirmed arrivals: no window, so no route, and the provider is not asked.
    account.track = drivenWithDetour();
    Trip unconfirmed = workOrder();
    for (TripActivity& s : unconfirmed.activities)
        s.confirmedArrivalAt = std::nullopt;
    EXPECT_TRUE(runTask(repository.loadTripRoute(unconfirmed, std::nullopt, std::nullopt, true)).isEmpty());
    EXPECT_EQ(account.historyCalls, 0);

    // The work order's own route has no window: it serves a read without bounds only.
    Trip own = unconfirmed;
    own.actualRoutePolyline = pairs;
    EXPECT_EQ(runTask(repository.loadTripRoute(own, std::nullopt, std::nullopt, false, false,
                  RouteComparisonFetchPolicy::cachedOnly)).size(), 41);
    EXPECT_TRUE(runTask(repository.loadTripRoute(own, to, from, false, false, RouteComparisonFetchPolicy::cachedOnly)).isEmpty());
    EXPECT_EQ(account.historyCalls, 0);
}

// Stands in for the GPS area's arrival sync: confirms every stop as planned.
class ConfirmingArrivals final : public TripRouteArrivals {
public:
    int calls = 0;
    QCoro::Task<Trip> syncTripArrivalsFromGps(Trip trip) override
    {
        ++calls;
        for (TripActivity& s : trip.activities) {
            s.confirmedArrivalAt = s.dateTime;
            s.arrivalConfirmationSource = TripArrivalConfirmationSource::history;
        }
        co_return trip;
    }
};

// A fetch whose window comes from the stops first has their arrivals confirmed from GPS and asks
// for the confirmed window; a fetch given its window syncs nothing. A link's account without a
// session falls back to another signed-in account of the same provider.
TEST_F(TripGpsRepositoryTest, ADerivedWindowWaitsForTheArrivalsAndSignedOutLinksFallBackToTheProvidersAccounts)
{
    auto arrivals = std::make_shared<ConfirmingArrivals>();
    TripGpsRepository synced{stored, account, account, nullptr, gpsClock, {}, arrivals};
    account.track = drivenWithDetour();
    Trip open = workOrder();
    open.status = u"active"_s;
    for (TripActivity& s : open.activities)
        s.confirmedArrivalAt = std::nullopt;

    EXPECT_EQ(runTask(synced.loadTripRoute(open, std::nullopt, std::nullopt, false)).size(), 41);
    EXPECT_EQ(arrivals->calls, 1);
    ASSERT_EQ(account.asked.size(), 1);
    EXPECT_EQ(account.asked[0].from, instantAt("2026-12-19T08:00:00Z")) << "the first confirmed loading";

    stored = {};
    EXPECT_EQ(runTask(synced.loadTripRoute(open, instantAt("2026-12-19T13:00:00Z"), instantAt("2026-12-19T07:00:00Z"), false)).size(), 41);
    EXPECT_EQ(arrivals->calls, 1) << "a given window needs no arrivals";

    stored = {};
    account.asked.clear();
    account.provider = GpsProvider::rangeGps;
    account.signedIn = {u"acc-2"_s};
    GpsAccount other;
    other.id = u"acc-2"_s;
    other.provider = GpsProvider::rangeGps;
    other.isEnabled = true;
    GpsAccount elsewhere = other;
    elsewhere.id = u"acc-3"_s;
    elsewhere.provider = GpsProvider::advanceGps;
    account.accounts = {elsewhere, other};
    EXPECT_EQ(runTask(synced.loadTripRoute(workOrder(), std::nullopt, std::nullopt, true)).size(), 41);
    ASSERT_EQ(account.asked.size(), 1);
    EXPECT_EQ(account.asked[0].accountId, u"acc-2"_s);
}

class ComputeRouteComparisonTest : public TripGpsRepositoryTest {
protected:
    RouteComparisonContext context(std::function<bool()> live = {}, TripGpsRepository* gps = nullptr)
    {
        return RouteComparisonContext{gps ? *gps : repository,
            [this](QString) -> QCoro::Task<std::optional<Trip>> {
                ++recordReads;
                co_return record;
            },
            clock, pool, std::move(live)};
    }

    std::optional<Trip> record = workOrder();
    int recordReads = 0;
    testing::ManualClock clock{instantAt("2026-12-20T09:00:00Z")};
    QThreadPool pool;
};

TEST_F(ComputeRouteComparisonTest, ARefreshFetchesAfreshOnceAndTheDetourIsFound)
{
    stored.points.insert(u"t1"_s, drivenWithDetour());
    account.track = drivenWithDetour();
    RouteComparisonRequest request{workOrder(), std::nullopt, std::nullopt, RouteComparisonFetchPolicy::cachedOnly,
        std::make_shared<RouteComparisonRefresh>()};

    const std::optional<RouteComparison> first = runTask(computeRouteComparison(context(), request));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isAnalysable());
    EXPECT_EQ(first->source, PlannedRouteGeometrySource::saved);
    ASSERT_EQ(first->offRouteSections.size(), 1);
    EXPECT_GT(first->offRouteSections.first().worstGapKm, 5.0);
    EXPECT_EQ(account.historyCalls, 1) << "the pending refresh forced a fetch despite cachedOnly";
    EXPECT_FALSE(request.refresh->pending());

    const std::optional<RouteComparison> again = runTask(computeRouteComparison(context(), request));
    ASSERT_TRUE(again);
    EXPECT_EQ(account.historyCalls, 1) << "a consumed marker does not fetch again";
}

TEST_F(ComputeRouteComparisonTest, NoHistoryGivesThePlannedLineOnly)
{
    const std::optional<RouteComparison> none =
        runTask(computeRouteComparison(context(), RouteComparisonRequest{workOrder(), {}, {}, RouteComparisonFetchPolicy::allowBackfill, {}}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->plannedPoints.size(), 3);
    EXPECT_TRUE(none->actualPoints.isEmpty());
    EXPECT_FALSE(none->isAnalysable());
}

TEST_F(ComputeRouteComparisonTest, AMissingRecordOrAGoneProviderGivesNoneAndKeepsTheMarker)
{
    auto marker = std::make_shared<RouteComparisonRefresh>();
    const RouteComparisonRequest request{workOrder(), {}, {}, RouteComparisonFetchPolicy::cachedOnly, marker};
    EXPECT_FALSE(runTask(computeRouteComparison(context([] { return false; }), request)));
    EXPECT_TRUE(marker->pending());
    record = std::nullopt;
    EXPECT_FALSE(runTask(computeRouteComparison(context(), request)));
    EXPECT_TRUE(marker->pending());
    EXPECT_EQ(account.historyCalls, 0);
}

// A rebuilt route that answers only after `delay` on the clock; nothing of the caller is read after it.
QCoro::Task<QList<RouteResult>> noRouteAfter(Clock& clock, std::chrono::seconds delay)
{
    co_await clock.sleep(delay);
    co_return QList<RouteResult>{};
}

TEST_F(ComputeRouteComparisonTest, AComparisonThatOutlivesItsRepositoryStopsBeforeTheTrack)
{
    stored.points.insert(u"t1"_s, drivenWithDetour());
    Trip unplanned = workOrder();
    unplanned.plannedRoutePolyline = std::nullopt;
    record = unplanned;
    int routeCalls = 0;
    PlannedRouteGeometryHooks hooks;
    hooks.calculateRoutes = [this, &routeCalls](TruckVehicleProfile, QList<RouteWaypoint>) {
        ++routeCalls;
        return noRouteAfter(clock, std::chrono::seconds(30));
    };
    auto gps = std::make_unique<TripGpsRepository>(
        stored, account, account, std::make_shared<PlannedRouteGeometryService>(hooks, clock), clock);
    bool ended = false;
    std::optional<RouteComparison> comparison;
    auto running = [](QCoro::Task<std::optional<RouteComparison>> t, std::optional<RouteComparison>& out, bool& done) -> QCoro::Task<void> {
        out = co_await std::move(t);
        done = true;
    }(computeRouteComparison(context({}, gps.get()), RouteComparisonRequest{unplanned, {}, {}, RouteComparisonFetchPolicy::allowBackfill, {}}),
        comparison, ended);
    ASSERT_EQ(routeCalls, 1) << "the planned side is being rebuilt";
    EXPECT_FALSE(ended);

    // The account's container goes while the rebuild waits; its time limit then ends the planned
    // side, and the comparison must not ask the repository that is gone for the track.
    gps.reset();
    const int reads = stored.reads;
    clock.advance(PlannedRouteGeometryService::kReconstructionLimit);
    runTask(std::move(running));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(comparison);
    EXPECT_EQ(stored.reads, reads);
    EXPECT_EQ(account.historyCalls, 0);
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(routeCalls, 1);
}

TEST_F(ComputeRouteComparisonTest, ARecordThatNeverComesFailsAfterTwentySeconds)
{
    RouteComparisonContext waiting = context();
    waiting.readTrip = [](QString) -> QCoro::Task<std::optional<Trip>> {
        // Never answers within the test: the time limit, on the test's clock, has to end it.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return std::nullopt;
    };
    auto task = computeRouteComparison(std::move(waiting), RouteComparisonRequest{workOrder(), {}, {}, {}, {}});
    bool failed = false;
    auto running = [](QCoro::Task<std::optional<RouteComparison>> t, bool& out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const TimeoutError&) {
            out = true;
        }
    }(std::move(task), failed);
    clock.advance(std::chrono::seconds(19));
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
    clock.advance(std::chrono::seconds(2));
    runTask(std::move(running));
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace quorvane
