// Invoices and credit notes read from a document by the in-process extraction stand-in (and once by
// the hosted model's fake), against the real local backend: the duplicate check per direction and
// company, the three answers to it, jobs kept until saved or skipped, the overview's Complete
// action, and a run ended by a company switch while the document is being read.

#include "core/runtime/AppErrors.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "finance/import/InvoiceImport.h"
#include "finance/import/ScanImageOptimiser.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/FakeHttpServer.h"
#include "testing/TestSupport.h"
#include "testing/TextPdf.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using testing::runTask;

// What a run showed and asked, with the answers the test gives.
struct ScreenRecord {
    QMap<QString, QByteArray> files{{u"/scans/invoice.pdf"_s, QByteArray("%PDF-1.4 scanned invoice")},
        {u"/scans/photo.PNG"_s, QByteArray("\x89PNG photo bytes")}, {u"/scans/empty.pdf"_s, QByteArray()}};
    std::optional<QString> chosen = u"/scans/invoice.pdf"_s;
    QList<QStringList> offeredExtensions;
    QList<InvoiceImportProgress> progress;
    int progressClosed = 0;
    QList<std::optional<InvoiceImportProgress>> overlay;
    QList<std::pair<QString, int>> messages;
    QList<QString> duplicateQuestions;
    std::optional<ImportDuplicateChoice> duplicateAnswer;
    QList<ImportedInvoiceReview> reviews;
    // Saves the reviewed draft as the editor would; none: closed without saving.
    bool editorSaves = false;
    QList<std::pair<CreditNote, QByteArray>> creditNotes;
    QList<QString> fuelPackages;
    bool mounted = true;
    QStringList reads;

    // The run's screen over this record; `pickMany` answers the batch import's file choice.
    struct Surface final : FinanceImportSurface {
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
            if (!record.editorSaves || !review.scopeCurrent())
                co_return std::nullopt;
            Invoice draft = review.draft;
            auto saving = account.read(invoiceRepositoryProvider).createInvoice(draft);
            Invoice saved = co_await std::move(saving);
            co_return saved;
        }
        QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(CreditNote note, QByteArray document) override
        {
            record.creditNotes.append({note, document});
            co_return std::nullopt;
        }
        bool importsFuelPackages() override { return true; }
        QCoro::Task<void> importFuelPackage(QStringList paths) override
        {
            record.fuelPackages.append(paths);
            co_return;
        }
        QCoro::Task<QStringList> chooseFiles(QStringList extensions) override
        {
            if (!pickMany)
                return []() -> QCoro::Task<QStringList> { co_return QStringList(); }();
            return pickMany(std::move(extensions));
        }
        bool cancelled() override { return false; }
        QCoro::Task<void> followStoredInvoices(QList<Invoice>) override { co_return; }
        OcrImageOptimiser imageOptimiser() override { return {}; }

        ScreenRecord& record;
        ProviderContainer& account;
        Language shown;
        std::function<QCoro::Task<QStringList>(QStringList)> pickMany;
    };

    std::shared_ptr<Surface> surface(ProviderContainer& account, Language language = Language::english)
    {
        return std::make_shared<Surface>(*this, account, language);
    }
};

InvoiceExtractionResult extracted(const QString& number, const QString& client = u"Supplier Ltd"_s)
{
    InvoiceExtractionResult result = FakeInvoiceDocumentExtractor::sampleAnswer();
    result.data->invoiceNumber = number;
    result.data->clientName = client;
    result.data->clientEik = u"204000111"_s;
    return result;
}

class InvoiceImportTest : public ::testing::Test {
protected:
    InvoiceImportTest()
    {
        owner.account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
        stranger.account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    }

