/*
 * Checks the parts that frame the work order editor: a strip of actions, a two-column layout and a
 * card that folds. The strip's choice of mode is first tested as a plain calculation, then on a
 * live widget whose window is made narrower step by step. The live tests build a window, show it
 * and let events run before reading geometry or visibility, since neither is settled earlier.
 * Widgets are found by object name, which makes those names part of what the tests fix.
 */
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/EditorFrameBlocks.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

TEST(EditorActionStripTest, ModeFollowsTheRoomForLabelsThenIcons)
{
    // Two labels of 60 and 100 px: 8 + (60 + 58) + (100 + 58) = 284 labelled; 48 * 2 + 8 = 104 icons.
    const struct {
        // The widths sit on both sides of each limit, which shows that the limits are inclusive:
        // 284 still has labels and 283 does not, 104 still has icons and 103 does not.
        int width;
        EditorActionStripMode mode;
    } cases[] = {{284, EditorActionStripMode::labelled}, {283, EditorActionStripMode::icons}, {104, EditorActionStripMode::icons},
        {103, EditorActionStripMode::menu}, {0, EditorActionStripMode::menu}};
    for (const auto& c : cases)
        EXPECT_EQ(editorActionStripMode(c.width, {60, 100}), c.mode) << c.width;
    // With no actions the answer is labelled even at width 0, where two labels gave the menu.
    EXPECT_EQ(editorActionStripMode(0, {}), EditorActionStripMode::labelled) << "nothing to show";
}

