// The GPS actual distance of completed work orders through the source the GPS module gives the
// work orders, on the real local backend with the truck's RangeGPS account on its fake: the stops'
// arrivals confirmed from the history before the distance is measured between them, the stop
// probe's window, the odometer distance and fuel written to the snapshot and the work order, the
// snapshot reused by the next list without asking the provider, a changed stop measured again,
// and a result of a signed-out truck not stored.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/models/RecordJson.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "gps/GpsModule.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/accounts/GpsCredentialStore.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsProviderFactory.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/geofences/TripArrivalSync.h"
#include "gps/tests/QuietGpsProviderClient.h"
#include "gps/tests/TripGpsTestBackend.h"
#include "gps/tracks/TripGpsActualsResolver.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "routing/api/TripRouteArrivals.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/RangeGpsFake.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/bulk/BulkWorkOrderService.h"
#include "work_orders/services/TripActualDistanceService.h"
#include "work_orders/services/WorkOrderStatusService.h"
#include "testing/ExpectedWarnings.h"

#include <QCoro/QCoroTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using testing::HttpAnswer;
using testing::runTask;

constexpr qint64 kDay = 1797638400; // 2026-12-19T00:00:00Z

Json rangeTime(qint64 seconds)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return Json{{"year", at.date().year()}, {"month", at.date().month()}, {"day", at.date().day()},
        {"hour", at.time().hour()}, {"minute", at.time().minute()}, {"seconds", at.time().second()}};
}

// RangeGPS history of 19 December: ten minutes at the Sofia stop from 07:00 UTC, the drive to
// Plovdiv (150 km on the odometer, 45 l of fuel) arriving 11:00, twenty minutes there.
HttpAnswer drivenDay()
{
    Json list = Json::array();
    const auto add = [&](qint64 at, double lat, double lng, double km, double fuel) {
        list.push_back(Json{{"coordinate", {{"latitude", lat}, {"longitude", lng}}}, {"speed", 70}, {"heading", 120},
            {"ignitionState", "ON"}, {"totaldistance", km * 1000}, {"totalfuel", fuel * 1000}, {"dateTime", rangeTime(at)}});
    };
    const qint64 start = kDay + 7 * 3600;
    for (int m = 0; m <= 10; m += 5)
        add(start + m * 60, 42.6977, 23.3219, 10000, 5000);
    for (int i = 1; i <= 46; ++i) {
        const double f = i / 46.0;
        add(start + 600 + i * 300, 42.6977 + (42.1354 - 42.6977) * f, 23.3219 + (24.7453 - 23.3219) * f, 10000 + 150 * f,
            5000 + 45 * f);
    }
    for (int m = 5; m <= 20; m += 5)
        add(start + 600 + 46 * 300 + m * 60, 42.1354, 24.7453, 10150, 5045);
    return HttpAnswer::json(Json{{"positionList", list}});
}

HttpAnswer noPositions()
{
    return HttpAnswer::json(Json{{"positionList", Json::array()}});
}

struct World {
    testing::FakeHttpServer server;
    testing::RangeGpsFake range{server};
};

World& world()
{
    static World* instance = new World;
    return *instance;
}

// Company A's owner with a truck linked to RangeGPS vehicle 1001, signed in to that account, in
// the containers the application builds with the GPS module.
struct ActualsAccount {
    Clock& clock;
    World& fakes = world();
    backend::testing::BackendHarness& backend = testing::cappedTrackBackend();
    AccountSeed seed;
    QString company = seed.createCompany(u"Actuals A"_s);
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString userId = seed.signInMember(*client, company, u"actuals-owner"_s);
    testing::TestEncryption encryption;
    CompanyKeyLoader loader{*client, encryption.service};
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    QString truck = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 4410 KT') returning id::text"_s,
        Json::array({company.toStdString()}));
    QString login = *seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                                u"values ($1, 'range_gps', 'Range', 'fleet-range') returning id::text"_s,
        Json::array({company.toStdString()}));
    std::shared_ptr<ScopedGpsAccountRegistry> registry;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;

    explicit ActualsAccount(Clock& used = testing::systemClock()) : clock(used)
    {
        seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, provider_vehicle_id, "
                  u"provider_vehicle_name) values ($1, $2, $3, '1001', 'CA1234AB')"_s,
            Json::array({company.toStdString(), truck.toStdString(), login.toStdString()}));
        if (!runTask(ensureCompanyKeyLoaded(loader)))
            throw std::runtime_error("the company key did not load");
        auto factory = std::make_shared<ServiceGpsProviderClientFactory>(
            GpsServiceSettings{fakes.range.host(), std::nullopt, QUrl(), std::nullopt}, clock);
        registry = std::make_shared<ScopedGpsAccountRegistry>(
            std::make_unique<GpsCredentialStore>(u"company_a.user_o"_s, [] { return true; }, preferences.factory(), secrets,
                clock),
            factory, clock, [] { return 1.0; }, GpsPlaceLabeller());
        GpsAccount range;
        range.id = login;
        range.provider = GpsProvider::rangeGps;
        range.username = QString::fromLatin1(testing::RangeGpsFake::kUser);
        range.label = u"Range"_s;
        range.isEnabled = true;
        if (!runTask(registry->connectAccount(range, QString::fromLatin1(testing::RangeGpsFake::kPassword), false), 20s))
            throw std::runtime_error("the RangeGPS account did not sign in");

        AppModules modules;
        registerGpsModule(modules);
        std::vector<ProviderOverride> overrides = modules.appOverrides();
        overrides.push_back(overrideBackendClient(*client));
        overrides.push_back(encryption.override());
        overrides.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(overrides), testing::systemClock());
        account = accountWith(registry);
    }

    // The user's account over the application, its GPS accounts those of `gps`.
    std::unique_ptr<ProviderContainer> accountWith(std::shared_ptr<GpsAccountRegistry> gps) const
    {
        return std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(company)),
                gpsAccountRegistryProvider.overrideWith([gps](Ref&) { return gps; })});
    }

    // A completed work order from Sofia (09:00) to Plovdiv (14:00) on 19 December, Sofia time.
    QString workOrder(const char* number, const char* unloadingAt = "2026-12-19T14:00:00.000")
    {
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-19T09:00:00.000"},
                                            {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", unloadingAt}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}}});
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, activities) "
                           u"values ($1, $2, $3, 'CB 4410 KT', 'completed', $4::jsonb) returning id::text"_s,
            Json::array({company.toStdString(), number, truck.toStdString(), stops.dump()}));
    }

    QHash<QString, TripActualDistanceResult> watch(QList<QString> ids)
    {
        const TripGpsActualsSource& source = account->read(tripGpsActualsSourceProvider);
        return runTask(source.watch(*account, std::move(ids)), 60s);
    }
    Json row(const QString& sql, const QString& trip)
    {
        const Json rows = seed.rows(sql, Json::array({trip.toStdString()}));
        return rows.empty() ? Json() : rows[0];
    }
};

