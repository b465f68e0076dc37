/*
 * Puts route map widgets in a real window, feeds them inputs and synthetic mouse events, and
 * checks what they show, draw and ask for. Inputs start from three shared paths: one helper builds
 * the editing state, another adds stops and routes, and the fixture's show() hands them to a new
 * view and waits for its tiles. What the view asks for is recorded in the fixture's Calls and not
 * acted on, so a route, selection or shaping point changes only when a test passes new inputs.
 * Tiles come from a fake server and opened links land in a capture. Two plain tests check the
 * rules for camera fitting and for drops without a widget.
 */
#include "core/backend/NetworkHttpClient.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ElidingPushButton.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/SystemOpener.h"
#include "routing/ui/RouteComparisonMap.h"
#include "routing/ui/RouteMapView.h"
#include "partners/tests/UrlCapture.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/TileFake.h"
#include "core/ui/MapLayerTiles.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using webMercator::GeoPoint;

// Sofia to Plovdiv and on to Burgas; the second alternative of the first leg bends north.
const QList<LatLng> kLeg0{{42.70, 23.32}, {42.42, 24.00}, {42.15, 24.75}};
// Has the same ends and the same number of points as kLeg0 and differs only in its middle point. A
// click at 42.85, 24.00 therefore meets this line alone, while anything that looks just at ends
// and counts can't tell the two apart.
const QList<LatLng> kLeg0North{{42.70, 23.32}, {42.85, 24.00}, {42.15, 24.75}};
// Starts where kLeg0 ends, so the two legs make one continuous route with a shared stop.
const QList<LatLng> kLeg1{{42.15, 24.75}, {42.30, 26.00}, {42.50, 27.47}};

// Distance is in metres and travel time in seconds: 146'000 and 5400 come out on a chip as "146
// km" and "1h 30m". Toll, traffic delay and violations stay at their defaults until the caller
// sets them.
RouteResult result(QString id, qint64 metres, qint64 seconds)
{
    RouteResult r;
    r.routeId = std::move(id);
    r.provider = u"ptv"_s;
    r.details.distance = metres;
    r.details.travelTime = seconds;
    return r;
}

