#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

class QObject;

namespace quorvane {

// The strings object of the current interface language. Screens keep their texts as TextPairs at
// their place of use and let this object pick one: `strings(kSignInTitle)`. There are exactly two
// instances, English and Bulgarian; a text always exists in both, with no fall-back between them.
class AppStrings {
public:
    static const AppStrings& english();
    static const AppStrings& bulgarian();
    static const AppStrings& forLanguage(Language language);

    // The strings of the nearest language scope at or above `object` (a widget and its parents;
    // see setScope). A widget outside every scope gets English; inside the application the root
    // is always a scope.
    static const AppStrings& of(const QObject* object);
    // Makes `scope` a language scope and sends QEvent::LanguageChange to it; a widget passes the
    // event on to every widget below it, so each re-reads its texts in changeEvent().
    static void setScope(QObject* scope, Language language);

    // While one lives (on this thread), a widget outside every scope reads the language and the
    // theme of the scopes at or above `place`: the shell builds a page before the page joins the
    // window, and what the page reads while it is made (the texts and colours it sets once) is the
    // window's.
    class BuildingIn {
    public:
        explicit BuildingIn(const QObject* place);
        ~BuildingIn();
        BuildingIn(const BuildingIn&) = delete;
        BuildingIn& operator=(const BuildingIn&) = delete;

    private:
        const QObject* m_previous;
    };

    Language language() const { return m_language; }
    bool isEnglish() const { return m_language == Language::english; }
    // The canonical locale name: "en" or "bg".
    QString localeName() const;

    QString text(const TextPair& pair) const { return pair.pick(m_language); }
    QString operator()(const TextPair& pair) const { return pair.pick(m_language); }

    QString call() const;

private:
    explicit AppStrings(Language language) : m_language(language) {}
    Language m_language;
};

// Texts shared by several areas, kept here so that each has one English and one Bulgarian form.
namespace sharedTexts {
inline constexpr TextPair notificationUnavailable{
    "This notification is no longer available or you do not have access to it.",
    "Това известие вече не е налично или нямате достъп до него."};
inline constexpr TextPair notificationOpenFailed{"Could not open this notification. Please try again.",
                                                 "Известието не може да се отвори. Опитайте отново."};
inline constexpr TextPair plateSearchHint{"Enter a plate number or search",
                                          "Въведете регистрационен номер или потърсете"};
inline constexpr TextPair truckPlateNumber{"Truck plate number", "Регистрационен номер на камиона"};
// The units after a number: "12 km", "12 км"; "€ 0.25/km", "€ 0.25/км".
inline constexpr TextPair km{" km", " км"};
inline constexpr TextPair kmPerHour{" km/h", " км/ч"};
inline constexpr TextPair kg{"kg", "кг"};
inline constexpr TextPair tonnes{"t", "т"};
inline constexpr TextPair litres{" L", " л"};
inline constexpr TextPair litresPer100Km{" L/100km", " л/100 км"};
inline constexpr TextPair perKm{"/km", "/км"};
inline constexpr TextPair perDrop{"/drop", "/доставка"};
inline constexpr TextPair perDay{"/day", "/ден"};
} // namespace sharedTexts

} // namespace quorvane
