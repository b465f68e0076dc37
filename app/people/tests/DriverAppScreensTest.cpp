// The dispatcher's driver-app screens that ask for attention, against seeded driver-app rows on
// the local backend, driven by object name: the attention button and dialog with their actions,
// and the scans for review with approval, a new-scan request and a preview that fails; pictures of
// each in both themes and languages. The work order's driver panel and the locations dialog are in
// DriverAppPanelAndLocationsTest.cpp.

#include "core/backend/StorageClient.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "people/DriverAppProviders.h"
#include "people/tests/DriverAppScreensFixture.h"
#include "people/ui/DriverAttentionViews.h"
#include "people/ui/DriverDocumentReview.h"
#include "testing/SamplePdf.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace quorvane {
namespace {

using testing::DriverAppScreensTest;
using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyShown;
using testing::runTask;
using testing::visibleWidget;

// Fixes the caption and leaves the page count to the caller, so a test that needs a stored scan
// says no more than how long it is.
QByteArray makePdf(int pages)
{
    return testing::samplePdf(pages, u"CMR stop"_qs);
}

// Runs as one chain over the same seeded rows. The counts build on each other: nine cards at
// first, eight after the resolution, still eight after the finance retry. A step put in between
// has to leave the cards as the next one expects them.
TEST_F(DriverAppScreensTest, AttentionButtonDialogAndActions)
{
    auto* button = place(new DriverAttentionButton(context(), window.get()));
    // The badge fills only after an asynchronous load, so its count is polled. Nine is also the
    // number of cards that the dialog has to show below.
    ASSERT_TRUE(eventually([&] { return button->badgeCount() == 9; }));
    EXPECT_TRUE(child<QLabel>(button, "driverAttentionBadge")->isVisible());
    EXPECT_EQ(button->toolTip(), u"Driver attention"_qs);
    click(button);
    DriverAttentionDialog* dialog = eventuallyShown<DriverAttentionDialog>(u"driverAttentionDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    // Looks the frames up at each call instead of keeping them, so a list that was rebuilt after
    // an action is counted as it stands now.
    const auto cardCount = [&] { return int(frames(dialog, "driverAttentionCard").size()); };
    ASSERT_TRUE(eventually([&] { return cardCount() == 9; }));
    const QStringList descriptions = texts(dialog, "attentionCardDescription");
    EXPECT_EQ(descriptions.first(), u"Driver sync is stale"_qs);
    EXPECT_TRUE(descriptions.contains(u"Finance update needs a retry. The approved document is retained."_qs));
    // Compares the whole list, so this also proves that a single card carries a problem line and
    // the other eight have none.
    EXPECT_EQ(texts(dialog, "attentionCardProblem"), QStringList{u"Vehicle breakdown"_qs});
    // Notes of problems, unlock requests and documents only.
    EXPECT_EQ(texts(dialog, "attentionCardNote"),
        (QStringList{u"Signed at the gate"_qs, u"Gate is closed"_qs, u"Wrong pin"_qs, u"Flat tyre"_qs}));
    // Checks just the wording between the figures, because the minutes and the time of day depend
    // on when the test runs.
    EXPECT_TRUE(texts(dialog, "attentionCardAge").first().contains(u" min · since "_qs));
    EXPECT_EQ(texts(dialog, "attentionCardTitle").first(), u"202612-00077 · Ivan Driverov"_qs);
    // Opening the work order is offered on all nine cards. The resolution and the finance retry
    // belong to a single card each, which is why the clicks below can take the first button found.
    EXPECT_EQ(buttons(dialog, "attentionOpenWorkOrder").size(), 9);
    EXPECT_EQ(buttons(dialog, "attentionRecordResolution").size(), 1);
    EXPECT_EQ(buttons(dialog, "attentionRetryFinance").size(), 1);

    pictures(u"driver-attention"_qs, dialog, [&] { return cardCount() == 9; });

    // A resolution needs five characters after trimming.
    const auto tooShort = [](QDialog* resolution) {
        // Eight characters as typed but four once trimmed, so a check of the raw length would let
        // this through.
        child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"  abcd  "_qs);
        click(child<QPushButton>(resolution, "reasonAccept"));
        // Lets a close that the click may have queued take effect first; without it the dialog
        // could still look open although it had been accepted.
        QCoreApplication::processEvents();
        EXPECT_TRUE(resolution->isVisible()) << "four characters leave it open";
    };
    dialogPictures(u"driver-attention-resolution"_qs, dialog, "resolutionDialog",
        [&] { click(buttons(dialog, "attentionRecordResolution").first()); }, tooShort);
    EXPECT_EQ(cardCount(), 9) << "a cancelled resolution changes nothing";
    // The dialog is opened a second time, now to be accepted. The short text is tried on this
    // instance too, so a refused attempt is followed by a good one in the same dialog.
    click(buttons(dialog, "attentionRecordResolution").first());
    QDialog* resolution = eventuallyShown<QDialog>(u"resolutionDialog"_qs);
    ASSERT_NE(resolution, nullptr);
    tooShort(resolution);
    // The blanks around the text are there on purpose: the stored value below has to come back
    // without them.
    child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"  Tyre changed on site  "_qs);
    click(child<QPushButton>(resolution, "reasonAccept"));
    // The resolved problem leaves the list, 9 - 1 = 8, without the dialog being refreshed by hand.
    ASSERT_TRUE(eventually([&] { return cardCount() == 8; }));
    EXPECT_EQ(stored(u"select resolution from public.driver_problems where id = $1"_qs, rows.problemId), u"Tyre changed on site"_qs);