TEST(TripGpsActualsBackend, CompletedWorkOrderGetsItsArrivalsFromGpsThenItsDistanceAndFuelThenReusesTheSnapshot)
{
    ActualsAccount a;
    World& fakes = a.fakes;
    const QString trip = a.workOrder("WO-10");
    fakes.range.clearLog();
    // The probe reads the planned days in two pieces; the odometer and fuel of its window come from
    // what the account's history already holds.
    fakes.range.queueHistory({drivenDay(), noPositions()});

    const TripActualDistanceResult result = a.watch({trip}).value(trip);
    ASSERT_EQ(result.status, TripActualDistanceStatus::available);
    EXPECT_NEAR(*result.actual_distance_meters, 150000, 1);
    EXPECT_EQ(result.source, kGpsStopProbeDistanceSource);
    EXPECT_EQ(result.provider_label, u"RangeGPS"_s);
    EXPECT_EQ(result.provider_vehicle_name, u"CA1234AB"_s);
    // From the pass at the Sofia stop to five minutes into the stay at Plovdiv.
    EXPECT_EQ(result.query_start_at, Instant::parseIso(u"2026-12-19T07:00:00Z"_s));
    EXPECT_EQ(result.query_end_at, Instant::parseIso(u"2026-12-19T11:05:00Z"_s));
    ASSERT_TRUE(result.fuel_consumed_liters);
    EXPECT_NEAR(*result.fuel_consumed_liters, 45, 0.01);
    EXPECT_NEAR(*result.fuel_consumption_l_per_100_km, 30, 0.01);
    ASSERT_TRUE(result.fuel_distance_km);
    EXPECT_NEAR(*result.fuel_distance_km, 150, 0.01);
    // The odometer's first and last readings of the window, the account that answered, and when.
    EXPECT_EQ(result.first_reading_at, Instant::parseIso(u"2026-12-19T07:00:00Z"_s));
    EXPECT_EQ(result.last_reading_at, Instant::parseIso(u"2026-12-19T11:05:00Z"_s));
    EXPECT_EQ(result.lookup_source, u"linked_account"_s);
    ASSERT_TRUE(result.captured_at);
    EXPECT_LT(std::abs(result.captured_at->microsSinceEpoch() - Instant::nowUtc().microsSinceEpoch()), 60LL * 1000000);

    const Json stored = a.row(u"select actual_distance::text as metres, actual_distance_source as source, "
                              u"jsonb_array_length(actual_route_polyline) as points from public.trips where id = $1"_s,
        trip);
    EXPECT_NEAR(std::stod(stored["metres"].get<std::string>()), 150000, 1);
    EXPECT_EQ(stored["source"], kGpsStopProbeDistanceSource.toStdString());
    // Both arrivals were confirmed from the history before the distance was measured between them:
    // the measured window is theirs, and no stop probe ran (nor stored its track).
    const Json arrivals = a.row(u"select string_agg(to_char((a->>'confirmed_arrival_at')::timestamptz at time zone 'UTC', "
                                u"'HH24:MI') || ' ' || (a->>'arrival_confirmation_source') || ' ' || (a->>'isCompleted'), ', ') "
                                u"as stops from public.trips, jsonb_array_elements(activities) a where id = $1"_s,
        trip);
    EXPECT_EQ(arrivals["stops"], "07:00 history true, 11:00 history true");
    EXPECT_TRUE(stored["points"].is_null());
    const Json snapshot = a.row(u"select actual_status, distance_payload->>'verified_window' as verified, "
                                u"expires_at is null as lasting, jsonb_array_length(route_polyline) as points "
                                u"from public.trip_gps_snapshots where trip_id = $1"_s,
        trip);
    EXPECT_EQ(snapshot["actual_status"], "available");
    EXPECT_EQ(snapshot["verified"], "true");
    EXPECT_EQ(snapshot["lasting"], "t");
    EXPECT_EQ(snapshot["points"], stored["points"]);
    const qsizetype asked = fakes.range.historyWindows().size();
    const QString fingerprint = QString::fromStdString(
        a.row(u"select input_fingerprint from public.trip_gps_snapshots where trip_id = $1"_s, trip)["input_fingerprint"]
            .get<std::string>());

    // The next list reuses the snapshot: no provider request.
    const TripActualDistanceResult again = a.watch({trip}).value(trip);
    EXPECT_EQ(again.status, TripActualDistanceStatus::available);
    EXPECT_NEAR(*again.actual_distance_meters, 150000, 1);
    EXPECT_EQ(again.first_reading_at, result.first_reading_at) << "the snapshot keeps every field";
    EXPECT_EQ(again.last_reading_at, result.last_reading_at);
    EXPECT_EQ(again.lookup_source, result.lookup_source);
    EXPECT_EQ(again.fuel_distance_km, result.fuel_distance_km);
    EXPECT_EQ(again.captured_at ? again.captured_at->microsSinceEpoch() / 1000 : 0,
        result.captured_at->microsSinceEpoch() / 1000);
    EXPECT_EQ(fakes.range.historyWindows().size(), asked);

    // A changed stop: measured again.
    a.seed.exec(u"update public.trips set activities = jsonb_set(activities, '{1,dateTime}', '\"2026-12-19T15:00:00.000\"') "
                u"where id = $1"_s,
        Json::array({trip.toStdString()}));
    a.account->read(tripsRepositoryProvider).invalidateAll();
    const TripActualDistanceResult changed = a.watch({trip}).value(trip);
    EXPECT_EQ(changed.status, TripActualDistanceStatus::available);
    const Json remeasured = a.row(u"select input_fingerprint, actual_status from public.trip_gps_snapshots where trip_id = $1"_s, trip);
    EXPECT_NE(remeasured["input_fingerprint"], fingerprint.toStdString());
    EXPECT_EQ(remeasured["actual_status"], "available");
}

