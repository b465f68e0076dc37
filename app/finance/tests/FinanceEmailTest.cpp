// Finance documents e-mailed from a signed-in account on the real local backend through the fake
// Gmail service on 127.0.0.1: the mail as Gmail received it (recipient, subject, attachments in
// order), the draft marked sent in the account even when the screen went meanwhile, the files
// that could not be read named with nothing sent, and a note's PDF taken from the document cache.

#include "core/runtime/AppErrors.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/NoteProviders.h"
#include "finance/documents/BulkEmailRun.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/AnsweringCompanyDetailsCheck.h"
#include "finance/documents/PdfBundling.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/tests/SamplePdfRenderers.h"
#include "settings/api/GmailSending.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/ExpectedWarnings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Tone = FinanceRowActionSurface::Tone;
using testing::GoogleOAuthFake;


// Drives the e-mail flows for one invoice, a note, a note editor and a bulk selection, and
// compares what the screen was told with what the fake Gmail received and what the account has
// stored. EmailScreen and BulkMailScreen play the user interface: they give prepared answers to
// dialogs and record messages, requests and progress. A test stores its documents through owner,
// sets the answer, runs the flow with runTask and then reads the records. The callbacks look at
// the screen's and the fixture's fields when they are called, so a test can change them between
// two runs or in the middle of one.
CompanyProfile completeProfile()
{
    CompanyProfile profile;
    profile.id = u"profile"_qs;
    profile.companyName = u"Мост Транс ЕООД"_qs;
    profile.address = u"ул. Шипка 12, София"_qs;
    profile.vatNumber = u"BG123456789"_qs;
    return profile;
}

// The screen as the e-mail flows see it, with the review dialog answered by `answer`.
struct EmailScreen {
    QList<std::pair<QString, Tone>> messages;
    QStringList busy;
    // Goes up with each busy notice and down when its closer is called. A flow that forgets to
    // close one leaves it above 0, so tests end by expecting 0.
    int busyOpen = 0;
    QList<DocumentEmailRequest> requests;
    // Left empty, it makes the dialog return nothing, which is how a test cancels it.
    std::function<std::optional<DocumentEmailResult>(const DocumentEmailRequest&)> answer;
    // Asked again on each call, so a test can make the screen disappear while a flow is running.
    std::function<bool()> mounted = [] { return true; };
    int reviews = 0;
    bool acceptReview = true;
    bool cancelled = false;

    Language language = Language::english;

    // The callbacks hold a pointer to this EmailScreen, which must outlive the flow. The language
    // is the exception: it is copied here, so a change counts from the next surface().
    DocumentEmailSurface surface()
    {
        DocumentEmailSurface s;
        s.screen.language = language;
        s.screen.mounted = [this] { return mounted(); };
        s.screen.showMessage = [this](QString text, Tone tone) { messages.append({text, tone}); };
        s.screen.showBusy = [this](QString text) -> std::function<void()> {
            busy.append(text);
            ++busyOpen;
            // The closer is handed to the flow, which has to call it on its failing paths too.
            return [this] { --busyOpen; };
        };
        s.showEmailDialog = [this](DocumentEmailRequest request) -> QCoro::Task<std::optional<DocumentEmailResult>> {
            // Recorded before the answer is worked out, so a cancelled dialog still counts as a
            // request.
            requests.append(request);
            std::optional<DocumentEmailResult> result = answer ? answer(request) : std::nullopt;
            co_return result;
        };
        s.reviewOptimised = [this](AttachmentPreparation) -> QCoro::Task<bool> {
            ++reviews;
            const bool accepted = acceptReview;
            co_return accepted;
        };
        // Read at the moment the flow asks, so setting cancelled inside the dialog's answer is
        // seen by the steps after it.
        s.cancelled = [this] { return cancelled; };
        // Uses the same mounted test as the rest of the screen, so both agree on whether it's
        // still open.
        s.companyDetails = std::make_shared<testing::AnsweringCompanyDetailsCheck>(CompanyDetailsDialogChoice::generate,
            [this] { return mounted(); });
        return s;
    }
};

// The request answered as it came, with the supporting files `ids` ticked.
std::function<std::optional<DocumentEmailResult>(const DocumentEmailRequest&)> sendWith(QSet<QString> ids,
    bool withPrimary = true, bool optimise = false)
{
    // The values are captured by copy because the returned function is called long after sendWith
    // has ended.
    return [ids, withPrimary, optimise](const DocumentEmailRequest& request) {
        DocumentEmailResult result{request.recipient, request.subject, request.htmlBody, ids, optimise, {}};
        // Ticks whatever primary documents the request offers, without the test having to know
        // their ids. Without it the primary selection stays empty, which means a mail without the
        // document's own PDF.
        if (withPrimary)
            for (const EmailAttachmentOption& option : request.primary)
                result.selectedPrimaryIds.insert(option.id);
        return std::optional(result);
    };
}

class FinanceEmailTest : public ::testing::Test {
protected:
    // Stores a connection whose access token is good for another hour, so the tests start with a
    // Gmail account ready to send.
    void SetUp() override
    {
        const auto [access, refresh] = google.grant(u"dispatch.sofia@gmail.com"_qs);
        GmailConnection connection{u"dispatch.sofia@gmail.com"_qs, access, refresh,
            testing::systemClock().now().toUtc().addSecs(3600), true};
        runTask(owner.account->read(gmailServiceProvider).storeConnection(connection, {}, companyId));
    }

    // Uploads as the signed-in member and returns the reference that document and attachment rows
    // keep.
    QString store(const QString& path, const QByteArray& bytes, const QString& type = u"application/pdf"_qs)
    {
        StorageFileOptions options;
        options.contentType = type;
        return runTask(owner.storage->uploadDocument(u"invoice_files"_qs, bytes, options, path));
    }

