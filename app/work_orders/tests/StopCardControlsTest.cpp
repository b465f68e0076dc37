// The stop card header's breakpoints and its completion box: the state's word as tooltip, beside
// the box only on wide headers.

#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/StopCardParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

TEST(StopCardHeaderModeTest, Breakpoints)
{
    const struct {
        int width;
        bool compact;
        double scale;
        StopCardHeaderMode mode;
    } cases[] = {
        {299, true, 1.0, {true, true, false}},
        {300, true, 1.0, {true, false, false}},
        {299, false, 1.0, {true, false, false}},
        {350, true, 1.3, {true, true, false}},
        {479, false, 1.0, {true, false, false}},
        {480, false, 1.0, {false, false, false}},
        {639, false, 1.0, {false, false, false}},
        {640, false, 1.0, {false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopCardHeaderMode(c.width, c.compact, c.scale), c.mode) << c.width << " " << c.compact << " " << c.scale;
}

TEST(StopCardHeaderModeTest, TheCompletionWordShowsBesideTheBoxWhenWide)
{
    auto window = testing::makeWindow(QSize(800, 200));
    auto* layout = new QVBoxLayout(window.get());
    auto* header = new StopCardHeader(nullptr, {.onTypeChanged = [](ActivityType) {}, .onCompletedChanged = [](bool) {}, .onRemove = [] {}},
        window.get());
    layout->addWidget(header);
    header->setState(2, ActivityType::loading, false, true, true, true);
    window->show();
    auto* box = child<QCheckBox>(header, "activity-completed");
    ASSERT_TRUE(testing::eventually([&] { return header->width() >= 640; }));
    EXPECT_TRUE(testing::eventually([&] { return box->text() == u"Mark Complete"_s; }));
    EXPECT_EQ(box->toolTip(), u"Mark Complete"_s);
    header->setState(2, ActivityType::loading, true, true, true, true);
    EXPECT_EQ(box->text(), u"Completed"_s);
    window->resize(500, 200);
    ASSERT_TRUE(testing::eventually([&] { return box->text().isEmpty(); })) << "only the box below 640 px";
    EXPECT_EQ(box->toolTip(), u"Completed"_s);
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(testing::eventually([&] { return box->toolTip() == QString::fromUtf8("Завършени"); }));

    // On a compact screen the third stop's number stands in the header, under its key.
    auto* badge = header->findChild<QLabel*>(u"activity-header-number-2"_s);
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible()) << "the window is 500 px wide";
    EXPECT_EQ(badge->text(), u"3"_s);
    EXPECT_EQ(badge->accessibleName(), QString::fromUtf8("Дейност 3"));
    window->resize(800, 200);
    EXPECT_TRUE(testing::eventually([&] { return !badge->isVisible(); })) << "wider screens show it beside the card";
}

} // namespace
} // namespace quorvane
