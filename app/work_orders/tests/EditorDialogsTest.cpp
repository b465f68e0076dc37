// The goods dialog on the offscreen platform, driven by object name, with pictures in both
// themes and languages written to <build>/screenshots.

#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "work_orders/ui/GoodsDialog.h"
#include "work_orders/ui/StopAppointmentDialog.h"
#include "work_orders/ui/StopNoteDialog.h"
#include "work_orders/ui/StopNoteRow.h"

#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;

// Replaces a field's text through key events, as a user would, so validators and typing signals
// run, which setText would partly bypass. Backspace on the selection empties the field first;
// without it the new text would be added to the old.
void type(QWidget* root, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(root, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Gives the dialog its look before it is first shown, at a fixed 560 by 720 so that pictures
// compare. The palette belongs to the whole application and outlives the dialog, so a test that
// ends on the dark theme has to put the light one back.
void show(GoodsDialog& dialog, bool dark, Language language)
{
    const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
    QApplication::setPalette(theme.qpalette());
    applyTheme(theme, &dialog);
    AppStrings::setScope(&dialog, language);
    dialog.resize(560, 720);
    dialog.show();
    // Lets the posted layout and style events run, so that callers read settled geometry and text.
    QCoreApplication::processEvents();
}

// One dialog goes through a refused save and then an accepted one. This shows that a refusal
// neither closes the dialog nor calls the callback, and that what was typed survives it.
TEST(GoodsDialogTest, AddsALineWithTheVolumeFollowingTheDimensions)
{
    testing::ensureFonts();
    // Declared before the dialog because the callback writes to it by reference: locals are
    // destroyed in reverse order, so it outlives the dialog.
    std::optional<Goods> saved;
    GoodsDialog dialog(std::nullopt, [&saved](const Goods& g) { saved = g; });
    show(dialog, false, Language::english);
    EXPECT_EQ(child<QLabel>(&dialog, "goods-dialog-title")->text(), u"Add Goods"_qs);
    // The field is found while the dimensions section is still closed, so closing hides these
    // fields rather than leaving them unmade.
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-length")->text(), u"120.0"_qs);
    EXPECT_FALSE(child<QPushButton>(&dialog, "goods-use-calculated")->isEnabled());

    child<QPushButton>(&dialog, "goods-dimensions-capacity")->click();
    type(&dialog, "goods-quantity", u"10"_qs);
    type(&dialog, "goods-height", u"150"_qs);
    // In metres this is 1.2 x 0.8 x 1.5 x 10 = 14.4. The width is never typed, so the expected
    // figure also relies on the form starting with a width of 80 beside its length of 120.
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-volume")->text(), u"14.400"_qs);
    // Typed without clearing first, since the weight starts empty. The "a" is dropped, while the
    // comma is accepted as a decimal separator and stays as typed; the saved number further down
    // is 12.5.
    QTest::keyClicks(child<QLineEdit>(&dialog, "goods-weight"), u"1a2,5"_qs);
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-weight")->text(), u"12,5"_qs) << "letters are refused";

    // A pasted quantity keeps its digits.
    auto* quantity = child<QLineEdit>(&dialog, "goods-quantity");
    // Emptied first because paste inserts at the cursor: with the earlier "10" still there, the
    // result would mix both numbers.
    quantity->clear();
    QGuiApplication::clipboard()->setText(u"12 pallets"_qs);
    quantity->paste();
    EXPECT_EQ(quantity->text(), u"12"_qs);

    // Zero passes as typed text and is refused when saving. The dialog stays open, the field gets
    // its error and the callback has not run.
    type(&dialog, "goods-quantity", u"0"_qs);
    child<QPushButton>(&dialog, "goods-save")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(child<QLabel>(&dialog, "goods-quantity-error")->text(), u"Invalid"_qs);
    EXPECT_FALSE(saved);

    type(&dialog, "goods-quantity", u"10"_qs);
    child<QPushButton>(&dialog, "goods-save")->click();
    // An ASSERT, since the checks below dereference the optional.
    ASSERT_TRUE(saved);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(saved->quantity, 10);
    EXPECT_DOUBLE_EQ(saved->weight, 12.5);
    // The quantity has gone from 10 to 12 to 0 and back to 10 by now. The volume has followed it
    // back to 14.4 and still counts as calculated, not as entered by hand.
    EXPECT_DOUBLE_EQ(saved->cbm, 14.4);
    EXPECT_FALSE(saved->isCustomCbm);
    // The form was opened without goods, so the id has to be made by the dialog. An edited line
    // keeps the one it came with.
    EXPECT_FALSE(saved->id.isEmpty());
}

// Opening and closing the section must not write older values back over the fields. The texts are
// compared after three toggles, then the save shows that the weight and notes also reach the
// goods.
TEST(GoodsDialogTest, OpeningOrClosingTheDimensionsKeepsWhatWasTyped)
{
    std::optional<Goods> saved;
    GoodsDialog dialog(std::nullopt, [&saved](const Goods& g) { saved = g; });
    show(dialog, false, Language::english);
    auto* toggle = child<QPushButton>(&dialog, "goods-dimensions-capacity");
    // Fields that redraw nothing as they are typed: the weight and the notes before the section
    // opens, the loading metres while it is open.
    type(&dialog, "goods-quantity", u"33"_qs);
    type(&dialog, "goods-weight", u"12000"_qs);
    QTest::keyClicks(child<QPlainTextEdit>(&dialog, "goods-additional-info"), u"Ref 42"_qs);
    toggle->click();
    type(&dialog, "goods-loading-meters", u"13,6"_qs);
    // Closes and reopens the section, so the loading metres go through a full round while holding
    // text that has not been saved.
    toggle->click();
    toggle->click();
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-weight")->text(), u"12000"_qs);
    // The comma is still there: the text comes back as typed, not rewritten from a parsed number.
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-loading-meters")->text(), u"13,6"_qs);
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "goods-additional-info")->toPlainText(), u"Ref 42"_qs);
    child<QPushButton>(&dialog, "goods-save")->click();
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->weight, 12000);
    EXPECT_EQ(saved->additionalInfo, u"Ref 42"_qs);
}

