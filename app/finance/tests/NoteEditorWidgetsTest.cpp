// The note editors' action row and the two questions about unlinked notes, on the offscreen
// platform by object name, with their pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/ui/EditorFieldPieces.h"
#include "finance/ui/notes/NoteAmountFields.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/ui/notes/NoteUnlinkedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// Handling one event can post another, such as a layout request after a resize, so a single pass
// may stop too early. Five passes drain such chains without waiting on a timer.
void settleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// One bar goes through widths, clicks and flags in that order, and each stage starts from the
// state the one before left behind.
TEST(NoteEditorActionBarTest, CompactBelow680AndFlagsHoldActionsBack)
{
    auto window = testing::makeWindow(QSize(900, 120));
    window->show();
    QList<QString> ran;
    auto* bar = new NoteEditorActionBar(true, window.get());
    QObject::connect(bar, &NoteEditorActionBar::emailRequested, [&] { ran.append(u"email"_s); });
    QObject::connect(bar, &NoteEditorActionBar::printRequested, [&] { ran.append(u"print"_s); });
    QObject::connect(bar, &NoteEditorActionBar::saveRequested, [&] { ran.append(u"save"_s); });
    QObject::connect(bar, &NoteEditorActionBar::saveAndGeneratePdfRequested, [&] { ran.append(u"pdf"_s); });
    // A child added to a window that is already visible stays hidden until it is shown itself.
    bar->show();
    struct Case {
        int width;
        // The limit is exclusive: 680 still has labels, 679 does not. The order makes each resize
        // after the first cross the limit, so both directions of the switch are covered.
        bool compact;
    } widths[] = {{680, false}, {679, true}, {900, false}, {320, true}};
    for (const Case& c : widths) {
        SCOPED_TRACE(c.width);
        bar->resize(c.width, 56);
        settleEvents();
        EXPECT_EQ(bar->isCompact(), c.compact);
        auto* save = child<QPushButton>(bar, "noteSaveButton");
        EXPECT_EQ(save->text().isEmpty(), c.compact);
        // Without its label the compact button needs the tooltip to name it; with the label
        // showing, the tooltip must be empty again.
        EXPECT_EQ(save->toolTip(), c.compact ? u"Save"_s : QString());
    }
    // The bar is still 320 wide from the last case, so these clicks land on the compact buttons.
    // Comparing the whole list also proves that each click emitted its own signal once.
    for (const char* name : {"noteEmailButton", "notePrintButton", "noteSaveButton", "noteSavePdfButton"})
        click(child<QPushButton>(bar, name));
    EXPECT_EQ(ran, (QList<QString>{u"email"_s, u"print"_s, u"save"_s, u"pdf"_s}));

    struct Flags {
        bool busy, printBusy;
        // The save column stands for both save buttons. The third row shows that print busy alone
        // holds back printing and nothing else, and that clearing the general flag enables the
        // others again.
        bool email, print, save;
    } flags[] = {{false, false, true, true, true}, {true, false, false, false, false}, {false, true, true, false, true}};
    for (const Flags& f : flags) {
        bar->setBusy(f.busy, f.printBusy);
        EXPECT_EQ(child<QPushButton>(bar, "noteEmailButton")->isEnabled(), f.email);
        EXPECT_EQ(child<QPushButton>(bar, "notePrintButton")->isEnabled(), f.print);
        EXPECT_EQ(child<QPushButton>(bar, "noteSaveButton")->isEnabled(), f.save);
        EXPECT_EQ(child<QPushButton>(bar, "noteSavePdfButton")->isEnabled(), f.save);
    }
    // Busy, the filled action's icon fades with its label; the outlined ones fade their primary.
    bar->setBusy(true, false);
    EXPECT_LE(testing::disabledIconOffOnSurface(child<QPushButton>(bar, "noteSavePdfButton")), 9);
    EXPECT_EQ(testing::iconInk(child<QPushButton>(bar, "noteSaveButton")->icon(), 18), themeOf(bar).scheme.primary.rgb());

    // Declared after the window, this bar is destroyed first and leaves its parent's child list,
    // so the window does not delete it a second time.
    NoteEditorActionBar withoutEmail(false, window.get());
    EXPECT_EQ(withoutEmail.findChild<QPushButton*>(u"noteEmailButton"_s), nullptr) << "no e-mail action, no button";
}

