#include "core/shell/AppTheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

// CIE L*a*b* (D65) conversions for the tonal palettes.
double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInv(double f)
{
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double f3 = f * f * f;
    return f3 > e ? f3 : (116.0 * f - 16.0) / k;
}

struct Lch {
    double l, c, h; // h in radians
};

Lch toLch(const QColor& color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    const double l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
    return {l, std::hypot(a, bb), std::atan2(bb, a)};
}

// The colour of L*C*h, or none when it lies outside sRGB.
std::optional<QColor> fromLch(double l, double c, double h)
{
    const double a = c * std::cos(h), b = c * std::sin(h);
    const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
    const double x = labFInv(fx) * kWhiteX, y = labFInv(fy) * kWhiteY, z = labFInv(fz) * kWhiteZ;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    constexpr double slack = 1e-4;
    if (r < -slack || g < -slack || bl < -slack || r > 1 + slack || g > 1 + slack || bl > 1 + slack)
        return std::nullopt;
    auto channel = [](double v) { return std::clamp(int(std::lround(fromLinear(std::clamp(v, 0.0, 1.0)) * 255.0)), 0, 255); };
    return QColor(channel(r), channel(g), channel(bl));
}

// Tones of one hue at one chroma; the chroma shrinks where the tone cannot carry it in sRGB.
struct TonalPalette {
    double hue;
    double chroma;

    QColor tone(double t) const
    {
        if (t <= 0)
            return QColor(0, 0, 0);
        if (t >= 100)
            return QColor(255, 255, 255);
        double lo = 0, hi = chroma;
        if (auto exact = fromLch(t, chroma, hue))
            return *exact;
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2;
            (fromLch(t, mid, hue) ? lo : hi) = mid;
        }
        return *fromLch(t, lo, hue);
    }
};

QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

AppTheme buildTheme(ThemeBrightness brightness)
{
    AppTheme theme;
    theme.brightness = brightness;
    theme.scheme = ColorScheme::fromSeed(AppTheme::seedColor(), brightness);
    const bool dark = brightness == ThemeBrightness::dark;
    if (dark) {
        theme.scheme.surface = QColor(0x0A, 0x0A, 0x0A);
        theme.scheme.onSurface = QColor(0xE5, 0xE5, 0xE5);
    }
    theme.palette = dark ? AppPalette::dark() : AppPalette::light();
    theme.inputFill = dark ? QColor(0x12, 0x12, 0x12) : QColor(0xFF, 0xFF, 0xFF);
    theme.inputBorder = dark ? QColor(0x33, 0x33, 0x33) : QColor(0xE2, 0xE8, 0xF0);
    return theme;
}

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, ThemeBrightness brightness)
{
    const Lch lch = toLch(seed);
    const double hue = lch.h;
    const TonalPalette primary{hue, 36}, secondary{hue, 16}, tertiary{hue + std::numbers::pi / 3, 24},
        neutral{hue, 6}, neutralVariant{hue, 8};
    const bool dark = brightness == ThemeBrightness::dark;
    auto t = [dark](double lightTone, double darkTone) { return dark ? darkTone : lightTone; };

    ColorScheme s;
    s.brightness = brightness;
    s.primary = primary.tone(t(40, 80));
    s.onPrimary = primary.tone(t(100, 20));
    s.primaryContainer = primary.tone(t(90, 30));
    s.onPrimaryContainer = primary.tone(t(10, 90));
    s.secondary = secondary.tone(t(40, 80));
    s.onSecondary = secondary.tone(t(100, 20));
    s.secondaryContainer = secondary.tone(t(90, 30));
    s.onSecondaryContainer = secondary.tone(t(10, 90));
    s.tertiary = tertiary.tone(t(40, 80));
    s.onTertiary = tertiary.tone(t(100, 20));
    s.tertiaryContainer = tertiary.tone(t(90, 30));
    s.onTertiaryContainer = tertiary.tone(t(10, 90));
    // The error roles are the same for every seed.
    s.error = dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xBA, 0x1A, 0x1A);
    s.onError = dark ? QColor(0x69, 0x00, 0x05) : QColor(0xFF, 0xFF, 0xFF);
    s.errorContainer = dark ? QColor(0x93, 0x00, 0x0A) : QColor(0xFF, 0xDA, 0xD6);
    s.onErrorContainer = dark ? QColor(0xFF, 0xDA, 0xD6) : QColor(0x41, 0x00, 0x02);
    s.surface = neutral.tone(t(98, 6));
    s.onSurface = neutral.tone(t(10, 90));
    s.surfaceVariant = neutralVariant.tone(t(90, 30));
    s.onSurfaceVariant = neutralVariant.tone(t(30, 80));
    s.outline = neutralVariant.tone(t(50, 60));
    s.outlineVariant = neutralVariant.tone(t(80, 30));
    s.shadow = QColor(0, 0, 0);
    s.inverseSurface = neutral.tone(t(20, 90));
    s.onInverseSurface = neutral.tone(t(95, 20));
    s.inversePrimary = primary.tone(t(80, 40));
    return s;
}