    // Stores the invoice with a two-page PDF in the status asked for, draft being just the
    // default. The result is the stored invoice, whose id the attachments and later reads need.
    Invoice draftWithPdf(const QString& number, InvoiceStatus status = InvoiceStatus::draft)
    {
        Invoice invoice = testing::sampleInvoice(number, 1, 100, u"2099-03-31"_qs);
        invoice.status = status;
        invoice.clientEmail = u"buyer@example.bg"_qs;
        return runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(invoice, testing::samplePdf(2, number)));
    }

    // An attachment row of the invoice whose file is `bytes` (none: the row points at nothing).
    QString attach(const Invoice& invoice, const QString& name, std::optional<QByteArray> bytes)
    {
        // Without bytes the reference names a file in the company's own folder that was never
        // uploaded. The row is then valid and the failure comes only when the file is fetched.
        const QString reference = bytes ? store(u"attachments/"_qs + invoice.invoiceNumber + u'/' + name, *bytes)
                                        : u"storage://invoice_files/"_qs + companyId + u"/attachments/missing-"_qs + name;
        // The size of a missing file is invented as 10, so the row looks like any other until its
        // download.
        Json row{{"invoice_id", invoice.id->toStdString()}, {"file_url", reference.toStdString()},
            {"file_name", name.toStdString()}, {"file_type", "pdf"}, {"file_size", bytes ? bytes->size() : 10}};
        const Json stored = runTask(owner.client->from(u"invoice_custom_attachments"_qs).insert(row).select().single().execute());
        // The prefix and the stored row's id make the key under which the dialog offers this file.
        // sendWith needs it in this form to tick the attachment.
        return u"invoice-attachment:"_qs + QString::fromStdString(stored["id"].get<std::string>());
    }

    // A credit note to the buyer whose PDF is stored as `pdf`.
    FinanceDocumentEmail storedCreditNote(const QString& number, const QByteArray& pdf)
    {
        FinanceDocumentEmail email;
        email.recipient = u"buyer@example.bg"_qs;
        email.documentNumber = number;
        email.kind = u"Credit Note"_qs;
        email.htmlBody = u"<p>Credit</p>"_qs;
        // The stored name has underscores, CN-7 giving credit_notes/CN_7.pdf, while the mailed
        // file is called CreditNote_CN-7.pdf. A test can so see that the mail's file name isn't
        // taken from storage.
        email.storedPdfReference = store(u"credit_notes/"_qs + QString(number).replace(u'-', u'_') + u".pdf"_qs, pdf);
        email.fileTag = u"CreditNote"_qs;
        return email;
    }

    InvoiceStatus storedStatus(const Invoice& invoice)
    {
        // Reads the invoice again from the backend instead of trusting the value the test holds.
        // The invoice must still exist, as the result is dereferenced unchecked.
        return runTask(owner.account->read(invoiceRepositoryProvider).fetchInvoiceWithLines(*invoice.id))->status;
    }

    // The members build on one another: the company comes from the seed, google runs on the
    // server, and owner takes the seed, the company and the overrides. Declaring them in another
    // order would use some before they exist; they are destroyed in reverse.
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Mail Transport"_qs);
    testing::FakeHttpServer server;
    GoogleOAuthFake google{server};
    // One renderer serves invoices and notes and counts each kind, so a test can tell a stored PDF
    // from one made anew.
    std::shared_ptr<testing::SamplePdfRenderers> renderer = std::make_shared<testing::SamplePdfRenderers>();
    // Read at each profile request, so setting it in a test takes effect at once, although owner
    // was built before.
    bool profileMissing = false;
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock(),
        {invoicePdfRendererProvider.overrideWithValue(std::shared_ptr<InvoicePdfRenderer>(renderer)),
            notePdfRendererProvider.overrideWith([this](Ref&) {
                // The empty deleter leaves ownership with the renderer member. Both providers thus
                // share one object and its counters.
                return std::shared_ptr<NotePdfRenderer>(renderer.get(), [](NotePdfRenderer*) {});
            }),
            financeCompanyProfileProvider.overrideWithValue(
                std::function<QCoro::Task<std::optional<CompanyProfile>>()>([this]() -> QCoro::Task<std::optional<CompanyProfile>> {
                    if (profileMissing)
                        co_return std::nullopt;
                    co_return completeProfile();
                })),
            // The account's service over the member's client and the fake Google hosts.
            gmailServiceProvider.overrideWith(
                [this](Ref&) { return testing::fakeGmailService(*owner.client, owner.encryption.fields, server); })},
        {
            // The cache shares the session the member's storage reads in.
            documentSessionProvider.overrideWith([this](Ref&) {
                // Shares the member's session without owning it, so ending owner.session in a test
                // also ends it for the document cache.
                return std::shared_ptr<DocumentSession>(&owner.session, [](DocumentSession*) {});
            })}};
    EmailScreen screen;
    void cancelledSoon() { screen.cancelled = true; }
};

TEST_F(FinanceEmailTest, AnInvoiceGoesOutWithItsPdfAndTheChosenFilesAndADraftBecomesSent)
{
    const Invoice invoice = draftWithPdf(u"0000000101"_qs);
    const QByteArray contract = testing::samplePdf(1, u"Contract"_qs);
    const QByteArray cmr = testing::samplePdf(3, u"CMR"_qs);
    const QString contractKey = attach(invoice, u"Договор.pdf"_qs, contract);
    const QString cmrKey = attach(invoice, u"cmr.pdf"_qs, cmr);
    // Attached but not ticked: it has to be offered in the dialog and be absent from the mail,
    // which is why three are offered and two of them sent.
    attach(invoice, u"unticked.pdf"_qs, testing::samplePdf(1, u"Other"_qs));
    // Optimisation allowed, but the message fits: nothing is re-rendered or reviewed.
    screen.answer = sendWith({contractKey, cmrKey}, true, true);

    // runTask returns the flow's own result, which says whether the mail went out.
    ASSERT_TRUE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));

    ASSERT_EQ(screen.requests.size(), 1);
    const DocumentEmailRequest& request = screen.requests[0];
    EXPECT_EQ(request.subject, u"Invoice 0000000101 from Мост Транс ЕООД"_qs);
    ASSERT_EQ(request.primary.size(), 1);
    EXPECT_EQ(request.primary[0].id, u"invoice-pdf"_qs);
    EXPECT_EQ(request.primary[0].fileName, u"Invoice_0000000101.pdf"_qs);
    EXPECT_EQ(request.primary[0].label, u"Invoice PDF"_qs);
    EXPECT_GT(request.primary[0].sizeBytes, 0);
    ASSERT_EQ(request.supporting.size(), 3);
    EXPECT_EQ(request.supporting[0].label, u"Invoice attachment"_qs);
    // Nothing is ticked in advance: attachments go out because the user chose them.
    EXPECT_TRUE(request.initialSupportingIds.isEmpty());
    // The offer to shrink scans is made before the size is known to be a problem; that no review
    // followed shows it wasn't needed.
    EXPECT_TRUE(request.offerScanOptimisation);
    EXPECT_EQ(screen.reviews, 0);

    ASSERT_EQ(google.receivedMails().size(), 1);
    const GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"buyer@example.bg"_qs);
    EXPECT_EQ(mail.subject, u"Invoice 0000000101 from Мост Транс ЕООД"_qs);
    EXPECT_TRUE(mail.html.contains(u"Dear Acme,"_qs));
    // The invoice PDF and the two ticked files. The PDF has to be first, as the next check reads
    // index 0.
    ASSERT_EQ(mail.attachments.size(), 3);
    EXPECT_EQ(mail.attachments[0].fileName, u"Invoice_0000000101.pdf"_qs);
    EXPECT_EQ(mail.attachments[0].contentType, u"application/pdf"_qs);
    // Compared as a set, since this test doesn't fix the order of the supporting files among
    // themselves.
    QSet<QString> names{mail.attachments[1].fileName, mail.attachments[2].fileName};
    EXPECT_EQ(names, (QSet<QString>{u"Договор.pdf"_qs, u"cmr.pdf"_qs}));
    EXPECT_EQ(renderer->invoices, 0) << "the stored PDF goes out, nothing is rendered";
    // Read back from the account: the draft moved on because its PDF was part of the mail.
    EXPECT_EQ(storedStatus(invoice), InvoiceStatus::sent);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Invoice sent successfully to buyer@example.bg"_qs, Tone::success));
    EXPECT_EQ(screen.busyOpen, 0);
}

