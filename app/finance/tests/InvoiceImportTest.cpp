// Invoices and credit notes read from a document by the in-process extraction stand-in (and once by
// the hosted model's fake), against the real local backend: the duplicate check per direction and
// company, the three answers to it, jobs kept until saved or skipped, the overview's Complete
// action, and a run ended by a company switch while the document is being read.

#include "core/runtime/AppErrors.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/api/NoteProviders.h"
#include "core/shell/AppModules.h"
#include "extraction/ExtractionModule.h"
#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "finance/import/InvoiceImport.h"
#include "finance/import/InvoiceDocumentService.h"
#include "finance/import/ScanImageOptimiser.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "finance/api/FinanceProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/FakeHttpServer.h"
#include "testing/TestSupport.h"
#include "testing/TextPdf.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiEnvironment.h"
#include "testing/fakes/GeminiFake.h"
#include "testing/ExpectedWarnings.h"
#include "finance/tests/FinanceTestInvoices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using testing::runTask;

// What a run showed and asked, with the answers the test gives.
struct ScreenRecord {
    // The files a run can open, by path. The empty PDF exists but holds no bytes, which is a
    // different failure from a path that is not in the map and so cannot be opened.
    QMap<QString, QByteArray> files{{u"/scans/invoice.pdf"_s, QByteArray("%PDF-1.4 scanned invoice")},
        {u"/scans/photo.PNG"_s, QByteArray("\x89PNG photo bytes")}, {u"/scans/empty.pdf"_s, QByteArray()}};
    // The answer of the single file chooser; none means the user closed it without choosing.
    std::optional<QString> chosen = u"/scans/invoice.pdf"_s;
    // One entry per opened chooser, so a test can see whether zip was offered.
    QList<QStringList> offeredExtensions;
    QList<InvoiceImportProgress> progress;
    // Counted rather than flagged, so that closing twice fails a test as much as not closing at
    // all.
    int progressClosed = 0;
    // Per follow-up of stored invoices: how many were stored, and how often the progress had closed.
    QList<std::pair<qsizetype, int>> followUps;
    // The card of the credit note import: a value shows a step, an empty entry clears the card.
    QList<std::optional<InvoiceImportProgress>> overlay;
    // The text of each message with the seconds it stays on screen; the tone is not recorded.
    QList<std::pair<QString, int>> messages;
    QList<QString> duplicateQuestions;
    // None stands for a question closed without an answer, which a run treats differently from
    // skip: the job stays pending.
    std::optional<ImportDuplicateChoice> duplicateAnswer;
    QList<ImportedInvoiceReview> reviews;
    // Saves the reviewed draft as the editor would; none: closed without saving.
    bool editorSaves = false;
    QList<std::pair<CreditNote, QByteArray>> creditNotes;
    // The paths of all calls in one flat list; importFuelPackage appends its whole choice here.
    QList<QString> fuelPackages;
    bool mounted = true;
    // Every attempt to open a file, including one that fails.
    QStringList reads;

    // The run's screen over this record; `pickMany` answers the batch import's file choice.
    struct Surface final : FinanceImportSurface {
        // Holds references to the record and the account, so both must outlive the run. Assigning
        // a fresh ScreenRecord to the same variable keeps its address, so a surface made earlier
        // then writes to the emptied record.
        Surface(ScreenRecord& record, ProviderContainer& account, Language language)
            : record(record), account(account), shown(language)
        {
        }
        Language language() override { return shown; }
        bool mounted() override { return record.mounted; }
        QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions, QString, QString) override
        {
            record.offeredExtensions.append(extensions);
            co_return record.chosen;
        }
        QByteArray readFile(const QString& path) override
        {
            // Noted before the lookup, so that a path which cannot be opened still counts as a
            // read; the check that a GIF is refused unread relies on this difference.
            record.reads.append(path);
            if (!record.files.contains(path))
                throw StateError(u"Cannot open "_s + path);
            return record.files.value(path);
        }
        void showProgress(const InvoiceImportProgress& step) override { record.progress.append(step); }
        void closeProgress() override { ++record.progressClosed; }
        void setOverlay(std::optional<InvoiceImportProgress> card) override { record.overlay.append(card); }
        void showMessage(const QString& text, ImportMessageTone, int seconds) override { record.messages.append({text, seconds}); }
        QCoro::Task<std::optional<ImportDuplicateChoice>> askDuplicate(QString number) override
        {
            record.duplicateQuestions.append(number);
            co_return record.duplicateAnswer;
        }
        QCoro::Task<std::optional<Invoice>> openInvoiceEditor(ImportedInvoiceReview review) override
        {
            record.reviews.append(review);
            // The review is recorded first, so a test sees what the editor was given even when
            // nothing is saved. The scope check keeps a draft from being stored once the company
            // it was read for is no longer current.
            if (!record.editorSaves || !review.scopeCurrent())
                co_return std::nullopt;
            Invoice draft = review.draft;
            // Saves through the account's real repository, so the returned invoice has its stored
            // id and the row can be counted in the database. The draft is passed on unchecked,
            // also when fields are missing.
            auto saving = account.read(invoiceRepositoryProvider).createInvoice(draft);
            Invoice saved = co_await std::move(saving);
            co_return saved;
        }
        QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(CreditNote note, QByteArray document) override
        {
            // Closes without saving: the credit note tests judge what the editor received, and a
            // note is never stored through here.
            record.creditNotes.append({note, document});
            co_return std::nullopt;
        }
        // Makes the zip choice available to incoming imports; the run itself decides by direction
        // whether to offer it.
        bool importsFuelPackages() override { return true; }
        QCoro::Task<void> importFuelPackage(QStringList paths) override
        {
            record.fuelPackages.append(paths);
            co_return;
        }
        QCoro::Task<QStringList> chooseFiles(QStringList extensions) override
        {
            // This method is no coroutine, it hands on a task. Without pickMany it answers with an
            // empty choice from a lambda that captures nothing, since the lambda object is gone
            // before the task is awaited.
            if (!pickMany)
                return []() -> QCoro::Task<QStringList> { co_return QStringList(); }();
            // The task may use the captures of the lambda stored in pickMany, so pickMany must not
            // be replaced while a run is still waiting for this choice.
            return pickMany(std::move(extensions));
        }
        bool cancelled() override { return false; }
        QCoro::Task<void> followStoredInvoices(QList<Invoice> stored) override
        {
            // Stores how often the progress had closed by now, which turns the order of the two
            // events into something a test can compare.
            record.followUps.append({stored.size(), record.progressClosed});
            co_return;
        }
        // An empty function, so a run gets no means of re-encoding pictures from this screen. The
        // optimiser has tests of its own below.
        OcrImageOptimiser imageOptimiser() override { return {}; }

        ScreenRecord& record;
        ProviderContainer& account;
        Language shown;
        // Set by a test before a bulk run; it receives the offered extensions and returns the
        // chosen paths.
        std::function<QCoro::Task<QStringList>(QStringList)> pickMany;
    };

    // A new surface over this record for each call. The shared pointer lets the run keep the
    // surface alive while it is suspended, but not the record behind it.
    std::shared_ptr<Surface> surface(ProviderContainer& account, Language language = Language::english)
    {
        return std::make_shared<Surface>(*this, account, language);
    }
};

