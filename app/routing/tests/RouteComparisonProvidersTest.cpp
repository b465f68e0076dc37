// The route comparison as a screen asks for it, against the real local backend: the work order read
// by the repository, its GPS history from the in-process stores (none by default), the card's
// loader with its refresh marker, and a new revision of the work order starting a new comparison.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/planning/TripGpsRepository.h"
#include "routing/tests/TripGpsStandIns.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

template<typename T>
std::shared_ptr<T> borrowed(T& object)
{
    return std::shared_ptr<T>(&object, [](T*) {});
}

// Sofia to Plovdiv; the truck leaves the motorway for about 8 km in the middle.
QList<GpsHistoryPoint> drivenWithDetour()
{
    QList<GpsHistoryPoint> points;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        double lat = f <= 0.5 ? 42.6977 + (42.42 - 42.6977) * f * 2 : 42.42 + (42.1354 - 42.42) * (f - 0.5) * 2;
        const double lng = f <= 0.5 ? 23.3219 + (24.0 - 23.3219) * f * 2 : 24.0 + (24.7453 - 24.0) * (f - 0.5) * 2;
        if (i >= 18 && i <= 22)
            lat += 0.075;
        GpsHistoryPoint p;
        p.position = LatLng{lat, lng};
        p.happens = Instant::parseIso(u"2026-12-19T08:00:00Z"_s)->addSecs(i * 360);
        points.append(p);
    }
    return points;
}

class RouteComparisonProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Comparison Transport"_s);
        seed.signInMember(*client, companyId, u"compare"_s);
        ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(loader)));
        truckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 4410 KT') returning id::text"_s,
            Json::array({companyId.toStdString()}));
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-19T08:00:00.000"},
                                            {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", "2026-12-19T12:00:00.000"}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}}});
        tripId = *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, status, activities, planned_route_polyline) "
                              "values ($1, 'WO-3301', $2, 'completed', $3::jsonb, $4::jsonb) returning id::text"_s,
            Json::array({companyId.toStdString(), truckId.toStdString(), stops.dump(),
                Json::array({Json::array({42.6977, 23.3219}), Json::array({42.42, 24.0}), Json::array({42.1354, 24.7453})}).dump()}));
        userId = *seed.value(u"select user_id::text from public.company_members where company_id = $1 limit 1"_s,
            Json::array({companyId.toStdString()}));
        account.truckId = truckId;
    }

    std::unique_ptr<ProviderContainer> accountContainer(bool withHistory)
    {
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                                                     localPreferenceStoreProvider.overrideWithValue(preferences.factory())},
            clock);
        std::vector<ProviderOverride> overrides{accountUserIdProvider.overrideWithValue(userId),
            profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))};
        if (withHistory) {
            overrides.push_back(tripGpsHistoryStoreProvider.overrideWith([this](Ref&) { return borrowed<TripGpsHistoryStore>(stored); }));
            overrides.push_back(gpsFleetLinkRepositoryProvider.overrideWith([this](Ref&) { return borrowed<GpsFleetLinkRepository>(account); }));
            overrides.push_back(gpsAccountRegistryProvider.overrideWith([this](Ref&) { return borrowed<GpsAccountRegistry>(account); }));
        }
        return std::make_unique<ProviderContainer>(*app, ProviderScope::account, overrides);
    }

    Trip readTrip(ProviderContainer& container)
    {
        return *runTask(container.read(tripsRepositoryProvider).fetchTrip(tripId, true));
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::TestEncryption encryption;
    CompanyKeyLoader loader{*client, encryption.service};
    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_s)};
    testing::MemoryTripGpsHistory stored;
    testing::OneGpsAccount account;
    std::unique_ptr<ProviderContainer> app;
    QString companyId;
    QString truckId;
    QString tripId;
    QString userId;
};

TEST_F(RouteComparisonProvidersTest, WithoutGpsHistoryOnlyThePlannedLineIsShown)
{
    auto container = accountContainer(false);
    const Trip trip = readTrip(*container);
    auto compare = routeComparisonLoader(*container, RouteComparisonFetchPolicy::allowBackfill);
    const std::optional<RouteComparison> comparison = runTask(compare(trip, std::nullopt, std::nullopt, true));
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->tripId, tripId);
    EXPECT_EQ(comparison->plannedPoints.size(), 3);
    EXPECT_TRUE(comparison->actualPoints.isEmpty());
    EXPECT_FALSE(comparison->isAnalysable()) << "the card's no-history view";
}

TEST_F(RouteComparisonProvidersTest, StoredHistoryIsComparedAndRefreshFetchesOnce)
{
    stored.points.insert(tripId, drivenWithDetour());
    account.track = drivenWithDetour();
    auto container = accountContainer(true);
    const Trip trip = readTrip(*container);
    auto compare = routeComparisonLoader(*container);

    const std::optional<RouteComparison> first = runTask(compare(trip, std::nullopt, std::nullopt, false));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isAnalysable());
    ASSERT_EQ(first->offRouteSections.size(), 1);
    EXPECT_GT(first->offRouteSections.first().worstGapKm, 5.0);
    EXPECT_EQ(account.historyCalls, 0) << "the card's policy reads stored data only";

    // The same request again is the comparison already made.
    const int reads = stored.reads;
    EXPECT_TRUE(runTask(compare(trip, std::nullopt, std::nullopt, false)));
    EXPECT_EQ(stored.reads, reads);

    // "Refresh from GPS": one fetch from the provider, then the marker is spent.
    EXPECT_TRUE(runTask(compare(trip, std::nullopt, std::nullopt, true)));
    EXPECT_EQ(account.historyCalls, 1);
    const RouteComparisonRefreshKey key{trip.id, trip.updatedAt, std::nullopt, std::nullopt};
    ASSERT_TRUE(container->read(routeComparisonRefreshProvider(key)));
    EXPECT_FALSE(container->read(routeComparisonRefreshProvider(key))->pending());
    EXPECT_TRUE(runTask(compare(trip, std::nullopt, std::nullopt, false)));
    EXPECT_EQ(account.historyCalls, 1);

    // A colleague's save: the new revision is a new comparison, read from the stores again.
    seed.exec(u"update public.trips set additional_comments = 'changed', updated_at = now() + interval '1 second' where id = $1"_s,
        Json::array({tripId.toStdString()}));
    const Trip newer = readTrip(*container);
    ASSERT_NE(newer.updatedAt, trip.updatedAt);
    EXPECT_TRUE(runTask(compare(newer, std::nullopt, std::nullopt, false)));
    EXPECT_GT(stored.reads, reads);
}

} // namespace
} // namespace quorvane
