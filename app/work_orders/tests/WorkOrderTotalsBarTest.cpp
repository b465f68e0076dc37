// The totals strip under work-order lists: its texts for loaded, loading, failed, mixed-currency
// and selected figures, the three ways of building it, and the strip itself offscreen with its
// retry; pictures in both themes and languages.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/lists/ui/WorkOrderTotalsBar.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Drops the labels and keeps the order, so a case can list its four values as distance, revenue,
// carrier cost and the difference of the two amounts.
QStringList values(const WorkOrderTotalsBarTexts& texts)
{
    QStringList out;
    for (const auto& [label, value] : texts.figures)
        out.append(value);
    return out;
}

TEST(WorkOrderTotalsBarTexts, LoadedLoadingFailedMixedAndSelected)
{
    // Chosen to show two rules: 1234.567 km is cut to 1234.56 and not rounded to 1234.57, and 1500
    // - 1750 gives a negative result, -250.00.
    const WorkOrderListTotals euro{.count = 4, .distanceKm = 1234.567, .revenue = 1500, .carrierCost = 1750, .currency = u"EUR"_s};
    const AsyncValue<WorkOrderListTotals> loading = AsyncValue<WorkOrderListTotals>::loading();
    const AsyncValue<WorkOrderListTotals> failed = AsyncValue<WorkOrderListTotals>::failure(std::make_exception_ptr(StateError("x")));
    // An empty failure means that no failure text is shown. While totals load or after they
    // failed, the count still comes from the number passed in, such as 120, and the figures show
    // an ellipsis or a dash. For a selection the number moves into the label and the count value
    // stays empty.
    const struct {
        const char* what;
        WorkOrderTotalsBarInputs inputs;
        const char* countLabel;
        const char* countValue;
        QStringList values;
        const char* failure;
    } cases[] = {
        {"loaded", {.totals = euro}, "Work Orders", "4",
            {u"1234.56 km"_s, u"1,500.00 EUR"_s, u"1,750.00 EUR"_s, u"-250.00 EUR"_s}, ""},
        {"loading 120", asyncTotalsBar(loading, 120, false, {}), "Work Orders", "120",
            {QString::fromUtf8("…"), QString::fromUtf8("…"), QString::fromUtf8("…"), QString::fromUtf8("…")}, ""},
        {"failed", asyncTotalsBar(failed, 7, false, [] {}), "Work Orders", "7",
            {QString::fromUtf8("—"), QString::fromUtf8("—"), QString::fromUtf8("—"), QString::fromUtf8("—")}, "Could not load totals."},
        {"mixed", {.totals = WorkOrderListTotals{.count = 2, .distanceKm = 10, .revenue = 5, .currency = std::nullopt}}, "Work Orders", "2",
            {u"10 km"_s, u"Mixed currencies"_s, u"Mixed currencies"_s, u"Mixed currencies"_s}, ""},
        {"selected 3", asyncTotalsBar(AsyncValue<WorkOrderListTotals>::data(WorkOrderListTotals{.count = 3}), 3, true, {}),
            "3 selected", "", {u"0 km"_s, u"0.00 EUR"_s, u"0.00 EUR"_s, u"0.00 EUR"_s}, ""},
    };
    for (const auto& c : cases) {
        const WorkOrderTotalsBarTexts texts = workOrderTotalsBarTexts(c.inputs, Language::english);
        EXPECT_EQ(texts.countLabel, QString::fromUtf8(c.countLabel)) << c.what;
        EXPECT_EQ(texts.countValue, QString::fromUtf8(c.countValue)) << c.what;
        EXPECT_EQ(values(texts), c.values) << c.what;
        EXPECT_EQ(texts.failure, QString::fromUtf8(c.failure)) << c.what;
    }
    // The filter tooltip only over the list's own totals, never over a selection.
    EXPECT_EQ(workOrderTotalsBarTexts(asyncTotalsBar(loading, 120, false, {}), Language::english).stripTooltip,
        u"Totals include all work orders matching the active filters."_s);
    EXPECT_TRUE(workOrderTotalsBarTexts(asyncTotalsBar(loading, 3, true, {}), Language::english).stripTooltip.isEmpty());
    // Totals handed in directly carry no tooltip either, since the strip cannot know that they
    // stand for a filtered list.
    EXPECT_TRUE(workOrderTotalsBarTexts({.totals = euro}, Language::english).stripTooltip.isEmpty());
    EXPECT_TRUE(asyncTotalsBar(loading, 1, false, [] {}).loading);
    EXPECT_FALSE(asyncTotalsBar(loading, 1, false, [] {}).onRetry) << "no retry while it loads";
    const WorkOrderTotalsBarTexts bulgarian = workOrderTotalsBarTexts(asyncTotalsBar(loading, 3, true, {}), Language::bulgarian);
    EXPECT_EQ(bulgarian.countLabel, QString::fromUtf8("3 избрани"));
    // Without a common currency the amount itself is not shown, whatever its value.
    EXPECT_EQ(totalsAmountText(1, std::nullopt, Language::bulgarian), QString::fromUtf8("Смесени валути"));

    // Summed from loaded work orders: no currency named reads EUR; EUR with BGN is mixed.
    Trip plain;
    // The distance is in metres: two work orders of 100000 add up to the 200 km expected below.
    plain.totalDistance = 100000;
    plain.supplierPrice = 100;
    Trip leva = plain;
    leva.pricingConfiguration = PricingConfiguration{.currency = u"BGN"_s};
    EXPECT_EQ(localTripTotalsBar({plain, plain}).totals->currency, u"EUR"_s);
    EXPECT_EQ(localTripTotalsBar({plain, plain}).totals->distanceKm, 200);
    // The work order without a currency counts as EUR, so together with BGN there is no common
    // currency and the field stays empty.
    EXPECT_FALSE(localTripTotalsBar({plain, leva}).totals->currency);
}

