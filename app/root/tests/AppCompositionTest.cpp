// The application as the areas' modules compose it: the route table (every path with its name,
// guard, parent and redirect, each area's routes in their own order) and the navigation entries,
// and only what the registered modules add; the collaborators one area requires of another.
#include "work_orders/api/ImportedOrderVehiclePanel.h"
#include "documents/api/AttachFilesDialog.h"
#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageRegistry.h"
#include "core/shell/RouteTable.h"
#include "core/ui/NavigationModel.h"
#include "finance/api/EurowagImport.h"
#include "finance/api/FinanceExtensions.h"
#include "insights/api/HomeActionRunner.h"
#include "work_orders/api/GpsPlaceSearch.h"
#include "finance/FinanceModule.h"
#include "fleet/FleetModule.h"
#include "insights/InsightsModule.h"
#include "settings/SettingsModule.h"
#include "testing/AppComposition.h"
#include "testing/ManualClock.h"
#include "testing/RouterAuthStub.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TransportHubParts.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/api/WorkOrderDriverViews.h"
#include "work_orders/api/WorkOrderEditorFields.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderPartnerServices.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/api/WorkOrderRouteViews.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A kind stands for one exact pair of flags on a route: open expects guarded and redirectOnly both
// false, guarded expects only the first to be true, and redirect only the second. A route that
// merely redirects is therefore expected to carry no guard of its own, as with /tachograph,
// although its target /tacho is guarded.
enum class Kind { open, guarded, redirect };

// One route of the application, with the area whose module adds it.
struct Expected {
    // Used for the order and grouping checks and in failure messages. A route in the table is not
    // asked which area it came from, so this column is the sole source of that.
    const char* area;
    const char* path;
    const char* name;
    Kind kind;
    // The parent's path pattern, not its name. Left null, it states that the route stands at the
    // top level, which the table shows as parent index -1.
    const char* parent = nullptr;
};

