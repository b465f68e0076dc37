// The planned-route panel of the editor's stops section on the offscreen platform, driven by
// object name: its totals and buttons over a route draft, the whole-trip pop-up, the legs with
// their toll details and access warnings, and pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/ui/PlannedRouteBreakdown.h"
#include "work_orders/ui/PlannedRouteViews.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Feeds one fixed route draft to the route panel and checks what the panel, its two pop-ups and a
// leg's dialogs show for it. The draft goes in through setDraft(), the panel derives breakdown()
// from it, and the tests read labels by object name; breakdown().legs.front() then feeds
// separately built tiles and dialogs. The expected figures are sums over the draft's numbers, so a
// change in draft() has to be carried into the expectations. Layout, window moves and closing
// pop-ups go through the event loop, hence the processEvents() and waitUntil() calls before their
// effects are read.
ActivityFormRow stop(const QString& company, double lat, double lng)
{
    ActivityFormRow r;
    r.activity = ActivityType::loading;
    r.address = company + u" street 1"_s;
    r.companyName = company;
    r.location = LatLng{lat, lng};
    r.addressResolutionState = ActivityAddressResolutionState::resolved;
    return r;
}

// Sofia → (an empty row) → Vienna → Munich: two legs, tolls split by country, three restrictions.
RouteDraftState draft()
{
    QList<ActivityFormRow> rows{stop(u"Acme Sofia"_s, 42.70, 23.32), ActivityFormRow{}, stop(QString(), 48.21, 16.37),
        stop(u"Munich Depot"_s, 48.14, 11.58)};
    // The empty row counts as resolved too, so its being skipped cannot rest on an unresolved
    // address.
    rows[1].addressResolutionState = ActivityAddressResolutionState::resolved;
    // stop() made the address " street 1" from the null company; this replaces it with the text
    // the leg's title line falls back to.
    rows[2].address = u"Vienna"_s;
    // Leg figures sit on the row where the leg starts, in metres and seconds: 1,012,300 m is
    // 1,012.3 km and 40,800 s is 11 h 20 min. Rows 1 and 3 carry none, so the draft yields two
    // legs.
    rows[0].distanceToNext = 1'012'300;
    rows[0].timeToNext = 11 * 3600 + 20 * 60;
    rows[0].tollCostToNext = 12.34;
    // Two traps in one map: "de " has to be folded into DE to join the second leg's tolls, and
    // 10.00 + 2.33 = 12.33 falls a cent short of the leg's 12.34.
    rows[0].tollsByCountry = QMap<QString, double>{{u"de "_s, 10.00}, {u"AT"_s, 2.33}};
    // The messages are blank, so the texts shown have to come from the type. One of the two has a
    // waypointIndex, which is what later separates a warning with a stop line from one without.
    rows[0].routeViolationsToNext = QList<Json>{
        Json::object({{"type", "WAYPOINT_VIOLATED"}, {"message", ""}, {"waypointIndex", 0}}),
        Json::object({{"type", "LOW_EMISSION_ZONE"}, {"message", ""}}),
    };
    rows[2].distanceToNext = 402'000;
    rows[2].timeToNext = 4 * 3600;
    rows[2].tollCostToNext = 30.0;
    rows[2].tollsByCountry = QMap<QString, double>{{u"DE"_s, 30.0}};
    rows[2].routeViolationsToNext = QList<Json>{Json::object({{"type", "VEHICLE_RESTRICTION"}, {"message", ""}})};
    RouteDraftState d;
    d.rows = rows;
    return d;
}

// A missing label gives a null string instead of a crash, so the comparison with the expected text
// fails and the test goes on.
QString valueOf(QWidget* in, const QString& name)
{
    auto* label = in->findChild<QLabel*>(name + u"Value"_s);
    return label ? label->text() : QString();
}

