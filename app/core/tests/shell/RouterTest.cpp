/*
 * Checks which page a location leads to, and what the router tells its listeners when the page
 * changes. Most tests pair the application's real route table with a RouterAuthStub that says who
 * is visiting; the test edits that stub while the router is using it. resolve() gives the outcome
 * of the redirects, while go, push, pop and refresh move the page stack. A change in the stub has
 * no effect by itself: the router must navigate or be refreshed before it acts on it.
 */
#include "core/runtime/AppErrors.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageRegistry.h"
#include "core/shell/PageRouteObserver.h"
#include "core/shell/RouteTable.h"
#include "core/shell/RouterRefreshNotifier.h"
#include "testing/AppComposition.h"
#include "testing/RouterAuthStub.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Recovery is separate from being signed in, so it appears with and without a user. The failure
// labels print these as numbers from 0, in this order.
enum class Who { signedOut, signedIn, recoverySignedIn, recoverySignedOut };

using quorvane::testing::RouterAuthStub;

// A visitor counts as signed out when the user is left unset.
RouterAuthStub authFor(Who who)
{
    RouterAuthStub auth;
    if (who == Who::signedIn || who == Who::recoverySignedIn)
        auth.user = QStringLiteral("user-1");
    auth.recovery = who == Who::recoverySignedIn || who == Who::recoverySignedOut;
    return auth;
}

} // namespace

TEST(RouteTable, HoldsEveryPathOnce)
{
    const RouteTable& table = quorvane::testing::appRouteTable();
    // 52 routes with 50 at the top level means that two are nested under others. A route added to
    // the table has to be counted here and in the two set sizes below.
    EXPECT_EQ(table.topLevelCount(), 50);
    EXPECT_EQ(table.routes().size(), 52u);
    QSet<QString> paths, names;
    for (const RouteDefinition& route : table.routes()) {
        // A set drops duplicates, so a path or name used twice would leave fewer than 52 entries.
        paths.insert(route.path);
        names.insert(route.name);
        // The comparison of two truths works both ways: the import page must have the platform's
        // transition, and no other route may have it.
        EXPECT_EQ(route.transition == PageTransition::platformDefault, route.path == "/transport/work-orders/import-trip")
            << route.path.toStdString();
    }
    EXPECT_EQ(paths.size(), 52);
    EXPECT_EQ(names.size(), 52);

    // The lookup takes the route's pattern, with ":id" as written, and not an address such as
    // /transport/fleet/edit/7.
    const RouteDefinition* edit = table.byPath(u"/transport/fleet/edit/:id");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parameters, QStringList{"id"});
    // The chain runs from the parent down to the route itself. The guard sits on the parent,
    // /transport/fleet.
    const auto chain = table.chain(*edit);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->path, "/transport/fleet");
    EXPECT_TRUE(chain[0]->guarded);

    EXPECT_TRUE(table.byPath(u"/login")->isPublic());
    EXPECT_FALSE(table.byPath(u"/dashboard")->isPublic());
    EXPECT_TRUE(table.byPath(u"/profile")->redirectOnly);
}

