// The fleet screens' chrome: the title bar's back arrow, the section tabs, a data source's status
// line, the surface look, and the availability summary's line over the real operations snapshot.

#include "fleet/logic/FleetOperations.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetAvailabilitySummary.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/FleetSurfaceTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TableLoadingSkeleton.h"
#include "domain/fleet/FleetLiveLists.h"

#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// The router's stack is what differs between the two halves: go leaves the fleet page with nothing
// beneath it, while push lays it over the add page. Each screen is built after its navigation.
TEST_F(FleetScreensTest, TheFleetScreenLeadsWithABackArrowOnlyOverAnotherPage)
{
    router.go(u"/transport/fleet"_qs);
    auto* first = show(new FleetManagementScreen(context()));
    // Absence is the expected result here, so the button is looked up with plain findChild, which
    // answers null.
    EXPECT_EQ(first->findChild<QToolButton*>(u"route-pop-back-button"_qs), nullptr) << "nothing to go back to";

    router.go(u"/transport/fleet/add"_qs);
    router.push(u"/transport/fleet"_qs);
    auto* pushed = show(new FleetManagementScreen(context()));
    auto* back = child<QToolButton>(pushed, "route-pop-back-button");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), u"Back"_qs);
    QTest::mouseClick(back, Qt::LeftButton);
    // The press pops instead of navigating anew: the add page comes back and is the only entry
    // left, so canPop turns false.
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/add"_qs);
    EXPECT_FALSE(router.canPop());
}

// The Assignments section shows the list's states as the vehicles section does: "No trucks yet"
// for an empty fleet rather than an empty assignments view. "Add Vehicle" is an icon with its
// text as the tooltip below a 1200 px window.
TEST_F(FleetScreensTest, TheAssignmentsSectionShowsTheListStatesAndAddShrinksToItsIcon)
{
    // The section lives in the account, not in the screen, so setting it before the screen is
    // built opens the screen on the assignments view without a tab press.
    account().set(fleetSectionProvider, FleetSection::topology);
    auto* screen = new FleetManagementScreen(context());
    // The first load shows the table-shaped placeholder in both sections, without the texts.
    for (const QString& name : {u"fleetTopologyStateSkeleton"_qs, u"fleetListStateSkeleton"_qs}) {
        auto* skeleton = screen->findChild<TableLoadingSkeleton*>(name);
        ASSERT_NE(skeleton, nullptr) << name.toStdString();
        // The screen is not shown yet, and until then isVisible is false for its children whatever
        // their state. isHidden reads the widget's own hidden flag, so it can tell a placeholder
        // that will appear from one put away.
        EXPECT_FALSE(skeleton->isHidden()) << name.toStdString();
        EXPECT_EQ(skeleton->rows(), 10);
        EXPECT_EQ(skeleton->columns(), 6);
    }
    EXPECT_TRUE(child(screen, "fleetTopologyState")->isHidden());
    // 1199 is the widest window that still gets the icon; the resize to 1200 below crosses the
    // limit by a single pixel.
    show(screen, false, Language::english, QSize(1199, 720));
    // The list arrives asynchronously, so the label is looked up and read again at each poll, and
    // a poll that finds no label counts as not yet.
    ASSERT_TRUE(eventually([&] {
        auto* state = screen->findChild<QLabel*>(u"fleetTopologyState"_qs);
        return state && state->isVisible() && state->text().contains(u"No trucks yet"_qs);
    }));
    EXPECT_FALSE(child(screen, "assignmentEmptyTitle")->isVisible());
    EXPECT_TRUE(child(screen, "fleetTopologyStateSkeleton")->isHidden()) << "gone once the list is known";
    auto* add = child<QPushButton>(screen, "fleetAddVehicle");
    EXPECT_EQ(add->text(), u"+"_qs);
    EXPECT_EQ(add->toolTip(), u"Add Vehicle"_qs);
    window->resize(1200, 720);
    ASSERT_TRUE(eventually([&] { return add->text() == u"+ Add Vehicle"_qs; }));
    // With the words back on the button the tooltip has to be emptied, or it would repeat the
    // label.
    EXPECT_TRUE(add->toolTip().isEmpty());

    runTask(trucks().createTruck(vehicle(u"CB 1200 AB"_qs)));
    // The truck is created through the repository, past the screen; invalidating the stream
    // provider makes the list be read again.
    account().invalidate(fleetTrucksStreamProvider);
    // isVisible is also false when a parent is hidden, so this holds whether the label itself or
    // the view around it was put away.
    ASSERT_TRUE(eventually([&] { return child(screen, "fleetTopologyState")->isHidden() || !child(screen, "fleetTopologyState")->isVisible(); }));
}