// Puts a failed, a loaded and a loading strip into one window and takes them through a retry, new
// inputs, a change of language and a change of theme. The steps share these widgets, so each
// starts from the state the one before left.
TEST(WorkOrderTotalsBarTest, TheStripRetriesAndIsPictured)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1100, 200));
    auto* layout = new QVBoxLayout(window.get());
    int retries = 0;
    const AsyncValue<WorkOrderListTotals> failed = AsyncValue<WorkOrderListTotals>::failure(std::make_exception_ptr(StateError("x")));
    // The strips belong to the window. The callback holds a reference to the local counter, which
    // is declared before the strip and lives until the test ends.
    auto* bar = new WorkOrderTotalsBar(asyncTotalsBar(failed, 7, false, [&] { ++retries; }), window.get());
    auto* loaded = new WorkOrderTotalsBar(
        {.totals = WorkOrderListTotals{.count = 12, .distanceKm = 8450.5, .revenue = 24800, .carrierCost = 18350.4, .currency = u"EUR"_s}},
        window.get());
    auto* loading = new WorkOrderTotalsBar(asyncTotalsBar(AsyncValue<WorkOrderListTotals>::loading(), 120, true, {}), window.get());
    layout->addWidget(bar);
    layout->addWidget(loaded);
    layout->addWidget(loading);
    layout->addStretch();
    window->show();
    EXPECT_EQ(child<QLabel>(bar, "workOrderTotalsFailure")->text(), u"Could not load totals."_s);
    testing::click(child<QPushButton>(bar, "workOrderTotalsRetry"));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(bar->toolTip(), u"Totals include all work orders matching the active filters."_s);
    EXPECT_EQ(child<QWidget>(loading, "workOrderTotalsSpinner")->accessibleName(), u"Loading data..."_s);
    // Uses findChild directly because the button is expected to be absent and a null pointer is
    // the right answer here.
    EXPECT_FALSE(loaded->findChild<QPushButton*>(u"workOrderTotalsRetry"_s));
    // Still failed, but now without a callback, so the strip must drop the button it already
    // shows. The check follows without running the event loop; a button merely marked for later
    // deletion but still a child of the strip would be found.
    bar->setInputs(asyncTotalsBar(failed, 7, false, {}));
    EXPECT_FALSE(bar->findChild<QPushButton*>(u"workOrderTotalsRetry"_s)) << "no retry without a callback";
    // Wider than the window (Bulgarian's labels), a strip scrolls sideways with its text whole
    // above the scroll bar.
    AppStrings::setScope(window.get(), Language::bulgarian);
    testing::settleEvents(3);
    // A horizontal scroll bar takes its height from the viewport. The strip has to grow by that
    // much, or the lower part of its text would be cut off.
    for (WorkOrderTotalsBar* shown : {bar, loaded, loading}) {
        EXPECT_GE(shown->viewport()->height(), shown->widget()->sizeHint().height())
            << "scrolls: " << shown->horizontalScrollBar()->isVisible();
    }
    AppStrings::setScope(window.get(), Language::english);
    testing::saveThemedPictures(window.get(), u"work-order-totals-bar"_s);
    // A switch of theme alone draws the strip again: its icons and lines kept the light theme's
    // colours on the dark strip.
    for (bool dark : {true, false}) {
        // The theme is set for the application and for the window, and the events are run before
        // the icon is read. Going to dark and back to light proves the redraw in both directions.
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
        testing::settleEvents(3);
        // Takes the first label inside the chip as its icon; value(0) gives null when there is
        // none, which the ASSERT catches before the pixmap is read.
        const QLabel* icon = child<QWidget>(loaded, "workOrderTotalsChip1")->findChildren<QLabel*>().value(0);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(testing::iconInk(QIcon(icon->pixmap()), 15), theme.scheme.onSurfaceVariant.rgb()) << (dark ? "dark" : "light");
    }
}

} // namespace
} // namespace quorvane
