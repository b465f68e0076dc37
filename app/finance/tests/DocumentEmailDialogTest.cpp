// The "Review email" dialog and the e-mail flows' small dialogs on the offscreen platform, by
// object name: the first state, the categories and counts, validation that keeps the dialog
// open, an edited message sent inside the mail, a selection too large to send and fitted, the
// review of optimised files, and pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RichTextField.h"
#include "finance/ui/DocumentEmailDialog.h"
#include "settings/api/EmailHtml.h"
#include "testing/RunTask.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Drives the dialogs the way a user does, by clicking and typing in widgets found by object name,
// and then looks at what the dialog hands back. invoiceRequest supplies one primary and three
// supporting files, and openDialog shows the dialog while its task waits in the caller's variable.
// Tests that open it this way finish by running that task, which yields a result after a send and
// nothing after Cancel. scanSize changes the CMR scan alone, so a test can push the selection over
// the size limit by ticking one file. The object names, with a file's id after the colon, must
// stay in step with the dialog.
DocumentEmailRequest invoiceRequest(qint64 scanSize = 1'200'000)
{
    DocumentEmailRequest request;
    request.recipient = u"buyer@example.bg"_s;
    request.subject = u"Invoice 0000000101 from Мост Транс ЕООД"_s;
    // The angle brackets in the customer's name are there to prove the escaping: the editor has to
    // show them as text and the sent HTML must never hold them raw.
    request.htmlBody = buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_s, u"Мост Транс ЕООД"_s,
        emailParagraphHtml(u"Dear Acme <Ltd>,"_s) + u'\n' + emailParagraphHtml(u"Please find attached your invoice."_s),
        u"Invoice 0000000101 from Мост Транс ЕООД. PDF attached."_s, u"Invoice 0000000101"_s);
    request.primary = {{u"invoice-pdf"_s, u"Invoice_0000000101.pdf"_s, u"Invoice PDF"_s, 48'000, u"application/pdf"_s}};
    // The work order's PDF has size 0, which the dialog treats as unknown; ticking it brings up
    // the warning about unknown sizes.
    request.supporting = {
        {u"invoice-attachment:1"_s, u"Договор.pdf"_s, u"Invoice attachment"_s, 210'000, u"application/pdf"_s},
        {u"work-order-pdf:7"_s, u"Work_Order_WO-7.pdf"_s, u"Work Order WO-7"_s, 0, u"application/pdf"_s},
        {u"work-order-attachment:9"_s, u"WO-7_cmr scan.pdf"_s, u"Work Order WO-7"_s, scanSize, u"application/pdf"_s},
    };
    // These two sets decide which category box governs a file. The work order's attachment 9 is
    // listed with the additional documents, so the supporting box ticks it and the work orders box
    // does not.
    request.additionalDocumentIds = {u"invoice-attachment:1"_s, u"work-order-attachment:9"_s};
    request.workOrderDocumentIds = {u"work-order-pdf:7"_s};
    request.offerScanOptimisation = true;
    return request;
}

AttachmentPreparation optimisedScan()
{
    // The one file makes up both totals, so the review text must show the same figures for it:
    // 30'000'000 bytes read 30.0 MB, counted in millions.
    AttachmentPreparation preparation;
    preparation.totalBytesBefore = 30'000'000;
    preparation.totalBytesAfter = 4'800'000;
    preparation.compressed = {{u"WO-7_cmr scan.pdf"_s, 30'000'000, 4'800'000}};
    return preparation;
}

DocumentEmailDialog* openDialog(QWidget* window, QCoro::Task<std::optional<DocumentEmailResult>>& task,
    DocumentEmailRequest request)
{
    // The task is stored and not run here, so that the test can work the open dialog first and
    // collect its answer later. Callers check the returned pointer for null before they use it.
    task = showDocumentEmailDialog(window, std::move(request));
    return testing::eventuallyShown<DocumentEmailDialog>(u"documentEmailDialog"_s);
}

TEST(DocumentEmailDialog, StartsWithTheDocumentTickedAndCountsTheCategories)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1200, 900));
    window->show();
    QCoro::Task<std::optional<DocumentEmailResult>> task; // the dialog's own, opened below
    DocumentEmailDialog* dialog = openDialog(window.get(), task, invoiceRequest());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "financial-email-recipient")->text(), u"buyer@example.bg"_s);
    EXPECT_TRUE(child<QCheckBox>(dialog, "documentEmailPrimaryFile:invoice-pdf")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "documentEmailSupportingFile:invoice-attachment:1")->isChecked());
    EXPECT_EQ(child<QCheckBox>(dialog, "financial-email-category-invoices")->checkState(), Qt::Checked);
    EXPECT_EQ(child<QCheckBox>(dialog, "financial-email-category-supporting")->checkState(), Qt::Unchecked);
    // One ticked out of four: the count takes the primary file and the three supporting ones
    // together.
    EXPECT_EQ(child<QLabel>(dialog, "documentEmailAttachmentCount")->text(), u"1 / 4"_s);
    EXPECT_TRUE(child<QCheckBox>(dialog, "documentEmailOptimiseScans")->isChecked());
    EXPECT_EQ(child<QPushButton>(dialog, "documentEmailSendButton")->text(), u"Send Email"_s);

    // A category ticks its files; one file unticked leaves it mixed. The work orders are apart.
    child<QCheckBox>(dialog, "financial-email-category-supporting")->click();
    EXPECT_TRUE(child<QCheckBox>(dialog, "documentEmailSupportingFile:work-order-attachment:9")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "documentEmailSupportingFile:work-order-pdf:7")->isChecked());
    // The invoice PDF plus the two additional documents. The work order's PDF is still unticked
    // because it belongs to the other category.
    EXPECT_EQ(child<QLabel>(dialog, "documentEmailAttachmentCount")->text(), u"3 / 4"_s);
    child<QCheckBox>(dialog, "documentEmailSupportingFile:invoice-attachment:1")->setChecked(false);
    EXPECT_EQ(child<QCheckBox>(dialog, "financial-email-category-supporting")->checkState(), Qt::PartiallyChecked);
    // Ticks the file of unknown size. It stays ticked until the send, so it has to turn up in the
    // result's supporting ids.
    child<QCheckBox>(dialog, "financial-email-category-work-orders")->click();
    EXPECT_EQ(child<QLabel>(dialog, "documentEmailSizeWarning")->text(),
        u"Some file sizes are unknown. The final size is checked before sending."_s);

    // A click anywhere on a file's tile toggles it; Enter in a field goes to the next one, never sends.
    QCheckBox* contract = child<QCheckBox>(dialog, "documentEmailSupportingFile:invoice-attachment:1");
    auto* tile = contract->parentWidget();
    // Asserted because the lookups and clicks below work on the tile; were the box wrapped in
    // another widget, they would miss it.
    ASSERT_EQ(tile->objectName(), u"documentEmailAttachmentTile"_s);
    QLabel* name = tile->findChild<QLabel*>(u"documentEmailAttachmentName"_s);
    EXPECT_EQ(name->text(), u"Договор.pdf"_s);
    // File sizes on a tile are counted in steps of 1024: 210'000 / 1024 = 205.08, shown as 205.1
    // KB.
    EXPECT_EQ(tile->findChild<QLabel*>(u"documentEmailAttachmentKind"_s)->text(), u"Invoice attachment · 205.1 KB"_s);
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_TRUE(contract->isChecked());
    // Four pixels from the right edge, half way down, to hit the tile itself and not one of its
    // labels. This second click unticks the contract again, so it must be absent from the result.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 4, tile->height() / 2));
    EXPECT_FALSE(contract->isChecked());
    QLineEdit* to = child<QLineEdit>(dialog, "financial-email-recipient");
    to->setFocus();
    // Return in a line edit of a QDialog normally presses the default button. The three checks
    // below make sure that here it neither closes the dialog nor produces a result, and that the
    // focus moves on.
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->result().has_value());
    EXPECT_FALSE(to->hasFocus());

    // Address and subject are checked only on send; the dialog stays open with the errors.
    child<QLineEdit>(dialog, "financial-email-recipient")->setText(u"buyer@example"_s);
    // Both fields are wrong at once, the address for want of a dot in its domain, so that one
    // click must report both errors and not stop at the first.
    child<QLineEdit>(dialog, "financial-email-subject")->clear();
    testing::click(child<QPushButton>(dialog, "documentEmailSendButton"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(child<QLabel>(dialog, "financial-email-recipient-error")->text(), u"Please enter a valid email address"_s);
    EXPECT_EQ(child<QLabel>(dialog, "financial-email-subject-error")->text(), u"This field is required"_s);
    // The spaces around the address are deliberate: it has to pass the check and reach the result
    // trimmed.
    child<QLineEdit>(dialog, "financial-email-recipient")->setText(u"  accounts@acme.bg "_s);
    child<QLineEdit>(dialog, "financial-email-subject")->setText(u"Invoice 101"_s);

    // Until the message is edited the prepared mail goes out as it is; then the edit, inside it.
    const QString prepared = invoiceRequest().htmlBody;
    // The text is compared with a second call of invoiceRequest, which builds the same body from
    // the same constants.
    EXPECT_EQ(dialog->currentBodyHtml(), prepared);
    // The preview renders the template flattened: no layout table, no hidden preheader.
    const QString previewHtml = child<QTextBrowser>(dialog, "financial-email-body-preview")->toHtml();
    EXPECT_TRUE(previewHtml.contains(u"Dear Acme"_s));
    EXPECT_FALSE(previewHtml.contains(u"<table"_s)) << "flattened into blocks";
    testing::click(child<QToolButton>(dialog, "documentEmailEditMode"));
    QTextEdit* editor = child<RichTextField>(dialog, "financial-email-body-editor")->editor();
    EXPECT_TRUE(editor->toPlainText().contains(u"Dear Acme <Ltd>,"_s)) << "the content, as text";
    // Switching between editing and the preview edits nothing: the prepared mail, byte for byte.
    testing::click(child<QToolButton>(dialog, "documentEmailPreviewMode"));
    testing::click(child<QToolButton>(dialog, "documentEmailEditMode"));
    EXPECT_FALSE(dialog->edited());
    EXPECT_EQ(dialog->currentBodyHtml(), prepared);
    // With the cursor at the end the typed words join the last paragraph, which is where the final
    // check looks for them. The "<" among them tests the escaping of typed text.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, u" P.S. 5 < 6"_s);
    EXPECT_TRUE(dialog->edited());
    testing::click(child<QPushButton>(dialog, "documentEmailSendButton"));
    // The refused send above did not end the task; this accepted one does, so runTask can now
    // return the result.
    const std::optional<DocumentEmailResult> result = testing::runTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->recipient, u"accounts@acme.bg"_s);
    EXPECT_EQ(result->subject, u"Invoice 101"_s);
    EXPECT_EQ(result->selectedPrimaryIds, QSet<QString>{u"invoice-pdf"_s});
    // The contract was ticked and unticked several times and ended off. Left are the scan, ticked
    // by the supporting category, and the PDF ticked by the work orders category.
    EXPECT_EQ(result->selectedSupportingIds, (QSet<QString>{u"work-order-attachment:9"_s, u"work-order-pdf:7"_s}));
    EXPECT_TRUE(result->optimiseScannedPdfs);
    EXPECT_TRUE(result->htmlBody.contains(u"P.S. 5 &lt; 6"_s)) << result->htmlBody.toStdString();
    // This sentence was given to buildEmailHtmlDocument as the hidden preheader, outside the
    // editable content, so an edit must not lose it.
    EXPECT_TRUE(result->htmlBody.contains(u"Invoice 0000000101 from Мост Транс ЕООД. PDF attached."_s)) << "the template stays";
    EXPECT_FALSE(result->htmlBody.contains(u"<Ltd>"_s)) << "data stays escaped";
    // Each line of the edited message is its own paragraph in the template's text style.
    const QString paragraph = u"<p style=\"margin:0 0 16px;color:#334155;font-size:15px;line-height:24px;\">"_s;
    EXPECT_TRUE(result->htmlBody.contains(paragraph + u"Dear Acme &lt;Ltd&gt;,</p>"_s)) << result->htmlBody.toStdString();
    EXPECT_TRUE(result->htmlBody.contains(paragraph + u"Please find attached your invoice. P.S. 5 &lt; 6</p>"_s));
}

