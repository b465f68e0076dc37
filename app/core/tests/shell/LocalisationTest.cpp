/*
 * These tests pin how a language is chosen, stored and applied. Locale codes are reduced to
 * English or Bulgarian, with English as the fallback, and texts, counts and durations are then
 * read in that language. Language and palette lookups share one order: a scope on the object or
 * above it, then the place named by the innermost running build, then the default, English or
 * light. The controller tests use an in-memory store, or a settings file where a restart matters.
 * State that belongs to the whole process, such as the default QLocale and the outside-scope
 * reader, is put back at the end of the test that changes it.
 */
#include "core/runtime/AppErrors.h"
#include "core/runtime/PreferenceStore.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/ComponentTexts.h"
#include "core/shell/CountText.h"
#include "core/shell/LanguageScope.h"
#include "core/format/DateTimeFormat.h"
#include "core/shell/SupportedLocales.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TempDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::MemoryPreferenceStore;

TEST(SupportedLocales, ResolveByLanguageCodeOnly)
{
    struct Case {
        const char* name;
        std::optional<Language> expected;
    };
    // The part before the separator decides, and both "_" and "-" are taken as separators. An
    // unsupported language and an empty name give no value here, so the fallback to English
    // belongs to the resolve functions.
    const Case cases[] = {
        {"en", Language::english}, {"en_GB", Language::english}, {"en-US", Language::english},
        {"bg", Language::bulgarian}, {"bg-BG", Language::bulgarian}, {"bg_BG", Language::bulgarian},
        {"de", std::nullopt},        {"de-DE", std::nullopt},      {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(supportedLanguage(QString::fromLatin1(c.name)), c.expected) << c.name;

    // A stored preference that is neither language resolves to English.
    EXPECT_EQ(resolveAppLanguage(u"de"), Language::english);
    EXPECT_EQ(resolveAppLanguage(u"bg"), Language::bulgarian);
}

TEST(SupportedLocales, PreferredLocalesTakeTheFirstSupportedOne)
{
    // The user's order counts, not the order of the app's own languages: "de-DE" is skipped and
    // "bg-BG" wins although "en-US" follows. Swapping the last two entries, as in the next line,
    // gives English.
    EXPECT_EQ(resolvePreferredLanguage({"de-DE", "bg-BG", "en-US"}), Language::bulgarian);
    EXPECT_EQ(resolvePreferredLanguage({"de-DE", "en-US", "bg-BG"}), Language::english);
    // With no supported entry, or no entry at all, the answer is English rather than an empty
    // result.
    EXPECT_EQ(resolvePreferredLanguage({"de-DE", "fr-FR"}), Language::english);
    EXPECT_EQ(resolvePreferredLanguage({}), Language::english);
    // Components get a full language and country name, unlike the bare "en" and "bg" that
    // AppStrings and the controller use.
    EXPECT_EQ(componentLocale(Language::english).name(), "en_GB");
    EXPECT_EQ(componentLocale(Language::bulgarian).name(), "bg_BG");
}

// A count takes its noun's form for one or many, and a duration its units, in the language.
TEST(CountText, NounsByCountAndDurationsInTheLanguage)
{
    // The nouns carry their own leading space, so the count and the noun are joined as they are:
    // "1" and " запис" give "1 запис".
    const TextPair one{" record", " запис"};
    const TextPair many{" records", " записа"};
    EXPECT_EQ(countText(1, one, many, Language::bulgarian), QString::fromUtf8("1 запис"));
    EXPECT_EQ(countText(3, one, many, Language::bulgarian), QString::fromUtf8("3 записа"));
    // Zero takes the form for many, so one is the special case and not "less than two".
    EXPECT_EQ(countText(0, one, many, Language::english), QStringLiteral("0 records"));
    // The argument is in minutes: 83 * 60 + 30 = 5010 gives 83 hours and 30 minutes. Hours are not
    // carried over into days.
    EXPECT_EQ(durationHmText(83 * 60 + 30, Language::english), QStringLiteral("83h 30m"));
    EXPECT_EQ(durationHmText(83 * 60 + 30, Language::bulgarian), QString::fromUtf8("83 ч 30 мин"));
    // Negative durations round the hours down and keep the minutes between 0 and 59: -1 = -1 * 60
    // + 59, hence "-1h 59m". Plain C++ division would give 0 hours and -1 minutes.
    EXPECT_EQ(durationHmText(-1, Language::english), QStringLiteral("-1h 59m"));
}

TEST(AppStrings, PicksOneFormOfEachPair)
{
    // A pair holds English first and Bulgarian second. Calling the strings object with a pair
    // picks one, so a text can be defined beside its use instead of having a method like call().
    constexpr TextPair login{"Login", "Вход"};
    EXPECT_EQ(AppStrings::english().call(), "Call");
    EXPECT_EQ(AppStrings::bulgarian().call(), QString::fromUtf8("Обади се"));
    EXPECT_EQ(AppStrings::english()(login), "Login");
    EXPECT_EQ(AppStrings::bulgarian()(login), QString::fromUtf8("Вход"));
    EXPECT_EQ(AppStrings::english().localeName(), "en");
    EXPECT_EQ(AppStrings::bulgarian().localeName(), "bg");
}


// A page is made before it joins the window: while it is being built for a place in a Bulgarian
// window, a widget outside every scope reads Bulgarian; one inside a scope of its own keeps that
// scope's language; after the build (and after a nested one) outside widgets read English again.
TEST(AppStrings, APageBuiltForAPlaceReadsThatPlacesLanguageBeforeItJoinsIt)
{
    QObject window;
    AppStrings::setScope(&window, Language::bulgarian);
    // The scope is set on the window alone; the place finds it through its parent.
    QObject place(&window);
    QObject englishWindow;
    AppStrings::setScope(&englishWindow, Language::english);
    QObject page;
    QObject child(&page);
    QObject ownScope;
    AppStrings::setScope(&ownScope, Language::english);

    EXPECT_EQ(AppStrings::of(&child).language(), Language::english) << "outside every scope, no build";
    {
        // The build lasts as long as this object, so the block's end is what ends it.
        const AppStrings::BuildingIn building(&place);
        EXPECT_EQ(AppStrings::of(&page).language(), Language::bulgarian);
        // The child has no scope and its parent page has none either, so the lookup climbs to the
        // top before it turns to the place being built for.
        EXPECT_EQ(AppStrings::of(&child).language(), Language::bulgarian);
        EXPECT_EQ(AppStrings::of(&ownScope).language(), Language::english) << "its own scope decides";
        {
            // Builds nest: the inner place hides the outer one until this object goes, after which
            // the outer place counts again.
            const AppStrings::BuildingIn nested(&englishWindow);
            EXPECT_EQ(AppStrings::of(&child).language(), Language::english);
        }
        EXPECT_EQ(AppStrings::of(&child).language(), Language::bulgarian) << "the outer build again";
        // Declared before the build that points at it, so it is destroyed after that build has
        // ended.
        const QObject nowhere;
        const AppStrings::BuildingIn outsideEveryScope(&nowhere);
        // The innermost build alone is asked. Its place has no scope, so the answer is the English
        // default and not the Bulgarian of the build around it.
        EXPECT_EQ(AppStrings::of(&child).language(), Language::english) << "a place outside every scope";
    }
    EXPECT_EQ(AppStrings::of(&child).language(), Language::english) << "after the build";
}

// The same for colours: a page made for a dark window reads the dark palette while it is made.
TEST(AppPalette, APageBuiltForADarkPlaceReadsItsPaletteBeforeItJoinsIt)
{
    QObject window;
    AppPalette::markScope(&window, true);
    QObject place(&window);
    QObject page;
    QObject lightScope;
    AppPalette::markScope(&lightScope, false);
    // Addresses are compared, so this also holds of() to returning the shared light or dark
    // palette itself rather than an equal copy.
    EXPECT_EQ(&AppPalette::of(&page), &AppPalette::light()) << "outside every scope, no build";
    {
        // One build object serves both lookups: the place named through AppStrings also decides
        // the palette.
        const AppStrings::BuildingIn building(&place);
        EXPECT_EQ(&AppPalette::of(&page), &AppPalette::dark());
        EXPECT_EQ(&AppPalette::of(&lightScope), &AppPalette::light()) << "its own scope decides";
    }
    EXPECT_EQ(&AppPalette::of(&page), &AppPalette::light()) << "after the build";
}

namespace {
// The objects handed to the outside-scope reader, in the order they read.
QList<const QObject*>& readersOutside()
{
    // The reader is a plain function with no room for captured state, so the list has to be
    // static. It outlives a test, which is why the test clears it before relying on its contents.
    static QList<const QObject*> objects;
    return objects;
}
void recordOutside(const QObject* object)
{
    readersOutside().append(object);
}
} // namespace

// The reader hears each read of the language or the colours that found no scope, neither above
// the object nor at the place of a page being built, and only those; with none set nothing is
// told, and setting one hands back the one before.
TEST(AppStrings, TheOutsideScopeReaderHearsEachReadThatFoundNoScope)
{
    QObject window;
    AppStrings::setScope(&window, Language::bulgarian);
    AppPalette::markScope(&window, true);
    QObject inside(&window);
    QObject outside;
    const QObject nowhere;

    // The null result shows that no reader was set before, so the reads recorded below come from
    // this test's own reader.
    ASSERT_EQ(setOutsideScopeReader(&recordOutside), nullptr);
    readersOutside().clear();
    (void)AppStrings::of(&inside);
    (void)AppPalette::of(&inside);
    EXPECT_TRUE(readersOutside().isEmpty()) << "inside a scope";
    (void)AppStrings::of(&outside);
    (void)AppPalette::of(&outside);
    // One entry comes from the language read and one from the palette read; repeated reads of the
    // same object are not merged.
    EXPECT_EQ(readersOutside(), (QList<const QObject*>{&outside, &outside}));
    readersOutside().clear();
    {
        const AppStrings::BuildingIn building(&inside);
        (void)AppStrings::of(&outside);
        (void)AppPalette::of(&outside);
        EXPECT_TRUE(readersOutside().isEmpty()) << "while a page is built for a place in a scope";
        // The inner build replaces the outer one, so the read finds no scope although the outer
        // place has one. The reader is given the object that was read, not the place.
        const AppStrings::BuildingIn nowhereBuild(&nowhere);
        (void)AppStrings::of(&outside);
        EXPECT_EQ(readersOutside(), QList<const QObject*>{&outside}) << "built for a place outside every scope";
    }
    readersOutside().clear();
    // Taking the reader out also keeps later tests from filling the list. The returned pointer
    // proves that ours was still the one in place.
    EXPECT_EQ(setOutsideScopeReader(nullptr), &recordOutside);
    (void)AppStrings::of(&outside);
    (void)AppPalette::of(&outside);
    EXPECT_TRUE(readersOutside().isEmpty()) << "no reader";
}

TEST(AppLocaleController, StartsEnglishAndLoadsTheStoredCode)
{
    MemoryPreferenceStore store;
    AppLocaleController missing(store);
    // Loading with nothing stored keeps the starting "en".
    missing.load();
    EXPECT_EQ(missing.localeName(), "en");

    store.values.insert("app_locale", "bg");
    AppLocaleController stored(store);
    // Construction does not read the store: "bg" is already there, yet the controller stays
    // English until load().
    EXPECT_EQ(stored.localeName(), "en");
    // The spy is attached before load(), since it records only signals sent after it was made.
    QSignalSpy spy(&stored, &AppLocaleController::localeChanged);
    stored.load();
    EXPECT_EQ(stored.localeName(), "bg");
    EXPECT_EQ(stored.language(), Language::bulgarian);
    EXPECT_EQ(spy.count(), 1);

    // Whatever code is stored is taken; where it is applied, it resolves to English.
    store.values.insert("app_locale", "de");
    AppLocaleController other(store);
    other.load();
    EXPECT_EQ(other.localeName(), "de");
    // The controller keeps the raw code and resolves it on request, so localeName() and language()
    // may disagree.
    EXPECT_EQ(other.language(), Language::english);
}

TEST(AppLocaleController, SetLocaleAcceptsOnlyEnglishAndBulgarian)
{
    MemoryPreferenceStore store;
    AppLocaleController controller(store);
    QSignalSpy spy(&controller, &AppLocaleController::localeChanged);

    // The setter wants the exact codes "en" or "bg". Names with a country are dropped here,
    // although supportedLanguage() accepts them, and they cause neither a write nor a signal.
    for (const char* ignored : {"de", "en_GB", "bg-BG", ""})
        controller.setLocale(QString::fromLatin1(ignored));
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(spy.count(), 0);

    controller.setLocale(Language::bulgarian);
    EXPECT_EQ(store.values.value("app_locale").toString(), "bg");
    EXPECT_EQ(controller.localeName(), "bg");
    // An assertion that stops the test, because the next line reads the first recorded signal and
    // needs it to exist.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "bg");
}

TEST(AppLocaleController, RefusedWriteKeepsTheState)
{
    MemoryPreferenceStore store;
    // The store now answers false to writes, which the controller turns into a StateError.
    store.failWrites = true;
    AppLocaleController controller(store);
    try {
        controller.setLocale(QStringLiteral("bg"));
        FAIL() << "expected a state error";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Could not save locale preference");
    }
    // The language changes only once the write has succeeded; otherwise the app would show a
    // choice that is lost at the next start.
    EXPECT_EQ(controller.localeName(), "en");
}

TEST(AppLocaleController, ChoiceSurvivesARestart)
{
    // Declared outside the block so that the folder and its file outlive the first store and are
    // still there for the second.
    quorvane::testing::TempDir dir;
    const QString file = dir.filePath("preferences.ini");
    {
        // The block stands for the first run: its controller and store are destroyed before the
        // file is opened again, so the choice can reach the second pair only through the file.
        SettingsPreferenceStore store(file);
        AppLocaleController controller(store);
        controller.load();
        controller.setLocale(QStringLiteral("bg"));
    }
    SettingsPreferenceStore store(file);
    AppLocaleController controller(store);
    controller.load();
    EXPECT_EQ(controller.language(), Language::bulgarian);
}

TEST(ComponentTexts, DefaultLocaleFollowsTheLanguage)
{
    // A default-constructed QLocale takes the current default. It is kept here because apply()
    // changes the default for the whole process, and the last line restores it for later tests.
    const QLocale before;
    ComponentTexts texts;
    texts.apply(Language::bulgarian);
    EXPECT_EQ(QLocale().name(), "bg_BG");
    // The date picker's month names come from the default locale.
    EXPECT_EQ(QLocale().standaloneMonthName(1), QString::fromUtf8("януари"));
    texts.apply(Language::english);
    EXPECT_EQ(QLocale().name(), "en_GB");
    EXPECT_EQ(QLocale().standaloneMonthName(1), "January");
    QLocale::setDefault(before);
}
