// The "Bulk Import Overview" drawn from rows of each kind: the counters (attention only when some
// row needs it), a card per row with its key data, reason and notes, the two actions disabled on a
// busy row, Skip closing an overview whose account changed, and its pictures in both themes and
// languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/tests/DialogPictures.h"
#include "finance/ui/BulkImportOverviewDialog.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Looks the four labels up in a fixed order, skips the hidden ones and joins the rest, so one
// string comparison checks the texts, the order and which counters are shown.
QString countersOf(QWidget* dialog)
{
    QStringList shown;
    for (const char* name : {"bulkImportOverviewCountTotal", "bulkImportOverviewCountSuccessful",
             "bulkImportOverviewCountAttention", "bulkImportOverviewCountFailed"}) {
        const QLabel* count = child<QLabel>(dialog, name);
        // isHidden() reports the label's own hidden flag, so the result does not depend on whether
        // the dialog around it is on screen.
        if (!count->isHidden())
            shown.append(count->text());
    }
    return shown.join(u" | "_s);
}

// Sets only the file name and the state. The job id keeps its default, so a row that must be found
// by id needs one set afterwards.
ImportOverviewRow row(const QString& file, ImportOverviewRow::State state)
{
    ImportOverviewRow made;
    made.job.fileName = file;
    made.state = state;
    return made;
}

// Six rows in an order the tests rely on by index: 0 saved, 1 and 2 pending, 3 and 4 failed, 5
// skipped. The counters then read 6, 1, 2 and 2, because the skipped row counts only in the total.
std::shared_ptr<ImportOverview> overviewOfEveryKind()
{
    auto overview = std::make_shared<ImportOverview>();
    ImportOverviewRow saved = row(u"RE-2024-0815.pdf"_s, ImportOverviewRow::State::saved);
    Invoice invoice;
    invoice.invoiceNumber = u"RE-2024-0815"_s;
    invoice.currency = u"EUR"_s;
    // Noon UTC keeps the calendar day the same in Sofia and in UTC, so the card can be expected to
    // show 03.05.2024.
    invoice.issueDate = Instant::fromDateTime(QDateTime(QDate(2024, 5, 3), QTime(12, 0), Qt::UTC));
    invoice.dueDate = Instant::fromDateTime(QDateTime(QDate(2024, 6, 2), QTime(12, 0), Qt::UTC));
    invoice.totalAmountOverride = 1285.5;
    saved.saved = invoice;
    saved.notes = {u"Possible work-order reference found in \"Transport TR2024015\"."_s};
    // The markup in the file name is deliberate: a label that guesses its text format would render
    // it in bold instead of showing the name as it is.
    ImportOverviewRow duplicate = row(u"<b>photo</b>.jpg"_s, ImportOverviewRow::State::pending);
    duplicate.job.id = 7;
    // An existing invoice on the job is what turns this card's reason into the duplicate number
    // text. The next pending row has none and asks for the missing fields instead.
    duplicate.job.existing = invoice;
    duplicate.notes = {u"The issue date could not be read. Choose it from the original document."_s};
    ImportOverviewRow missing = row(u"nameless.pdf"_s, ImportOverviewRow::State::pending);
    missing.job.id = 8;
    ImportOverviewRow failed = row(u"letter.pdf"_s, ImportOverviewRow::State::failed);
    failed.error = u"Could not extract data from this document."_s;
    // No error text is set here, so the card has to fall back to "Operation failed".
    ImportOverviewRow unexplained = row(u"broken.pdf"_s, ImportOverviewRow::State::failed);
    overview->rows = {saved, duplicate, missing, failed, unexplained, row(u"skipped.pdf"_s, ImportOverviewRow::State::skipped)};
    return overview;
}

