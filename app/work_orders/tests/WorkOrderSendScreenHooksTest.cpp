#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "testing/ManualClock.h"
#include "work_orders/ui/WorkOrderSendScreenHooks.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Where a send's messages go: the message place noted when it started while that lives, else the
// screen's own while the screen is shown, else nowhere.
TEST(WorkOrderSendScreenHooks, MessagesFollowTheRememberedPlaceThenTheScreen)
{
    testing::ManualClock clock;
    ProviderContainer account({}, clock);
    auto window = testing::makeWindow(QSize(600, 400));
    auto* first = new MessageHost(window.get(), clock);
    auto* screen = new QWidget(window.get());
    WorkOrderSendController controller(workOrderSendScreen(screen, account));
    controller.rememberMessenger();

    controller.showSuccess(u"Work order sent successfully to a@b.bg"_qs);
    EXPECT_EQ(first->currentText(), u"Work order sent successfully to a@b.bg"_qs);
    EXPECT_EQ(first->currentTone(), MessageHost::Tone::success);
    first->dismissCurrent();

    // The remembered place went (the window's host was rebuilt): the screen's nearest one speaks.
    delete first;
    auto* second = new MessageHost(window.get(), clock);
    controller.showError(u"Failed to send work order. Please check your Gmail connection."_qs);
    EXPECT_EQ(second->currentText(), u"Failed to send work order. Please check your Gmail connection."_qs);
    EXPECT_EQ(second->currentTone(), MessageHost::Tone::error);
    second->dismissCurrent();

    // The screen closed and nothing was remembered: nothing is said anywhere.
    auto* other = new QWidget(window.get());
    WorkOrderSendController late(workOrderSendScreen(other, account));
    delete other;
    late.showSuccess(u"late"_qs);
    EXPECT_TRUE(second->currentText().isEmpty());
}

} // namespace
} // namespace quorvane