TEST(GoodsDialogTest, OpeningTheDimensionsGrowsTheDialogWithinItsWindow)
{
    testing::ensureFonts();
    // The height limit is the window's less 48: 712 px for the first case and 372 px for the
    // second. Only the first is expected to show the whole section without scrolling.
    const struct {
        int windowHeight;
        bool allShown;
        const char* name;
    } cases[] = {{760, true, "a window with room"}, {420, false, "a short window"}};
    for (const auto& c : cases) {
        QWidget window;
        window.resize(1000, c.windowHeight);
        window.show();
        auto* dialog = new GoodsDialog(std::nullopt, [](const Goods&) {}, &window);
        // Shown directly and not through the helper above, whose resize to 560 by 720 would
        // replace the height the dialog picks for itself.
        dialog->show();
        QCoreApplication::processEvents();
        // Placed low over its window, as a short dialog may be.
        dialog->move(dialog->x(), window.mapToGlobal(QPoint(0, c.windowHeight)).y() - dialog->frameGeometry().height() - 8);
        child<QPushButton>(dialog, "goods-dimensions-capacity")->click();
        QCoreApplication::processEvents();
        // The minimum size hint is allowed for because a layout does not let a dialog shrink below
        // it, even when the window is shorter.
        EXPECT_LE(dialog->height(), std::max(c.windowHeight - 48, dialog->minimumSizeHint().height()))
            << c.name << ": at most 48 px short of its window";
        EXPECT_LE(dialog->frameGeometry().bottom(), window.mapToGlobal(QPoint(0, window.height())).y())
            << c.name << ": its buttons stay over the window";
        if (c.allShown) {
            // A scroll bar whose maximum is 0 has no range, which means the content fits in the
            // viewport.
            EXPECT_EQ(dialog->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0)
                << c.name << ": the opened section and its wrapped lines shown, none scrolled away";
        }
        // Deleted while its parent window is still alive; the window then drops it from its
        // children and does not delete it a second time.
        delete dialog;
    }
}