// A small real picture, as a phone or scanner gives one.
QByteArray pictureBytes(const char* format = "png")
{
    QImage image(QSize(60, 80), QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it gives the same picture on each run.
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Starts from the fake's complete sample, so a test changes just the fields it is about. The
// client and its registration number are the same by default, so two answers with one invoice
// number count as the same supplier's, which the incoming duplicate check needs.
InvoiceExtractionResult extracted(const QString& number, const QString& client = u"Supplier Ltd"_s)
{
    InvoiceExtractionResult result = FakeInvoiceDocumentExtractor::sampleAnswer();
    result.data->invoiceNumber = number;
    result.data->clientName = client;
    result.data->clientEik = u"204000111"_s;
    return result;
}

// The hosted model's fake on 127.0.0.1, named by the installation settings while it lives (the
// stand-in reader switched off), so that an account made meanwhile reads through it.
using HostedModel = testing::GeminiEnvironment;

// The account's own category names as the finance area gives them, ordered by name.
class OwnCategoryNames final : public InvoiceCategoryNames {
public:
    // Holds no names ready; callers get them from load(), which asks the backend.
    std::optional<QStringList> names(ProviderContainer&) const override { return std::nullopt; }
    // No subscription is made, so a category added later is not announced to a listener.
    std::unique_ptr<ProviderSubscription> listen(ProviderContainer&, std::function<void()>) const override { return nullptr; }
    QCoro::Task<QList<QString>> load(ProviderContainer& account) const override
    {
        // Read through the account passed in, so the names are those of the user who is importing
        // and not of another one.
        auto loading = account.read(invoiceCategoriesRepositoryProvider).loadInvoiceCategoryNames();
        co_return co_await std::move(loading);
    }
};

// The application's overrides of the extraction module (the readers of the hosted model) with the
// account's category names.
std::vector<ProviderOverride> extractionModule()
{
    AppModules modules;
    registerExtractionModule(modules);
    // Registered before appOverrides() is collected, so that the returned overrides include the
    // category names.
    modules.implement(invoiceCategoryNamesPoint, [](Ref&) { return std::make_unique<OwnCategoryNames>(); });
    return modules.appOverrides();
}

// Each test gets a fresh pair of companies on the backend, with one owner signed in to each. Both
// accounts share one fake extractor and one screen record, so requests() and the recorded
// questions cover both members.
class InvoiceImportTest : public ::testing::Test {
protected:
    InvoiceImportTest()
    {
        // The fake is set before the first run asks for an extractor. Both accounts hold the same
        // object, so answers queued by a test go to whichever member runs next.
        owner.account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
        stranger.account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
        // The jobs are kept per user and company, and the company is known once the profile has
        // loaded (the application reads it at sign-in): the tracker is made afresh when the load
        // names the company, so a job tracked before then would be gone.
        for (testing::FinanceTestMember* member : {&owner, &stranger}) {
            ProviderContainer& account = *member->account;
            // Checked with EXPECT because the ASSERT macros return from the function, which
            // googletest does not allow in a constructor.
            const bool named = testing::waitUntil([&] { return account.read(profileCompanyIdProvider).has_value(); });
            EXPECT_TRUE(named) << "the profile names the company";
        }
    }

    // Runs a query whose $1 is the owner's company. The result comes back as text, hence the
    // ::text casts in the queries; a missing value gives an empty string, which no expected count
    // equals.
    QString count(const QString& sql)
    {
        return seed.value(sql, nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    }
    // Asks for the company the encryption service names at this moment. Tests that clear the
    // service therefore call the tracker themselves with explicit ids.
    QList<InvoiceImportJob> pendingOf(testing::FinanceTestMember& member)
    {
        return member.account->read(importJobTrackerProvider)
            .pending(std::optional<QString>(member.userId), member.encryption.service.companyId());
    }
    // Runs one single-document import to its end in English, recording into the shared screen.
    // What the run meets is set beforehand, through the extractor's queue and the fields of the
    // record.
    void run(testing::FinanceTestMember& member, PaymentType direction)
    {
        runTask(importInvoiceFromDocument(*member.account, screen.surface(*member.account), direction));
    }

    // The order of these members matters: the seed creates the companies, and the members sign in
    // to them. Destruction goes the other way, so the seed outlives the accounts that use its
    // data.
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Import One"_qs);
    QString otherCompanyId = seed.createCompany(u"Import Two"_qs);
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock()};
    testing::FinanceTestMember stranger{seed, otherCompanyId, u"owner"_qs, testing::systemClock()};
    std::shared_ptr<FakeInvoiceDocumentExtractor> extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    ScreenRecord screen;
};

TEST_F(InvoiceImportTest, AReadInvoiceIsReviewedSavedAndForgotten)
{
    // The number is given with blanks around it. The count below trims the stored value, so this
    // test does not fix whether the blanks are removed before saving.
    extractor->queue(extracted(u" IMP-100 "_s));
    screen.editorSaves = true;
    run(owner, PaymentType::debit);

    ASSERT_EQ(extractor->requests().size(), 1);
    EXPECT_EQ(extractor->requests().first().mimeType, u"application/pdf"_s);
    EXPECT_EQ(extractor->requests().first().bytes, screen.files.value(u"/scans/invoice.pdf"_s));
    EXPECT_EQ(extractor->requests().first().direction, PaymentType::debit);
    // An outgoing invoice is offered documents and pictures, without zip.
    EXPECT_EQ(screen.offeredExtensions.first(), (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));

    // Exactly two steps for a single document: preparing it, then extracting.
    ASSERT_EQ(screen.progress.size(), 2);
    EXPECT_EQ(screen.progress[0].title, u"Importing invoice..."_s);
    EXPECT_EQ(screen.progress[0].message, u"Preparing document"_s);
    EXPECT_EQ(screen.progress[0].detail, u"Preparing invoice.pdf for OCR."_s);
    EXPECT_EQ(screen.progress[1].title, u"Importing invoice..."_s);
    EXPECT_EQ(screen.progress[1].message, u"Extracting data"_s);
    EXPECT_EQ(screen.progressClosed, 1);

    ASSERT_EQ(screen.reviews.size(), 1);
    const ImportedInvoiceReview& review = screen.reviews.first();
    // An outgoing invoice is opened as sent, an incoming one as received (checked further below):
    // the document already exists on paper, so it is not a draft.
    EXPECT_EQ(review.draft.status, InvoiceStatus::sent);
    EXPECT_EQ(review.paymentType, PaymentType::debit);
    // The review carries the bytes of the chosen file, so the original can be kept with the
    // invoice.
    EXPECT_EQ(review.document, screen.files.value(u"/scans/invoice.pdf"_s));
    EXPECT_TRUE(screen.duplicateQuestions.isEmpty());
    EXPECT_TRUE(screen.messages.isEmpty()) << "a complete draft opens without the missing-fields message";

    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and trim(invoice_number) = 'IMP-100'"_s),
        u"1"_s);
    // Saving in the editor removes the job, so the overview does not offer the same document
    // twice.
    EXPECT_TRUE(pendingOf(owner).isEmpty());
}

TEST_F(InvoiceImportTest, AnIncompleteDraftNamesWhatIsMissingAndStaysTrackedWhenClosedUnsaved)
{
    // No number, no client and no items give three failed checks. With the one warning of the
    // reading that makes four entries, both in the message and in the job's warnings.
    InvoiceExtractionResult answer = extracted(QString(), QString());
    answer.data->items.clear();
    answer.diagnostics.warnings = {u"Currency guessed from the document"_s};
    // Notes take another way than warnings: they reach the review, but neither the message nor the
    // job's warnings.
    answer.diagnostics.notes = {u"Page 2 was blank"_s};
    extractor->queue(answer);
    run(owner, PaymentType::debit);

    ASSERT_EQ(screen.messages.size(), 1);
    EXPECT_EQ(screen.messages.first().first,
        u"Complete the missing fields. Extracted values and the original document have been kept.\n"
        "Invoice number is required\nClient name is required\nInvoice must contain at least one item\n"
        "Currency guessed from the document"_s);
    // Eight seconds, twice as long as the failure messages, which stay for four.
    EXPECT_EQ(screen.messages.first().second, 8);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_TRUE(screen.reviews.first().hasNotes);
    EXPECT_EQ(screen.reviews.first().notes, QStringList{u"Page 2 was blank"_s});

    const QList<InvoiceImportJob> pending = pendingOf(owner);
    ASSERT_EQ(pending.size(), 1) << "closing the editor unsaved keeps the job for the next overview";
    EXPECT_EQ(pending.first().fileName, u"invoice.pdf"_s);
    EXPECT_EQ(pending.first().warnings.size(), 4);
    // The other company's owner sees nothing of this job, although both accounts share the
    // extractor.
    EXPECT_TRUE(pendingOf(stranger).isEmpty());

    // Offered again in the overview and completed there.
    ImportOverview overview = importOverviewOf(*owner.account);
    ASSERT_EQ(overview.rows.size(), 1);
    // The fake editor now saves the draft as it is, still without a number or items. What is
    // tested is the way of the row from pending to saved, not the checks.
    screen.editorSaves = true;
    int changes = 0;
    // Called when the rows need redrawing. The test asks for at least two calls and not an exact
    // number, so an additional refresh does not break it.
    overview.changed = [&] { ++changes; };
    // Works on the overview passed in: row 0 changes its state in place, and busy is empty again
    // when the task ends.
    runTask(completeOverviewRow(*owner.account, screen.surface(*owner.account), overview, 0));
    EXPECT_EQ(overview.rows.first().state, ImportOverviewRow::State::saved);
    ASSERT_TRUE(overview.rows.first().saved && overview.rows.first().saved->id);
    EXPECT_TRUE(overview.busy.isEmpty());
    EXPECT_GE(changes, 2);
    EXPECT_TRUE(pendingOf(owner).isEmpty());
}

TEST_F(InvoiceImportTest, TheDuplicateQuestionsThreeAnswers)
{
    // Stored directly as the owner's outgoing invoice, so that each case below meets the same
    // duplicate.
    owner.invoice(u"DUP-7"_s);
    struct Case {
        std::optional<ImportDuplicateChoice> answer;
        int reviews;
        bool reviewsTheStoredOne;
        bool tracked;
    };
    // Skip drops the job and opens nothing. Open existing shows the stored invoice and correct
    // shows the read draft; both keep the job, since nothing is saved here. Closing the question
    // opens nothing but keeps the job, so no reading is lost by accident.
    const QList<Case> cases{
        {ImportDuplicateChoice::skip, 0, false, false},
        {ImportDuplicateChoice::openExisting, 1, true, true},
        {ImportDuplicateChoice::correct, 1, false, true},
        {std::nullopt, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? static_cast<int>(*c.answer) : -1);
        screen = ScreenRecord{};
        screen.duplicateAnswer = c.answer;
        // Removes what the previous case left pending, otherwise the size checked at the end would
        // add up over the cases. pendingOf returns its own list, so dismissing does not change the
        // one being walked.
        for (const InvoiceImportJob& job : pendingOf(owner))
            owner.account->read(importJobTrackerProvider).dismiss(job.id);
        // The leading blank is part of the test: the stored DUP-7 is still found, and the question
        // shows the trimmed number.
        extractor->queue(extracted(u" DUP-7"_s));
        run(owner, PaymentType::debit);

        EXPECT_EQ(screen.duplicateQuestions, QList<QString>{u"DUP-7"_s});
        ASSERT_EQ(screen.reviews.size(), c.reviews);
        if (c.reviews) {
            const ImportedInvoiceReview& review = screen.reviews.first();
            // An id marks an invoice already in the database; a draft that was just read has none.
            EXPECT_EQ(review.draft.id.has_value(), c.reviewsTheStoredOne);
            EXPECT_EQ(review.document.has_value(), !c.reviewsTheStoredOne)
                << "the stored invoice opens without the scanned document";
        }
        EXPECT_EQ(pendingOf(owner).size(), c.tracked ? 1 : 0);
    }
    // Still the one stored at the start: none of the four answers writes an invoice by itself.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);
}

TEST_F(InvoiceImportTest, TheDuplicateCheckFollowsDirectionAndCompany)
{
    owner.invoice(u"SAME-1"_s);
    struct Case {
        QString name;
        testing::FinanceTestMember* member;
        PaymentType direction;
        QString number;
        bool asked;
    };
    // The same number counts as a duplicate only within one company and one direction. A blank
    // number is never asked about, otherwise all documents without a readable number would be
    // duplicates of each other.
    const QList<Case> cases{
        {u"outgoing of the same company"_s, &owner, PaymentType::debit, u"SAME-1"_s, true},
        {u"another company's number"_s, &stranger, PaymentType::debit, u"SAME-1"_s, false},
        {u"blank number"_s, &owner, PaymentType::debit, u"   "_s, false},
        {u"incoming with an outgoing's number"_s, &owner, PaymentType::credit, u"SAME-1"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        screen = ScreenRecord{};
        extractor->queue(extracted(c.number));
        run(*c.member, c.direction);
        EXPECT_EQ(!screen.duplicateQuestions.isEmpty(), c.asked);
        // A blank number opens with the missing-fields message, so only that case may show one.
        // For the others a message would mean that the run failed before it reached the check.
        EXPECT_TRUE(screen.messages.isEmpty() || c.number.trimmed().isEmpty())
            << screen.messages.value(0).first.toStdString();
    }

    // An incoming invoice is a duplicate only of the same supplier's stored one.
    screen = ScreenRecord{};
    // This first run stores SUP-9, so that the second one has an incoming invoice to collide with.
    screen.editorSaves = true;
    extractor->queue(extracted(u"SUP-9"_s));
    run(owner, PaymentType::credit);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_EQ(screen.reviews.first().draft.status, InvoiceStatus::received);
    screen = ScreenRecord{};
    // The same number from the same default supplier, so the question must come this time.
    extractor->queue(extracted(u"SUP-9"_s));
    run(owner, PaymentType::credit);
    EXPECT_EQ(screen.duplicateQuestions, QList<QString>{u"SUP-9"_s});
}

TEST_F(InvoiceImportTest, AFailedReadingShowsItsReasonAndKeepsNothing)
{
    struct Case {
        InvoiceExtractionResult answer;
        QString shown;
    };
    // An API error and a low confidence share the general wording. The other four reasons each
    // have their own text, because the user can act on them: check the document, wait, or try
    // again.
    const QList<Case> cases{
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::apiError),
            u"Could not extract invoice data. Please create the invoice manually."_s},
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::jsonParseFailed),
            u"Could not read enough invoice fields from this document. Please create the invoice manually."_s},
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::validationFailed),
            u"Invoice data could not be validated. Check the document and its currency."_s},
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::quotaExceeded),
            u"The OCR service quota or rate limit has been reached. Please wait and try again, or use an API key with "
            "a higher quota."_s},
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::timeout),
            u"The OCR service timed out while reading the document. Please try again."_s},
        {FakeInvoiceDocumentExtractor::failure(OcrFailureReason::lowConfidence),
            u"Could not extract invoice data. Please create the invoice manually."_s},
    };
    for (const Case& c : cases) {
        screen = ScreenRecord{};
        extractor->queue(c.answer);
        run(owner, PaymentType::debit);
        // The whole list is compared, so a second message would fail as well as a wrong text or
        // duration.
        EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{c.shown, 4}}));
        EXPECT_EQ(screen.progressClosed, 1);
        EXPECT_TRUE(screen.reviews.isEmpty());
        // A failed reading has no draft to complete, so no job is left for the overview.
        EXPECT_TRUE(pendingOf(owner).isEmpty());
    }

    // Bulgarian wording of the same run.
    screen = ScreenRecord{};
    // Nothing is queued for this run; the fake's answer is then shown as the general failure, here
    // in Bulgarian.
    runTask(importInvoiceFromDocument(*owner.account, screen.surface(*owner.account, Language::bulgarian),
        PaymentType::debit));
    EXPECT_EQ(screen.messages.value(0).first,
        u"Данните за фактурата не могат да бъдат извлечени. Създайте фактурата ръчно."_s);
}

