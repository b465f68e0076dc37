// The screen tests' own lookups and waits: what they find is what the user sees, in whatever
// window, and a picture shows it as it stays.

#include "StillPicture.h"
#include "UiTestSupport.h"

#include "core/ui/EntryWidth.h"
#include "core/ui/ScreenState.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest-spi.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace Qt::StringLiterals;

namespace {

// A button class with no meta-object of its own, as some sheets are.
class PlainButton : public QPushButton {
public:
    using QPushButton::QPushButton;
};

// A dialog class with no meta-object of its own, beside the plain dialogs it must not be taken for.
class PickerDialog : public QDialog {
public:
    using QDialog::QDialog;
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

    // Of a kind whatever its name (a kind of this test's own, which no other window shows).
    EXPECT_EQ(visibleWidget<PlainButton>(), plain);

    other->hide();
    EXPECT_EQ(visibleWidget<QPushButton>(QStringLiteral("target")), nullptr);
    EXPECT_EQ(visibleWidget(QStringLiteral("plain")), nullptr);
    EXPECT_EQ(visibleWidget(QStringLiteral("target")), label);
    EXPECT_EQ(visibleWidget<PlainButton>(), nullptr);
}

TEST(UiTestSupportTest, EventuallyShownWaitsForTheDialogOfThatKindAndNameAndGivesIt)
{
    // Shown before the one looked for, and never to be given: another kind of that name, that kind
    // of another name, and that kind and name closed again (as a closed dialog lingers until deleted).
    QDialog otherKind;
    otherKind.setObjectName(QStringLiteral("picker"));
    otherKind.show();
    PickerDialog otherName;
    otherName.setObjectName(QStringLiteral("filter"));
    otherName.show();
    PickerDialog closed;
    closed.setObjectName(QStringLiteral("picker"));
    closed.show();
    closed.hide();
    auto window = makeWindow(QSize(300, 200));
    window->show();

    struct Case {
        const char* name;
        // Makes the dialog to be shown a moment later, not yet shown.
        std::function<PickerDialog*()> make;
    };
    const Case cases[] = {
        {"a window of its own", [] { return new PickerDialog; }},
        {"a dialog over the window", [&] { return new PickerDialog(window.get()); }},
        {"one there hidden before", [&] {
             auto* dialog = new PickerDialog(window.get());
             dialog->show();
             dialog->hide();
             return dialog;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PickerDialog> dialog(c.make());
        dialog->setObjectName(QStringLiteral("picker"));
        QTimer::singleShot(50, dialog.get(), &QWidget::show);
        PickerDialog* found = eventuallyShown<PickerDialog>(QStringLiteral("picker"));
        EXPECT_EQ(found, dialog.get());
        EXPECT_TRUE(found && found->isVisible()) << "given before it was shown";
    }

    EXPECT_EQ(eventuallyShown<PickerDialog>(QStringLiteral("picker"), 200), nullptr) << "none of that kind and name is shown";
    // Of that kind whatever its name: the one of another name.
    EXPECT_EQ(eventuallyShown<PickerDialog>(200), &otherName);
}

// A view that follows its language as the screens do: the next turn after the change it drops its
// body for a new one, which takes its full height only a turn after it is first shown.
class RebuiltView : public QWidget {
public:
    explicit RebuiltView(QWidget* parent) : QWidget(parent)
    {
        new QVBoxLayout(this);
        build();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        rebuildOnLookChange(this, event, m_pending, [this] { build(); });
    }

private:
    void build()
    {
        if (m_body) {
            m_body->hide();
            m_body->deleteLater();
        }
        m_body = new QLabel(AppStrings::of(this).language() == Language::english ? QStringLiteral("Loaded") : QStringLiteral("Заредено"));
        m_body->setObjectName(QStringLiteral("body"));
        layout()->addWidget(m_body);
        QLabel* body = m_body;
        afterFirstFrame(body, [body] { body->setMinimumHeight(120); });
    }

    QPointer<QLabel> m_body;
    bool m_pending = false;
};

// Settled, a window shows what a change of language leaves for the event loop: the rebuilt body in
// place of the old one, shown, laid out and grown as it stays.
TEST(UiTestSupportTest, SettleWindowShowsTheRebuildThatALanguageChangeLeavesForLater)
{
    auto window = makeWindow(QSize(300, 200));
    new QVBoxLayout(window.get());
    auto* view = placed(window.get(), new RebuiltView(window.get()), "view");
    window->show();
    settleWindow(window.get());
    ASSERT_EQ(view->findChildren<QLabel*>(QStringLiteral("body")).size(), 1);

    AppStrings::setScope(window.get(), Language::bulgarian);
    settleWindow(window.get());
    const QList<QLabel*> bodies = view->findChildren<QLabel*>(QStringLiteral("body"));
    ASSERT_EQ(bodies.size(), 1) << "the old body is deleted";
    QLabel* body = bodies.front();
    EXPECT_EQ(body->text(), QStringLiteral("Заредено"));
    EXPECT_TRUE(body->isVisible());
    EXPECT_GE(body->height(), 120) << "grown a turn after it was shown";
    EXPECT_EQ(body->geometry(), view->layout()->contentsRect());

    // A part the test itself drops (as closing a sheet does) is gone, and the view takes its room.
    auto* note = placed(window.get(), new QLabel(QStringLiteral("Saved")), "note");
    settleWindow(window.get());
    const int shared = view->height();
    note->deleteLater();
    settleWindow(window.get());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("note")), nullptr);
    EXPECT_GT(view->height(), shared);
}

// A picture waits until a search field's clear button has faded in with a text, and out with
// the text gone: Qt's fade is no child of the button, and it draws the same before its first step.
TEST(UiTestSupportTest, UntilStillWaitsForTheClearButtonsFade)
{
    auto window = makeWindow(QSize(300, 80));
    new QVBoxLayout(window.get());
    auto* edit = placed(window.get(), new QLineEdit, "search");
    edit->setClearButtonEnabled(true);
    window->show();
    ASSERT_TRUE(untilStill(window.get()));
    QToolButton* button = nullptr;
    for (QToolButton* candidate : edit->findChildren<QToolButton*>())
        if (candidate->defaultAction() && candidate->defaultAction()->objectName() == u"_q_qlineeditclearaction")
            button = candidate;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->property("opacity").isValid());