    QString count(const QString& sql)
    {
        return seed.value(sql, nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    }
    QList<InvoiceImportJob> pendingOf(testing::FinanceTestMember& member)
    {
        return member.account->read(importJobTrackerProvider)
            .pending(std::optional<QString>(member.userId), member.encryption.service.companyId());
    }
    void run(testing::FinanceTestMember& member, PaymentType direction)
    {
        runTask(importInvoiceFromDocument(*member.account, screen.surface(*member.account), direction));
    }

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
    extractor->queue(extracted(u" IMP-100 "_s));
    screen.editorSaves = true;
    run(owner, PaymentType::debit);

    ASSERT_EQ(extractor->requests().size(), 1);
    EXPECT_EQ(extractor->requests().first().mimeType, u"application/pdf"_s);
    EXPECT_EQ(extractor->requests().first().bytes, screen.files.value(u"/scans/invoice.pdf"_s));
    EXPECT_EQ(extractor->requests().first().direction, PaymentType::debit);
    EXPECT_EQ(screen.offeredExtensions.first(), (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));

    ASSERT_EQ(screen.progress.size(), 2);
    EXPECT_EQ(screen.progress[0].title, u"Importing invoice..."_s);
    EXPECT_EQ(screen.progress[0].message, u"Preparing document"_s);
    EXPECT_EQ(screen.progress[0].detail, u"Preparing invoice.pdf for OCR."_s);
    EXPECT_EQ(screen.progress[1].title, u"Importing invoice..."_s);
    EXPECT_EQ(screen.progress[1].message, u"Extracting data"_s);
    EXPECT_EQ(screen.progressClosed, 1);

    ASSERT_EQ(screen.reviews.size(), 1);
    const ImportedInvoiceReview& review = screen.reviews.first();
    EXPECT_EQ(review.draft.status, InvoiceStatus::sent);
    EXPECT_EQ(review.paymentType, PaymentType::debit);
    EXPECT_EQ(review.document, screen.files.value(u"/scans/invoice.pdf"_s));
    EXPECT_TRUE(screen.duplicateQuestions.isEmpty());
    EXPECT_TRUE(screen.messages.isEmpty()) << "a complete draft opens without the missing-fields message";

    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and trim(invoice_number) = 'IMP-100'"_s),
        u"1"_s);
    EXPECT_TRUE(pendingOf(owner).isEmpty());
}

TEST_F(InvoiceImportTest, AnIncompleteDraftNamesWhatIsMissingAndStaysTrackedWhenClosedUnsaved)
{
    InvoiceExtractionResult answer = extracted(QString(), QString());
    answer.data->items.clear();
    answer.diagnostics.warnings = {u"Currency guessed from the document"_s};
    answer.diagnostics.notes = {u"Page 2 was blank"_s};
    extractor->queue(answer);
    run(owner, PaymentType::debit);

    ASSERT_EQ(screen.messages.size(), 1);
    EXPECT_EQ(screen.messages.first().first,
        u"Complete the missing fields. Extracted values and the original document have been kept.\n"
        "Invoice number is required\nClient name is required\nInvoice must contain at least one item\n"
        "Currency guessed from the document"_s);
    EXPECT_EQ(screen.messages.first().second, 8);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_TRUE(screen.reviews.first().hasNotes);
    EXPECT_EQ(screen.reviews.first().notes, QStringList{u"Page 2 was blank"_s});

    const QList<InvoiceImportJob> pending = pendingOf(owner);
    ASSERT_EQ(pending.size(), 1) << "closing the editor unsaved keeps the job for the next overview";
    EXPECT_EQ(pending.first().fileName, u"invoice.pdf"_s);
    EXPECT_EQ(pending.first().warnings.size(), 4);
    EXPECT_TRUE(pendingOf(stranger).isEmpty());

    // Offered again in the overview and completed there.
    ImportOverview overview = importOverviewOf(*owner.account);
    ASSERT_EQ(overview.rows.size(), 1);
    screen.editorSaves = true;
    int changes = 0;
    overview.changed = [&] { ++changes; };
    runTask(completeOverviewRow(*owner.account, screen.surface(*owner.account), overview, 0));
    EXPECT_EQ(overview.rows.first().state, ImportOverviewRow::State::saved);
    ASSERT_TRUE(overview.rows.first().saved && overview.rows.first().saved->id);
    EXPECT_TRUE(overview.busy.isEmpty());
    EXPECT_GE(changes, 2);
    EXPECT_TRUE(pendingOf(owner).isEmpty());
}

