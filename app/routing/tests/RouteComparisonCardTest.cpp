// The route comparison card over tiles of the tile fake, its comparison handed in by a loader the
// test holds on the manual clock: the header by full screen, Refresh disabled while loading, the
// planned line while the GPS track loads, the error view and Retry, the explanation without a
// geometry, and the off-route sections' button and dialog.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "routing/tests/RoutingTestServices.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/ui/RouteComparisonCard.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/TileFake.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Builds the same value on every call, including updatedAt. The first test relies on that: handing
// the card a second workOrder() must count as the same revision and start no new load.
Trip workOrder()
{
    Trip trip;
    trip.id = u"t1"_s;
    trip.tripNumber = u"WO-2041"_s;
    trip.updatedAt = *Instant::parseIso(u"2026-12-19T08:00:00Z"_s);
    TripActivity a;
    a.lat = 42.6977;
    a.lng = 23.3219;
    TripActivity b;
    b.lat = 42.1354;
    b.lng = 24.7453;
    trip.activities = {a, b};
    // The middle point is not one of the two stops, so this is more than a line through the stops
    // and can be drawn while the comparison is still loading.
    trip.plannedRoutePolyline = QList<QList<double>>{{42.6977, 23.3219}, {42.42, 24.0}, {42.1354, 24.7453}};
    return trip;
}

// Sets the gap, the period and one fixed worst point; the other fields keep their defaults. The
// times must be valid ISO text, since a failed parse is not checked here.
OffRouteSection section(double gapKm, const char* start, const char* end)
{
    OffRouteSection s;
    s.worstGapKm = gapKm;
    s.worstPoint = TrackPoint{42.5, 23.9};
    s.startAt = Instant::parseIso(QString::fromLatin1(start));
    s.endAt = Instant::parseIso(QString::fromLatin1(end));
    return s;
}

// Holds everything the card borrows. Each test keeps its window in a local variable, so window and
// card are destroyed before these members. Declaration order matters too: server comes before
// tiles and preferences before overlays, because the later one is constructed from the earlier.
class RouteComparisonCardTest : public ::testing::Test {
protected:
    RouteComparisonCardTest()
    {
        source = testing::fakeTileSource(tiles, clock);
    }

    // Each comparison answers one second later on the manual clock: the fixture's answer, or its
    // failure.
    struct Answers : RouteComparisonSource {
        // Keeps a reference to the fixture rather than copies, so a test can change `answer` or
        // `fail` after the card has received the loader.
        explicit Answers(RouteComparisonCardTest& test) : t(test) {}
        // The work order is taken by value, so it is still there when the coroutine resumes after
        // the wait and copies its id.
        QCoro::Task<std::optional<RouteComparison>> compare(Trip trip, std::optional<Instant>, std::optional<Instant>, bool refresh) override
        {
            // Noted before the wait, so `requests` counts loads that have started, including one
            // still pending.
            t.requests.append(refresh);
            // Nothing gets past this point until the test advances the clock, which gives it time
            // to inspect the loading state.
            co_await t.clock.sleep(1s);
            // Read after the wait, so what counts is the value at the moment the answer falls due,
            // not when the load began.
            if (t.fail)
                throw StateError(u"GPS history could not be read"_s);
            // An empty answer is a success without a comparison, and the card then shows its
            // explanation instead of the error view.
            if (!t.answer)
                co_return std::nullopt;
            // Works on a copy, so the fixture's answer stays as the test set it and can serve the
            // next load, here the one started by Refresh.
            RouteComparison comparison = *t.answer;
            comparison.tripId = trip.id;
            co_return comparison;
        }
        RouteComparisonCardTest& t;
    };

    // The window becomes the card's parent and owns it, so the returned pointer is valid as long
    // as the window. The window is shown here because isVisible() is true only when all ancestors
    // are visible too. The caller still has to call setInputs, which starts the first load.
    RouteComparisonCard* show(QWidget& window)
    {
        RouteComparisonCard::Dependencies deps;
        // Source and overlays go in as plain pointers and remain the fixture's property.
        deps.map = {source.get(), &overlays, nullptr, {}};
        deps.compare = std::make_shared<Answers>(*this);
        auto* card = new RouteComparisonCard(std::move(deps), &window);
        card->setGeometry(window.rect());
        window.show();
        return card;
    }