    edit->setText(QStringLiteral("Gamma"));
    ASSERT_TRUE(untilStill(window.get()));
    EXPECT_EQ(button->property("opacity").toReal(), 1.0) << "faded in";
    edit->clear();
    ASSERT_TRUE(untilStill(window.get()));
    EXPECT_EQ(button->property("opacity").toReal(), 0.0) << "faded out";
}

} // namespace

// A picture fails on an entry that shows its text scrolled: one narrower than the width its
// figure needs, with or without an icon inside it; at that width, or marked over-long on purpose,
// it passes. The check and entryWidthFor agree where an entry starts to cut.
TEST(UiTestSupportTest, APictureFailsOnAnEntryThatCutsTheStartOfItsText)
{
    ensureFonts();
    for (const bool withIcon : {false, true}) {
        SCOPED_TRACE(withIcon ? "with an icon" : "plain");
        auto window = makeWindow(QSize(400, 200));
        auto* column = new QVBoxLayout(window.get());
        auto* price = placed(window.get(), new QLineEdit(u"BGN 2450.00"_s), "price");
        if (withIcon) {
            QPixmap search(16, 16);
            search.fill(Qt::darkGray);
            price->addAction(QIcon(search), QLineEdit::TrailingPosition);
        }
        column->setAlignment(price, Qt::AlignLeft);
        // The focus elsewhere: the entry with it is not looked at.
        auto* other = placed(window.get(), new QPushButton(u"Other"_s), "other");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        other->setFocus();
        ASSERT_FALSE(price->hasFocus());
        const int needs = entryWidthFor(price, price->text());
        price->setFixedWidth(needs);
        settleWindow(window.get());
        expectEntriesWhole(window.get(), u"whole.png"_s);
        price->setFixedWidth(needs - 6);
        settleWindow(window.get());
        EXPECT_NONFATAL_FAILURE(expectEntriesWhole(window.get(), u"cut.png"_s), "price \"BGN 2450.00\" is cut at its start");
        price->setProperty("overlongOnPurpose", true);
        expectEntriesWhole(window.get(), u"on purpose.png"_s);
    }
}