// The description has no field of its own in the saved goods. It travels as a first line "Goods:
// ..." in the additional information: "Goods: Spare parts\nRef 7" opens as "Spare parts" and "Ref
// 7", and saving joins the two again under the same id.
TEST(GoodsDialogTest, OtherGoodsKeepTheDescriptionInTheAdditionalInformation)
{
    Goods line;
    line.id = u"g1"_qs;
    line.type = GoodsType::other;
    line.subType = GoodsSubType::otherGoods;
    line.additionalInfo = u"Goods: Spare parts\nRef 7"_qs;
    std::optional<Goods> saved;
    GoodsDialog dialog(line, [&saved](const Goods& g) { saved = g; });
    show(dialog, false, Language::english);
    EXPECT_EQ(child<QLabel>(&dialog, "goods-dialog-title")->text(), u"Edit Goods"_qs);
    EXPECT_EQ(child<QLineEdit>(&dialog, "goods-description")->text(), u"Spare parts"_qs);
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "goods-additional-info")->toPlainText(), u"Ref 7"_qs);
    type(&dialog, "goods-description", u"Tyres"_qs);
    child<QPushButton>(&dialog, "goods-save")->click();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, u"g1"_qs);
    EXPECT_EQ(saved->additionalInfo, u"Goods: Tyres\nRef 7"_qs);
}

TEST(GoodsDialogTest, Screenshots)
{
    testing::ensureFonts();
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            GoodsDialog dialog(std::nullopt, [](const Goods&) {});
            show(dialog, dark, language);
            child<QPushButton>(&dialog, "goods-dimensions-capacity")->click();
            // An invalid quantity followed by a save keeps the dialog open with its error showing,
            // so the pictures include the error state.
            type(&dialog, "goods-quantity", u"0"_qs);
            type(&dialog, "goods-height", u"150"_qs);
            child<QPushButton>(&dialog, "goods-save")->click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(testing::saveThemedPicture(&dialog, u"goods-dialog"_qs, dark, language));
        }
    }
    // The last round was dark and the palette is application-wide, so later tests would otherwise
    // inherit it.
    QApplication::setPalette(buildLightTheme().qpalette());
}

// Walks through a refused window, a corrected one, then clearing the saved result in a second
// dialog, and ends with pictures of the saved row.
TEST(StopAppointmentDialogTest, SavesAWindowAndRefusesAnEndBeforeTheStart)
{
    testing::ensureFonts();
    // The clock is passed in. As the row has no date, the day of the saved appointment comes from
    // this value, which keeps the expected date fixed.
    const QDateTime now(QDate(2026, 12, 17), QTime(16, 40));
    ActivityFormRow row;
    row.activity = ActivityType::loading;
    StopAppointmentDialog dialog(row, now);
    dialog.show();
    EXPECT_FALSE(child<QPushButton>(&dialog, "appointment-clear")->isVisible()) << "no date yet, nothing to clear";
    child<QPushButton>(&dialog, "appointment-type-slot")->click();
    // Four digits without a colon are read as 14:00. That is earlier than the given now of 16:40
    // and is still accepted.
    type(&dialog, "appointment-start", u"1400"_qs);
    type(&dialog, "appointment-end", u"13:00"_qs);
    EXPECT_TRUE(child<QLabel>(&dialog, "appointment-window-error")->isVisible());
    // With an end of 13:00 before a start of 14:00 the save does nothing: the dialog stays open.
    child<QPushButton>(&dialog, "appointment-save")->click();
    EXPECT_TRUE(dialog.isVisible());
    // The duration button counts from the start and overwrites the wrong end: 14:00 plus 4 h gives
    // 18:00, which also removes the error.
    child<QPushButton>(&dialog, "appointment-duration-4")->click();
    EXPECT_EQ(child<QLineEdit>(&dialog, "appointment-end")->text(), u"18:00"_qs);
    EXPECT_FALSE(child<QLabel>(&dialog, "appointment-window-error")->isVisible());
    EXPECT_TRUE(child<QLabel>(&dialog, "appointment-preview")->text().contains(u"Window duration: 4 h"_qs));
    child<QPushButton>(&dialog, "appointment-save")->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->dateTime->toDateTime(), QDateTime(QDate(2026, 12, 17), QTime(14, 0)));
    EXPECT_EQ(dialog.result()->timeType, ActivityTimeType::slot);
    EXPECT_EQ(dialog.result()->slotEnd, QTime(18, 0));

    // The saved row is fed back in, so Clear now has a date to remove.
    StopAppointmentDialog again(*dialog.result(), now);
    again.show();
    child<QPushButton>(&again, "appointment-clear")->click();
    // Clearing is a result of its own: the optional holds a row, and it is the row's date that is
    // empty. A caller must not take this for a dialog closed without an answer.
    ASSERT_TRUE(again.result());
    EXPECT_FALSE(again.result()->dateTime);

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            ActivityFormRow shown = *dialog.result();
            shown.timeZone = u"Europe/Sofia"_qs;
            StopAppointmentDialog picture(shown, now);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &picture);
            AppStrings::setScope(&picture, language);
            picture.resize(780, 520);
            picture.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(testing::saveThemedPicture(&picture, u"appointment-dialog"_qs, dark, language));
            // The calendar's month bar takes the dialog's theme, given after the dialog was made:
            // it stayed a light band in the dark dialog.
            QWidget* monthBar = picture.findChild<QWidget*>(u"qt_calendar_navigationbar"_qs);
            ASSERT_NE(monthBar, nullptr);
            // Samples a point close to the bar's top left corner, where its background is
            // expected, and compares it with the surface colour of the theme just applied.
            EXPECT_EQ(monthBar->grab().toImage().pixel(2, 2), theme.scheme.surface.rgb()) << (dark ? "dark" : "light");
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