TEST_F(InvoiceImportTest, FilesAreCheckedBeforeTheyAreRead)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Invoice import failed:"));
    struct Case {
        QString path;
        QString shown;
    };
    // One byte above the limit. The test of prepared documents below covers the limit itself,
    // which is still accepted.
    screen.files.insert(u"/scans/big.pdf"_s, QByteArray(kOcrDocumentMaxBytes + 1, 'x'));
    screen.files.insert(u"/scans/notes.gif"_s, QByteArray("GIF89a"));
    // Four ways to fail before the extractor is asked: no bytes, too many bytes, a type that
    // cannot be read and a file that cannot be opened. The last one shows the text of the error
    // itself.
    const QList<Case> cases{
        {u"/scans/empty.pdf"_s, u"Error importing invoice: The selected file is empty."_s},
        {u"/scans/big.pdf"_s, u"Error importing invoice: The selected file is too large for OCR. Please use a file under 20 MB."_s},
        {u"/scans/notes.gif"_s, u"Error importing invoice: Unsupported OCR file type (image/gif). Please use PDF, JPG, or PNG."_s},
        {u"/scans/gone.pdf"_s, u"Error importing invoice: Cannot open /scans/gone.pdf"_s},
    };
    for (const Case& c : cases) {
        // Resetting the record would drop the two files added above, so they are carried over to
        // each case.
        const auto files = screen.files;
        screen = ScreenRecord{};
        screen.files = files;
        screen.chosen = c.path;
        run(owner, PaymentType::debit);
        EXPECT_EQ(screen.messages.value(0).first, c.shown);
        EXPECT_EQ(screen.progressClosed, 1);
        // The GIF is refused by its name alone. The other three are opened first: the empty and
        // the big file to learn their size, the missing one because only opening it shows that it
        // is gone.
        EXPECT_EQ(screen.reads.isEmpty(), c.path.endsWith(u".gif"_s)) << "a file of another type is never read";
    }
    EXPECT_TRUE(extractor->requests().isEmpty());
}

// A document that cannot be sent is refused with the reason in the user's language; another
// type is named as its bytes, then its name give it (a photo named .pdf is a photo).
TEST(OcrDocumentChecks, RefusalsSayWhyInTheUsersLanguage)
{
    struct Case {
        QByteArray bytes;
        QString name;
        Language language;
        QString refusal;
    };
    // An empty refusal means the document is accepted, as for the JPEG bytes named photo.pdf.
    // Names ending in .tiff are reported as image/tiff, while a name without an extension, with
    // bytes that say nothing, becomes application/octet-stream.
    const QList<Case> cases{
        {QByteArray(), u"a.pdf"_s, Language::english, u"The selected file is empty."_s},
        {QByteArray(), u"a.pdf"_s, Language::bulgarian, u"Избраният файл е празен."_s},
        {QByteArray(kOcrDocumentMaxBytes + 1, 'x'), u"a.pdf"_s, Language::bulgarian,
            u"Избраният файл е твърде голям за OCR. Използвайте файл под 20 MB."_s},
        {QByteArray("GIF89a"), u"scan.GIF"_s, Language::english,
            u"Unsupported OCR file type (application/octet-stream). Please use PDF, JPG, or PNG."_s},
        {QByteArray("\xFF\xD8\xFF photo"), u"photo.pdf"_s, Language::english, QString()},
        {QByteArray("II*"), u"scan.tiff"_s, Language::bulgarian,
            u"Неподдържан тип файл за OCR (image/tiff). Използвайте PDF, JPG или PNG."_s},
        {QByteArray("x"), u"scan"_s, Language::english,
            u"Unsupported OCR file type (application/octet-stream). Please use PDF, JPG, or PNG."_s},
    };
    for (const Case& c : cases) {
        QString refusal;
        try {
            // The empty optimiser leaves just the checks to run. If nothing is thrown, refusal
            // stays empty, which is what an accepted document expects; an exception of another
            // type fails the test.
            prepareInvoiceDocument(c.bytes, c.name, {}, c.language);
        } catch (const ArgumentError& error) {
            refusal = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(refusal, c.refusal) << c.name.toStdString();
    }
}

TEST_F(InvoiceImportTest, PreparedDocumentsKeepTheOptimisedImageAndTheOriginalPdf)
{
    int optimised = 0;
    // Shortens a PNG to a recognisable text and returns nothing for other types. An empty result
    // means that the picture could not be improved, so the original bytes have to be used.
    const OcrImageOptimiser optimiser = [&](const QByteArray& bytes, const QString& mime) {
        ++optimised;
        return mime == u"image/png"_s ? QByteArray("small ") + bytes.left(4) : QByteArray();
    };
    const PreparedOcrDocument photo = prepareInvoiceDocument(QByteArray("PNGDATA"), u"Scan.PNG"_s, optimiser);
    EXPECT_EQ(photo.mimeType, u"image/png"_s);
    // The original stays beside the prepared bytes: the reduced picture is for the reading, the
    // original is what can be kept.
    EXPECT_EQ(photo.originalBytes, QByteArray("PNGDATA"));
    EXPECT_EQ(photo.preparedBytes, QByteArray("small PNGD"));
    const PreparedOcrDocument failedOptimiser = prepareInvoiceDocument(QByteArray("JPG"), u"a.jpeg"_s, optimiser);
    EXPECT_EQ(failedOptimiser.preparedBytes, QByteArray("JPG"));
    // The bytes are no real PDF; the name decides here, since they match no known type.
    const PreparedOcrDocument pdf = prepareInvoiceDocument(QByteArray(kOcrDocumentMaxBytes, 'p'), u"a.pdf"_s, optimiser);
    EXPECT_EQ(pdf.preparedBytes.size(), kOcrDocumentMaxBytes) << "exactly 20 MiB is accepted, PDFs are never re-encoded";
    // Called for the PNG and for the JPEG it could not improve, but not for the PDF.
    EXPECT_EQ(optimised, 2);
    // A file named just pdf, without a dot, has no extension, and one letter of content does not
    // give a type either.
    EXPECT_THROW(prepareInvoiceDocument(QByteArray("x"), u"pdf"_s), ArgumentError);
}

TEST_F(InvoiceImportTest, AZipOfAnIncomingInvoiceGoesToTheFuelPackageImport)
{
    // Upper case on purpose: the extension must be recognised however it is written.
    screen.chosen = u"/scans/Fuel.ZIP"_s;
    run(owner, PaymentType::credit);
    EXPECT_EQ(screen.offeredExtensions.value(0), (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"zip"_s}));
    EXPECT_EQ(screen.fuelPackages, QList<QString>{u"/scans/Fuel.ZIP"_s});
    // The package is handed over before any reading starts, so neither a progress step nor a
    // request may appear.
    EXPECT_TRUE(screen.progress.isEmpty());
    EXPECT_TRUE(extractor->requests().isEmpty());

    // For an outgoing invoice zip is not offered, and a zip chosen all the same is not passed on
    // as a fuel package.
    screen = ScreenRecord{};
    screen.chosen = u"/scans/Fuel.zip"_s;
    run(owner, PaymentType::debit);
    EXPECT_FALSE(screen.offeredExtensions.value(0).contains(u"zip"_s));
    EXPECT_TRUE(screen.fuelPackages.isEmpty());
}