TEST(DocumentEmailDialog, AttachmentIconsAndSubtitles)
{
    // The extension counts in any letter case, and it needs a dot: a file named just "pdf" gets
    // the general icon, as does an empty name.
    const struct {
        const char* name;
        char16_t icon;
    } icons[] = {{"SCAN.JPEG", materialIcon::image}, {"photo.webp", materialIcon::image}, {"Invoice.Pdf", materialIcon::pictureAsPdf},
        {"notes.txt", materialIcon::insertDriveFile}, {"pdf", materialIcon::insertDriveFile}, {"", materialIcon::insertDriveFile}};
    for (const auto& c : icons)
        EXPECT_EQ(attachmentIconFor(QString::fromLatin1(c.name)), c.icon) << c.name;
    // Zero and negative sizes leave the size out. The unit is chosen before rounding, so 1'048'575
    // bytes are still KB and read 1024.0 KB, while one byte more reads 1.0 MB.
    const struct {
        qint64 bytes;
        const char* subtitle;
    } sizes[] = {{0, "Invoice PDF"}, {-5, "Invoice PDF"}, {1023, "Invoice PDF · 1023 B"}, {1024, "Invoice PDF · 1.0 KB"},
        {250880, "Invoice PDF · 245.0 KB"}, {1048575, "Invoice PDF · 1024.0 KB"}, {1048576, "Invoice PDF · 1.0 MB"}};
    // The subtitles hold a middle dot, hence fromUtf8 here; the plain ASCII file names above do
    // with fromLatin1.
    for (const auto& c : sizes)
        EXPECT_EQ(attachmentSubtitle(u"Invoice PDF"_s, c.bytes), QString::fromUtf8(c.subtitle)) << c.bytes;
}

