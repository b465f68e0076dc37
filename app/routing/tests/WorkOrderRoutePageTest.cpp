// The route page a work order's detail opens, over work orders stored on the real local backend
// and tiles of the tile fake: the planned route of an order in progress without the choice, a
// completed order opened on its variance and switched back, and pictures of both.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "routing/tests/StoredPlannedTrip.h"
#include "routing/ui/RouteComparisonCard.h"
#include "routing/ui/SavedRouteMapView.h"
#include "routing/ui/WorkOrderRoutePageDialog.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/TileFake.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each test runs on a new fixture, so company, member, containers and window belong to that test
// alone. The fields are destroyed in reverse order of declaration, and that order carries weight:
// the window goes first with the pages parented to it, then the account container, then the app
// container, and last the fakes and the client those were built from.
class WorkOrderRoutePageTest : public ::testing::Test {
protected:
    // The steps build on each other: the member joins the company just created, the account
    // container takes the app container as its base, and the pages opened later need all of these.
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Route Page Transport"_s);
        const QString userId = seed.signInMember(*client, companyId, u"routepage"_s);
        // The overrides point the page at the test's own client, encryption and preferences, and
        // the tile host is the fake's, so map tiles are asked of it.
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                                                      localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
                                                      mapTileSettingsProvider.overrideWithValue(MapTileSettings{.host = tiles.host()})},
            clock);
        // User and company are fixed by override here, so the page sees the member signed in above
        // without a session being built up.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
        // The window has to be on screen, because isVisible() is true for a child widget only when
        // its ancestors are shown as well.
        window = testing::makeWindow(QSize(1100, 760));
        window->setAutoFillBackground(true);
        window->show();
    }

    // A work order of two stops in December 2026 along a planned line, in `status`.
    Trip stored(const char* number, const char* status)
    {
        // The leg's distance and time sit on the first stop, as the last one has no next stop. The
        // 390000 is repeated as the total handed over below, so the two should change together.
        const Json stops = Json::array({
            Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-21T08:00:00.000"}, {"timeType", "fixed"},
                {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}, {"distanceToNext", 390000.0}, {"timeToNext", 14400}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", "2026-12-21T16:00:00.000"}, {"timeType", "fixed"},
                {"address", "Burgas"}, {"lat", 42.5048}, {"lng", 27.4626}},
        });
        // Points are latitude first, like the stops: the line begins at 42.6977, 23.3219, which is
        // stop a, passes one point between and ends at stop b.
        const Json line = Json::array({Json::array({42.6977, 23.3219}), Json::array({42.1354, 24.7453}), Json::array({42.5048, 27.4626})});
        return testing::storedPlannedTrip(seed, *account, companyId, number, status, stops, line, 390000);
    }

    // Returns without waiting for the page to close. The pointer is good only until then, since
    // the page deletes itself on closing.
    WorkOrderRoutePageDialog* open(const Trip& trip, bool onVariance)
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        auto* page = new WorkOrderRoutePageDialog(context, trip, std::nullopt, onVariance, window.get());
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock;
    testing::FakeHttpServer server;
    // Built on the server, which therefore has to be declared before it.
    testing::TileFake tiles{server};
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    // Declared after both containers because open() gives the pages raw pointers to them; the
    // window and its pages must be gone first.
    std::unique_ptr<QWidget> window;
    QString companyId;
};

// The variance is asked for on purpose: the status has to win over the flag, so an order in
// progress still shows the planned route alone.
TEST_F(WorkOrderRoutePageTest, AnOrderInProgressShowsItsPlannedRouteWithoutTheChoice)
{
    WorkOrderRoutePageDialog* page = open(stored("WO-5", "in_progress"), true);
    EXPECT_EQ(testing::child<QLabel>(page, "workOrderRouteTitle")->text(), u"Work Order WO-5"_s);
    EXPECT_EQ(page->findChild<QToolButton*>(u"workOrderRoutePlanned"_s), nullptr);
    EXPECT_EQ(page->findChild<QToolButton*>(u"workOrderRouteVariance"_s), nullptr);
    auto* planned = page->findChild<SavedRouteMapView*>(u"workOrderRoutePlannedView"_s);
    ASSERT_NE(planned, nullptr);
    EXPECT_TRUE(planned->isVisible());
    EXPECT_EQ(page->findChild<RouteComparisonCard*>(), nullptr) << "nothing of the variance is made";
    testing::saveThemedPictures(page, u"work-order-route-page-planned"_s);
    testing::click(page->findChild<QToolButton*>(u"workOrderRouteClose"_s));
    // Deletion on close is deferred to the event loop, so the test polls until the window has no
    // such child. The page pointer must not be used after this.
    EXPECT_TRUE(testing::eventually([&] { return window->findChild<WorkOrderRoutePageDialog*>() == nullptr; }));
}