TEST_F(InvoiceImportTest, ABulkChoiceWithAZipGoesWholeToTheFuelPackageImport)
{
    const auto surface = screen.surface(*owner.account);
    surface->pickMany = [](QStringList extensions) -> QCoro::Task<QStringList> {
        // Runs when the bulk import opens its chooser: a bulk run must offer zip.
        EXPECT_TRUE(extensions.contains(u"zip"_s));
        co_return QStringList{u"/scans/cover.pdf"_s, u"/scans/March.zip"_s};
    };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*owner.account, surface));
    EXPECT_EQ(screen.fuelPackages, (QList<QString>{u"/scans/cover.pdf"_s, u"/scans/March.zip"_s}))
        << "the package reader judges the whole choice";
    EXPECT_TRUE(extractor->requests().isEmpty());
    // No overview may open; a missing list and an empty one both count as none.
    EXPECT_TRUE(!rows || rows->isEmpty());
}

TEST_F(InvoiceImportTest, ACompanySwitchWhileReadingEndsTheRunWithoutAnEditor)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Invoice import failed: SessionScopeChangedError"));
    // The hook runs while a document is being read. Clearing the encryption service there takes
    // away the company the run started with, as signing in to another one would.
    extractor->setInFlight([this](const InvoiceExtractionRequest&) -> QCoro::Task<void> {
        owner.encryption.service.clear();
        co_return;
    });
    run(owner, PaymentType::debit);
    EXPECT_EQ(screen.messages.value(0).first, u"Error importing invoice: SessionScopeChangedError"_s);
    EXPECT_TRUE(screen.reviews.isEmpty());
    EXPECT_EQ(screen.progressClosed, 1);
    // Asked without a company and with the old one, so a job kept under either scope would be
    // found.
    EXPECT_TRUE(owner.account->read(importJobTrackerProvider).pending(owner.userId, std::nullopt).isEmpty());
    EXPECT_TRUE(owner.account->read(importJobTrackerProvider).pending(owner.userId, companyId).isEmpty());
}

TEST_F(InvoiceImportTest, AFailedMatchingKeepsTheReadDraftTracked)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Invoice import matching/check failed; original draft retained:"));
    WorkOrderReferenceMatcher unreadable;
    // The co_return behind the throw is never reached, but it makes the lambda a coroutine. The
    // error therefore surfaces where the task is awaited, as a failed backend call would, and not
    // at the call.
    unreadable.loadReferences = []() -> QCoro::Task<QList<TripReference>> {
        throw StateError(u"Work orders could not be read"_s);
        co_return QList<TripReference>{};
    };
    owner.account->set(workOrderReferenceMatcherProvider, unreadable);
    extractor->queue(extracted(u"M-1"_s));
    run(owner, PaymentType::debit);
    // The error's own text is shown, without the prefix that file errors get.
    EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{u"Work orders could not be read"_s, 4}}));
    EXPECT_TRUE(screen.reviews.isEmpty());
    EXPECT_EQ(screen.progressClosed, 1);
    // The reading succeeded and may have taken a minute, so its draft stays pending although the
    // matching failed.
    ASSERT_EQ(pendingOf(owner).size(), 1);
    EXPECT_EQ(pendingOf(owner).first().draft.invoiceNumber, u"M-1"_s);

    // A matcher's links and warnings reach the review.
    screen = ScreenRecord{};
    WorkOrderReferenceMatcher linking;
    linking.match = [](const Invoice& read, const QList<TripReference>&) {
        Invoice draft = read;
        draft.tripIds = {u"trip-1"_s};
        // The matcher changes the status on purpose. The review must still show sent, so the
        // status follows the direction and not what the matcher returned.
        draft.status = InvoiceStatus::draft;
        return InvoiceTripMatch{draft, {u"Two work orders match"_s}};
    };
    owner.account->set(workOrderReferenceMatcherProvider, linking);
    extractor->queue(extracted(u"M-2"_s));
    run(owner, PaymentType::debit);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_EQ(screen.reviews.first().draft.tripIds, QList<QString>{u"trip-1"_s});
    EXPECT_EQ(screen.reviews.first().draft.status, InvoiceStatus::sent);
    // The matcher's notes come after the other lines of the message.
    EXPECT_TRUE(screen.messages.value(0).first.endsWith(u"\nTwo work orders match"_s));
}

// In a bulk run the matcher's draft is what is stored, its warnings reach the row, and a document
// whose matching failed stays tracked for review with the reason.
TEST_F(InvoiceImportTest, ABulkRunStoresTheMatchedDraftAndKeepsADocumentWhoseMatchingFailed)
{
    WorkOrderReferenceMatcher matcher;
    matcher.match = [](const Invoice& read, const QList<TripReference>&) {
        // Fails for one invoice number only, so one document of the batch goes through while the
        // other one fails in the same step.
        if (read.invoiceNumber == u"BM-2"_s)
            throw StateError(u"Work orders could not be read"_s);
        Invoice draft = read;
        draft.clientName = u"Matched Supplier"_s;
        return InvoiceTripMatch{draft, {u"Two work orders match"_s}};
    };
    owner.account->set(workOrderReferenceMatcherProvider, matcher);
    // Answers are given out in the order queued, and that is the order of the paths below: BM-1
    // belongs to the PDF, BM-2 to the photo.
    extractor->queue(extracted(u"BM-1"_s));
    extractor->queue(extracted(u"BM-2"_s));
    // A real picture replaces the placeholder bytes, because a bulk run keeps a photo as a PDF and
    // bytes that do not decode cannot be converted.
    screen.files.insert(u"/scans/photo.PNG"_s, pictureBytes());
    const auto surface = screen.surface(*owner.account);
    surface->pickMany = [](QStringList) -> QCoro::Task<QStringList> {
        co_return QStringList{u"/scans/invoice.pdf"_s, u"/scans/photo.PNG"_s};
    };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*owner.account, surface));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);

    const ImportOverviewRow& matched = rows->at(0);
    EXPECT_EQ(matched.state, ImportOverviewRow::State::saved);
    ASSERT_TRUE(matched.saved);
    // The name was set by the matcher and not by the reading, so it proves which of the two drafts
    // was stored.
    EXPECT_EQ(matched.saved->clientName, u"Matched Supplier"_s);
    // The bulk import takes no direction; its invoices are stored as incoming ones.
    EXPECT_EQ(matched.saved->paymentType, PaymentType::credit);
    // A matching note the table does not know reads as the general request to review.
    EXPECT_TRUE(matched.notes.contains(u"OCR found information that should be reviewed. Check the extracted data."_s));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);

    const ImportOverviewRow& failed = rows->at(1);
    EXPECT_EQ(failed.state, ImportOverviewRow::State::pending);
    EXPECT_EQ(failed.job.draft.invoiceNumber, u"BM-2"_s);
    // The reason of the failure travels with the job, so the user still finds it when the row is
    // opened later.
    EXPECT_TRUE(failed.job.warnings.contains(u"Work orders could not be read"_s));
    ASSERT_EQ(pendingOf(owner).size(), 1);
    EXPECT_EQ(pendingOf(owner).first().draft.invoiceNumber, u"BM-2"_s);
}

TEST_F(InvoiceImportTest, TheOverviewRowsSkipAndCloseOnAnotherAccount)
{
    extractor->queue(extracted(u"OV-1"_s));
    // Closed unsaved, which leaves the job pending with no duplicate known at that time.
    run(owner, PaymentType::debit);
    // The same number is stored after the reading. Completing the row must therefore check again
    // instead of relying on what the first run found.
    owner.invoice(u"OV-1"_s);
    ImportOverview overview = importOverviewOf(*owner.account);
    ASSERT_EQ(overview.rows.size(), 1);

    screen = ScreenRecord{};
    screen.duplicateAnswer = ImportDuplicateChoice::skip;
    runTask(completeOverviewRow(*owner.account, screen.surface(*owner.account), overview, 0));
    EXPECT_EQ(overview.rows.first().state, ImportOverviewRow::State::skipped);
    EXPECT_TRUE(pendingOf(owner).isEmpty());

    extractor->queue(extracted(u"OV-2"_s));
    run(owner, PaymentType::debit);
    ImportOverview later = importOverviewOf(*owner.account);
    bool closed = false;
    later.close = [&] { closed = true; };
    // The overview was built for the earlier company. Its row may no longer be completed, so the
    // overview closes itself and no editor opens.
    owner.encryption.service.clear();
    screen = ScreenRecord{};
    runTask(completeOverviewRow(*owner.account, screen.surface(*owner.account), later, 0));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(screen.reviews.isEmpty());
}

TEST_F(InvoiceImportTest, ACreditNoteIsReadIntoAReceivedNoteForReview)
{
    // CN-5 is already taken by a stored note, which is what the second and third case run into.
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(testing::acmeCreditNote(u"CN-5"_s)));

    struct Case {
        QString number;
        std::optional<QString> purchaseOrder;
        QString noteNumber;
        std::optional<QString> original;
    };
    // A taken number is not used again: the note's number stays empty for the user, and CN-5 is
    // treated as the number of the original invoice. A purchase order number, if one was read, is
    // preferred as the original. Blanks around values are trimmed, and a purchase order of blanks
    // counts as none.
    const QList<Case> cases{
        {u" CN-9 "_s, std::nullopt, u"CN-9"_s, std::nullopt},
        {u"CN-5"_s, std::nullopt, QString(), u"CN-5"_s},
        {u"CN-5"_s, u" INV-44 "_s, QString(), u"INV-44"_s},
        {u"CN-10"_s, u"  "_s, u"CN-10"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        screen = ScreenRecord{};
        screen.chosen = u"/scans/photo.PNG"_s;
        InvoiceExtractionResult answer = extracted(c.number);
        answer.data->purchaseOrderNumber = c.purchaseOrder;
        extractor->queue(answer);
        runTask(importCreditNote(*owner.account, screen.surface(*owner.account)));
        ASSERT_EQ(screen.creditNotes.size(), 1);
        const CreditNote& note = screen.creditNotes.first().first;
        EXPECT_EQ(note.creditNoteNumber, c.noteNumber);
        EXPECT_EQ(note.originalInvoiceNumber, c.original);
        EXPECT_EQ(note.status, DocumentStatus::received);
        // The editor gets the photo as it was chosen.
        EXPECT_EQ(screen.creditNotes.first().second, screen.files.value(u"/scans/photo.PNG"_s));
        EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{u"Credit note imported. Review it before saving."_s, 5}}));
        // Preparing, reading, opening and the empty entry that clears the card. The ASSERT guards
        // the indexes used below.
        ASSERT_EQ(screen.overlay.size(), 4);
        EXPECT_EQ(screen.overlay[0]->title, u"Importing credit note..."_s);
        EXPECT_EQ(screen.overlay[0]->message, u"Reading photo.PNG and preparing it for OCR."_s);
        EXPECT_EQ(screen.overlay[1]->message, u"Reading credit note fields with OCR. This may take a minute."_s);
        EXPECT_EQ(screen.overlay[2]->title, u"Opening credit note..."_s);
        EXPECT_FALSE(screen.overlay[3].has_value());
    }
    // Credit notes are read without saying whether they are incoming or outgoing.
    EXPECT_EQ(extractor->requests().last().direction, std::nullopt);
}