// One line is driven through all its states in turn, so each case also checks that nothing of the
// case before it stays behind.
TEST_F(FleetScreensTest, TheStatusLineSaysWhatItsSourceIsDoing)
{
    int retries = 0;
    auto* line = show(new DataSourceStatusLine(u"status"_qs, [&] { ++retries; }));
    const TextPair label{"Availability", "Готовност"};
    struct Case {
        bool loading, failed, previous;
        const char* text; // empty: hidden
        bool button;
    };
    // Previous data alone is no reason to speak, as the first row shows: it only adds a suffix to
    // loading or failure. The retry button belongs to failure, with or without previous data.
    const Case cases[] = {
        {false, false, true, "", false},
        {true, false, true, "Availability · Loading · Showing previous data", false},
        {true, false, false, "Availability · Loading", false},
        {false, true, false, "Availability · Unavailable", true},
        {false, true, true, "Availability · Unavailable · Showing previous data", true},
    };
    for (const Case& c : cases) {
        line->setState(label, c.loading, c.failed, c.previous);
        // An empty text has the terminating zero as its first character, so the line is expected
        // to be hidden exactly for the case with no text.
        EXPECT_EQ(line->isVisible(), *c.text != 0) << c.text;
        if (*c.text) {
            EXPECT_EQ(line->text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(child<QAbstractButton>(line, "statusRetry")->isVisible(), c.button) << c.text;
    }
    // The last case left the line in its failed state, which is what makes the button visible and
    // clickable here; a case added after it must also end in failure.
    QTest::mouseClick(child<QAbstractButton>(line, "statusRetry"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);

    auto* bulgarian = show(new DataSourceStatusLine(u"status"_qs, {}), false, Language::bulgarian);
    bulgarian->setState(label, true, false, true);
    EXPECT_EQ(bulgarian->text(), u"Готовност · Зареждане · Показват се предишни данни"_qs);
}

TEST_F(FleetScreensTest, SectionTabsReportEveryTapAndMarkTheSelectedOne)
{
    // Declared before the bar because the callback appends to it by reference.
    QList<QVariant> taps;
    auto* bar = show(new FleetSectionTabBar(u"tabs"_qs, [&](const QVariant& value) { taps.append(value); }));
    // The last value of an item is what its tap reports. Here the values equal the positions,
    // which are also the digits in the button names.
    bar->setItems({{materialIcon::dashboard, u"Overview"_qs, 0}, {materialIcon::localShipping, u"Vehicles"_qs, 1}});
    bar->setSelected(1);
    EXPECT_FALSE(child<QToolButton>(bar, "tabs0")->isChecked());
    EXPECT_TRUE(child<QToolButton>(bar, "tabs1")->isChecked());
    // Tab 1 is already selected when it is tapped, so an implementation that reports only changes
    // would leave just 0 in the list.
    QTest::mouseClick(child<QToolButton>(bar, "tabs1"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(bar, "tabs0"), Qt::LeftButton);
    EXPECT_EQ(taps, (QList<QVariant>{1, 0})) << "the selected tab reports its tap too";
    EXPECT_TRUE(child<QToolButton>(bar, "tabs1")->isChecked()) << "the selection follows the owner, not the tap";
}

TEST_F(FleetScreensTest, TheSurfaceLookFollowsTheTheme)
{
    auto* light = show(new FleetManagementScreen(context()));
    // This copy keeps the first light sheet, so the dark window at the end can be compared with it
    // after the themes have switched.
    const QString lightSheet = light->styleSheet();
    EXPECT_TRUE(lightSheet.contains(u"border-radius: 12px"_qs));
    EXPECT_EQ(lightSheet, FleetSurfaceTheme::styleSheetFor(light));
    // A screen already shown follows a switch of theme: told only of the palette change, it kept
    // the light page and cards in the dark window.
    for (bool switched : {true, false}) {
        const AppTheme theme = switched ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
        // Change events still queued are delivered here, before the sheet is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(light->styleSheet(), FleetSurfaceTheme::styleSheetFor(light)) << (switched ? "dark" : "light");
        // The dark palette's neutral100 serves as the marker: it must appear in the sheet after
        // the switch to dark and be gone after the switch back.
        EXPECT_EQ(light->styleSheet().contains(cssColor(AppPalette::dark().neutral100)), switched);
    }
    auto* dark = show(new FleetManagementScreen(context()), true);
    EXPECT_NE(dark->styleSheet(), lightSheet);
    EXPECT_TRUE(dark->styleSheet().contains(cssColor(AppPalette::dark().neutral100)));
}

TEST_F(FleetScreensTest, TheAvailabilitySummaryKeepsItsLastSnapshotWhileItReloads)
{
    runTask(trucks().createTruck(vehicle(u"CB 6100 KX"_qs)));
    auto* summary = show(new FleetAvailabilitySummary(&account(), &router));
    // The label is looked up at each call because a rebuild replaces the summary's widgets, and a
    // kept pointer could dangle. Without a label the text is empty, which matches no expected
    // count.
    const auto counts = [&] {
        auto* label = summary->findChild<QLabel*>(u"fleetAvailabilityCounts"_qs);
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(eventually([&] { return counts().startsWith(u"Available: 0"_qs); }));
    EXPECT_FALSE(child(summary, "fleetAvailabilityStatus")->isVisible());
    // Invalidating rebuilds at once with the source loading; the lines replaced since then wait
    // for their deletion, so every state the summary went through is still readable.
    account().invalidate(fleetOperationsSnapshotProvider);
    // Nothing may run the event loop between the invalidation and this walk, or the replaced lines
    // would be deleted and the loading state could no longer be read.
    QStringList said;
    for (DataSourceStatusLine* line : summary->findChildren<DataSourceStatusLine*>(u"fleetAvailabilityStatus"_qs))
        said.append(line->text());
    EXPECT_TRUE(said.contains(u"Availability · Loading · Showing previous data"_qs)) << said.join(u" | ").toStdString();
    EXPECT_TRUE(counts().startsWith(u"Available: 0"_qs)) << "the counts stay";
    // Once the new snapshot has arrived the line must fall silent again; that takes a round trip,
    // so it is polled.
    ASSERT_TRUE(eventually([&] {
        auto* line = summary->findChild<DataSourceStatusLine*>(u"fleetAvailabilityStatus"_qs);
        return line && !line->isVisible();
    }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