TEST(BulkImportOverviewDialog, CardsCountersAndActions)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1000, 900));
    window->show();
    const std::shared_ptr<ImportOverview> overview = overviewOfEveryKind();
    // The busy set holds job ids, not row positions: 7 is the job of row 1.
    overview->busy.insert(7);
    QList<int> skipped;
    // The empty second argument means there is no resolve action, which must disable Correct even
    // on rows that are not busy.
    auto* dialog = new BulkImportOverviewDialog(overview, {}, [&](int index) { skipped.append(index); }, window.get());
    dialog->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(countersOf(dialog), u"Total: 6 | Successful: 1 | Needs attention: 2 | Failed: 2"_s);
    const QList<InvoiceImportResultCard*> cards = dialog->findChildren<InvoiceImportResultCard*>();
    // Stops the test here on a wrong count, because the checks below index into the list and
    // expect the cards in row order.
    ASSERT_EQ(cards.size(), 6);
    const auto statusOf = [&](int i) { return child<QLabel>(cards[i], "bulkImportOverviewStatus")->text(); };
    EXPECT_EQ(statusOf(0), u"RE-2024-0815"_s);
    EXPECT_EQ(child<QLabel>(cards[0], "bulkImportOverviewIssued")->text(), u"03.05.2024"_s);
    EXPECT_EQ(child<QLabel>(cards[0], "bulkImportOverviewTotal")->text(), u"1285.50 EUR"_s);
    EXPECT_EQ(child<QLabel>(cards[0], "bulkImportOverviewClient")->text(), u"—"_s) << "an empty client reads as a dash";
    EXPECT_EQ(child<QLabel>(cards[1], "bulkImportOverviewFile")->textFormat(), Qt::PlainText);
    EXPECT_EQ(statusOf(1), u"Needs attention"_s);
    EXPECT_TRUE(child<QLabel>(cards[1], "bulkImportOverviewReason")->text().startsWith(u"An invoice with this number already exists"_s));
    EXPECT_TRUE(child<QLabel>(cards[2], "bulkImportOverviewReason")->text().startsWith(u"Complete the missing fields."_s));
    EXPECT_FALSE(child<QPushButton>(cards[1], "bulkImportOverviewCorrect")->isEnabled()) << "busy: no action";
    EXPECT_FALSE(child<QPushButton>(cards[1], "bulkImportOverviewSkip")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(cards[2], "bulkImportOverviewCorrect")->isEnabled()) << "no resolve action given";
    ASSERT_TRUE(child<QPushButton>(cards[2], "bulkImportOverviewSkip")->isEnabled()) << "the other row keeps its action";
    EXPECT_EQ(statusOf(3), u"Could not extract data from this document."_s);
    EXPECT_EQ(statusOf(4), u"Operation failed"_s);
    EXPECT_EQ(statusOf(5), u"Skip"_s);
    testing::click(child<QPushButton>(cards[2], "bulkImportOverviewSkip"));
    // The callback gets the row's position, 2, and not its job id, 8.
    EXPECT_EQ(skipped, QList<int>{2});
    delete dialog;

    // Without any row needing attention the attention counter is not shown.
    auto settled = std::make_shared<ImportOverview>();
    // One saved, one failed and one skipped row: the total is 3 although the visible counters add
    // up to 2.
    settled->rows = {overview->rows[0], overview->rows[3], overview->rows[5]};
    auto* done = new BulkImportOverviewDialog(settled, {}, {}, window.get());
    done->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(countersOf(done), u"Total: 3 | Successful: 1 | Failed: 1"_s);
    delete done;
}

TEST(BulkImportOverviewDialog, SkipOnAnOverviewOfAnEndedScopeClosesIt)
{
    ProviderContainer unused({}, testing::systemClock());
    // A copy of its own, since the shared pointer is gone after this statement and the rows are
    // still read after the call.
    ImportOverview overview = *overviewOfEveryKind();
    bool closed = false;
    overview.close = [&] { closed = true; };
    // The overview was never given this container's account, so the call must close it and leave
    // row 2 pending rather than skip it.
    skipOverviewRow(unused, overview, 2);
    EXPECT_TRUE(closed);
    EXPECT_EQ(overview.rows[2].state, ImportOverviewRow::State::pending);
}

TEST(BulkImportOverviewDialog, Pictures)
{
    // The first function builds a new dialog on new rows for each picture, and the second checks
    // the title in the language being drawn.
    testing::dialogPictures(QSize(1000, 900), u"bulk-import-overview-cards"_s,
        [](QWidget* window, Language) { return new BulkImportOverviewDialog(overviewOfEveryKind(), {}, [](int) {}, window); },
        [](QWidget* dialog, Language language) {
            EXPECT_EQ(child<QLabel>(dialog, "bulkImportOverviewTitle")->text(),
                language == Language::bulgarian ? u"Преглед на груповия импорт"_s : u"Bulk Import Overview"_s);
        });
}

} // namespace
} // namespace quorvane
