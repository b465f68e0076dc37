// The route comparison card on a test host over the real providers and the local backend: the
// seeded work order without GPS history shows its planned line and says history is needed; with
// stored history the off-route detour is found, and "Refresh from GPS" asks the GPS account once.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/tests/RouteComparisonSeed.h"
#include "routing/tests/RoutingTestServices.h"
#include "routing/ui/RouteComparisonCard.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/TileFake.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The shown button of that name: the card may keep an older, hidden one.
QPushButton* shownButton(const QWidget* root, const QString& name)
{
    // isVisible is true only when the ancestors are shown as well, so before the window is shown
    // this finds nothing and the caller gets null.
    for (QPushButton* button : root->findChildren<QPushButton*>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// Adds a map to the backend base. The card gets pointers to tileSource and overlays, so it has to
// be gone before the fixture is; the tests ensure that by keeping its window in a local variable.
class RouteComparisonCardProvidersTest : public ::testing::Test, public testing::ComparisonBackend {
protected:
    RouteComparisonCard* show(QWidget& window, ProviderContainer& container)
    {
        RouteComparisonCard::Dependencies deps;
        deps.map = {tileSource.get(), &overlays, nullptr, {}};
        deps.compare = routeComparisonLoader(container);
        auto* card = new RouteComparisonCard(std::move(deps), &window);
        // No layout manages the card, so it takes the window's size here. As a child created
        // before window.show() it is shown along with the window.
        card->setGeometry(window.rect());
        window.setAutoFillBackground(true);
        window.show();
        return card;
    }

    // Members are built in order of declaration: server before tiles, tiles before tileSource, and
    // mapPreferences before overlays.
    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    std::unique_ptr<MapTileSource> tileSource = testing::fakeTileSource(tiles, clock);
    testing::MemoryPreferenceStore mapPreferences;
    MapOverlayNotifier overlays{mapPreferences.factory()};
};

TEST_F(RouteComparisonCardProvidersTest, WithoutHistoryThePlannedLineAndTheHint)
{
    // container is declared before window, so the window and the card it owns are destroyed while
    // the container behind the loader still exists.
    auto container = accountContainer(false);
    auto window = testing::makeWindow(QSize(720, 560));
    RouteComparisonCard* card = show(*window, *container);
    card->setInputs(readTrip(*container), std::nullopt);
    // The comparison arrives asynchronously; without this wait the missing button below would
    // prove nothing.
    ASSERT_TRUE(testing::eventually([&] { return card->state() == RouteComparisonCard::State::comparison; }));
    EXPECT_FALSE(shownButton(card, u"routeComparisonSections"_s)) << "nothing to compare";
    ASSERT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    testing::saveThemedPictures(window.get(), u"route-comparison-card-no-history"_s);
}

TEST_F(RouteComparisonCardProvidersTest, StoredHistoryShowsTheDetourAndRefreshFetchesOnce)
{
    // Stored history and the GPS account hold the same track, so the call count, not the picture,
    // tells whether the account was asked.
    stored.points.insert(tripId, testing::drivenWithDetour());
    account.track = testing::drivenWithDetour();
    auto container = accountContainer(true);
    auto window = testing::makeWindow(QSize(720, 560));
    RouteComparisonCard* card = show(*window, *container);
    card->setInputs(readTrip(*container), std::nullopt);
    QPushButton* sections = nullptr;
    // The predicate also fills sections: it looks for the button only once the state is
    // comparison, and the pointer from the successful pass is used below.
    ASSERT_TRUE(testing::eventually([&] {
        return card->state() == RouteComparisonCard::State::comparison
            && (sections = shownButton(card, u"routeComparisonSections"_s)) != nullptr;
    }));
    EXPECT_EQ(sections->text(), u"Off-route section found"_s);
    EXPECT_EQ(account.historyCalls, 0);
    ASSERT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    testing::saveThemedPictures(window.get(), u"route-comparison-card-seeded"_s);

    testing::click(testing::child<QToolButton>(card, "routeComparisonRefresh"));
    // Both conditions are needed: the state may still be the one from before the click, and the
    // count can rise before the new result is in.
    ASSERT_TRUE(testing::eventually([&] { return account.historyCalls == 1 && card->state() == RouteComparisonCard::State::comparison; }));
    card->retry();
    ASSERT_TRUE(testing::eventually([&] { return card->state() == RouteComparisonCard::State::comparison; }));
    EXPECT_EQ(account.historyCalls, 1) << "a rebuild of the same request does not fetch again";
}

} // namespace
} // namespace quorvane