// The redirect rules: where each location ends for each kind of visitor.
TEST(AppRouter, RedirectRules)
{
    struct Case {
        Who who;
        const char* location;
        const char* expected; // the final location, or "error"
        // Set where the matched pattern matters, for instance to show that 42 in /tacho/detail/42
        // was taken as :importId; null skips the check.
        const char* route = nullptr;
    };
    // The visitor is looked at before the path: an unknown page sends a signed-out visitor to "/",
    // while a signed-in one gets an error. Recovery outranks both and leads to /reset-password
    // even from public pages. Matching is exact in case, so /Dashboard is an error and tab=Company
    // falls back to the personal settings, but a slash at the end is dropped. The fixed path
    // /transport/fleet/add has to win over any pattern with a parameter.
    const Case cases[] = {
        {Who::signedOut, "/dashboard", "/", "/"},
        {Who::signedOut, "/accept-invitation?code=X", "/accept-invitation?code=X", "/accept-invitation"},
        {Who::signedOut, "/reset-password", "/reset-password"},
        {Who::signedOut, "/login?inviteCode=X", "/login?inviteCode=X"},
        {Who::signedOut, "/register", "/register"},
        {Who::signedOut, "/settings/billing", "/"},
        {Who::signedOut, "/tachograph/detail/42", "/"},
        {Who::signedOut, "/profile?tab=company", "/"},
        {Who::signedOut, "/onboarding", "/"},
        {Who::signedOut, "/no/such/page", "/"},
        {Who::signedIn, "/login?inviteCode=X", "/onboarding"},
        {Who::signedIn, "/", "/onboarding"},
        {Who::signedIn, "/register", "/onboarding"},
        {Who::signedIn, "/reset-password", "/reset-password"},
        {Who::signedIn, "/accept-invitation?code=X", "/accept-invitation?code=X"},
        {Who::signedIn, "/dashboard", "/dashboard"},
        {Who::signedIn, "/dashboard/", "/dashboard"},
        {Who::signedIn, "/tachograph", "/tacho"},
        {Who::signedIn, "/tachograph/detail/42", "/tacho/detail/42", "/tacho/detail/:importId"},
        {Who::signedIn, "/transport/analytics?range=x", "/transport"},
        {Who::signedIn, "/profile?tab=financial", "/settings/billing"},
        {Who::signedIn, "/profile?tab=company", "/settings/company"},
        {Who::signedIn, "/profile?tab=Company", "/settings/personal"},
        {Who::signedIn, "/profile", "/settings/personal"},
        {Who::signedIn, "/transport/fleet/edit/7", "/transport/fleet/edit/7", "/transport/fleet/edit/:id"},
        {Who::signedIn, "/transport/fleet/add", "/transport/fleet/add", "/transport/fleet/add"},
        {Who::signedIn, "/Dashboard", "error"},
        {Who::signedIn, "/no/such/page", "error"},
        {Who::recoverySignedIn, "/dashboard", "/reset-password"},
        {Who::recoverySignedIn, "/", "/reset-password"},
        {Who::recoverySignedIn, "/reset-password", "/reset-password"},
        {Who::recoverySignedOut, "/login", "/reset-password"},
        {Who::recoverySignedOut, "/accept-invitation?code=X", "/reset-password"},
    };
    for (const Case& c : cases) {
        const RouterAuthStub auth = authFor(c.who);
        AppRouter router(quorvane::testing::appRouteTable(), auth);
        const RouteResolution r = router.resolve(QString::fromLatin1(c.location));
        const std::string label = std::string(c.location) + " as visitor " + std::to_string(int(c.who));
        // "error" is a marker and not a location, so the row ends here, before the location and
        // route are compared.
        if (QByteArray(c.expected) == "error") {
            EXPECT_TRUE(r.isError()) << label;
            EXPECT_EQ(r.route, nullptr) << label;
            continue;
        }
        // The message is evaluated only if the assertion fails, which is when r.error holds a text
        // to read.
        ASSERT_FALSE(r.isError()) << label << ": " << r.error->toStdString();
        EXPECT_EQ(r.state.location.toString(), c.expected) << label;
        if (c.route) {
            EXPECT_EQ(r.route->path, c.route) << label;
        }
    }
}

TEST(AppRouter, PassesParametersAndQueryToThePage)
{
    RouterAuthStub auth = authFor(Who::signedOut);
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    // %20 is a blank and %26 an ampersand. The page gets the decoded value, while the location
    // keeps the encoded form; a bare ampersand there would start a new query parameter.
    router.go(QStringLiteral("/accept-invitation?code=a%20b%26c"));
    EXPECT_EQ(router.current().state.query("code"), "a b&c");
    EXPECT_EQ(router.currentLocation(), "/accept-invitation?code=a%20b%26c");

    // The router reads the stub at each navigation, so signing in here needs no new router.
    auth.user = QStringLiteral("u");
    router.go(QStringLiteral("/gps/multi-login"), QStringList{"Eurowag"});
    // The pointer form of any_cast gives null for another type and does not throw. The result
    // points into the router's current state, so it is used before the next go().
    const auto* extra = std::any_cast<QStringList>(&router.current().state.extra);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(*extra, QStringList{"Eurowag"});

    router.go(QStringLiteral("/gps/geofences/polygon/g-1"));
    EXPECT_EQ(router.current().state.pathParameter("id"), "g-1");
    EXPECT_NE(router.current().state.pageKey, QString());
}