// Two complete legs: the first with alternatives a and b, one shaping point and one violation, the
// second with alternative c alone. Each result is held twice, in its leg's alternatives and in the
// flat options list beside its path, so a test that changes a price or the like has to change
// both.
RouteEditingState editingState()
{
    RouteEditingState editing;
    editing.enabled = true;
    RouteLegOptions first;
    first.legIndex = 0;
    first.alternatives = {result(u"a"_s, 146'000, 5400), result(u"b"_s, 171'000, 6600)};
    // In seconds; the chip shows it as "+12 min traffic".
    first.alternatives[0].details.trafficDelay = 12 * 60;
    first.alternatives[0].tollTotal = 38.4;
    // Gives the panel its restrictions line, whose dialog joins the two strings as "HEIGHT:
    // Underpass 3.9 m near Pazardzhik".
    first.alternatives[0].details.violations = {RouteViolation{u"HEIGHT"_s, u"Underpass 3.9 m near Pazardzhik"_s}};
    first.complete = true;
    // Becomes the marker "shape:0:0" and the area "shapeArea:0:0": first leg, first point. The
    // drag test presses at exactly these coordinates.
    first.shapePoints = {RouteManipulationPoint{.lat = 42.55, .lng = 23.62, .radiusMeters = 300}};
    RouteLegOptions second;
    second.legIndex = 1;
    second.alternatives = {result(u"c"_s, 254'000, 9000)};
    second.complete = true;
    editing.legs = {first, second};
    // Comes after the delay, toll and violation are set on the first alternative, because the
    // entries take the results as they are at this point. The leading numbers are leg and
    // alternative, the same pair as in the chip names, so options[1] is leg 0, alternative 1 and
    // options[2] is leg 1, alternative 0.
    editing.options = {{0, 0, first.alternatives[0], kLeg0, false}, {0, 1, first.alternatives[1], kLeg0North, false},
        {1, 0, second.alternatives[0], kLeg1, false}};
    return editing;
}

// Passing nullopt gives the same stops and routes to a view without editing. The state is taken by
// value, so a test can go on changing its own copy and call this again for the next setInputs.
RouteMapInputs inputsWith(std::optional<RouteEditingState> editing)
{
    RouteMapInputs inputs;
    // Two legs have three stops, the middle one shared by both. The numbers are the stop's place
    // and the total, which the map shows as "1 · Start", "2 · Stop" and "3 · End".
    inputs.markers = {{kLeg0.front(), false, 1, 3}, {kLeg1.front(), false, 2, 3}, {kLeg1.back(), true, 3, 3}};
    inputs.routes = {kLeg0, kLeg1};
    inputs.trafficLevel = 1;
    inputs.editing = std::move(editing);
    return inputs;
}

// Delivers the event with sendEvent, so the widget's handler has run when this returns; what the
// widget posts for later still needs the event loop. The buttons argument is the state after the
// event: a drag's moves pass the left button, a release passes none.
void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // Qt's convention: a move is caused by no button, while a press or release names the one that
    // changed.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press and release at one spot with no move between them, so the map can't take it for a drag.
void clickAt(QWidget* widget, QPointF at)
{
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// What the view asked for, in order. The pairs are leg and alternative in selected, leg and point
// in removed; an entry of moved is leg, point, new position and radius in metres.
struct Calls {
    QList<std::pair<int, int>> selected;
    QList<RouteShapeRequest> shapes;
    QList<std::tuple<int, int, LatLng, int>> moved;
    QList<std::pair<int, int>> removed;
    int retries = 0;
    int resets = 0;
    int discards = 0;
};

// Owns what a view borrows: tile source, overlay state and opener. A test's window is a local that
// holds the view as its child, so the view is destroyed before these members and before the Calls
// its signals write to.
class RouteMapViewTest : public ::testing::Test {
protected:
    RouteMapViewTest()
    {
        // The source is made in the constructor's body because it needs the fake server's address,
        // which is known once the tiles member exists.
        MapTileSettings settings;
        settings.host = tiles.host();
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
    }

    // Makes a view that fills the window and returns it with its first tiles drawn. The window
    // owns the view. Tests that need other dependencies, such as layer tiles, build the view
    // themselves.
    RouteMapView* show(QWidget& window, RouteMapInputs inputs, bool liveTraffic = false)
    {
        // The flag is captured by value because the view may call the function after show() has
        // returned, when a reference to the parameter would dangle.
        auto* view = new RouteMapView({source.get(), &overlays, &opener, [liveTraffic] { return liveTraffic; }}, &window);
        // Connected before the inputs are set, so a signal raised while the view takes its first
        // inputs would be counted too.
        QObject::connect(view, &RouteMapView::retryRequested, [this] { ++calls.retries; });
        QObject::connect(view, &RouteMapView::resetShapingRequested, [this] { ++calls.resets; });
        QObject::connect(view, &RouteMapView::discardPendingEditsRequested, [this] { ++calls.discards; });
        QObject::connect(view, &RouteMapView::alternativeSelected, [this](int leg, int alternative) { calls.selected.append({leg, alternative}); });
        QObject::connect(view, &RouteMapView::shapeRequested, [this](const RouteShapeRequest& request) { calls.shapes.append(request); });
        QObject::connect(view, &RouteMapView::shapePointMoved,
            [this](int leg, int point, LatLng at, int radius) { calls.moved.append({leg, point, at, radius}); });
        QObject::connect(view, &RouteMapView::shapePointRemoved, [this](int leg, int point) { calls.removed.append({leg, point}); });
        // Size first, then show, then inputs: the view has its real rectangle when the route
        // arrives and the camera is fitted to it.
        view->setGeometry(window.rect());
        window.show();
        view->setInputs(std::move(inputs));
        // Two waits, because a tile the server has sent is not yet a tile the map has drawn. They
        // are EXPECTs since a function that returns a value can't use googletest's ASSERT macros.
        EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
        EXPECT_TRUE(testing::eventually([&] { return testing::tilesLanded(view->map()); }));
        return view;
    }

    // Goes by the camera as it is now. A point worked out before the map is panned or fitted again
    // no longer lies over the same place.
    QPointF onScreen(RouteMapView* view, LatLng at) const { return view->map()->toScreen(GeoPoint{at.latitude, at.longitude}); }

    // The order of these members matters, as they are constructed from top to bottom: tiles takes
    // server, and overlays takes the factory of preferences.
    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    testing::MemoryPreferenceStore preferences;
    MapOverlayNotifier overlays{preferences.factory()};
    DesktopSystemOpener opener;
    // http and https links land here, never in the system browser.
    testing::UrlCapture links{QStringList{QStringLiteral("http"), QStringLiteral("https")}};
    Calls calls;
};

// Goes through the editing panel in one view: chip texts, the reports of clicks, the legend, the
// restrictions line with its dialog, and last the busy state, which needs a second setInputs.
TEST_F(RouteMapViewTest, PanelChipsActionsAndDialogs)
{
    auto window = testing::makeWindow(QSize(900, 620));
    RouteEditingState editing = editingState();
    // Set on the alternative that is not selected. The notice still appears, so one option that
    // lacks a provider is enough for it.
    editing.options[1].route.unavailableProviders = {u"tomtom"_s};
    RouteMapView* view = show(*window, inputsWith(editing));

    auto* chip = testing::child<QPushButton>(view, "routeOptionChip-0-0");
    // Built from editingState(): leg index 0 is "Leg 1", alternative 0 is "A", 146'000 m is 146
    // km, 5400 s is 1h 30m, 12 * 60 s is +12 min, and a toll of 38.4 is written with two decimals.
    EXPECT_EQ(chip->text(), u"Leg 1 · A · 146 km · 1h 30m · +12 min traffic · €38.40"_s);
    EXPECT_TRUE(chip->property("selected").toBool());
    EXPECT_FALSE(testing::child<QPushButton>(view, "routeOptionChip-0-1")->property("selected").toBool());
    EXPECT_EQ(testing::child<QLabel>(view, "routeOptionsMissingProviders")->text(),
        u"Comparison incomplete: tomtom unavailable. Showing verified routes from the other provider."_s);
    // The chip reports leg 0, alternative 1. Which chip is selected would follow from the next
    // inputs, not from the click.
    testing::click(testing::child<QPushButton>(view, "routeOptionChip-0-1"));
    EXPECT_EQ(calls.selected, (QList<std::pair<int, int>>{{0, 1}}));
    auto* retryButton = testing::child<QPushButton>(view, "routeOptionsRetry");
    testing::click(retryButton);
    testing::click(testing::child<QToolButton>(view, "routeResetShaping"));
    EXPECT_EQ(calls.retries, 1);
    EXPECT_EQ(calls.resets, 1);
    EXPECT_EQ(view->findChild<QPushButton*>(u"routeDiscardPendingEdits"_s), nullptr) << "Discard only with an error";
    QStringList legend;
    for (const QWidget* entry : view->findChildren<QWidget*>(u"routeLegendEntry"_s))
        legend.append(entry->findChild<QLabel*>()->text());
    // Compares the whole list, so an extra entry or another order fails as well.
    EXPECT_EQ(legend, (QStringList{u"Selected route"_s, u"Alternatives · tap to select"_s}));
    // The restrictions line takes further lines where the panel is narrower than its sentence: what
    // it needs (a word a line at the least) fits, and it is as tall as its lines, in each language.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        // The layout has to be done with the new language's text before widths and heights mean
        // anything.
        testing::settleWindow(window.get());
        // Looked up afresh in each pass, because the panel is rebuilt when theme or language
        // changes and an earlier pointer would dangle.
        auto* restrictions = testing::child<QPushButton>(view, "selected-route-restrictions");
        EXPECT_LE(restrictions->minimumSizeHint().width(), restrictions->width()) << restrictions->text().toStdString();
        EXPECT_GE(restrictions->height(), restrictions->heightForWidth(restrictions->width()));
        EXPECT_TRUE(restrictions->parentWidget()->rect().contains(restrictions->geometry()));
    });
    testing::saveThemedPictures(window.get(), u"route-map-view"_s);

    // The restrictions line opens its dialog with the lines as plain, selectable text.
    testing::click(testing::child<QPushButton>(view, "selected-route-restrictions"));
    // Filled in by the lambda below, which assigns and tests in one expression. The dialog is
    // looked for under the window, and polled for, as it need not be open when the click returns.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"routeRestrictionsDialog"_s)) != nullptr; }));
    EXPECT_EQ(testing::child<QPlainTextEdit>(dialog, "routeDialogText")->toPlainText(), u"HEIGHT: Underpass 3.9 m near Pazardzhik"_s);
    EXPECT_EQ(testing::child<QPushButton>(dialog, "routeDialogClose")->text(), u"Close"_s);
    dialog->close();

    // Busy while not resolved: chips and every action are disabled.
    editing.busy = true;
    view->setInputs(inputsWith(editing));
    // Chips also depend on canSelectWhileBusy, which is left at its default here.
    // OnlyDrawnChangesReplaceTheLines sets it and finds the same chip enabled while busy.
    EXPECT_FALSE(testing::child<QPushButton>(view, "routeOptionChip-0-0")->isEnabled());
    EXPECT_FALSE(testing::child<QPushButton>(view, "routeOptionsRetry")->isEnabled());
    EXPECT_FALSE(testing::child<QToolButton>(view, "routeResetShaping")->isEnabled());
}

// With no options the panel has no chips but still shows the error: as a sentence in the line's
// tooltip, as the raw text in the dialog. The discard button, which PanelChipsActionsAndDialogs
// expects not to exist, is there because of the error.
TEST_F(RouteMapViewTest, ErrorWithoutOptionsOpensTheErrorDialog)
{
    auto window = testing::makeWindow(QSize(900, 620));
    RouteEditingState editing = editingState();
    // The legs stay in place; it is the empty options list that leaves the panel without its row
    // of chips.
    editing.options.clear();
    // Code and detail in one string. The tooltip replaces it with a sentence for the user, while
    // the dialog repeats it unchanged.
    editing.errorCode = u"ROUTE_SHAPING_UNCONFIRMED: no road"_s;
    RouteMapView* view = show(*window, inputsWith(editing));
    auto* line = testing::child<QPushButton>(view, "routeOptionsErrorLine");
    EXPECT_EQ(line->toolTip(), u"No truck route was confirmed nearby. Move the point towards another road, or remove it. Previous route kept."_s);
    EXPECT_EQ(view->findChild<QWidget*>(u"routeOptionChips"_s), nullptr);
    testing::click(testing::child<QPushButton>(view, "routeDiscardPendingEdits"));
    EXPECT_EQ(calls.discards, 1);
    // The line is cut with an ellipsis where the row ends, in each language: what it draws beside
    // its icon fits it, and its tooltip holds the whole text.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        testing::settleWindow(window.get());
        auto* errorLine = testing::child<QPushButton>(view, "routeOptionsErrorLine");
        // An eliding button tells what it really draws; a plain one would be measured by its
        // text().
        const auto* eliding = dynamic_cast<const ElidingPushButton*>(errorLine);
        const QString shown = eliding ? eliding->shownText() : errorLine->text();
        // Text as drawn, icon and 4 px more must not be wider than the button, or the end of the
        // line would be clipped without an ellipsis.
        EXPECT_LE(errorLine->fontMetrics().horizontalAdvance(shown) + errorLine->iconSize().width() + 4, errorLine->width())
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        // The expected text is worked out by the same function for the pass's language, which the
        // end of the suffix tells: "en" is English and anything else is taken as Bulgarian.
        EXPECT_EQ(errorLine->toolTip(),
            routeOptionsErrorText(editing, suffix.endsWith(u"en"_s) ? Language::english : Language::bulgarian));
    });
    testing::saveThemedPictures(window.get(), u"route-map-error"_s);
    // The panel is rebuilt for every theme and language.
    testing::click(testing::child<QPushButton>(view, "routeOptionsErrorLine"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"routeErrorDialog"_s)) != nullptr; }));
    EXPECT_EQ(testing::child<QPlainTextEdit>(dialog, "routeDialogText")->toPlainText(), u"ROUTE_SHAPING_UNCONFIRMED: no road"_s);
    // Changes the window's language while the dialog stays open. Title and close button must
    // follow without the dialog being opened again.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(testing::child<QLabel>(dialog, "routeDialogTitle")->text().startsWith(u"Не е потвърден маршрут за камиона"_s))
        << "the open dialog follows its window's language";
    EXPECT_EQ(testing::child<QPushButton>(dialog, "routeDialogClose")->text(), u"Затвори"_s);
    // Back to English, which also shows that the dialog follows more than one change.
    AppStrings::setScope(window.get(), Language::english);
    EXPECT_TRUE(testing::child<QLabel>(dialog, "routeDialogTitle")->text().startsWith(u"No truck route was confirmed nearby."_s));
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Lets the dialog take the new theme and language before it is painted into the picture.
        QCoreApplication::processEvents();
        // The dialog is grabbed by itself, one file for each combination, such as
        // route-map-error-dialog-<suffix>.png.
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"route-map-error-dialog-%1.png"_s.arg(suffix)));
    });
    dialog->close();
}