    // A retry does not remove the card. Its button goes and its text turns to a pending update, so
    // the count stays at eight, and both conditions are awaited together.
    click(buttons(dialog, "attentionRetryFinance").first());
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "attentionRetryFinance").isEmpty() && cardCount() == 8; }));
    EXPECT_TRUE(texts(dialog, "attentionCardDescription").contains(u"Approved document · finance update pending"_qs));

    // A failed action says so and keeps the list.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/resolve_driver_problem"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    // The first resolution took the only problem card away, so the row is set back to open
    // directly in the database to have something to resolve again.
    seed.exec(u"update public.driver_problems set status = 'open' where id = $1"_qs, nlohmann::json::array({rows.problemId.toStdString()}));
    // The write above went past the app, so the provider must be told to read again before the
    // card can come back.
    account->invalidate(driverAttentionProvider);
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "attentionRecordResolution").size() == 1; }));
    click(buttons(dialog, "attentionRecordResolution").first());
    resolution = eventuallyShown<QDialog>(u"resolutionDialog"_qs);
    ASSERT_NE(resolution, nullptr);
    child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"Handled by phone"_qs);
    click(child<QPushButton>(resolution, "reasonAccept"));
    // The fault hits the resolving procedure alone and a single time, so this message comes from
    // the action and not from loading the list.
    ASSERT_TRUE(eventually([&] { return message() == u"Driver status is unavailable. Retry."_qs; }));
    // The card still offers its resolution, so the dispatcher can try again after the failure.
    EXPECT_EQ(buttons(dialog, "attentionRecordResolution").size(), 1);
    seed.clearFaults();

    // Opening the work order reads it afresh and shows it read-only, 640 wide, with only its close
    // and its edit; the edit leaves for its page.
    click(buttons(dialog, "attentionOpenWorkOrder").first());
    QDialog* detail = eventuallyShown<QDialog>(u"workOrderDetailDialog"_qs);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->width(), 640);
    // Showing the detail is a dialog, not a navigation: no route may have been pushed until the
    // edit is clicked.
    EXPECT_TRUE(pushed.isEmpty());
    // Uses findChild, which gives null for a missing object, because the absence of this control
    // is the thing being checked.
    EXPECT_EQ(detail->findChild<QWidget*>(u"detailMore"_qs), nullptr);
    EXPECT_FALSE(child<QPushButton>(detail, "detailInvoice")->isEnabled());
    click(child<QPushButton>(detail, "detailEdit"));
    ASSERT_TRUE(eventually([&] { return !pushed.isEmpty(); }));
    // The whole list is compared, so exactly one route was pushed, with the trip's id appended to
    // it.
    EXPECT_EQ(pushed, QStringList{kWorkOrderEditRoute + rows.tripId});
    // Leaving for the edit page must also take down the attention dialog underneath, or it would
    // stay on top of the new page.
    EXPECT_TRUE(eventually([&] { return visibleWidget<DriverAttentionDialog>(u"driverAttentionDialog"_qs) == nullptr; }));
}

