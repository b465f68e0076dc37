// The scopes that widgets read their language and theme from, and the desktop runtime's host side
// on a real window.
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/QtDesktopRuntimeHost.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(AppPalette, LookupFallsBackToLightAndFollowsTheThemeScope)
{
    QWidget outside;
    EXPECT_EQ(AppPalette::of(&outside), AppPalette::light());
    QWidget root;
    auto* child = new QWidget(&root);
    applyTheme(buildDarkTheme(), &root);
    EXPECT_EQ(AppPalette::of(child), AppPalette::dark());
    EXPECT_TRUE(themeOf(child).isDark());
    applyTheme(buildLightTheme(), &root);
    EXPECT_EQ(AppPalette::of(child), AppPalette::light());
}

TEST(AppPalette, EverySwitchOfThemeGivesTheScopeItsPalette)
{
    // Replacing a style sheet restores the palette the widget had under the old one: a scope
    // switched light, dark, light, dark must still end with the dark window colour.
    QWidget root;
    root.setAutoFillBackground(true);
    root.show();
    for (bool dark : {false, true, false, true}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyTheme(theme, &root);
        root.ensurePolished();
        EXPECT_EQ(root.palette().color(QPalette::Window), theme.qpalette().color(QPalette::Window)) << dark;
    }
}

using quorvane::testing::LanguageProbe;

TEST(AppStrings, ScopeReachesEveryWidgetBelowIt)
{
    QWidget outside;
    LanguageProbe root;
    auto* middle = new QWidget(&root);
    auto* leaf = new LanguageProbe(middle);

    EXPECT_TRUE(AppStrings::of(&outside).isEnglish());
    AppStrings::setScope(&root, Language::bulgarian);
    EXPECT_FALSE(AppStrings::of(leaf).isEnglish());
    EXPECT_EQ(leaf->changes, 1);
    EXPECT_EQ(root.changes, 1);

    // Setting the same language again rebuilds nothing; switching does.
    AppStrings::setScope(&root, Language::bulgarian);
    EXPECT_EQ(leaf->changes, 1);
    AppStrings::setScope(&root, Language::english);
    EXPECT_TRUE(AppStrings::of(leaf).isEnglish());
    EXPECT_EQ(leaf->changes, 2);
}

namespace {
// Rebuilds its content on a language change, as the filter chips and list panels do: the old
// widgets are deleted at once and new ones made.
class RebuildingPanel : public QWidget {
public:
    explicit RebuildingPanel(QWidget* parent) : QWidget(parent) { rebuild(); }
    int rebuilds = 0;
    QList<LanguageProbe*> probes;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++rebuilds;
            rebuild();
        }
        QWidget::changeEvent(event);
    }

private:
    void rebuild()
    {
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        auto* row = new QWidget(this);
        probes = {new LanguageProbe(row), new LanguageProbe(row)};
    }
};
} // namespace

// A page moved into the window re-reads its texts once: every live widget gets one change, and a
// widget that rebuilds what lies under it is not followed by the widgets it deleted.
TEST(ThemeAccess, RefreshReachesEveryLiveWidgetOnce)
{
    LanguageProbe page;
    auto* before = new LanguageProbe(&page);
    auto* panel = new RebuildingPanel(&page);
    auto* after = new LanguageProbe(&page);
    auto* nested = new LanguageProbe(after);

    refreshFromScope(&page);
    EXPECT_EQ(page.changes, 1);
    EXPECT_EQ(before->changes, 1);
    EXPECT_EQ(panel->rebuilds, 1);
    EXPECT_EQ(after->changes, 1);
    EXPECT_EQ(nested->changes, 1);
    // Made in the new language by the rebuild; their parent's walk may tell them once more.
    for (const LanguageProbe* probe : panel->probes)
        EXPECT_LE(probe->changes, 1);

    refreshFromScope(&page);
    EXPECT_EQ(panel->rebuilds, 2);
    EXPECT_EQ(nested->changes, 2);
}