// Forty-four days after the work order, the arrival sync still finds its stops in the history: it
// asks the provider only for the days around the stops, not for the whole time up to today.
TEST(TripGpsActualsBackend, TheArrivalSyncFindsTheStopsOfAWorkOrderCompletedWeeksAgo)
{
    testing::ManualClock clock(*Instant::parseIso(u"2027-02-01T10:00:00Z"_s));
    ActualsAccount a(clock);
    const QString tripId = a.workOrder("WO-44");
    a.fakes.range.clearLog();
    a.fakes.range.queueHistory({noPositions(), drivenDay()});
    TripsRepository& trips = a.account->read(tripsRepositoryProvider);
    TripArrivalSyncService sync(*a.client, trips, *a.registry, clock);
    const Trip read = *runTask(trips.fetchTrip(tripId, true), 20s);

    const Trip stored = runTask(sync.syncTripArrivals(read), 60s);
    EXPECT_GT(stored.updatedAt, read.updatedAt);
    const Json arrivals = a.row(u"select string_agg(to_char((a->>'confirmed_arrival_at')::timestamptz at time zone 'UTC', "
                                u"'HH24:MI') || ' ' || (a->>'arrival_confirmation_source') || ' ' || (a->>'isCompleted'), ', ') "
                                u"as stops from public.trips, jsonb_array_elements(activities) a where id = $1"_s,
        tripId);
    EXPECT_EQ(arrivals["stops"], "07:00 history true, 11:00 history true");
    // Only the days around the stops were asked: from 18 to 20 December.
    const QList<QString> asked = a.fakes.range.historyWindows();
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& window : asked) {
        const QStringList parts = window.split(u'/');
        ASSERT_EQ(parts.size(), 3) << window.toStdString();
        EXPECT_GE(parts[1].toLongLong(), kDay - 86400) << window.toStdString();
        EXPECT_LE(parts[2].toLongLong(), kDay + 2 * 86400) << window.toStdString();
    }
}

// A work order whose unloading comes six weeks after its loading: the history around each stop
// is asked on its own, so the loading is found though the whole stretch exceeds what RangeGPS
// gives at once.
TEST(TripGpsActualsBackend, TheArrivalSyncAsksEachStopsDaysWhenTheStopsAreWeeksApart)
{
    testing::ManualClock clock(*Instant::parseIso(u"2027-02-01T10:00:00Z"_s));
    ActualsAccount a(clock);
    const QString tripId = a.workOrder("WO-45", "2027-01-30T14:00:00.000");
    a.fakes.range.clearLog();
    a.fakes.range.queueHistory({noPositions(), drivenDay()});
    TripsRepository& trips = a.account->read(tripsRepositoryProvider);
    TripArrivalSyncService sync(*a.client, trips, *a.registry, clock);
    const Trip stored = runTask(sync.syncTripArrivals(*runTask(trips.fetchTrip(tripId, true), 20s)), 60s);

    ASSERT_EQ(stored.activities.size(), 2);
    EXPECT_TRUE(stored.activities[0].isCompleted);
    EXPECT_EQ(stored.activities[0].confirmedArrivalAt, Instant::parseIso(u"2026-12-19T07:00:00Z"_s));
    EXPECT_FALSE(stored.activities[1].isCompleted);
    EXPECT_EQ(stored.status, u"in_progress"_s);
    bool between = false;
    for (const QString& window : a.fakes.range.historyWindows()) {
        const QStringList parts = window.split(u'/');
        ASSERT_EQ(parts.size(), 3) << window.toStdString();
        between = between || (parts[2].toLongLong() > kDay + 3 * 86400 && parts[1].toLongLong() < kDay + 40 * 86400);
    }
    EXPECT_FALSE(between) << "the weeks between the stops were not asked";
}

// Where the arrivals are not confirmed, the stop probe finds the window from the history near the
// stops, and the track it read is kept in all three places: the work order's samples, its
// snapshot's route for the probed window, and the work order's own route.
TEST(TripGpsActualsBackend, TheStopProbesTrackIsStoredWithTheWorkOrderAndItsSnapshot)
{
    ActualsAccount a;
    const QString trip = a.workOrder("WO-11");
    a.fakes.range.queueHistory({drivenDay(), noPositions()});
    ProviderContainer& account = *a.account;
    TripsRepository& trips = account.read(tripsRepositoryProvider);
    const QList<Trip> found = runTask(trips.fetchTripsByIds({trip}));
    ASSERT_EQ(found.size(), 1);
    auto& store = dynamic_cast<BackendTripGpsTracks&>(account.read(tripGpsHistoryStoreProvider));
    TripGpsActualsResolver resolver(store, account.read(gpsFleetLinkRepositoryProvider), account.read(gpsAccountRegistryProvider),
        trips, account.clock(), account.lifetimeTicket());
    const TripActualDistanceResult result = runTask(resolver.resolveTrips(found), 60s).value(trip);

    ASSERT_EQ(result.status, TripActualDistanceStatus::available);
    EXPECT_NEAR(*result.actual_distance_meters, 150000, 1);
    const Json samples =
        a.row(u"select count(*)::text as rows, min(device_id) as device from public.trip_gps_history where trip_id = $1"_s, trip);
    EXPECT_GE(std::stoi(samples["rows"].get<std::string>()), 2);
    EXPECT_EQ(samples["device"], "1001") << "kept under the provider's vehicle";
    const Json stored = a.row(u"select jsonb_array_length(actual_route_polyline)::text as points, actual_distance_source as source "
                              u"from public.trips where id = $1"_s,
        trip);
    EXPECT_EQ(stored["source"], kGpsStopProbeDistanceSource.toStdString());
    ASSERT_FALSE(stored["points"].is_null());
    EXPECT_GE(std::stoi(stored["points"].get<std::string>()), 2);
    const Json snapshot =
        a.row(u"select jsonb_array_length(route_polyline)::text as points from public.trip_gps_snapshots where trip_id = $1"_s, trip);
    EXPECT_EQ(snapshot["points"], stored["points"]);
    const Json window = a.row(u"select (route_window_start_at = '2026-12-19T07:00:00Z'::timestamptz "
                              u"and route_window_end_at = '2026-12-19T11:05:00Z'::timestamptz)::text as probed "
                              u"from public.trip_gps_snapshots where trip_id = $1"_s,
        trip);
    EXPECT_EQ(window["probed"], "true") << "the probed window";
    EXPECT_TRUE(account.read(tripRouteArrivalsPoint)) << "a route read for a derived window has the arrivals confirmed first";
}