// Every route of the application, each area's in the order the area lists them.
const Expected expectedRoutes[] = {
    {"core", "/", "landing", Kind::open},
    {"core", "/login", "login", Kind::open},
    {"core", "/register", "register", Kind::open},
    {"core", "/reset-password", "resetPassword", Kind::open},
    {"core", "/onboarding", "onboarding", Kind::open},
    {"insights", "/dashboard", "dashboard", Kind::guarded},
    {"insights", "/dashboard/queue/:category", "homeQueue", Kind::guarded},
    {"finance", "/finance", "finance", Kind::guarded},
    {"work_orders", "/transport", "transport", Kind::guarded},
    {"routing", "/traffic-bans", "trafficBans", Kind::guarded},
    {"people", "/people", "people", Kind::guarded},
    {"tachograph", "/tacho", "tacho", Kind::guarded},
    {"tachograph", "/tachograph", "tachograph", Kind::redirect},
    {"documents", "/cmr-crop", "cmrCrop", Kind::guarded},
    {"tachograph", "/tacho/detail/:importId", "tachoDetail", Kind::guarded},
    {"tachograph", "/tachograph/detail/:importId", "tachographDetail", Kind::redirect},
    {"gps", "/gps", "gps", Kind::guarded},
    {"gps", "/gps/login/:provider", "gpsLogin", Kind::guarded},
    {"gps", "/gps/multi-login", "gpsMultiLogin", Kind::guarded},
    {"gps", "/gps/dashboard", "gpsDashboard", Kind::guarded},
    {"gps", "/gps/geofences", "gpsGeofences", Kind::guarded},
    {"gps", "/gps/geofences/polygon/:id", "gpsGeofencePolygon", Kind::guarded},
    {"gps", "/gps/history", "gpsHistory", Kind::guarded},
    {"settings", "/settings", "settings", Kind::open},
    {"settings", "/settings/personal", "settingsPersonal", Kind::open},
    {"settings", "/settings/company", "settingsCompany", Kind::open},
    {"settings", "/settings/billing", "settingsBilling", Kind::open},
    {"settings", "/settings/team", "settingsTeam", Kind::open},
    {"settings", "/settings/general", "settingsGeneral", Kind::open},
    {"settings", "/settings/invoicing", "settingsInvoicing", Kind::open},
    {"settings", "/settings/operations", "settingsOperations", Kind::open},
    {"settings", "/settings/audit", "settingsAudit", Kind::open},
    {"settings", "/settings/company-verification", "settingsCompanyVerification", Kind::open},
    {"core", "/accept-invitation", "acceptInvitation", Kind::open},
    {"work_orders", "/transport/dispatch", "dispatch", Kind::guarded},
    {"work_orders", "/transport/work-orders", "workOrders", Kind::guarded},
    {"work_orders", "/transport/work-orders/add-trip", "addTrip", Kind::guarded},
    {"work_orders", "/transport/work-orders/import-trip", "importTrip", Kind::guarded},
    {"work_orders", "/transport/work-orders/edit-trip/:id", "editTrip", Kind::guarded},
    {"fleet", "/transport/fleet", "fleet", Kind::guarded},
    {"fleet", "/transport/fleet/trucks/:id", "truckDetails", Kind::guarded},
    {"work_orders", "/transport/analytics", "transportAnalytics", Kind::redirect},
    {"settings", "/profile", "profile", Kind::redirect},
    {"people", "/people/workers", "workers", Kind::guarded},
    {"finance", "/finance/invoicing", "invoicing", Kind::guarded},
    {"finance", "/finance/invoicing/editor", "invoiceEditor", Kind::guarded},
    {"partners", "/people/customers", "customers", Kind::guarded},
    {"partners", "/people/addresses", "addresses", Kind::guarded},
    {"people", "/people/advances", "advances", Kind::guarded},
    {"people", "/people/payroll", "payroll", Kind::guarded},
    {"fleet", "/transport/fleet/add", "fleetAdd", Kind::open, "/transport/fleet"},
    {"fleet", "/transport/fleet/edit/:id", "fleetEdit", Kind::open, "/transport/fleet"},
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
    // The leading slash yields an empty first segment, which the join turns back into the slash:
    // "/gps/login/:provider" splits into "", "gps", "login", ":provider" and comes back as
    // "/gps/login/p1". The bare "/" splits into two empty segments and comes back unchanged.
    QStringList segments = pattern.split(u'/');
    for (QString& segment : segments) {
        // A parameter fills a whole segment, so the colon is looked for at the start only and the
        // entire segment is replaced.
        if (segment.startsWith(u':'))
            segment = QStringLiteral("p1");
    }
    return segments.join(u'/');
}

const RouteTable& composedTable()
{
    return quorvane::testing::appRouteTable();
}

} // namespace