// Chips that arrive while the view's page is behind another (the editor under the invoice it
// made) are whole once it shows again: the card is as tall as its content, and a chip wider than
// the narrow rail's card is reached by its row's bar inside the card.
TEST_F(RouteMapViewTest, ChipsThatArriveWhileTheViewIsHiddenAreWholeOnceItShows)
{
    // Narrow enough that a single chip is wider than the card; the ASSERT_GT below stops the test
    // if that should no longer hold.
    auto window = testing::makeWindow(QSize(362, 620));
    // What a view gets while a route is being calculated: busy, with neither legs nor options, so
    // the card holds a spinner and is low. The test is about that card growing afterwards.
    RouteEditingState calculating = editingState();
    calculating.busy = true;
    calculating.options.clear();
    calculating.legs.clear();
    RouteMapView* view = show(*window, inputsWith(calculating));
    // This pointer is used again after the second setInputs, so the card itself has to survive;
    // just its contents are replaced.
    auto* card = testing::child<QFrame>(view, "routeOptionsPanel");
    testing::settleWindow(window.get());
    ASSERT_TRUE(card->isVisible());
    EXPECT_NE(view->findChild<QWidget*>(u"routeOptionsSpinner"_s), nullptr);

    // The new inputs arrive between hide() and show(), when Qt does not lay out the hidden
    // widgets. The card has to catch up once the window is visible.
    window->hide();
    view->setInputs(inputsWith(editingState()));
    window->show();
    testing::settleWindow(window.get());
    ASSERT_TRUE(card->isVisible());
    auto* row = testing::child<QScrollArea>(view, "routeOptionChipsScroller");
    // The row's rectangle is moved into the card's coordinates, since geometry() would be relative
    // to the row's own parent.
    EXPECT_TRUE(card->rect().contains(QRect(row->mapTo(card, QPoint()), row->size())))
        << "the chips' row in a card " << card->height() << " px high";
    auto* legend = testing::child<QWidget>(view, "routeLegend");
    EXPECT_GE(legend->height(), legend->sizeHint().height());
    auto* chip = testing::child<QPushButton>(view, "routeOptionChip-0-0");
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. A chip 400 px wide at
    // x 0 in a viewport of 300 px gives 399 + 1 - 300 = 100 px out of sight.
    const int beyond = chip->geometry().right() + 1 - row->viewport()->width();
    ASSERT_GT(beyond, 0) << "a chip wider than the narrow card";
    QScrollBar* bar = row->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisibleTo(card));
    // The bar must be able to travel at least as far as the chip sticks out, or its end could not
    // be reached.
    EXPECT_GE(bar->maximum(), beyond);
}

// A choice at the far end of the chips' line that makes the line again (the chosen leg priced
// once chosen) leaves the line where the user scrolled it, the chosen chip in view.
TEST_F(RouteMapViewTest, TheChipsLineKeepsWhereItWasScrolledWhenItsChipsAreMadeAgain)
{
    auto window = testing::makeWindow(QSize(362, 620));
    RouteMapView* view = show(*window, inputsWith(editingState()));
    testing::settleWindow(window.get());
    // A QPointer turns null when its widget is deleted, so it can be examined after the panel is
    // rebuilt, when a plain pointer might dangle.
    QPointer<QScrollArea> row = testing::child<QScrollArea>(view, "routeOptionChipsScroller");
    QScrollBar* bar = row->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "chips wider than the narrow card";
    // The far end is where a line made again from scratch, starting at 0, would visibly jump.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    testing::click(testing::child<QPushButton>(view, "routeOptionChip-1-0"));
    EXPECT_EQ(calls.selected, (QList<std::pair<int, int>>{{1, 0}}));

    // Plays the answer to the click: the same state, now with a toll on the chosen leg. The
    // changed chip text is what makes the panel build its line again.
    RouteEditingState priced = editingState();
    priced.legs[1].alternatives[0].tollTotal = 51.2;
    // The same toll again for the flat list, where index 2 is leg 1, alternative 0.
    priced.options[2].route.tollTotal = 51.2;
    view->setInputs(inputsWith(priced));
    testing::settleWindow(window.get());
    auto* again = testing::child<QScrollArea>(view, "routeOptionChipsScroller");
    // The old row is either deleted already, and row is null, or still waiting for deletion, and
    // the two differ. If it were the same widget, a kept scroll position would prove nothing.
    ASSERT_TRUE(!row || row != again) << "the line is made again";
    EXPECT_EQ(again->horizontalScrollBar()->value(), scrolled);
    auto* chosen = testing::child<QPushButton>(view, "routeOptionChip-1-0");
    // Its start in view (a chip wider than the narrow line shows its start).
    const int left = chosen->mapTo(again->viewport(), QPoint()).x();
    EXPECT_TRUE(left >= 0 && left < again->viewport()->width()) << "the chosen chip at " << left << " of a line "
                                                                  << again->viewport()->width() << " px wide";
}

// A view without editing hides the panel, keeps the map controls, and makes no line clickable.
TEST_F(RouteMapViewTest, WithoutEditingOnlyTheControlsShow)
{
    auto window = testing::makeWindow(QSize(480, 400));
    RouteMapView* view = show(*window, inputsWith(std::nullopt));
    EXPECT_FALSE(testing::child<QWidget>(view, "routeOptionsPanel")->isVisible());
    auto* controls = testing::child<QWidget>(view, "routeMapControls");
    EXPECT_TRUE(controls->isVisible());
    EXPECT_EQ(controls->x(), 10) << "narrow view: 10 px from the left";
    // QRect::bottom() is the last row inside, y + height - 1. In a view 400 px high it is 389,
    // which leaves rows 390 to 399, a gap of 10 px.
    EXPECT_EQ(controls->geometry().bottom(), view->height() - 11);
    window->resize(900, 400);
    // Set by hand because no layout ties the view to the window. The controls are checked straight
    // after, with no event loop in between, so they have to be placed during the resize itself.
    view->setGeometry(window->rect());
    EXPECT_EQ(controls->x(), 100);
    // Alternatives are neither drawn nor clickable without editing.
    for (const MapPolyline& line : view->map()->polylines())
        EXPECT_FALSE(line.clickable) << line.id.toStdString();
}

// A click on a line passes two checks before it becomes alternativeSelected: the line must be
// clickable, and the view must be in a state that allows choosing.
TEST_F(RouteMapViewTest, LineClicksReachTheCallbackOnlyThroughTheGuards)
{
    auto window = testing::makeWindow(QSize(900, 620));
    RouteEditingState editing = editingState();
    RouteMapView* view = show(*window, inputsWith(editing));
    TileMapWidget* map = view->map();
    // The selected line of a settled leg is the route itself; the other alternative is selectable.
    QStringList clickable;
    for (const MapPolyline& line : map->polylines())
        if (line.clickable)
            clickable.append(line.id);
    // Of three options just one can be chosen: options[0] and options[2] are the selected ones of
    // their legs and are drawn as the route.
    EXPECT_EQ(clickable, QStringList{u"option:1"_s});
    // The middle vertex of the northern path, 0.43 degrees of latitude above the selected path's
    // own middle, so the two lines are well apart here.
    const QPointF north = onScreen(view, kLeg0North[1]);
    EXPECT_EQ(map->polylineAt(north), u"option:1"_s);
    EXPECT_EQ(map->polylineAt(north + QPointF(0, -40)), QString()) << "far from every line";
    EXPECT_EQ(map->polylineAt(onScreen(view, kLeg0[1])), QString()) << "the route itself is not clickable";
    clickAt(map, north);
    EXPECT_EQ(calls.selected, (QList<std::pair<int, int>>{{0, 1}}));

    // While a load runs that does not allow choosing, the same click is dropped.
    editing.busy = true;
    // The routes and stops are the same, so the camera stays and the point north still lies on the
    // line.
    view->setInputs(inputsWith(editing));
    clickAt(map, north);
    // Still the one entry from the click before the view became busy.
    EXPECT_EQ(calls.selected.size(), 1);
    // Events made up outside the options are dropped too.
    view->handleAlternativeSelected(QJsonObject{{u"legIndex"_s, 0}, {u"selectionKey"_s, u"[\"ptv\",\"route\",\"zzz\"]"_s}});
    EXPECT_EQ(calls.selected.size(), 1);
}