TEST_F(InvoiceImportTest, ACreditNoteImportTellsWarningsAndFailures)
{
    InvoiceExtractionResult warned = extracted(u"CN-W"_s);
    // Two warnings replace the general request to review; they are joined by a line break and keep
    // the wording of the reading, even on a Bulgarian screen.
    warned.diagnostics.warnings = {u"Total differs from lines"_s, u"No due date"_s};
    extractor->queue(warned);
    runTask(importCreditNote(*owner.account, screen.surface(*owner.account, Language::bulgarian)));
    EXPECT_EQ(screen.messages.value(0).first,
        u"Кредитното известие е импортирано. Total differs from lines\nNo due date"_s);

    struct Case {
        std::optional<QString> path;
        std::optional<OcrFailureReason> failure;
        QString shown;
    };
    // A document that is no credit note gets a text of its own, while an unreadable one shares the
    // invoice wording. The empty file is refused before the extractor is asked, so nothing is
    // queued for it. In the last row the chooser is closed, which must not show a message.
    const QList<Case> cases{
        {u"/scans/invoice.pdf"_s, OcrFailureReason::notTargetDocument,
            u"Could not extract credit note data. Please create it manually."_s},
        {u"/scans/invoice.pdf"_s, OcrFailureReason::jsonParseFailed,
            u"Could not read enough invoice fields from this document. Please create the invoice manually."_s},
        {u"/scans/empty.pdf"_s, std::nullopt, u"Error importing credit note: The selected file is empty."_s},
        {std::nullopt, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        screen = ScreenRecord{};
        screen.chosen = c.path;
        if (c.failure) {
            // Queued only for cases that reach the extractor; an answer left over would be taken
            // by the next case.
            extractor->queue(FakeInvoiceDocumentExtractor::failure(*c.failure));
        }
        runTask(importCreditNote(*owner.account, screen.surface(*owner.account)));
        EXPECT_EQ(screen.messages.value(0).first, c.shown);
        EXPECT_TRUE(screen.creditNotes.isEmpty());
        ASSERT_FALSE(screen.overlay.isEmpty());
        EXPECT_FALSE(screen.overlay.last().has_value()) << "the card is cleared also after a failure";
    }
}

// The photo kept with an imported draft: a large picture is scaled to the longest edge and a JPEG
// written again at the fixed quality, in its own format; anything that would not shrink, does not
// decode or is of another type is left to the original.
TEST(ScanImageOptimiser, ShrinksLargePhotosAndKeepsEverythingElse)
{
    // A quality of -1 leaves the writer's default. The 4000 by 3000 photo uses 100, which leaves
    // plenty to gain, the small JPEG 40, so that writing it again gains nothing.
    const auto encoded = [](QSize size, const char* format, int quality = -1) {
        QImage image(size, QImage::Format_RGB32);
        // Shaded paper with dark strokes, as a photographed page.
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 stores one 32-bit QRgb for each pixel, so a scan line can be filled as
            // an array of them.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = ((x / 7 + y / 5) % 3) ? qRgb(200 + x * 50 / size.width(), 200 + y * 50 / size.height(), 230)
                                                : qRgb(20, 20, 30);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (quality >= 0)
            writer.setQuality(quality);
        writer.write(image);
        return bytes;
    };
    const QByteArray photo = encoded(QSize(4000, 3000), "jpeg", 100);
    const QByteArray smaller = optimiseImageForExtraction(photo, u"image/jpeg"_s);
    ASSERT_FALSE(smaller.isEmpty());
    EXPECT_LT(smaller.size(), photo.size());
    QImage read;
    ASSERT_TRUE(read.loadFromData(smaller, "jpeg")) << "still a JPEG";
    // 4000 by 3000 is 4:3, so with the width at the longest edge the height must be three quarters
    // of it.
    EXPECT_EQ(read.size(), QSize(kScanLongestEdge, kScanLongestEdge * 3 / 4));

    // A camera picture saved as PNG: sensor noise, which no PNG compresses away.
    QImage noisy(QSize(3000, 4200), QImage::Format_RGB32);
    // A fixed start value gives the same noise on each run, and so the same file size.
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // quint32 arithmetic wraps around at 32 bits by definition, so the overflow here is
            // intended.
            seed = seed * 1664525u + 1013904223u;
            // Keeps the top five bits, a value from 0 to 31. The brightest channel is then 220 +
            // 31 = 251, still within the 255 a channel can hold.
            const int grain = int(seed >> 27);
            line[x] = qRgb(220 + grain, 215 + grain, 205 + grain);
        }
    }
    QByteArray scan;
    {
        // In a block of its own, so the buffer is closed before its bytes are read.
        QBuffer buffer(&scan);
        buffer.open(QIODevice::WriteOnly);
        noisy.save(&buffer, "png");
    }
    const QByteArray scaledScan = optimiseImageForExtraction(scan, u"image/png"_s);
    ASSERT_FALSE(scaledScan.isEmpty());
    ASSERT_TRUE(read.loadFromData(scaledScan, "png")) << "a PNG stays a PNG";
    // This picture is upright, 3000 by 4200, so here the height is the edge that is limited.
    EXPECT_EQ(read.height(), kScanLongestEdge);

    struct Kept {
        const char* what;
        QByteArray bytes;
        QString mime;
    };
    // The last row is large enough to shrink, but its bytes do not fit the stated type, so it is
    // left as it is.
    const Kept kept[] = {
        {"a small JPEG already at a low quality", encoded(QSize(300, 200), "jpeg", 40), u"image/jpeg"_s},
        {"bytes that are no picture", QByteArray("\x89PNG broken"), u"image/png"_s},
        {"a PDF", QByteArray("%PDF-1.4"), u"application/pdf"_s},
        {"a JPEG named as PNG", encoded(QSize(3000, 3000), "jpeg", 100), u"image/png"_s},
    };
    // An empty result tells the caller to go on with the original bytes.
    for (const Kept& c : kept)
        EXPECT_TRUE(optimiseImageForExtraction(c.bytes, c.mime).isEmpty()) << c.what;
}

// With the installation's key for the hosted model, the account's extractor is the model's: the
// chosen PDF goes to the model's fake and the draft it answered reaches the review, the parties
// checked against the account's own company.
TEST_F(InvoiceImportTest, WithTheModelsKeyTheHostedModelReadsTheChosenDocument)
{
    // Created before the reader, because an account takes the hosted model from the settings in
    // force when it is made.
    HostedModel hosted;
    hosted.model.queueFixture(u"invoice-incoming.json"_s);
    // A second account in the owner's company. The two from the fixture have the fake extractor
    // set, so they would not reach the hosted model.
    testing::FinanceTestMember reader{seed, companyId, u"owner"_s, testing::systemClock(), {}, extractionModule()};
    // The reader's own line categories; another user's are not offered.
    runTask(reader.client->from(u"user_invoice_categories"_s)
                .insert(Json::array({Json{{"name", "Zollabfertigung"}}, Json{{"name", "Abladehilfe"}}}))
                .execute());
    // Belongs to another user and must not turn up in the prompt.
    runTask(stranger.client->from(u"user_invoice_categories"_s).insert(Json::array({Json{{"name", "Fremdkategorie"}}})).execute());
    // Remembered here and asserted after restore(), so that the installation settings are put back
    // before the test can stop.
    const bool offered = reader.account->read(invoiceDocumentExtractorProvider) != nullptr;
    // The placeholder bytes have no text layer. This PDF has one, so its text can be looked for in
    // the prompt.
    screen.files.insert(u"/scans/invoice.pdf"_s, testing::writeTextPdf({{u"Rechnung RE-2024-0815"_s}}));
    run(reader, PaymentType::credit);
    hosted.restore();

    ASSERT_TRUE(offered);
    ASSERT_EQ(hosted.model.requests().size(), 1);
    const std::string prompt = hosted.model.requests().first().json()["contents"][0]["parts"][0]["text"].get<std::string>();
    EXPECT_TRUE(prompt.find("Rechnung RE-2024-0815") != std::string::npos) << "the PDF's own text goes with it";
    // If the second name were missing, find would return npos, the largest value, and the
    // comparison would still hold. The next line rules that out.
    EXPECT_LT(prompt.find("\"Abladehilfe\""), prompt.find("\"Zollabfertigung\"")) << "the user's categories, by name";
    EXPECT_NE(prompt.find("\"Zollabfertigung\""), std::string::npos);
    EXPECT_EQ(prompt.find("Fremdkategorie"), std::string::npos);
    ASSERT_EQ(screen.reviews.size(), 1);
    const Invoice& draft = screen.reviews.first().draft;
    EXPECT_EQ(draft.invoiceNumber, u"RE-2024-0815"_s);
    EXPECT_EQ(draft.items.size(), 3);
    EXPECT_TRUE(draft.clientName.isEmpty()) << "the buyer is not the account's company: the client is left to the user";
    ASSERT_FALSE(screen.messages.isEmpty());
    // The buyer on the fixture's invoice does not belong to this account, which has no matching
    // company profile, so the warning about the parties must be part of the message.
    EXPECT_TRUE(screen.messages.first().first.contains(
        u"The invoice parties could not be verified. Review the original document."_s))
        << screen.messages.first().first.toStdString();
}