// An image-only PDF of about `megabytes`: pages of 200 × 200 points holding noise at a high
// resolution, as a scanner writes them.
QByteArray largeScan(int megabytes)
{
    QList<JpegPage> pages;
    // The fixed seed makes the scan the same size each time, which the thresholds in the test rely
    // on.
    QRandomGenerator random(30);
    qint64 total = 0;
    // Pages are added until their JPEG bytes reach the target, so the result goes over it by at
    // most one page, plus what the PDF adds around the images.
    while (total < qint64(megabytes) * 1'000'000) {
        QImage image(1500, 1500, QImage::Format_RGB888);
        // Three bytes a pixel make 4500 bytes a line, which is 1125 whole 32-bit words. The width
        // has to keep this divisible by 4, or the last bytes would stay unset.
        for (int y = 0; y < image.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width() * 3 / 4);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.write(image);
        total += jpeg.size();
        // 1500 pixels over 200 points, about 2.8 inches, come to 540 pixels an inch. That leaves
        // plenty of resolution to give up when the page is shrunk.
        pages.append({jpeg, 200, 200});
    }
    return jpegPagesAsPdf(pages);
}

TEST_F(FinanceEmailTest, ALargeScanIsShrunkReviewedAndSentBesideTheInvoice)
{
    const Invoice invoice = draftWithPdf(u"0000000601"_qs);
    const QByteArray scan = largeScan(30);
    // Guards the premise of the test: with a smaller scan the message might fit as it is and no
    // review would be asked for.
    ASSERT_GT(scan.size(), 24'000'000);
    const QString scanKey = attach(invoice, u"CMR scan.pdf"_qs, scan);
    const QString contractKey = attach(invoice, u"Contract.pdf"_qs, testing::samplePdf(1, u"Contract"_qs));
    screen.answer = sendWith({scanKey, contractKey}, true, true);

    // Declined in the review: nothing goes.
    screen.acceptReview = false;
    // Rendering the pages again takes time, hence the two-minute limit in place of runTask's
    // default.
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), invoice), std::chrono::minutes(2)));
    EXPECT_EQ(screen.reviews, 1);
    EXPECT_TRUE(google.receivedMails().isEmpty());

    screen.acceptReview = true;
    ASSERT_TRUE(runTask(emailInvoice(*owner.account, screen.surface(), invoice), std::chrono::minutes(2)));
    // The second send asks again: agreeing once more is needed because the declined review left
    // nothing to reuse as consent.
    EXPECT_EQ(screen.reviews, 2);
    ASSERT_EQ(google.receivedMails().size(), 1);
    const GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    ASSERT_EQ(mail.attachments.size(), 3);
    EXPECT_EQ(mail.attachments[0].fileName, u"Invoice_0000000601.pdf"_qs);
    for (const auto& attachment : mail.attachments)
        if (attachment.fileName == u"CMR scan.pdf"_qs) {
            // Under a third of the original size, with the same number of pages, so the saving
            // doesn't come from dropped pages.
            EXPECT_LT(attachment.bytes.size(), scan.size() / 3) << "the copy that goes is the shrunk one";
            EXPECT_EQ(pdfPageCount(attachment.bytes), pdfPageCount(scan));
        }
    EXPECT_EQ(storedStatus(invoice), InvoiceStatus::sent);
}

TEST_F(FinanceEmailTest, WhatIsSentAndWhatTheStatusBecomes)
{
    // Each case gives the starting status, whether the document's PDF is ticked, the status
    // expected afterwards and the number of files in the mail.
    const struct {
        const char* name;
        InvoiceStatus status;
        bool withPdf;
        InvoiceStatus after;
        int attachments;
    } cases[] = {
        {"a paid invoice stays paid", InvoiceStatus::paid, true, InvoiceStatus::paid, 1},
        {"the PDF unticked leaves a draft a draft", InvoiceStatus::draft, false, InvoiceStatus::draft, 1},
        {"a draft with its PDF becomes sent", InvoiceStatus::draft, true, InvoiceStatus::sent, 2},
    };
    int number = 200;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Counts up before use, so the cases get the numbers 201, 202 and 203 and never share an
        // invoice.
        const Invoice invoice = draftWithPdf(QString::number(++number), row.status);
        const QString key = attach(invoice, u"extra.pdf"_qs, testing::samplePdf(1, u"Extra"_qs));
        // Only the paid case leaves the extra file unticked. The counts follow: PDF alone is 1,
        // extra file alone is 1, both together are 2.
        screen.answer = sendWith(row.withPdf && row.status == InvoiceStatus::paid ? QSet<QString>{} : QSet<QString>{key}, row.withPdf);
        // Mails of the earlier cases stay in the fake, so each case checks that exactly one was
        // added.
        const int before = google.receivedMails().size();
        EXPECT_TRUE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));
        ASSERT_EQ(google.receivedMails().size(), before + 1);
        EXPECT_EQ(google.receivedMails().last().attachments.size(), row.attachments);
        EXPECT_EQ(storedStatus(invoice), row.after);
    }
}

TEST_F(FinanceEmailTest, AFileThatCannotBeReadIsNamedAndNothingIsSent)
{
    const Invoice invoice = draftWithPdf(u"0000000301"_qs);
    const QString good = attach(invoice, u"good.pdf"_qs, testing::samplePdf(1, u"Good"_qs));
    const QString missing = attach(invoice, u"lost scan.pdf"_qs, std::nullopt);
    // Both files are ticked, the readable one included, to show that a single lost file holds back
    // the whole mail and not just itself.
    screen.answer = sendWith({good, missing});
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));
    EXPECT_TRUE(google.receivedMails().isEmpty());
    EXPECT_EQ(screen.messages.last(),
        std::make_pair(u"The following attachments could not be prepared: lost scan.pdf. The email was not sent."_qs, Tone::error));
    // Still a draft: the status may move only after a mail has really gone.
    EXPECT_EQ(storedStatus(invoice), InvoiceStatus::draft);
    EXPECT_EQ(screen.busyOpen, 0);
}

