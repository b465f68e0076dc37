// The screen tests' own lookups: what they find is what the user sees, in whatever window.

#include "UiTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A button class with no meta-object of its own, as some sheets are.
class PlainButton : public QPushButton {
public:
    using QPushButton::QPushButton;
};

// `widget`, named `name`, put in `window`'s column.
template<typename T>
T* placed(QWidget* window, T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    window->layout()->addWidget(widget);
    return widget;
}

TEST(UiTestSupportTest, VisibleWidgetFindsTheShownOneOfThatNameAndKindInAnyWindow)
{
    auto window = makeWindow(QSize(300, 200));
    new QVBoxLayout(window.get());
    auto* hiddenButton = placed(window.get(), new QPushButton, "target");
    auto* label = placed(window.get(), new QLabel, "target");
    window->show();
    hiddenButton->hide();

    // A window of its own, as sheets and dialogs open.
    auto other = makeWindow(QSize(200, 100));
    new QVBoxLayout(other.get());
    auto* shownButton = placed(other.get(), new QPushButton, "target");
    auto* plain = placed(other.get(), new PlainButton, "plain");
    other->show();

    EXPECT_EQ(visibleWidget<QPushButton>(QStringLiteral("target")), shownButton);
    EXPECT_EQ(visibleWidget<QLabel>(QStringLiteral("target")), label);
    EXPECT_NE(visibleWidget(QStringLiteral("target")), nullptr);
    EXPECT_EQ(visibleWidget<PlainButton>(QStringLiteral("plain")), plain);
    EXPECT_EQ(visibleWidget<PlainButton>(QStringLiteral("target")), nullptr);
    EXPECT_EQ(visibleWidget(QStringLiteral("nobody")), nullptr);

    other->hide();
    EXPECT_EQ(visibleWidget<QPushButton>(QStringLiteral("target")), nullptr);
    EXPECT_EQ(visibleWidget(QStringLiteral("plain")), nullptr);
    EXPECT_EQ(visibleWidget(QStringLiteral("target")), label);
}

} // namespace
