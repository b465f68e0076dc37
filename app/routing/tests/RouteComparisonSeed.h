/*
 * Seeds a company, a truck and one completed trip in the local backend and opens provider
 * containers over them. The constructor goes in order of dependency: company, signed-in member,
 * company key, truck, trip, and finally the member's user id. accountContainer then puts an
 * account container on top of a fresh application container, and readTrip reads the trip through
 * whichever container it is given. The GPS stores remain members, so a test can fill them and
 * count their calls while the providers use them. Containers handed out must therefore be
 * destroyed before the fixture.
 */
#pragma once

// The seeded work order the route comparison is tested on against the real local backend.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "routing/tests/TripGpsStandIns.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <memory>
#include <stdexcept>

namespace quorvane::testing {

using namespace Qt::Literals::StringLiterals;

// The deleter does nothing, so the pointer shares access but not ownership. The object must
// outlive every copy of the pointer.
template<typename T>
inline std::shared_ptr<T> borrowed(T& object)
{
    return std::shared_ptr<T>(&object, [](T*) {});
}

// Sofia to Plovdiv; the truck leaves the motorway for about 8 km in the middle.
inline QList<GpsHistoryPoint> drivenWithDetour()
{
    QList<GpsHistoryPoint> points;
    const int n = 40;
    // The bound is inclusive, giving 41 points for 40 steps, so the last one has f = 1 and lies
    // exactly on the second stop.
    for (int i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        // Two straight legs that meet at f = 0.5. At f = 0.25, for example, the latitude is
        // halfway down the first leg: 42.6977 - 0.2777 / 2 = 42.55885.
        double lat = f <= 0.5 ? 42.6977 + (42.42 - 42.6977) * f * 2 : 42.42 + (42.1354 - 42.42) * (f - 0.5) * 2;
        const double lng = f <= 0.5 ? 23.3219 + (24.0 - 23.3219) * f * 2 : 24.0 + (24.7453 - 24.0) * (f - 0.5) * 2;
        // Five points around the bend move north by 0.075 degrees, about 8.3 km. The road runs
        // diagonally, so the distance to it is somewhat smaller, but still above the 5 km that the
        // provider test expects.
        if (i >= 18 && i <= 22)
            lat += 0.075;
        GpsHistoryPoint p;
        p.position = LatLng{lat, lng};
        // Six minutes per step: 40 * 360 s is four hours, from 08:00 to 12:00, matching the
        // confirmed arrivals of the seeded stops.
        p.happens = Instant::parseIso(u"2026-12-19T08:00:00Z"_s)->addSecs(i * 360);
        points.append(p);
    }
    return points;
}

// A company with a truck and a completed work order from Sofia to Plovdiv whose planned line is
// stored and whose arrivals the truck's GPS history confirmed as planned, and account containers
// over it, with or without the in-process GPS stores.
class ComparisonBackend {
public:
    ComparisonBackend()
    {
        companyId = seed.createCompany(u"Comparison Transport"_s);
        seed.signInMember(*client, companyId, u"compare"_s);
        // Throws because a fatal gtest assertion cannot be used in a constructor, and seeding must
        // not go on without the key.
        if (!testing::runTask(ensureCompanyKeyLoaded(loader)))
            throw std::runtime_error("the company key did not load");
        truckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 4410 KT') returning id::text"_s,
            Json::array({companyId.toStdString()}));
        const Json stops = Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-19T08:00:00.000"},
                                            {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219},
                                            {"confirmed_arrival_at", "2026-12-19T08:00:00Z"}, {"arrival_confirmation_source", "history"}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", "2026-12-19T12:00:00.000"}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}, {"confirmed_arrival_at", "2026-12-19T12:00:00Z"},
                {"arrival_confirmation_source", "history"}}});
        // Stops and line are passed as JSON text and cast to jsonb in the statement. The line has
        // a point between the stops, so it is not just the stops joined up.
        tripId = *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, status, activities, planned_route_polyline) "
                              "values ($1, 'WO-3301', $2, 'completed', $3::jsonb, $4::jsonb) returning id::text"_s,
            Json::array({companyId.toStdString(), truckId.toStdString(), stops.dump(),
                Json::array({Json::array({42.6977, 23.3219}), Json::array({42.42, 24.0}), Json::array({42.1354, 24.7453})}).dump()}));
        userId = *seed.value(u"select user_id::text from public.company_members where company_id = $1 limit 1"_s,
            Json::array({companyId.toStdString()}));
        // The in-memory account has to refer to the truck that the trip was seeded with, and its
        // id is known only after the insert.
        account.truckId = truckId;
    }

    // Each call replaces `app`, the parent of the containers returned earlier, so let go of those
    // before calling again.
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
        // The result is dereferenced unchecked, so the seeded trip must exist and be readable in
        // this container.
        return *testing::runTask(fetchTripFrom(container.read(tripsRepositoryProvider), tripId, true));
    }

    AccountSeed seed;
    std::unique_ptr<BackendClient> client = newBackendClient();
    TestEncryption encryption;
    // Built from client and encryption, which is why both are declared above it.
    CompanyKeyLoader loader{*client, encryption.service};
    MemoryPreferenceStore preferences;
    ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_s)};
    MemoryTripGpsHistory stored;
    OneGpsAccount account;
    // Declared after the client, preferences, clock and stores it uses, so it is destroyed before
    // them.
    std::unique_ptr<ProviderContainer> app;
    QString companyId;
    QString truckId;
    QString tripId;
    QString userId;
};

} // namespace quorvane::testing
