// The "Vehicle Details" reads through the registry against the RangeGPS and AdvanceGPS fakes on
// 127.0.0.1, the time on the manual clock: the fresh vehicle from its own account or, without one,
// from any signed-in account of its provider; the newest positive AdvanceGPS battery reading of the
// last 24 hours (RangeGPS has none); the 30-day consumption of both.

#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/logic/vehicle/GpsVehicleDetailReads.h"
#include "gps/providers/GpsProviderFactory.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/tests/GpsTestAccounts.h"
#include "gps/tests/GpsTestDrive.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/RangeGpsFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::AdvanceGpsFake;
using testing::RangeGpsFake;

// Signs one account in with each of two fake providers and puts the three reads to them: a
// vehicle, a battery voltage and the fuel consumption. Each test builds its own ReadsWorld, so no
// sign-in or clock time carries over from one test to the next. The reads are coroutines, and run
// drives each one to its result on the world's clock. The ids given here, r-1 and a-1, are the
// ones the tests later pass to pick an account.
GpsAccount account(const char* id, GpsProvider provider, const char* username)
{
    return testing::enabledGpsAccount(QString::fromLatin1(id), provider, QString::fromLatin1(username), QString::fromLatin1(id));
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The fakes need the server, the registry needs the fakes' hosts, the stores and the clock, and
// the reads need the registry.
struct ReadsWorld {
    testing::FakeHttpServer server;
    RangeGpsFake range{server};
    AdvanceGpsFake advance{server};
    // 10:55 UTC: the last ten minutes of the hour carry no battery reading.
    testing::ManualClock clock{*Instant::parseIso(u"2025-01-05T10:55:00Z")};
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    // The last lambda answers any pair of coordinates with the same place, which is the address
    // the first test expects on the fresh vehicle.
    ScopedGpsAccountRegistry registry{std::make_unique<GpsCredentialStore>(u"company_c.user_u"_s, [] { return true; },
                                          preferences.factory(), secrets, clock),
        std::make_shared<ServiceGpsProviderClientFactory>(GpsServiceSettings{range.host(), std::nullopt, advance.host(), std::nullopt}, clock),
        clock, [] { return 1.0; }, [](double, double) -> QCoro::Task<std::optional<QString>> { co_return u"Near Sofia, BG"_s; }};
    RegistryVehicleDetailReads reads{registry, clock};

    ReadsWorld()
    {
        // Fatal assertions cannot be used in a constructor, so a failed sign-in is recorded here
        // and the test still runs on.
        EXPECT_TRUE(run(registry.connectAccount(account("r-1", GpsProvider::rangeGps, RangeGpsFake::kUser),
            QString::fromLatin1(RangeGpsFake::kPassword), false)));
        EXPECT_TRUE(run(registry.connectAccount(account("a-1", GpsProvider::advanceGps, AdvanceGpsFake::kUser),
            QString::fromLatin1(AdvanceGpsFake::kPassword), false)));
    }
    template<typename T>
    T run(QCoro::Task<T> task)
    {
        return testing::driveOnClock(clock, std::move(task));
    }
};

TEST(GpsVehicleDetailReads, TheFreshVehicleComesFromItsAccountOrAnyAccountOfItsProvider)
{
    ReadsWorld w;
    const std::optional<GpsVehicle> own = w.run(w.reads.freshVehicle(u"1001"_s, GpsProvider::rangeGps, u"r-1"_s));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->accountId, u"r-1"_s);
    EXPECT_EQ(own->address, u"Near Sofia, BG"_s);
    ASSERT_TRUE(own->telemetry.has_value());

    // With no account id the provider alone leads to the vehicle, and the result names the account
    // that had it, a-1.
    const std::optional<GpsVehicle> searched = w.run(w.reads.freshVehicle(u"V-1"_s, GpsProvider::advanceGps, std::nullopt));
    ASSERT_TRUE(searched.has_value());
    EXPECT_EQ(searched->accountId, u"a-1"_s);
    // Three ways to get none: an unknown vehicle in a good account, an unknown account id, which
    // does not fall back to r-1, and a provider with no account signed in.
    EXPECT_FALSE(w.run(w.reads.freshVehicle(u"no-such"_s, GpsProvider::rangeGps, u"r-1"_s)).has_value());
    EXPECT_FALSE(w.run(w.reads.freshVehicle(u"1001"_s, GpsProvider::rangeGps, u"gone"_s)).has_value());
    EXPECT_FALSE(w.run(w.reads.freshVehicle(u"1001"_s, GpsProvider::eurowag, std::nullopt)).has_value());
}

TEST(GpsVehicleDetailReads, BatteryIsTheNewestPositiveAdvanceGpsReadingAndConsumptionComesFromBoth)
{
    ReadsWorld w;
    // 10:50 to 10:55 read 0: the newest reading above 0 is 10:49:30's, 24.49 V.
    const std::optional<double> volts = w.run(w.reads.batteryVoltage(u"V-1"_s, u"a-1"_s));
    ASSERT_TRUE(volts.has_value());
    EXPECT_DOUBLE_EQ(*volts, 24.49);
    EXPECT_FALSE(w.run(w.reads.batteryVoltage(u"1001"_s, u"r-1"_s)).has_value());
    // Unlike freshVehicle, the battery read does not search the provider's accounts when the id is
    // absent.
    EXPECT_FALSE(w.run(w.reads.batteryVoltage(u"V-1"_s, std::nullopt)).has_value());

    EXPECT_TRUE(w.run(w.reads.fuelConsumption30Days(u"V-1"_s, u"a-1"_s)).has_value());
    EXPECT_TRUE(w.run(w.reads.fuelConsumption30Days(u"1001"_s, u"r-1"_s)).has_value());
    EXPECT_FALSE(w.run(w.reads.fuelConsumption30Days(u"1001"_s, std::nullopt)).has_value());

    // The points get no times, so their place in the list decides: the last one reads 0 and is
    // passed over, and 12.4 wins over the earlier 12.6.
    QList<GpsHistoryPoint> points(3);
    points[0].rAcc = 12.6;
    points[1].rAcc = 12.4;
    points[2].rAcc = 0;
    EXPECT_EQ(latestBatteryReading(points), 12.4);
    EXPECT_FALSE(latestBatteryReading({}).has_value());
}

} // namespace
} // namespace quorvane