TEST(DocumentEmailDialog, ASelectionTooLargeIsOptimisedOrFittedBeforeItCanGo)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1200, 900));
    window->show();
    QCoro::Task<std::optional<DocumentEmailResult>> task; // the dialog's own, opened below
    DocumentEmailDialog* dialog = openDialog(window.get(), task, invoiceRequest(30'000'000));
    ASSERT_NE(dialog, nullptr);
    auto* send = child<QPushButton>(dialog, "documentEmailSendButton");
    // The 30 MB scan weighs on the selection only from here on, since supporting files start
    // unticked.
    child<QCheckBox>(dialog, "documentEmailSupportingFile:work-order-attachment:9")->setChecked(true);
    EXPECT_EQ(send->text(), u"Review optimized files"_s) << "a scan is ticked and optimisation is on";
    EXPECT_TRUE(send->isEnabled());
    child<QCheckBox>(dialog, "documentEmailOptimiseScans")->setChecked(false);
    // Without optimisation nothing could make the files smaller, so the button is disabled, and
    // the warning names the two ways out.
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(child<QLabel>(dialog, "documentEmailSizeWarning")->text(),
        u"Too large for one email. Deselect supporting files or choose Fit to limit. The financial document stays attached."_s);
    auto* fit = child<QPushButton>(dialog, "documentEmailFitToLimit");
    ASSERT_TRUE(fit->isVisible());
    // Fit switches optimisation back on, as a scan is ticked; off again, then Deselect All.
    testing::click(fit);
    EXPECT_TRUE(child<QCheckBox>(dialog, "documentEmailOptimiseScans")->isChecked());
    // Narrow, the attachments go below the message.
    dialog->resize(640, 700);
    // Lets the resize reach the layout before positions are read; without it the pane could still
    // be where it was.
    QCoreApplication::processEvents();
    EXPECT_GT(child<QWidget>(dialog, "documentEmailAttachmentsPane")->y(),
        child<QWidget>(dialog, "financial-email-recipient")->y());
    // Deselect All takes the primary file as well, so the count falls to 0, whereas Fit to limit
    // leaves the financial document attached.
    testing::click(child<QPushButton>(dialog, "documentEmailDeselectAll"));
    EXPECT_EQ(child<QLabel>(dialog, "documentEmailAttachmentCount")->text(), u"0 / 4"_s);
    testing::click(child<QPushButton>(dialog, "documentEmailCancelButton"));
    // Cancel ends the task with an empty optional, which is how a caller knows that there is
    // nothing to send.
    EXPECT_FALSE(testing::runTask(std::move(task)));
}

