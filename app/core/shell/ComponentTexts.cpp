/*
 * Switches the process-wide default QLocale and Qt's own texts to the interface language, with at
 * most one translator owned here and installed at a time.
 */
#include "core/shell/ComponentTexts.h"

#include "core/shell/SupportedLocales.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvane {

ComponentTexts::ComponentTexts() = default;

ComponentTexts::~ComponentTexts()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void ComponentTexts::apply(Language language)
{
    QLocale::setDefault(componentLocale(language));
    // Runs before the early return below, so going from Bulgarian to English also drops the
    // Bulgarian texts.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (language != Language::bulgarian)
        return;
    auto translator = std::make_unique<QTranslator>();
    // If loading fails, m_translator stays null and only the locale has changed.
    if (translator->load(componentLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}

} // namespace quorvane
