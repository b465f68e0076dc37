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

TEST(UiTestSupportTest, VisibleWidgetFindsTheShownOneOfThatNameAndKindInAnyWindow)
{
    auto main = makeWindow(QSize(300, 200));
    auto* layout = new QVBoxLayout(main.get());
    auto* hiddenButton = new QPushButton(main.get());
    hiddenButton->setObjectName(QStringLiteral("target"));
    layout->addWidget(hiddenButton);
    auto* label = new QLabel(main.get());
    label->setObjectName(QStringLiteral("target"));
    layout->addWidget(label);
    main->show();
    hiddenButton->hide();

    // A window of its own, as sheets and dialogs open.
    auto other = makeWindow(QSize(200, 100));
    auto* otherLayout = new QVBoxLayout(other.get());
    auto* shownButton = new QPushButton(other.get());
    shownButton->setObjectName(QStringLiteral("target"));
    otherLayout->addWidget(shownButton);
    auto* plain = new PlainButton(other.get());
    plain->setObjectName(QStringLiteral("plain"));
    otherLayout->addWidget(plain);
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
