/*
 * Checks how typed screen arguments are read from route text. The drill-down and range tests parse
 * just the query of a location, while the screen test resolves whole locations through a router on
 * the app's route table, so path segments and the extra object count too. The query parsers refuse
 * the whole query when a required part is missing or malformed; the screen readers drop the bad
 * value or fall back to a default.
 */
#include "core/shell/AppRouter.h"
#include "domain/common/RouteArguments.h"
#include "testing/AppComposition.h"
#include "testing/RouterAuthStub.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QHash<QString, QString> queryOf(const char* location)
{
    return RouteLocation::parse(QString::fromLatin1(location)).query;
}

// The static stub is built once and outlives the router of each call; the router ends with the
// call, so only the resolved state is handed back.
RouterState stateAt(const char* location, std::any extra = {})
{
    static const quorvane::testing::RouterAuthStub auth{QStringLiteral("u")};
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    return router.resolve(QString::fromLatin1(location), std::move(extra)).state;
}

} // namespace

TEST(RouteArguments, FinanceDrilldown)
{
    struct Case {
        const char* query;
        bool valid;
    };
    // Some kinds bring a requirement of their own: upcoming needs dueBefore, and fuel needs a
    // fuelTruck that is not blank, so %20%20, which decodes to two spaces, is refused. Direction
    // is case-sensitive, hence Credit fails where credit passes.
    const Case cases[] = {
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=credit", true},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=status&status=paid", true},
        {"?from=2025-01-01&to=2025-01-31&direction=credit", false},                   // not from the dashboard
        {"?source=dashboard&from=2025-01-01&to=2024-12-31&direction=credit", false},  // to before from
        {"?source=dashboard&from=2025-01-01&direction=credit", false},                // no end
        {"?source=dashboard&from=nope&to=2025-01-31&direction=credit", false},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31", false},                   // no direction
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=Credit", false},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=bogus", false},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=upcoming", false},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=upcoming&dueBefore=2025-02-01T00:00:00Z", true},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=fuel&fuelTruck=%20%20", false},
        {"?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&kind=fuel&fuelTruck=CA1234", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFinanceDrilldown(queryOf(c.query)).has_value(), c.valid) << c.query;

    // Optional parts are treated more leniently than required ones: incoming=maybe becomes no
    // value instead of refusing the query, and a missing kind becomes amount.
    const auto d = parseFinanceDrilldown(
        queryOf("?source=dashboard&from=2025-01-01&to=2025-01-31&direction=debit&incoming=maybe&plate=CA%201234"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->direction, PaymentType::debit);
    EXPECT_EQ(d->kind, FinanceDashboardDrilldownKind::amount);
    EXPECT_EQ(d->incoming, std::nullopt);
    EXPECT_EQ(d->plate, "CA 1234");
    EXPECT_EQ(d->range.start, *Instant::parseIso(u"2025-01-01"));
    // An explicit false must stay distinct from an absent value; an empty optional would not equal
    // false here.
    EXPECT_EQ(parseFinanceDrilldown(queryOf("?source=dashboard&from=2025-01-01&to=2025-01-31&direction=all&incoming=false"))
                  ->incoming,
              false);
}

TEST(RouteArguments, TransportRange)
{
    const auto oneDay = parseTransportRange(queryOf("?start=2025-03-01&end=2025-03-01"));
    ASSERT_TRUE(oneDay);
    EXPECT_EQ(oneDay->start, oneDay->end);
    EXPECT_FALSE(parseTransportRange(queryOf("?start=2025-03-02&end=2025-03-01")));
    EXPECT_FALSE(parseTransportRange(queryOf("?start=2025-03-01")));
    EXPECT_TRUE(parseTransportRange(queryOf("?start=2025-03-01T08:00:00Z&end=2025-03-01T09:00:00Z")));
    // The fleet's cost analysis links local midnights, percent-encoded.
    const auto march = parseTransportRange(queryOf("?start=2025-03-01T00%3A00%3A00.000&end=2025-03-31T00%3A00%3A00.000"));
    ASSERT_TRUE(march);
    // The linked times carry no zone designator and so are read as local time; the expected values
    // are therefore local midnights, not UTC ones.
    EXPECT_EQ(march->start, Instant::fromDateTime(QDate(2025, 3, 1).startOfDay()));
    EXPECT_EQ(march->end, Instant::fromDateTime(QDate(2025, 3, 31).startOfDay()));
    // 30 February is refused rather than rolled over into March.
    for (const char* refused : {"?start=2025-02-30&end=2025-03-01", "?start=soon&end=2025-03-01", "?end=2025-03-01"})
        EXPECT_FALSE(parseTransportRange(queryOf(refused))) << refused;
}

TEST(RouteArguments, ScreensTakeOnlyWhatTheyCanUse)
{
    // An id that is not a UUID is dropped without affecting its neighbours, and an upper-case UUID
    // keeps its spelling.
    const auto tacho = tachoRouteArguments(stateAt("/tacho?findingId=abc&syncRunId=0F8FAD5B-D9CB-469F-A165-70867728950E&notificationRequest=n1"));
    EXPECT_EQ(tacho.findingId, std::nullopt);
    EXPECT_EQ(tacho.syncRunId, "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(tacho.notificationRequest, "n1");

    struct Provider {
        const char* location;
        GpsProvider provider;
        bool fromRoute;
    };
    // Provider names match by exact case: eurowag falls back to rangeGps, yet providerFromRoute
    // stays true because the path did name one. The flag thus tells a bare /gps from an
    // unrecognised name.
    for (const Provider& c : {Provider{"/gps", GpsProvider::rangeGps, false},
                              Provider{"/gps/login/eurowag", GpsProvider::rangeGps, true},
                              Provider{"/gps/login/Eurowag", GpsProvider::eurowag, true},
                              Provider{"/gps/login/AdvanceGPS", GpsProvider::advanceGps, true}}) {
        const auto args = gpsLoginRouteArguments(stateAt(c.location));
        EXPECT_EQ(args.provider, c.provider) << c.location;
        EXPECT_EQ(args.providerFromRoute, c.fromRoute) << c.location;
    }

    EXPECT_EQ(gpsMultiLoginProviders(stateAt("/gps/multi-login")), QStringList());
    // The vehicle key travels as the route's extra object, not in the query, and must arrive
    // beside the query's own values.
    const auto dashboard = gpsDashboardRouteArguments(
        stateAt("/gps/dashboard?view=history&truckId=0f8fad5b-d9cb-469f-a165-70867728950e&geofenceId=x",
                QStringLiteral("vehicle-key")));
    EXPECT_EQ(dashboard.view, GpsViewMode::history);
    EXPECT_EQ(dashboard.vehicleKey, "vehicle-key");
    EXPECT_TRUE(dashboard.truckId);
    EXPECT_FALSE(dashboard.geofenceId);
    EXPECT_EQ(gpsDashboardRouteArguments(stateAt("/gps/dashboard?view=History")).view, GpsViewMode::map);
}
