// The application's route table, as the areas' modules compose it: every path with its name,
// guard, parent and redirect, each area's routes in their own order, and only the routes of the
// modules that are registered.
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The signed-in state rests on the optional alone: an empty user means signed out, any value means
// signed in. Recovery is never pending, so the outcomes below differ only by user.
struct FakeAuth final : RouterAuthState {
    std::optional<QString> user;
    std::optional<QString> currentUserId() const override { return user; }
    bool isRecoveryPending() const override { return false; }
};

// A row has exactly one kind, so a redirect row also expects guarded to be false, and an open row
// expects neither a guard nor a redirect.
enum Kind { open, guarded, redirect };

// One route of the application, with the area whose module adds it.
struct Expected {
    // Used only for the order check: rows with the same area must keep their relative order in the
    // composed table.
    const char* area;
    const char* path;
    const char* name;
    Kind kind;
    // The parent's path rather than its index, since the table stores an index that depends on how
    // the modules are composed. Null means the route must have no parent.
    const char* parent = nullptr;
};

// Every route of the application, each area's in the order the area lists them.
const Expected expectedRoutes[] = {
    {"core", "/", "landing", open},
    {"core", "/login", "login", open},
    {"core", "/register", "register", open},
    {"core", "/reset-password", "resetPassword", open},
    {"core", "/onboarding", "onboarding", open},
    {"insights", "/dashboard", "dashboard", guarded},
    {"insights", "/dashboard/queue/:category", "homeQueue", guarded},
    {"finance", "/finance", "finance", guarded},
    {"work_orders", "/transport", "transport", guarded},
    {"routing", "/traffic-bans", "trafficBans", guarded},
    {"people", "/people", "people", guarded},
    {"tachograph", "/tacho", "tacho", guarded},
    {"tachograph", "/tachograph", "tachograph", redirect},
    {"documents", "/cmr-crop", "cmrCrop", guarded},
    {"tachograph", "/tacho/detail/:importId", "tachoDetail", guarded},
    {"tachograph", "/tachograph/detail/:importId", "tachographDetail", redirect},
    {"gps", "/gps", "gps", guarded},
    {"gps", "/gps/login/:provider", "gpsLogin", guarded},
    {"gps", "/gps/multi-login", "gpsMultiLogin", guarded},
    {"gps", "/gps/dashboard", "gpsDashboard", guarded},
    {"gps", "/gps/geofences", "gpsGeofences", guarded},
    {"gps", "/gps/geofences/polygon/:id", "gpsGeofencePolygon", guarded},
    {"settings", "/settings", "settings", open},
    {"settings", "/settings/personal", "settingsPersonal", open},
    {"settings", "/settings/company", "settingsCompany", open},
    {"settings", "/settings/billing", "settingsBilling", open},
    {"settings", "/settings/team", "settingsTeam", open},
    {"settings", "/settings/general", "settingsGeneral", open},
    {"settings", "/settings/invoicing", "settingsInvoicing", open},
    {"settings", "/settings/operations", "settingsOperations", open},
    {"settings", "/settings/audit", "settingsAudit", open},
    {"settings", "/settings/company-verification", "settingsCompanyVerification", open},
    {"core", "/accept-invitation", "acceptInvitation", open},
    {"work_orders", "/transport/dispatch", "dispatch", guarded},
    {"work_orders", "/transport/work-orders", "workOrders", guarded},
    {"work_orders", "/transport/work-orders/add-trip", "addTrip", guarded},
    {"work_orders", "/transport/work-orders/import-trip", "importTrip", guarded},
    {"work_orders", "/transport/work-orders/edit-trip/:id", "editTrip", guarded},
    {"fleet", "/transport/fleet", "fleet", guarded},
    {"fleet", "/transport/fleet/trucks/:id", "truckDetails", guarded},
    {"work_orders", "/transport/analytics", "transportAnalytics", redirect},
    {"settings", "/profile", "profile", redirect},
    {"people", "/people/workers", "workers", guarded},
    {"finance", "/finance/invoicing", "invoicing", guarded},
    {"finance", "/finance/invoicing/editor", "invoiceEditor", guarded},
    {"partners", "/people/customers", "customers", guarded},
    {"partners", "/people/addresses", "addresses", guarded},
    {"people", "/people/advances", "advances", guarded},
    {"people", "/people/payroll", "payroll", guarded},
    {"fleet", "/transport/fleet/add", "fleetAdd", open, "/transport/fleet"},
    {"fleet", "/transport/fleet/edit/:id", "fleetEdit", open, "/transport/fleet"},
};

// Where the redirect-only routes send a signed-in user.
const std::pair<const char*, const char*> expectedRedirects[] = {
    {"/tachograph", "/tacho"},
    {"/tachograph/detail/42", "/tacho/detail/42"},
    {"/transport/analytics?range=x", "/transport"},
    {"/profile", "/settings/personal"},
    {"/profile?tab=company", "/settings/company"},
    {"/profile?tab=financial", "/settings/billing"},
    {"/profile?tab=Company", "/settings/personal"},
};