// A sign-out while the resolution is being written: once given, the dialog (still shown) records
// nothing and reads nothing of the ended account.
TEST_F(DriverAppScreensTest, AResolutionGivenAfterTheAccountEndedIsNotRecorded)
{
    // Made directly and not through the button, as only the dialog has to outlive the account
    // here. It deletes itself on close and open() does not block, so the test goes on while it is
    // shown.
    auto* dialog = new DriverAttentionDialog(context(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "attentionRecordResolution").size() == 1; }));
    click(buttons(dialog, "attentionRecordResolution").first());
    QDialog* resolution = eventuallyShown<QDialog>(u"resolutionDialog"_qs);
    ASSERT_NE(resolution, nullptr);
    child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"Tyre changed on site"_qs);
    // The dialog settled: no build of it is due when the account ends.
    ASSERT_TRUE(testing::untilStill(resolution));
    // Destroys the account's container while both dialogs are still on screen. From here on, what
    // they do must not reach into it.
    account.reset();
    click(child<QPushButton>(resolution, "reasonAccept"));
    // The dialog still closes as usual; just the recording behind it is left out.
    ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(u"resolutionDialog"_qs) == nullptr; }));
    // Time for a resolution that was sent to reach the backend: none may.
    QTest::qWait(300);
    // An unset resolution is null in the table; coalesce turns it into empty text, so the
    // comparison shows that nothing was written.
    EXPECT_EQ(stored(u"select coalesce(resolution, '') from public.driver_problems where id = $1"_qs, rows.problemId), QString());
}

// Goes through empty, failed and recovered in one dialog, so the retry is tested on a list that
// had loaded before.
TEST_F(DriverAppScreensTest, AttentionDialogEmptyAndFailedLoads)
{
    // The four kinds of rows are deleted before the button is made, so its very first load finds
    // nothing and no earlier count can linger in the badge.
    seed.exec(u"delete from public.driver_assignments where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_document_uploads where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_problems where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_finance_followups where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    auto* button = place(new DriverAttentionButton(context(), window.get()));
    // Waits for the provider and not for the badge, since a hidden badge looks the same before the
    // load as after an empty one.
    ASSERT_TRUE(eventually([&] { return account->read(driverAttentionProvider).hasValue(); }));
    EXPECT_FALSE(child<QLabel>(button, "driverAttentionBadge")->isVisible());
    click(button);
    DriverAttentionDialog* dialog = eventuallyShown<DriverAttentionDialog>(u"driverAttentionDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(eventually([&] { return texts(dialog, "driverAttentionEmpty") == QStringList{u"No driver actions need attention."_qs}; }));

    // Armed for one request: the refresh below fails and the retry after it goes through without
    // clearing the fault.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_driver_attention"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(child<QToolButton>(dialog, "driverAttentionRefresh"));
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "driverAttentionRetry").size() == 1; }));
    // The retry button carries the error text itself, so this single check covers both the message
    // and the way out of it.
    EXPECT_EQ(buttons(dialog, "driverAttentionRetry").first()->text(), u"Driver status is unavailable. Retry."_qs);
    click(buttons(dialog, "driverAttentionRetry").first());
    ASSERT_TRUE(eventually([&] { return !texts(dialog, "driverAttentionEmpty").isEmpty(); }));
}

