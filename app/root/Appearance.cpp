#include "root/Appearance.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/ThemeTransition.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>
#include <QWidget>

namespace quorvane {

namespace {
// The platform's own palette, taken before the application's theme first replaces it: afterwards
// QGuiApplication::palette() reports our theme, not the system's preference.
const QPalette& platformPalette()
{
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}
} // namespace

bool systemPrefersDark()
{
    return platformPalette().color(QPalette::Window).lightness() < 128;
}

void applyAppearance(QWidget* scope, ThemeBrightness brightness, Language language)
{
    const QVariant current = scope->property("quorvaneDarkTheme");
    const bool dark = brightness == ThemeBrightness::dark;
    if (!current.isValid() || current.toBool() != dark) {
        static const AppTheme light = buildLightTheme();
        static const AppTheme darkTheme = buildDarkTheme();
        const AppTheme& theme = dark ? darkTheme : light;
        platformPalette();
        const bool switching = current.isValid();
        const auto change = [&theme, scope, switching] {
            // Dialogs and menus are windows of their own: they take the application's palette and
            // typeface. So do the pages, which are made before they join the window: what they
            // measure while they are made is measured in the typeface they are shown in, not first
            // in the system's.
            applyApplicationTheme(theme);
            applyTheme(theme, scope);
            // Many widgets read their colours when they are made and again when they are told of
            // a change of language, as a page joining the window is told. A switch would reach
            // the pages on screen only as a palette change: they are told the same way.
            if (switching)
                refreshFromScope(scope);
        };
        // The first theme is simply there; a switch fades from the old look to the new one.
        if (current.isValid())
            ThemeTransition::run(scope, change);
        else
            change();
    }
    AppStrings::setScope(scope, language);
}

} // namespace quorvane