// A list's completed work orders get their driven route over their confirmed arrivals after their
// results: stored in the snapshot with its window, not asked again once stored, and a work order
// whose truck reported nothing is not asked again within the hour.
TEST(TripGpsActualsBackend, AListsCompletedWorkOrdersGetTheirRouteOverTheirConfirmedArrivalsOnce)
{
    ActualsAccount a;
    World& fakes = a.fakes;
    // Its two stops confirmed from GPS on `day`, at 07:00 and 11:05 UTC.
    const auto confirmed = [&](const char* number, const char* day) {
        const QString trip = a.workOrder(number);
        a.seed.exec(u"update public.trips set activities = jsonb_set(jsonb_set(activities, '{0}', activities->0 || "
                    u"jsonb_build_object('confirmed_arrival_at', $2 || 'T07:00:00Z', 'arrival_confirmation_source', 'history')), "
                    u"'{1}', activities->1 || jsonb_build_object('confirmed_arrival_at', $2 || 'T11:05:00Z', "
                    u"'arrival_confirmation_source', 'geofence')) where id = $1"_s,
            Json::array({trip.toStdString(), day}));
        return trip;
    };
    const QString driven = confirmed("WO-31", "2026-12-19");
    const QString silent = confirmed("WO-32", "2026-12-20");
    const QString open = a.workOrder("WO-33");
    a.seed.exec(u"update public.trips set status = 'active' where id = $1"_s, Json::array({open.toStdString()}));
    const QList<Trip> trips = runTask(a.account->read(tripsRepositoryProvider).fetchTripsByIds({driven, silent, open}), 20s);
    ASSERT_EQ(trips.size(), 3);
    const TripGpsActualsSource& source = a.account->read(tripGpsActualsSourceProvider);
    ASSERT_TRUE(source.syncCompletedTracks);
    QList<QString> failures;
    const auto pass = [&] {
        runTask(source.syncCompletedTracks(*a.account, trips, {},
                    [&](const QString& id, std::exception_ptr) { failures.append(id); }),
            60s);
    };

    fakes.range.clearLog();
    // Each work order is asked its own window, in the list's order.
    fakes.range.queueHistory({drivenDay(), noPositions()});
    pass();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(fakes.range.historyWindows().size(), 2) << "the open work order is not asked";
    const Json route = a.row(u"select jsonb_array_length(route_polyline) as points, "
                             u"to_char(route_window_start_at at time zone 'UTC', 'HH24:MI') as from_at, "
                             u"to_char(route_window_end_at at time zone 'UTC', 'HH24:MI') as to_at "
                             u"from public.trip_gps_snapshots where trip_id = $1"_s,
        driven);
    ASSERT_FALSE(route.is_null()) << "the driven work order's route is stored";
    EXPECT_GE(std::stoi(route["points"].get<std::string>()), 2);
    EXPECT_EQ(route["from_at"], "07:00");
    EXPECT_EQ(route["to_at"], "11:05");
    EXPECT_TRUE(a.row(u"select 1 from public.trip_gps_snapshots where trip_id = $1 and route_polyline is not null"_s, silent).is_null());
    // What the provider answered is the work order's own route too, for a reader without snapshots.
    const Json own = a.row(u"select jsonb_array_length(actual_route_polyline) as points from public.trips where id = $1"_s, driven);
    ASSERT_FALSE(own.is_null());
    EXPECT_EQ(own["points"], route["points"]);

    // The next pass: the stored route is kept, the silent truck waits for its hour.
    pass();
    EXPECT_EQ(fakes.range.historyWindows().size(), 2);
    EXPECT_TRUE(failures.isEmpty());
}

// The account's registry, counting the provider reads that run at once.
class CountingRegistry final : public GpsAccountRegistry {
public:
    explicit CountingRegistry(GpsAccountRegistry& next) : m_next(next) {}
    bool hasClientForAccount(const QString& accountId) const override { return m_next.hasClientForAccount(accountId); }
    GpsProviderClient* clientForAccount(const QString& accountId) const override { return m_next.clientForAccount(accountId); }
    QCoro::Task<void> signInRememberedAccounts() override { return m_next.signInRememberedAccounts(); }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString vehicleId, Instant from, Instant to) override
    {
        ++running;
        most = std::max(most, running);
        ++calls;
        try {
            auto reading = m_next.history(accountId, vehicleId, from, to);
            QList<GpsHistoryPoint> points = co_await std::move(reading);
            // A provider that answers slowly, as a real one does: the reads that run side by side
            // then overlap however busy the machine is.
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            --running;
            co_return points;
        } catch (...) {
            --running;
            throw;
        }
    }
    int running = 0;
    int most = 0;
    int calls = 0;

private:
    GpsAccountRegistry& m_next;
};

