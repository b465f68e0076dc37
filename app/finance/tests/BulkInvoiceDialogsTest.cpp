// The selection bar's own dialogs on the offscreen platform, by object name: the attach dialog's
// choice of files (the size limit, a cancelled chooser, the label), the note-rows count, and
// pictures of the attach, result, delete and progress dialogs in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ModalDialogs.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "documents/ui/AttachFilesDialogBody.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "finance/ui/InvoiceAttachmentPick.h"
#include "testing/TestSupport.h"
#include "finance/ui/BulkInvoiceDialogs.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Opens the selection bar's dialogs on a plain test window and plays the user. Starting a dialog
// gives back a pending task, the dialog is found by object name once visible, a button is clicked,
// and running the task to its end yields the answer. The attach tests feed the chooser from a
// queue that test and chooser share, so what remains in it tells whether the chooser was asked.
// The picture tests go through themes and languages and end each dialog before the next one opens,
// because the lookups go by name.
QString writeFile(const testing::TempDir& dir, const QString& name, QByteArray bytes)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    // A non-fatal check: the fatal form returns without a value, which a function returning a
    // string does not allow.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile is destroyed on return, which flushes and closes it, so the bytes are written
    // before the caller can use the path.
    return path;
}

// A chooser that answers the next of the given choices.
AttachmentChooser scriptedChooser(std::shared_ptr<QList<QStringList>> answers)
{
    // The queue is captured as a shared pointer, so copies of the chooser draw from the same list
    // and the test can still see what is left. Both arguments are ignored.
    return [answers](QStringList, bool) -> QCoro::Task<QStringList> {
        // A used-up queue answers an empty list, just like a cancelled chooser, so one call too
        // many reads as nothing chosen.
        co_return answers->isEmpty() ? QStringList() : answers->takeFirst();
    };
}