// Three gestures on one view: dragging a shaping point reports the move at once, while clicking it
// and holding a press on a line first ask in a confirmation sheet. As no inputs follow, the map
// keeps showing the original point throughout.
TEST_F(RouteMapViewTest, ShapingPointsDragRemoveAndLongPress)
{
    auto window = testing::makeWindow(QSize(900, 620));
    RouteMapView* view = show(*window, inputsWith(editingState()));
    TileMapWidget* map = view->map();
    const MapMarker* shape = nullptr;
    for (const MapMarker& marker : map->markers())
        if (marker.id == u"shape:0:0")
            shape = &marker;
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->draggable);
    // Its area: 300 m around where it was put.
    ASSERT_EQ(map->areas().size(), 1);
    EXPECT_EQ(map->areas().front().id, u"shapeArea:0:0"_s);
    // 64 points round the circle and the first one again to close it, as routeShapingArea() gives
    // them.
    EXPECT_EQ(map->areas().front().outline.size(), 65);

    // Dragging the point reports its new place with its radius; the map is not panned.
    const GeoPoint centerBefore = map->center();
    const QPointF from = onScreen(view, LatLng{42.55, 23.62});
    const QPointF to = from + QPointF(60, 30);
    mouse(map, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A move in between with the button held, about 22 px from the press, so that the gesture is a
    // drag well before it reaches its end.
    mouse(map, QEvent::MouseMove, from + QPointF(20, 10), Qt::LeftButton);
    mouse(map, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(map, QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(calls.moved.size(), 1);
    const auto& [leg, point, at, radius] = calls.moved.front();
    EXPECT_EQ(leg, 0);
    EXPECT_EQ(point, 0);
    // routeDropRadiusMeters() counts zoom for a world 512 px wide at level 0, and the map's own
    // value is one higher, hence the - 1. The latitude matters too, so the reported position is
    // passed in and not the old one.
    EXPECT_EQ(radius, routeDropRadiusMeters(at, map->zoom() - 1)) << "the reach of the drop at this zoom";
    const GeoPoint expected = map->toGeo(to);
    // A billionth of a degree is about a tenth of a millimetre on the ground: room for rounding
    // and nothing else.
    EXPECT_NEAR(at.latitude, expected.lat, 1e-9);
    EXPECT_NEAR(at.longitude, expected.lng, 1e-9);
    EXPECT_EQ(map->center(), centerBefore);

    // A click on the point asks before it is removed; Cancel removes nothing.
    clickAt(map, from);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (sheet = window->findChild<QWidget*>(u"confirmSheet"_s)) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(sheet, "confirmSheetMessage")->text(), u"The route will be recalculated without this point."_s);
    testing::click(testing::child<QPushButton>(sheet, "confirmSheetCancel"));
    // Waits until the cancelled sheet is gone; otherwise the next search by the same name could
    // find the old sheet and click in it.
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_s) == nullptr; }));
    EXPECT_TRUE(calls.removed.isEmpty());
    // The marker is still at the first spot: the drag reported a new place, but no new inputs
    // moved the point there.
    clickAt(map, from);
    ASSERT_TRUE(testing::eventually([&] { return (sheet = window->findChild<QWidget*>(u"confirmSheet"_s)) != nullptr; }));
    testing::saveThemedPictures(window.get(), u"route-map-remove-point"_s);
    testing::click(testing::child<QPushButton>(sheet, "confirmSheetConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return !calls.removed.isEmpty(); }));
    EXPECT_EQ(calls.removed.front(), (std::pair{0, 0}));
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_s) == nullptr; }));

    // A long press on the second leg asks "Route via here?" and then requests shaping there.
    const LatLng onSecond{42.30, 26.00};
    // Six pixels below the line's middle vertex: near enough to count as a press on the leg
    // without hitting it exactly.
    const QPointF press = onScreen(view, onSecond) + QPointF(0, 6);
    EXPECT_EQ(map->longPressInterval(), 550);
    mouse(map, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // The press is held as long as a long press lasts: the time is what the gesture is.
    QTest::qWait(RouteMapView::kShapeHoldMs + 150);
    // Comes after the hold time has passed, so this release must not count as a click; the last
    // check of the test makes sure of it.
    mouse(map, QEvent::MouseButtonRelease, press, Qt::NoButton);
    ASSERT_TRUE(testing::eventually([&] { return (sheet = window->findChild<QWidget*>(u"confirmSheet"_s)) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(sheet, "confirmSheetMessage")->text(),
        u"PTV will recalculate a valid route that passes near this point. This does not add a work-order stop."_s);
    testing::saveThemedPictures(window.get(), u"route-map-route-via"_s);
    EXPECT_TRUE(calls.shapes.isEmpty()) << "nothing before the confirmation";
    testing::click(testing::child<QPushButton>(sheet, "confirmSheetConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return !calls.shapes.isEmpty(); }));
    const RouteShapeRequest& request = calls.shapes.front();
    EXPECT_EQ(request.legIndex, 1);
    EXPECT_EQ(request.radiusMeters, routeDropRadiusMeters(request.position, map->zoom() - 1));
    // ASSERT, because the optional is dereferenced on the next line.
    ASSERT_TRUE(request.routeFraction);
    // The place along the leg, 0 at its start and 1 at its end. The press is at longitude 26.00 on
    // a leg from 24.75 to 27.47, so 1.25 / 2.72, about 0.46.
    EXPECT_NEAR(*request.routeFraction, 0.45, 0.1);
    EXPECT_TRUE(calls.selected.isEmpty()) << "a long press is not a click";
}

// mapUpdates() counts how often the view replaced what the map draws. Inputs that draw the same
// picture must leave the count alone, even when the panel beside the map changes.
TEST_F(RouteMapViewTest, OnlyDrawnChangesReplaceTheLines)
{
    auto window = testing::makeWindow(QSize(700, 500));
    RouteEditingState editing = editingState();
    RouteMapView* view = show(*window, inputsWith(editing));
    // The one update comes from the setInputs inside show().
    EXPECT_EQ(view->mapUpdates(), 1);
    view->setInputs(inputsWith(editing));
    EXPECT_EQ(view->mapUpdates(), 1) << "the same inputs";
    editing.busy = true;
    // Lets chips stay enabled during a load, so the panel has something to show for this call
    // although the map has not.
    editing.canSelectWhileBusy = true;
    view->setInputs(inputsWith(editing));
    EXPECT_EQ(view->mapUpdates(), 1) << "busy flags alone draw nothing new";
    EXPECT_TRUE(testing::child<QPushButton>(view, "routeOptionChip-0-0")->isEnabled()) << "the panel still follows them";
    // No path changes here. Another alternative becomes the selected one, and that alone changes
    // how the lines are drawn.
    editing.legs[0].selectedIndex = 1;
    view->setInputs(inputsWith(editing));
    EXPECT_EQ(view->mapUpdates(), 2);
    RouteMapInputs moved = inputsWith(editing);
    // One more point at the end of the second route. A changed path counts even with the same
    // stops and the same editing state.
    moved.routes[1].append(LatLng{42.6, 27.6});
    view->setInputs(moved);
    EXPECT_EQ(view->mapUpdates(), 3);
}

// Follows one view through its Street View mode, the satellite button and the layers sheet. The
// order matters: satellite is switched on before the sheet opens, so that the toll switch can be
// shown to leave it on.
TEST_F(RouteMapViewTest, StreetViewSatelliteAndLayers)
{
    auto window = testing::makeWindow(QSize(900, 620));
    // With live traffic the sheet's last row is titled "Live traffic"; without it, "Traffic
    // Patterns", as TheLayersSheetNamesTrafficPatternsForOtherProviders shows.
    RouteMapView* view = show(*window, inputsWith(editingState()), true);
    auto* streetView = testing::child<QToolButton>(view, "streetViewButton");
    EXPECT_EQ(streetView->toolTip(), u"Open Street View in Google Maps"_s);
    testing::click(streetView);
    EXPECT_TRUE(view->streetViewMode());
    EXPECT_EQ(streetView->toolTip(), u"Cancel Street View"_s);
    // A click in that mode drops the pin with its popup; a second click moves it (one pin).
    const auto pins = [&] {
        // Counts the pins where finding one would do, because a pin left behind by the second
        // click has to show up as 2.
        return std::count_if(view->map()->markers().cbegin(), view->map()->markers().cend(),
            [](const MapMarker& m) { return m.id == u"streetview-pin"_s; });
    };
    auto* popup = testing::child<QWidget>(view, "routeMapStreetViewPopup");
    clickAt(view->map(), QPointF(300, 540));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(pins(), 1);
    const QPointF empty(450, 560);
    // Read from the camera before the click, to be compared exactly with the pin and later with
    // the address that is opened.
    const GeoPoint at = view->map()->toGeo(empty);
    clickAt(view->map(), empty);
    EXPECT_EQ(pins(), 1);
    // The pin is the last marker in the map's list, behind the stops and the shaping point.
    EXPECT_EQ(view->map()->markers().back().position, at);
    EXPECT_EQ(testing::child<QLabel>(popup, "routeMapStreetViewPopupText")->text().section(u'\n', 0, 0), u"Street View"_s);
    EXPECT_TRUE(view->streetViewMode()) << "the pin alone opens nothing";
    testing::saveThemedPictures(window.get(), u"route-map-street-view"_s);
    // The sizes their code gives them under the app's style sheet too, whose tool buttons are
    // larger: the squares beside the 40 px layers button, the popup's close in its text row.
    EXPECT_EQ(streetView->size(), QSize(40, 40));
    EXPECT_EQ(testing::child<QToolButton>(view, "satelliteToggleButton")->size(), QSize(40, 40));
    EXPECT_EQ(testing::child<QToolButton>(popup, "routeMapStreetViewPopupClose")->size(), QSize(22, 22));
    // Closing its popup takes the pin away; the mode stays.
    testing::click(testing::child<QToolButton>(popup, "routeMapStreetViewPopupClose"));
    EXPECT_EQ(pins(), 0);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(view->streetViewMode());
    // The popup's link leaves the mode and opens Street View at the pin in the browser.
    clickAt(view->map(), empty);
    testing::click(testing::child<QPushButton>(popup, "routeMapOpenStreetView"));
    EXPECT_FALSE(view->streetViewMode());
    EXPECT_EQ(pins(), 0);
    // The mode and the pin are gone as soon as the click returns, but the link may be opened
    // later, so it is waited for.
    ASSERT_TRUE(testing::eventually([&] { return !links.opened.isEmpty(); }));
    EXPECT_EQ(links.opened.front().toString(), streetViewAddress(LatLng{at.lat, at.lng}));
    clickAt(view->map(), empty);
    // Time for a link the click would open: none may open.
    QTest::qWait(50);
    EXPECT_EQ(links.opened.size(), 1) << "out of the mode a click opens nothing";

    auto* satellite = testing::child<QToolButton>(view, "satelliteToggleButton");
    EXPECT_EQ(satellite->toolTip(), u"Satellite View"_s);
    testing::click(satellite);
    EXPECT_TRUE(overlays.state().satelliteView);
    EXPECT_EQ(satellite->toolTip(), u"Map"_s);

    testing::click(testing::child<QPushButton>(view, "mapLayersButton"));
    QWidget* sheet = nullptr;
    // Also asks for visibility, as the sheet may exist as a child of the window before it is
    // shown.
    ASSERT_TRUE(testing::eventually([&] { return (sheet = window->findChild<QWidget*>(u"mapOverlaysSheet"_s)) != nullptr && sheet->isVisible(); }));
    QWidget* traffic = testing::child<QWidget>(sheet, "map-overlay-trafficPatterns");
    EXPECT_EQ(testing::child<QLabel>(traffic, "mapOverlayTitle")->text(), u"Live traffic"_s);
    // Found inside its own row, since the parts of a row have the same object names in every row.
    auto* tollSwitch = testing::child<QToolButton>(testing::child<QWidget>(sheet, "map-overlay-toll"), "mapOverlaySwitch");
    EXPECT_FALSE(tollSwitch->isChecked());
    testing::click(tollSwitch);
    EXPECT_TRUE(overlays.state().toll);
    EXPECT_TRUE(tollSwitch->isChecked());
    EXPECT_TRUE(overlays.state().satelliteView) << "the sheet leaves satellite alone";
    EXPECT_EQ(tollSwitch->size(), QSize(44, 26)) << "a switch keeps its pill, whatever the tool buttons' least size";
    // The title's layers glyph, drawn when the sheet opened in the light theme, takes the primary of
    // the theme switched to.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QWidget* icon = testing::child<QWidget>(sheet, "mapOverlaysTitleIcon");
        const AppTheme& theme = themeOf(icon);
        // The primary colour of the theme that is not active now. A glyph kept from before the
        // switch would still be painted in it.
        const QColor other = (theme.isDark() ? buildLightTheme() : buildDarkTheme()).scheme.primary;
        // In this format pixels are opaque, so pixel() can be compared directly with
        // QColor::rgb(), which is opaque too.
        const QImage drawn = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int own = 0, stale = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                own += drawn.pixel(x, y) == theme.scheme.primary.rgb();
                stale += drawn.pixel(x, y) == other.rgb();
            }
        // Smoothed edges blend with the background and match neither colour, so a minimum of
        // clearly coloured pixels is asked for, while not one pixel of the other theme's colour
        // may remain.
        EXPECT_GT(own, 20) << qPrintable(suffix);
        EXPECT_EQ(stale, 0) << qPrintable(suffix);
    });
    testing::saveThemedPictures(window.get(), u"route-map-layers-sheet"_s);
    // Two quick taps leave the layer as it was.
    testing::click(tollSwitch);
    testing::click(tollSwitch);
    EXPECT_TRUE(overlays.state().toll);
    // The overlay state changes at once, but its copy in the preferences may be written later.
    // What is stored under the key is the state's JSON text.
    ASSERT_TRUE(testing::eventually([&] {
        return preferences.values.value(QLatin1String(kMapOverlayStateKey)).toString() == overlays.state().toJson();
    }));
    testing::closeOpenSurfaces(window.get());
}

// The satellite button and the sheet's switches change what the map draws: imagery as the base
// and the thematic layers over it, from the tile fake's routes; a layer without a server (or with
// a server that is not a web address) is not drawn.
TEST_F(RouteMapViewTest, SatelliteAndThematicLayersFollowTheOverlayState)
{
    // Both kinds of layer get a path of their own on the fake server, which records the names of
    // the overlays it serves.
    MapLayerTileSettings layerSettings;
    layerSettings.satelliteHost = QUrl(tiles.host().toString() + u"/satellite"_s);
    layerSettings.overlayHost = QUrl(tiles.host().toString() + u"/overlays"_s);
    // Declared before the window, so it is destroyed after it: the view in the window holds
    // pointers to these tile sources.
    MapLayerTiles layers(layerSettings, source->settings(), clock);
    auto window = testing::makeWindow(QSize(900, 620));
    // Built by hand and not with show(), which passes no layer tiles. The traffic function is left
    // empty.
    RouteMapView::Dependencies deps{source.get(), &overlays, &opener, {}};
    deps.layers = &layers;
    auto* view = new RouteMapView(deps, window.get());
    view->setGeometry(window->rect());
    window->show();
    view->setInputs(inputsWith(editingState()));
    TileMapWidget* map = view->map();
    // With the default overlay state the map shows the street tiles and nothing over them.
    EXPECT_EQ(map->baseTileSource(), source.get());
    EXPECT_TRUE(map->overlayTileSources().isEmpty());

    testing::click(testing::child<QToolButton>(view, "satelliteToggleButton"));
    EXPECT_EQ(map->baseTileSource(), layers.satellite());
    EXPECT_EQ(map->attribution(), u"© Mapbox © Maxar"_s);

    // The state is replaced as a whole, so the change is made on a copy of the current one. That
    // keeps satellite on while two layers are added.
    MapOverlayState state = overlays.state();
    state.toll = true;
    state.truckRestrictions = true;
    overlays.update(state);
    // Compares pointers, so overlay() has to return the same source for the same name each time.
    // Toll is set first above, yet truck restrictions come first, in the order of the sheet's
    // rows.
    EXPECT_EQ(map->overlayTileSources(), (QList<MapTileSource*>{layers.overlay(u"truckRestrictions"_s), layers.overlay(u"toll"_s)}))
        << "in the sheet's order";
    // Equality of the sets means that no other overlay was requested. The four cached satellite
    // tiles show that the new base is really being loaded.
    ASSERT_TRUE(testing::eventually([&] {
        return tiles.overlaysServed() == QSet<QString>{u"truckRestrictions"_s, u"toll"_s} && layers.satellite()->cachedCount() >= 4;
    }));
    ASSERT_TRUE(testing::eventually([&] { return testing::tilesLanded(map); }));
    testing::saveThemedPictures(window.get(), u"route-map-satellite-layers"_s);

    testing::click(testing::child<QToolButton>(view, "satelliteToggleButton"));
    // Has to be read again: the button has just turned satellite off, and the copy from above
    // still has it on, so updating with that copy would bring the imagery back.
    state = overlays.state();
    state.toll = false;
    state.truckRestrictions = false;
    overlays.update(state);
    EXPECT_EQ(map->baseTileSource(), source.get());
    EXPECT_TRUE(map->overlayTileSources().isEmpty());

    // Without servers (or with a file address) the switches move but the map stays the street map.
    MapLayerTileSettings unusable;
    unusable.satelliteHost = QUrl(u"file:///tmp/tiles"_s);
    MapLayerTiles none(unusable, source->settings(), clock);
    // An address that is not http or https gives no source, and neither does the overlay host,
    // which was left unset. Callers get a null pointer and have to expect it.
    EXPECT_EQ(none.satellite(), nullptr);
    EXPECT_EQ(none.overlay(u"toll"_s), nullptr);
    // Calls the function directly with satellite and the thematic layers switched on. With no
    // source behind them the base falls back to the street map and no overlay is added.
    applyMapLayers(*map, MapOverlayState{true, true, true, true, true}, &none, *source);
    EXPECT_EQ(map->baseTileSource(), source.get());
    EXPECT_TRUE(map->overlayTileSources().isEmpty());
}

TEST_F(RouteMapViewTest, TheLayersSheetNamesTrafficPatternsForOtherProviders)
{
    auto window = testing::makeWindow(QSize(700, 600));
    // The second argument says whether live traffic is available and decides the title of the
    // traffic row.
    MapOverlaysSheet* sheet = new MapOverlaysSheet(overlays, false, window.get());
    sheet->resize(700, 600);
    window->show();
    QWidget* traffic = testing::child<QWidget>(sheet, "map-overlay-trafficPatterns");
    EXPECT_EQ(testing::child<QLabel>(traffic, "mapOverlayTitle")->text(), u"Traffic Patterns"_s);
    QStringList titles;
    for (const QLabel* label : sheet->findChildren<QLabel*>(u"mapOverlayTitle"_s))
        titles.append(label->text());
    // Four thematic rows and no satellite, which has its own button on the map.
    EXPECT_EQ(titles, (QStringList{u"Truck Restrictions"_s, u"Low Emission Zones"_s, u"Toll Roads"_s, u"Traffic Patterns"_s}));
}

// Turns a test path into track points and leaves their optional third field empty.
QList<TrackPoint> track(const QList<LatLng>& points)
{
    QList<TrackPoint> list;
    for (const LatLng& p : points)
        list.append(TrackPoint{p.latitude, p.longitude, std::nullopt});
    return list;
}

// One RouteComparisonMap goes through a series of comparisons. The trip id decides whether its map
// view is kept or replaced, and the points decide whether there is a map view at all.
TEST_F(RouteMapViewTest, ComparisonMapLinesMarkersLegendAndTrips)
{
    auto window = testing::makeWindow(QSize(760, 620));
    auto* comparisonMap = new RouteComparisonMap({source.get(), &overlays, &opener, {}}, window.get());
    comparisonMap->setGeometry(window->rect());
    window->show();

    // No geometry: the message box alone, or the fixed text.
    RouteComparison empty;
    empty.tripId = u"trip-1"_s;
    comparisonMap->setComparison(empty);
    // A comparison without points creates no map view; a label takes its place.
    EXPECT_EQ(comparisonMap->mapView(), nullptr);
    EXPECT_EQ(testing::child<QLabel>(comparisonMap, "routeComparisonEmpty")->text(), u"No route geometry available"_s);
    // A message given by the caller replaces the fixed text.
    comparisonMap->setComparison(empty, u"GPS history is not linked."_s);
    EXPECT_EQ(testing::child<QLabel>(comparisonMap, "routeComparisonEmpty")->text(), u"GPS history is not linked."_s);
    // Readable in the dark theme: its text is far from its background.
    QApplication::setPalette(buildDarkTheme().qpalette());
    // The window needs the theme as well as the application palette set above, and both are put
    // back afterwards so that the next steps start in the light theme.
    applyTheme(buildDarkTheme(), window.get());
    QCoreApplication::processEvents();
    auto* emptyLabel = testing::child<QLabel>(comparisonMap, "routeComparisonEmpty");
    const QImage drawn = emptyLabel->grab().toImage();
    // Two pixels in from the corner lies on the label's ground, not on its text. Lightness runs
    // from 0 to 255, so below 128 is the dark half.
    const QColor background = drawn.pixelColor(2, 2);
    EXPECT_LT(background.lightness(), 128) << background.name().toStdString();
    QApplication::setPalette(buildLightTheme().qpalette());
    applyTheme(buildLightTheme(), window.get());
    QCoreApplication::processEvents();

    RouteComparison comparison;
    comparison.tripId = u"trip-1"_s;
    comparison.plannedPoints = track(kLeg0);
    comparison.actualPoints = track(kLeg0North);
    for (int i = 0; i < 12; ++i)
        comparison.offRouteSections.append(OffRouteSection{TrackPoint{42.6 + i * 0.01, 23.6, std::nullopt}, 1.5 + i, {}, {}, {}, 3});
    // Three spaces: a message of blanks must count as none.
    comparisonMap->setComparison(comparison, u"   "_s);
    RouteMapView* view = comparisonMap->mapView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->inputs().offRouteMarkers.size(), 5) << "the first five sections only";
    EXPECT_EQ(view->inputs().markers.size(), 2) << "start and end";
    EXPECT_FALSE(view->inputs().editing);
    const QList<MapPolyline> lines = view->map()->polylines();
    ASSERT_EQ(lines.size(), 2);
    // The planned path comes first, blue and solid; the driven path follows, orange and dashed.
    EXPECT_EQ(lines[0].color, QColor(0x1E, 0x88, 0xE5));
    EXPECT_FALSE(lines[0].dashed);
    EXPECT_EQ(lines[1].color, QColor(0xD4, 0x51, 0x08));
    EXPECT_TRUE(lines[1].dashed);
    EXPECT_FALSE(testing::child<QLabel>(comparisonMap, "routeComparisonMessage")->isVisible()) << "a blank message shows no box";
    EXPECT_TRUE(testing::child<QWidget>(comparisonMap, "routeComparisonLegendPlanned")->property("active").toBool());
    ASSERT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    comparisonMap->setComparison(comparison, u"The truck left the planned route 12 times."_s);
    // The same trip id with a new message updates the existing view, so the map the user is
    // looking at is not thrown away.
    EXPECT_EQ(comparisonMap->mapView(), view) << "the same work order keeps its map";
    // The message box stays a dark box with readable text after a switch to the dark theme.
    applyApplicationTheme(buildDarkTheme());
    applyTheme(buildDarkTheme(), window.get());
    QCoreApplication::processEvents();
    auto* messageBox = testing::child<QLabel>(comparisonMap, "routeComparisonMessage");
    // In the middle of the width but 2 px from the top edge, above the text, so that it reads the
    // ground of the box.
    const QColor messageGround = messageBox->grab().toImage().pixelColor(messageBox->width() / 2, 2);
    EXPECT_LT(messageGround.lightness(), 128) << messageGround.name().toStdString();
    EXPECT_GE(testing::strongestContrastOnGround(messageBox), 4.5);
    applyApplicationTheme(buildLightTheme());
    applyTheme(buildLightTheme(), window.get());
    QCoreApplication::processEvents();
    testing::saveThemedPictures(window.get(), u"route-comparison-map"_s);

    // Only an actual path: no markers, the planned entry inactive. Another trip: a fresh map.
    RouteComparison actualOnly;
    actualOnly.tripId = u"trip-2"_s;
    actualOnly.actualPoints = track(kLeg1);
    comparisonMap->setComparison(actualOnly);
    EXPECT_NE(comparisonMap->mapView(), view);
    // Start and end markers belong to the planned path, so a track alone brings none.
    EXPECT_TRUE(comparisonMap->mapView()->inputs().markers.isEmpty());
    EXPECT_FALSE(testing::child<QWidget>(comparisonMap, "routeComparisonLegendPlanned")->property("active").toBool());
    // One planned point: one marker.
    RouteComparison onePoint;
    onePoint.tripId = u"trip-2"_s;
    // Start and end would be the same point here, and one marker stands for both.
    onePoint.plannedPoints = track({kLeg1.front()});
    comparisonMap->setComparison(onePoint);
    EXPECT_EQ(comparisonMap->mapView()->inputs().markers.size(), 1);
}

