// The editor's work-order number field on the offscreen platform, driven by object name, with
// pictures in both themes and languages written to <build>/screenshots.

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/AppFonts.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/WorkOrderNumberEntry.h"
#include "work_orders/ui/WorkOrderNumberField.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Puts a WorkOrderNumberField over a WorkOrderNumberEntry in a small window, sends it key and
// focus events, and reads the outcome from the entry, the error label and a callback. This helper
// prepares the window: theme and language are applied to it before a field is added. The tests
// then find the inner widgets by object name, so renaming one breaks them.
std::unique_ptr<QWidget> window(bool dark, Language language)
{
    auto w = std::make_unique<QWidget>();
    const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
    // The palette belongs to the whole application and outlasts the window, so each call sets it
    // again for its own theme.
    QApplication::setPalette(theme.qpalette());
    applyTheme(theme, w.get());
    w->setAutoFillBackground(true);
    AppStrings::setScope(w.get(), language);
    w->resize(420, 120);
    // Constructing the layout with the window installs it there and hands over ownership, which is
    // why w->layout() works in the tests.
    auto* layout = new QVBoxLayout(w.get());
    layout->setContentsMargins(16, 16, 16, 16);
    return w;
}

TEST(WorkOrderNumberFieldTest, TypingIntoANewWorkOrderMarksTheNumberAsTyped)
{
    // False stands for a new work order, whose number may stay blank; true, in the next test, for
    // an edited one that must have a number.
    WorkOrderNumberEntry entry(false);
    auto w = window(false, Language::english);
    w->layout()->addWidget(new WorkOrderNumberField(&entry));
    w->show();
    auto* input = testing::child<QLineEdit>(w.get(), "work-order-number-input");
    EXPECT_EQ(input->placeholderText(), u"Generated on save if left blank"_qs);
    // Real key events are used because QLineEdit reports typed text through textEdited, which
    // setText() does not emit.
    QTest::keyClicks(input, u"202612-00042"_qs);
    EXPECT_EQ(entry.text(), u"202612-00042"_qs);
    EXPECT_TRUE(entry.enteredManually());
    input->clear();
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_TRUE(entry.enteredManually()) << "clearing does not unset it";

    // The editor replaces its number: the field follows the new one, the old one no longer reaches it.
    WorkOrderNumberEntry replacement(false);
    replacement.setText(u"202612-00100"_qs);
    auto* field = testing::child<WorkOrderNumberField>(w.get(), "work-order-number-field");
    field->setEntry(&replacement);
    EXPECT_EQ(input->text(), u"202612-00100"_qs);
    // A change to the old entry after the swap must not show up, which proves that setEntry() let
    // go of it.
    entry.setText(u"stale"_qs);
    EXPECT_EQ(input->text(), u"202612-00100"_qs);
}

TEST(WorkOrderNumberFieldTest, AnEditedWorkOrderNeedsItsNumber)
{
    WorkOrderNumberEntry entry(true);
    entry.setText(u"202612-00007"_qs);
    // Counts the calls of the field's callback and ignores the flag it passes.
    int leftEmpty = 0;
    auto w = window(false, Language::bulgarian);
    w->layout()->addWidget(new WorkOrderNumberField(&entry, [&](bool) { ++leftEmpty; }));
    w->show();
    auto* input = testing::child<QLineEdit>(w.get(), "work-order-number-input");
    // Select all and delete empties the field through the keyboard, as a user would.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Delete);
    EXPECT_FALSE(entry.enteredManually());
    auto* field = testing::child<WorkOrderNumberField>(w.get(), "work-order-number-field");
    // validate() both returns the result and fills the error label, here in Bulgarian because of
    // the window's language.
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(testing::child<QLabel>(w.get(), "work-order-number-error")->text(), u"Моля, въведете номер на заявка"_qs);
    // Sent straight to the input, so the test does not depend on the window really gaining or
    // losing focus. sendEvent() delivers at once and does not take ownership, so the event can
    // live on the stack.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(input, &focusOut);
    EXPECT_EQ(leftEmpty, 1);
}

TEST(WorkOrderNumberFieldTest, Screenshots)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR", QDir::currentPath());
    loadAppFonts(QDir(build).filePath(u"assets/fonts"_qs));
    const QString dir = QDir(build).filePath(u"screenshots"_qs);
    // Saving a picture does not create folders, so the directory has to exist first.
    QDir().mkpath(dir);
    // Two themes times two languages give four pictures, each from a new window.
    for (const bool dark : {false, true}) {
        for (const Language language : {Language::english, Language::bulgarian}) {
            WorkOrderNumberEntry fresh(false);
            WorkOrderNumberEntry edited(true);
            auto w = window(dark, language);
            w->resize(420, 160);
            w->layout()->addWidget(new WorkOrderNumberField(&fresh));
            auto* required = new WorkOrderNumberField(&edited);
            w->layout()->addWidget(required);
            w->show();
            refreshFromScope(w.get());
            // The edited entry has no text, so this call brings up the error for the picture; its
            // result is not needed.
            required->validate();
            // Waits for the window to stop changing, so that the picture does not catch it
            // halfway.
            EXPECT_TRUE(testing::untilStill(w.get()));
            const QString file = u"work-order-number-field-%1-%2.png"_qs.arg(dark ? u"dark"_qs : u"light"_qs,
                language == Language::english ? u"en"_qs : u"bg"_qs);
            EXPECT_TRUE(w->grab().save(QDir(dir).filePath(file))) << file.toStdString();
        }
    }
}

} // namespace
} // namespace quorvane