    // One second is exactly the wait in Answers::compare, so a pending load finishes. The events
    // are then processed so that updates posted to the event loop are done before the test looks
    // at the widgets.
    void answerNow() { clock.advance(1s); QCoreApplication::processEvents(); }

    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    testing::MemoryPreferenceStore preferences;
    MapOverlayNotifier overlays{preferences.factory()};
    // Empty by default, which makes a load succeed without a comparison; the second test uses it
    // that way.
    std::optional<RouteComparison> answer;
    bool fail = false;
    // One entry per load in the order started, holding the refresh flag it was called with.
    QList<bool> requests;
};

// One card goes through all the steps, so each builds on the one before. `requests` grows along
// the way: {false} after the first load, {false, true} after Refresh, three entries after the
// edited work order.
TEST_F(RouteComparisonCardTest, HeaderLoadingAndTheSectionsDialog)
{
    auto window = testing::makeWindow(QSize(720, 560));
    // The pictures show the page background of the theme, as the application does.
    window->setAutoFillBackground(true);
    RouteComparisonCard* card = show(*window);
    RouteComparison comparison;
    comparison.source = PlannedRouteGeometrySource::saved;
    comparison.plannedPoints = {TrackPoint{42.6977, 23.3219}, TrackPoint{42.42, 24.0}, TrackPoint{42.1354, 24.7453}};
    comparison.actualPoints = {TrackPoint{42.6977, 23.3219}, TrackPoint{42.55, 23.9}, TrackPoint{42.1354, 24.7453}};
    // Each section covers one display case: 5.1 against 5.0 for the severe mark, a period across
    // midnight, a duration of 40 seconds, and 2.349 km for rounding. With seven sections, five get
    // a card and two go into the line for the rest.
    comparison.offRouteSections = {section(5.1, "2026-12-18T23:50:00Z", "2026-12-19T00:20:00Z"),
        section(5.0, "2026-12-19T08:00:00Z", "2026-12-19T08:00:40Z"), section(2.349, "2026-12-19T09:00:00Z", "2026-12-19T10:35:00Z"),
        section(1, "2026-12-19T11:00:00Z", "2026-12-19T11:10:00Z"), section(1, "2026-12-19T12:00:00Z", "2026-12-19T12:10:00Z"),
        section(0.6, "2026-12-19T13:00:00Z", "2026-12-19T13:10:00Z"), section(0.5, "2026-12-19T14:00:00Z", "2026-12-19T14:10:00Z")};
    answer = comparison;

    // Without a full-screen callback: the title and Refresh only.
    card->setInputs(workOrder(), TripActualDistanceResult{.actual_distance_meters = 410'000.0});
    auto* refresh = testing::child<QToolButton>(card, "routeComparisonRefresh");
    EXPECT_EQ(refresh->toolTip(), u"Refresh from GPS"_s);
    // No callback was given to setInputs, so there is nothing the button could call.
    EXPECT_FALSE(testing::child<QToolButton>(card, "routeComparisonFullscreen")->isVisible());
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonTitle")->toolTip(), u"Route comparison"_s);

    // Loading: Refresh waits, and the planned line shows with the progress under the legend.
    EXPECT_EQ(card->state(), RouteComparisonCard::State::loading);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(card->comparisonMap()->isVisible());
    auto* below = testing::child<QWidget>(card, "routeComparisonLoadingBelowMap");
    EXPECT_TRUE(below->isVisible());
    answerNow();
    EXPECT_EQ(card->state(), RouteComparisonCard::State::comparison);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(requests, QList<bool>{false});

    auto* sections = testing::child<QPushButton>(card, "routeComparisonSections");
    EXPECT_EQ(sections->text(), u"Off-route sections found (7)"_s);
    // Tiles arrive through the fake server in their own time. Without this wait the pictures could
    // be taken of a map that is still empty.
    EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    testing::saveThemedPictures(window.get(), u"route-comparison-card"_s);
    // A longer language wraps the button under the legend rather than under its items.
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    auto* wrapped = testing::child<QPushButton>(card, "routeComparisonSections");
    EXPECT_EQ(wrapped->text(), u"Открити са участъци извън маршрута (7)"_s);
    // geometry() is relative to the parent widget, so this comparison holds only while the button
    // and the legend items share one parent.
    for (const char* item : {"routeComparisonLegendPlanned", "routeComparisonLegendActual"})
        EXPECT_FALSE(wrapped->geometry().intersects(testing::child<QWidget>(card, item)->geometry())) << item;
    AppStrings::setScope(window.get(), Language::english);
    QCoreApplication::processEvents();

    testing::click(testing::child<QPushButton>(card, "routeComparisonSections"));
    QDialog* dialog = nullptr;
    // The lambda stores what it finds in `dialog`, so the pointer is set as soon as the wait
    // succeeds. The assertion is fatal because all that follows uses it.
    ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"offRouteSectionsDialog"_s)) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(dialog, "offRouteSectionsHeading")->text(), u"Off-route sections found (7)"_s);
    QStringList cards;
    // Runs to 7 although five cards are expected, so that a sixth or seventh card would show up in
    // the list. A missing card is a normal outcome here and is simply skipped.
    for (int k = 1; k <= 7; ++k)
        if (dialog->findChild<QWidget*>(u"offRouteSectionCard-%1"_s.arg(k)))
            cards.append(QString::number(k));
    EXPECT_EQ(cards, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(testing::child<QLabel>(dialog, "offRouteSectionsRest")->text(), u"+2 smaller off-route sections"_s);
    QWidget* first = testing::child<QWidget>(dialog, "offRouteSectionCard-1");
    QWidget* second = testing::child<QWidget>(dialog, "offRouteSectionCard-2");
    EXPECT_TRUE(first->property("severe").toBool());
    EXPECT_FALSE(second->property("severe").toBool()) << "5.0 km is not more than 5";
    // Start and end fall on different days, so both dates must appear.
    EXPECT_EQ(testing::child<QLabel>(first, "offRouteSectionPeriod")->text(), u"Time period: 18 Dec, 23:50 -> 19 Dec, 00:20 UTC"_s);
    EXPECT_EQ(testing::child<QLabel>(first, "offRouteSectionDuration")->text(), u"Duration: about 30 min"_s);
    // The section lasts 40 seconds, which is shown as less than a minute rather than as 0.
    EXPECT_EQ(testing::child<QLabel>(second, "offRouteSectionDuration")->text(), u"Duration: about less than 1 min"_s);
    EXPECT_EQ(testing::child<QLabel>(testing::child<QWidget>(dialog, "offRouteSectionCard-3"), "offRouteSectionGap")->text(),
        u"Worst gap from route: 2.3 km"_s);
    EXPECT_EQ(testing::child<QLabel>(first, "offRouteSectionMarker")->text(), u"Look at map marker: 1"_s);
    AppStrings::setScope(window.get(), Language::bulgarian);
    // Read straight after the language switch with no events processed in between, so the dialog
    // has to change its texts at once.
    EXPECT_EQ(testing::child<QLabel>(dialog, "offRouteSectionsHeading")->text(), u"Открити са участъци извън маршрута (7)"_s)
        << "the open dialog follows its window's language";
    EXPECT_EQ(testing::child<QPushButton>(dialog, "offRouteSectionsClose")->text(), u"Затвори"_s);
    EXPECT_NE(testing::child<QLabel>(testing::child<QWidget>(dialog, "offRouteSectionCard-1"), "offRouteSectionMarker")->text(),
        u"Look at map marker: 1"_s);
    AppStrings::setScope(window.get(), Language::english);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"off-route-sections-dialog-%1.png"_s.arg(suffix)));
    });
    testing::click(testing::child<QPushButton>(dialog, "offRouteSectionsClose"));
    // findChild also finds hidden widgets, so the dialog has to be gone and not just closed. From
    // here on `dialog`, `first` and `second` must not be used.
    EXPECT_TRUE(testing::eventually([&] { return window->findChild<QDialog*>(u"offRouteSectionsDialog"_s) == nullptr; }));

    // In full screen: the number follows the title, the switch says how to leave; the same
    // work order is not loaded again, Refresh loads with the refresh flag.
    int toggles = 0;
    // Same id and same updatedAt as before; only the full-screen flag and the callback are new.
    // That is why `requests` still has one entry below.
    card->setInputs(workOrder(), TripActualDistanceResult{.actual_distance_meters = 410'000.0}, true, [&] { ++toggles; });
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonTitle")->toolTip(), u"Route comparison · WO-2041"_s);
    auto* fullscreen = testing::child<QToolButton>(card, "routeComparisonFullscreen");
    EXPECT_EQ(fullscreen->toolTip(), u"Exit fullscreen"_s);
    testing::click(fullscreen);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(requests.size(), 1);
    // Uses the button found at the start of the test, so the header must keep the same button
    // across setInputs.
    testing::click(refresh);
    EXPECT_FALSE(refresh->isEnabled());
    answerNow();
    EXPECT_EQ(requests, (QList<bool>{false, true}));
    // A new revision of the work order is a new comparison.
    Trip edited = workOrder();
    // The id stays the same and only the time of the last change moves, by 60 seconds.
    edited.updatedAt = edited.updatedAt.addSecs(60);
    card->setInputs(edited, std::nullopt);
    answerNow();
    EXPECT_EQ(requests.size(), 3);
}

// Goes from a failure through Retry to an empty answer. `answer` is left unset throughout, so
// every load that does not fail ends in the state without a comparison.
TEST_F(RouteComparisonCardTest, ErrorRetryAndNoGeometry)
{
    auto window = testing::makeWindow(QSize(520, 420));
    // The pictures show the page background of the theme, as the application does.
    window->setAutoFillBackground(true);
    RouteComparisonCard* card = show(*window);
    fail = true;
    Trip trip = workOrder();
    // With neither a stored line nor stops there is nothing to draw, so the card shows its full
    // loading view instead of the map with progress below it.
    trip.plannedRoutePolyline.reset();
    trip.activities.clear();
    card->setInputs(trip, std::nullopt);
    EXPECT_TRUE(testing::child<QWidget>(card, "routeComparisonLoading")->isVisible()) << "no planned line to show meanwhile";
    answerNow();
    EXPECT_EQ(card->state(), RouteComparisonCard::State::error);
    // The card shows its own text, not the message of the thrown StateError.
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonErrorText")->text(), u"Error analyzing route"_s);
    EXPECT_TRUE(testing::child<QToolButton>(card, "routeComparisonRefresh")->isEnabled()) << "enabled again after a failure";
    testing::saveThemedPictures(window.get(), u"route-comparison-card-error"_s);
    // The error icon takes the dark theme's error colour after a switch of theme.
    applyApplicationTheme(buildDarkTheme());
    // The theme is set for the application and for this window, and both are set back to light
    // below.
    applyTheme(buildDarkTheme(), window.get());
    QCoreApplication::processEvents();
    QPixmap errorIcon;
    // The error view also holds a text label, so the icon is recognised by having a pixmap. If
    // none had one, errorIcon would stay null.
    for (QLabel* label : testing::child<QWidget>(card, "routeComparisonError")->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            errorIcon = label->pixmap();
    EXPECT_EQ(testing::iconInk(QIcon(errorIcon), 32), buildDarkTheme().scheme.error.rgb());
    // The application theme is shared by the whole process and would otherwise carry over into
    // tests that run later.
    applyApplicationTheme(buildLightTheme());
    applyTheme(buildLightTheme(), window.get());
    QCoreApplication::processEvents();

    fail = false;
    testing::click(testing::child<QPushButton>(card, "routeComparisonRetry"));
    answerNow();
    EXPECT_EQ(requests, (QList<bool>{false, false})) << "Retry does not force a refresh";
    EXPECT_EQ(card->state(), RouteComparisonCard::State::none);
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonNoneTitle")->text(), u"No route geometry available"_s);
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonNoneText")->text(),
        u"GPS route history is required to compare the planned path with the actual path."_s);
    Trip again = trip;
    // One second is enough to make it a new revision, so the card loads again. The answer is still
    // empty; the difference in the text comes from the distance handed in beside it.
    again.updatedAt = again.updatedAt.addSecs(1);
    card->setInputs(again, TripActualDistanceResult{.actual_distance_meters = 1000.0});
    answerNow();
    EXPECT_EQ(testing::child<QLabel>(card, "routeComparisonNoneText")->text(),
        u"GPS odometer distance exists for this work order, but no route-shape history was stored to compare on the map."_s);
    testing::saveThemedPictures(window.get(), u"route-comparison-card-none"_s);
}

} // namespace
} // namespace quorvane