// Checks the table from both sides: each listed route is looked up in it, and later each of its
// routes is looked up in the list. Between the two come the order within an area and the matching
// of sample locations. Adding, moving or renaming a route in a module means changing the list
// above to suit.
TEST(AppRouteTable, ComposedTableHoldsEveryRouteWithItsGuardParentAndRedirect)
{
    const RouteTable& table = composedTable();
    ASSERT_EQ(table.routes().size(), std::size(expectedRoutes));
    for (const Expected& expected : expectedRoutes) {
        SCOPED_TRACE(expected.path);
        const RouteDefinition* route = table.byPath(QString::fromLatin1(expected.path));
        // The pointer is dereferenced from here on, so a missing route ends the whole test, not
        // just this round of the loop.
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->name, QString::fromLatin1(expected.name));
        EXPECT_EQ(route->guarded, expected.kind == Kind::guarded);
        EXPECT_EQ(route->redirectOnly, expected.kind == Kind::redirect);
        // The flag and the redirect function must agree: a redirect-only route without a function
        // could lead nowhere, and a function on an ordinary route would be a surprise.
        EXPECT_EQ(bool(route->redirect), expected.kind == Kind::redirect);
        // The stored parameters must equal those read afresh from the route's own path.
        EXPECT_EQ(route->parameters, routePatternParameters(route->path));
        // This works in both directions: the import page must have the platform's transition, and
        // each other route must have a different one.
        EXPECT_EQ(route->transition == PageTransition::platformDefault,
                  route->path == u"/transport/work-orders/import-trip");
        if (expected.parent) {
            // The parent is an index into routes(). It must be known to be non-negative before the
            // cast below, since -1 as a size_t would become a huge index.
            ASSERT_GE(route->parent, 0);
            EXPECT_EQ(table.routes()[std::size_t(route->parent)].path, QString::fromLatin1(expected.parent));
        } else {
            // -1 marks a route without a parent, so a parent given by mistake is caught here too.
            EXPECT_EQ(route->parent, -1);
        }
        // No route comes before it that takes its locations.
        const auto match = table.match(sampleLocation(route->path));
        ASSERT_TRUE(match);
        // The comparison is of pointers into one table, so a different route that happens to take
        // the same location fails. For instance, "/transport/work-orders/add-trip" must come back
        // as addTrip itself and not be swallowed by a parameter pattern.
        EXPECT_EQ(match->route, route);
    }

    // Each area's routes keep the area's own order.
    QHash<QString, int> position;
    // Maps a path to its place in the composed table, to compare with the order of the list.
    for (std::size_t i = 0; i < table.routes().size(); ++i)
        position.insert(table.routes()[i].path, int(i));
    // The list interleaves the areas while the table groups them, so positions are compared only
    // within an area. The finance routes, for example, must rise from "/finance" to
    // "/finance/invoicing" to "/finance/invoicing/editor", whatever stands between them in the
    // list.
    QHash<QString, int> lastOfArea;
    for (const Expected& expected : expectedRoutes) {
        // QHash::value gives 0 for an unknown path, which would look like the first route. That
        // cannot happen here, because the loop above ends the test when a listed path is missing.
        const int at = position.value(QString::fromLatin1(expected.path));
        const QString area = QString::fromLatin1(expected.area);
        // The first route of an area has nothing to be compared with.
        if (lastOfArea.contains(area)) {
            EXPECT_LT(lastOfArea.value(area), at) << expected.path << " comes after the " << expected.area << " route before it";
        }
        // Stored after the check, so each route is compared with its direct predecessor in the
        // area. If all such neighbours rise, the whole area is in order.
        lastOfArea.insert(area, at);
    }
    // The shell's own routes come first, then each area's together.
    QStringList areas;
    for (const RouteDefinition& route : table.routes()) {
        // Finds the list entry for a table route in order to learn its area. A linear search is
        // enough for a table of this size.
        const auto it = std::find_if(std::begin(expectedRoutes), std::end(expectedRoutes),
                                     [&](const Expected& e) { return route.path == QLatin1StringView(e.path); });
        // Names a route that a module adds but the list lacks, and keeps the end iterator from
        // being dereferenced below.
        ASSERT_NE(it, std::end(expectedRoutes)) << route.path.toStdString();
        const QString area = QString::fromLatin1(it->area);
        // An area is noted when a run of its routes begins. With runs core, fleet, core, the third
        // differs from the last noted area but is already in the list, so the check below fails.
        // The order of the areas after the shell is not laid down here.
        if (areas.isEmpty() || areas.last() != area) {
            EXPECT_FALSE(areas.contains(area)) << route.path.toStdString() << " stands apart from the other "
                                               << it->area << " routes";
            areas.append(area);
        }
    }
    // value(0) gives an empty string for an empty list, so the check fails cleanly instead of
    // reading out of range.
    EXPECT_EQ(areas.value(0), QStringLiteral("core"));

    const quorvane::testing::RouterAuthStub signedOut;
    const quorvane::testing::RouterAuthStub signedIn{QStringLiteral("user-1")};
    for (const auto& [location, target] : expectedRedirects) {
        SCOPED_TRACE(location);
        AppRouter in(table, signedIn);
        // The location is resolved with its query and parameters. The 42 in
        // "/tachograph/detail/42" is carried over to the target, while "?range=x" is dropped. The
        // tab of "/profile" picks the settings page and is case-sensitive: "company" leads to the
        // company page, but "Company" falls back to the personal one.
        EXPECT_EQ(in.resolve(QString::fromLatin1(location)).state.location.toString(), QString::fromLatin1(target));
        AppRouter out(table, signedOut);
        // Though these routes are marked as unguarded, a signed-out user does not reach their
        // targets: every location in the list ends at the landing page.
        EXPECT_EQ(out.resolve(QString::fromLatin1(location)).state.location.toString(), QStringLiteral("/"));
    }
}