// Every row of the warning table, in both languages: the whole warnings, the four prefixes with
// the rest kept, the two work-order notes with their label, and what falls through.
TEST(InvoiceImportWarnings, EachWarningReadsInTheUsersWords)
{
    struct Case {
        QString warning;
        QString english;
        QString bulgarian;
    };
    const QString other = u"OCR found information that should be reviewed. Check the extracted data."_s;
    const QString otherBg = u"OCR откри информация, която трябва да бъде прегледана. Проверете извлечените данни."_s;
    // Some texts are reworded in English too, most are kept as they are. The first row has blanks
    // around it that are ignored. The last three show how strict the match is: a note without its
    // closing quote, a known warning with words added and an empty text all give the general
    // request.
    const QList<Case> cases{
        {u"  The invoice parties could not be verified. Review the original document. "_s,
            u"The invoice parties could not be verified. Select the customer or supplier from the original document."_s,
            u"Страните по фактурата не могат да бъдат потвърдени. Изберете клиента или доставчика от оригиналния документ."_s},
        {u"The invoice parties do not match the selected invoice direction."_s,
            u"The document parties do not match the selected invoice type. Review the original before saving."_s,
            u"Страните по документа не съответстват на избрания вид фактура. Проверете оригинала преди запазване."_s},
        {u"The invoice issue date could not be read."_s, u"The issue date could not be read. Choose it from the original document."_s,
            u"Датата на издаване не може да бъде разчетена. Изберете я от оригиналния документ."_s},
        {u"The invoice due date could not be read."_s, u"The due date could not be read. Choose it from the original document."_s,
            u"Датата на падежа не може да бъде разчетена. Изберете я от оригиналния документ."_s},
        {u"No client/customer name was extracted."_s, u"No client/customer name was extracted."_s,
            u"Не е извлечено име на клиент/получател."_s},
        {u"No invoice line items were extracted."_s, u"No invoice line items were extracted."_s,
            u"Не са извлечени позиции от фактурата."_s},
        {u"Due date is before the issue date."_s, u"Due date is before the issue date."_s,
            u"Датата на падежа е преди датата на издаване."_s},
        {u"BGN invoices are no longer accepted by OCR import."_s, u"BGN invoices are no longer accepted by OCR import."_s,
            u"Фактури в BGN вече не се приемат при OCR импорт."_s},
        {u"Currency is not a standard 3-letter ISO code."_s, u"Currency is not a standard 3-letter ISO code."_s,
            u"Валутата не е стандартен 3-буквен ISO код."_s},
        {u"Extracted IBAN format looks unusual."_s, u"Extracted IBAN format looks unusual."_s,
            u"Форматът на извлечения IBAN изглежда необичаен."_s},
        {u"Invoice subtotal is zero or negative."_s, u"Invoice subtotal is zero or negative."_s,
            u"Междинната сума на фактурата е нула или отрицателна."_s},
        {u"One invoice line has no description."_s, u"One invoice line has no description."_s,
            u"В една от позициите на фактурата липсва описание."_s},
        {u"OCR could not safely assign this no-price context to one paid line; review it manually: Truck CA1234AB"_s,
            u"OCR could not safely assign this no-price context to one paid line; review it manually: Truck CA1234AB"_s,
            u"OCR не успя безопасно да отнесе този текст без цена към платена позиция; прегледайте го ръчно: Truck CA1234AB"_s},
        {u"OCR found conflicting truck attribution in one charge; review the vehicle manually: Line 2"_s,
            u"OCR found conflicting truck attribution in one charge; review the vehicle manually: Line 2"_s,
            u"OCR откри различни камиони в една такса; прегледайте превозното средство ръчно: Line 2"_s},
        {u"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line item: Maut"_s,
            u"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line item: Maut"_s,
            u"OCR нормализира локализирано количество или цена спрямо отпечатаната междинна сума; прегледайте позицията: Maut"_s},
        {u"OCR found no-price source text without a safe paid line; review it manually: CMR 55"_s,
            u"OCR found no-price source text without a safe paid line; review it manually: CMR 55"_s,
            u"OCR откри текст без цена без безопасна платена позиция; прегледайте го ръчно: CMR 55"_s},
        {u"Possible work-order reference found in \"TR-15\"."_s, u"Possible work-order reference found in \"TR-15\"."_s,
            u"Открита е възможна препратка към заявка в „TR-15“."_s},
        {u"Work-order reference in \"PO 77\" is ambiguous or unmatched and was not auto-linked."_s,
            u"Work-order reference in \"PO 77\" is ambiguous or unmatched and was not auto-linked."_s,
            u"Препратката към заявка в „PO 77“ е нееднозначна или несъответстваща и не е свързана автоматично."_s},
        {u"Possible work-order reference found in \"TR-15"_s, other, otherBg},
        {u"Due date is before the issue date. Check it."_s, other, otherBg},
        {QString(), other, otherBg},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizeOcrWarning(Language::english, c.warning), c.english) << c.warning.toStdString();
        EXPECT_EQ(localizeOcrWarning(Language::bulgarian, c.warning), c.bulgarian) << c.warning.toStdString();
    }
}

// The pending list: a job moves to the end when tracked again, in the place of the job it
// replaces or beside it when that one is gone; dismissing keeps the rest; a job of a scope that
// ended is neither kept nor dismissed.
TEST_F(InvoiceImportTest, TheTrackerKeepsEachJobOnceAndOnlyForItsScope)
{
    // Taken while the owner is signed in to the company. Every job below carries it, so the
    // tracker can tell later that their scope has ended.
    const CompanySessionScope scope = CompanySessionScope::capture(owner.account->read(backendClientProvider),
        owner.account->read(encryptionServiceProvider));
    // Makes a job the tracker has not seen yet; track() returns the kept job with its id, and the
    // calls below go by that id.
    const auto job = [&](const QString& name) {
        InvoiceImportJob made;
        made.fileName = name;
        made.scope = scope;
        return made;
    };
    const auto names = [&] {
        QStringList shown;
        for (const InvoiceImportJob& held : pendingOf(owner))
            shown.append(held.fileName);
        return shown;
    };
    ImportJobTracker& tracker = owner.account->read(importJobTrackerProvider);
    const InvoiceImportJob a = tracker.track(job(u"a.pdf"_s));
    const InvoiceImportJob b = tracker.track(job(u"b.pdf"_s));
    // a already has an id, so it is the same job again and not a second one.
    tracker.track(a);
    EXPECT_EQ(names(), (QStringList{u"b.pdf"_s, u"a.pdf"_s})) << "tracked again: moved to the end, once";
    InvoiceImportJob checked = b;
    checked.fileName = u"b-checked.pdf"_s;
    // checked is a copy of b and replaces it by id. The returned job has an id of its own, as the
    // two dismissals below show: dismissing b removes nothing, dismissing c does.
    const InvoiceImportJob c = tracker.track(checked, b.id);
    EXPECT_EQ(names(), (QStringList{u"a.pdf"_s, u"b-checked.pdf"_s}));
    // An id that was never handed out, as when the job to replace was dismissed in the meantime;
    // the new job must not get lost.
    tracker.track(job(u"d.pdf"_s), quint64(9999));
    EXPECT_EQ(names(), (QStringList{u"a.pdf"_s, u"b-checked.pdf"_s, u"d.pdf"_s})) << "replacing a job not held appends";
    tracker.dismiss(b);
    EXPECT_EQ(names().size(), 3) << "the replaced job is gone already";
    tracker.dismiss(c);
    EXPECT_EQ(names(), (QStringList{u"a.pdf"_s, u"d.pdf"_s}));

    // After the company key went, a late job of the earlier scope is not kept.
    owner.encryption.service.clear();
    // The tracker is asked for again, since the account may have made a new one after its company
    // went.
    const InvoiceImportJob late = owner.account->read(importJobTrackerProvider).track(job(u"late.pdf"_s));
    // Id 0 marks a job that was not kept.
    EXPECT_EQ(late.id, 0u);
    for (const InvoiceImportJob& held : owner.account->read(importJobTrackerProvider).pending(owner.userId, companyId))
        EXPECT_NE(held.fileName, u"late.pdf"_s);
}

// The documents' service carries the placeholder company until a profile has loaded (and when
// its load fails), and the invoicing preferences with their defaults.
TEST_F(InvoiceImportTest, TheDocumentServiceCarriesYourCompanyUntilTheProfileHasLoaded)
{
    using Fetch = std::function<QCoro::Task<std::optional<CompanyProfile>>()>;
    testing::FinanceTestMember failing{seed, companyId, u"owner"_s, testing::systemClock()};
    // The profile fetch fails when awaited. It is replaced before the service is read for the
    // first time, so the service never sees a real profile.
    failing.account->set(financeCompanyProfileProvider, Fetch([]() -> QCoro::Task<std::optional<CompanyProfile>> {
        throw StateError(u"profile unavailable"_s);
        co_return std::nullopt;
    }));
    const std::shared_ptr<InvoiceDocumentService> placeholder = failing.account->read(invoiceDocumentServiceProvider);
    ASSERT_TRUE(placeholder);
    // The condition is never true, so this waits out its limit and gives the failed fetch time to
    // arrive. Without it the placeholder might be checked before the failure was handled.
    testing::waitUntil([] { return false; }, 50);
    EXPECT_EQ(placeholder->companyProfile().companyName, u"Your Company"_s);
    EXPECT_EQ(placeholder->companyProfile().id, u"default"_s);
    EXPECT_EQ(placeholder->companyProfile().vatNumber, u"N/A"_s);
    EXPECT_EQ(placeholder->companyProfile().countryCode, u"XX"_s);
    // The placeholder counts as valid, so documents can be made before the company is known.
    EXPECT_TRUE(placeholder->companyProfile().isValid);
    EXPECT_EQ(placeholder->paymentMethod(), u"none"_s);
    EXPECT_TRUE(placeholder->showAmountInWords());
    EXPECT_TRUE(placeholder->showPaymentTerms());

    testing::FixedInvoicePreferences cash;
    // Both differ from the defaults checked above, so a service that ignored the preferences would
    // fail.
    cash.method = u"cash"_s;
    cash.paymentTerms = false;
    testing::FinanceTestMember loading{seed, companyId, u"owner"_s, testing::systemClock(), {}, {testing::fixedInvoicePreferences(cash)}};
    loading.account->set(financeCompanyProfileProvider, Fetch([]() -> QCoro::Task<std::optional<CompanyProfile>> {
        CompanyProfile own;
        own.companyName = u"Import One Transport"_s;
        co_return own;
    }));
    const std::shared_ptr<InvoiceDocumentService> loaded = loading.account->read(invoiceDocumentServiceProvider);
    // The same service object is asked again and again: it takes over the loaded profile in place,
    // so callers that already hold it need not fetch it anew.
    EXPECT_TRUE(testing::waitUntil([&] { return loaded->companyProfile().companyName == u"Import One Transport"_s; }));
    EXPECT_EQ(loaded->paymentMethod(), u"cash"_s);
    EXPECT_FALSE(loaded->showPaymentTerms());

    const QByteArray pdf = runTask(loaded->convertImageToPdf(pictureBytes("png"), Language::english));
    EXPECT_TRUE(pdf.startsWith("%PDF")) << "a picture becomes a one-page PDF on the background runner";
    // The conversion's error crosses back from the background runner to whoever awaits the task.
    EXPECT_THROW(runTask(loaded->convertImageToPdf(QByteArray("not a picture"), Language::bulgarian)), ArgumentError);
}