TEST_F(InvoiceImportTest, TheDuplicateQuestionsThreeAnswers)
{
    owner.invoice(u"DUP-7"_s);
    struct Case {
        std::optional<ImportDuplicateChoice> answer;
        int reviews;
        bool reviewsTheStoredOne;
        bool tracked;
    };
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
        for (const InvoiceImportJob& job : pendingOf(owner))
            owner.account->read(importJobTrackerProvider).dismiss(job.id);
        extractor->queue(extracted(u" DUP-7"_s));
        run(owner, PaymentType::debit);

        EXPECT_EQ(screen.duplicateQuestions, QList<QString>{u"DUP-7"_s});
        ASSERT_EQ(screen.reviews.size(), c.reviews);
        if (c.reviews) {
            const ImportedInvoiceReview& review = screen.reviews.first();
            EXPECT_EQ(review.draft.id.has_value(), c.reviewsTheStoredOne);
            EXPECT_EQ(review.document.has_value(), !c.reviewsTheStoredOne)
                << "the stored invoice opens without the scanned document";
        }
        EXPECT_EQ(pendingOf(owner).size(), c.tracked ? 1 : 0);
    }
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
        EXPECT_TRUE(screen.messages.isEmpty() || c.number.trimmed().isEmpty())
            << screen.messages.value(0).first.toStdString();
    }

    // An incoming invoice is a duplicate only of the same supplier's stored one.
    screen = ScreenRecord{};
    screen.editorSaves = true;
    extractor->queue(extracted(u"SUP-9"_s));
    run(owner, PaymentType::credit);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_EQ(screen.reviews.first().draft.status, InvoiceStatus::received);
    screen = ScreenRecord{};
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
        EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{c.shown, 4}}));
        EXPECT_EQ(screen.progressClosed, 1);
        EXPECT_TRUE(screen.reviews.isEmpty());
        EXPECT_TRUE(pendingOf(owner).isEmpty());
    }

    // Bulgarian wording of the same run.
    screen = ScreenRecord{};
    runTask(importInvoiceFromDocument(*owner.account, screen.surface(*owner.account, Language::bulgarian),
        PaymentType::debit));
    EXPECT_EQ(screen.messages.value(0).first,
        u"Данните за фактурата не могат да бъдат извлечени. Създайте фактурата ръчно."_s);
}

TEST_F(InvoiceImportTest, FilesAreCheckedBeforeTheyAreRead)
{
    struct Case {
        QString path;
        QString shown;
    };
    screen.files.insert(u"/scans/big.pdf"_s, QByteArray(kOcrDocumentMaxBytes + 1, 'x'));
    screen.files.insert(u"/scans/notes.gif"_s, QByteArray("GIF89a"));
    const QList<Case> cases{
        {u"/scans/empty.pdf"_s, u"Error importing invoice: The selected file is empty."_s},
        {u"/scans/big.pdf"_s, u"Error importing invoice: The selected file is too large for OCR. Please use a file under 20 MB."_s},
        {u"/scans/notes.gif"_s, u"Error importing invoice: Unsupported OCR file type (image/gif). Please use PDF, JPG, or PNG."_s},
        {u"/scans/gone.pdf"_s, u"Error importing invoice: Cannot open /scans/gone.pdf"_s},
    };
    for (const Case& c : cases) {
        const auto files = screen.files;
        screen = ScreenRecord{};
        screen.files = files;
        screen.chosen = c.path;
        run(owner, PaymentType::debit);
        EXPECT_EQ(screen.messages.value(0).first, c.shown);
        EXPECT_EQ(screen.progressClosed, 1);
        EXPECT_EQ(screen.reads.isEmpty(), c.path.endsWith(u".gif"_s)) << "a file of another type is never read";
    }
    EXPECT_TRUE(extractor->requests().isEmpty());
}

