// The scopes that widgets read their language and theme from, and the desktop runtime's host side
// on a real window.
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/QtDesktopRuntimeHost.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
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

namespace {
class LanguageProbe : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};
} // namespace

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