// A sign-out while the documents for review are read again: the section (still shown) reads
// nothing of the ended account once they would have come, and keeps the rows it showed.
TEST_F(DriverAppScreensTest, TheDocumentsSectionReadsNothingOfAnAccountThatEndedWhileTheyWereRead)
{
    auto* section = place(new DriverDocumentsReviewSection(context(), rows.tripId, window.get()));
    ASSERT_TRUE(eventually([&] { return !frames(section, "driverDocumentRow").isEmpty(); }));
    // Remembers the number found instead of fixing one, because the point is that the rows stay,
    // not how many were seeded.
    const qsizetype shown = frames(section, "driverDocumentRow").size();
    // No event is processed between the invalidation and the end of the account, so the new read
    // is still due when the account goes. Processing events here would let it start too early and
    // test something else.
    account->invalidate(workOrderDriverDocumentsProvider(rows.tripId));
    account.reset();
    // Delivers the queued work that would have started or finished the read. Code still holding on
    // to the ended account would fail here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames(section, "driverDocumentRow").size(), shown);
}

// Takes the three seeded uploads through their states: the pending one is sent back for a new
// scan, the one already sent back cannot be opened, and the recovery one has no file. The number
// of chevrons falls from 2 to 1 to 0 as they are decided.
TEST_F(DriverAppScreensTest, ScansForReviewApproveRequestAndFailedPreview)
{
    // Must equal the object path of the seeded pending scan, company, trip and file name, or its
    // preview would find no file. The recovery scan is deliberately given none.
    const QString pendingPath = companyId + u'/' + rows.tripId + u"/cmr-1.pdf"_qs;
    runTask(client->storage().from(u"driver_documents"_qs).upload(pendingPath, makePdf(2)));
    auto* section = place(new DriverDocumentsReviewSection(context(), rows.tripId, window.get()));
    ASSERT_TRUE(eventually([&] { return frames(section, "driverDocumentRow").size() == 3; }));
    EXPECT_EQ(texts(section, "driverDocumentsHeading"), QStringList{u"Driver documents for review"_qs});
    // The titles follow the seeded creation times, 30, 29 and 28 minutes ago, so the clicks on the
    // first and the last row below hit the pending and the recovery scan.
    EXPECT_EQ(texts(section, "driverDocumentRowTitle"),
        (QStringList{u"CMR · Ivan Driverov"_qs, u"DELIVERY_NOTE · Ivan Driverov"_qs, u"PHOTO · Ivan Driverov"_qs}));
    EXPECT_EQ(texts(section, "driverDocumentRowSubtitle")[1], u"Stop 0 · Waiting for a new scan · The page is blurred"_qs);
    EXPECT_EQ(texts(section, "driverDocumentRowChevron").size(), 2) << "the retake row cannot be opened";
    pictures(u"driver-documents-section"_qs, window.get(),
        [&] { return frames(section, "driverDocumentRow").size() == 3; });

    // The pending scan: pages, then a new scan is asked for with a note.
    click(frames(section, "driverDocumentRow").first());
    QDialog* review = eventuallyShown<QDialog>(u"driver-document-preview"_qs);
    ASSERT_NE(review, nullptr);
    auto* submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
    // The button comes on only once a page could be drawn, so waiting for it is also waiting for
    // the preview.
    ASSERT_TRUE(eventually([&] { return submit->isEnabled(); })) << "approval waits for a page";
    EXPECT_EQ(submit->text(), u"Approve and attach"_qs);
    EXPECT_NE(review->findChild<QLabel*>(u"driver-document-page-1"_qs), nullptr);
    pictures(u"driver-document-review"_qs, review, [&] { return submit->isEnabled(); });
    // Leaves without a decision, so the same scan can be opened again below.
    review->reject();
    // The next dialog has the same object name. Without this wait the lookup could find the one
    // that is closing.
    ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(u"driver-document-preview"_qs) == nullptr; }));
    const auto openPending = [&] { click(frames(section, "driverDocumentRow").first()); };
    // Points review and submit at the dialog just opened, as the earlier pointers belong to a
    // closed one. It serves both the pictures and the real request. An ASSERT that fails in here
    // leaves the lambda, not the test.
    const auto requestNewScan = [&](QDialog* opened) {
        review = opened;
        submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
        ASSERT_TRUE(eventually([&] { return submit->isEnabled(); }));
        // Switches from approving to asking for a new scan. That needs a note, so a button that
        // was on goes off until something other than blanks is typed.
        click(child<QPushButton>(review, "driverDocumentReviewSwitch"));
        EXPECT_FALSE(submit->isEnabled());
        child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"   "_qs);
        EXPECT_FALSE(submit->isEnabled()) << "blanks only";
        child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"  The signature is cut off  "_qs);
        EXPECT_TRUE(submit->isEnabled());
    };
    dialogPictures(u"driver-document-review-request"_qs, window.get(), "driver-document-preview", openPending, requestNewScan);
    openPending();
    review = eventuallyShown<QDialog>(u"driver-document-preview"_qs);
    ASSERT_NE(review, nullptr);
    requestNewScan(review);
    EXPECT_EQ(submit->text(), u"Request new scan"_qs);
    click(submit);
    ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(u"driver-document-preview"_qs) == nullptr; }));
    // Joins status and note in SQL, where a null on either side would make the whole result null.
    // One comparison therefore proves that both were stored and that the note was trimmed.
    EXPECT_EQ(stored(u"select review_status || '|' || review_note from public.driver_document_uploads where id = $1"_qs,
                  rows.pendingScanId), u"retake|The signature is cut off"_qs);
    // Of the two rows that could be opened, the one just sent back is locked as well, which leaves
    // the recovery scan.
    ASSERT_TRUE(eventually([&] { return texts(section, "driverDocumentRowChevron").size() == 1; }));

    // The recovery scan has no file: the preview fails, approval stays off, a request still works.
    click(frames(section, "driverDocumentRow").last());
    review = eventuallyShown<QDialog>(u"driver-document-preview"_qs);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(child<QLabel>(review, "driverDocumentReviewNotice")->text(),
        u"Problem evidence. Approval attaches it to the order and does not change payment terms."_qs);
    // The failed preview shows itself by its retry button; the status text and the disabled
    // approval are read only after that.
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(review, "driver-document-retry")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(review, "driver-document-status")->text(),
        u"Could not preview this PDF. Retry before making a decision."_qs);
    submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
    EXPECT_FALSE(submit->isEnabled());
    // A failed review keeps the dialog with its note.
    click(child<QPushButton>(review, "driverDocumentReviewSwitch"));
    child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"Please photograph the damage again"_qs);
    // This scan's decision goes through review_driver_scan_recovery, so the fault names that
    // procedure. It fails once.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/review_driver_scan_recovery"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(submit);
    auto* error = child<QLabel>(review, "driverDocumentReviewError");
    ASSERT_TRUE(eventually([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Could not update this document. Refresh and try again."_qs);
    // After the failure the button has to be on again, or the dispatcher could not send the note a
    // second time.
    EXPECT_TRUE(submit->isEnabled());
    seed.clearFaults();
    // Sends the same dialog again without retyping, which works only if the note was kept.
    click(submit);
    ASSERT_TRUE(eventually([&] { return visibleWidget<QDialog>(u"driver-document-preview"_qs) == nullptr; }));
    EXPECT_EQ(stored(u"select review_status from public.driver_document_uploads where id = $1"_qs, rows.recoveryScanId),
        u"retake"_qs);
    ASSERT_TRUE(eventually([&] { return texts(section, "driverDocumentRowChevron").isEmpty(); }));
}

} // namespace
} // namespace quorvane