// A document that cannot be sent is refused with the reason in the user's language; another
// type is named as the file's name gives it.
TEST(OcrDocumentChecks, RefusalsSayWhyInTheUsersLanguage)
{
    struct Case {
        QByteArray bytes;
        QString name;
        Language language;
        QString refusal;
    };
    const QList<Case> cases{
        {QByteArray(), u"a.pdf"_s, Language::english, u"The selected file is empty."_s},
        {QByteArray(), u"a.pdf"_s, Language::bulgarian, u"Избраният файл е празен."_s},
        {QByteArray(kOcrDocumentMaxBytes + 1, 'x'), u"a.pdf"_s, Language::bulgarian,
            u"Избраният файл е твърде голям за OCR. Използвайте файл под 20 MB."_s},
        {QByteArray("GIF89a"), u"scan.GIF"_s, Language::english,
            u"Unsupported OCR file type (image/gif). Please use PDF, JPG, or PNG."_s},
        {QByteArray("II*"), u"scan.tiff"_s, Language::bulgarian,
            u"Неподдържан тип файл за OCR (image/tiff). Използвайте PDF, JPG или PNG."_s},
        {QByteArray("x"), u"scan"_s, Language::english,
            u"Unsupported OCR file type (application/octet-stream). Please use PDF, JPG, or PNG."_s},
    };
    for (const Case& c : cases) {
        QString refusal;
        try {
            prepareOcrDocument(c.bytes, c.name, {}, c.language);
        } catch (const ArgumentError& error) {
            refusal = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(refusal, c.refusal) << c.name.toStdString();
    }
}

TEST_F(InvoiceImportTest, PreparedDocumentsKeepTheOptimisedImageAndTheOriginalPdf)
{
    int optimised = 0;
    const OcrImageOptimiser optimiser = [&](const QByteArray& bytes, const QString& mime) {
        ++optimised;
        return mime == u"image/png"_s ? QByteArray("small ") + bytes.left(4) : QByteArray();
    };
    const PreparedInvoiceDocument photo = prepareOcrDocument(QByteArray("PNGDATA"), u"Scan.PNG"_s, optimiser);
    EXPECT_EQ(photo.mimeType, u"image/png"_s);
    EXPECT_EQ(photo.original, QByteArray("PNGDATA"));
    EXPECT_EQ(photo.stored, QByteArray("small PNGD"));
    const PreparedInvoiceDocument failedOptimiser = prepareOcrDocument(QByteArray("JPG"), u"a.jpeg"_s, optimiser);
    EXPECT_EQ(failedOptimiser.stored, QByteArray("JPG"));
    const PreparedInvoiceDocument pdf = prepareOcrDocument(QByteArray(kOcrDocumentMaxBytes, 'p'), u"a.pdf"_s, optimiser);
    EXPECT_EQ(pdf.stored.size(), kOcrDocumentMaxBytes) << "exactly 20 MiB is accepted, PDFs are never re-encoded";
    EXPECT_EQ(optimised, 2);
    EXPECT_THROW(prepareOcrDocument(QByteArray("x"), u"pdf"_s), ArgumentError);
}

TEST_F(InvoiceImportTest, AZipOfAnIncomingInvoiceGoesToTheFuelPackageImport)
{
    screen.chosen = u"/scans/Fuel.ZIP"_s;
    run(owner, PaymentType::credit);
    EXPECT_EQ(screen.offeredExtensions.value(0), (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"zip"_s}));
    EXPECT_EQ(screen.fuelPackages, QList<QString>{u"/scans/Fuel.ZIP"_s});
    EXPECT_TRUE(screen.progress.isEmpty());
    EXPECT_TRUE(extractor->requests().isEmpty());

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
        EXPECT_TRUE(extensions.contains(u"zip"_s));
        co_return QStringList{u"/scans/cover.pdf"_s, u"/scans/March.zip"_s};
    };
    const std::optional<QList<ImportOverviewRow>> rows = runTask(bulkImportInvoices(*owner.account, surface));
    EXPECT_EQ(screen.fuelPackages, (QList<QString>{u"/scans/cover.pdf"_s, u"/scans/March.zip"_s}))
        << "the package reader judges the whole choice";
    EXPECT_TRUE(extractor->requests().isEmpty());
    EXPECT_TRUE(!rows || rows->isEmpty());
}

