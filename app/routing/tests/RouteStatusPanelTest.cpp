/*
 * Checks the wording of the route status and the panel that shows it. The first test feeds plain
 * inputs and an elapsed time to a text function, so no clock or window is involved. The second
 * puts a panel in a window and drives it with a manual clock, where seconds pass only when the
 * test advances them. Its steps build on one another: alternatives load, a calculation takes over,
 * the same calculation is set again, then an empty input ends it. Later expected seconds therefore
 * depend on the earlier advances.
 */
#include "core/tests/ui/UiTestSupport.h"
#include "routing/planning/RouteStatusTexts.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "testing/ManualClock.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

RouteCalculationProgress progress(TruckRouteProgressStage stage, int done, int total, int attempt = 0)
{
    return {stage, done, total, attempt};
}

TEST(RouteStatusTexts, TitlesDetailsAndNotes)
{
    // `elapsed` is handed over as a number of seconds, so the change of wording for a long
    // calculation can be tested at its exact border.
    struct Case {
        const char* name;
        RouteStatusInput input;
        int elapsed;
        const char* title;
        const char* details;
        QStringList notes;
        bool check;
    };
    // Section counts appear from two sections up: 0 of 1 and 0 of 0 give empty details, 1 of 2 is
    // written out. A count past its total is capped, so 7 of 4 reads "4 of 4". The long-route note
    // starts at 6 seconds: the compact rows differ just in 5 against 6 and get different notes.
    const Case cases[] = {
        {"tolls after a calculation", {std::nullopt, false, false, 1, true, false, 0, 0}, 0, "Your route is ready",
            "Updating 1 toll estimate", {u"You can keep editing while the remaining details load."_s}, true},
        {"alternatives 3 of 5", {std::nullopt, false, true, 0, false, false, 3, 5}, 0, "Loading alternative routes",
            "3 of 5 sections checked · Loading alternative routes", {}, false},
        {"tolls without a route", {std::nullopt, false, false, 3, false, false, 0, 0}, 0, "Updating toll estimates",
            "Updating 3 toll estimates", {}, false},
        {"single leg", {progress(TruckRouteProgressStage::calculatingTruckRoutes, 0, 1), true, false, 0, false, false, 0, 0}, 2,
            "Calculating truck routes", "", {}, false},
        {"approach", {progress(TruckRouteProgressStage::findingTruckApproach, 7, 4, 1), true, false, 0, false, false, 0, 0}, 0,
            "Finding a truck approach", "4 of 4 sections checked · Checking nearby truck roads", {}, false},
        {"stops", {progress(TruckRouteProgressStage::preparingLocations, 0, 0), true, false, 0, false, false, 0, 0}, 0,
            "Checking stop locations", "", {}, false},
        {"map", {progress(TruckRouteProgressStage::preparingMap, 1, 2), true, false, 0, true, false, 0, 0}, 6, "Preparing the map",
            "1 of 2 sections checked",
            {u"Your current route stays on the map until the new route is verified."_s,
                u"Long routes can take longer. You can keep editing while we check truck access."_s},
            false},
        {"compact kept", {std::nullopt, true, false, 0, true, true, 0, 0}, 5, "Calculating truck routes", "",
            {u"Current route kept"_s}, false},
        {"compact long", {std::nullopt, true, false, 0, true, true, 0, 0}, 6, "Calculating truck routes", "",
            {u"Long route · you can keep editing"_s}, false},
        {"compact ready", {std::nullopt, false, true, 0, true, true, 0, 0}, 0, "Your route is ready", "Loading alternative routes",
            {u"You can keep editing"_s}, true},
    };
    // The titles and details contain characters such as the middle dot, hence the UTF-8
    // conversion. The case name goes into the failure message because the loop hides which row
    // failed.
    for (const Case& c : cases) {
        const RouteStatusTexts texts = routeStatusTexts(c.input, c.elapsed, Language::english);
        EXPECT_EQ(texts.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(texts.details, QString::fromUtf8(c.details)) << c.name;
        EXPECT_EQ(texts.notes, c.notes) << c.name;
        EXPECT_EQ(texts.checkIcon, c.check) << c.name;
    }
    // With alternatives and tolls both pending, the details join three parts in a fixed order:
    // sections, alternatives, tolls. Two tolls take the plural noun here, and the single toll
    // below takes the singular.
    const RouteStatusTexts bg = routeStatusTexts({std::nullopt, false, true, 2, false, false, 3, 5}, 4, Language::bulgarian);
    EXPECT_EQ(bg.details, u"Проверени 3 от 5 отсечки · Зареждане на алтернативни маршрути · Обновяване на 2 прогнози за пътни такси"_s);
    EXPECT_EQ(bg.elapsed, u"4 сек."_s);
    EXPECT_EQ(routeStatusTexts({std::nullopt, false, false, 1, false, false, 0, 0}, 0, Language::bulgarian).details,
        u"Обновяване на 1 прогноза за пътни такси"_s);
    EXPECT_FALSE((RouteStatusInput{}).visible());
}

TEST(RouteStatusPanelView, TimerOnTheManualClock)
{
    // Declared before the window so that it is destroyed after it: the panel holds on to the clock
    // and goes down with its parent window.
    testing::ManualClock clock(*Instant::parseIso(u"2026-12-19T09:00:00Z"_s));
    auto window = testing::makeWindow(QSize(600, 300));
    auto* panel = new RouteStatusPanelView(clock, window.get());
    // A child widget counts as visible only once its window is shown, so without this the
    // visibility check after the first input could not pass.
    window->show();
    EXPECT_FALSE(panel->isVisible()) << "nothing running takes no space";
    const auto elapsedText = [&] { return testing::child<QLabel>(panel, "route-loading-elapsed")->text(); };

    RouteStatusInput alternatives{std::nullopt, false, true, 0, true, false, 1, 3};
    panel->setInput(alternatives);
    EXPECT_TRUE(panel->isVisible());
    // No event loop runs between the advance and the label check, so the label's text has to be
    // refreshed by the advance itself.
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(panel->elapsedSeconds(), 3);
    EXPECT_EQ(elapsedText(), u"3 s"_s);
    // A calculation starting while alternatives load counts afresh.
    RouteStatusInput calculating{std::nullopt, true, false, 0, true, false, 0, 0};
    panel->setInput(calculating);
    EXPECT_EQ(panel->elapsedSeconds(), 0);
    // Seven seconds is past the 6-second border, so with a route already on the map two notes are
    // due: the current route stays, and long routes take longer.
    clock.advance(std::chrono::seconds(7));
    EXPECT_EQ(panel->elapsedSeconds(), 7);
    QStringList notes;
    for (const QLabel* l : panel->findChildren<QLabel*>(u"routeStatusNote"_s))
        notes.append(l->text());
    EXPECT_EQ(notes.size(), 2);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Saving returns false when the file cannot be written, so a missing screenshot folder
        // fails the test.
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"route-status-panel-%1.png"_s.arg(suffix))));
    });
    // Staying busy keeps counting; ending hides it and stops the timer.
    panel->setInput(calculating);
    EXPECT_EQ(panel->elapsedSeconds(), 7);
    panel->setInput(RouteStatusInput{});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->elapsedSeconds(), 0);
    // If the count went on behind the hidden panel, it would read 5 after this advance.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(panel->elapsedSeconds(), 0);
}

} // namespace
} // namespace quorvane
