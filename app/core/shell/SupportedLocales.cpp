/*
 * Reduces locale names to one of the two interface languages. supportedLanguage() does the
 * matching and reports no value for the rest; the resolve functions build on it and turn no value
 * into English.
 */
#include "core/shell/SupportedLocales.h"

namespace quorvane {

QString languageCode(Language language)
{
    return language == Language::bulgarian ? QStringLiteral("bg") : QStringLiteral("en");
}

std::optional<Language> supportedLanguage(QStringView localeName)
{
    if (localeName.trimmed().isEmpty())
        return std::nullopt;
    switch (QLocale(localeName.toString()).language()) {
    case QLocale::English:
        return Language::english;
    case QLocale::Bulgarian:
        return Language::bulgarian;
    // "de_DE" ends here as no value, which lets resolvePreferredLanguage() go on to the next name.
    default:
        return std::nullopt;
    }
}

Language resolveAppLanguage(QStringView localeName)
{
    return supportedLanguage(localeName).value_or(Language::english);
}

Language resolvePreferredLanguage(const QStringList& preferredLocales)
{
    // With "de-DE", "bg-BG", "en-US" the first is skipped and Bulgarian returned; English is not
    // reached.
    for (const QString& name : preferredLocales) {
        if (const auto language = supportedLanguage(name))
            return *language;
    }
    return Language::english;
}

Language systemPreferredLanguage()
{
    return resolvePreferredLanguage(QLocale::system().uiLanguages());
}

QLocale componentLocale(Language language)
{
    return language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                                           : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace quorvane
