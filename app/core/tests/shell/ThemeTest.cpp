/*
 * Pins the look of the app in both brightnesses and the way the chosen mode is stored. Palette and
 * theme tests compare exact colours where a value is fixed, and luminance where the order of light
 * and dark matters. The controller tests run on an in-memory store whose writes can be made to
 * fail, and show that a failed write is treated differently at load and at an explicit change.
 */
#include "core/runtime/AppErrors.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppTheme.h"
#include "core/shell/ThemeModeController.h"
#include "testing/MemoryPreferenceStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::MemoryPreferenceStore;

namespace {
// Weighted sum of the channels as they are, with no gamma step: black gives 0, white 1 and pure
// green 0.7152. That is enough to rank colours and to set a rough brightness bound; it is not a
// contrast ratio.
double luminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}
} // namespace

TEST(AppPalette, TwentyNineOpaqueFieldsInTwoInstances)
{
    const auto& light = AppPalette::light();
    const auto& dark = AppPalette::dark();
    // Checking the count together with the first and last name makes a field added, dropped or
    // moved to an end of the list fail here.
    EXPECT_EQ(AppPalette::fieldNames().size(), 29u);
    EXPECT_STREQ(AppPalette::fieldNames().front(), "neutral900");
    EXPECT_STREQ(AppPalette::fieldNames().back(), "statusOverdueTint");
    for (const QColor* c : light.fields())
        EXPECT_EQ(c->alpha(), 255);
    for (const QColor* c : dark.fields())
        EXPECT_EQ(c->alpha(), 255);

    EXPECT_EQ(light.neutral900.name(), "#0f172a");
    EXPECT_EQ(dark.neutral900.name(), "#e8eef5");
    EXPECT_EQ(light.neutral500.name(), "#64748b");
    EXPECT_EQ(dark.neutral500.name(), "#7c8aa1");
    EXPECT_EQ(light.accent, dark.accent);
    EXPECT_EQ(light.statusOverdue.name(), "#d04b4b");
    EXPECT_EQ(dark.statusOverdueTint.name(), "#7f1d1d");
}

TEST(AppPalette, NeutralScaleIsOrderedByContrastAgainstThePage)
{
    auto neutrals = [](const AppPalette& p) {
        return std::array{p.neutral900, p.neutral800, p.neutral700, p.neutral600, p.neutral500,
                          p.neutral400, p.neutral300, p.neutral200, p.neutral100, p.neutral50};
    };
    const auto light = neutrals(AppPalette::light());
    const auto dark = neutrals(AppPalette::dark());
    // Starts at 1 because each step compares a shade with the one before it; equal neighbours fail
    // too.
    for (std::size_t i = 1; i < light.size(); ++i) {
        EXPECT_LT(luminance(light[i - 1]), luminance(light[i])) << i; // light page: 900 darkest
        EXPECT_GT(luminance(dark[i - 1]), luminance(dark[i])) << i;   // dark page: 900 brightest
    }
}

TEST(AppPalette, InterpolatesLinearly)
{
    const auto& a = AppPalette::light();
    const auto& b = AppPalette::dark();
    EXPECT_EQ(AppPalette::lerp(a, b, 0), a);
    EXPECT_EQ(AppPalette::lerp(a, b, 1), b);
    // Half steps round up: red is 15 and 232, which sum to 247, so the midpoint 123.5 becomes (247
    // + 1) / 2 = 124.
    const AppPalette half = AppPalette::lerp(a, b, 0.5);
    // #0F172A -> #E8EEF5: every channel halfway.
    EXPECT_EQ(half.neutral900, QColor((0x0F + 0xE8 + 1) / 2, (0x17 + 0xEE + 1) / 2, (0x2A + 0xF5 + 1) / 2));
    EXPECT_EQ(half.accent, a.accent);
}

TEST(AppTheme, BothThemesShareOneConstruction)
{
    const AppTheme light = buildLightTheme();
    const AppTheme dark = buildDarkTheme();
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    EXPECT_EQ(light.palette, AppPalette::light());
    EXPECT_EQ(dark.palette, AppPalette::dark());
    EXPECT_EQ(dark.scheme.surface, QColor(0x0A, 0x0A, 0x0A));
    EXPECT_EQ(dark.scheme.onSurface, QColor(0xE5, 0xE5, 0xE5));
    // The light scheme must equal what the seed alone produces, so a role set by hand in it would
    // fail here.
    EXPECT_EQ(light.scheme, ColorScheme::fromSeed(AppTheme::seedColor(), ThemeBrightness::light));
    EXPECT_EQ(light.inputFill, QColor(Qt::white));
    EXPECT_EQ(dark.inputFill, QColor(0x12, 0x12, 0x12));

    // The tonal roles: light primaries are dark tones on a light surface and the other way round.
    EXPECT_LT(luminance(light.scheme.primary), luminance(light.scheme.onPrimary));
    EXPECT_GT(luminance(dark.scheme.primary), luminance(dark.scheme.onPrimary));
    EXPECT_GT(luminance(light.scheme.surface), 0.9);
    // The seed's slate hue stays: blue above red in the primary of both themes.
    EXPECT_GT(light.scheme.primary.blue(), light.scheme.primary.red());
    EXPECT_GT(dark.scheme.primary.blue(), dark.scheme.primary.red());

    const QPalette p = light.qpalette();
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), light.scheme.primary);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), light.inputFill);
    for (const AppTheme* theme : {&light, &dark}) {
        // name() gives the #rrggbb form, so the sheet has to spell its colours that way for the
        // search to find them.
        const QString sheet = theme->styleSheet();
        EXPECT_TRUE(sheet.contains(theme->inputFill.name())) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(theme->inputBorder.name()));
        EXPECT_TRUE(sheet.contains("QPushButton[variant=\"filled\"]"));
        EXPECT_TRUE(sheet.contains("border-radius: 8px")); // cards
    }
}