// A location that the pattern matches: every parameter replaced by a value.
QString sampleLocation(const QString& pattern)
{
    // The leading slash gives an empty first segment, which the join turns back into the slash:
    // "/gps/login/:provider" splits into "", "gps", "login", ":provider" and comes back as
    // "/gps/login/p1". The path "/" splits into two empty segments and comes back unchanged.
    QStringList segments = pattern.split(u'/');
    for (QString& segment : segments) {
        if (segment.startsWith(u':'))
            segment = QStringLiteral("p1");
    }
    return segments.join(u'/');
}

const RouteTable& composedTable()
{
    return RouteTable::app();
}

} // namespace

// Runs in three stages: each expected row against the table, then the order within each area, then
// the redirects for a signed-in and a signed-out user. A failed ASSERT ends the test, so the later
// stages run only on a table that holds the expected rows.
TEST(AppRouteTable, ComposedTableHoldsEveryRouteWithItsGuardParentAndRedirect)
{
    const RouteTable& table = composedTable();
    // The expected paths are all different, so an equal size together with every path being found
    // below leaves no room for an extra route.
    ASSERT_EQ(table.routes().size(), std::size(expectedRoutes));
    for (const Expected& expected : expectedRoutes) {
        SCOPED_TRACE(expected.path);
        const RouteDefinition* route = table.byPath(QString::fromLatin1(expected.path));
        // Must stop the test here, because the lines below dereference the pointer.
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->name, QString::fromLatin1(expected.name));
        EXPECT_EQ(route->guarded, expected.kind == guarded);
        EXPECT_EQ(route->redirectOnly, expected.kind == redirect);
        // The flag and the redirect itself are checked separately, so a route marked redirect-only
        // without a redirect fails, and so does a redirect on a route that is not marked.
        EXPECT_EQ(bool(route->redirect), expected.kind == redirect);
        // The stored parameters must equal those read afresh from the route's own pattern.
        EXPECT_EQ(route->parameters, routePatternParameters(route->path));
        // Holds in both directions: the import-trip route must use the platform's default
        // transition, and every other route must not.
        EXPECT_EQ(route->transition == PageTransition::platformDefault,
                  route->path == u"/transport/work-orders/import-trip");
        if (expected.parent) {
            // Checked before the cast below: -1 turned into std::size_t would be a huge index.
            ASSERT_GE(route->parent, 0);
            EXPECT_EQ(table.routes()[std::size_t(route->parent)].path, QString::fromLatin1(expected.parent));
        } else {
            EXPECT_EQ(route->parent, -1);
        }
        // No route comes before it that takes its locations.
        const auto match = table.match(sampleLocation(route->path));
        ASSERT_TRUE(match);
        // Compares addresses, not contents: match must return the very element byPath found. An
        // earlier pattern that also takes the sample location would give another address.
        EXPECT_EQ(match->route, route);
    }

    // Each area's routes keep the area's own order.
    QHash<QString, int> position;
    // The index in the composed table serves as the route's position.
    for (std::size_t i = 0; i < table.routes().size(); ++i)
        position.insert(table.routes()[i].path, int(i));
    // The position of the latest row seen for each area. Rows of other areas in between do not
    // matter: "/tacho/detail/:importId" is compared with "/tachograph", although a documents row
    // stands between them in the list.
    QHash<QString, int> lastOfArea;
    for (const Expected& expected : expectedRoutes) {
        const int at = position.value(QString::fromLatin1(expected.path));
        const QString area = QString::fromLatin1(expected.area);
        // The first row of an area has nothing before it to compare with.
        if (lastOfArea.contains(area)) {
            EXPECT_LT(lastOfArea.value(area), at) << expected.path << " comes after the " << expected.area << " route before it";
        }
        // Replaces the area's earlier position, so each row is compared with its direct
        // predecessor in the area.
        lastOfArea.insert(area, at);
    }

    FakeAuth signedOut;
    FakeAuth signedIn;
    signedIn.user = QStringLiteral("user-1");
    // The whole location is compared, query included: "/transport/analytics?range=x" must end as
    // plain "/transport". The tab value is case-sensitive, so "tab=company" leads to the company
    // settings, while "tab=Company" falls back to the personal ones.
    for (const auto& [location, target] : expectedRedirects) {
        SCOPED_TRACE(location);
        AppRouter in(table, signedIn);
        EXPECT_EQ(in.resolve(QString::fromLatin1(location)).state.location.toString(), QString::fromLatin1(target));
        // Signed out, each of these locations must end at the landing page, whatever its target
        // for a signed-in user.
        AppRouter out(table, signedOut);
        EXPECT_EQ(out.resolve(QString::fromLatin1(location)).state.location.toString(), QStringLiteral("/"));
    }
}