TEST_F(FinanceEmailTest, TheStatusFollowsTheAccountWhenTheScreenWentDuringTheSend)
{
    const Invoice invoice = draftWithPdf(u"0000000401"_qs);
    screen.answer = sendWith({});
    // The screen closes as soon as Gmail has the mail.
    screen.mounted = [this] { return google.receivedMails().isEmpty(); };
    EXPECT_TRUE(runTask(emailInvoice(*owner.account, screen.surface(), invoice))) << "the mail went out";
    EXPECT_EQ(google.receivedMails().size(), 1);
    // The stored status has to change through the account, which outlives the screen.
    EXPECT_EQ(storedStatus(invoice), InvoiceStatus::sent);
    EXPECT_TRUE(screen.messages.isEmpty()) << "nothing is shown on a closed screen";

    // The invoice deleted while the dialog was open: the mail goes and is told as sent; the failed
    // status write is logged with the invoice's number.
    const Invoice gone = draftWithPdf(u"0000000402"_qs);
    screen.mounted = [] { return true; };
    // Runs inside the dialog's answer, after the flow was given the invoice and before it sends.
    // This is a second runTask within the one driving the flow.
    screen.answer = [this, gone](const DocumentEmailRequest& request) {
        runTask(owner.account->read(invoiceRepositoryProvider).deleteInvoice(*gone.id));
        return sendWith({})(request);
    };
    // Static because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing. It is emptied first so that a repeated run in the same process starts fresh.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    const bool sent = runTask(emailInvoice(*owner.account, screen.surface(), gone));
    // The former handler goes back before any check, so a failing expectation can't leave the
    // test's own handler installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(sent);
    EXPECT_EQ(google.receivedMails().size(), 2);
    ASSERT_FALSE(screen.messages.isEmpty());
    EXPECT_EQ(screen.messages.last().first, u"Invoice sent successfully to "_qs + gone.clientEmail.value_or(QString()))
        << screen.messages.last().first.toStdString();
    EXPECT_EQ(screen.messages.last().second, Tone::success);
    // Looks for one matching line among the warnings, as other code may have logged some too. Only
    // the start is compared, since the rest is the backend's error text.
    EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(), [](const QString& line) {
        return line.startsWith(u"Invoice 0000000402 was emailed, but its sent status could not be saved: "_qs);
    })) << warnings.join(u'\n').toStdString();
}

TEST_F(FinanceEmailTest, StopsWithItsMessageBeforeAnythingLeaves)
{
    Invoice noAddress = draftWithPdf(u"0000000501"_qs);
    // The address is removed from the value passed in and, by the update below, from the stored
    // invoice too, so neither can supply one.
    noAddress.clientEmail.reset();
    runTask(owner.account->read(invoiceRepositoryProvider).updateInvoice(noAddress, std::nullopt));
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), noAddress)));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"No email address found for this client"_qs, Tone::warning));
    EXPECT_TRUE(screen.requests.isEmpty()) << "no dialog opens";

    // Cancelled in the dialog: silent. Refused by Gmail: its own text.
    const Invoice invoice = draftWithPdf(u"0000000502"_qs);
    screen.messages.clear();
    // An empty answer makes the dialog return nothing, as when the user closes it.
    screen.answer = {};
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));
    EXPECT_TRUE(screen.messages.isEmpty());
    screen.answer = sendWith({});
    // Prepares the fake to refuse the next send. The invoice has to stay a draft and the message
    // has to carry Gmail's own reason.
    google.queueSendAnswers({GoogleOAuthFake::SendAnswer::badRequest});
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Gmail rejected the email (HTTP 400): Invalid To header."_qs, Tone::error));
    EXPECT_EQ(storedStatus(invoice), InvoiceStatus::draft);

    // Cancel pressed on the waiting dialog after the review: nothing goes, nothing is said.
    screen.messages.clear();
    // The flag is set while the dialog is being answered with a normal send, so the flow gets a
    // valid result and has to notice the cancellation by itself.
    screen.answer = [this](const DocumentEmailRequest& request) {
        cancelledSoon();
        return sendWith({})(request);
    };
    EXPECT_FALSE(runTask(emailInvoice(*owner.account, screen.surface(), invoice)));
    EXPECT_TRUE(screen.messages.isEmpty());
    // Covers all four attempts of this test: no address, dialog closed, refused by Gmail and
    // cancelled while waiting.
    EXPECT_TRUE(google.receivedMails().isEmpty());
    EXPECT_EQ(screen.busyOpen, 0);
}

TEST_F(FinanceEmailTest, ANoteGoesOutWithItsStoredPdfFromTheCacheTheSecondTime)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Document download for e-mail failed ("));
    // Kept for comparison: the mail must carry these very bytes, which shows that the stored file
    // was used and not a rendered one.
    const QByteArray pdf = testing::samplePdf(1, u"Credit note"_qs);
    FinanceDocumentEmail email = storedCreditNote(u"CN-7"_qs, pdf);
    screen.answer = sendWith({});

    FinanceDocumentEmailOutcome outcome = runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email));
    EXPECT_TRUE(outcome.sent);
    EXPECT_TRUE(outcome.sentWithPdf);
    ASSERT_EQ(screen.requests.size(), 1);
    EXPECT_EQ(screen.requests[0].subject, u"Credit Note CN-7 from Мост Транс ЕООД"_qs);
    EXPECT_EQ(screen.requests[0].primary[0].id, u"financial-document-pdf"_qs);
    EXPECT_EQ(screen.requests[0].primary[0].fileName, u"CreditNote_CN-7.pdf"_qs);
    EXPECT_EQ(screen.requests[0].primaryCategoryLabel->pick(Language::bulgarian), u"Документи"_qs);
    // Two notices in this order: one up to the dialog, the other for the download and the sending.
    EXPECT_EQ(screen.busy, (QStringList{u"Preparing email preview..."_qs, u"Downloading PDF and sending email..."_qs}));
    ASSERT_EQ(google.receivedMails().size(), 1);
    EXPECT_EQ(google.receivedMails()[0].attachments[0].bytes, pdf);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Email sent successfully to buyer@example.bg"_qs, Tone::success));

    // The object gone from storage: the cached copy (kind "credit-note") still goes out. Unticked,
    // the mail goes without it and says so.
    runTask(owner.storage->deleteDocument(*email.storedPdfReference));
    screen.answer = sendWith({}, false);
    outcome = runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email));
    EXPECT_TRUE(outcome.sent);
    EXPECT_FALSE(outcome.sentWithPdf);
    EXPECT_TRUE(google.receivedMails().last().attachments.isEmpty());

    // A note without a stored PDF makes one first; one whose file is gone says so.
    email.storedPdfReference.reset();
    email.documentNumber = u"DN-1"_qs;
    email.kind = u"Debit Note"_qs;
    email.fileTag = u"DebitNote"_qs;
    // The coroutine reads its captures from the function object, so that object must live until
    // the task has finished. What it returns is the reference of the uploaded file, from which the
    // flow goes on as with a stored PDF.
    email.makeStoredPdf = [this, pdf]() -> QCoro::Task<QString> {
        StorageFileOptions options;
        auto uploading = owner.storage->uploadDocument(u"invoice_files"_qs, pdf, options, u"debit_notes/DN_1.pdf"_qs);
        QString reference = co_await std::move(uploading);
        co_return reference;
    };
    screen.answer = sendWith({});
    EXPECT_TRUE(runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email)).sentWithPdf);
    EXPECT_EQ(google.receivedMails().last().attachments[0].fileName, u"DebitNote_DN-1.pdf"_qs);

    // With the maker gone and a reference to a file that never existed, no way to a PDF is left
    // and the send has to fail.
    email.makeStoredPdf = {};
    email.storedPdfReference = u"storage://invoice_files/"_qs + companyId + u"/debit_notes/none.pdf"_qs;
    EXPECT_FALSE(runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email)).sent);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Failed to download PDF file"_qs, Tone::error));
    // An address of spaces counts as none, with the same message as for a client without one.
    email.recipient = u"  "_qs;
    EXPECT_FALSE(runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email)).sent);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"No email address found for this client"_qs, Tone::warning));
    // Three of the five sends went out: the stored PDF, the one without its PDF and the one made
    // first. The two failures added none.
    EXPECT_EQ(google.receivedMails().size(), 3);
    EXPECT_EQ(screen.busyOpen, 0);
}