TEST(AppTheme, TextStyles)
{
    struct Case {
        TextStyleRole role;
        int size, weight;
        std::optional<double> spacing;
    };
    const Case cases[] = {
        {TextStyleRole::displayLarge, 32, 700, -0.5}, {TextStyleRole::displaySmall, 24, 600, -0.2},
        {TextStyleRole::headlineMedium, 20, 600, std::nullopt}, {TextStyleRole::bodySmall, 13, 400, std::nullopt},
        {TextStyleRole::labelLarge, 14, 600, 0.1}, {TextStyleRole::labelSmall, 12, 500, 0.1},
    };
    const AppTheme theme = buildLightTheme();
    for (const Case& c : cases) {
        const TextStyleSpec style = AppTheme::textStyle(c.role);
        EXPECT_EQ(style.size, c.size);
        EXPECT_EQ(style.weight, c.weight);
        EXPECT_EQ(style.letterSpacing, c.spacing);
        const QFont font = theme.font(c.role);
        EXPECT_EQ(font.pixelSize(), c.size);
        // value(0) yields an empty string for an empty list, so a font without families fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(font.families().value(0), "Inter");
    }
}

TEST(ThemeModeController, StartUpLoadAndMigration)
{
    struct Case {
        const char* label;
        std::optional<QString> stored;
        std::optional<bool> legacy;
        ThemeMode expected;
        std::optional<QString> written; // what "theme_mode" holds afterwards
    };
    // A stored mode counts if it is known; else the legacy flag decides and is written back as a
    // mode; else the mode is system. So "sepia" alone gives system and stays in the store, while
    // "sepia" with a true flag gives dark and is overwritten by "dark".
    const Case cases[] = {
        {"stored mode wins over the legacy flag", "dark", false, ThemeMode::dark, "dark"},
        {"stored light", "light", std::nullopt, ThemeMode::light, "light"},
        {"unknown value without legacy flag", "sepia", std::nullopt, ThemeMode::system, "sepia"},
        {"nothing stored", std::nullopt, std::nullopt, ThemeMode::system, std::nullopt},
        {"legacy dark migrates", std::nullopt, true, ThemeMode::dark, "dark"},
        {"legacy light migrates", std::nullopt, false, ThemeMode::light, "light"},
        {"unknown value with legacy flag", "sepia", true, ThemeMode::dark, "dark"},
    };
    for (const Case& c : cases) {
        MemoryPreferenceStore store;
        if (c.stored)
            store.values.insert("theme_mode", *c.stored);
        if (c.legacy)
            store.values.insert("is_dark_mode", *c.legacy);
        // The look the start-up takes before the container exists finds the same mode, and writes nothing.
        EXPECT_EQ(storedThemeMode(store), c.expected) << c.label;
        // Must be checked before load(), which may replace the stored value.
        EXPECT_EQ(store.readString("theme_mode"), c.stored) << c.label;
        ThemeModeController controller(store);
        controller.load();
        EXPECT_EQ(controller.mode(), c.expected) << c.label;
        EXPECT_EQ(store.readString("theme_mode"), c.written) << c.label;
    }
}

TEST(ThemeModeController, FailedMigrationKeepsTheMigratedMode)
{
    MemoryPreferenceStore store;
    store.values.insert("is_dark_mode", true);
    store.failWrites = true;
    ThemeModeController controller(store);
    try {
        controller.load();
        FAIL() << "expected a state error";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Could not migrate theme preference");
    }
    // The mode is set although load() throws, so a caller that catches the error can still use
    // mode().
    EXPECT_EQ(controller.mode(), ThemeMode::dark);
}

TEST(ThemeModeController, SetThemeMode)
{
    MemoryPreferenceStore store;
    ThemeModeController controller(store);
    // The spy has to be connected before the first change, or the count would miss it.
    QSignalSpy spy(&controller, &ThemeModeController::modeChanged);

    controller.setThemeMode(ThemeMode::system); // already the state: nothing written
    EXPECT_EQ(store.writes, 0);
    controller.setThemeMode(ThemeMode::dark);
    EXPECT_EQ(store.values.value("theme_mode").toString(), "dark");
    EXPECT_EQ(spy.count(), 1);

    // Unlike a failed migration, a failed explicit change leaves the old mode in place and emits
    // nothing: the count stays at 1 from the switch to dark.
    store.failWrites = true;
    EXPECT_THROW(controller.setThemeMode(ThemeMode::light), StateError);
    EXPECT_EQ(controller.mode(), ThemeMode::dark);
    EXPECT_EQ(spy.count(), 1);

    // The second argument decides for system, while an explicit light stays light even when it is
    // true.
    EXPECT_EQ(effectiveBrightness(ThemeMode::system, true), ThemeBrightness::dark);
    EXPECT_EQ(effectiveBrightness(ThemeMode::system, false), ThemeBrightness::light);
    EXPECT_EQ(effectiveBrightness(ThemeMode::light, true), ThemeBrightness::light);
}
