/*
 * Drives the navigation widgets through real clicks, key presses and resizes, and checks what the
 * router, the shared state and the widgets then report. Clicks go to the router or the state, and
 * the bar, the side panel and the shell follow these, so several tests change one side and read
 * the other. Layouts and animations finish only as events run, hence the waits with eventually
 * before sizes and visibility are judged. The last tests cover focus drawing, the version tag and
 * the startup screen.
 */
#include "core/ui/NavigationWidgets.h"
#include "core/ui/SideNavigation.h"

#include "UiTestSupport.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/StartupStatusScreen.h"
#include "core/ui/ThemeAccess.h"
#include "testing/AppComposition.h"
#include "testing/RouterAuthStub.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
// Members are built in this order and destroyed in reverse, so auth exists before the router that
// is constructed from it and outlives it. The tests declare the fixture before the window for the
// same reason: the widgets hold on to neither router nor state after these are gone.
struct NavigationFixture {
    RouterAuthStub auth{QStringLiteral("u1")};
    AppRouter router{quorvane::testing::appRouteTable(), auth};
    quorvane::testing::AppNavigationState state;
};
} // namespace

TEST(NavigationShell, BottomBarBelow600SideNavigationFrom600)
{
    NavigationFixture f;
    // 599 px is the last compact width; one pixel more, below, must swap the bar for the side
    // navigation.
    auto window = makeWindow(QSize(599, 700));
    auto* layout = new QVBoxLayout(window.get());
    // With the default margins the shell would be narrower than the window, and the waits for an
    // exact shell width would never succeed.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shell = new NavigationShell(f.router, f.state, new QWidget);
    layout->addWidget(shell);
    window->show();
    ASSERT_TRUE(eventually([&] { return shell->width() == 599; }));
    EXPECT_TRUE(shell->isCompact());
    EXPECT_TRUE(child(shell, "mainNavigationBar")->isVisible());
    EXPECT_FALSE(child(shell, "sideNavigation")->isVisible());
    window->resize(600, 700);
    ASSERT_TRUE(eventually([&] { return !shell->isCompact(); }));
    EXPECT_FALSE(child(shell, "mainNavigationBar")->isVisible());
    EXPECT_TRUE(child(shell, "sideNavigation")->isVisible());
}

// Narrower than the rail breakpoint the side navigation is its 80 px rail whatever the shared
// state says; its toggle opens it in that frame alone, and a wide frame again follows the state.
TEST(NavigationShell, ANarrowFrameShowsTheRailWhichItsToggleOpensThereAlone)
{
    NavigationFixture f;
    // The state has to start expanded, or the rail seen later could come from the state and not
    // from the narrow frame.
    ASSERT_TRUE(f.state.sidebarExpanded());
    auto window = makeWindow(QSize(1024, 700));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shell = new NavigationShell(f.router, f.state, new QWidget);
    layout->addWidget(shell);
    window->show();
    auto* side = child<SideNavigation>(shell, "sideNavigation");
    ASSERT_TRUE(eventually([&] { return side->width() == navigationMetrics::sideExpandedWidth; }));
    const struct {
        int width;
        int panel;
    } widths[] = {{navigationMetrics::railBreakpoint, navigationMetrics::sideExpandedWidth},
        {navigationMetrics::railBreakpoint - 1, navigationMetrics::sideCollapsedWidth},
        {700, navigationMetrics::sideCollapsedWidth}, {600, navigationMetrics::sideCollapsedWidth},
        {1400, navigationMetrics::sideExpandedWidth}};
    // The widths step down across the breakpoint and end at 1400, which shows that the panel opens
    // again by itself, with no toggle pressed on the way.
    for (const auto& w : widths) {
        window->resize(w.width, 700);
        // The shell's width is part of the wait because 700 and 600 share one panel width: the
        // panel alone would already match before the resize had been laid out.
        EXPECT_TRUE(eventually([&] { return shell->width() == w.width && side->width() == w.panel; }))
            << w.width << " px: the panel is " << side->width();
        EXPECT_TRUE(f.state.sidebarExpanded()) << "the shared state stays as the user left it";
    }
    window->resize(700, 700);
    ASSERT_TRUE(eventually([&] { return side->isNarrow() && side->width() == navigationMetrics::sideCollapsedWidth; }));
    EXPECT_FALSE(side->showsExpandedHeader());
    ensureFonts();
    saveThemedPictures(window.get(), QStringLiteral("navigation-rail-700px"));
    // The header's toggles keep the columns their code gives them under the app's style sheet,
    // whose tool buttons are wider.
    EXPECT_EQ(child<QToolButton>(side, "sideNavToggleCompact")->size(), QSize(36, 56));
    // The rail and the open panel have separate toggle buttons, so opening is done with the
    // compact one and closing with the other.
    click(child<QToolButton>(side, "sideNavToggleCompact"));
    EXPECT_TRUE(eventually([&] { return side->width() == navigationMetrics::sideExpandedWidth && side->showsExpandedHeader(); }));
    EXPECT_EQ(child<QToolButton>(side, "sideNavToggle")->size(), QSize(40, 56));
    EXPECT_TRUE(f.state.sidebarExpanded());
    click(child<QToolButton>(side, "sideNavToggle"));
    EXPECT_TRUE(eventually([&] { return side->width() == navigationMetrics::sideCollapsedWidth; }));
    EXPECT_TRUE(f.state.sidebarExpanded()) << "opened and closed in the narrow frame alone";
    window->resize(1024, 700);
    EXPECT_TRUE(eventually([&] { return side->width() == navigationMetrics::sideExpandedWidth; }));
    // Wide, the toggle is the shared state's again.
    click(child<QToolButton>(side, "sideNavToggle"));
    // The same button that left the shared state alone at 700 px must now change it, so the state
    // is checked together with the width.
    EXPECT_TRUE(eventually([&] { return !f.state.sidebarExpanded() && side->width() == navigationMetrics::sideCollapsedWidth; }));
}