// The subject and file name are English in either interface, the company is "Our Company"
// without a profile; a PDF maker that yields no location stops with its message; a closed review
// sends nothing and says nothing.
TEST_F(FinanceEmailTest, ANotesSubjectStaysEnglishAndAMissingPdfOrAClosedReviewSendsNothing)
{
    const QByteArray pdf = testing::samplePdf(1, u"Credit note"_qs);
    FinanceDocumentEmail email = storedCreditNote(u"CN-8"_qs, pdf);
    // Makes the profile lookup answer with nothing, so the subject has to fall back on a general
    // company name.
    profileMissing = true;
    screen.language = Language::bulgarian;
    screen.answer = sendWith({});
    EXPECT_TRUE(runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email)).sentWithPdf);
    ASSERT_EQ(screen.requests.size(), 1);
    EXPECT_EQ(screen.requests[0].subject, u"Credit Note CN-8 from Our Company"_qs);
    EXPECT_EQ(screen.requests[0].primary[0].fileName, u"CreditNote_CN-8.pdf"_qs);
    ASSERT_EQ(google.receivedMails().size(), 1);
    EXPECT_EQ(google.receivedMails()[0].subject, u"Credit Note CN-8 from Our Company"_qs);

    // The review closed: no mail and no message.
    const qsizetype messages = screen.messages.size();
    screen.answer = {};
    const FinanceDocumentEmailOutcome closed = runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email));
    EXPECT_FALSE(closed.sent);
    EXPECT_FALSE(closed.sentWithPdf);
    EXPECT_EQ(screen.messages.size(), messages);
    EXPECT_EQ(google.receivedMails().size(), 1);

    // No stored PDF, and the maker yields a blank location: nothing is reviewed or sent.
    email.storedPdfReference.reset();
    int made = 0;
    email.makeStoredPdf = [&made]() -> QCoro::Task<QString> {
        ++made;
        // Two spaces instead of an empty text, to show that a blank location counts as no
        // location.
        co_return u"  "_qs;
    };
    screen.language = Language::english;
    screen.answer = sendWith({});
    // Counts the dialogs opened so far. If it stays the same, the missing PDF stopped the flow
    // before the user was asked anything.
    const qsizetype reviews = screen.requests.size();
    EXPECT_FALSE(runTask(sendFinanceDocumentEmail(*owner.account, screen.surface(), email)).sent);
    // The maker is tried once; its blank answer isn't followed by a second try.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Failed to download PDF file"_qs, Tone::error));
    EXPECT_EQ(screen.requests.size(), reviews);
    EXPECT_EQ(google.receivedMails().size(), 1);
    EXPECT_EQ(screen.busyOpen, 0);
}

// A received credit note to Acme, not stored yet.
CreditNote receivedCreditNote(const QString& number)
{
    CreditNote credit;
    credit.creditNoteNumber = number;
    credit.issueDate = testing::systemClock().now();
    credit.clientName = u"Acme"_qs;
    credit.clientEmail = u"buyer@example.bg"_qs;
    credit.currency = u"EUR"_qs;
    credit.status = DocumentStatus::received;
    return credit;
}

TEST_F(FinanceEmailTest, NoteRowsGoOutAsStoredOrWithAPdfMadeOnceAndBecomeSent)
{
    CreditNote credit = receivedCreditNote(u"CN-81"_qs);
    credit.reason = u"Returned pallets"_qs;
    // Stored together with its PDF, so the returned note has a fileUrl; the check after it makes
    // sure of this before the test relies on it.
    credit = runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(credit, 0,
        testing::samplePdf(1, u"Credit note"_qs)));
    ASSERT_TRUE(credit.fileUrl);
    DebitNote debit;
    debit.debitNoteNumber = u"DN-82"_qs;
    debit.issueDate = credit.issueDate;
    debit.dueDate = credit.issueDate;
    debit.clientName = u"Acme"_qs;
    debit.clientEmail = u"buyer@example.bg"_qs;
    debit.currency = u"EUR"_qs;
    debit.status = DocumentStatus::draft;
    // Created without a PDF, to contrast with the credit note: sending it has to render one first.
    debit = runTask(owner.account->read(debitNotesRepositoryProvider).createDebitNote(debit));
    ASSERT_FALSE(debit.fileUrl);
    screen.answer = sendWith({});

    // Note rows reach the flow in the shape of an invoice, as the combined list holds them. The
    // flow must still recognise the kind, which the subject and file name show.
    EXPECT_TRUE(runTask(emailNoteRow(*owner.account, screen.surface(), creditNoteAsInvoiceView(credit))));
    ASSERT_EQ(google.receivedMails().size(), 1);
    EXPECT_EQ(google.receivedMails()[0].subject, u"Credit Note CN-81 from Мост Транс ЕООД"_qs);
    EXPECT_TRUE(google.receivedMails()[0].html.contains(u"Returned pallets"_qs));
    EXPECT_EQ(google.receivedMails()[0].attachments[0].fileName, u"CreditNote_CN-81.pdf"_qs);
    EXPECT_EQ(renderer->notes, 0) << "a stored PDF goes as it is";
    EXPECT_EQ(runTask(owner.account->read(creditNotesRepositoryProvider).getById(*credit.id))->status, DocumentStatus::sent);

    EXPECT_TRUE(runTask(emailNoteRow(*owner.account, screen.surface(), debitNoteAsInvoiceView(debit))));
    // One rendering in total: the credit note caused none and the debit note a single one.
    EXPECT_EQ(renderer->notes, 1);
    ASSERT_EQ(google.receivedMails().size(), 2);
    EXPECT_EQ(google.receivedMails()[1].attachments[0].fileName, u"DebitNote_DN-82.pdf"_qs);
    // Read from the repository, because debit is the test's copy from before the send and doesn't
    // change.
    const std::optional<DebitNote> stored = runTask(owner.account->read(debitNotesRepositoryProvider).getById(*debit.id));
    EXPECT_EQ(stored->status, DocumentStatus::sent);
    EXPECT_TRUE(stored->fileUrl.has_value()) << "the made PDF is stored with the note";
}

