// The editor's currency drop-down: it follows the pricing state, a choice changes only the
// currency, and its field takes the narrow or wide size of the window.

#include "core/runtime/ProviderContainer.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ui/WorkOrderCurrencySelector.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// Drives the selector against a real pricing notifier, both built on the same `editor` container,
// which is how a change on one side reaches the other. One test goes from box to state and back,
// the other lays the widget out on either side of the width at which its size changes.
TEST(WorkOrderCurrencySelector, AChoiceChangesOnlyTheCurrencyAndTheBoxFollowsTheState)
{
    ProviderContainer app{{}, systemClock()};
    ProviderContainer editor{app, ProviderScope::account};
    EditorPricingNotifier pricing(editor);
    pricing.setPricingType(PricingType::kilometerBased);
    pricing.setPricingPricePerKilometer(1.5);
    pricing.setPricingTotalKilometers(420);
    pricing.setPricingCurrency(u"EUR"_qs);
    // Taken after the setters, so it holds the amounts that a change of currency must leave alone.
    const PricingConfiguration before = pricing.state();

    std::unique_ptr<QWidget> window = makeWindow(QSize(800, 300));
    // The window is the parent and deletes the selector with itself.
    auto* selector = new WorkOrderCurrencySelector(editor, true, window.get());
    window->show();
    QComboBox* box = selector->box();
    EXPECT_EQ(box->currentText(), u"EUR"_qs);
    EXPECT_EQ(box->count(), 12);
    EXPECT_EQ(box->itemText(0), u"BGN"_qs);
    // Index 11 is the last of the 12 entries, so this and the line before pin both ends of the
    // list.
    EXPECT_EQ(box->itemText(11), u"USD"_qs);

    box->setCurrentIndex(0);
    // Qt emits `activated` when a user picks an entry, not when code sets the index, so the pick
    // is completed by hand.
    emit box->activated(0);
    PricingConfiguration expected = before;
    expected.currency = u"BGN"_qs;
    // Comparing the whole configuration catches a change to any field, not just to the three
    // amounts set above.
    EXPECT_EQ(pricing.state(), expected) << "every amount stays as it was";

    pricing.setPricingCurrency(u"CHF"_qs);
    EXPECT_EQ(box->currentText(), u"CHF"_qs) << "the box follows the state";
    EXPECT_EQ(window->findChild<QWidget*>(u"work-order-currency-selector"_qs)->size(), QSize(88, 38));
}

TEST(WorkOrderCurrencySelector, TheFieldTakesTheWindowsWidth)
{
    ProviderContainer app{{}, systemClock()};
    ProviderContainer editor{app, ProviderScope::account};
    struct Case {
        int windowWidth;
        int fieldWidth;
        int boxHeight;
    } cases[] = {{599, 104, 48}, {600, 116, 46}};
    // 599 and 600 are neighbours on either side of the switch: the narrow field is slimmer but
    // taller, 104 by 48 against 116 by 46.
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> window = makeWindow(QSize(c.windowWidth, 300));
        auto* layout = new QVBoxLayout(window.get());
        auto* selector = new WorkOrderCurrencySelector(editor, false, window.get());
        layout->addWidget(selector);
        window->show();
        // Lets the pending layout work run before the sizes are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(selector->width(), c.fieldWidth) << c.windowWidth;
        EXPECT_EQ(window->findChild<QWidget*>(u"work-order-currency-selector"_qs)->height(), c.boxHeight) << c.windowWidth;
    }
}

} // namespace
} // namespace quorvane::testing