TEST(AppRouter, RedirectLimitAndLoops)
{
    // Makes a route that does nothing but redirect. The target is copied into the function,
    // because the table calls it long after this lambda has returned.
    auto redirecting = [](const char* from, const char* to) {
        RouteDefinition route;
        route.path = QString::fromLatin1(from);
        route.name = route.path;
        route.redirectOnly = true;
        route.redirect = [target = QString::fromLatin1(to)](const RouterState&, const RouterAuthState&) {
            return std::optional<QString>(target);
        };
        return route;
    };
    RouteDefinition end;
    end.path = QStringLiteral("/end");
    end.name = QStringLiteral("end");
    // From /r2 it takes five redirects to reach /end, and from /r1 six. /a and /b point at each
    // other.
    const RouteTable table({redirecting("/r1", "/r2"), redirecting("/r2", "/r3"), redirecting("/r3", "/r4"),
                            redirecting("/r4", "/r5"), redirecting("/r5", "/r6"), redirecting("/r6", "/end"), end,
                            redirecting("/a", "/b"), redirecting("/b", "/a")});
    const RouterAuthStub auth = authFor(Who::signedIn);
    AppRouter router(table, auth);

    // Five redirects are allowed, a sixth is not.
    const RouteResolution five = router.resolve(QStringLiteral("/r2"));
    ASSERT_FALSE(five.isError()) << five.error->toStdString();
    EXPECT_EQ(five.state.location.path, "/end");
    // The history counts the start as well: /r2, /r3, /r4, /r5, /r6 and /end.
    EXPECT_EQ(five.history.size(), 6);
    const RouteResolution six = router.resolve(QStringLiteral("/r1"));
    ASSERT_TRUE(six.isError());
    EXPECT_TRUE(six.error->startsWith("too many redirects"));

    // The way back to /a is noticed after two redirects, so the error names a loop and not the
    // limit of five.
    const RouteResolution loop = router.resolve(QStringLiteral("/a"));
    ASSERT_TRUE(loop.isError());
    EXPECT_TRUE(loop.error->startsWith("redirect loop"));
}

TEST(AppRouter, RefreshFollowsTheAuthStateUntilTheNotifierIsDisposed)
{
    RouterAuthStub auth = authFor(Who::signedIn);
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    RouterRefreshNotifier notifier;
    // Any object with a signal will do for the notifier. Qt emits objectNameChanged only if the
    // name really changes, so each step below sets a different one.
    QObject recoveryIntent;
    notifier.listenTo(&recoveryIntent, &QObject::objectNameChanged);
    router.setRefreshNotifier(&notifier);
    QSignalSpy navigated(&router, &AppRouter::navigated);

    router.go(QStringLiteral("/dashboard"));
    EXPECT_EQ(router.currentLocation(), "/dashboard");

    // A recovery starts: the intent's change alone makes the router re-run its redirect.
    auth.recovery = true;
    // The stub must change before the signal is sent, because the router runs its redirect at
    // once, within this call.
    recoveryIntent.setObjectName(QStringLiteral("provisional"));
    EXPECT_EQ(router.currentLocation(), "/reset-password");
    auth.recovery = false;
    recoveryIntent.setObjectName(QStringLiteral("idle"));
    EXPECT_EQ(router.currentLocation(), "/reset-password"); // stays: a public page

    router.go(QStringLiteral("/dashboard"));
    const int before = navigated.count();
    notifier.notify(); // nothing changed: no navigation
    EXPECT_EQ(navigated.count(), before);

    // Signing out in the stub tells nobody; the router moves with the notify() that follows.
    auth.user.reset();
    notifier.notify();
    EXPECT_EQ(router.currentLocation(), "/");

    // With a user set, a refresh at "/" would lead to /onboarding. Staying at "/" thus proves that
    // neither notify() nor the watched signal gets through after dispose().
    auth.user = QStringLiteral("u");
    notifier.dispose();
    notifier.notify();
    recoveryIntent.setObjectName(QStringLiteral("again"));
    EXPECT_EQ(router.currentLocation(), "/");
}

TEST(AppRouter, PushedPagesPopBackAndARedirectReplacesTheStack)
{
    RouterAuthStub auth = authFor(Who::signedIn);
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    EXPECT_FALSE(router.pop()); // nothing pushed
    router.go(QStringLiteral("/dashboard"));
    router.push(QStringLiteral("/settings/personal"));
    EXPECT_EQ(router.lastChange(), RouteChange::pushed);
    EXPECT_EQ(router.currentLocation(), "/settings/personal");
    // The redirect is resolved before the push, so the stack holds /settings/company and a single
    // pop leads back to /settings/personal.
    router.push(QStringLiteral("/profile?tab=company")); // redirected, then pushed
    EXPECT_EQ(router.currentLocation(), "/settings/company");

    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.lastChange(), RouteChange::popped);
    EXPECT_EQ(router.currentLocation(), "/settings/personal");
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.currentLocation(), "/dashboard");
    EXPECT_FALSE(router.canPop());

    // Going somewhere replaces the stack, and so does a refresh that leads elsewhere.
    router.push(QStringLiteral("/settings/personal"));
    router.go(QStringLiteral("/finance"));
    EXPECT_FALSE(router.canPop());
    // Leaves a page to go back to, so that the empty stack after the refresh is the refresh's
    // doing.
    router.push(QStringLiteral("/gps/dashboard"));
    auth.user.reset();
    router.refresh();
    EXPECT_EQ(router.currentLocation(), "/");
    EXPECT_EQ(router.lastChange(), RouteChange::replaced);
    EXPECT_FALSE(router.canPop());
}