namespace {
constexpr TextPair kPlantedText{"Valid", "Валиден"};

// Sets its text and colour once, as it is made, from the scope it finds then.
class ReadsOnce : public QLabel {
public:
    explicit ReadsOnce(QWidget* parent = nullptr) : QLabel(parent)
    {
        setText(AppStrings::of(this)(kPlantedText));
        setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.primary)));
    }
};

// Sets its text as it is made and again on each language change.
class ReadsOnChange : public ReadsOnce {
public:
    using ReadsOnce::ReadsOnce;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            setText(AppStrings::of(this)(kPlantedText));
        QLabel::changeEvent(event);
    }
};
} // namespace

// The recorder lists a widget that read its language or theme from no scope and is shown so in a
// Bulgarian, dark window, and only such a one: not one made for the window (in its build, or with
// its parent), not one that reads again on the change it is sent when it joins, and not one that
// is never shown.
TEST(OutsideScopeReads, ListsAWidgetShownAfterItReadItsTextsFromNoScope)
{
    QWidget window;
    applyTheme(buildDarkTheme(), &window);
    AppStrings::setScope(&window, Language::bulgarian);
    auto* column = new QVBoxLayout(&window);
    quorvane::testing::OutsideScopeReads reads;

    auto* planted = new ReadsOnce;
    planted->setObjectName(QStringLiteral("planted"));
    ReadsOnce* built = nullptr;
    {
        const AppStrings::BuildingIn building(&window);
        built = new ReadsOnce;
    }
    auto* parented = new ReadsOnce(&window);
    auto* rereads = new ReadsOnChange;
    auto* neverShown = new ReadsOnce;
    for (QLabel* label : {static_cast<QLabel*>(planted), static_cast<QLabel*>(built), static_cast<QLabel*>(rereads)})
        column->addWidget(label);
    column->addWidget(parented);
    refreshFromScope(rereads);
    delete neverShown;
    window.show();

    EXPECT_EQ(planted->text(), QStringLiteral("Valid")) << "the fault the recorder is for";
    EXPECT_EQ(built->text(), QStringLiteral("Валиден"));
    EXPECT_EQ(parented->text(), QStringLiteral("Валиден"));
    EXPECT_EQ(rereads->text(), QStringLiteral("Валиден"));
    EXPECT_EQ(reads.shown(), QStringList{QStringLiteral("QLabel#planted < QWidget (shown in bg)")});

    // One shown already when it reads from no scope (a window of its own) is listed at once.
    reads.clear();
    QWidget own;
    own.show();
    (void)themeOf(&own);
    EXPECT_EQ(reads.shown(), QStringList{QStringLiteral("QWidget (shown in no scope)")});
}

TEST(QtDesktopRuntimeHost, BringsTheWindowBackAndSizesIt)
{
    QWidget window;
    QtDesktopRuntimeHost host(&window, nullptr);
    window.showMinimized();
    host.activateWindow();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(host.markRecoveryReady()); // nothing to take the links

    host.setWindowMinimumSize(1024, 768);
    host.setWindowMaximumSize(-1, -1);
    EXPECT_EQ(window.minimumSize(), QSize(1024, 768));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// Every screen test starts as the application does, whatever the test before it left: the
// application's typeface at its body size and the light theme's palettes. (Two tests, the first
// leaving the platform's look behind it.)
TEST(ScreenTestStart, AFirstTestLeavesThePlatformsLookBehind)
{
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 7));
    QApplication::setPalette(buildDarkTheme().qpalette());
    SUCCEED();
}

TEST(ScreenTestStart, TheNextStartsWithTheApplicationsFontAndTheme)
{
    const AppTheme light = buildLightTheme();
    const QFont body = light.font(TextStyleRole::bodyMedium);
    EXPECT_EQ(QApplication::font().family(), body.family());
    EXPECT_EQ(QApplication::font().pixelSize(), body.pixelSize());
    EXPECT_EQ(QApplication::font().pointSize(), body.pointSize());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), light.qpalette().color(QPalette::Window));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), light.qpalette().color(QPalette::ToolTipBase));
    // The application's own faces are in the font database, as the start-up loads them.
    EXPECT_TRUE(QFontDatabase::families().contains(body.family())) << body.family().toStdString();
}
