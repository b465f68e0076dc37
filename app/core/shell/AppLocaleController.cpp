#include "core/shell/AppLocaleController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/PreferenceStore.h"
#include "core/shell/SupportedLocales.h"

namespace quorvane {

AppLocaleController::AppLocaleController(PreferenceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

Language AppLocaleController::language() const
{
    return resolveAppLanguage(m_localeName);
}

void AppLocaleController::load()
{
    const auto stored = m_store.readString(QString::fromLatin1(preferenceKey));
    publish(stored && !stored->isEmpty() ? *stored : QStringLiteral("en"));
}

void AppLocaleController::setLocale(const QString& localeName)
{
    if (localeName != u"en" && localeName != u"bg")
        return;
    if (!m_store.writeString(QString::fromLatin1(preferenceKey), localeName))
        throw StateError(QStringLiteral("Could not save locale preference"));
    publish(localeName);
}

void AppLocaleController::setLocale(Language language)
{
    setLocale(languageCode(language));
}

void AppLocaleController::publish(const QString& localeName)
{
    if (localeName == m_localeName)
        return;
    m_localeName = localeName;
    emit localeChanged(m_localeName);
}

} // namespace quorvane