TEST(NoteUnlinkedDialogsTest, AnswersFollowTheButtonsAndTextsStayPlain)
{
    auto window = testing::makeWindow(QSize(600, 400));
    window->show();
    struct Case {
        const char* button;
        std::optional<PaymentType> choice;
        bool accepted;
    } cases[] = {
        {"classifyDebitButton", PaymentType::debit, true},
        {"classifyCreditButton", PaymentType::credit, true},
        {"classifyCancelButton", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh dialog for each case keeps one answer from leaking into the next. It is opened
        // with show and not exec, which would block here before the click could be made.
        ClassifyUnlinkedNoteDialog dialog(window.get());
        dialog.show();
        click(child<QPushButton>(&dialog, c.button));
        EXPECT_EQ(dialog.choice(), c.choice);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    }

    // The tags in the number are deliberate: under QLabel's default automatic format they could be
    // taken as rich text and vanish, so the label must be set to plain text.
    OriginalInvoiceNotFoundDialog notFound(u"<b>0000000007</b>"_s, u"credit note"_s, window.get());
    notFound.show();
    EXPECT_EQ(notFound.message(), u"Invoice <b>0000000007</b> does not exist in the app yet. This credit note will be saved as an unlinked document. Revenue/expense dashboard calculations may be wrong until the original invoice is imported or linked."_s);
    EXPECT_EQ(child<QLabel>(&notFound, "originalInvoiceNotFoundText")->textFormat(), Qt::PlainText);
    click(child<QPushButton>(&notFound, "saveUnlinkedButton"));
    EXPECT_EQ(notFound.result(), QDialog::Accepted);
    OriginalInvoiceNotFoundDialog cancelled(u"7"_s, u"debit note"_s, window.get());
    cancelled.show();
    click(child<QPushButton>(&cancelled, "notFoundCancelButton"));
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// The final-amount field over a calculated total: what it shows, what becomes the override and
// when the calculated amount comes back.
TEST(AmountOverrideFieldTest, TheCalculatedAmountShowsUntilTheUserTypesAndComesBackWhenTheFieldIsLeftEmpty)
{
    auto window = testing::makeWindow(QSize(500, 300));
    auto* column = new QVBoxLayout(window.get());
    InvoiceEditorText override;
    int changes = 0;
    auto* field = new FinalAmountField(override, [&changes] { ++changes; }, window.get());
    // A second focusable widget gives the focus somewhere to go, since leaving the amount field is
    // what brings the calculated amount back.
    auto* other = new QLineEdit(window.get());
    column->addWidget(field);
    column->addWidget(other);
    window->show();
    QLineEdit* edit = child<QLineEdit>(field, "finalAmountFieldEdit");
    auto* reset = child<QToolButton>(field, "finalAmountFieldReset");
    const auto focus = [](QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    };
    auto* message = child<QLabel>(field, "finalAmountFieldMessage");

    // Showing a calculated amount is not an edit: the text and placeholder change, while the
    // override stays empty and the callback is not run.
    field->setCalculated(1234.5, u"EUR"_s);
    EXPECT_EQ(edit->text(), u"1234.50"_s) << "two decimals, a trailing zero added";
    EXPECT_EQ(edit->placeholderText(), u"1234.50"_s);
    EXPECT_EQ(override.text(), QString()) << "nothing typed, nothing overridden";
    EXPECT_EQ(changes, 0);

    // Typing: the override follows every accepted edit; a third decimal is refused.
    focus(edit);
    edit->selectAll();
    // The first key replaces the selected 1234.50, and each of the four keys is one accepted edit,
    // hence four changes. The comma is kept as typed and still validates.
    QTest::keyClicks(edit, u"12,5"_s);
    EXPECT_EQ(override.text(), u"12,5"_s);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(field->validate());
    edit->selectAll();
    // The keys up to 12.34 are accepted; the last 5 would be a third decimal and leaves both the
    // text and the override as they were.
    QTest::keyClicks(edit, u"12.345"_s);
    EXPECT_EQ(edit->text(), u"12.34"_s);
    EXPECT_EQ(override.text(), u"12.34"_s);
    // A new calculated amount while the user edits does not replace what is shown.
    field->setCalculated(99, u"EUR"_s);
    // The 99 is kept, not dropped: it appears as 99.00 once the field is left empty.
    EXPECT_EQ(edit->text(), u"12.34"_s);

    // A lone minus sign is let in and then reported.
    edit->selectAll();
    // The sign has to pass as a first key, or no negative amount could be typed.
    QTest::keyClicks(edit, u"-"_s);
    EXPECT_EQ(override.text(), u"-"_s);
    EXPECT_EQ(message->text(), u"Enter a valid final amount"_s);
    EXPECT_FALSE(field->validate());

    // Cleared and left: the calculated amount again, no override, the message back to its help.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(override.text(), QString());
    EXPECT_EQ(edit->text(), QString()) << "empty while the user is in it";
    focus(other);
    EXPECT_EQ(edit->text(), u"99.00"_s);
    EXPECT_EQ(message->text(), u"Leave empty to calculate from net and VAT"_s);

    // Reset: the override emptied, the calculated amount shown, told once.
    focus(edit);
    edit->selectAll();
    QTest::keyClicks(edit, u"7"_s);
    // Earlier typing has already run the callback, so only the difference from here counts for the
    // reset.
    const int before = changes;
    ASSERT_TRUE(reset->isVisible());
    click(reset);
    EXPECT_EQ(override.text(), QString());
    EXPECT_EQ(edit->text(), u"99.00"_s);
    EXPECT_EQ(changes, before + 1);

    // The screen's own change shows at once; an amount that rounds to zero has no minus sign.
    override.setText(u"40"_s);
    EXPECT_EQ(edit->text(), u"40"_s);
    override.setText(QString());
    // Focus leaves first, because a field being edited keeps its text when a new calculated amount
    // arrives.
    focus(other);
    field->setCalculated(-0.001, u"EUR"_s);
    EXPECT_EQ(edit->text(), u"0.00"_s);
    // As a double, 1.005 lies slightly below its decimal value, so rounding the binary value would
    // give 1.00. Rounding the text 1.005 gives 1.01.
    field->setCalculated(1.005, u"EUR"_s);
    EXPECT_EQ(edit->text(), u"1.01"_s) << "rounded on the shortest decimal text";
}

TEST(EditorBoundEditTest, ATextPutInFromElsewhereShowsItsStart)
{
    InvoiceEditorText address;
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    QLineEdit* edit = editorBoundEdit(address, u"address"_qs, &holder);
    auto* other = new QLineEdit(&holder);
    layout->addWidget(edit);
    layout->addWidget(other);
    // The width is too small for the whole address, so the cursor position decides which end of it
    // is visible.
    holder.resize(160, 80);
    holder.show();
    QCoreApplication::processEvents();
    other->setFocus();
    address.setText(u"ул. Шипка 12 ет. 3, 1504, София, BG"_qs);
    EXPECT_EQ(edit->text(), u"ул. Шипка 12 ет. 3, 1504, София, BG"_qs);
    EXPECT_EQ(edit->cursorPosition(), 0) << "the start of a filled-in address shows, not its end";

    // In the field the user is in, the cursor is left where the text's end put it.
    QApplication::setActiveWindow(&holder);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    address.setText(u"бул. Витоша 1, 1000, София, BG"_qs);
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

TEST(NoteEditorWidgetsTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 400));
    window->show();
    const QDir dir(testing::screenshotDir());
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The two widths lie on either side of 680, giving one picture with labels and one
        // without.
        for (const int width : {900, 420}) {
            // Building the bar inside the callback creates it under the theme and language of the
            // current round.
            auto* bar = new NoteEditorActionBar(true, window.get());
            // The bar is grabbed without its window, so it has to paint its own background.
            bar->setAutoFillBackground(true);
            bar->setGeometry(0, 0, width, 56);
            bar->show();
            settleEvents();
            // Saving returns false when the file cannot be written, which fails the test. The
            // suffix keeps the rounds from overwriting each other's pictures.
            EXPECT_TRUE(bar->grab().save(dir.filePath(u"note-action-bar-"_s + (width < 680 ? u"compact-"_s : u"wide-"_s) + suffix + u".png"_s)));
            delete bar;
        }
        {
            ClassifyUnlinkedNoteDialog dialog(window.get());
            dialog.show();
            settleEvents();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-classify-unlinked-"_s + suffix + u".png"_s)));
        }
        {
            // The dialog takes the document kind as ready text, so the test picks the word to
            // match the language at the end of the suffix.
            OriginalInvoiceNotFoundDialog dialog(u"0000000007"_s,
                suffix.endsWith(u"bg"_s) ? u"кредитно известие"_s : u"credit note"_s, window.get());
            dialog.show();
            settleEvents();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-original-invoice-not-found-"_s + suffix + u".png"_s)));
        }
    });
}

} // namespace
} // namespace quorvane