// In Bulgarian at the dialog's own size, the attachments beside the message fit their column: its
// buttons wrap, so no text is cut at the column's right edge (the column does not scroll sideways).
TEST(DocumentEmailDialog, TheAttachmentsColumnFitsItsWidthInBulgarian)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1280, 800), Language::bulgarian);
    window->show();
    QCoro::Task<std::optional<DocumentEmailResult>> task; // the dialog's own, opened below
    DocumentEmailDialog* dialog = openDialog(window.get(), task, invoiceRequest(30'000'000));
    ASSERT_NE(dialog, nullptr);
    auto* pane = child<QScrollArea>(dialog, "documentEmailAttachmentsPane");
    // The layout may need several rounds of events. Side by side is asserted first because the
    // checks below are about the narrow column; a pane stacked under the message would pass them
    // without proving anything.
    ASSERT_TRUE(testing::eventually([&] { return pane->x() > child<QWidget>(dialog, "financial-email-recipient")->x(); }))
        << "side by side";
    QCoreApplication::processEvents();
    EXPECT_LE(pane->widget()->width(), pane->viewport()->width());
    for (const char* name : {"documentEmailSelectAll", "documentEmailDeselectAll"}) {
        QWidget* button = child<QWidget>(dialog, name);
        // Maps the button's right edge into the viewport's coordinates, so a button that begins
        // inside the column but runs past its edge is caught.
        EXPECT_LE(button->mapTo(pane->viewport(), QPoint(button->width(), 0)).x(), pane->viewport()->width()) << name;
    }
    // The scan optimisation's words wrap beside its box, whole, and a click on them ticks it.
    auto* words = child<QLabel>(dialog, "documentEmailOptimiseScansText");
    EXPECT_EQ(words->text(), u"Оптимизирай сканираните PDF файлове при нужда"_s);
    EXPECT_LE(words->mapTo(pane->viewport(), QPoint(words->width(), 0)).x(), pane->viewport()->width());
    auto* optimise = child<QCheckBox>(dialog, "documentEmailOptimiseScans");
    // Compared with the state before the click, so the test does not depend on how the box starts
    // out.
    const bool before = optimise->isChecked();
    QTest::mouseClick(words, Qt::LeftButton);
    EXPECT_NE(optimise->isChecked(), before);
    testing::click(child<QPushButton>(dialog, "documentEmailCancelButton"));
    EXPECT_FALSE(testing::runTask(std::move(task)));
}