// A job read while the profile's first load is still running is the account's own: the profile
// naming the company it already had keeps it.
TEST_F(InvoiceImportTest, AJobTrackedBeforeTheProfileLoadedStays)
{
    // Unlike the members of the fixture, this one is not waited for, so its profile is still on
    // the way.
    testing::FinanceTestMember early{seed, companyId, u"owner"_s, testing::systemClock()};
    // If the profile had loaded already, the rest would pass without testing anything, so the test
    // stops here.
    ASSERT_FALSE(early.account->read(profileCompanyIdProvider).has_value()) << "the profile is still loading";
    InvoiceImportJob job;
    job.fileName = u"early.pdf"_s;
    job.scope = CompanySessionScope::capture(early.account->read(backendClientProvider),
        early.account->read(encryptionServiceProvider));
    const InvoiceImportJob tracked = early.account->read(importJobTrackerProvider).track(job);
    ASSERT_NE(tracked.id, 0u);
    ASSERT_TRUE(testing::waitUntil([&] { return early.account->read(profileCompanyIdProvider).has_value(); }));
    const QList<InvoiceImportJob> held = early.account->read(importJobTrackerProvider).pending(early.userId, companyId);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().fileName, u"early.pdf"_s);
    // The same id shows that the job itself was kept, not dropped and tracked again.
    EXPECT_EQ(held.first().id, tracked.id);
}

// Every work order of the company, past any page of the server, and none of another company.
TEST_F(InvoiceImportTest, WorkOrderReferencesAreReadWholeInPages)
{
    // 2345 rows need three pages of a thousand, the last one partly filled. Even numbers get a
    // supplier order number, odd ones have none.
    seed.exec(u"insert into public.trips (company_id, trip_number, supplier_order_number) "
              "select $1::uuid, 'TR-' || g, case when g % 2 = 0 then 'PO-' || g end from generate_series(1, 2345) g"_s,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.trips (company_id, trip_number) values ($1::uuid, 'TR-OTHER')"_s,
        nlohmann::json::array({otherCompanyId.toStdString()}));
    const QList<TripReference> references = runTask(owner.account->read(tripsRepositoryProvider).loadTripReferences());
    ASSERT_EQ(references.size(), 2345);
    // Together with the size of the list this shows that the pages neither overlap nor leave a
    // gap.
    QSet<QString> ids;
    QMap<QString, std::optional<QString>> byNumber;
    for (const TripReference& reference : references) {
        ids.insert(reference.id);
        byNumber.insert(reference.tripNumber, reference.supplierOrderNumber);
    }
    EXPECT_EQ(ids.size(), 2345) << "no row twice across the pages";
    EXPECT_EQ(byNumber.value(u"TR-2344"_s), u"PO-2344"_s);
    // The default tells two cases apart: a row with no supplier order number gives an empty value,
    // while a missing row would give the text missing.
    EXPECT_EQ(byNumber.value(u"TR-2345"_s, u"missing"_s), std::nullopt);
    EXPECT_FALSE(byNumber.contains(u"TR-OTHER"_s));
}

// The account's matcher reads the company's work orders itself when none are given: a line that
// names TR-2024/015 is linked, with its note; a given list is used as it is.
TEST_F(InvoiceImportTest, AnExtractedInvoiceIsMatchedToTheCompanysWorkOrders)
{
    const QString tripId = seed.value(u"insert into public.trips (company_id, trip_number) values ($1::uuid, 'TR-2024/015') "
                                      "returning id::text"_s,
                                   nlohmann::json::array({companyId.toStdString()}))
                               .value_or(QString());
    // Exists for the other company only. The second line below names it and must stay without a
    // link.
    seed.exec(u"insert into public.trips (company_id, trip_number) values ($1::uuid, 'TR-2024/016')"_s,
        nlohmann::json::array({otherCompanyId.toStdString()}));
    const auto lineOf = [](const QString& description) {
        InvoiceLineItem item;
        item.description = description;
        item.quantity = 1;
        item.unitPrice = 100;
        return item;
    };
    Invoice read;
    read.invoiceNumber = u"S-15"_s;
    read.items = {lineOf(u"Transport TR-2024/015"_s), lineOf(u"Transport TR-2024/016"_s)};

    const WorkOrderReferenceMatcher& matcher = owner.account->read(workOrderReferenceMatcherProvider);
    // No list is passed, so the matcher loads the company's work orders itself.
    const InvoiceTripMatch matched = runTask(matchExtractedInvoiceToTrips(matcher, read));
    EXPECT_EQ(matched.invoice.items.at(0).tripId, tripId);
    EXPECT_FALSE(matched.invoice.items.at(1).tripId) << "another company's work order";
    // The invoice collects the trips of its lines, here the single one that was linked.
    EXPECT_EQ(matched.invoice.tripIds, QList<QString>{tripId});
    EXPECT_EQ(matched.invoice.invoiceNumber, u"S-15"_s);
    EXPECT_TRUE(matched.notes.contains(u"Possible work-order reference found in \"Transport TR-2024/015\"."_s))
        << matched.notes.join(u'|').toStdString();

    // Matching a linked invoice again has nothing to change. Comparing values alone would not show
    // a needless rewrite of the items, hence the check that both lists still share their data.
    const InvoiceTripMatch unchanged = runTask(matchExtractedInvoiceToTrips(matcher, matched.invoice));
    EXPECT_EQ(unchanged.invoice, matched.invoice);
    EXPECT_TRUE(unchanged.invoice.items.isSharedWith(matched.invoice.items)) << "the invoice given, not a copy";

    // An empty list is still a given one: it means that there are no work orders to match, not
    // that they should be loaded.
    const InvoiceTripMatch none = runTask(matchExtractedInvoiceToTrips(matcher, read, QList<TripReference>{}));
    EXPECT_EQ(none.invoice, read) << "the given list is used, not the company's";
    EXPECT_TRUE(none.notes.isEmpty());
}

// What a batch makes of each read draft: saved at once only when the checks found nothing, no
// invoice has its number, both dates were read and a supplier is named; any other is pending
// with its notes in order (checks, the reading's warnings, the work-order notes), translated.
TEST_F(InvoiceImportTest, ABatchSavesOnlyCleanDraftsAndKeepsTheOthersWithTheirNotesInOrder)
{
    WorkOrderReferenceMatcher matcher;
    // Leaves the draft unchanged and adds one note to each document, so the order of notes can be
    // checked without any links.
    matcher.match = [](const Invoice& read, const QList<TripReference>&) {
        return InvoiceTripMatch{read, {u"Possible work-order reference found in \"TR-15\"."_s}};
    };
    owner.account->set(workOrderReferenceMatcherProvider, matcher);
    struct Case {
        QString file;
        InvoiceExtractionResult answer;
        bool saved;
    };
    // A warning from the reading does not stop a draft from being saved; it is shown on the saved
    // row.
    InvoiceExtractionResult warned = extracted(u"CLEAN-1"_s);
    warned.diagnostics.warnings = {u"Due date is before the issue date."_s};
    // A supplier made of blanks counts as none.
    InvoiceExtractionResult blankSupplier = extracted(u"BLANK-1"_s, u"  "_s);
    InvoiceExtractionResult undated = extracted(u"UNDATED-1"_s);
    // The sample still has a due date. What holds the draft back is that the reading reported the
    // field as unreadable.
    undated.diagnostics.unreadableFields = {u"dueDate"_s};
    // A blank number fails the checks. This is the row where all three kinds of notes meet, so it
    // can show their order.
    InvoiceExtractionResult unchecked = extracted(u" "_s);
    unchecked.diagnostics.warnings = {u"Due date is before the issue date."_s};
    const QList<Case> cases{{u"clean.pdf"_s, warned, true}, {u"blank.pdf"_s, blankSupplier, false},
        {u"undated.pdf"_s, undated, false}, {u"unchecked.pdf"_s, unchecked, false}};
    QStringList paths;
    for (const Case& c : cases) {
        // Queued in the order of the paths, so each file gets the answer of its own case.
        extractor->queue(c.answer);
        paths.append(u"/scans/"_s + c.file);
        screen.files.insert(paths.last(), QByteArray("%PDF-1.4 ") + c.file.toUtf8());
    }
    const auto surface = screen.surface(*owner.account);
    // The paths are captured by value, and the lambda stays in pickMany for as long as the surface
    // lives, so they are still there when the task runs.
    surface->pickMany = [paths](QStringList) -> QCoro::Task<QStringList> { co_return paths; };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*owner.account, surface));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows->at(i).state == ImportOverviewRow::State::saved, cases[i].saved) << cases[i].file.toStdString();
        EXPECT_EQ(rows->at(i).job.fileName, cases[i].file);
    }
    const QString translatedWarning = u"Due date is before the issue date."_s;
    const QString matchNote = u"Possible work-order reference found in \"TR-15\"."_s;
    EXPECT_EQ(rows->at(0).notes, (QStringList{translatedWarning, matchNote})) << "a saved row keeps the reading's notes";
    ASSERT_FALSE(rows->at(3).notes.isEmpty());
    // The last two are the reading's warning and the matcher's note. The number of checks before
    // them is left open, so a new check does not break the test.
    EXPECT_EQ(rows->at(3).notes.mid(rows->at(3).notes.size() - 2), (QStringList{translatedWarning, matchNote}));
    EXPECT_EQ(rows->at(3).notes.first(), validateInvoiceDraft(rows->at(3).job.draft, Language::english).first())
        << "the checks come first";
    EXPECT_EQ(rows->at(2).job.unreadableFields, QStringList{u"dueDate"_s});
    EXPECT_EQ(pendingOf(owner).size(), 3);

    QStringList counters;
    for (const InvoiceImportProgress& step : screen.progress)
        counters.append(step.message);
    EXPECT_EQ(counters.first(), u"Reading files"_s);
    EXPECT_TRUE(counters.contains(u"Preparing document 4/4"_s));
    // The counter is the place of the document in the batch, not a count of saved ones. Only the
    // first document is saved, so 2/4 must never appear.
    EXPECT_TRUE(counters.contains(u"Saving invoice 1/4"_s));
    EXPECT_FALSE(counters.contains(u"Saving invoice 2/4"_s));
    EXPECT_EQ(screen.progress.first().detail, u"Processing 4 document(s)..."_s);
    // The progress closes once, before the stored invoice goes on to the full-service follow-up.
    EXPECT_EQ(screen.progressClosed, 1);
    // One invoice was stored, and the progress had already closed once when the follow-up began.
    EXPECT_EQ(screen.followUps, (QList<std::pair<qsizetype, int>>{{1, 1}}));
}