// The documents area's attach dialog as the invoices open it.
class InvoiceAttachDialog : public ::testing::Test {
protected:
    // Polls until the attach dialog exists and is visible, then returns it. On a timeout the check
    // fails but the test goes on, and the result is whatever the last lookup found, which can be
    // null.
    AttachFilesDialogBody* open(QWidget* window)
    {
        AttachFilesDialogBody* dialog = nullptr;
        EXPECT_TRUE(testing::eventually([&] {
            dialog = window->findChild<AttachFilesDialogBody*>(u"workOrderAttachDialog"_s);
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    // The invoice code reaches the attach dialog through this point, filled here with the
    // documents area's own dialogs. The test framework builds a new fixture, and with it a new
    // container, for each test.
    ProviderContainer app{{attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs())}, testing::systemClock()};
};

TEST_F(InvoiceAttachDialog, FilesAreChosenWithinTheLimitAndAnsweredWithTheirLabel)
{
    testing::ensureFonts();
    testing::TempDir dir;
    const QString pdf = writeFile(dir, u"Contract.pdf"_s, "%PDF-1.4 small");
    const QString note = writeFile(dir, u"note.txt"_s, "hello");
    // One byte more than 10 x 1024 x 1024, that is 10,485,761 bytes, so the file is over the limit
    // by the least amount possible.
    const QString huge = writeFile(dir, u"scan.pdf"_s, QByteArray(10 * 1024 * 1024 + 1, 'x'));
    // The three picks below take these in order: the oversized file, a cancelled chooser, then two
    // good files. Adding or moving a pick shifts the answers of those after it.
    auto answers = std::make_shared<QList<QStringList>>(QList<QStringList>{{huge}, {}, {pdf, note}});
    auto window = testing::makeWindow(QSize(900, 700));
    MessageHost host(window.get(), testing::systemClock());
    window->show();
    const auto pick = [&] {
        return pickInvoiceAttachments(app, window.get(), scriptedChooser(answers), u"e.g., Contract, Receipt, Agreement"_s,
            u"selected invoices"_s);
    };

    // Too large: refused with its name, nothing taken.
    QCoro::Task<std::optional<PickedInvoiceAttachments>> refused = pick();
    AttachFilesDialogBody* dialog = open(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Attach Files"_s);
    EXPECT_EQ(child<QLabel>(dialog, "workOrderAttachExplanation")->text(),
        u"Choose one or more files to attach to selected invoices, or open your scanner app first."_s);
    EXPECT_EQ(child<QLineEdit>(dialog, "workOrderAttachLabel")->placeholderText(), u"e.g., Contract, Receipt, Agreement"_s);
    child<QPushButton>(dialog, "workOrderAttachChoose")->click();
    EXPECT_FALSE(testing::runTask(std::move(refused)));
    EXPECT_EQ(host.currentText(), u"Error selecting files: scan.pdf exceeds the 10 MB limit."_s);
    // Clears the refusal, otherwise the check after the cancelled chooser would still find this
    // text and could not show that nothing new was said.
    host.dismissCurrent();
    // The chooser cancelled: nothing, and nothing said.
    QCoro::Task<std::optional<PickedInvoiceAttachments>> cancelled = pick();
    child<QPushButton>(open(window.get()), "workOrderAttachChoose")->click();
    EXPECT_FALSE(testing::runTask(std::move(cancelled)));
    EXPECT_TRUE(host.currentText().isEmpty());
    // Two files with their label.
    QCoro::Task<std::optional<PickedInvoiceAttachments>> task = pick();
    dialog = open(window.get());
    // Typed with spaces on both sides; the label is expected back as "Contract", so the pick has
    // to trim it.
    child<QLineEdit>(dialog, "workOrderAttachLabel")->setText(u"  Contract "_s);
    child<QPushButton>(dialog, "workOrderAttachChoose")->click();
    const std::optional<PickedInvoiceAttachments> picked = testing::runTask(std::move(task));
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->files.size(), 2);
    // The name is the bare file name without the temporary folder, although the chooser answered
    // full paths.
    EXPECT_EQ(picked->files[0].name, u"Contract.pdf"_s);
    EXPECT_EQ(picked->files[1].content, QByteArray("hello"));
    EXPECT_EQ(picked->label, u"Contract"_s);
}

TEST_F(InvoiceAttachDialog, CancelAnswersNothing)
{
    testing::ensureFonts();
    testing::TempDir dir;
    // This choice would succeed if the chooser were asked, so the one entry still in the queue at
    // the end proves that Cancel never got that far.
    auto answers = std::make_shared<QList<QStringList>>(QList<QStringList>{{writeFile(dir, u"a.pdf"_s, "x")}});
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    QCoro::Task<std::optional<PickedInvoiceAttachments>> task =
        pickInvoiceAttachments(app, window.get(), scriptedChooser(answers), QString(), u"selected invoices"_s);
    AttachFilesDialogBody* dialog = open(window.get());
    ASSERT_NE(dialog, nullptr);
    child<QPushButton>(dialog, "workOrderAttachCancel")->click();
    EXPECT_FALSE(testing::runTask(std::move(task)));
    EXPECT_EQ(answers->size(), 1) << "no chooser after a cancel";
}

TEST(BulkInvoiceGuard, CountsTheTickedNotesElseTheVisibleOnes)
{
    Invoice invoice;
    invoice.id = u"i1"_s;
    // A copy of the invoice that differs in its id alone, so the counts below can depend on
    // nothing but the id's prefix.
    Invoice note = invoice;
    note.id = u"debit-note:d1"_s;
    // Two of the three ticked ids carry a note prefix, giving 2; the visible debit note is not
    // added to them.
    EXPECT_EQ(noteRowsConcerned({u"credit-note:a"_s, u"i1"_s, u"credit-note:b"_s}, {note}), 2);
    // With nothing ticked the visible rows are counted instead: i1 is an invoice and debit-note:d1
    // a note, giving 1.
    EXPECT_EQ(noteRowsConcerned({}, {invoice, note}), 1);
    EXPECT_EQ(noteRowsConcerned({u"i1"_s}, {note}), 0) << "ticked rows win over the visible ones";
    EXPECT_EQ(noteRowsGuardText(u"Bulk delete"_s, 2),
        u"Bulk delete is available for invoice rows only. Remove the 2 selected note row(s) and try again."_s);
}

TEST(BulkInvoiceDialogs, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = AppStrings::of(window.get()).language();
        const bool en = language == Language::english;
        const QDir shots(testing::screenshotDir());
        // Handling one event can post further ones, such as layout and paint requests, so several
        // rounds run before a picture is taken.
        const auto settle = [] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        };

        AttachFilesOptions options;
        options.labelHint = en ? u"e.g., Contract, Receipt, Agreement"_s : u"напр. Договор, Касова бележка, Споразумение"_s;
        options.targetName = en ? u"selected invoices"_s : u"избрани фактури"_s;
        auto* attach = new AttachFilesDialogBody(options, window.get());
        attach->show();
        attach->adjustSize();
        settle();
        EXPECT_TRUE(attach->grab().save(shots.filePath(u"bulk-attach-files-dialog-"_s + suffix + u".png"_s)));
        // The window owns the dialog and would keep it until the end of the test; deleting it here
        // stops dialogs piling up over the passes.
        delete attach;

        const QStringList errors{u"Invoice 0000000042: Failed to upload Contract.pdf to storage"_s,
            u"Invoice 0000000043: Missing record id"_s};
        const std::pair<const char*, std::pair<QString, QString>> results[] = {
            {"bulk-duplicate-result-dialog", {u"Duplicate Invoices"_s, u"Дублирай фактури"_s}},
            {"bulk-attach-result-dialog", {u"Bulk Attach Documents"_s, u"Групово прикачване на документи"_s}}};
        for (const auto& [name, title] : results) {
            showBulkResultDialog(window.get(), en ? title.first : title.second, 5, 3, 2, errors);
            QDialog* result = nullptr;
            // A fatal failure leaves this lambda only, so the remaining themes and languages can
            // still run.
            ASSERT_TRUE(testing::eventually([&] {
                result = window->findChild<QDialog*>(u"bulkResultDialog"_s);
                return result && result->isVisible();
            }));
            settle();
            EXPECT_TRUE(result->grab().save(shots.filePath(QString::fromLatin1(name) + u'-' + suffix + u".png"_s)));
            // The word for the result comes after the title in English and before it in Bulgarian:
            // "Duplicate Invoices" becomes "Duplicate Invoices Result".
            EXPECT_EQ(result->windowTitle(), en ? title.first + u" Result"_s : u"Резултат от "_s + title.second);
            // Both result dialogs share one object name, so a leftover from the first round could
            // be found in place of the second.
            delete result;
        }

        QDialog* progress = showBlockingProgressDialog(window.get(),
            en ? u"Duplicating 3 invoice(s)..."_s : u"Дублиране на 3 фактура(и)..."_s);
        settle();
        auto* message = child<QLabel>(progress, "blockingProgressDialogMessage");
        // The label's height must stay under two line spacings; a text that wrapped onto a second
        // line would reach that.
        EXPECT_LT(message->height(), 2 * message->fontMetrics().lineSpacing()) << "a short message stays on one line";
        EXPECT_TRUE(progress->grab().save(shots.filePath(u"bulk-duplicate-progress-dialog-"_s + suffix + u".png"_s)));
        delete progress;

        QCoro::Task<bool> confirming = confirmBulkInvoiceDelete(window.get(), 3);
        QWidget* sheet = nullptr;
        ASSERT_TRUE(testing::eventually([&] {
            sheet = window->findChild<QWidget*>(u"confirmSheet"_s);
            return sheet && sheet->isVisible();
        }));
        settle();
        // The confirmation is grabbed through the window that contains it, so the picture shows
        // the sheet over its surroundings.
        EXPECT_TRUE(window->grab().save(shots.filePath(u"bulk-delete-confirmation-"_s + suffix + u".png"_s)));
        // Cancelling lets the pending task finish with false, so no open question is carried into
        // the next pass.
        child<QPushButton>(sheet, "confirmSheetCancel")->click();
        EXPECT_FALSE(testing::runTask(std::move(confirming)));
    });
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The bulk progress with Cancel: pressed once, the run sees it; the run closes the dialog.
TEST(BulkInvoiceProgress, CancelIsSeenByTheRunAndTheRunClosesTheDialog)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(700, 500));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const bool en = AppStrings::of(window.get()).language() == Language::english;
        BulkProgressHandle handle = showCancellableBulkProgress(window.get(),
            en ? u"Duplicating 3 invoice(s)..."_s : u"Дублиране на 3 фактура(и)..."_s);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(testing::eventually([&] {
            // The handle is not asked for its dialog, so the search goes through the window's
            // dialogs for a visible one that holds the cancel button.
            for (QDialog* candidate : window->findChildren<QDialog*>())
                if (candidate->isVisible() && candidate->findChild<QPushButton*>(u"bulkProgressCancel"_s))
                    dialog = candidate;
            return dialog != nullptr;
        }));
        auto* cancel = dialog->findChild<QPushButton*>(u"bulkProgressCancel"_s);
        EXPECT_EQ(cancel->text(), en ? u"Cancel"_s : u"Отказ"_s);
        EXPECT_FALSE(handle.cancelled());
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"bulk-progress-cancel-"_s + suffix + u".png"_s)));
        cancel->click();
        EXPECT_TRUE(handle.cancelled());
        EXPECT_FALSE(cancel->isEnabled()) << "once is enough";
        // A QPointer turns null when its object is destroyed, which a plain pointer could not
        // show.
        QPointer<QDialog> alive(dialog);
        handle.close();
        // Polled rather than checked at once, so a dialog that is deleted later by the event loop
        // passes too.
        EXPECT_TRUE(testing::eventually([&] { return alive.isNull(); }));
    });
}

} // namespace
} // namespace quorvane