// A module that is not registered adds no route: its locations lead nowhere and its pages cannot
// be installed.
TEST(AppRouteTable, RoutesOnlyTheRegisteredModules)
{
    AppModules modules;
    registerFleetModule(modules);
    const RouteTable table = modules.routeTable();
    ASSERT_NE(table.byPath(u"/transport/fleet/edit/:id"), nullptr);
    // The chain runs from the outermost ancestor down, so its front is the parent page. The lookup
    // is dereferenced without a check because the line before has already asserted it.
    EXPECT_EQ(table.chain(*table.byPath(u"/transport/fleet/edit/:id")).front()->path, QStringLiteral("/transport/fleet"));
    EXPECT_NE(table.byPath(u"/login"), nullptr) << "the shell's own routes are always there";

    // The user is signed in, so a location that fails below fails for want of a route and not for
    // want of a session.
    const quorvane::testing::RouterAuthStub signedIn{QStringLiteral("user-1")};
    AppRouter router(table, signedIn);
    // The counterpart to the loop below: the same router does resolve a location of the registered
    // area, with 7 taken as the truck's id.
    EXPECT_FALSE(router.resolve(QStringLiteral("/transport/fleet/trucks/7")).isError());
    // The locations belong to people, insights, finance, settings and tachograph. The last two are
    // redirects in the full application; without their modules they too must be errors and not
    // send the user on.
    for (const char* location : {"/people/workers", "/dashboard", "/finance/invoicing", "/profile", "/tachograph"}) {
        const RouteResolution resolution = router.resolve(QString::fromLatin1(location));
        EXPECT_TRUE(resolution.isError()) << location;
        EXPECT_EQ(resolution.route, nullptr) << location;
    }
    PageRegistry pages(table);
    // The registry is tied to this table, so a page for a path that the table lacks is refused.
    EXPECT_THROW(pages.registerPage(QStringLiteral("/people/workers"), {}), ArgumentError);
}

// Two modules that claim one path or name, or a child before its parent, stop the start-up.
TEST(AppRouteTable, RefusesAClashingOrOrphanRoute)
{
    // Adds the routes in the given order, each with its parent's path, where an empty string means
    // no parent. Adding and composing both happen inside the helper, so the checks below hold
    // whichever of the two steps throws.
    const auto tableOf = [](const std::vector<std::pair<RouteDefinition, QString>>& added) {
        AppModules modules;
        for (const auto& [route, parent] : added)
            modules.addRoute(route, parent);
        return modules.routeTable();
    };
    const RouteDefinition a = pageRoute(QStringLiteral("/a"), QStringLiteral("a"), RouteAccess::signedIn);
    // The names differ, so the shared path alone is the clash.
    EXPECT_THROW(tableOf({{a, {}}, {pageRoute(QStringLiteral("/a"), QStringLiteral("b"), RouteAccess::open), {}}}), ArgumentError);
    // The path is new, but the name already belongs to a shell route: routes added by modules are
    // checked against the shell's as well as against one another.
    EXPECT_THROW(tableOf({{pageRoute(QStringLiteral("/b"), QStringLiteral("login"), RouteAccess::open), {}}}), ArgumentError);
    // The same two routes are accepted further down with the parent first, so the order is the
    // only thing wrong here.
    EXPECT_THROW(tableOf({{pageRoute(QStringLiteral("/a/b"), QStringLiteral("ab"), RouteAccess::open), QStringLiteral("/a")}, {a, {}}}),
                 ArgumentError);
    const RouteTable table = tableOf({{a, {}}, {pageRoute(QStringLiteral("/a/b"), QStringLiteral("ab"), RouteAccess::open), QStringLiteral("/a")}});
    EXPECT_EQ(table.routes().size(), coreRoutes().size() + 2);
    // The shell's routes fill the first places and the parent index counts them too. With the six
    // shell routes of the list above, "/a" gets index 6 and "/a/b" index 7, so the child's parent
    // is 6.
    EXPECT_EQ(table.routes().back().parent, int(coreRoutes().size()));
}

