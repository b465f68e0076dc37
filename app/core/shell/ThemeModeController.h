#pragma once

#include "core/shell/AppTheme.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

class PreferenceStore;

enum class ThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
std::optional<ThemeMode> themeModeFromName(QStringView name);

// The brightness a mode draws with, given whether the operating system prefers dark.
ThemeBrightness effectiveBrightness(ThemeMode mode, bool systemPrefersDark);
// The mode the controller's `load` finds in `store` (the system's when none is stored), without
// migrating an older preference: for a look at it before the application's container exists.
ThemeMode storedThemeMode(const PreferenceStore& store);

// The theme the user chose, kept under the plain preference key "theme_mode". Lives for the
// whole process, so the choice survives sign-out.
class ThemeModeController : public QObject {
    Q_OBJECT
public:
    static constexpr char preferenceKey[] = "theme_mode";
    static constexpr char legacyDarkModeKey[] = "is_dark_mode";

    explicit ThemeModeController(PreferenceStore& store, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }

    // The start-up load: a stored mode name wins; otherwise the legacy "is_dark_mode" flag is
    // migrated (dark when true, else light) by writing the mode's name. Throws
    // StateError("Could not migrate theme preference") when that write fails; the migrated mode
    // stays published.
    void load();

    // Stores and publishes `mode` unless it is already the state. Throws
    // StateError("Could not save theme preference") when the write fails; the state then stays.
    void setThemeMode(ThemeMode mode);

signals:
    void modeChanged(ThemeMode mode);

private:
    void publish(ThemeMode mode);

    PreferenceStore& m_store;
    ThemeMode m_mode = ThemeMode::system;
};

} // namespace quorvane
