// The bulk e-mail's dialogs on the offscreen platform, by object name: the options' checks and
// answer, the progress with its counts and Stop, the overview's counts and rows (the subtitle
// rules as a table), and pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/BulkEmailDialogs.h"
#include "finance/ui/BulkEmailProgressDialog.h"
#include "testing/RunTask.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using Status = BulkEmailDocumentStatus;

// The size comes before the generated flag here but after it in the struct. Mixing them up in a
// call compiles silently, because bool and integer convert into each other. The id and number are
// fixed, which is why the title check expects 0000000017.
BulkEmailDocumentResult result(Status status, qint64 pdf, bool generated, int included, QStringList originals,
    std::optional<QString> message)
{
    return {u"id"_s, u"0000000017"_s, status, generated, pdf, included, originals, message};
}

TEST(BulkEmailTexts, SubtitlesAndCounts)
{
    // A failed document shows its message alone, or the word for failed when it has none; size,
    // count and originals are dropped. Otherwise the parts are joined in a fixed order: generated,
    // size, count, originals, message, and "sent" for that status only. Sizes are divided by
    // 1,048,576, so 3,145,728 bytes read 3.0 MiB. With a size of 0 both PDF parts disappear, even
    // if the generated flag is set. Messages pass through untranslated, hence English text in the
    // Bulgarian column.
    const struct {
        const char* name;
        BulkEmailDocumentResult result;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {"failed without a message", result(Status::failed, 0, false, 0, {}, std::nullopt), "Failed", "Неуспешни"},
        {"failed with one", result(Status::failed, 100, true, 2, {}, u"No matching files"_s), "No matching files", "No matching files"},
        {"prepared", result(Status::prepared, 3'145'728, true, 4, {}, std::nullopt),
            "PDF generated • PDF: 3.0 MiB • 4 document(s) included", "Генериран PDF • PDF: 3.0 MiB • Включени документи: 4"},
        {"sent with originals and a remark", result(Status::sent, 1'048'576, false, 1, {u"a.docx"_s, u"b.xlsx"_s}, u"Email sent; the document status could not be saved: gone"_s),
            "PDF: 1.0 MiB • 1 document(s) included • Original files included separately: a.docx, b.xlsx • Email sent; the document status could not be saved: gone • sent",
            "PDF: 1.0 MiB • Включени документи: 1 • Оригинални файлове, включени отделно: a.docx, b.xlsx • Email sent; the document status could not be saved: gone • изпратено"},
        {"no PDF", result(Status::sent, 0, true, 0, {u"x.zip"_s}, std::nullopt),
            "0 document(s) included • Original files included separately: x.zip • sent",
            "Включени документи: 0 • Оригинални файлове, включени отделно: x.zip • изпратено"},
    };
    for (const auto& row : cases) {
        // Adds the row's name to a failure, which would otherwise point at the same two lines for
        // every case.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bulkEmailResultSubtitle(row.result, Language::english), QString::fromUtf8(row.english));
        EXPECT_EQ(bulkEmailResultSubtitle(row.result, Language::bulgarian), QString::fromUtf8(row.bulgarian));
    }
    EXPECT_EQ(bulkEmailResultTitle(result(Status::sent, 0, false, 0, {}, {}), Language::bulgarian), u"Фактура 0000000017"_s);
    // The numbers are positional: 5 documents in total, 2 processed, 1 e-mail sent, as the two
    // expected lines show.
    const BulkEmailProgress progress{u"Sending email 1 of 3"_s, u""_s, 5, 2, 1, std::nullopt};
    EXPECT_EQ(bulkEmailCountsLine(progress, Language::english), u"Processed 2 of 5 document(s) • Sent 1 email(s)"_s);
    EXPECT_EQ(bulkEmailCountsLine(progress, Language::bulgarian), u"Обработени 2 от 5 документа • Изпратени имейли: 1"_s);
    // withStatus keeps the message unless a new one is given.
    const BulkEmailDocumentResult prepared = result(Status::prepared, 1, false, 1, {}, u"kept"_s);
    // `prepared` is const and withStatus returns a changed copy, so both calls start from the
    // message "kept".
    EXPECT_EQ(prepared.withStatus(Status::sent).message, u"kept"_s);
    EXPECT_EQ(prepared.withStatus(Status::failed, u"new"_s).message, u"new"_s);
}