// The legs' list opens under its button where the screen has room, and above it where the button
// stands near the screen's bottom (a laptop's window at its least height): never past the screen.
TEST(PlannedRouteViews, TheLegsListStaysOnTheScreen)
{
    const struct {
        const char* name;
        bool nearTheBottom;
        bool below;
    } cases[] = {
        {"room below", false, true},
        {"the button near the screen's bottom", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = testing::makeWindow(QSize(760, 300));
        auto* panel = new PlannedRouteBreakdownPanel(window.get());
        panel->setGeometry(20, 20, 700, 220);
        window->show();
        const QRect free = window->screen()->availableGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: on a free area of
        // rows 0..799 a frame 300 high goes to 500 and ends on row 799.
        window->move(free.left(), c.nearTheBottom ? free.bottom() + 1 - window->frameGeometry().height() : free.top());
        // A move may take effect later than the call, and the frame's height may change once the
        // window is shown, so the target is worked out anew at each look.
        ASSERT_TRUE(testing::waitUntil([&] { return window->frameGeometry().top() == (c.nearTheBottom ? free.bottom() + 1 - window->frameGeometry().height() : free.top()); }));
        panel->setDraft(draft());
        // Pending layout work runs first, because the list is placed by where the button stands
        // when toggleLegs() is called.
        QCoreApplication::processEvents();
        panel->toggleLegs();
        ASSERT_TRUE(panel->legsPopup());
        const QRect list = panel->legsPopup()->frameGeometry();
        auto* button = child<QPushButton>(panel, "plannedRouteLegsButton");
        // The button's rectangle is turned into global coordinates, the ones in which the list's
        // frame and the screen's free area are given.
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(free.contains(list)) << list.top() << ".." << list.bottom() << " on a screen of " << free.top() << ".." << free.bottom();
        // One comparison serves both cases: a list starting at or under the button's last row
        // counts as below, any other start as not below.
        EXPECT_EQ(list.top() >= anchor.bottom(), c.below) << "the list at " << list.top() << ", the button " << anchor.top() << ".." << anchor.bottom();
        // The same call closes the list; waiting until legsPopup() is empty keeps a closing pop-up
        // from living on into the next case's window.
        panel->toggleLegs();
        EXPECT_TRUE(testing::waitUntil([&] { return !panel->legsPopup(); }));
    }
}

TEST(PlannedRouteViews, TotalsLegsTollsAndWarningsOfTheDraft)
{
    auto window = testing::makeWindow(QSize(760, 420));
    auto* panel = new PlannedRouteBreakdownPanel(window.get());
    panel->setGeometry(20, 20, 700, 220);
    window->show();

    // Without legs nothing opens and the totals are missing.
    EXPECT_FALSE(child<QPushButton>(panel, "plannedRouteWholeTripButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(panel, "plannedRouteLegsButton")->isEnabled());
    // A dash, not "0 km", marks a total that is unknown because no draft has been set.
    EXPECT_EQ(valueOf(panel, u"plannedRouteDistance"_s), u"—"_s);

    panel->setDraft(draft());
    QCoreApplication::processEvents();
    // The totals add both legs: 1,012.3 + 402.0 = 1,414.3 km, 11 h 20 min + 4 h = 15 h 20 min, and
    // 12.34 + 30.00 = 42.34.
    EXPECT_EQ(valueOf(panel, u"plannedRouteDistance"_s), u"1,414.3 km"_s);
    EXPECT_EQ(valueOf(panel, u"plannedRouteDuration"_s), u"15 h 20 min"_s);
    EXPECT_EQ(valueOf(panel, u"plannedRouteTolls"_s), u"€42.34"_s);
    auto* count = panel->findChild<QLabel*>(u"plannedRouteWarningCount"_s);
    ASSERT_NE(count, nullptr);
    // Two warnings of the first leg and one of the second.
    EXPECT_EQ(count->text(), u"3"_s);
    EXPECT_EQ(count->toolTip(), u"3 access warnings"_s);

    // The whole trip: countries sorted by code, the split of the first leg off by a cent.
    panel->toggleWholeTrip();
    ASSERT_TRUE(panel->wholeTripPopup());
    auto* card = panel->wholeTripPopup()->findChild<QWidget*>(u"wholeTripBreakdownCard"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(valueOf(card, u"wholeTripCountry_AT"_s), u"€2.33"_s);
    // 10.00 stored under "de " plus 30.00 under "DE"; without the folding there would be two
    // German lines.
    EXPECT_EQ(valueOf(card, u"wholeTripCountry_DE"_s), u"€40.00"_s);
    EXPECT_EQ(card->findChild<QLabel*>(u"wholeTripCountry_ATLabel"_s)->text(), u"Austria"_s);
    // The countries add up to 2.33 + 40.00 = 42.33 against tolls of 42.34, and that single cent is
    // enough for the note.
    EXPECT_EQ(card->findChild<QLabel*>(u"wholeTripNote"_s)->text(), u"A complete country breakdown is unavailable."_s);
    panel->toggleWholeTrip();
    EXPECT_TRUE(testing::waitUntil([&] { return !panel->wholeTripPopup(); }));

    // The legs: the empty row is skipped, a stop without a company is named by its address.
    panel->toggleLegs();
    ASSERT_TRUE(panel->legsPopup());
    const QList<RouteLegTile*> tiles = panel->legsPopup()->findChildren<RouteLegTile*>();
    ASSERT_EQ(tiles.size(), 2);
    // Stops are numbered by their row in the draft, so the skipped second row still uses up its
    // number and Vienna is 3, not 2.
    EXPECT_EQ(child<QLabel>(tiles[0], "routeLegTitle")->text(), u"Route 1 → 3"_s);
    EXPECT_EQ(child<QLabel>(tiles[0], "routeLegNames")->text(), u"Acme Sofia → Vienna"_s);
    EXPECT_EQ(child<QLabel>(tiles[0], "routeLegDistanceText")->text(), u"1,012.3 km"_s);
    EXPECT_EQ(child<QLabel>(tiles[0], "routeLegDurationText")->text(), u"11 h 20 min"_s);
    EXPECT_TRUE(tiles[0]->hasTollDetails());
    EXPECT_EQ(child<QWidget>(tiles[0], "routeLegToll")->toolTip(), u"View toll details"_s);
    auto* banner = tiles[0]->findChild<AccessWarningBanner*>();
    ASSERT_NE(banner, nullptr);
    // Several warnings are summed up as a count, while a leg with a single one, as the second tile
    // below, shows that warning's own text.
    EXPECT_EQ(banner->text(), u"2 access warnings"_s);
    EXPECT_EQ(tiles[1]->findChild<AccessWarningBanner*>()->text(), u"Vehicle dimensions or weight exceed road limits"_s);
    panel->toggleLegs();

    // The toll details of the first leg list the stored map by country; the total is the leg's own.
    RouteLegTile tile(panel->breakdown().legs.front(), window.get());
    // The call returns with the dialog open, so the dialog can be looked up among the visible
    // widgets right after it.
    tile.openTollDetails();
    QDialog* tolls = testing::visibleWidget<QDialog>(u"tollDetailsDialog"_s);
    ASSERT_NE(tolls, nullptr);
    const QList<QLabel*> codes = tolls->findChildren<QLabel*>(u"tollDetailsCode"_s);
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes[0]->text(), u"AT"_s);
    // The provider's "de " is named as the whole trip names it.
    EXPECT_EQ(codes[1]->text(), u"DE"_s);
    EXPECT_EQ(tolls->findChildren<QLabel*>(u"tollDetailsCountry"_s).value(1)->text(), u"(Germany)"_s);
    // The leg's stored toll of 12.34 is shown, not the 12.33 that the two country lines add up to.
    EXPECT_EQ(tolls->findChild<QLabel*>(u"tollDetailsTotalValue"_s)->text(), u"€12.34"_s);
    tolls->close();

    // The dereference needs a leg that has warnings; the draft's first leg has two.
    showAccessWarningsDialog(window.get(), legAccessWarnings(*panel->breakdown().legs.front().accessWarnings));
    QDialog* warnings = testing::visibleWidget<QDialog>(u"accessWarningsDialog"_s);
    ASSERT_NE(warnings, nullptr);
    const QList<QLabel*> messages = warnings->findChildren<QLabel*>(u"accessWarningMessage"_s);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->text(), u"Waypoint is not accessible by this vehicle"_s);
    const QList<QLabel*> stops = warnings->findChildren<QLabel*>(u"accessWarningStop"_s);
    ASSERT_EQ(stops.size(), 1) << "only the warning with a waypoint names its stop";
    // waypointIndex counts from 0 and the text from 1, so index 0 reads as stop 1.
    EXPECT_EQ(stops[0]->text(), u"At stop 1"_s);
    QTest::mouseClick(child<QPushButton>(warnings, "accessWarningsUnderstood"), Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([] { return testing::visibleWidget<QDialog>(u"accessWarningsDialog"_s) == nullptr; }));
}

// Narrow panels stack their totals; a leg with a toll but no country split offers no details.
TEST(PlannedRouteViews, NarrowTotalsAndALegWithoutCountries)
{
    auto window = testing::makeWindow(QSize(420, 400));
    auto* panel = new PlannedRouteBreakdownPanel(window.get());
    panel->setGeometry(10, 10, 400, 260);
    RouteDraftState d = draft();
    // The split alone is emptied; the leg keeps its toll of 12.34, so the missing details follow
    // from the countries and not from a missing toll.
    d.rows[0].tollsByCountry = QMap<QString, double>{};
    panel->setDraft(d);
    window->show();
    QCoreApplication::processEvents();
    auto* distance = panel->findChild<QWidget*>(u"plannedRouteDistance"_s);
    auto* tolls = panel->findChild<QWidget*>(u"plannedRouteTolls"_s);
    ASSERT_TRUE(distance && tolls);
    // Both positions are mapped into the panel, since y() alone is relative to a widget's own
    // parent and the two need not share one.
    EXPECT_GT(tolls->mapTo(panel, QPoint()).y(), distance->mapTo(panel, QPoint()).y()) << "stacked below 440 px";
    // Declared after the window, the tile on the stack is destroyed first and leaves its parent's
    // children; in the other order the window would delete it as well.
    RouteLegTile tile(panel->breakdown().legs.front(), window.get());
    EXPECT_FALSE(tile.hasTollDetails());
    // The info mark is not created at all here, rather than created and hidden.
    EXPECT_EQ(tile.findChild<QWidget*>(u"routeLegTollInfo"_s), nullptr);
}

TEST(PlannedRouteViews, Pictures)
{
    auto window = testing::makeWindow(QSize(760, 640));
    // The callback runs once per combination, with widgets built anew, so each picture is drawn
    // from scratch under the theme and language in force.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* panel = new PlannedRouteBreakdownPanel(window.get());
        panel->setGeometry(20, 20, 700, 200);
        panel->setDraft(draft());
        panel->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel->grab().save(QDir(testing::screenshotDir()).filePath(u"planned-route-panel-"_s + suffix + u".png"_s)));
        auto* card = new WholeTripBreakdownCard(panel->breakdown(), window.get());
        card->setFixedWidth(400);
        // With the width fixed beforehand, adjustSize() settles the height that this width needs.
        card->adjustSize();
        EXPECT_TRUE(card->grab().save(QDir(testing::screenshotDir()).filePath(u"whole-trip-breakdown-"_s + suffix + u".png"_s)));
        auto* tile = new RouteLegTile(panel->breakdown().legs.front(), window.get());
        tile->setFixedWidth(600);
        tile->adjustSize();
        EXPECT_TRUE(tile->grab().save(QDir(testing::screenshotDir()).filePath(u"route-leg-tile-"_s + suffix + u".png"_s)));
        tile->openTollDetails();
        // A dialog that is not found merely leaves out its picture here; that it opens is asserted
        // in the totals test.
        if (QDialog* tolls = testing::visibleWidget<QDialog>(u"tollDetailsDialog"_s)) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(tolls->grab().save(QDir(testing::screenshotDir()).filePath(u"toll-details-dialog-"_s + suffix + u".png"_s)));
            tolls->close();
        }
        showAccessWarningsDialog(window.get(), legAccessWarnings(*panel->breakdown().legs.front().accessWarnings));
        if (QDialog* warnings = testing::visibleWidget<QDialog>(u"accessWarningsDialog"_s)) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(warnings->grab().save(
                QDir(testing::screenshotDir()).filePath(u"access-warnings-dialog-"_s + suffix + u".png"_s)));
            warnings->close();
        }
        // The window outlives the callback, so its widgets are deleted by hand, or they would pile
        // up in it from one combination to the next.
        delete tile;
        delete card;
        delete panel;
        // Objects given to deleteLater() are not removed by a plain processEvents() at this point;
        // sending the deferred deletes clears them before the next combination.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

} // namespace
} // namespace quorvane