TEST(MainNavigationBar, TabsNavigateAndFollowTheLocation)
{
    NavigationFixture f;
    auto window = makeWindow(QSize(500, 700));
    auto* bar = new MainNavigationBar(f.router, f.state, window.get());
    bar->setGeometry(0, 600, 500, 64);
    window->show();
    click(child<QPushButton>(bar, "navTabFinance"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/finance"));
    EXPECT_EQ(bar->selectedTab(), QStringLiteral("navTabFinance"));
    // This move does not come from the bar, so the selected tab can only be right if the bar
    // listens to the router. The path has no tab of its own name and belongs to Transport.
    f.router.go(QStringLiteral("/traffic-bans"));
    EXPECT_EQ(bar->selectedTab(), QStringLiteral("navTabTransport"));
    // The tab leads to the GPS dashboard, not to a bare "/gps".
    click(child<QPushButton>(bar, "navTabGps"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/gps/dashboard"));

    // More opens the menu; an entry closes it and navigates.
    click(child<QPushButton>(bar, "navTabMore"));
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("moreMenuSheet"));
    ASSERT_NE(sheet, nullptr);
    // No visibility rule has been opened yet, so the entry is not built at all, rather than built
    // and hidden.
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("moreMenuAdvances")), nullptr);
    click(child<QPushButton>(sheet, "moreMenuTacho"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/tacho"));
    // The closing sheet has to be gone before the menu is opened again; otherwise the search by
    // name could return the old sheet, which was built without the advances entry.
    ASSERT_TRUE(eventually([&] { return !window->findChild<AppBottomSheet*>(QStringLiteral("moreMenuSheet")); }));

    // Opens each rule the entries depend on, so the test need not know which one guards the
    // advances.
    for (const Provider<bool>* rule : f.state.entries().visibilityRules())
        f.state.setRuleOpen(rule, true);
    click(child<QPushButton>(bar, "navTabMore"));
    sheet = window->findChild<AppBottomSheet*>(QStringLiteral("moreMenuSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<QPushButton*>(QStringLiteral("moreMenuAdvances")), nullptr);

    // Profile opens above the current screen: going back returns to it.
    click(child<QPushButton>(sheet, "moreMenuProfile"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/settings/personal"));
    // pop succeeds only if the profile was put on top of "/tacho"; had it replaced that location,
    // there would be nothing to return to.
    ASSERT_TRUE(f.router.pop());
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/tacho"));
}

// A first and last name fit the expanded header whole (they wrap onto a second line); a name too
// long for two lines ends in an ellipsis, never cut off mid-letter.
TEST(SideNavigation, TheProfileNameShowsWholeInTheExpandedHeader)
{
    ensureFonts();
    // The names cover a long pair of words, a shorter pair and a single short word. Each gets a
    // new fixture and window, so no layout carries over from the name before.
    for (const char* name : {"Мария Константинова", "Мария Георгиев", "Ана"}) {
        SCOPED_TRACE(name);
        NavigationFixture f;
        f.state.setAccount(true, QString::fromUtf8(name));
        auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
        applyTheme(buildLightTheme(), window.get());
        auto* side = new SideNavigation(f.router, f.state, window.get());
        side->setGeometry(0, 0, 250, 760);
        window->show();
        ASSERT_TRUE(eventually([&] { return side->showsExpandedHeader(); }));
        auto* label = child<QLabel>(side, "sideNavProfileName");
        // Lets pending layout work run, so that the label is measured at its final size.
        QCoreApplication::processEvents();
        const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        // Measures the room the text needs at the label's real width; 1000 is merely ample height.
        // Without the wrap flag a name on two lines would be measured as one long line and fail
        // the width check. A single word wider than the label still gives a wider rectangle and is
        // caught.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), flags, label->text());
        // A shortened name would fit and pass the two size checks, so the text itself must be the
        // whole name.
        EXPECT_EQ(label->text(), QString::fromUtf8(name));
        EXPECT_LE(needed.width(), label->width()) << "cut at the side";
        EXPECT_LE(needed.height(), label->height()) << "cut at the foot";
        if (std::string(name) == "Мария Константинова")
            saveThemedPictures(window.get(), QStringLiteral("side-navigation-long-profile-name"));
    }
}

// The profile button's focus ring, made with the light theme, takes the primary colour of the
// theme switched to, like the items below it.
TEST(SideNavigation, TheProfileFocusRingFollowsASwitchOfTheme)
{
    NavigationFixture f;
    f.state.setAccount(true, QStringLiteral("Ana"));
    auto window = makeWindow(QSize(1024, 768));
    auto* side = new SideNavigation(f.router, f.state, window.get());
    side->setGeometry(0, 0, 250, 760);
    window->show();
    auto* profile = child<QPushButton>(side, "sideNavProfile");
    // Dark comes first because the button was made under light; going back to light then shows
    // that the dark colour does not stick.
    for (const AppTheme& theme : {buildDarkTheme(), buildLightTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
        // The dashboard item serves as the yardstick: if it fails as well, the switch did not
        // reach the panel, and the fault is not the profile button's own.
        EXPECT_TRUE(child<QPushButton>(side, "sideNavDashboard")->styleSheet().contains(cssColor(theme.scheme.primary)));
        EXPECT_TRUE(profile->styleSheet().contains(cssColor(theme.scheme.primary))) << profile->styleSheet().toStdString();
    }
}

TEST(SideNavigation, CollapsesTo80KeepingIconsAndTheVersion)
{
    NavigationFixture f;
    f.state.setAccount(true, QStringLiteral("Ana"));
    f.state.setVersionLabel(QStringLiteral("v1.0.0+7"));
    auto window = makeWindow();
    auto* side = new SideNavigation(f.router, f.state, window.get());
    // No layout manages the panel here, so it gets its expanded size by hand.
    side->setGeometry(0, 0, 250, 760);
    window->show();
    EXPECT_EQ(side->panelWidth(), 250);
    EXPECT_TRUE(side->showsExpandedHeader());
    EXPECT_EQ(child<QLabel>(side, "sideNavProfileName")->text(), QStringLiteral("Ana"));
    // isHidden tells that the item itself was hidden, whereas isVisible would also be false under
    // a hidden parent. No rule is open in this fixture.
    EXPECT_TRUE(child(side, "sideNavAdvances")->isHidden());
    // The header opens the profile above the current screen.
    click(child<QPushButton>(side, "sideNavProfile"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/settings/personal"));
    EXPECT_TRUE(f.router.canPop());

    click(child<QToolButton>(side, "sideNavToggle"));
    EXPECT_FALSE(f.state.sidebarExpanded());
    // The panel's width and the labels' fade must both have ended; the label is hidden only when
    // its opacity reaches zero.
    ASSERT_TRUE(eventually([&] { return side->panelWidth() == 80 && side->labelOpacity() == 0; }));
    EXPECT_FALSE(side->showsExpandedHeader());
    EXPECT_TRUE(child(side, "sideNavDashboardLabel")->isHidden());
    EXPECT_FALSE(child(side, "versionTagProduct")->isVisible());
    EXPECT_EQ(child<QLabel>(side, "versionTagLabel")->text(), QStringLiteral("v1.0.0+7"));

    // Expands the panel again, so that from here on only its width can hold the full header back.
    click(child<QToolButton>(side, "sideNavToggleCompact"));
    // While the width grows, the profile row waits for 160 px.
    side->setPanelWidth(150);
    EXPECT_FALSE(side->showsExpandedHeader());
    // The limit is inclusive: 150 still shows the compact header, 160 is already enough.
    side->setPanelWidth(160);
    EXPECT_TRUE(side->showsExpandedHeader());

    click(child<QPushButton>(side, "sideNavTrafficBans"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/traffic-bans"));
}

// Keyboard use: Enter presses the focused item; collapsed, each item names itself in a tooltip and
// its icon stands in the middle of the panel.
TEST(SideNavigation, KeyboardAndTheCollapsedPanel)
{
    NavigationFixture f;
    f.state.setAccount(true, QStringLiteral("Ana"));
    auto window = makeWindow();
    auto* side = new SideNavigation(f.router, f.state, window.get());
    side->setGeometry(0, 0, 250, 760);
    window->show();
    // A widget gets the keyboard focus only in an active window.
    window->activateWindow();
    auto* finance = child<QPushButton>(side, "sideNavFinance");
    finance->setFocus(Qt::TabFocusReason);
    // Outside a dialog a plain push button answers Space but not Return, so the navigation item
    // has to provide for this key itself.
    QTest::keyClick(finance, Qt::Key_Return);
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/finance"));
    EXPECT_TRUE(finance->toolTip().isEmpty()); // expanded, the label says it

    // Toggled on the state and not by a click, which shows that the panel follows changes made
    // elsewhere.
    f.state.toggleSidebar();
    ASSERT_TRUE(eventually([&] { return side->panelWidth() == 80 && side->labelOpacity() == 0; }));
    // Comparing with the hidden label's text keeps the check independent of the language.
    EXPECT_EQ(finance->toolTip(), child<QLabel>(side, "sideNavFinanceLabel")->text());
    QWidget* icon = finance->findChild<MaterialIconLabel*>();
    ASSERT_NE(icon, nullptr);
    // The icon moves to its new place only when the item's layout runs after the last width
    // change.
    QCoreApplication::processEvents();
    // One pixel of slack is for rounding: a 24 px icon centred in 80 px would cover 28 to 51,
    // whose QRect centre is 39 and not 40.
    EXPECT_NEAR(icon->geometry().center().x(), finance->width() / 2, 1);
}

// A focused control looks different from the same control without the focus, in both themes.
TEST(Theme, FocusedControlsShowTheFocus)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        auto window = std::make_unique<QWidget>();
        applyTheme(dark ? buildDarkTheme() : buildLightTheme(), window.get());
        auto* layout = new QVBoxLayout(window.get());
        auto* plain = new QPushButton(QStringLiteral("Plain"));
        auto* filled = new QPushButton(QStringLiteral("Filled"));
        filled->setProperty("variant", "filled");
        auto* text = new QPushButton(QStringLiteral("Text"));
        text->setProperty("variant", "text");
        auto* tool = new QToolButton;
        tool->setText(QStringLiteral("T"));
        // The line edit only takes the focus away from the others, so it is left out of the
        // comparison below.
        auto* other = new QLineEdit;
        for (QWidget* w : std::initializer_list<QWidget*>{plain, filled, text, tool, other})
            layout->addWidget(w);
        window->show();
        window->activateWindow();
        // In an inactive window the focus would not be drawn, and both pictures would be equal for
        // the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        for (QWidget* w : std::initializer_list<QWidget*>{plain, filled, text, tool}) {
            // Moves the focus off the control before the first picture; one that already had it
            // would look the same in both.
            other->setFocus();
            QCoreApplication::processEvents();
            const QImage before = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(w->hasFocus());
            // One differing pixel is enough to pass, so this proves that the focus changes the
            // drawing, not how clearly it can be seen.
            EXPECT_NE(w->grab().toImage(), before) << w->metaObject()->className() << " " << w->property("variant").toString().toStdString();
        }
    }
}

TEST(SideNavigation, LabelsFadeLinearlyOver200MsAsTheWidthChanges)
{
    NavigationFixture f;
    f.state.setAccount(true, QStringLiteral("Ana"));
    auto window = makeWindow();
    auto* side = new SideNavigation(f.router, f.state, window.get());
    side->setGeometry(0, 0, 250, 760);
    window->show();
    auto* label = child<QLabel>(side, "sideNavDashboardLabel");
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(side->labelOpacity(), 1.0);
    EXPECT_FALSE(effect->isEnabled()); // a label at rest draws without the effect's pass

    auto* fade = child<QVariantAnimation>(side, "sideNavLabelFade");
    click(child<QToolButton>(side, "sideNavToggle"));
    // The fade must start with the click itself, as the steps below pause it and move its clock.
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::Linear);
    // Paused, the fade stands at the times set by hand, so the values do not depend on how fast
    // the machine runs.
    fade->pause();
    const struct {
        int ms;
        // Opacity falls evenly as 1 - ms / 200, so 50 ms gives 0.75. The rows stop at 150 because
        // reaching 200 would end the animation, which the test leaves to resume.
        double opacity;
    } collapsing[] = {{0, 1.0}, {50, 0.75}, {100, 0.5}, {150, 0.25}};
    for (const auto& c : collapsing) {
        fade->setCurrentTime(c.ms);
        EXPECT_DOUBLE_EQ(side->labelOpacity(), c.opacity) << c.ms;
        EXPECT_DOUBLE_EQ(effect->opacity(), c.opacity) << c.ms;
        // The label has to stay visible while it fades; hiding it at the start would make the fade
        // pointless.
        EXPECT_TRUE(label->isVisible()) << c.ms;
    }
    EXPECT_TRUE(effect->isEnabled());
    fade->resume();
    ASSERT_TRUE(eventually([&] { return fade->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(side->labelOpacity(), 0.0);
    EXPECT_TRUE(label->isHidden());

    // Expanding fades them in from nothing; turning back halfway fades out from where they are.
    f.state.toggleSidebar();
    fade->pause();
    // Halfway through 200 ms, rising from 0 to 1, gives 0.5.
    fade->setCurrentTime(100);
    EXPECT_DOUBLE_EQ(side->labelOpacity(), 0.5);
    EXPECT_TRUE(label->isVisible());
    f.state.toggleSidebar();
    // The new fade starts from the 0.5 on show, not from 1.0, so the labels do not flash to full
    // strength when the direction changes.
    EXPECT_DOUBLE_EQ(fade->startValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(fade->endValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(side->labelOpacity(), 0.5);
}

TEST(VersionTag, LoadingAndUnavailableTexts)
{
    // Until a version label is set the tag shows the ellipsis. An empty label is a different case:
    // the version was looked up and is not available.
    NavigationState state;
    auto window = makeWindow(QSize(300, 200), Language::bulgarian);
    auto* tag = new VersionTag(state, true, window.get());
    EXPECT_EQ(tag->labelText(), QStringLiteral("…"));
    state.setVersionLabel(QString());
    EXPECT_EQ(tag->labelText(), QStringLiteral("Версията не е достъпна"));
    // The tooltip puts the product name on a line above the same text the tag shows.
    EXPECT_EQ(tag->toolTip(), QStringLiteral("Quorvane\nВерсията не е достъпна"));
}

TEST(StartupStatusScreen, ConnectingThenFailedWithTryAgain)
{
    auto window = makeWindow(QSize(800, 600), Language::bulgarian);
    auto* screen = new StartupStatusScreen(window.get());
    window->show();
    EXPECT_EQ(child<QLabel>(screen, "startupStatusTitle")->text(), QStringLiteral("Свързване с Quorvane"));
    // There is nothing to try again while the first attempt still runs, so the button appears only
    // in the failed state.
    EXPECT_FALSE(child(screen, "startupTryAgain")->isVisible());
    screen->setState(StartupStatusScreen::State::failed);
    EXPECT_EQ(child<QLabel>(screen, "startupStatusTitle")->text(),
              QStringLiteral("Не може да се осъществи връзка с Quorvane"));
    QSignalSpy spy(screen, &StartupStatusScreen::tryAgainRequested);
    click(child<QPushButton>(screen, "startupTryAgain"));
    EXPECT_EQ(spy.count(), 1);
    screen->setRetrying(true);
    // While a retry runs, another click must not send the signal, so the count stays at 1.
    click(child<QPushButton>(screen, "startupTryAgain"));
    EXPECT_EQ(spy.count(), 1);
    // Retrying, its icon fades with its label in either theme, also after a switch of theme.
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Lets the switch of theme or language reach the button before its colours are read.
        QCoreApplication::processEvents();
        EXPECT_LE(disabledIconOffOnSurface(child<QPushButton>(screen, "startupTryAgain")), 9) << qPrintable(suffix);
    });
}