// The navigation as the modules compose it: every place's entries in their order, with their
// paths and visibility, and the bottom-bar tab that each area's locations select.
TEST(AppNavigation, ComposedEntriesKeepTheirPlacesOrderAndTabs)
{
    // What is expected of one entry. advancesOnly asks for a visibility condition on the entry;
    // left false, the entry must have none.
    struct Entry {
        const char* objectName;
        const char* english;
        const char* path;
        bool advancesOnly = false;
        bool push = false;
    };
    const auto expectEntries = [](const std::vector<NavigationDestination>& actual, const std::vector<Entry>& expected) {
        // Keeps the loop below within both lists. A fatal failure inside a lambda leaves only the
        // lambda, so the remaining places are still checked.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].objectName);
            EXPECT_STREQ(actual[i].objectName, expected[i].objectName);
            EXPECT_EQ(actual[i].label.english(), QString::fromUtf8(expected[i].english));
            EXPECT_EQ(actual[i].path, QString::fromLatin1(expected[i].path));
            // Only the presence of the condition is compared; it is not called, so its outcome is
            // not tested here.
            EXPECT_EQ(actual[i].shownWhile != nullptr, expected[i].advancesOnly);
            EXPECT_EQ(actual[i].push, expected[i].push);
        }
    };
    const NavigationEntries& entries = quorvane::testing::appNavigationEntries();
    // The More tab has an empty path, as it stands for no route. For that reason the bottom bar is
    // left out of the route check at the end.
    expectEntries(bottomBarTabs(entries), {{"navTabDashboard", "Dashboard", "/dashboard"},
        {"navTabFinance", "Finance", "/finance"}, {"navTabTransport", "Transport", "/transport"},
        {"navTabGps", "GPS", "/gps/dashboard"}, {"navTabMore", "More", ""}});
    expectEntries(entries.destinations(NavigationPlace::side), {{"sideNavDashboard", "Dashboard", "/dashboard"},
        {"sideNavFinance", "Finance", "/finance"}, {"sideNavTransport", "Transport", "/transport"},
        {"sideNavTrafficBans", "Traffic bans", "/traffic-bans"}, {"sideNavGps", "GPS", "/gps/dashboard"},
        {"sideNavPeople", "People", "/people"}, {"sideNavAdvances", "Advances", "/people/advances", true},
        {"sideNavTacho", "Tachograph Data", "/tacho"}, {"sideNavCmrCrop", "Scan to PDF", "/cmr-crop"}});
    // The footer is a pointer that is null when no module sets one, so it is asserted before it is
    // read.
    ASSERT_NE(entries.sideFooter(), nullptr);
    // Wrapped in a list of one, so that the same comparison serves.
    expectEntries({*entries.sideFooter()}, {{"sideNavSettings", "Settings", "/settings"}});
    // Profile is the one entry here that is pushed, and it leads straight to the personal settings
    // page.
    expectEntries(entries.destinations(NavigationPlace::more), {{"moreMenuProfile", "Profile", "/settings/personal", false, true},
        {"moreMenuPeople", "People", "/people"}, {"moreMenuAdvances", "Advances", "/people/advances", true},
        {"moreMenuTacho", "Tacho", "/tacho"}, {"moreMenuCmrCrop", "Scan to PDF", "/cmr-crop"},
        {"moreMenuSettings", "Settings", "/settings"}});
    // The More sheet's subtitle names what the modules put there.
    EXPECT_EQ(moreSheetSubtitle(entries, Language::english), u"Profile, People, Tachograph and settings live here."_qs);
    // The sentence is not a plain join of the entries' labels: in English the entry reads "Tacho"
    // but the sentence says "Tachograph", and Advances and Scan to PDF are not mentioned at all.
    EXPECT_EQ(moreSheetSubtitle(entries, Language::bulgarian), u"Профил, Хора, Тахо и Настройки са тук."_qs);

    // Every entry leads to a route of the table.
    std::vector<NavigationDestination> all = entries.destinations(NavigationPlace::side);
    for (const NavigationDestination& entry : entries.destinations(NavigationPlace::more))
        all.push_back(entry);
    // Matches the paths as locations, the way a tap would use them, so a renamed route shows up
    // here even if the entry still has its old path.
    for (const NavigationDestination& entry : all)
        EXPECT_NE(composedTable().match(entry.path), std::nullopt) << entry.objectName;
}