// Over a phone-width window the review fits the window, with the files under the message (it
// opened 960 px wide, most of it outside a 560 px window, and then 835 px high, Send below it).
TEST(DocumentEmailDialog, OverANarrowWindowTheReviewFitsItAndStacks)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 800), Language::bulgarian);
    window->show();
    QCoro::Task<std::optional<DocumentEmailResult>> task; // the dialog's own, opened below
    DocumentEmailDialog* dialog = openDialog(window.get(), task, invoiceRequest(30'000));
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->width(), 560);
    // The height is waited for, unlike the width: wrapped text can change the height it needs once
    // its width is known.
    ASSERT_TRUE(testing::eventually([&] { return dialog->height() <= 800; })) << dialog->height() << " px high";
    auto* pane = child<QScrollArea>(dialog, "documentEmailAttachmentsPane");
    ASSERT_TRUE(testing::eventually([&] { return pane->y() > child<QWidget>(dialog, "financial-email-recipient")->y(); }))
        << "the files under the message";
    // Taken only after the asserts above, so the picture shows the settled, stacked layout.
    EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"document-email-review-560-bg.png"_s)));
    testing::click(child<QPushButton>(dialog, "documentEmailCancelButton"));
    EXPECT_FALSE(testing::runTask(std::move(task)));
}

