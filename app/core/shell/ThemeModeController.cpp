/*
 * Keeps the chosen theme mode in step with the preference store and announces changes. Both load()
 * and setThemeMode() go through publish(), the one place that changes the mode, but they order it
 * differently against the write: load() publishes first, setThemeMode() writes first. Reading goes
 * through storedThemeMode(), which prefers a recognised name over the legacy flag.
 */
#include "core/shell/ThemeModeController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/PreferenceStore.h"

namespace quorvane {

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(QStringView name)
{
    if (name == u"system")
        return ThemeMode::system;
    if (name == u"light")
        return ThemeMode::light;
    if (name == u"dark")
        return ThemeMode::dark;
    return std::nullopt;
}

ThemeBrightness effectiveBrightness(ThemeMode mode, bool systemPrefersDark)
{
    switch (mode) {
    case ThemeMode::light: return ThemeBrightness::light;
    case ThemeMode::dark: return ThemeBrightness::dark;
    case ThemeMode::system: break;
    }
    return systemPrefersDark ? ThemeBrightness::dark : ThemeBrightness::light;
}

ThemeMode storedThemeMode(const PreferenceStore& store)
{
    // An unrecognised name such as "blue" falls through to the legacy flag.
    if (const auto stored = store.readString(QString::fromLatin1(ThemeModeController::preferenceKey))) {
        if (const auto mode = themeModeFromName(*stored))
            return *mode;
    }
    if (const auto legacy = store.readBool(QString::fromLatin1(ThemeModeController::legacyDarkModeKey)))
        return *legacy ? ThemeMode::dark : ThemeMode::light;
    return ThemeMode::system;
}

ThemeModeController::ThemeModeController(PreferenceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void ThemeModeController::load()
{
    const auto key = QString::fromLatin1(preferenceKey);
    const std::optional<QString> stored = m_store.readString(key);
    // False both when nothing is stored and when the stored text is no known name. "blue" beside a
    // legacy true is thus overwritten with "dark"; without the flag, load() returns early and
    // leaves the text in the store.
    const bool current = stored && themeModeFromName(*stored);
    // Nothing stored: the mode stays as it is.
    if (!current && !m_store.readBool(QString::fromLatin1(legacyDarkModeKey)))
        return;
    const ThemeMode mode = storedThemeMode(m_store);
    publish(mode);
    // An older preference is written in the current form.
    if (!current && !m_store.writeString(key, themeModeName(mode)))
        throw StateError(QStringLiteral("Could not migrate theme preference"));
}

void ThemeModeController::setThemeMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    // Written before publishing, so a failed write leaves mode() and the listeners on the old
    // value.
    if (!m_store.writeString(QString::fromLatin1(preferenceKey), themeModeName(mode)))
        throw StateError(QStringLiteral("Could not save theme preference"));
    publish(mode);
}

void ThemeModeController::publish(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    // Set before the signal, so a slot that calls mode() sees the new value.
    m_mode = mode;
    emit modeChanged(mode);
}

} // namespace quorvane