// Checks the fitting rules as plain functions. A signature string stands for a route or a
// comparison, and the decision compares it with the one remembered in the camera, which the call
// updates.
TEST(RouteMapCameraRules, ANewRouteIsFittedTheSameOneNotOverTheUsersViewNorAnEditOfThePathBetweenTheSameStops)
{
    const QList<RouteMapMarker> stops{{kLeg0.front()}, {kLeg1.back()}};
    const QString route = routeFitSignature(stops, {kLeg0, kLeg1});
    // Holds the number and places of the stops, the number of paths, the sum of their points (3 +
    // 3 = 6) and the two outer ends, with six decimals. Points in between are not part of it.
    EXPECT_EQ(route, u"waypoints=2|42.700000,23.320000;42.500000,27.470000|segments=2|points=6|first=42.700000,23.320000|last=42.500000,27.470000"_s);
    QList<LatLng> bent = kLeg0North;
    // The extra point is needed: kLeg0North has the same ends and point count as kLeg0, so without
    // it both routes would have the same signature. With it there are 7 points against 6.
    bent.insert(2, LatLng{42.5, 24.4});
    const QString north = routeFitSignature(stops, {bent, kLeg1});
    // The same paths with one more stop, so the waypoint part of the signature differs.
    const QString moreStops = routeFitSignature({{kLeg0.front()}, {kLeg1.front()}, {kLeg1.back()}}, {kLeg0, kLeg1});
    // An empty path still counts as a segment but has no ends to offer, so first and last both
    // come from the single point of the other path.
    EXPECT_EQ(routeFitSignature({}, {{}, {kLeg1.front()}}), u"waypoints=0||segments=2|points=1|first=42.150000,24.750000|last=42.150000,24.750000"_s);

    struct Step {
        QString signature;
        bool editingWasOn;
        bool userMoved;
        bool fit;
        const char* reason;
    };
    // One camera goes through all the steps, so each starts from what the one before left behind,
    // and changing their order changes the expected results.
    RouteMapCamera camera;
    for (const Step& step : {Step{route, false, false, true, "new_route_dataset"}, Step{route, false, false, false, "already_fitted"},
             Step{route, false, true, false, "skipped_user_interaction"},
             // Another path between the same stops while editing: the view stays.
             Step{north, true, false, false, "route_edit_in_place"},
             // The same change without editing is a new route, fitted; the user's move forgotten.
             Step{route, false, true, true, "new_route_dataset"}, Step{moreStops, true, false, true, "new_route_dataset"}}) {
        // A step can set this mark but does not clear it; clearing is the work of a fit. The third
        // step sets it, the fourth fits nothing and so leaves it, and the fifth fits and clears
        // it.
        if (step.userMoved)
            camera.userInteracted = true;
        const RouteFitDecision decision = decideRouteFit(camera, step.signature, step.editingWasOn);
        EXPECT_EQ(decision.fit, step.fit) << step.reason;
        EXPECT_EQ(decision.reason, QString::fromLatin1(step.reason));
        // The signature is remembered even when the view is not moved. That is why going back from
        // north to route in the fifth step counts as a new route.
        EXPECT_EQ(camera.fittedRoute, step.signature);
        if (step.fit) {
            EXPECT_FALSE(camera.userInteracted);
        }
    }

    // A comparison: the first one is fitted; once the user moved it, the track arriving later is not.
    RouteMapCamera comparison;
    const QString plan = comparisonFitSignature(kLeg0, {}, {});
    EXPECT_EQ(plan, u"planned=3|first=42.700000,23.320000|last=42.150000,24.750000||actual=0|first=none|last=none||deviations=0|first=none|last=none"_s);
    // The first call fits and remembers the signature; the second finds it unchanged and does
    // nothing.
    EXPECT_TRUE(decideComparisonFit(comparison, plan));
    EXPECT_FALSE(decideComparisonFit(comparison, plan));
    const QString withTrack = comparisonFitSignature(kLeg0, kLeg0North, {});
    // A copy, so that both cases, user moved and not moved, start from the same camera.
    RouteMapCamera untouched = comparison;
    EXPECT_TRUE(decideComparisonFit(untouched, withTrack)) << "no move of the user's: the track is fitted in";
    comparison.userInteracted = true;
    EXPECT_FALSE(decideComparisonFit(comparison, withTrack));
    // Remembered although it was not fitted, so the same track does not come up as new on the next
    // update.
    EXPECT_EQ(comparison.fittedComparison, withTrack);

    // The stop roles: a second waypoint numbered 1 is the start.
    EXPECT_EQ(routeStopRole({kLeg0.front(), false, 2}, 0, 3), RouteStopRole::stop);
    // Where a marker has a number, it counts for more than its place in the list: number 2 at
    // index 0 is a stop, number 1 at index 1 the start.
    EXPECT_EQ(routeStopRole({kLeg0.front(), false, 1}, 1, 3), RouteStopRole::start);
    // Without a number the place decides: index 2 of 3 is the last, so the end.
    EXPECT_EQ(routeStopRole({kLeg0.front()}, 2, 3), RouteStopRole::end);
    EXPECT_EQ(routeStopRole({kLeg0.front(), false, 4, 4}, 2, 3), RouteStopRole::end);
    // The distance is rounded to one decimal, 7.44 to 7.4. When it is not a number, the label
    // leaves it out, as the next line shows.
    EXPECT_EQ(offRoutePinLabel(2, 7.44, Language::english), u"Off-route section 2 · 7.4 km"_s);
    EXPECT_EQ(offRoutePinLabel(1, std::nan(""), Language::bulgarian), u"Отклонение 1"_s);
}