// A company switch while the third of five documents is read ends the batch after that read:
// what was saved stays saved, nothing more is read and no overview opens.
TEST_F(InvoiceImportTest, ACompanySwitchAtTheThirdOfFiveDocumentsEndsTheBatch)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Bulk invoice import ended: the signed-in account changed"));
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        // Five different numbers, so that no document is held back as a duplicate of an earlier
        // one.
        extractor->queue(extracted(u"SW-"_s + QString::number(i)));
        paths.append(u"/scans/sw-"_s + QString::number(i) + u".pdf"_s);
        screen.files.insert(paths.last(), QByteArray("%PDF-1.4 switch ") + QByteArray::number(i));
    }
    extractor->setInFlight([this](const InvoiceExtractionRequest&) -> QCoro::Task<void> {
        // The current request is already in the list when the hook runs, so the size is 3 during
        // the third reading.
        if (extractor->requests().size() == 3)
            owner.encryption.service.clear();
        co_return;
    });
    const auto surface = screen.surface(*owner.account);
    surface->pickMany = [paths](QStringList) -> QCoro::Task<QStringList> { co_return paths; };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*owner.account, surface));
    EXPECT_FALSE(rows && !rows->isEmpty()) << "no overview";
    EXPECT_EQ(extractor->requests().size(), 3);
    // The batch ends with one message for the whole run and not with one for each remaining
    // document.
    EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{u"The signed-in account changed. Reopen invoice import."_s, 4}}));
    EXPECT_EQ(screen.progressClosed, 1);
    // SW-1 and SW-2 were stored before the switch. SW-3 was read but belongs to a company that is
    // no longer current, so it is dropped.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number like 'SW-%'"_s),
        u"2"_s);
}

// Against the hosted model's fake: a clean PDF that quotes a work order, a photo of an invoice
// whose number that supplier already has, and a document that is no invoice give one received
// invoice stored with its PDF and linked, one pending row and one failed row. The pending row
// opens after the duplicate question with the photo's PDF and its unreadable date; skipping it
// leaves nothing pending.
TEST_F(InvoiceImportTest, AHostedBatchSavesACleanPdfKeepsADuplicatePhotoAndFailsAnUnreadableFile)
{
    const QString tripId = seed.value(u"insert into public.trips (company_id, trip_number) values ($1::uuid, 'TR-2024/015') "
                                      "returning id::text"_s,
                                   nlohmann::json::array({companyId.toStdString()}))
                               .value_or(QString());
    // Built from the fixture, so the parties, dates and number stay those of a real answer, while
    // the lines and amounts are replaced.
    nlohmann::json clean = nlohmann::json::parse(testing::GeminiFake::fixture(u"invoice-incoming.json"_s).toStdString());
    clean["items"] = nlohmann::json::array({
        {{"position", 1}, {"description", "Transport TR2024015 Hagen - Sofia"}, {"quantity", 1}, {"unitPrice", 1200},
            {"priceEvidence", "priced"}, {"isIndependentZeroCharge", false}, {"vehicle", nullptr}, {"itemType", "transport"}},
        {{"position", 2}, {"description", "Maut Deutschland"}, {"quantity", 1}, {"unitPrice", 85.5},
            {"priceEvidence", "priced"}, {"isIndependentZeroCharge", false}, {"vehicle", nullptr}, {"itemType", "ROAD TAXES"}}});
    // The amounts must agree with the lines, 1200 + 85.5 = 1285.5 without VAT; a difference could
    // hold back the document that is meant to be saved.
    clean["priceBeforeVat"] = 1285.5;
    clean["vatAmount"] = 0;
    clean["totalPaymentAmount"] = 1285.5;
    // A copy with the same number and supplier makes the photo a duplicate of the PDF. The 31st of
    // February does not exist, so its issue date is also unreadable.
    nlohmann::json photo = clean;
    photo["issueDate"] = "31.02.2024";

    HostedModel hosted;
    // Answers go out in the order queued: the PDF, the photo, then the letter that is no invoice.
    hosted.model.queue({QString::fromStdString(clean.dump())});
    hosted.model.queue({QString::fromStdString(photo.dump())});
    hosted.model.queueFixture(u"invoice-error.json"_s);
    testing::FinanceTestMember reader{seed, companyId, u"owner"_s, testing::systemClock(), {}, extractionModule()};
    // Makes the account the invoice's own buyer, so the parties can be verified. Without it the
    // first document would get the warning seen in the test with the model's key.
    reader.account->set(financeCompanyProfileProvider, std::function<QCoro::Task<std::optional<CompanyProfile>>()>(
        []() -> QCoro::Task<std::optional<CompanyProfile>> {
            CompanyProfile own;
            own.companyName = u"Quorvane Sample Transport EOOD"_s;
            own.eik = u"204567890"_s;
            own.countryCode = u"BG"_s;
            own.isValid = true;
            co_return own;
        }));
    ASSERT_TRUE(reader.account->read(invoiceDocumentExtractorProvider));
    screen.files.insert(u"/scans/RE-2024-0815.pdf"_s, testing::writeTextPdf({{u"Rechnung RE-2024-0815"_s}}));
    // A real JPEG, since the photo has to be converted to a PDF before it is kept.
    screen.files.insert(u"/scans/photo.jpg"_s, pictureBytes("jpeg"));
    screen.files.insert(u"/scans/letter.pdf"_s, testing::writeTextPdf({{u"Dear customer"_s}}));
    const auto surface = screen.surface(*reader.account);
    surface->pickMany = [](QStringList) -> QCoro::Task<QStringList> {
        co_return QStringList{u"/scans/RE-2024-0815.pdf"_s, u"/scans/photo.jpg"_s, u"/scans/letter.pdf"_s};
    };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*reader.account, surface));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(hosted.model.requests().size(), 3);

    const ImportOverviewRow& saved = rows->at(0);
    ASSERT_EQ(saved.state, ImportOverviewRow::State::saved) << saved.notes.join(u" | "_s).toStdString();
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.saved->status, InvoiceStatus::received);
    EXPECT_EQ(saved.saved->paymentType, PaymentType::credit);
    EXPECT_TRUE(saved.saved->tripIds.contains(tripId));
    EXPECT_TRUE(saved.notes.contains(u"Possible work-order reference found in \"Transport TR2024015 Hagen - Sofia\"."_s));
    // A stored file address shows that the PDF was kept with the invoice and not just its fields.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = 'RE-2024-0815' "
                    "and status = 'received' and file_url is not null"_s),
        u"1"_s);
    // One linked line: the transport names the work order, the toll does not. The trip's id is
    // written into the text because count() passes the company as its one parameter.
    EXPECT_EQ(count(u"select count(*)::text from public.invoice_line_items l join public.invoices i on i.id = l.invoice_id "
                    "where i.company_id = $1 and l.trip_id::text = '"_s + tripId + u"'"_s),
        u"1"_s);

    const ImportOverviewRow& duplicate = rows->at(1);
    ASSERT_EQ(duplicate.state, ImportOverviewRow::State::pending);
    ASSERT_TRUE(duplicate.job.existing);
    // The duplicate is the invoice stored moments earlier in the same batch, so the check has to
    // see what the batch itself has saved.
    EXPECT_EQ(duplicate.job.existing->id, saved.saved->id);
    EXPECT_EQ(duplicate.job.unreadableFields, QStringList{u"issueDate"_s});
    EXPECT_TRUE(duplicate.job.document.startsWith("%PDF")) << "the photo is kept as a PDF";

    const ImportOverviewRow& failed = rows->at(2);
    EXPECT_EQ(failed.state, ImportOverviewRow::State::failed);
    EXPECT_FALSE(failed.error.isEmpty());
    // Only the photo waits for the user. The letter gave no draft, so its row shows an error but
    // leaves no job.
    ASSERT_EQ(pendingOf(reader).size(), 1);

    // The next start shows the pending row instead of the file chooser; Correct details asks
    // about the duplicate, then opens the editor with the document and the date to fill in.
    surface->pickMany = [](QStringList) -> QCoro::Task<QStringList> {
        ADD_FAILURE() << "no chooser while jobs are pending";
        co_return QStringList{};
    };
    const std::optional<QList<ImportOverviewRow>> again = runTask(bulkImportInvoices(*reader.account, surface));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 1);
    // Built from the tracker again, so it holds the single pending row, at index 0.
    ImportOverview overview = importOverviewOf(*reader.account);
    screen.duplicateAnswer = ImportDuplicateChoice::correct;
    runTask(completeOverviewRow(*reader.account, surface, overview, 0));
    EXPECT_EQ(screen.duplicateQuestions, QList<QString>{u"RE-2024-0815"_s});
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_TRUE(screen.reviews.first().document.value_or(QByteArray()).startsWith("%PDF"));
    // The editor is told which date could not be read, so the user can be asked for it instead of
    // being shown a made-up one.
    EXPECT_EQ(screen.reviews.first().unreadableDateFields, QSet<QString>{u"issueDate"_s});
    EXPECT_EQ(overview.rows.first().state, ImportOverviewRow::State::pending) << "closed unsaved: still pending";

    // The same row is completed a second time, now with another answer; a row left pending must
    // stay usable.
    screen.duplicateAnswer = ImportDuplicateChoice::skip;
    runTask(completeOverviewRow(*reader.account, surface, overview, 0));
    EXPECT_EQ(overview.rows.first().state, ImportOverviewRow::State::skipped);
    EXPECT_TRUE(pendingOf(reader).isEmpty());
    hosted.restore();
}

} // namespace
} // namespace quorvane