TEST(DocumentEmailDialog, TheReviewOfOptimisedFilesSendsOnlyOnSend)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    const AttachmentPreparation preparation = optimisedScan();
    // The first pair is written out so that the list's type can be deduced from it; the second
    // then converts to the same type. Each round opens a new review, as a click on either button
    // ends it.
    for (const auto& [name, expected] : {std::pair{"optimisedAttachmentsSend", true}, {"optimisedAttachmentsCancel", false}}) {
        QCoro::Task<bool> task = showOptimisedAttachmentsReview(window.get(), preparation);
        QDialog* review = testing::eventuallyShown<QDialog>(u"optimisedAttachmentsReview"_s);
        ASSERT_NE(review, nullptr);
        EXPECT_TRUE(child<QLabel>(review, "optimisedAttachmentsText")->text().endsWith(u"WO-7_cmr scan.pdf: 30.0 MB → 4.8 MB"_s));
        testing::click(child<QPushButton>(review, name));
        EXPECT_EQ(testing::runTask(std::move(task)), expected) << name;
    }
}

TEST(DocumentEmailDialog, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1200, 900));
    window->show();
    const AttachmentPreparation preparation = optimisedScan();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = AppStrings::of(window.get()).language();
        DocumentEmailRequest request = invoiceRequest();
        // Ticks the contract from the start, so the pictures show a supporting file selected next
        // to the primary one.
        request.initialSupportingIds = {u"invoice-attachment:1"_s};
        // Built directly and not through showDocumentEmailDialog, so there is no task to finish
        // and the test itself deletes the dialog.
        auto* dialog = new DocumentEmailDialog(request, language, window.get());
        dialog->show();
        // One round of events can post further layout work, so a few are run before the picture is
        // taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(child<QPushButton>(dialog, "documentEmailSendButton")->text(),
            language == Language::bulgarian ? u"Изпрати имейл"_s : u"Send Email"_s);
        const QDir dir(testing::screenshotDir());
        EXPECT_TRUE(dialog->grab().save(dir.filePath(u"document-email-dialog-"_s + suffix + u".png"_s)));
        // Swaps the preview for the editor in the same dialog, which gives the second picture
        // without a click.
        dialog->setEditing(true);
        EXPECT_TRUE(dialog->grab().save(dir.filePath(u"document-email-dialog-edit-"_s + suffix + u".png"_s)));
        // The window is its parent and lives through the whole loop; without this a dialog would
        // pile up for each theme and language.
        delete dialog;

        QCoro::Task<bool> review = showOptimisedAttachmentsReview(window.get(), preparation);
        QDialog* shown = testing::eventuallyShown<QDialog>(u"optimisedAttachmentsReview"_s);
        EXPECT_NE(shown, nullptr);
        if (shown) {
            EXPECT_TRUE(shown->grab().save(dir.filePath(u"optimised-attachments-review-"_s + suffix + u".png"_s)));
            // Rejecting ends the review, so that runTask below can return.
            shown->reject();
        }
        testing::runTask(std::move(review));

        const std::function<void()> close = showEmailProgressDialog(window.get(),
            language == Language::bulgarian ? u"Подготовка на прегледа на имейла..."_s : u"Preparing email preview..."_s);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // showEmailProgressDialog hands back only a function that closes it, no widget, so the
        // window is grabbed instead.
        EXPECT_TRUE(window->grab().save(dir.filePath(u"email-progress-dialog-"_s + suffix + u".png"_s)));
        // Has to be called in each round, or the progress would still be showing when the next
        // theme or language begins.
        close();
    });
}

} // namespace
} // namespace quorvane