const QColor& AppTheme::seedColor()
{
    static const QColor seed(0x47, 0x55, 0x69);
    return seed;
}

const QStringList& AppTheme::fontFamilies()
{
    static const QStringList families{QStringLiteral("Inter"), QStringLiteral("system-ui"),
                                      QStringLiteral("-apple-system"), QStringLiteral("BlinkMacSystemFont"),
                                      QStringLiteral("Segoe UI"), QStringLiteral("Roboto")};
    return families;
}

TextStyleSpec AppTheme::textStyle(TextStyleRole role)
{
    switch (role) {
    case TextStyleRole::displayLarge: return {32, 700, -0.5, 1.25};
    case TextStyleRole::displayMedium: return {28, 700, -0.3, 1.29};
    case TextStyleRole::displaySmall: return {24, 600, -0.2, 1.33};
    case TextStyleRole::headlineLarge: return {22, 600, std::nullopt, 1.27};
    case TextStyleRole::headlineMedium: return {20, 600, std::nullopt, 1.4};
    case TextStyleRole::headlineSmall: return {18, 600, std::nullopt, 1.33};
    // The design system's own title styles.
    case TextStyleRole::titleLarge: return {22, 400, 0.0, 1.27};
    case TextStyleRole::titleMedium: return {16, 500, 0.15, 1.5};
    case TextStyleRole::titleSmall: return {14, 500, 0.1, 1.43};
    case TextStyleRole::bodyLarge: return {16, 400, std::nullopt, 1.5};
    case TextStyleRole::bodyMedium: return {14, 400, std::nullopt, 1.43};
    case TextStyleRole::bodySmall: return {13, 400, std::nullopt, 1.38};
    case TextStyleRole::labelLarge: return {14, 600, 0.1, 1.43};
    case TextStyleRole::labelMedium: return {13, 500, 0.1, 1.23};
    case TextStyleRole::labelSmall: return {12, 500, 0.1, 1.33};
    }
    return {14, 400, std::nullopt, std::nullopt};
}

QFont AppTheme::font(TextStyleRole role) const
{
    const TextStyleSpec style = textStyle(role);
    QFont f;
    f.setFamilies(fontFamilies());
    f.setPixelSize(style.size);
    f.setWeight(QFont::Weight(style.weight));
    if (style.letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    return f;
}

QPalette AppTheme::qpalette() const
{
    const ColorScheme& s = scheme;
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, s.surface);
        p.setColor(group, QPalette::WindowText, s.onSurface);
        p.setColor(group, QPalette::Base, inputFill);
        p.setColor(group, QPalette::AlternateBase, palette.neutral50);
        p.setColor(group, QPalette::Text, s.onSurface);
        p.setColor(group, QPalette::Button, s.surface);
        p.setColor(group, QPalette::ButtonText, s.primary);
        p.setColor(group, QPalette::BrightText, s.error);
        p.setColor(group, QPalette::Highlight, s.primary);
        p.setColor(group, QPalette::HighlightedText, s.onPrimary);
        p.setColor(group, QPalette::PlaceholderText, palette.neutral500);
        p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::LinkVisited, s.primary);
        p.setColor(group, QPalette::Light, palette.neutral100);
        p.setColor(group, QPalette::Midlight, palette.neutral200);
        p.setColor(group, QPalette::Mid, palette.neutral300);
        p.setColor(group, QPalette::Dark, palette.neutral400);
        p.setColor(group, QPalette::Shadow, s.shadow);
    }
    const QColor disabledText = withAlpha(s.onSurface, 0.38);
    p.setColor(QPalette::Disabled, QPalette::Window, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Base, inputFill);
    p.setColor(QPalette::Disabled, QPalette::Button, s.surface);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