// A module that is not registered adds no entry.
TEST(AppNavigation, OnlyTheRegisteredModulesEntries)
{
    AppModules modules;
    registerFleetModule(modules);
    // The fleet area has routes but no navigation entry of its own, so registering it leaves the
    // side empty.
    EXPECT_TRUE(modules.navigation().destinations(NavigationPlace::side).empty());
    EXPECT_EQ(bottomBarTabs(modules.navigation()).size(), 1u) << "the More tab alone";
    EXPECT_EQ(modules.navigation().sideFooter(), nullptr);
    EXPECT_EQ(moreSheetSubtitle(modules.navigation(), Language::english), QString()) << "no module names what lives under More";
    EXPECT_EQ(modules.navigation().profilePath(), QString()) << "the profile is the settings area's";
    EXPECT_EQ(modules.navigation().homeLocation(), QStringLiteral("/")) << "without the dashboard, the shell's start";
    // Added to the same object after it has been queried: the navigation reflects each later
    // registration.
    registerSettingsModule(modules);
    EXPECT_EQ(modules.navigation().profilePath(), QStringLiteral("/settings/personal"));
    registerInsightsModule(modules);
    EXPECT_EQ(modules.navigation().homeLocation(), QStringLiteral("/dashboard"));
}

// Invoices are numbered and laid out with the settings area's invoicing preferences: finance
// without that area does not start, and says what is missing.
TEST(AppModules, FinanceWithoutTheSettingsAreaDoesNotStart)
{
    // The run without settings proves that the gap is reported, the run with them that this module
    // is what fills it.
    for (const bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings);
        AppModules modules;
        registerFinanceModule(modules);
        if (withSettings)
            registerSettingsModule(modules);
        QStringList missing;
        try {
            // Constructing the container is the check itself: it throws when a required point has
            // no override. That happens after all registrations, so finance may be registered
            // before the settings it needs.
            ProviderContainer container(modules.appOverrides(), quorvane::testing::systemClock(), modules.requiredPoints());
        } catch (const MissingOverrideError& error) {
            missing = error.names();
        }
        // Looks for this one name only. The list stays empty if nothing was thrown, and other
        // names in it do not affect the result.
        EXPECT_EQ(missing.contains(QStringLiteral("invoiceServicePreferences")), !withSettings) << missing.join(u", ").toStdString();
    }
}

// The Finance tab reads its figures from the finance area: the dashboards without it do not start,
// and say what is missing.
TEST(AppModules, TheFinanceTabWithoutTheFinanceAreaDoesNotStart)
{
    for (const bool withFinance : {false, true}) {
        SCOPED_TRACE(withFinance);
        AppModules modules;
        registerInsightsModule(modules);
        if (withFinance) {
            registerFinanceModule(modules);
            // Finance has a requirement of its own on the settings area, so the two are registered
            // together.
            registerSettingsModule(modules);
        }
        QStringList missing;
        try {
            ProviderContainer container(modules.appOverrides(), quorvane::testing::systemClock(), modules.requiredPoints());
        } catch (const MissingOverrideError& error) {
            missing = error.names();
        }
        // In the run without finance the name must be reported, and in the other it must be gone.
        EXPECT_EQ(missing.contains(QStringLiteral("financeDashboardSources")), !withFinance) << missing.join(u", ").toStdString();
    }
}

