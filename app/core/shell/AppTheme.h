#pragma once

#include "core/shell/AppPalette.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

enum class ThemeBrightness { light, dark };

// The tonal colour roles of a theme, generated from one seed colour.
struct ColorScheme {
    ThemeBrightness brightness = ThemeBrightness::light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, inverseSurface, onInverseSurface, inversePrimary;

    // A tonal-spot scheme from `seed`: tones of the seed's hue at fixed chroma per role, as the
    // third-generation design system lays them out, computed in CIE L*C*h (tone = L*).
    static ColorScheme fromSeed(const QColor& seed, ThemeBrightness brightness);

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

enum class TextStyleRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// Size in logical pixels, weight (100-900), letter spacing in pixels and line height as a factor
// of the size; unset values are the defaults of the design system.
struct TextStyleSpec {
    int size = 0;
    int weight = 0;
    std::optional<double> letterSpacing;
    std::optional<double> height;
};

// One of the two themes. Both are built the same way; only the scheme, the palette and a few
// component colours differ.
struct AppTheme {
    ThemeBrightness brightness = ThemeBrightness::light;
    ColorScheme scheme;
    AppPalette palette;
    QColor inputFill;
    QColor inputBorder;

    static const QColor& seedColor();
    static const QStringList& fontFamilies();
    static TextStyleSpec textStyle(TextStyleRole role);

    bool isDark() const { return brightness == ThemeBrightness::dark; }
    QFont font(TextStyleRole role) const;
    QPalette qpalette() const;
    // The palette of check boxes and radio buttons: qpalette(), with the window colour their
    // style draws the unchecked box's edge and the ring from.
    QPalette indicatorPalette() const;
    // The one style sheet of the theme: buttons (by their "variant" property: filled, outlined,
    // text; raised without one), icon buttons, segmented buttons, inputs, cards, dialogs, chips,
    // floating messages and app bars.
    QString styleSheet() const;
};

AppTheme buildLightTheme();
AppTheme buildDarkTheme();

// The colour at `alpha` opacity (0 transparent, 1 opaque).
QColor withAlpha(QColor color, double alpha);

} // namespace quorvane