// The text a button or menu entry draws: a single "&" marks a mnemonic and is not drawn, "&&" draws one.
QString drawnText(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips a "&" and takes the next character whatever it is, so "&&" yields one "&" and
        // "&File" yields "File". A "&" at the very end has nothing after it and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Enter in the time box saves the appointment: it presses neither a type tile, Clear nor Cancel.
TEST(StopAppointmentDialogTest, EnterInATimeBoxSavesTheAppointment)
{
    testing::ensureFonts();
    const QDateTime now(QDate(2026, 12, 17), QTime(16, 40));
    ActivityFormRow row;
    row.activity = ActivityType::loading;
    // The type is already set on the row, so no tile needs a click, and a tile pressed by Enter
    // would show up as a different type in the result.
    row.timeType = ActivityTimeType::slot;
    StopAppointmentDialog dialog(row, now);
    dialog.show();
    type(&dialog, "appointment-start", u"09:30"_qs);
    QTest::keyClick(child<QLineEdit>(&dialog, "appointment-start"), Qt::Key_Return);
    ASSERT_TRUE(dialog.result());
    // Pressing Clear would also give a result, but one without a date, so both levels are checked
    // before the time is read.
    ASSERT_TRUE(dialog.result()->dateTime);
    EXPECT_EQ(dialog.result()->dateTime->toDateTime(), QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    EXPECT_EQ(dialog.result()->timeType, ActivityTimeType::slot);
}

TEST(GoodsDialogTest, TheDimensionsTitleShowsItsAmpersand)
{
    testing::ensureFonts();
    for (Language language : {Language::english, Language::bulgarian}) {
        GoodsDialog dialog(std::nullopt, [](const Goods&) {});
        show(dialog, false, language);
        auto* toggle = child<QPushButton>(&dialog, "goods-dimensions-capacity");
        // Keeps the first line only: the button's text may continue after the title.
        const QString title = drawnText(toggle->text()).section(u'\n', 0, 0);
        EXPECT_EQ(title, language == Language::english ? u"▸ Dimensions & capacity"_qs : u"▸ Размери и капацитет"_qs);
        // The title needs its ampersand doubled to be drawn; a single one would vanish and turn
        // the character after it into an Alt shortcut.
        EXPECT_TRUE(QKeySequence::mnemonic(toggle->text()).isEmpty()) << "no Alt shortcut taken from the title";
    }
}

TEST(StopAppointmentDialogTest, TheChosenTypeIsDrawnAndTheDateFollowsTheLanguage)
{
    testing::ensureFonts();
    const QDateTime now(QDate(2026, 12, 17), QTime(16, 40));
    ActivityFormRow row;
    row.activity = ActivityType::unloading;
    // Thirteen days after now, so a preview that fell back to the current day would not match.
    row.dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(9, 15), Qt::LocalTime));
    // The tile is the ending of the button's object name. The first line is kept as UTF-8 bytes
    // and decoded when compared, because the Bulgarian date holds Cyrillic.
    const struct {
        const char* tile;
        Language language;
        const char* firstLine;
    } cases[] = {
        {"fixed", Language::english, "Dec 30, 2026"},
        {"slot", Language::english, "Dec 30, 2026"},
        {"fixed", Language::bulgarian, "30.12.2026 г."},
        {"slot", Language::bulgarian, "30.12.2026 г."},
        {"deadline", Language::bulgarian, "30.12.2026 г."},
        {"none", Language::english, "Dec 30, 2026"},
    };
    const char* tiles[] = {"fixed", "slot", "none", "deadline"};
    for (const auto& c : cases) {
        // Open on another type, so the click is what chooses the tile.
        ActivityFormRow start = row;
        // Fixed is the start for the other tiles, and deadline the start for fixed itself.
        start.timeType = qstrcmp(c.tile, "fixed") == 0 ? ActivityTimeType::deadline : ActivityTimeType::fixed;
        StopAppointmentDialog dialog(start, now);
        applyTheme(buildLightTheme(), &dialog);
        AppStrings::setScope(&dialog, c.language);
        dialog.resize(780, 520);
        dialog.show();
        QCoreApplication::processEvents();
        child<QPushButton>(&dialog, (std::string("appointment-type-") + c.tile).c_str())->click();
        QCoreApplication::processEvents();
        auto* chosen = child<QPushButton>(&dialog, (std::string("appointment-type-") + c.tile).c_str());
        const QImage chosenImage = chosen->grab().toImage();
        // A point 4 px from the left edge at mid-height is taken as the tile's fill. Comparing
        // drawn pixels catches a tile that is checked but looks no different.
        const QColor chosenFill = chosenImage.pixelColor(4, chosenImage.height() / 2);
        for (const char* other : tiles) {
            auto* button = child<QPushButton>(&dialog, (std::string("appointment-type-") + other).c_str());
            EXPECT_EQ(button->isChecked(), qstrcmp(other, c.tile) == 0) << c.tile << " " << other;
            // The chosen tile would be compared with its own colour, and the inequality below
            // would fail.
            if (qstrcmp(other, c.tile) == 0)
                continue;
            const QImage image = button->grab().toImage();
            EXPECT_NE(image.pixelColor(4, image.height() / 2), chosenFill) << c.tile << " is drawn unlike " << other;
        }
        // Only the first line, the date, is compared; it is expected for each listed type, "none"
        // included.
        EXPECT_EQ(child<QLabel>(&dialog, "appointment-preview")->text().section(u'\n', 0, 0),
            QString::fromUtf8(c.firstLine)) << c.tile;
    }
}