TEST_F(InvoiceImportTest, ACompanySwitchWhileReadingEndsTheRunWithoutAnEditor)
{
    extractor->setInFlight([this](const InvoiceExtractionRequest&) -> QCoro::Task<void> {
        owner.encryption.service.clear();
        co_return;
    });
    run(owner, PaymentType::debit);
    EXPECT_EQ(screen.messages.value(0).first, u"Error importing invoice: SessionScopeChangedError"_s);
    EXPECT_TRUE(screen.reviews.isEmpty());
    EXPECT_EQ(screen.progressClosed, 1);
    EXPECT_TRUE(owner.account->read(importJobTrackerProvider).pending(owner.userId, std::nullopt).isEmpty());
    EXPECT_TRUE(owner.account->read(importJobTrackerProvider).pending(owner.userId, companyId).isEmpty());
}

TEST_F(InvoiceImportTest, AFailedMatchingKeepsTheReadDraftTracked)
{
    owner.account->set(importTripMatcherProvider, ImportTripMatcher([](Invoice) -> QCoro::Task<ImportTripMatch> {
        throw StateError(u"Work orders could not be read"_s);
        co_return ImportTripMatch{};
    }));
    extractor->queue(extracted(u"M-1"_s));
    run(owner, PaymentType::debit);
    EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{u"Work orders could not be read"_s, 4}}));
    EXPECT_TRUE(screen.reviews.isEmpty());
    EXPECT_EQ(screen.progressClosed, 1);
    ASSERT_EQ(pendingOf(owner).size(), 1);
    EXPECT_EQ(pendingOf(owner).first().draft.invoiceNumber, u"M-1"_s);

    // A matcher's links and warnings reach the review.
    screen = ScreenRecord{};
    owner.account->set(importTripMatcherProvider, ImportTripMatcher([](Invoice draft) -> QCoro::Task<ImportTripMatch> {
        draft.tripIds = {u"trip-1"_s};
        draft.status = InvoiceStatus::draft;
        co_return ImportTripMatch{draft, {u"Two work orders match"_s}};
    }));
    extractor->queue(extracted(u"M-2"_s));
    run(owner, PaymentType::debit);
    ASSERT_EQ(screen.reviews.size(), 1);
    EXPECT_EQ(screen.reviews.first().draft.tripIds, QList<QString>{u"trip-1"_s});
    EXPECT_EQ(screen.reviews.first().draft.status, InvoiceStatus::sent);
    EXPECT_TRUE(screen.messages.value(0).first.endsWith(u"\nTwo work orders match"_s));
}