TEST(EditorActionStripTest, ButtonsIconsOrMoreAndOffWhileSaving)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1000, 80));
    auto* layout = new QVBoxLayout(window.get());
    int pdf = 0;
    auto* strip = new EditorActionStrip(window.get());
    // The second action has no operation and must come out disabled. The third has an empty
    // lambda, which does nothing but still counts as an operation, so it stays enabled.
    strip->setActions({{u"strip-pdf"_s, u"Generate PDF"_s, 0xe415, [&] { ++pdf; }, QString()},
        {u"strip-send"_s, u"Send to Driver"_s, 0xe163, {}, u"Select a driver to send this work order through the app."_s},
        {u"strip-mail"_s, u"Email Work Order"_s, 0xe0be, [] {}, QString()}});
    layout->addWidget(strip);
    window->show();
    // The strip may hold several widgets of one name for its different modes, so this returns the
    // one currently shown, or null if the mode shows none.
    const auto shown = [&](const char* name) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(window.get()))
                return w;
        return nullptr;
    };
    ASSERT_TRUE(testing::eventually([&] { return strip->mode() == EditorActionStripMode::labelled && shown("strip-pdf"); }));
    auto* button = qobject_cast<QPushButton*>(shown("strip-pdf"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Generate PDF"_s);
    testing::click(button);
    EXPECT_EQ(pdf, 1);
    EXPECT_FALSE(shown("strip-send")->isEnabled()) << "an action without its operation";
    EXPECT_EQ(shown("strip-send")->toolTip(), u"Select a driver to send this work order through the app."_s);
    EXPECT_EQ(shown("strip-mail")->toolTip(), u"Email Work Order"_s) << "no tooltip: the label";

    strip->setSaving(true);
    EXPECT_FALSE(shown("strip-pdf")->isEnabled());
    EXPECT_FALSE(shown("strip-mail")->isEnabled());
    // Saving has to end here, or the menu entries read below would not show which actions are off
    // by themselves.
    strip->setSaving(false);

    // By the sum in the test above, three icons need 3 * 48 + 8 = 152 px. A window of 200 leaves
    // that much after the layout's margins, but too little for labels; one of 120 does not even
    // fit the icons.
    window->resize(200, 80);
    ASSERT_TRUE(testing::eventually([&] { return strip->mode() == EditorActionStripMode::icons && shown("strip-pdf"); }));
    EXPECT_EQ(shown("strip-pdf")->size(), QSize(48, 48));
    EXPECT_TRUE(qobject_cast<QToolButton*>(shown("strip-pdf")));

    window->resize(120, 80);
    ASSERT_TRUE(testing::eventually([&] { return strip->mode() == EditorActionStripMode::menu && shown("work-order-editor-more"); }));
    EXPECT_EQ(shown("strip-pdf"), nullptr);
    auto* more = qobject_cast<QToolButton*>(shown("work-order-editor-more"));
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    QStringList items;
    // An action without its operation stays listed in the menu, only disabled, so the order and
    // number of entries match the buttons.
    for (QAction* action : more->menu()->actions())
        items.append(action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    EXPECT_EQ(items, (QStringList{u"Generate PDF"_s, u"Send to Driver (off)"_s, u"Email Work Order"_s}));
    // The menu entry runs the same operation as the button did, taking the counter from 1 to 2.
    more->menu()->actions().first()->trigger();
    EXPECT_EQ(pdf, 2);
    strip->setSaving(true);
    EXPECT_FALSE(qobject_cast<QToolButton*>(shown("work-order-editor-more"))->isEnabled());
}

TEST(EditorSplitLayoutTest, SideBySideFrom700WithTheDividerInTheMiddle)
{
    // 699 and 700 sit on either side of the switch; 901 adds an odd width for the rounding of the
    // middle.
    for (const int width : {699, 700, 901}) {
        SCOPED_TRACE(width);
        auto window = testing::makeWindow(QSize(width, 300));
        auto* layout = new QVBoxLayout(window.get());
        // Without this the layout's margins would make the split narrower than the window, and the
        // wait for an equal width would never succeed.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* left = new QLineEdit;
        auto* right = new QLineEdit;
        auto* split = new EditorSplitLayout(left, right, 24, window.get());
        layout->addWidget(split);
        window->show();
        ASSERT_TRUE(testing::eventually([&] { return split->width() == width; }));
        QApplication::processEvents();
        auto* divider = split->findChild<QWidget*>(u"work-order-split-divider"_s);
        ASSERT_NE(divider, nullptr);
        if (width >= 700) {
            EXPECT_TRUE(split->isSideBySide());
            EXPECT_TRUE(divider->isVisible());
            EXPECT_EQ(divider->x(), (width - 1) / 2);
            EXPECT_EQ(left->y(), right->y()) << "tops aligned";
            EXPECT_GE(right->x() - (left->x() + left->width()), 24);
        } else {
            EXPECT_FALSE(split->isSideBySide());
            EXPECT_FALSE(divider->isVisible());
            // Stacked, the same 24 given to the constructor becomes the least vertical gap.
            EXPECT_GE(right->y() - (left->y() + left->height()), 24);
            EXPECT_EQ(left->width(), right->width());
        }
    }
}

TEST(EditorOptionalCardTest, TheHeaderOpensItAndAutoExpandOpensItOnce)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(520, 400));
    auto* layout = new QVBoxLayout(window.get());
    auto* body = new QLabel(u"Stops and driver notes"_s);
    auto* summary = new QLabel(u"3 stops · published"_s);
    auto* card = new EditorOptionalCard({.title = u"Driver route"_s, .description = u"What the driver app shows."_s, .icon = 0xe55f,
                                            .content = body, .summary = summary, .initiallyExpanded = false},
        window.get());
    layout->addWidget(card);
    // Nothing is checked on this block; it stands below the card and so appears in the saved
    // pictures of the window.
    layout->addWidget(editorFieldBlock(u"Supplier order number"_s, u"As the supplier prints it"_s, new QLineEdit, window.get()));
    layout->addStretch();
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(body->isVisible());
    EXPECT_TRUE(summary->isVisible()) << "closed: the summary in place of the description";
    EXPECT_FALSE(card->findChild<QLabel*>(u"editor-optional-card-description"_s)->isVisible());
    EXPECT_EQ(card->findChild<QLabel*>(u"editor-optional-card-marker"_s)->text(), u"Optional"_s);
    QWidget* header = card->findChild<QWidget*>(u"editor-optional-card-header"_s);
    QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    EXPECT_TRUE(card->isExpanded());
    EXPECT_TRUE(body->isVisible());
    EXPECT_FALSE(summary->isVisible());
    EXPECT_TRUE(card->findChild<QLabel*>(u"editor-optional-card-description"_s)->isVisible());
    // Runs with the card open, so each picture shows the body and the description.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QApplication::processEvents();
        window->grab().save(QDir(testing::screenshotDir()).filePath(u"editor-optional-card-"_s + suffix + u".png"_s));
        // The card follows a switch of theme: its marker kept the light theme's grey on the dark card.
        EXPECT_EQ(card->findChild<QLabel*>(u"editor-optional-card-marker"_s)->palette().color(QPalette::WindowText),
                  themeOf(card).scheme.onSurfaceVariant)
            << qPrintable(suffix);
    });
    QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    EXPECT_FALSE(card->isExpanded());

    // Turning true opens a closed card; staying true does not reopen one the user closed.
    card->setAutoExpand(true);
    EXPECT_TRUE(card->isExpanded());
    card->setExpanded(false);
    // Auto-expand acts on the change from false to true. It is already true here, so the second
    // call leaves the card closed.
    card->setAutoExpand(true);
    EXPECT_FALSE(card->isExpanded());
    // The language changes while the card is on screen; its marker has to be translated in place,
    // without building the card again.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(testing::eventually([&] {
        return card->findChild<QLabel*>(u"editor-optional-card-marker"_s)->text() == QString::fromUtf8("Незадължително");
    }));
}

} // namespace
} // namespace quorvane