TEST(TripGpsActualsBackend, AtMostFourWorkOrdersAreMeasuredAtOnce)
{
    ActualsAccount a;
    auto counting = std::make_shared<CountingRegistry>(*a.registry);
    const std::unique_ptr<ProviderContainer> counted = a.accountWith(counting);
    ProviderContainer& account = *counted;
    QList<QString> ids;
    for (int i = 0; i < 12; ++i)
        ids.append(a.workOrder(QStringLiteral("WO-3%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()));
    // Tracks that pass neither stop: every work order is probed and found without data.
    a.fakes.range.queueHistory({});
    const TripGpsActualsSource& source = account.read(tripGpsActualsSourceProvider);
    const QHash<QString, TripActualDistanceResult> results = runTask(source.watch(account, ids), 120s);
    ASSERT_EQ(results.size(), ids.size());
    for (const QString& id : ids)
        EXPECT_EQ(results.value(id).status, TripActualDistanceStatus::missingGpsData);
    // One read for the arrivals' sync and one for the probe of each work order.
    EXPECT_EQ(counting->calls, 2 * ids.size());
    EXPECT_LE(counting->most, kMostActualsResolutions);
    EXPECT_GT(counting->most, 1) << "the work orders are measured side by side";
}

// The account ends (a sign-out) while its work orders are being measured: the resolution stops
// there and touches nothing of the account that went (its stores, its memory cache), and starts
// no further work order.
TEST(TripGpsActualsBackend, AResolutionStopsWhenItsAccountEnds)
{
    // A resolution the account's end cuts short is logged, when it was under way then.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("GPS arrivals not synced for"), false);
    ActualsAccount a;
    auto counting = std::make_shared<CountingRegistry>(*a.registry);
    auto account = a.accountWith(counting);
    QList<QString> ids;
    for (int i = 0; i < 12; ++i)
        ids.append(a.workOrder(QStringLiteral("WO-6%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()));
    a.fakes.range.queueHistory({});
    const TripGpsActualsSource& source = account->read(tripGpsActualsSourceProvider);
    bool ended = false;
    auto watching = [](QCoro::Task<QHash<QString, TripActualDistanceResult>> task, bool& done) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done = true;
    }(source.watch(*account, ids), ended);
    ASSERT_TRUE(testing::waitUntil([&] { return counting->calls >= 2; }, 60000));
    account.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }, 60000));
    const int asked = counting->calls;
    runTask(std::move(watching));
    EXPECT_LT(asked, 12) << "no work order is started once the account went";
}

// A backend request of the resolution that the application aborts (its view or window went, the
// client ends what it has in flight) ends the resolution there as aborted: no warning, and no
// snapshot written after it. The same request failing on the backend is a failure, still told.
TEST(TripGpsActualsBackend, AnAbortedRequestEndsTheResolutionQuietlyWhereAFailedOneWarns)
{
    struct Case {
        const char* method;
        const char* path;
        const char* warning;
        // Whether the aborted request comes before the figure is measured (a write may still land
        // on the backend once aborted, as it was sent).
        bool beforeTheFigure;
    };
    const Case cases[] = {
        {"GET", "/rest/v1/trip_gps_snapshots", "GPS actuals snapshots unavailable", true},
        {"GET", "/rest/v1/trip_geofence_links", "GPS arrivals not synced for", true},
        {"POST", "/rest/v1/trip_gps_snapshots", "GPS actuals snapshot not stored", false},
    };
    ActualsAccount a;
    const TripGpsActualsSource& source = a.account->read(tripGpsActualsSourceProvider);
    const auto faultsTaken = [&] { return a.seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); };
    const auto snapshotOf = [&](const QString& trip) {
        return !a.row(u"select trip_id from public.trip_gps_snapshots where trip_id = $1"_s, trip).is_null();
    };
    int number = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const QString aborted = a.workOrder(QStringLiteral("WO-%1").arg(number++).toLatin1().constData());
        a.seed.fault({{"kind", "delay"}, {"method", c.method}, {"path", c.path}, {"delay_ms", 4000}, {"times", 1}});
        std::exception_ptr ending;
        bool ended = false;
        auto watching = [](QCoro::Task<QHash<QString, TripActualDistanceResult>> task, std::exception_ptr& error,
                            bool& done) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        }(source.watch(*a.account, {aborted}), ending, ended);
        ASSERT_TRUE(testing::waitUntil(faultsTaken, 30000)) << "the request reached the backend";
        a.client->abortInFlight();
        ASSERT_TRUE(testing::waitUntil([&] { return ended; }, 30000));
        runTask(std::move(watching));
        EXPECT_TRUE(isAbortedRequestError(ending)) << "ends as the request did";
        if (c.beforeTheFigure) {
            EXPECT_FALSE(snapshotOf(aborted)) << "nothing stored of a resolution cut short";
        }

        const QString failed = a.workOrder(QStringLiteral("WO-%1").arg(number++).toLatin1().constData());
        a.seed.fault({{"kind", "error"}, {"method", c.method}, {"path", c.path}, {"status", 400}, {"code", "22023"},
            {"message", "refused by the test"}, {"times", 1}});
        {
            const quorvane::testing::ExpectedWarning warned(QString::fromLatin1(c.warning));
            EXPECT_TRUE(a.watch({failed}).contains(failed)) << "a failure still gives the work order its figure";
        }
        a.seed.clearFaults();
    }
}