// A stored credit note deleted while its e-mail dialog was open: the mail goes and is told as sent,
// as an invoice's is; the status that could not be stored is logged with the note's number.
TEST_F(FinanceEmailTest, ANoteEmailedWhoseStatusCannotBeStoredIsToldAsSent)
{
    CreditNotesRepository& credits = owner.account->read(creditNotesRepositoryProvider);
    const CreditNote credit =
        runTask(credits.createCreditNote(receivedCreditNote(u"CN-91"_qs), 0, testing::samplePdf(1, u"Credit note"_qs)));
    ASSERT_TRUE(credit.id);
    // The id is captured by value, as the answer is kept in the screen beyond this statement.
    // Deleting here puts the loss between reading the note and writing its status.
    screen.answer = [this, &credits, id = *credit.id](const DocumentEmailRequest& request) {
        runTask(credits.deleteWithLines(id));
        return sendWith({})(request);
    };
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    // The result is kept and checked further down, once the former message handler is back in
    // place.
    const bool sent = runTask(emailNoteRow(*owner.account, screen.surface(), creditNoteAsInvoiceView(credit)));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(sent);
    EXPECT_EQ(google.receivedMails().size(), 1);
    ASSERT_FALSE(screen.messages.isEmpty());
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Email sent successfully to buyer@example.bg"_qs, Tone::success));
    EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(), [](const QString& line) {
        return line.startsWith(u"Credit note CN-91 was emailed, but its sent status could not be saved: "_qs);
    })) << warnings.join(u'\n').toStdString();
}

// The editors' E-mail: the editor's values stored first by its own save handler (a new note gets
// its number), the PDF made for a note without one, and the status moving to sent only when the
// PDF went out; the editor gets the note as stored last.
TEST_F(FinanceEmailTest, AnEditedNoteIsStoredFirstThenSentAndBecomesSentOnlyWithItsPdf)
{
    DebitNotesRepository& debits = owner.account->read(debitNotesRepositoryProvider);
    int stores = 0;
    // Takes the note by value, so the coroutine owns it even if the caller's copy goes away while
    // it is suspended. The counter shows how often the editor's save handler is used.
    auto store = [&](DebitNote note) -> QCoro::Task<DebitNote> {
        ++stores;
        auto storing = storeDebitNoteFromEditor(debits, std::move(note));
        DebitNote stored = co_await std::move(storing);
        co_return stored;
    };
    // Has neither id nor number, as a note typed into an empty editor; storing it has to supply
    // both.
    DebitNote typed;
    typed.issueDate = testing::systemClock().now();
    typed.dueDate = typed.issueDate;
    typed.clientName = u"Acme"_qs;
    typed.clientEmail = u"buyer@example.bg"_qs;
    typed.currency = u"EUR"_qs;
    typed.reason = u"Extra waiting hours"_qs;
    typed.status = DocumentStatus::received;
    screen.answer = sendWith({});

    DebitNoteEmailActions fresh(*owner.account, screen.surface(), store);
    // The second argument asks for the editor's values to be saved before the mail goes. typed
    // itself isn't updated, so the result has to be read from lastStored().
    EXPECT_TRUE(runTask(fresh.send(typed, true)));
    ASSERT_TRUE(fresh.lastStored());
    const DebitNote sentNote = *fresh.lastStored();
    ASSERT_TRUE(sentNote.id) << "a new note is created before it is sent";
    EXPECT_FALSE(sentNote.debitNoteNumber.isEmpty()) << "and numbered";
    EXPECT_EQ(sentNote.status, DocumentStatus::sent) << "a received note that went out with its PDF";
    EXPECT_TRUE(sentNote.fileUrl.has_value()) << "the made PDF is stored with the note";
    EXPECT_EQ(renderer->notes, 1);
    ASSERT_EQ(google.receivedMails().size(), 1);
    EXPECT_EQ(google.receivedMails()[0].subject, u"Debit Note "_qs + sentNote.debitNoteNumber + u" from Мост Транс ЕООД"_qs);
    EXPECT_EQ(google.receivedMails()[0].attachments.size(), 1);

    // Edited again and sent without the PDF ticked: stored, sent, but its status stays.
    DebitNote edited = sentNote;
    // Set back to received, since a note that is already sent couldn't show whether this mail
    // changed the status.
    edited.status = DocumentStatus::received;
    edited.reason = u"Extra waiting hours, second day"_qs;
    screen.answer = sendWith({}, false);
    DebitNoteEmailActions again(*owner.account, screen.surface(), store);
    EXPECT_TRUE(runTask(again.send(edited, true)));
    ASSERT_TRUE(again.lastStored());
    EXPECT_EQ(again.lastStored()->status, DocumentStatus::received) << "without its PDF the note stays received";
    EXPECT_EQ(again.lastStored()->reason, u"Extra waiting hours, second day"_qs);
    EXPECT_EQ(renderer->notes, 1) << "a stored PDF is never made again";
    ASSERT_EQ(google.receivedMails().size(), 2);
    EXPECT_TRUE(google.receivedMails()[1].attachments.isEmpty());
    // One save for each send. Storing the new PDF and the sent status doesn't go through the
    // editor's handler.
    EXPECT_EQ(stores, 2);
}