// What other areas add to the work-order screens reaches them from each owning area's module; the
// two further ways to create work orders that no area offers stay out (the chooser hides them).
TEST(AppMeetingPoints, TheWorkOrderScreensGetEveryPartItsAreaOffers)
{
    AppModules modules;
    quorvane::testing::registerAppModules(modules);
    quorvane::testing::ManualClock clock;
    // Nothing is caught here, so a required point left without an override fails the test at once.
    // The clock is declared first and so outlives the container that is given it.
    ProviderContainer app(modules.appOverrides(), clock, modules.requiredPoints());
    // Reading a point that no module fills gives null. The lambda is generic because the points
    // differ in type.
    const auto offered = [&app](const auto& point) { return app.read(point) != nullptr; };
    // The points are read while this array is being filled, before any check runs, and each label
    // names the owning area so that a failure tells which module to look at.
    const struct {
        const char* point;
        bool offered;
    } cases[] = {
        {"route settings (routing)", offered(workOrderRouteSettingsPoint)},
        {"driver route (routing)", offered(workOrderDriverRoutePoint)},
        {"editor route views (routing ui)", offered(workOrderEditorRouteViewsPoint)},
        {"hub route views (routing ui)", offered(transportHubRouteViewsPoint)},
        {"invoicing (finance)", offered(workOrderInvoicingPoint)},
        {"attachment payment terms (finance)", offered(attachmentPaymentTermsPoint)},
        {"hub finance (finance)", offered(transportHubFinancePoint)},
        {"fuel-card package import (finance)", offered(eurowagPackageImportPoint)},
        {"editor fields (fleet)", offered(workOrderEditorFieldsPoint)},
        {"hub load error card (fleet)", offered(transportHubLoadErrorCardPoint)},
        {"partner services (partners)", offered(workOrderPartnerServicesPoint)},
        {"statistics refresh (insights)", offered(transportStatisticsRefreshPoint)},
        {"completion capture (work orders)", offered(workOrderCompletionCapturePoint)},
        {"photo scanner (work orders)", offered(workOrderPhotoScannerPoint)},
        {"driver views (people)", offered(workOrderDriverViewsPoint)},
        {"attach files dialog (documents ui)", offered(attachFilesDialogsPoint)},
        {"order-table imports (tariffs ui)", offered(workOrderTariffImportsPoint)},
        {"GPS planner address input (work orders ui)", offered(gpsPlaceSearchFieldsPoint)},
        {"imported order vehicle panel (work orders ui)", offered(importedOrderVehiclePanelsPoint)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.offered) << c.point;
    // An optional point: the container starts without it, and reading it gives null instead of
    // throwing.
    EXPECT_FALSE(offered(workOrderBulkImportPoint));
}

// The finance screens' parts and the home dashboard's actions come from the modules of the areas
// that own them; the dashboard's runner is made from its points.
TEST(AppMeetingPoints, TheFinanceScreensAndTheDashboardGetThePartsTheirAreasOffer)
{
    AppModules modules;
    quorvane::testing::registerAppModules(modules);
    quorvane::testing::ManualClock clock;
    ProviderContainer app(modules.appOverrides(), clock, modules.requiredPoints());
    const auto offered = [&app](const auto& point) { return app.read(point) != nullptr; };
    const HomeActionRunner& runner = app.read(homeActionRunnerProvider);
    // The evidence differs with the kind of part: a point must be non-null, a page action must
    // hold the exact location, and a form or editor must have a function to call. The record
    // page's prefix ends with the slash before the ":id" segment of the edit-trip route, so
    // changing that route's path means changing the prefix too.
    const struct {
        const char* part;
        bool offered;
    } cases[] = {
        {"dependent views (finance)", offered(financeDependentViewsPoint)},
        {"invoice client fields (partners)", offered(invoiceClientFieldsPoint)},
        {"full-service reminder reset (fleet)", offered(fullServiceReminderResetPoint)},
        {"invoicing page (insights)", runner.action(HomeAction::invoicing).location == u"/finance/invoicing"},
        {"work orders page (insights)", runner.action(HomeAction::workOrder).location == u"/transport/work-orders"},
        {"work order record page (insights)",
            runner.opener(HomeRecordType::workOrder).locationPrefix == u"/transport/work-orders/edit-trip/"},
        {"customer form (partners)", bool(runner.action(HomeAction::customer).run)},
        {"worker form (people)", bool(runner.action(HomeAction::worker).run)},
        {"new note (finance)", bool(runner.action(HomeAction::notes).run)},
        {"bulk invoice import (finance)", runner.canRun(HomeAction::bulkInvoices, {})},
        {"invoice editor (finance)", bool(runner.opener(HomeRecordType::invoice).open)},
        {"maintenance labels (fleet)", bool(runner.maintenanceTypeLabel)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.offered) << c.part;
}