// One view is used for a route and then for a comparison. The centre of the map is compared before
// and after each step to see whether the camera moved.
TEST_F(RouteMapViewTest, TheCameraKeepsTheUsersViewOfTheSameRouteAndTheComparisonHasItsPinsAndFitButton)
{
    auto window = testing::makeWindow(QSize(760, 520));
    RouteMapView* view = show(*window, inputsWith(editingState()));
    TileMapWidget* map = view->map();
    // Takes the stops by their id prefix, because the list also holds the shaping point.
    const auto stopLabels = [&] {
        QStringList labels;
        for (const MapMarker& m : map->markers()) {
            if (m.id.startsWith(u"stop:"_s))
                labels.append(m.label);
        }
        return labels;
    };
    EXPECT_EQ(stopLabels(), (QStringList{u"1 · Start"_s, u"2 · Stop"_s, u"3 · End"_s}));
    for (const MapMarker& m : map->markers())
        if (m.id.startsWith(u"stop:"_s)) {
            EXPECT_EQ(m.size, 32) << "a stop is a 32 px circle";
        }
    const GeoPoint fitted = map->center();

    // The user drags the map; the same route again (another alternative chosen while editing)
    // leaves the camera where the user put it.
    const QPointF middle = map->rect().center();
    mouse(map, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(map, QEvent::MouseMove, middle + QPointF(120, 60), Qt::LeftButton);
    mouse(map, QEvent::MouseButtonRelease, middle + QPointF(120, 60), Qt::NoButton);
    const GeoPoint moved = map->center();
    ASSERT_NE(moved, fitted);
    RouteMapInputs north = inputsWith(editingState());
    // The northern path has the ends and the point count of the one it replaces, so the route's
    // signature is the same as before.
    north.routes = {kLeg0North, kLeg1};
    view->setInputs(north);
    EXPECT_EQ(map->center(), moved);
    // A new stop is a new route: fitted again.
    RouteMapInputs longer = north;
    // A fourth stop, with a third path from the old end to it.
    longer.markers.append(RouteMapMarker{{43.21, 27.91}});
    longer.routes.append(QList<LatLng>{kLeg1.back(), {43.21, 27.91}});
    view->setInputs(longer);
    // The drag of the map no longer holds the camera back, because the stops themselves have
    // changed.
    EXPECT_NE(map->center(), moved);
    EXPECT_FALSE(testing::child<QToolButton>(view, "routeMapFitComparison")->isVisible());

    // The comparison: the plan's and the track's ends and five numbered off-route pins; its own
    // fit button brings everything back after a drag.
    RouteMapInputs comparison;
    // No markers are passed in this mode; the four end pins are made from the ends of the two
    // paths.
    comparison.comparisonMode = true;
    comparison.routes = {kLeg0};
    comparison.actualPath = kLeg0North;
    for (int i = 0; i < 6; ++i)
        comparison.offRouteMarkers.append(OffRouteSection{TrackPoint{42.6 + i * 0.01, 23.6, std::nullopt}, 3.5 + i, {}, {}, {}, 3});
    view->setInputs(comparison);
    QStringList pins;
    for (const MapMarker& m : map->markers())
        pins.append(m.tooltip);
    // Six sections were given and five pins are shown. The four ends come first, which fixes the
    // indexes used below.
    EXPECT_EQ(pins, (QStringList{u"Plan start"_s, u"Plan end"_s, u"Actual start"_s, u"Actual end"_s, u"Off-route section 1 · 3.5 km"_s,
                        u"Off-route section 2 · 4.5 km"_s, u"Off-route section 3 · 5.5 km"_s, u"Off-route section 4 · 6.5 km"_s,
                        u"Off-route section 5 · 7.5 km"_s}));
    // Index 6 is the third off-route pin, after four ends and two sections. Its 5.5 km is the
    // first distance in the list above 5.
    EXPECT_EQ(map->markers()[6].color, QColor(0xb9, 0x2e, 0x25)) << "more than 5 km off: major";
    EXPECT_EQ(map->markers()[0].size, 24) << "comparison pins are 24 px";
    auto* fit = testing::child<QToolButton>(view, "routeMapFitComparison");
    ASSERT_TRUE(fit->isVisible());
    EXPECT_EQ(fit->toolTip(), u"Fit routes"_s);
    EXPECT_EQ(fit->size(), QSize(30, 30));
    const GeoPoint comparisonView = map->center();
    mouse(map, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(map, QEvent::MouseMove, middle - QPointF(150, 80), Qt::LeftButton);
    mouse(map, QEvent::MouseButtonRelease, middle - QPointF(150, 80), Qt::NoButton);
    ASSERT_NE(map->center(), comparisonView);
    testing::click(fit);
    // The button fits the comparison although the user has moved the map, and lands on exactly the
    // same centre as the first fit.
    EXPECT_EQ(map->center(), comparisonView);
}

// Checks the geometry behind a drop with made-up projections in place of a map: how far it
// reaches, whether it snaps to a suggested path, and the outline drawn round a shaping point.
TEST(RouteMapDropRules, TheReachOfADropFollowsTheZoomAndADropSnapsOnlyToItsLegsNearbyCorridor)
{
    // Position and zoom with the expected reach in metres. Away from the equator a pixel covers
    // less ground: at latitude 60 the cosine is 0.5, so the 229 m of zoom 12 shrink to about 115
    // m.
    struct Radius {
        LatLng at;
        double zoom;
        qint64 metres;
    };
    // 12 px of a 512 px world: 117 km at zoom 3, 229 m at zoom 12 and 0.22 m at zoom 22 on the equator, kept
    // within 50..5000; a point or zoom that is not a number gives the least reach.
    for (const Radius& c : {Radius{{0, 0}, 22, 50}, Radius{{0, 0}, 3, 5000}, Radius{{0, 0}, 12, 229}, Radius{{60, 0}, 12, 115},
             Radius{{std::nan(""), 0}, 12, 50}, Radius{{0, 0}, std::nan(""), 50}})
        EXPECT_EQ(routeDropRadiusMeters(c.at, c.zoom), c.metres) << c.at.latitude << " at zoom " << c.zoom;

    // A flat screen of 100 px per degree.
    const auto toScreen = [](LatLng p) -> std::optional<QPointF> { return QPointF(p.longitude * 100, -p.latitude * 100); };
    // Runs level along latitude 42, so the nearest point to a drop between its ends has the drop's
    // own longitude.
    const QList<LatLng> corridor{{42.0, 24.0}, {42.0, 25.0}};
    const LatLng near{42.1, 24.5};   // 10 px above the corridor
    const LatLng far{42.2, 24.5};    // 20 px: out of reach
    // The drop is at (2450, -4210) on this screen and the corridor at y -4200, so it moves 10 px
    // straight down to 42.0, 24.5.
    const LatLng snapped = snapRouteDropToSuggestion(near, {corridor}, toScreen);
    EXPECT_NEAR(snapped.latitude, 42.0, 1e-9);
    EXPECT_NEAR(snapped.longitude, 24.5, 1e-9);
    // Out of reach means that the drop comes back exactly as it was given.
    EXPECT_EQ(snapRouteDropToSuggestion(far, {corridor}, toScreen), far);
    EXPECT_EQ(snapRouteDropToSuggestion(near, {}, toScreen), near) << "no corridor of this leg";
    // At 1 px per degree, 10 px is 10 degrees: more than 30 km away, never snapped.
    const auto zoomedOut = [](LatLng p) -> std::optional<QPointF> { return QPointF(p.longitude, -p.latitude); };
    EXPECT_EQ(snapRouteDropToSuggestion(LatLng{52.0, 24.5}, {corridor}, zoomedOut), (LatLng{52.0, 24.5}));
    // A projection that gives no screen position leaves nothing to measure against, so the drop
    // stays where it is.
    EXPECT_EQ(snapRouteDropToSuggestion(near, {corridor}, [](LatLng) { return std::optional<QPointF>(); }), near);

    // A shaping point's area: 64 points at the radius (by the haversine distance), closed.
    const auto metresBetween = [](LatLng a, LatLng b) {
        // The haversine formula on a sphere of 6371 km, worked out here so that the outline is
        // measured independently of the code that makes it.
        const double dLat = (b.latitude - a.latitude) * M_PI / 180, dLng = (b.longitude - a.longitude) * M_PI / 180;
        const double h = std::pow(std::sin(dLat / 2), 2)
            + std::cos(a.latitude * M_PI / 180) * std::cos(b.latitude * M_PI / 180) * std::pow(std::sin(dLng / 2), 2);
        return 2 * 6371000 * std::asin(std::sqrt(h));
    };
    // A radius that is not a number falls back to 50 m, the same least reach as for a drop.
    for (const double radius : {300.0, std::nan("")}) {
        const QList<LatLng> area = routeShapingArea(LatLng{42.55, 23.62}, radius);
        ASSERT_EQ(area.size(), 65);
        // Exact equality: the last point repeats the first, so there are 65 points for 64 places
        // on the circle.
        EXPECT_EQ(area.front(), area.back());
        EXPECT_GT(area[0].latitude, 42.55) << "the first point lies due north";
        for (const LatLng& p : area)
            EXPECT_NEAR(metresBetween(LatLng{42.55, 23.62}, p), std::isfinite(radius) ? radius : 50, 0.01);
    }
}

// Dragging the route line asks for a new route through the drop. The test covers what ends such a
// drag without a request (too short a move, Escape, a load starting) and then the states in which
// the line can't be dragged.
TEST_F(RouteMapViewTest, ALineDraggedWhileEditingAsksForTheRouteThroughTheDropAndAShortMoveOrEscapeAsksNothing)
{
    auto window = testing::makeWindow(QSize(900, 620));
    RouteMapView* view = show(*window, inputsWith(editingState()));
    TileMapWidget* map = view->map();
    // On the second leg, away from its stops.
    const QPointF on = (onScreen(view, kLeg1[1]) + onScreen(view, kLeg1[2])) / 2;
    // The line of leg 1. Together with clickAt's tests it shows that the route itself can be
    // dragged although it is not clickable.
    ASSERT_EQ(map->draggablePolylineAt(on), u"route:1"_s);
    const GeoPoint centerBefore = map->center();

    // Less than six pixels: a click, not a drag of the line.
    mouse(map, QEvent::MouseButtonPress, on, Qt::LeftButton);
    // (3, 3) is about 4.2 px from the press.
    mouse(map, QEvent::MouseMove, on + QPointF(3, 3), Qt::LeftButton);
    mouse(map, QEvent::MouseButtonRelease, on + QPointF(3, 3), Qt::NoButton);
    // A request would be on its way by now; none may come.
    QTest::qWait(20);
    EXPECT_TRUE(calls.shapes.isEmpty());

    // Escape during a drag drops it.
    mouse(map, QEvent::MouseButtonPress, on, Qt::LeftButton);
    mouse(map, QEvent::MouseMove, on + QPointF(0, 40), Qt::LeftButton);
    // Sent while the button is still held, so the release below belongs to a drag that no longer
    // exists and must neither ask for a route nor pan the map.
    QTest::keyClick(map, Qt::Key_Escape);
    mouse(map, QEvent::MouseButtonRelease, on + QPointF(0, 40), Qt::NoButton);
    // As above: no request may follow the dropped drag.
    QTest::qWait(20);
    EXPECT_TRUE(calls.shapes.isEmpty());
    EXPECT_EQ(map->center(), centerBefore);

    // A real drag: one request of the mouse (no question), at the drop, with its reach.
    const QPointF drop = on + QPointF(0, 40);
    mouse(map, QEvent::MouseButtonPress, on, Qt::LeftButton);
    // Ten pixels pass the limit of six, and from here on the line is being dragged.
    mouse(map, QEvent::MouseMove, on + QPointF(0, 10), Qt::LeftButton);
    mouse(map, QEvent::MouseMove, drop, Qt::LeftButton);
    mouse(map, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    ASSERT_TRUE(testing::eventually([&] { return !calls.shapes.isEmpty(); }));
    EXPECT_EQ(calls.shapes.size(), 1);
    // A long press opens a question first; a drag is clear enough to go ahead without one.
    EXPECT_EQ(window->findChild<QWidget*>(u"confirmSheet"_s), nullptr);
    const RouteShapeRequest& request = calls.shapes.front();
    EXPECT_EQ(request.legIndex, 1);
    // The camera has not moved, so the drop's pixel still stands for the same place.
    const GeoPoint dropped = map->toGeo(drop);
    EXPECT_NEAR(request.position.latitude, dropped.lat, 1e-9);
    EXPECT_NEAR(request.position.longitude, dropped.lng, 1e-9);
    EXPECT_EQ(request.radiusMeters, routeDropRadiusMeters(request.position, map->zoom() - 1));
    ASSERT_TRUE(request.routeFraction);
    // The press was halfway along the leg's second part. With the middle vertex at about 0.46 that
    // is (0.46 + 1) / 2, about 0.73.
    EXPECT_NEAR(*request.routeFraction, 0.75, 0.1);
    EXPECT_EQ(map->center(), centerBefore) << "the map is not panned by a drag of the line";

    // Becoming busy during a drag ends it without a request, and nothing can be dragged until the
    // route is back.
    mouse(map, QEvent::MouseButtonPress, on, Qt::LeftButton);
    mouse(map, QEvent::MouseMove, drop, Qt::LeftButton);
    RouteMapInputs busy = inputsWith(editingState());
    busy.editing->busy = true;
    // Arrives between move and release, as when a calculation starts while the user is still
    // dragging.
    view->setInputs(busy);
    mouse(map, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    ASSERT_TRUE(testing::eventually([&] { return !calls.shapes.isEmpty(); }));
    // Still the one request of the finished drag above.
    EXPECT_EQ(calls.shapes.size(), 1);
    EXPECT_TRUE(map->draggablePolylineAt(on).isEmpty());
    // Shaping points are markers and are held fixed during the load too, not just the lines.
    for (const MapMarker& marker : map->markers())
        EXPECT_FALSE(marker.draggable) << marker.id.toStdString();
    // The same routes without the busy flag make the line draggable again, with no other call
    // needed.
    view->setInputs(inputsWith(editingState()));
    EXPECT_EQ(map->draggablePolylineAt(on), u"route:1"_s);

    // Without editing the line is not draggable: the press moves the map.
    view->setInputs(inputsWith(std::nullopt));
    EXPECT_TRUE(map->draggablePolylineAt(on).isEmpty());
}

} // namespace
} // namespace quorvane