TEST(PageRouteObserver, TellsAPageThatIsShownAgainAfterAPop)
{
    RouterAuthStub auth = authFor(Who::signedIn);
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    PageRouteObserver observer;
    router.setNavigationObserver(&observer);
    router.go(QStringLiteral("/dashboard"));
    int reloads = 0;
    auto view = std::make_unique<QObject>();
    // The subscription belongs to one page key and is tied to the view's lifetime; the view is a
    // pointer so that the test can destroy it later.
    observer.subscribe(router.current().state.pageKey, view.get(), [&reloads] { ++reloads; });

    router.push(QStringLiteral("/settings/personal")); // covering the dashboard tells nobody
    EXPECT_EQ(reloads, 0);
    router.pop();
    EXPECT_EQ(reloads, 1);

    // Popping the dashboard's own page does not count; neither does a pop onto another page.
    router.go(QStringLiteral("/finance"));
    router.push(QStringLiteral("/dashboard"));
    // The dashboard now lies on top of /finance. Its pop uncovers /finance and removes the
    // subscribed page, so the count stays at 1.
    observer.subscribe(router.current().state.pageKey, view.get(), [&reloads] { ++reloads; });
    router.pop();
    EXPECT_EQ(reloads, 1);

    // A pop off the error page tells nobody; a view that is gone is not told.
    router.go(QStringLiteral("/dashboard"));
    router.push(QStringLiteral("/no/such/page"));
    ASSERT_TRUE(router.current().isError());
    router.pop();
    EXPECT_EQ(reloads, 1);
    router.push(QStringLiteral("/settings/personal"));
    // The view goes while its page is covered, so the pop returns to a page whose subscriber no
    // longer exists.
    view.reset();
    router.pop();
    EXPECT_EQ(reloads, 1);
}

// The crash report's trail hears of every page shown, as its route's pattern: never the path's
// values, the query or the location of a page that is not found.
TEST(AppRouter, TellsTheNavigationTrailThePatternOfEveryPageShown)
{
    struct Trail final : NavigationTrail {
        QStringList routes;
        void noteRoute(QStringView route) override { routes << route.toString(); }
    } trail;
    RouterAuthStub auth = authFor(Who::signedIn);
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    router.go(QStringLiteral("/dashboard"));
    // Setting the trail notes the page already shown, which is why the list starts with /dashboard
    // although that go() came earlier.
    router.setNavigationTrail(&trail);
    router.go(QStringLiteral("/transport/fleet/trucks/truck-42?search=ACME"));
    router.push(QStringLiteral("/no/such/page?token=abc"));
    // A pop is noted like any other page shown, so the truck pattern appears a second time.
    router.pop();
    auth.user.reset();
    router.refresh();
    // With the trail taken off, the visit to /login must be missing from the list.
    router.setNavigationTrail(nullptr);
    router.go(QStringLiteral("/login"));
    EXPECT_EQ(trail.routes, (QStringList{"/dashboard", "/transport/fleet/trucks/:id", "(page not found)",
                                         "/transport/fleet/trucks/:id", "/"}));
}

TEST(PageRegistry, OnlyPathsOfTheTable)
{
    PageRegistry registry(quorvane::testing::appRouteTable());
    EXPECT_THROW(registry.registerPage(QStringLiteral("/nowhere"), {}), ArgumentError);
    // /profile is in the table but only redirects, so no page of its own could ever be shown for
    // it.
    EXPECT_THROW(registry.registerPage(QStringLiteral("/profile"), {}), ArgumentError);
    // The builder may return null here, since the test asks whether one is registered and does not
    // call it.
    registry.registerPage(QStringLiteral("/login"), [](const RouterState&) { return nullptr; });
    EXPECT_NE(registry.builderFor(*quorvane::testing::appRouteTable().byPath(u"/login")), nullptr);
    // A screen not built yet: the router's not-found page.
    EXPECT_EQ(registry.builderFor(*quorvane::testing::appRouteTable().byPath(u"/people/payroll")), nullptr);
}