TEST_F(WorkOrderRoutePageTest, ACompletedOrderOpensOnItsVarianceAndSwitchesBack)
{
    WorkOrderRoutePageDialog* page = open(stored("WO-6", "completed"), true);
    auto* planned = page->findChild<QToolButton*>(u"workOrderRoutePlanned"_s);
    auto* variance = page->findChild<QToolButton*>(u"workOrderRouteVariance"_s);
    ASSERT_NE(planned, nullptr);
    ASSERT_NE(variance, nullptr);
    EXPECT_TRUE(variance->isChecked());
    EXPECT_FALSE(planned->isChecked());
    auto* card = page->findChild<RouteComparisonCard*>(u"workOrderRouteVarianceView"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // Only the end of loading is awaited, whatever the outcome, so that the pictures do not catch
    // the card half loaded.
    EXPECT_TRUE(testing::eventually([&] { return card->state() != RouteComparisonCard::State::loading; }, 20000));
    testing::saveThemedPictures(page, u"work-order-route-page-variance"_s);
    // Made in the light theme, the page follows a switch of theme: the close cross kept the light
    // theme's dark blue, and the note under the map was a near-white band in the dark page.
    testing::inEveryThemeAndLanguage(page, [&](const QString& suffix) {
        // Lets queued events of the switch arrive before icon, palette and pixels are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::iconInk(testing::child<QToolButton>(page, "workOrderRouteClose")->icon(), 22),
            page->palette().color(QPalette::ButtonText).rgb())
            << qPrintable(suffix);
        auto* note = testing::child<QLabel>(page, "routeComparisonMessage");
        // A fatal assertion inside a lambda leaves the lambda and not the whole test.
        ASSERT_TRUE(note->isVisible());
        // Samples the middle of the note's second pixel row, close to the upper edge, to meet the
        // ground and not the lettering.
        const QColor ground = note->grab().toImage().pixelColor(note->width() / 2, 1);
        const AppTheme& theme = themeOf(page);
        // Compares instead of naming a colour, so it holds in each theme: the ground must be
        // nearer to the surface than to the text on it. A near-white band in a dark page contrasts
        // strongly with the surface and hardly with the text, and fails.
        EXPECT_LT(testing::contrastRatio(ground, theme.scheme.surface), testing::contrastRatio(ground, theme.scheme.onSurface))
            << qPrintable(suffix) << " note ground " << qPrintable(ground.name());
    });

    testing::click(planned);
    EXPECT_TRUE(planned->isChecked());
    // The card is hidden and not destroyed, so the pointer taken earlier still serves.
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(variance->isChecked()) << "exactly one segment is chosen";
    EXPECT_TRUE(page->findChild<SavedRouteMapView*>(u"workOrderRoutePlannedView"_s)->isVisible());
    // A lone checkable button would be unchecked by a second click; the pair has to keep one
    // choice.
    testing::click(planned);
    EXPECT_TRUE(planned->isChecked()) << "choosing the chosen segment again keeps it";

    // Opened without the variance asked for, a completed order starts on its planned route.
    WorkOrderRoutePageDialog* second = open(stored("WO-7", "completed"), false);
    EXPECT_TRUE(second->findChild<QToolButton*>(u"workOrderRoutePlanned"_s)->isChecked());
    EXPECT_EQ(second->findChild<RouteComparisonCard*>(), nullptr) << "the variance is made when first chosen";
}

} // namespace
} // namespace quorvane