// In a bulk run the matcher's draft is what is stored, its warnings reach the row, and a document
// whose matching failed stays tracked for review with the reason.
TEST_F(InvoiceImportTest, ABulkRunStoresTheMatchedDraftAndKeepsADocumentWhoseMatchingFailed)
{
    owner.account->set(importTripMatcherProvider, ImportTripMatcher([](Invoice draft) -> QCoro::Task<ImportTripMatch> {
        if (draft.invoiceNumber == u"BM-2"_s)
            throw StateError(u"Work orders could not be read"_s);
        draft.clientName = u"Matched Supplier"_s;
        co_return ImportTripMatch{draft, {u"Two work orders match"_s}};
    }));
    extractor->queue(extracted(u"BM-1"_s));
    extractor->queue(extracted(u"BM-2"_s));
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
    EXPECT_EQ(matched.saved->clientName, u"Matched Supplier"_s);
    EXPECT_EQ(matched.saved->paymentType, PaymentType::credit);
    EXPECT_TRUE(matched.job.warnings.contains(u"Two work orders match"_s));
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_s), u"1"_s);

    const ImportOverviewRow& failed = rows->at(1);
    EXPECT_EQ(failed.state, ImportOverviewRow::State::pending);
    EXPECT_EQ(failed.job.draft.invoiceNumber, u"BM-2"_s);
    EXPECT_TRUE(failed.job.warnings.contains(u"Work orders could not be read"_s));
    ASSERT_EQ(pendingOf(owner).size(), 1);
    EXPECT_EQ(pendingOf(owner).first().draft.invoiceNumber, u"BM-2"_s);
}

TEST_F(InvoiceImportTest, TheOverviewRowsSkipAndCloseOnAnotherAccount)
{
    extractor->queue(extracted(u"OV-1"_s));
    run(owner, PaymentType::debit);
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
    owner.encryption.service.clear();
    screen = ScreenRecord{};
    runTask(completeOverviewRow(*owner.account, screen.surface(*owner.account), later, 0));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(screen.reviews.isEmpty());
}

TEST_F(InvoiceImportTest, ACreditNoteIsReadIntoAReceivedNoteForReview)
{
    CreditNote stored;
    stored.creditNoteNumber = u"CN-5"_s;
    stored.issueDate = *Instant::parseIso(u"2025-03-10"_s);
    stored.clientName = u"Acme"_s;
    stored.status = DocumentStatus::received;
    stored.currency = u"EUR"_s;
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(stored));

    struct Case {
        QString number;
        std::optional<QString> purchaseOrder;
        QString noteNumber;
        std::optional<QString> original;
    };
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
        EXPECT_EQ(screen.creditNotes.first().second, screen.files.value(u"/scans/photo.PNG"_s));
        EXPECT_EQ(screen.messages, (QList<std::pair<QString, int>>{{u"Credit note imported. Review it before saving."_s, 5}}));
        ASSERT_EQ(screen.overlay.size(), 4);
        EXPECT_EQ(screen.overlay[0]->title, u"Importing credit note..."_s);
        EXPECT_EQ(screen.overlay[0]->message, u"Reading photo.PNG and preparing it for OCR."_s);
        EXPECT_EQ(screen.overlay[1]->message, u"Reading credit note fields with OCR. This may take a minute."_s);
        EXPECT_EQ(screen.overlay[2]->title, u"Opening credit note..."_s);
        EXPECT_FALSE(screen.overlay[3].has_value());
    }
    EXPECT_EQ(extractor->requests().last().direction, std::nullopt);
}

TEST_F(InvoiceImportTest, ACreditNoteImportTellsWarningsAndFailures)
{
    InvoiceExtractionResult warned = extracted(u"CN-W"_s);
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
    const auto encoded = [](QSize size, const char* format, int quality = -1) {
        QImage image(size, QImage::Format_RGB32);
        // Shaded paper with dark strokes, as a photographed page.
        for (int y = 0; y < image.height(); ++y) {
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
    EXPECT_EQ(read.size(), QSize(kScanLongestEdge, kScanLongestEdge * 3 / 4));

    // A camera picture saved as PNG: sensor noise, which no PNG compresses away.
    QImage noisy(QSize(3000, 4200), QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27);
            line[x] = qRgb(220 + grain, 215 + grain, 205 + grain);
        }
    }
    QByteArray scan;
    {
        QBuffer buffer(&scan);
        buffer.open(QIODevice::WriteOnly);
        noisy.save(&buffer, "png");
    }
    const QByteArray scaledScan = optimiseImageForExtraction(scan, u"image/png"_s);
    ASSERT_FALSE(scaledScan.isEmpty());
    ASSERT_TRUE(read.loadFromData(scaledScan, "png")) << "a PNG stays a PNG";
    EXPECT_EQ(read.height(), kScanLongestEdge);

    struct Kept {
        const char* what;
        QByteArray bytes;
        QString mime;
    };
    const Kept kept[] = {
        {"a small JPEG already at a low quality", encoded(QSize(300, 200), "jpeg", 40), u"image/jpeg"_s},
        {"bytes that are no picture", QByteArray("\x89PNG broken"), u"image/png"_s},
        {"a PDF", QByteArray("%PDF-1.4"), u"application/pdf"_s},
        {"a JPEG named as PNG", encoded(QSize(3000, 3000), "jpeg", 100), u"image/png"_s},
    };
    for (const Kept& c : kept)
        EXPECT_TRUE(optimiseImageForExtraction(c.bytes, c.mime).isEmpty()) << c.what;
}