// Three outcomes have to stay apart: a trimmed note, an empty note that removes the old one, and
// no result at all after Cancel.
TEST(StopNoteDialogTest, SaveGivesTheTrimmedNoteAndCancelNothing)
{
    testing::ensureFonts();
    StopNoteDialog saving(u"Old"_qs, u"Sofia, Bulgaria"_qs);
    saving.show();
    auto* input = child<QPlainTextEdit>(&saving, "stop-note-input");
    EXPECT_EQ(input->toPlainText(), u"Old"_qs);
    input->setPlainText(u"  Ring the bell\n\n"_qs);
    child<QPushButton>(&saving, "stop-note-save")->click();
    EXPECT_EQ(saving.result(), u"Ring the bell"_qs);

    // A context of blanks alone counts as none, so its label is hidden.
    StopNoteDialog clearing(u"Old"_qs, u"  "_qs);
    clearing.show();
    EXPECT_FALSE(child<QLabel>(&clearing, "stop-note-context")->isVisible());
    child<QPlainTextEdit>(&clearing, "stop-note-input")->clear();
    child<QPushButton>(&clearing, "stop-note-save")->click();
    // An optional without a value does not equal QString(), so this passes only if the save gave
    // an empty note. That is how a cleared note differs from a cancelled dialog.
    EXPECT_EQ(clearing.result(), QString());

    StopNoteDialog cancelled(std::nullopt, u"Varna"_qs);
    cancelled.show();
    // Something is typed first, so that Cancel has a change to discard.
    QTest::keyClicks(child<QPlainTextEdit>(&cancelled, "stop-note-input"), u"x"_qs);
    child<QPushButton>(&cancelled, "stop-note-cancel")->click();
    EXPECT_FALSE(cancelled.result());

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            StopNoteDialog dialog(std::nullopt, u"Acme Depot, Ring Road 12, Sofia"_qs);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &dialog);
            AppStrings::setScope(&dialog, language);
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(testing::saveThemedPicture(&dialog, u"stop-note-dialog"_qs, dark, language));
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

