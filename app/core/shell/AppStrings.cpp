/*
 * Finds the language that applies to an object and hands out the matching strings instance.
 * setScope() stores the language as a dynamic property, and of() looks for it from the object
 * upwards, then from the place named by a living BuildingIn, and falls back to English. That place
 * is held per thread.
 */
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/LanguageScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QVariant>

#include <optional>
#include <utility>

namespace quorvane {

namespace {

// Dynamic property on a scope widget: the Language as an int.
constexpr char kLanguageProperty[] = "quorvaneLanguage";


// Where the page being built on this thread goes; none outside a build.
thread_local const QObject* t_buildingIn = nullptr;

// The language of the nearest scope at or above `object`, none outside every scope.
std::optional<Language> scopeLanguage(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant value = o->property(kLanguageProperty);
        // The first valid value ends the walk, so an inner scope overrides an outer one; a null
        // object finds none.
        if (value.isValid())
            return static_cast<Language>(value.toInt());
    }
    return std::nullopt;
}

std::optional<Language> languageOf(const QObject* object)
{
    if (const std::optional<Language> own = scopeLanguage(object))
        return own;
    return t_buildingIn ? scopeLanguage(t_buildingIn) : std::nullopt;
}

// A widget passes LanguageChange on to its children itself.
void sendLanguageChange(QObject* scope)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(scope, &event);
}

} // namespace

const AppStrings& AppStrings::english()
{
    static const AppStrings instance(Language::english);
    return instance;
}

const AppStrings& AppStrings::bulgarian()
{
    static const AppStrings instance(Language::bulgarian);
    return instance;
}

const AppStrings& AppStrings::forLanguage(Language language)
{
    return language == Language::bulgarian ? bulgarian() : english();
}

const AppStrings& AppStrings::of(const QObject* object)
{
    const std::optional<Language> language = languageOf(object);
    if (language)
        return forLanguage(*language);
    noteReadOutsideScope(object);
    return english();
}

bool isInLanguageScope(const QObject* object)
{
    return languageOf(object).has_value();
}

const QObject* placeOfPageBeingBuilt()
{
    return t_buildingIn;
}

// Saves the place set before, so builds can nest; guards must end in reverse order of creation, as
// local objects do.
AppStrings::BuildingIn::BuildingIn(const QObject* place) : m_previous(std::exchange(t_buildingIn, place)) {}

AppStrings::BuildingIn::~BuildingIn()
{
    t_buildingIn = m_previous;
}

void AppStrings::setScope(QObject* scope, Language language)
{
    // Read before it is overwritten, to tell whether anything changed. The event goes out after
    // the write because sendEvent() delivers at once and receivers re-read their texts then. A
    // first marking sends it even for English.
    const QVariant previous = scope->property(kLanguageProperty);
    scope->setProperty(kLanguageProperty, static_cast<int>(language));
    if (!previous.isValid() || previous.toInt() != static_cast<int>(language))
        sendLanguageChange(scope);
}

QString AppStrings::localeName() const
{
    return m_language == Language::english ? QStringLiteral("en") : QStringLiteral("bg");
}

QString AppStrings::call() const
{
    return text(commonTexts::call);
}

} // namespace quorvane