// A result is kept in the account's memory for five minutes under its work order's key: a list
// read again without the snapshots (as after their write failed) computes, and stores, only the
// work order that changed since.
TEST(TripGpsActualsBackend, AResultIsKeptInMemoryForFiveMinutesWhileItsWorkOrderIsUnchanged)
{
    ActualsAccount a;
    const QString kept = a.workOrder("WO-40");
    const QString changed = a.workOrder("WO-41");
    a.fakes.range.queueHistory({});
    const auto stored = [&](const QString& trip) {
        return !a.row(u"select trip_id from public.trip_gps_snapshots where trip_id = $1"_s, trip).is_null();
    };
    const auto listAgainWithoutSnapshots = [&] {
        for (const QString& trip : {kept, changed})
            a.seed.exec(u"delete from public.trip_gps_snapshots where trip_id = $1"_s, Json::array({trip.toStdString()}));
        a.account->read(tripsRepositoryProvider).invalidateAll();
        const QHash<QString, TripActualDistanceResult> results = a.watch({kept, changed});
        EXPECT_EQ(results.value(kept).status, TripActualDistanceStatus::missingGpsData);
        EXPECT_EQ(results.value(changed).status, TripActualDistanceStatus::missingGpsData);
        return std::pair(stored(kept), stored(changed));
    };
    EXPECT_EQ(a.watch({kept, changed}).value(kept).status, TripActualDistanceStatus::missingGpsData);
    ASSERT_TRUE(stored(kept) && stored(changed));
    EXPECT_EQ(listAgainWithoutSnapshots(), std::pair(false, false)) << "both taken from memory";
    a.seed.exec(u"update public.trips set updated_at = updated_at + interval '1 second' where id = $1"_s,
        Json::array({changed.toStdString()}));
    EXPECT_EQ(listAgainWithoutSnapshots(), std::pair(false, true)) << "only the changed work order is computed";

    // The five minutes, by the account's clock.
    TripActualsMemoryCache cache;
    const Instant at = *Instant::parseIso(u"2026-12-20T08:00:00Z"_s);
    cache.put(u"k"_s, TripActualDistanceResult{TripActualDistanceStatus::available, 1000.0}, at);
    EXPECT_TRUE(cache.find(u"k"_s, at.addSecs(299)));
    EXPECT_FALSE(cache.find(u"k"_s, at.addSecs(300)));
    EXPECT_FALSE(cache.find(u"other"_s, at));
}

// Signed out is no failure: the arrivals' sync goes without the history, and nothing warns.
TEST(TripGpsActualsBackend, ResultOfATruckWhoseAccountsAreSignedOutIsNotStored)
{
    ActualsAccount a;
    const QString trip = a.workOrder("WO-20");
    a.registry->forgetClient(a.login);
    const TripActualDistanceResult result = a.watch({trip}).value(trip);
    EXPECT_EQ(result.status, TripActualDistanceStatus::missingGpsData);
    EXPECT_EQ(result.provider_label, u"RangeGPS"_s);
    EXPECT_TRUE(a.row(u"select trip_id from public.trip_gps_snapshots where trip_id = $1"_s, trip).is_null());
    EXPECT_TRUE(a.row(u"select actual_distance from public.trips where id = $1 and actual_distance is not null"_s, trip).is_null());
}