// Refusals before anything is stored or sent.
TEST_F(FinanceEmailTest, AnEditorsMailStopsBeforeStoringWithoutAProfileOrWithASourcePdfAlone)
{
    int stores = 0;
    // Echoes the note without touching the backend: both sends must be refused before it is
    // called, and the counter proves that they were.
    auto store = [&](CreditNote note) -> QCoro::Task<CreditNote> {
        ++stores;
        co_return note;
    };
    CreditNote typed;
    typed.creditNoteNumber = u"CN-91"_qs;
    typed.issueDate = testing::systemClock().now();
    typed.clientName = u"Acme"_qs;
    typed.clientEmail = u"buyer@example.bg"_qs;
    typed.currency = u"EUR"_qs;
    screen.answer = sendWith({});

    CreditNoteEmailActions withoutSaving(*owner.account, screen.surface(), store);
    try {
        // Edits are not to be saved, yet a source PDF is passed along. The two contradict each
        // other, so the call has to throw.
        runTask(withoutSaving.send(typed, false, testing::samplePdf(1, u"Scan"_qs)));
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "a source PDF needs the edits saved";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Source PDF bytes require saving current edits.");
    }

    // Set only now, so that the first refusal can't be caused by the missing profile.
    profileMissing = true;
    CreditNoteEmailActions withoutProfile(*owner.account, screen.surface(), store);
    try {
        runTask(withoutProfile.send(typed, true));
        ADD_FAILURE() << "a note that needs a PDF needs a profile";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Company profile not found");
    }
    EXPECT_EQ(stores, 0);
    // Nothing may be reported as stored when the send was refused, or the editor would take over a
    // note that doesn't exist.
    EXPECT_FALSE(withoutProfile.lastStored());
    EXPECT_TRUE(google.receivedMails().isEmpty());
}

// The bulk run's surface: the options answered at once, progress and overview recorded.
struct BulkMailScreen {
    QList<std::pair<QString, Tone>> messages;
    QList<BulkEmailProgress> progress;
    std::optional<BulkEmailOverview> overview;
    // The run asks this between its steps. Tests also use it as a hook for doing something in the
    // middle of a run.
    std::function<bool()> stop = [] { return false; };
    BulkEmailContentOptions options;
    bool progressOpen = false;

    // The limit defaults to the real one for encoded ZIPs. Tests pass a small one to force several
    // packages or none, without needing large files.
    BulkEmailSurface surface(qint64 packageLimit = kEmailZipMaxEncodedBytes)
    {
        BulkEmailSurface s;
        s.screen.showMessage = [this](QString text, Tone tone) { messages.append({text, tone}); };
        s.showOptions = [this](int) -> QCoro::Task<std::optional<BulkEmailOptionsAnswer>> {
            // The options are read when the dialog is shown, so a test can change them between
            // runs on the same screen.
            co_return BulkEmailOptionsAnswer{u"accounts@acme.bg"_qs, options};
        };
        s.showProgress = [this] {
            // Set when the progress opens and cleared by the handle's close, so a run that ends
            // early has to close it as well.
            progressOpen = true;
            BulkEmailProgressHandle handle;
            handle.update = [this](BulkEmailProgress next) { progress.append(next); };
            // Calls through to the current stop function instead of copying it, so it may be
            // replaced after the surface was built.
            handle.stopRequested = [this] { return stop(); };
            handle.close = [this] { progressOpen = false; };
            return handle;
        };
        s.showOverview = [this](BulkEmailOverview shown) { overview = shown; };
        s.companyDetails = std::make_shared<testing::AnsweringCompanyDetailsCheck>();
        s.packageLimitBytes = packageLimit;
        // Keeps retries quick when Gmail names no waiting time of its own.
        s.retryPause = std::chrono::milliseconds(1);
        return s;
    }
};

class BulkMailTest : public FinanceEmailTest {
protected:
    // Marks the rows as selected in the account and hands them back, so it can stand directly in
    // the call to run(). The rows must be stored ones, as their ids are read unchecked.
    QList<Invoice> select(QList<Invoice> rows)
    {
        QSet<QString> ids;
        for (const Invoice& row : rows)
            ids.insert(*row.id);
        owner.account->read(financeDocumentSelectionProvider).setSelection(ids);
        return rows;
    }
    QSet<QString> selected() { return owner.account->read(financeDocumentSelectionProvider).ids(); }
    void run(BulkEmailSurface surface, QList<Invoice> rows)
    {
        runTask(sendBulkDocumentEmail(*owner.account, std::move(surface), std::move(rows), running));
    }
    BulkMailScreen bulk;
    // One flag shared by the runs of a test, passed to each of them. The fixture keeps it alive
    // between them.
    std::shared_ptr<bool> running = std::make_shared<bool>(false);
};

TEST_F(BulkMailTest, InvoicesAndANoteGoOutInOneZipAfterA429AndTheirStatusesFollowTheRules)
{
    const Invoice draft = draftWithPdf(u"B-1"_qs);
    const Invoice paid = draftWithPdf(u"B-2"_qs, InvoiceStatus::paid);
    CreditNote note;
    note.creditNoteNumber = u"CN-40"_qs;
    note.issueDate = draft.issueDate;
    note.clientName = u"Acme"_qs;
    note.currency = u"EUR"_qs;
    note.status = DocumentStatus::received;
    // Stored without a PDF, so the run has to make one: three are prepared and one of them is
    // generated.
    note = runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    const QList<Invoice> rows = select({draft, paid, creditNoteAsInvoiceView(note)});
    // Just the first send is answered with 429; the next one gets the fake's normal answer.
    google.queueSendAnswers({GoogleOAuthFake::SendAnswer::rateLimited});

    run(bulk.surface(), rows);

    ASSERT_TRUE(bulk.overview) << (bulk.messages.isEmpty() ? std::string() : bulk.messages.last().first.toStdString());
    // Attempts include the refused one, whereas received mails count only what was accepted: two
    // against one.
    EXPECT_EQ(google.sendAttempts(), 2) << "one retry after the 429";
    ASSERT_EQ(google.receivedMails().size(), 1);
    const GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"accounts@acme.bg"_qs);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_TRUE(mail.attachments[0].fileName.endsWith(u".zip"_qs)) << mail.attachments[0].fileName.toStdString();
    const BulkEmailOverview& overview = *bulk.overview;
    EXPECT_EQ(overview.documents, 3);
    EXPECT_EQ(overview.zipFiles, 1);
    EXPECT_EQ(overview.emailsSent, 1);
    EXPECT_EQ(overview.sentDocuments, 3);
    EXPECT_EQ(overview.failed, 0);
    EXPECT_EQ(overview.pdfsGenerated, 1) << "the note had no PDF";
    EXPECT_EQ(overview.preparedPdfs, 3);
    EXPECT_EQ(storedStatus(draft), InvoiceStatus::sent);
    // The paid invoice went out in the same ZIP and keeps its status, while the draft and the
    // received note move to sent.
    EXPECT_EQ(storedStatus(paid), InvoiceStatus::paid);
    EXPECT_EQ(runTask(owner.account->read(creditNotesRepositoryProvider).getById(*note.id))->status, DocumentStatus::sent);
    // The selection empties because each of its three documents was sent.
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(bulk.progressOpen);
    ASSERT_FALSE(bulk.progress.isEmpty());
    EXPECT_EQ(bulk.progress.first().phase, u"Starting bulk email"_qs);
    EXPECT_EQ(bulk.progress.last().emailsSent, 1);
}

