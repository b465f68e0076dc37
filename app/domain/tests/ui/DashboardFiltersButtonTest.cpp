/*
 * Drives the filters button and the sheet it opens by clicking widgets in a test window, then
 * checks the badge count, the colours, the texts and the notifier's state. Widgets inside the
 * sheet are found by object name, so those names are part of what is tested. Each notifier is
 * declared before its window, so the window and its widgets are destroyed first. Closing is
 * awaited by polling, because the sheet may outlive the click that ends it.
 */
#include "domain/ui/DashboardFiltersButton.h"

#include "core/shell/AppStrings.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "domain/home/DashboardFiltersNotifier.h"
#include "domain/ui/TruckFilterButton.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"

#include <QPushButton>

using namespace quorvane;
using namespace quorvane::testing;

TEST(DashboardFiltersButton, BadgeColoursAndClearAll)
{
    ManualClock clock;
    auto store = std::make_shared<MemoryPreferenceStore>();
    DashboardFiltersNotifier filters(
        QStringLiteral("dashboard_filters_test"),
        [store]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> { co_return store; }, clock);
    filters.clearAll(); // no trucks, customers or dates
    auto window = makeWindow();
    auto* button = new DashboardFiltersButton(filters, {}, window.get());
    window->show();
    EXPECT_EQ(button->badgeCount(), 0);
    EXPECT_TRUE(button->styleSheet().contains(cssColor(themeOf(button).palette.neutral300)));
    EXPECT_EQ(button->text(), QStringLiteral("Filters"));

    click(button);
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost"));
    ASSERT_NE(sheet, nullptr);
    // The sheet builds its clear button only when some filter is active, so null is the expected
    // result here.
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("dashboardFiltersClearAll")), nullptr);
    click(child<QPushButton>(sheet, "dashboardFiltersApply"));
    // The old host must be gone before the next click, or the later lookup by the same name could
    // return the closing sheet.
    ASSERT_TRUE(eventually([&] { return !window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost")); }));

    // No refresh is called by hand: the button hears the notifier's stateChanged. One truck id
    // makes one active kind of filter, so the badge goes from 0 to 1.
    filters.setTruckIds({QStringLiteral("t1")});
    EXPECT_EQ(button->badgeCount(), 1);
    EXPECT_TRUE(button->styleSheet().contains(cssColor(themeOf(button).scheme.primary)));
    click(button);
    sheet = window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost"));
    ASSERT_NE(sheet, nullptr);
    click(child<QPushButton>(sheet, "dashboardFiltersClearAll"));
    // The handler clears the notifier before it finishes the sheet, so the state can be read right
    // after the click.
    EXPECT_EQ(activeFilterCount(filters.state()), 0);
    EXPECT_EQ(filters.state().datePreset, DateRangePreset::allTime);
    EXPECT_EQ(button->badgeCount(), 0);
}

TEST(DashboardFiltersButton, OpenedSheetCompletesWhenClosed)
{
    ManualClock clock;
    auto store = std::make_shared<MemoryPreferenceStore>();
    DashboardFiltersNotifier filters(
        QStringLiteral("dashboard_filters_sheet_test"),
        [store]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> { co_return store; }, clock);
    // A filter has to be active, or the sheet would have no clear button to click below.
    filters.setTruckIds({QStringLiteral("t1")});
    auto window = makeWindow();
    window->show();

    bool closed = false;
    // The captures live in the lambda object, not in the coroutine frame, so the lambda is kept in
    // a named variable that outlasts the suspended task.
    auto open = [&]() -> QCoro::Task<> {
        co_await openDashboardFiltersSheet(window.get(), filters);
        closed = true;
    };
    // The task runs at once up to its first suspension, so the sheet already exists when the call
    // returns while closed is still false.
    auto task = open();
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(closed);
    click(child<QPushButton>(sheet, "dashboardFiltersClearAll"));
    ASSERT_TRUE(eventually([&] { return closed; }));
    EXPECT_EQ(activeFilterCount(filters.state()), 0);
}

// The truck field is made before the sheet joins the window: it reads the language and theme of the
// window the sheet opens over, not those of no window.
TEST(DashboardFiltersButton, TheSheetsTruckFieldSpeaksTheWindowsLanguage)
{
    OutsideScopeReads outsideScope;
    ManualClock clock;
    auto store = std::make_shared<MemoryPreferenceStore>();
    DashboardFiltersNotifier filters(
        QStringLiteral("dashboard_filters_language_test"),
        [store]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> { co_return store; }, clock);
    filters.clearAll();
    auto window = makeWindow();
    // The scope is set before the button and the sheet are made, as their texts are read during
    // construction.
    AppStrings::setScope(window.get(), Language::bulgarian);
    auto* button = new DashboardFiltersButton(
        filters,
        [](const QSet<QString>& selected, std::function<void(QSet<QString>)> confirmed) {
            // The field is made without a parent, so it has no ancestor to take a language from.
            // It depends on the scope that the sheet's builder opens around this call.
            return new TruckFilterButton({}, selected, std::move(confirmed));
        },
        window.get());
    window->show();
    click(button);
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(child<QPushButton>(sheet, "truckFilterButton")->text(), QStringLiteral("Всички камиони"));
    EXPECT_EQ(child<QPushButton>(sheet, "dashboardFiltersApply")->text(), QStringLiteral("Приложи"));
    EXPECT_TRUE(outsideScope.shown().isEmpty()) << outsideScope.shown().join(u'\n').toStdString();
    click(child<QPushButton>(sheet, "dashboardFiltersApply"));
    ASSERT_TRUE(eventually([&] { return !window->findChild<AppBottomSheet*>(QStringLiteral("dashboardFiltersSheetHost")); }));
}