// A RangeGPS account that answers at most 32 days a request, refusing longer periods as the
// provider does, and a second enabled account of the provider; the registry hands out this client
// for the second account only, so that the link's own account has no answer.
class ThirtyTwoDayClient final : public testing::QuietGpsProviderClient {
public:
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString, Instant, Instant) override
    {
        ++odometerReads;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<GpsPeriodTelemetry>> periodTelemetry(QString vehicleId, Instant from, Instant to) override
    {
        asked.append(vehicleId + u' ' + QString::number((to.microsSinceEpoch() - from.microsSinceEpoch()) / 86'400'000'000LL));
        if (to.microsSinceEpoch() - from.microsSinceEpoch() > 32LL * 86'400'000'000LL)
            throw GpsProviderException(u"range"_s, u"period_telemetry_summary"_s, u"History period is maximum 32 days"_s);
        // 100 km and 30 l in every piece but the last, which did not drive.
        GpsPeriodTelemetry piece;
        if (asked.size() < 3) {
            const double start = 1000 + 100 * (asked.size() - 2);
            piece.odometer = GpsOdometerSummary{start, start + 100, 100, from, to};
            piece.fuel = GpsFuelSummary{30, 100, from, to, u"range_totalfuel"_s, 30};
        }
        co_return piece;
    }

    QStringList asked;
    int odometerReads = 0;
};

class FallbackRegistry final : public GpsAccountRegistry {
public:
    FallbackRegistry(QString fallbackId, std::shared_ptr<ThirtyTwoDayClient> client)
        : m_fallbackId(std::move(fallbackId)), m_client(std::move(client))
    {
    }
    bool hasClientForAccount(const QString& accountId) const override { return accountId == m_fallbackId; }
    GpsProviderClient* clientForAccount(const QString& accountId) const override
    {
        return accountId == m_fallbackId ? m_client.get() : nullptr;
    }
    QList<GpsAccount> enabledAccounts() const override
    {
        GpsAccount fallback;
        fallback.id = m_fallbackId;
        fallback.provider = GpsProvider::rangeGps;
        fallback.isEnabled = true;
        return {fallback};
    }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override { co_return QList<GpsHistoryPoint>(); }

private:
    QString m_fallbackId;
    std::shared_ptr<ThirtyTwoDayClient> m_client;
};

// A work order under way since a loading `days` ago and unloading in a month, in an account whose
// only signed-in client is another RangeGPS account's, which refuses periods over 32 days.
struct LongPeriod {
    LongPeriod(ActualsAccount& a, int days)
        : client(std::make_shared<ThirtyTwoDayClient>())
    {
        account = a.accountWith(std::make_shared<FallbackRegistry>(u"other-range-account"_s, client));
        const auto dayFromNow = [](int offset) {
            return Instant::fromUtcMicros(QDateTime::currentDateTimeUtc().addDays(offset).toMSecsSinceEpoch() * 1000).toIsoUtc().left(19);
        };
        const QString loaded = dayFromNow(-days);
        const QString unloadingAt = dayFromNow(30);
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", loaded.toStdString()},
                                            {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", unloadingAt.toStdString()}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}}});
        trip = *a.seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, "
                             u"activities) values ($1, 'WO-40', $2, 'CB 4410 KT', 'in_progress', $3::jsonb) returning id::text"_s,
            Json::array({a.company.toStdString(), a.truck.toStdString(), stops.dump()}));
    }
    std::shared_ptr<ThirtyTwoDayClient> client;
    std::unique_ptr<ProviderContainer> account;
    QString trip;
};

TEST(TripGpsActualsBackend, ALongPeriodIsAskedOfTheProvidersOtherAccountIn32DayPieces)
{
    ActualsAccount a;
    // Under way since a loading 40 days ago: measured from there to now, without a stop probe.
    LongPeriod period(a, 40);
    ProviderContainer& account = *period.account;
    const QString& trip = period.trip;
    const std::shared_ptr<ThirtyTwoDayClient>& client = period.client;
    const TripGpsActualsSource& source = account.read(tripGpsActualsSourceProvider);
    const TripActualDistanceResult result = runTask(source.watch(account, {trip}), 60s).value(trip);

    ASSERT_EQ(result.status, TripActualDistanceStatus::available);
    // The whole period refused, then 32 days and the 8 left; the second piece's odometer ends the
    // distance, the pieces' fuel is summed.
    ASSERT_EQ(client->asked.size(), 3) << client->asked.join(u", ").toStdString();
    EXPECT_TRUE(client->asked[0].startsWith(u"1001 "_s));
    EXPECT_EQ(client->asked[1], u"1001 32"_s);
    EXPECT_EQ(client->odometerReads, 0) << "the period telemetry's odometer was used";
    EXPECT_NEAR(*result.actual_distance_meters, 100000, 1);
    EXPECT_EQ(result.start_odometer_km, 1000);
    EXPECT_EQ(result.end_odometer_km, 1100);
    EXPECT_EQ(result.lookup_source, u"provider_account_fallback"_s) << "another account of the provider answered";
    EXPECT_NEAR(*result.fuel_consumed_liters, 30, 0.01);
    EXPECT_NEAR(*result.fuel_consumption_l_per_100_km, 30, 0.01);
    EXPECT_TRUE(a.row(u"select actual_distance from public.trips where id = $1 and actual_distance is not null"_s, trip).is_null())
        << "a work order under way keeps no distance";
}

// A work order under way for 70 days: the list measures its window longer than 62 days only
// where one work order's figure is asked for (the table's distance cell), in pieces of 32 + 32 + 6
// days; there the memory cache is neither read nor filled, and the list's own read then answers
// from the look-back without asking anyone.
TEST(TripGpsActualsBackend, OneWorkOrdersFigureIsMeasuredBeyondTheLookBackAndNotKeptInMemory)
{
    ActualsAccount a;
    LongPeriod period(a, 70);
    ProviderContainer& account = *period.account;
    const QString& trip = period.trip;
    const std::shared_ptr<ThirtyTwoDayClient>& client = period.client;

    const std::optional<TripActualDistanceResult> cell = runTask(readFuture(account, tripGpsActualsProvider(trip)), 60s);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->status, TripActualDistanceStatus::available);
    EXPECT_NEAR(*cell->actual_distance_meters, 100000, 1);
    ASSERT_EQ(client->asked.size(), 4) << client->asked.join(u", ").toStdString();
    EXPECT_TRUE(client->asked[0].startsWith(u"1001 7"_s)) << "the whole period first, refused";
    EXPECT_EQ(client->asked.mid(1), (QStringList{u"1001 32"_s, u"1001 32"_s, u"1001 6"_s}));

    a.seed.exec(u"delete from public.trip_gps_snapshots where trip_id = $1"_s, Json::array({trip.toStdString()}));
    const TripGpsActualsSource& source = account.read(tripGpsActualsSourceProvider);
    const TripActualDistanceResult listed = runTask(source.watch(account, {trip}), 60s).value(trip);
    EXPECT_EQ(listed.status, TripActualDistanceStatus::missingGpsData) << "not the cell's result from memory";
    EXPECT_EQ(client->asked.size(), 4) << "the look-back asks no provider";
}

// A work order's figure shown while it was on its way was measured from its planned loading to
// that moment; once the order is completed, alone or with others from the list's selection, it is
// measured over its arrivals, and what its detail shows is that figure, the one the period's lists
// have, not the one kept from before.
TEST(TripGpsActualsBackend, ACompletedWorkOrdersFigureIsMeasuredAgainNotTheOneKeptWhileItWasOnItsWay)
{
    using Completion = std::function<void(ProviderContainer& account, const Trip& onTheWay)>;
    const struct {
        const char* how;
        Completion complete;
    } completions[] = {
        {"one work order completed", [](ProviderContainer& account, const Trip& onTheWay) {
             TripsRepository& trips = account.read(tripsRepositoryProvider);
             const Trip completed = runTask(trips.completeTrip(onTheWay.id), 20s);
             runTask(captureActualDistanceAfterCompletion(account, completed), 60s);
         }},
        {"the selection's status changed to completed", [](ProviderContainer& account, const Trip& onTheWay) {
             // The services the capture reads, as the bulk action is handed them.
             WorkOrderStatusService services;
             services.tripsRepository = &account.read(tripsRepositoryProvider);
             services.actualDistanceService = &account.read(tripActualDistanceServiceProvider);
             services.gpsRouteRecorder = &account.read(tripGpsRouteRecorderProvider);
             BulkItemWork capture = [&account, services](const Trip& completed) {
                 return captureCompletedTripGpsActuals(account, services, completed);
             };
             const BulkOperationResult result = runTask(updateWorkOrderStatuses(*services.tripsRepository, {onTheWay},
                                                            u"completed"_s, std::move(capture), account.lifetimeTicket()),
                 60s);
             ASSERT_EQ(result.succeeded, 1) << result.errors.join(u"; "_s).toStdString();
         }},
    };
    for (const auto& completion : completions) {
        SCOPED_TRACE(completion.how);
        ActualsAccount a;
        const QDateTime sofia = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Sofia"));
        const auto at = [&](int seconds) {
            return sofia.addSecs(seconds).toString(u"yyyy-MM-ddTHH:mm:ss.000"_s).toStdString();
        };
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", at(-7200)},
                                            {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", at(-1800)}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}}});
        const QString trip = *a.seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, "
                                           u"status, activities) values ($1, 'WO-60', $2, 'CB 4410 KT', 'in_progress', "
                                           u"$3::jsonb) returning id::text"_s,
            Json::array({a.company.toStdString(), a.truck.toStdString(), stops.dump()}));
        ProviderContainer& account = *a.account;
        // On its way: the odometer from the planned loading to now.
        const std::optional<TripActualDistanceResult> onTheWay = runTask(readFuture(account, tripGpsActualsProvider(trip)), 60s);
        ASSERT_TRUE(onTheWay);
        ASSERT_EQ(onTheWay->status, TripActualDistanceStatus::available);

        const Trip open = *runTask(account.read(tripsRepositoryProvider).fetchTrip(trip, true), 20s);
        completion.complete(account, open);
        EXPECT_EQ(a.row(u"select status from public.trips where id = $1"_s, trip).value("status", ""), "completed");

        // The truck's history holds no arrival at its stops: the completed order has no GPS
        // distance, in its detail as in the lists.
        const TripActualDistanceResult listed = a.watch({trip}).value(trip);
        EXPECT_EQ(listed.status, TripActualDistanceStatus::missingGpsData);
        const std::optional<TripActualDistanceResult> shown = runTask(readFuture(account, tripGpsActualsProvider(trip)), 60s);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->status, listed.status) << "the figure kept from its way";
        EXPECT_EQ(shown->actual_distance_meters, listed.actual_distance_meters);
        EXPECT_EQ(shown->query_start_at, listed.query_start_at);
    }
}

// The result as a snapshot stores it and reads it back.
TripActualDistanceResult readActualsPayload(const Json& payload)
{
    return records::fromJson<TripActualDistanceResult>(payload);
}
Json writeActualsPayload(const TripActualDistanceResult& result)
{
    return records::toJson(result);
}

// A snapshot's result: each key missing, null or of another kind is none (the status
// missingGpsData, as for a status that is no name of one), a time without a zone Sofia's wall
// clock; every key is written, none as null, the times in UTC.
TEST(TripGpsActualsPayload, EachKeyReadsAsItsValueOrItsDefaultAndEveryKeyIsWritten)
{
    const auto at = [](const char* iso) { return *Instant::parseIso(QString::fromLatin1(iso)); };
    TripActualDistanceResult full;
    full.status = TripActualDistanceStatus::available;
    full.actual_distance_meters = 412345.5;
    full.captured_at = at("2026-12-17T08:00:00.5Z");
    full.source = u"gps_odometer:rangegps"_s;
    full.provider_label = u"RangeGPS"_s;
    full.provider_vehicle_name = u"CB 1234 AB"_s;
    full.query_start_at = at("2026-12-15T06:00:00Z");
    full.query_end_at = at("2026-12-16T18:30:00Z");
    full.first_reading_at = at("2026-12-15T06:01:00Z");
    full.last_reading_at = at("2026-12-16T18:29:00Z");
    full.start_odometer_km = 100000;
    full.end_odometer_km = 100412.3;
    full.lookup_source = u"linked_account"_s;
    full.fuel_consumed_liters = 120.25;
    full.fuel_distance_km = 410;
    full.fuel_consumption_l_per_100_km = 29.3;
    const char* fullText =
        R"({"status":"available","actual_distance_meters":412345.5,"captured_at":"2026-12-17T08:00:00.500000Z",)"
        R"("source":"gps_odometer:rangegps","provider_label":"RangeGPS","provider_vehicle_name":"CB 1234 AB",)"
        R"("query_start_at":"2026-12-15T06:00:00.000000Z","query_end_at":"2026-12-16T18:30:00.000000Z",)"
        R"("first_reading_at":"2026-12-15T06:01:00.000000Z","last_reading_at":"2026-12-16T18:29:00.000000Z",)"
        R"("start_odometer_km":100000.0,"end_odometer_km":100412.3,"lookup_source":"linked_account",)"
        R"("fuel_consumed_liters":120.25,"fuel_distance_km":410.0,"fuel_consumption_l_per_100_km":29.3})";
    EXPECT_EQ(writeActualsPayload(full).dump(), fullText);
    EXPECT_EQ(writeActualsPayload(TripActualDistanceResult{}).dump(),
        R"({"status":"missingGpsData","actual_distance_meters":null,"captured_at":null,"source":null,)"
        R"("provider_label":null,"provider_vehicle_name":null,"query_start_at":null,"query_end_at":null,)"
        R"("first_reading_at":null,"last_reading_at":null,"start_odometer_km":null,"end_odometer_km":null,)"
        R"("lookup_source":null,"fuel_consumed_liters":null,"fuel_distance_km":null,)"
        R"("fuel_consumption_l_per_100_km":null})");

    const auto with = [](auto change) {
        TripActualDistanceResult r;
        change(r);
        return r;
    };
    const struct {
        const char* payload;
        TripActualDistanceResult expected;
    } reads[] = {
        {fullText, full},
        {"{}", TripActualDistanceResult{}},
        {"[]", TripActualDistanceResult{}},
        {R"({"status": null, "actual_distance_meters": null, "captured_at": null, "source": null,
            "query_start_at": null, "fuel_distance_km": null})",
            TripActualDistanceResult{}},
        {R"({"status": "notStarted", "actual_distance_meters": 12, "verified_window": true})",
            with([](TripActualDistanceResult& r) {
                r.status = TripActualDistanceStatus::notStarted;
                r.actual_distance_meters = 12.0;
            })},
        {R"({"status": "not_started"})", TripActualDistanceResult{}},
        {R"({"status": "Available"})", TripActualDistanceResult{}},
        {R"({"status": 1, "actual_distance_meters": "12", "source": 5, "provider_label": true,
            "captured_at": 1700000000, "query_end_at": "yesterday", "start_odometer_km": [1],
            "lookup_source": {"a": 1}, "fuel_consumed_liters": false})",
            TripActualDistanceResult{}},
        {R"({"status": "unlinked", "captured_at": "2026-12-17T10:00:00", "last_reading_at": "2026-07-01T10:00:00",
            "first_reading_at": "2026-12-17T10:00:00+01:00"})",
            with([&](TripActualDistanceResult& r) {
                r.status = TripActualDistanceStatus::unlinked;
                r.captured_at = at("2026-12-17T08:00:00Z");
                r.last_reading_at = at("2026-07-01T07:00:00Z");
                r.first_reading_at = at("2026-12-17T09:00:00Z");
            })},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.payload);
        const TripActualDistanceResult read = readActualsPayload(Json::parse(item.payload));
        EXPECT_TRUE(read == item.expected);
        EXPECT_EQ(writeActualsPayload(read).dump(), writeActualsPayload(item.expected).dump());
    }
}

} // namespace
} // namespace quorvane