// With the installation's key for the hosted model, the account's extractor is the model's: the
// chosen PDF goes to the model's fake and the draft it answered reaches the review, the parties
// checked against the account's own company.
TEST_F(InvoiceImportTest, WithTheModelsKeyTheHostedModelReadsTheChosenDocument)
{
    testing::FakeHttpServer modelServer{[] {
        testing::FakeServerOptions options;
        options.tls = testing::fakeServerTls();
        return options;
    }()};
    testing::GeminiFake model{modelServer};
    model.queueFixture(u"invoice-incoming.json"_s);
    QTemporaryDir folder;
    const QString caPath = folder.filePath(u"ca.pem"_s);
    {
        QFile ca(caPath);
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(testing::fakeCaPem());
    }
    const QByteArray standIn = qgetenv("QUORVANE_DOCUMENT_EXTRACTION");
    qunsetenv("QUORVANE_DOCUMENT_EXTRACTION");
    qputenv("QUORVANE_GEMINI_HOST", modelServer.baseUrl().toString().toUtf8());
    qputenv("QUORVANE_GEMINI_KEY", testing::GeminiFake::kKey);
    qputenv("QUORVANE_GEMINI_ROOT_PEM", caPath.toUtf8());
    testing::FinanceTestMember reader{seed, companyId, u"owner"_s, testing::systemClock()};
    const bool offered = reader.account->read(invoiceDocumentExtractorProvider) != nullptr;
    screen.files.insert(u"/scans/invoice.pdf"_s, testing::writeTextPdf({{u"Rechnung RE-2024-0815"_s}}));
    run(reader, PaymentType::credit);
    for (const char* name : {"QUORVANE_GEMINI_HOST", "QUORVANE_GEMINI_KEY", "QUORVANE_GEMINI_ROOT_PEM"})
        qunsetenv(name);
    if (!standIn.isNull())
        qputenv("QUORVANE_DOCUMENT_EXTRACTION", standIn);

    ASSERT_TRUE(offered);
    ASSERT_EQ(model.requests().size(), 1);
    EXPECT_TRUE(model.requests().first().json()["contents"][0]["parts"][0]["text"].get<std::string>().find(
                    "Rechnung RE-2024-0815") != std::string::npos)
        << "the PDF's own text goes with it";
    ASSERT_EQ(screen.reviews.size(), 1);
    const Invoice& draft = screen.reviews.first().draft;
    EXPECT_EQ(draft.invoiceNumber, u"RE-2024-0815"_s);
    EXPECT_EQ(draft.items.size(), 3);
    EXPECT_TRUE(draft.clientName.isEmpty()) << "the buyer is not the account's company: the client is left to the user";
    ASSERT_FALSE(screen.messages.isEmpty());
    EXPECT_TRUE(screen.messages.first().first.contains(
        u"The invoice parties could not be verified. Review the original document."_s))
        << screen.messages.first().first.toStdString();
}

} // namespace
} // namespace quorvane