// The row opens its own StopNoteDialog and reports through noteChanged. Each signal is collected
// in a list, so an extra or missing one shows as well as a wrong text.
TEST(StopNoteRowTest, DeleteClearsAtOnceEditSavesAndCancelKeeps)
{
    testing::ensureFonts();
    QWidget window;
    window.resize(800, 200);
    auto* layout = new QVBoxLayout(&window);
    QStringList changes;
    auto* row = new StopNoteRow();
    QObject::connect(row, &StopNoteRow::noteChanged, [&changes](const QString& note) { changes.append(note); });
    // The row was made without a parent; adding it to the layout hands it to the window, which
    // deletes it.
    layout->addWidget(row);
    row->setNote(u"Gate 4, <b>call</b> first"_qs, u"Acme Depot, Sofia"_qs);
    window.show();
    EXPECT_TRUE(testing::child<QLabel>(row, "activity-note-text")->text().contains(u"&lt;b&gt;call&lt;/b&gt;"_qs))
        << "the note is shown as typed, never as markup";
    auto* edit = testing::child<QToolButton>(row, "activity-note-edit");
    auto* remove = testing::child<QToolButton>(row, "activity-note-delete");
    EXPECT_EQ(edit->toolTip(), u"Edit"_qs);
    EXPECT_EQ(remove->toolTip(), u"Delete"_qs);
    // Small targets at a width of 800; the same buttons are measured again at 420 further down.
    EXPECT_EQ(edit->minimumSize(), QSize(24, 24));

    // Edit, then cancel: nothing changes.
    edit->click();
    StopNoteDialog* dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is usable once the wait
    // succeeds. Waiting allows for a dialog that appears after click() has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = testing::childOfType<StopNoteDialog>(row)) && dialog->isVisible(); }));
    EXPECT_EQ(testing::child<QPlainTextEdit>(dialog, "stop-note-input")->toPlainText(), u"Gate 4, <b>call</b> first"_qs);
    EXPECT_EQ(testing::child<QLabel>(dialog, "stop-note-context")->text(), u"Acme Depot, Sofia"_qs);
    testing::child<QPushButton>(dialog, "stop-note-cancel")->click();
    // Waits until the cancelled dialog is gone from the row, not merely hidden, so the next search
    // cannot find it again. The old pointer must not be used after this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !testing::childOfType<StopNoteDialog>(row); }));
    EXPECT_TRUE(changes.isEmpty());

    // Edit, then save: the trimmed text.
    edit->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = testing::childOfType<StopNoteDialog>(row)) && dialog->isVisible(); }));
    testing::child<QPlainTextEdit>(dialog, "stop-note-input")->setPlainText(u"  Ramp 2 \n"_qs);
    testing::child<QPushButton>(dialog, "stop-note-save")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QStringList{u"Ramp 2"_qs});

    // Delete: empty at once, without a question.
    remove->click();
    // No wait here: the signal must have been sent within click() itself. The extra parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(changes, (QStringList{u"Ramp 2"_qs, QString()}));
    // The saved dialog may still be a child awaiting deletion, so visibility is checked and not
    // absence.
    for (StopNoteDialog* open : testing::childrenOfType<StopNoteDialog>(row))
        EXPECT_FALSE(open->isVisible()) << "no dialog asks first";

    // Narrow windows get bigger targets.
    window.resize(420, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(remove->minimumSize(), QSize(48, 48));

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            QWidget host;
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &host);
            AppStrings::setScope(&host, language);
            host.resize(640, 120);
            auto* hostLayout = new QVBoxLayout(&host);
            auto* shown = new StopNoteRow();
            shown->setNote(u"Gate 4 — call the dispatcher 30 minutes before arrival.\nThe ramp closes at 16:00."_qs, QString());
            hostLayout->addWidget(shown);
            hostLayout->addStretch(1);
            host.show();
            // The row joined the host after the theme and language were set on it, so the tree is
            // refreshed before the tooltip is read and the picture taken.
            refreshFromScope(&host);
            QCoreApplication::processEvents();
            EXPECT_EQ(shown->findChild<QToolButton*>(u"activity-note-delete"_qs)->toolTip(),
                language == Language::english ? u"Delete"_qs : u"Изтрий"_qs);
            EXPECT_TRUE(testing::saveThemedPicture(&host, u"stop-note-row"_qs, dark, language));
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
