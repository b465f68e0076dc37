#pragma once

#include "core/runtime/TextPair.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvane {

// The interface languages in their fixed order: English first, so it is the fall-back.
inline constexpr std::array<Language, 2> supportedLanguages{Language::english, Language::bulgarian};

// "en" or "bg".
QString languageCode(Language language);

// The language of a locale name ("bg", "bg_BG", "en-GB") when it is a supported one. Only the
// language code counts, after Qt's mapping of deprecated codes.
std::optional<Language> supportedLanguage(QStringView localeName);

// The language a stored or chosen locale resolves to: English unless it is Bulgarian.
Language resolveAppLanguage(QStringView localeName);

// The first of the operating system's preferred locales, in their order, that is supported;
// English when none is.
Language resolvePreferredLanguage(const QStringList& preferredLocales);
// The same over the system's own list of interface languages.
Language systemPreferredLanguage();

// The locale whose standard component texts and formats (dialog buttons, date pickers) go with
// the language: British English or Bulgarian.
QLocale componentLocale(Language language);

} // namespace quorvane
