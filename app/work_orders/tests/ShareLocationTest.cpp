// The share-location dialog's work orders: running ones only, the best match first and
// preselected; a failing e-mail read is no failure; a closed dialog gets nothing.

#include "core/shell/CommonTexts.h"
#include "testing/RunTask.h"
#include "work_orders/api/ShareLocationContext.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

Trip withStatus(const char* id, const char* status)
{
    Trip t;
    t.id = QString::fromLatin1(id);
    t.status = QString::fromLatin1(status);
    return t;
}

TEST(ShareLocationContextTest, RunningWorkOrdersAndTheSender)
{
    ShareLocationHooks hooks;
    auto open = [] { return true; };
    // With no hook set the result is still a context, just an empty one; an empty optional is kept
    // for the closed dialog checked at the end.
    const auto none = testing::runTask(loadShareLocationContext(hooks, open, Language::english));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->workOrders.isEmpty());
    EXPECT_FALSE(none->selectedWorkOrderId);
    EXPECT_FALSE(none->emailConnected);

    hooks.vehicleMatch = []() -> QCoro::Task<std::optional<VehicleWorkOrderMatch>> {
        // Three candidates go in: "done" is the match itself but completed, and "x" is a draft, so
        // "run" is the one left and becomes the preselection.
        co_return VehicleWorkOrderMatch{withStatus("done", "completed"), {withStatus("run", "in_progress"), withStatus("x", "draft")}};
    };
    hooks.activeEmailConnection = []() -> QCoro::Task<std::optional<SharingEmailConnection>> {
        throw std::runtime_error("token expired");
        // Never reached, but a co_return makes the lambda a coroutine: the throw then surfaces
        // when the task is awaited, not at the call.
        co_return std::nullopt;
    };
    const auto offered = testing::runTask(loadShareLocationContext(hooks, open, Language::english));
    ASSERT_TRUE(offered);
    ASSERT_EQ(offered->workOrders.size(), 1);
    EXPECT_EQ(offered->selectedWorkOrderId, u"run"_qs);
    EXPECT_FALSE(offered->emailConnected);
    EXPECT_FALSE(offered->errorText);

    hooks.vehicleMatch = []() -> QCoro::Task<std::optional<VehicleWorkOrderMatch>> {
        throw std::runtime_error("fleet offline");
        co_return std::nullopt;
    };
    // A failing vehicle read still yields a context, now with an error text in the language passed
    // in. The failing e-mail read above sets none.
    const auto failed = testing::runTask(loadShareLocationContext(hooks, open, Language::bulgarian));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->errorText, commonTexts::unavailable.pick(Language::bulgarian));
    // The vehicle hook still throws here, yet a closed dialog gets an empty optional and no error
    // text.
    EXPECT_FALSE(testing::runTask(loadShareLocationContext(hooks, [] { return false; }, Language::english)));
}

} // namespace
} // namespace quorvane