TEST_F(BulkMailTest, A429IsSentAgainAfterItsRetryAfterOrLeftFailedWhenItAsksTooLong)
{
    // The run's own pause is 1 ms: the second attempt waits what Gmail asked.
    google.setRateLimitRetryAfter("2");
    google.queueSendAnswers({GoogleOAuthFake::SendAnswer::rateLimited});
    QElapsedTimer waited;
    waited.start();
    run(bulk.surface(), select({draftWithPdf(u"R-1"_qs)}));
    ASSERT_TRUE(bulk.overview);
    EXPECT_EQ(google.sendAttempts(), 2);
    // A lower bound only: the run does other work too, and the limit sits below 2000 ms because a
    // coarse timer may fire a little early.
    EXPECT_GE(waited.elapsed(), 1800); // 2 s on a coarse timer
    EXPECT_EQ(bulk.overview->emailsSent, 1);

    // Two minutes is past the longest wait worth holding the run for: no second attempt.
    google.setRateLimitRetryAfter("120");
    google.queueSendAnswers({GoogleOAuthFake::SendAnswer::rateLimited});
    // Cleared so that the checks below can't pass on the overview of the first run.
    bulk.overview.reset();
    run(bulk.surface(), select({draftWithPdf(u"R-2"_qs)}));
    ASSERT_TRUE(bulk.overview);
    // The fake counts over the whole test: two attempts from the first run and a single one here.
    EXPECT_EQ(google.sendAttempts(), 3);
    EXPECT_EQ(bulk.overview->emailsSent, 0);
    EXPECT_EQ(bulk.overview->failed, 1);
    EXPECT_EQ(google.receivedMails().size(), 1);
}

TEST_F(BulkMailTest, AStopAfterTheFirstMailLeavesTheRestUnsentAndSelected)
{
    const QList<Invoice> rows = select({draftWithPdf(u"S-1"_qs), draftWithPdf(u"S-2"_qs), draftWithPdf(u"S-3"_qs)});
    // Small mails: each document its own ZIP. Stop is pressed while the first one goes out.
    bulk.stop = [this] { return !google.receivedMails().isEmpty(); };
    // The limit is sized so that one document fits and two together don't, which gives three ZIPs
    // and three separate mails.
    run(bulk.surface(21'000), rows);

    EXPECT_EQ(google.receivedMails().size(), 1);
    ASSERT_TRUE(bulk.overview);
    EXPECT_EQ(bulk.overview->zipFiles, 3);
    EXPECT_EQ(bulk.overview->emailsSent, 1);
    EXPECT_EQ(bulk.overview->sentDocuments, 1);
    // Documents not reached after a stop count as failed, so sent and failed still add up to the
    // three selected.
    EXPECT_EQ(bulk.overview->failed, 2);
    QSet<QString> unsent;
    for (const BulkEmailDocumentResult& result : bulk.overview->results)
        if (result.status == BulkEmailDocumentStatus::failed) {
            EXPECT_EQ(result.message, u"Not sent: stopped"_qs);
            unsent.insert(result.id);
        }
    EXPECT_EQ(selected(), unsent) << "only what did not go out stays selected";
    // The first row went out first, so it's the one marked sent; the second was never reached.
    EXPECT_EQ(storedStatus(rows[0]), InvoiceStatus::sent);
    EXPECT_EQ(storedStatus(rows[1]), InvoiceStatus::draft);
}

TEST_F(BulkMailTest, AnAccountChangeEndsTheRunWithItsMessageAndNothingElse)
{
    const QList<Invoice> rows = select({draftWithPdf(u"A-1"_qs), draftWithPdf(u"A-2"_qs)});
    // Used as a hook here. Once the first mail has arrived it ends the session, and the isActive
    // test keeps it from ending it twice. It returns false, so the run can't mistake this for the
    // user's stop.
    bulk.stop = [this] {
        if (!google.receivedMails().isEmpty() && owner.session.isActive())
            owner.session.end();
        return false;
    };
    // The small limit puts each invoice in its own mail, so the session ends while one is still to
    // be sent.
    run(bulk.surface(21'000), rows);
    EXPECT_EQ(google.receivedMails().size(), 1);
    EXPECT_FALSE(bulk.overview) << "nothing of the old account is shown";
    ASSERT_FALSE(bulk.messages.isEmpty());
    EXPECT_EQ(bulk.messages.last(), std::make_pair(kBulkEmailAccountChanged.english(), Tone::error));
    // Both stay selected, also the one that was mailed: after the account change the run no longer
    // touches the selection.
    EXPECT_EQ(selected().size(), 2) << "the selection is kept";
    EXPECT_FALSE(bulk.progressOpen);
}

TEST_F(BulkMailTest, OversizedAndRefusedDocumentsAreFailedRows)
{
    const QList<Invoice> rows = select({draftWithPdf(u"O-1"_qs)});
    // No document fits into 100 bytes, so it has to become a failed row with its reason instead of
    // ending the run without an overview.
    run(bulk.surface(100), rows);
    ASSERT_TRUE(bulk.overview);
    ASSERT_EQ(bulk.overview->results.size(), 1);
    EXPECT_TRUE(bulk.overview->results[0].message.value_or(QString()).startsWith(u"The document ZIP package is "_qs));
    EXPECT_TRUE(google.receivedMails().isEmpty());

    // Gmail refuses the mail: no second attempt, the documents failed with its text.
    select(rows);
    google.queueSendAnswers({GoogleOAuthFake::SendAnswer::badRequest});
    // Compared as a difference. One more attempt means that a refusal with 400 isn't repeated,
    // unlike a 429.
    const int attempts = google.sendAttempts();
    bulk.overview.reset();
    run(bulk.surface(), rows);
    EXPECT_EQ(google.sendAttempts(), attempts + 1);
    ASSERT_TRUE(bulk.overview);
    EXPECT_EQ(bulk.overview->results[0].message, u"Gmail rejected the email (HTTP 400): Invalid To header."_qs);
    // The refused mail must not move the draft on, although its ZIP had been built.
    EXPECT_EQ(storedStatus(rows[0]), InvoiceStatus::draft);

    // Nothing ticked in the options' types that matches: the bundler's own message.
    select(rows);
    bulk.options = {false, false, true};
    bulk.overview.reset();
    run(bulk.surface(), rows);
    ASSERT_TRUE(bulk.overview);
    // A document with nothing to pack is counted as failed and no empty ZIP is mailed for it.
    EXPECT_EQ(bulk.overview->failed, 1);
    EXPECT_EQ(bulk.overview->emailsSent, 0);
}

} // namespace
} // namespace quorvane