TEST(BulkEmailDialogs, OptionsCheckTheAddressAndTypesBeforeAnswering)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    // The task starts at once and stays suspended while its dialog is open, so the test can
    // operate the widgets in between. It is kept in a variable because the answer is collected
    // from it at the end.
    QCoro::Task<std::optional<BulkEmailOptionsAnswer>> task = showBulkEmailOptions(window.get(), 3);
    BulkEmailOptionsDialog* dialog = nullptr;
    // The dialog is looked up again on each attempt, since it need not exist or be visible
    // straight after the call.
    ASSERT_TRUE(testing::eventually([&] {
        dialog = window->findChild<BulkEmailOptionsDialog*>(u"bulkEmailOptionsDialog"_s);
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(child<QLabel>(dialog, "bulkEmailOptionsCount")->text(), u"Send 3 document(s) to this email address."_s);
    EXPECT_TRUE(child<QCheckBox>(dialog, "bulk-email-invoices")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "bulk-email-work-orders")->isChecked());
    auto* send = child<QPushButton>(dialog, "bulkEmailSend");
    testing::click(send);
    EXPECT_EQ(child<QLabel>(dialog, "bulkEmailAddressError")->text(), u"Enter email address"_s);
    // An address without a dot in its domain is refused, with a different message from the empty
    // field. Clearing the only ticked type in the same attempt shows that both checks report
    // together instead of stopping at the first.
    child<QLineEdit>(dialog, "bulkEmailAddress")->setText(u"office@acme"_s);
    child<QCheckBox>(dialog, "bulk-email-invoices")->setChecked(false);
    testing::click(send);
    EXPECT_EQ(child<QLabel>(dialog, "bulkEmailAddressError")->text(), u"Enter a valid email address"_s);
    EXPECT_EQ(child<QLabel>(dialog, "bulkEmailTypesError")->text(), u"Select at least one type of document to send."_s);
    EXPECT_TRUE(dialog->isVisible());
    // Ticking a type takes its line away at once, before any send.
    child<QCheckBox>(dialog, "bulk-email-work-orders")->setChecked(true);
    EXPECT_FALSE(child<QLabel>(dialog, "bulkEmailTypesError")->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "bulkEmailAddressError")->isVisible()) << "the address is still to be mended";
    child<QCheckBox>(dialog, "bulk-email-work-orders")->setChecked(false);
    // The surrounding spaces are deliberate: the answer below must come back trimmed. Attached
    // documents are the only type ticked now, which is enough to send.
    child<QLineEdit>(dialog, "bulkEmailAddress")->setText(u" office@acme.bg "_s);
    child<QCheckBox>(dialog, "bulk-email-attached-documents")->setChecked(true);
    testing::click(send);
    const std::optional<BulkEmailOptionsAnswer> answer = testing::runTask(std::move(task));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->recipient, u"office@acme.bg"_s);
    EXPECT_FALSE(answer->options.includeDocumentPdf);
    EXPECT_TRUE(answer->options.includeAttachments);

    // One document keeps the written "document(s)"; Cancel answers nothing.
    QCoro::Task<std::optional<BulkEmailOptionsAnswer>> cancelled = showBulkEmailOptions(window.get(), 1);
    // The old pointer belongs to the first dialog, so the new one is looked up under the same
    // name. Waiting for visibility also passes over a closed dialog that is still a child of the
    // window.
    ASSERT_TRUE(testing::eventually([&] {
        dialog = window->findChild<BulkEmailOptionsDialog*>(u"bulkEmailOptionsDialog"_s);
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(child<QLabel>(dialog, "bulkEmailOptionsCount")->text(), u"Send 1 document(s) to this email address."_s);
    EXPECT_FALSE(child<QLabel>(dialog, "bulkEmailAddressError")->isVisible()) << "no error line at first";
    EXPECT_FALSE(child<QLabel>(dialog, "bulkEmailTypesError")->isVisible());
    // With a valid address filled in, the empty answer can only come from Cancel and not from a
    // failed check.
    child<QLineEdit>(dialog, "bulkEmailAddress")->setText(u"office@acme.bg"_s);
    testing::click(child<QPushButton>(dialog, "bulkEmailCancel"));
    EXPECT_FALSE(testing::runTask(std::move(cancelled)).has_value());
}

BulkEmailOverview sampleOverview()
{
    // The first number is the document total behind chip 0. The list that follows agrees with it
    // and with the two failures on chip 6: two sent and two failed rows, one of those without a
    // message.
    BulkEmailOverview overview{4, 3, 2, 1, 2, 2, 1, {}};
    overview.results = {result(Status::sent, 3'145'728, true, 4, {}, std::nullopt),
        result(Status::sent, 800'000, false, 1, {u"CMR.heic"_s}, std::nullopt),
        result(Status::failed, 0, false, 0, {}, u"Not sent: stopped"_s),
        result(Status::failed, 0, false, 0, {}, std::nullopt)};
    return overview;
}

TEST(BulkEmailDialogs, ProgressShowsItsCountsAndStopsOnlyWhenAsked)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    // Lives on the stack although it has a parent. It is declared after the window and so
    // destroyed first, which takes it off the parent's child list before the window deletes its
    // children.
    BulkEmailProgressDialog dialog(Language::english, window.get());
    dialog.show();
    // QProgressBar shows a busy indicator when minimum and maximum are both 0.
    EXPECT_EQ(child<QProgressBar>(&dialog, "bulkEmailProgressBar")->maximum(), 0) << "no total: indeterminate";
    EXPECT_EQ(child<QLabel>(&dialog, "bulkEmailProgressCounts")->text(), u"Processed 0 of 0 document(s) • Sent 0 email(s)"_s);
    // Reports 9 processed out of 4. QProgressBar ignores a value outside its range, so passing 9
    // on unchanged would not fill the bar.
    dialog.setProgress({u"Sending email 2 of 3"_s, u"Sending 2 document(s) in a 1.0 MiB ZIP (1.4 MiB encoded)."_s, 4, 9, 1, u"0000000017"_s});
    EXPECT_EQ(child<QProgressBar>(&dialog, "bulkEmailProgressBar")->value(), 4) << "clamped to the total";
    EXPECT_EQ(child<QLabel>(&dialog, "bulkEmailProgressCurrent")->text(), u"Current document: 0000000017"_s);
    // A plain QDialog is rejected by Escape. Here the key must neither hide the dialog nor count
    // as a request to stop.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape does not close it";
    EXPECT_FALSE(dialog.stopRequested());
    testing::click(child<QPushButton>(&dialog, "bulkEmailStop"));
    EXPECT_TRUE(dialog.stopRequested());

    // Never shown: the chips and rows are filled on construction, so their texts can be read from
    // the hidden dialog.
    BulkEmailOverviewDialog overview(sampleOverview(), Language::english, window.get());
    EXPECT_EQ(child<QLabel>(&overview, "bulkEmailOverviewChip0")->text(), u"Documents: 4"_s);
    EXPECT_EQ(child<QLabel>(&overview, "bulkEmailOverviewChip6")->text(), u"Failed: 2"_s);
    const QList<QLabel*> subtitles = overview.findChildren<QLabel*>(u"bulkEmailOverviewRowSubtitle"_s);
    // An assertion that ends the test, because the next line indexes into the list.
    ASSERT_EQ(subtitles.size(), 4);
    EXPECT_EQ(subtitles[2]->text(), u"Not sent: stopped"_s);
}

TEST(BulkEmailDialogs, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    // The callback runs once per combination, so the language is read inside it, and the suffix
    // keeps the pictures from overwriting each other.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = AppStrings::of(window.get()).language();
        const QDir dir(testing::screenshotDir());
        // Takes ownership and deletes the dialog after the picture, so `progress` must not be used
        // once it has been handed over.
        const auto shoot = [&](QDialog* dialog, const QString& name) {
            dialog->show();
            // Several rounds, because handling show and layout events can post further ones that
            // have to be through before the grab.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            // Fails only when the file cannot be written; the picture itself is not compared with
            // anything.
            EXPECT_TRUE(dialog->grab().save(dir.filePath(name + u'-' + suffix + u".png"_s)));
            delete dialog;
        };
        shoot(new BulkEmailOptionsDialog(3, language, window.get()), u"bulk-email-options-dialog"_s);
        auto* progress = new BulkEmailProgressDialog(language, window.get());
        // setProgress takes finished strings, not text pairs, so the test has to supply them in
        // the current language.
        progress->setProgress({language == Language::bulgarian ? u"Изпращане на имейл 1 от 2"_s : u"Sending email 1 of 2"_s,
            language == Language::bulgarian ? u"Изпращане на 2 документа в ZIP от 1.0 MiB (1.4 MiB кодиран имейл)."_s
                                            : u"Sending 2 document(s) in a 1.0 MiB ZIP (1.4 MiB encoded)."_s,
            4, 4, 0, std::nullopt});
        shoot(progress, u"bulk-email-progress-dialog"_s);
        shoot(new BulkEmailOverviewDialog(sampleOverview(), language, window.get()), u"bulk-email-overview-dialog"_s);
    });
}

} // namespace
} // namespace quorvane
