#include "core/shell/AppStrings.h"
#include "core/shell/LanguageScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QVariant>

namespace quorvane {

namespace {

// Dynamic property on a scope widget: the Language as an int.
constexpr char kLanguageProperty[] = "quorvaneLanguage";

constexpr TextPair kCall{"Call", "Обади се"};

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
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant value = o->property(kLanguageProperty);
        if (value.isValid())
            return forLanguage(static_cast<Language>(value.toInt()));
    }
    return english();
}

bool isInLanguageScope(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o->property(kLanguageProperty).isValid())
            return true;
    return false;
}

void AppStrings::setScope(QObject* scope, Language language)
{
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
    return text(kCall);
}

} // namespace quorvane