QPalette AppTheme::indicatorPalette() const
{
    QPalette p = qpalette();
    if (!isDark())
        return p;
    // The style has no colour of its own for an indicator's edge: it darkens the window colour
    // (by 140 % and lightens that by 110 % for a box, by 150 % for a ring). On the near-black
    // dark surface that is black on black and an unchecked box vanishes. The indicators alone
    // are handed a window colour whose darkened edge is the theme's outline; they paint no ground
    // of their own, so nothing else of them changes.
    const QColor window = scheme.outline.lighter(127);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Window, window);
    return p;
}

QString AppTheme::styleSheet() const
{
    const ColorScheme& s = scheme;
    const QString disabledFg = css(withAlpha(s.onSurface, 0.38));
    const QString disabledBg = css(withAlpha(s.onSurface, 0.12));
    QString out;
    if (isDark()) {
        // The style draws the edge of a styled panel (a framed list, table, scroll area or panel)
        // from the window colour, darkened: on the near-black dark surface that is black on black,
        // where the light surface gives a grey edge. The dark theme draws it in the outline variant.
        // It comes first and weighs no more than one attribute, so that the theme's own borders
        // below (cards, chips, floating messages, app bars) stay theirs; the text inputs, framed
        // alike but outweighed by it, are named again with the attribute to keep their border.
        out += QStringLiteral("[frameShape=\"StyledPanel\"] { border: 1px solid %1; }\n"
                              "QPlainTextEdit[frameShape=\"StyledPanel\"], QTextEdit[frameShape=\"StyledPanel\"] { "
                              "border: 1px solid %2; }\n")
                   .arg(css(s.outlineVariant), css(inputBorder));
    }
    // A plain rule (a line frame) draws in the foreground colour, which the sheet makes the text's:
    // it takes the divider colour instead. A rule given a colour of its own keeps it.
    out += QStringLiteral("QFrame[frameShape=\"HLine\"], QFrame[frameShape=\"VLine\"] { color: %1; }\n")
               .arg(css(s.outlineVariant));
    out += QStringLiteral(
               "QPushButton { padding: 12px 16px; border-radius: 6px; border: none; background: %1; color: %2; }\n"
               "QPushButton:hover { background: %3; }\n"
               "QPushButton:disabled { background: %4; color: %5; }\n")
               .arg(css(palette.neutral50), css(s.primary), css(palette.neutral100), disabledBg, disabledFg);
    out += QStringLiteral(
               "QPushButton[variant=\"filled\"] { background: %1; color: %2; }\n"
               "QPushButton[variant=\"filled\"]:disabled { background: %3; color: %4; }\n")
               .arg(css(s.primary), css(s.onPrimary), disabledBg, disabledFg);
    out += QStringLiteral(
               "QPushButton[variant=\"outlined\"] { background: transparent; border: 1px solid %1; color: %2; }\n"
               "QPushButton[variant=\"outlined\"]:hover { background: %3; border: 1.5px solid %2; }\n"
               "QPushButton[variant=\"outlined\"]:disabled { background: transparent; border: 1px solid %4; color: %5; }\n")
               .arg(css(s.outlineVariant), css(s.primary), css(withAlpha(s.primary, 0.05)), disabledBg, disabledFg);
    out += QStringLiteral(
               "QPushButton[variant=\"text\"] { background: transparent; color: %1; }\n"
               "QPushButton[variant=\"text\"]:hover { background: %2; }\n"
               "QPushButton[variant=\"text\"]:disabled { background: transparent; color: %3; }\n")
               .arg(css(s.primary), css(withAlpha(s.primary, 0.08)), disabledFg);
    out += QStringLiteral(
               "QPushButton[segment=\"true\"] { background: transparent; color: %1; border: 1px solid %2; }\n"
               "QPushButton[segment=\"true\"]:checked { background: %3; color: %4; }\n"
               "QToolButton[segment=\"true\"]:checked { background: %3; color: %4; }\n")
               .arg(css(s.onSurface), css(s.outline), css(s.primaryContainer), css(s.onPrimaryContainer));
    out += QStringLiteral(
               "QToolButton { min-width: 40px; min-height: 40px; padding: 8px; border-radius: 6px; border: none; "
               "background: transparent; color: %1; }\n"
               "QToolButton:hover { background: %2; }\n"
               "QToolButton:disabled { color: %3; }\n"
               // The icons inside a line edit are tool buttons too: they keep their own small
               // size, or Qt places them below the text.
               "QLineEdit QToolButton { min-width: 0px; min-height: 0px; padding: 0px; border: none; "
               "background: transparent; }\n")
               .arg(css(s.onSurfaceVariant), css(withAlpha(s.onSurfaceVariant, 0.08)), disabledFg);
    out += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit { background: %1; "
               "color: %2; border: 1px solid %3; border-radius: 6px; padding: 12px 16px; }\n"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, "
               "QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %4; }\n"
               "QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"], QTextEdit[error=\"true\"], "
               "QComboBox[error=\"true\"] { border: 2px solid %5; }\n")
               .arg(css(inputFill), css(s.onSurface), css(inputBorder), css(s.primary), css(s.error));
    // A drop-down's arrow sits inside the rounded border, on the field's own fill; left to the
    // base style it draws a square button of its own over the border's corner.
    // The list opens below the field, every item whole: the base style's popup, laid over the
    // field at the current item, hides the first items under its scroll margin.
    out += QStringLiteral("QComboBox { combobox-popup: 0; }\n"
                          "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; outline: 0; "
                          "padding: 4px 0; }\n"
                          "QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 12px; background: transparent; "
                          "color: %2; }\n"
                          "QComboBox QAbstractItemView::item:selected { background: %4; color: %2; }\n")
               .arg(css(s.surface), css(s.onSurface), css(s.outlineVariant), css(withAlpha(s.onSurface, 0.08)));
    out += QStringLiteral("QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
                          "width: 16px; border: none; background: transparent; }\n"
                          "QComboBox::down-arrow { image: url(:/assets/images/theme/drop-down-arrow.svg); width: 10px; height: 6px; }\n"
                          "QComboBox::down-arrow:disabled { image: url(:/assets/images/theme/drop-down-arrow-disabled.svg); }\n");
    // So does a button's menu arrow: at the right, inside the padding, beside the label.
    out += QStringLiteral("QPushButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 8px; }\n");
    // A tool button is an icon ("⋮", a filter): its icon says it opens a menu, and the base
    // style's arrow would stand in its corner, over the border or outside the icon's square.
    out += QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }\n");
    out += QStringLiteral("QFrame[card=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }\n")
               .arg(css(s.surface), css(withAlpha(s.outlineVariant, 0.2)));
    out += QStringLiteral("QDialog { background: %1; border-radius: 12px; }\n").arg(css(s.surface));
    // A dialog laid into the window as a page fills it edge to edge: square corners, or the page
    // under it would show in the rounded ones.
    out += QStringLiteral("QDialog[inWindow=\"true\"] { border-radius: 0px; }\n");
    out += QStringLiteral("[chip=\"true\"] { border: none; border-radius: 4px; background: %1; color: %2; padding: 4px 8px; }\n")
               .arg(css(s.surfaceVariant), css(s.onSurfaceVariant));
    out += QStringLiteral("QFrame[snack=\"true\"] { background: %1; border: none; border-radius: 6px; }\n"
                          "QFrame[snack=\"true\"] QLabel { color: %2; font-size: 14px; }\n")
               .arg(css(s.inverseSurface), css(s.onInverseSurface));
    out += QStringLiteral("QFrame[appBar=\"true\"], QToolBar { background: %1; border: none; }\n").arg(css(s.surface));
    out += QStringLiteral("QLabel[error=\"true\"] { color: %1; }\n").arg(css(s.error));
    // Menus and tooltips are windows of their own; they follow the theme like the page.
    out += QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }\n"
               "QMenu::item { padding: 8px 24px 8px 12px; background: transparent; }\n"
               "QMenu::item:selected { background: %4; }\n"
               "QMenu::item:disabled { color: %5; }\n"
               "QToolTip { background: %6; color: %7; border: none; padding: 4px 8px; }\n")
               .arg(css(s.surface), css(s.onSurface), css(s.outlineVariant), css(withAlpha(s.onSurface, 0.08)),
                    disabledFg, css(s.inverseSurface), css(s.onInverseSurface));
    // Every control the keyboard can reach shows where the focus is, in both themes. The border
    // replaces two pixels of padding so that nothing moves when the focus comes.
    out += QStringLiteral(
               "QPushButton:focus { border: 2px solid %1; padding: 10px 14px; }\n"
               "QPushButton[variant=\"filled\"]:focus { border: 2px solid %2; }\n"
               "QToolButton:focus { border: 2px solid %1; padding: 6px; }\n")
               .arg(css(s.primary), css(s.onSurface));
    return out;
}

AppTheme buildLightTheme()
{
    return buildTheme(ThemeBrightness::light);
}

AppTheme buildDarkTheme()
{
    return buildTheme(ThemeBrightness::dark);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace quorvane
