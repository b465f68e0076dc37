// The note pages against the real local backend: Save & Generate PDF (a new draft numbered, sent,
// stored with its PDF and opened, the page closing with the stored note; a failed upload leaving
// the numbered note in the editor so that the retry updates it; an existing paid note staying
// paid; no profile storing nothing), Print (each chosen copy its own job, nothing stored), and the
// editors opened as the invoicing screen opens them.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/PageContext.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PreferenceKeys.h"
#include "documents/api/DocumentProviders.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/tests/NoteLineEntry.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "finance/tests/PdfViewerDrawn.h"
#include "finance/ui/notes/NoteEditorScreen.h"
#include "finance/api/InvoiceRepository.h"
#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/ui/FinanceImportEntry.h"
#include "finance/ui/ImportDuplicateDialog.h"
#include "finance/ui/BulkImportOverviewDialog.h"
#include "finance/ui/FinanceReportActions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "finance/ui/ImportedInvoiceEditorDialog.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/preview/LivePreviewPaneModel.h"
#include "testing/FakeHttpServer.h"
#include "testing/Latch.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "settings/api/GmailSending.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/BackgroundTask.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "finance/notes/NotesRepository.h"
#include "finance/pdf/InvoicePdfProviders.h"
#include "finance/pdf/InvoicePdfRenderers.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorPage.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Renders a one-page PDF naming the note, and remembers what it was asked.
class PageRenderer final : public NotePdfRenderer {
public:
    // The request arrives by value, so it lives in the coroutine frame for the whole render. One
    // call appends one entry to each of the three lists before drawing, so the same index in
    // numbers, copies and statuses describes the same render. Printing the original and then the
    // copy leaves copies as {false, true}.
    QCoro::Task<QByteArray> render(NotePdfRequest request) override
    {
        numbers.append(request.invoice.invoiceNumber);
        copies.append(request.invoice.isCopy);
        statuses.append(request.invoice.status);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer has to be open for writing before the writer gets it: QPdfWriter sends its
        // output to this device, and the device in turn fills bytes.
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 200), request.invoice.invoiceNumber);
        // Ending the painter finishes the PDF while writer and buffer are still alive. co_return
        // hands over bytes before the locals are destroyed, so without this call the result would
        // be taken before the end of the document had been written.
        painter.end();
        co_return bytes;
    }
    // Entries stand in call order, and the tests compare whole lists. An unexpected second render
    // therefore fails a test just as a wrong number does.
    QList<QString> numbers;
    QList<InvoiceStatus> statuses;
    QList<bool> copies;
};

// The system print dialog stand-in: records each job and answers "printed".
class RecordingPrinter final : public PrintService {
public:
    // Nothing suspends between the three appends, so a test that sees jobs grow finds the matching
    // format and PDF already recorded at the same index. Answering true reports the job as
    // printed, and no test here covers a dialog the user cancels.
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) override
    {
        jobs.append(jobName);
        formats.append(format);
        documents.append(pdf);
        co_return true;
    }
    QList<QString> jobs;
    QList<PrintPageFormat> formats;
    QList<QByteArray> documents;
};

// Any number gets a default-constructed answer without a call to the backend, so this lookup gives
// no note an original invoice. The save and PDF tests count on the direction question that then
// appears, and answerDirection presses its button.
class NotLinked final : public OriginalInvoiceLookup {
public:
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString) override { co_return InvoiceNumberLookup{}; }
};

// Answers the question of an unlinked note's direction with `button` ("classifyDebitButton",
// "classifyCreditButton").
void answerDirection(QWidget* page, const char* button)
{
    // A page can ask this question more than once, as the retry test shows, and an answered dialog
    // may still be a hidden child of the page. The visibility test makes the wait settle on the
    // question that is open now.
    auto* classify = testing::eventuallyLastChild<QDialog>(page, "classifyUnlinkedNoteDialog",
        [](QDialog* d) { return d->isVisible(); });
    // A fatal assertion in a helper returns from the helper, not from the test that called it. The
    // caller goes on and usually fails at its next wait, so the first reported failure is the one
    // to read. This form of ASSERT also needs the helper to return void.
    ASSERT_NE(classify, nullptr);
    testing::click(testing::child<QPushButton>(classify, button));
}

// Both fixtures use this profile. Its company name is the one that shows in documents and mails:
// the mail test expects "from Notes Transport" in its subject although its own company is signed
// in as "Note Entry Transport". Changing the name here breaks that expectation.
CompanyProfile completeProfile()
{
    CompanyProfile p;
    p.companyName = u"Notes Transport"_s;
    p.vatNumber = u"BG111222333"_s;
    p.eik = u"111222333"_s;
    p.address = u"1 Vitosha Blvd"_s;
    p.city = u"Sofia"_s;
    p.postalCode = u"1000"_s;
    p.countryCode = u"bg"_s;
    return p;
}

// A debit note in EUR for extra waiting hours, due 30 days after `issued`, with one line of
// `hours` × `rate`; not stored yet.
DebitNote waitingHoursDebitNote(const Instant& issued, const QString& client, DocumentStatus status, double hours, double rate)
{
    // The note number, the client's address and the client's tax numbers stay empty. Callers fill
    // in what their test needs, and some rely on a gap, such as the preview test with its
    // company-details notice.
    DebitNote note;
    note.issueDate = issued;
    // 86400 seconds times 30 is 2592000 seconds, which is 30 days after the issue instant.
    note.dueDate = issued.addSecs(86400 * 30);
    note.clientName = client;
    note.reason = u"Extra waiting hours"_s;
    note.status = status;
    note.paymentType = PaymentType::debit;
    note.currency = u"EUR"_s;
    // One line keeps the sums easy to follow: 3 hours at 40 make 120 in the paid-note test, and 2
    // at 35 make 70 for the notes of the second fixture.
    InvoiceLineItem line;
    line.description = u"Waiting"_s;
    line.quantity = hours;
    line.unitPrice = rate;
    note.items = {line};
    return note;
}

// Pages in this fixture get their services from services() instead of a provider container, so a
// test can swap the profile, count calls and read what was rendered or printed. Storage and the
// repositories talk to the backend. Each test signs in to a new company, which is why the row
// counts by company_id can be compared with exact numbers.
class NoteEditorPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults are set through the seed and act on the backend's requests. Clearing them first
        // keeps one left behind by an interrupted run from failing the sign-in below.
        seed.clearFaults();
        // The sign-in fills companyId and userId, which opening the storage needs, and the
        // repositories take the storage pointer after that. The order of these steps is fixed. A
        // failure here skips the test body.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Notes Transport"_s, u"notepdf"_s, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        credits = std::make_unique<CreditNotesRepository>(*client, encryption.fields, storage.get());
        debits = std::make_unique<DebitNotesRepository>(*client, encryption.fields, storage.get());
        window = testing::makeWindow(QSize(1200, 900));
        window->show();
    }
    void TearDown() override
    {
        // Clearing before the surfaces close means that requests made while the pages go away meet
        // no injected failure. The upload fault is set for ten hits, so part of it can remain if a
        // test stops early.
        seed.clearFaults();
        testing::closeOpenSurfaces(window.get());
    }

    // The account as the page's PDF runs see it: the fixture's repositories, renderer and printer,
    // counting the profile loads, the refreshes and the opened files.
    struct Account final : NotePdfAccountServices {
        // Keeps a reference to the fixture, not copies of its values. A change a test makes
        // between two presses, such as resetting profile, is therefore seen by the next run of the
        // same open page.
        explicit Account(NoteEditorPdfTest& test) : test(test) {}
        QCoro::Task<std::optional<CompanyProfile>> loadProfile() override
        {
            // Counted before the answer and also when there is no profile. The missing-profile
            // test waits for this count to know that its run got as far as asking.
            ++test.profileLoads;
            // A copy: the member stays for the next run.
            const std::optional<CompanyProfile> loaded = test.profile;
            co_return loaded;
        }
        QCoro::Task<NotePdfPreferences> preferences() override { co_return NotePdfPreferences{}; }
        // Dereferences the pointer made in SetUp, so an Account may be used only after SetUp has
        // created the repositories. The page then writes through the same repository objects the
        // tests use.
        CreditNotesRepository& credits() override { return *test.credits; }
        DebitNotesRepository& debits() override { return *test.debits; }
        NotePdfRenderer& renderer() override { return test.renderer; }
        PrintService* printService() override { return &test.printer; }
        void refreshViews(NoteKind) override { ++test.refreshes; }
        QCoro::Task<void> openStoredPdf(QString url, QString kind) override
        {
            test.opened.append(kind + u' ' + url);
            co_return;
        }
        // A constant generation describes a session that does not change: code that compares the
        // value before and after a run sees 0 both times.
        quint64 sessionGeneration() override { return 0; }
        NoteEditorPdfTest& test;
    };

    // The dialog around the page: no line dialog, no date, no preview.
    struct Host final : NoteEditorPageHost {
        // An empty answer is what a dismissed line dialog would give, so the lines of a note in
        // these tests are the ones the test put into it.
        QCoro::Task<std::optional<InvoiceLineItem>> editLine(QWidget*, std::optional<InvoiceLineItem>, QString) override
        {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<QDate>> pickDate(QWidget*, QDate, QDate, QDate) override { co_return std::nullopt; }
        QWidget* makeDebitPreview(DebitNoteEditorState&, std::function<void()>, QWidget*) override { return nullptr; }
    };

    // Each call makes a new Host and a new Account, shared with the page that takes them. The
    // clock and the lookup are plain pointers to fixture members, so a page must be gone before
    // the fixture is. The tests delete their pages for that reason, and the window's place among
    // the members covers the rest.
    NoteEditorPageServices services()
    {
        NoteEditorPageServices s;
        s.clock = &clock;
        s.lookup = &lookup;
        s.host = std::make_shared<Host>();
        s.pdf = std::make_shared<Account>(*this);
        return s;
    }

    // The draft has no id and no number, so its first save has to draw one. The client details are
    // filled in, and the one line of 2 at 50 comes to 100 before tax. The print test adds a number
    // of its own before storing the note.
    CreditNote creditDraft()
    {
        CreditNote note;
        note.issueDate = clock.now();
        note.clientName = u"Acme Logistics"_s;
        note.clientAddress = u"5 Port Street, Burgas"_s;
        note.clientVatNumber = u"BG123456789"_s;
        note.clientEik = u"123456789"_s;
        note.reason = u"Returned pallets"_s;
        note.status = DocumentStatus::draft;
        note.paymentType = PaymentType::debit;
        note.currency = u"EUR"_s;
        note.taxRate = 20;
        InvoiceLineItem line;
        line.description = u"Pallet return"_s;
        line.quantity = 2;
        line.unitPrice = 50;
        note.items = {line};
        return note;
    }

    // Being a template keeps the concrete page type, so callers can reach creditState() or
    // debitState() on the result. The window becomes the owner of the page. The wait at the end
    // matters because the page starts out initializing, and a button pressed during that time
    // would not meet the finished form.
    template <typename Page>
    Page* show(Page* page)
    {
        QObject::connect(page, &NoteEditorPage::left, page, [this] { ++left; });
        page->setParent(window.get());
        // Giving a widget a new parent hides it, so the geometry and show() come after setParent.
        // In the other order the page would stay invisible.
        page->setGeometry(0, 0, 1200, 900);
        page->show();
        testing::eventually([&] { return !page->state().isInitializing(); });
        return page;
    }

    // Presses the button and answers the question of an unlinked note's direction ("Debit").
    void pressSaveAndPdf(NoteEditorPage* page, const char* button)
    {
        // The direction question comes up at each press, also when the same note is tried again,
        // so pressing and answering belong together. The button name is a parameter because the
        // page offers the action in two places, and the tests use both.
        testing::click(testing::child<QPushButton>(page, button));
        answerDirection(page, "classifyDebitButton");
    }

    // An absent value turns into an empty string, so a failed query shows up as a plain mismatch,
    // for example "" against "sent true". The queries cast to text because results are read as
    // strings. In SQL, joining text with a null gives null, which also ends up here as an empty
    // string.
    QString sql(const QString& statement, const nlohmann::json& params = nlohmann::json::array())
    {
        return seed.value(statement, params).value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // Starts at the real time, and no test here moves it. The credit and debit drafts take their
    // issue dates from it and the page gets it as its clock, while the backend client runs on the
    // system clock.
    testing::ManualClock clock{testing::systemClock().now()};
    // Members are destroyed in reverse order of declaration, and this fixture depends on it. The
    // window and its pages go first, then the repositories, which hold the storage pointer and a
    // reference to this client, then the storage, the session and at last the client. A new member
    // belongs after whatever it points to.
    std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(
        BackendConfig{QUrl(testing::accountBackend().baseUrl()), QString::fromLatin1(testing::accountBackend().anonKey())},
        buildBackendHttpClient(nullptr, testing::systemClock()), testing::systemClock());
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<CreditNotesRepository> credits;
    std::unique_ptr<DebitNotesRepository> debits;
    NotLinked lookup;
    PageRenderer renderer;
    RecordingPrinter printer;
    // Starts complete, so a test opts out with reset(). The value is read anew at each run through
    // Account::loadProfile.
    std::optional<CompanyProfile> profile = completeProfile();
    std::unique_ptr<QWidget> window;
    QString companyId;
    QString userId;
    // Whole lists or sizes are compared with this, so opening a PDF twice fails a test too.
    QList<QString> opened;
    // Counts the page's left signal, connected in show(). One press that closes the editor must
    // bring it to exactly 1.
    int left = 0;
    int refreshes = 0;
    int profileLoads = 0;
};

TEST_F(NoteEditorPdfTest, NewDraftIsNumberedSentStoredWithItsPdfAndOpened)
{
    // The two optionals answer two questions. The outer one tells whether the page has called back
    // at all, the inner one whether it came back with a note. Testing the outer alone would accept
    // an editor closed without saving.
    std::optional<std::optional<CreditNote>> returned;
    auto* page = show(new CreditNoteEditorPage({.note = creditDraft()}, {},
        [&](std::optional<CreditNote> note) { returned = note; }, services()));
    pressSaveAndPdf(page, "noteAppBarSavePdfButton");
    // A long limit, because one press runs through the direction question, numbering, storing,
    // rendering and uploading against a backend. The callback is the last thing awaited, so the
    // checks below read a finished run.
    ASSERT_TRUE(testing::eventually([&] { return returned.has_value(); }, 20000));
    ASSERT_TRUE(*returned);
    const CreditNote& saved = **returned;
    ASSERT_TRUE(saved.id);
    EXPECT_FALSE(saved.creditNoteNumber.isEmpty()) << "numbered on its first save";
    EXPECT_EQ(saved.status, DocumentStatus::sent) << "a draft is sent once its PDF exists";
    ASSERT_TRUE(saved.fileUrl);
    // Compares the prefix down to "CN_": the bucket, the folder of this company and the folder for
    // credit notes. The rest of the file name is left open so that it may vary.
    EXPECT_TRUE(saved.fileUrl->startsWith(u"storage://invoice_files/"_s + companyId + u"/credit_notes/CN_"_s));
    // The single render already carries the drawn number. A PDF made before numbering would have
    // recorded an empty string here, and a second render a second entry.
    EXPECT_EQ(renderer.numbers, (QList<QString>{saved.creditNoteNumber}));
    EXPECT_EQ(opened, (QList<QString>{u"credit-note "_s + *saved.fileUrl}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(left, 1) << "the editor closes with the saved note";
    // Read from the table, since the note handed back could be right in memory alone. The two
    // parts join to "sent true": the status, a space, and whether a file address is set.
    EXPECT_EQ(sql(u"select status || ' ' || (file_url is not null)::text from public.credit_notes where id = $1"_s,
                  nlohmann::json::array({saved.id->toStdString()})),
        u"sent true"_s);
    // Lines are rows of their own table, so the note's row being right does not show that its line
    // was stored.
    EXPECT_EQ(sql(u"select count(*)::text from public.credit_note_line_items where credit_note_id = $1"_s,
                  nlohmann::json::array({saved.id->toStdString()})),
        u"1"_s);
    // The page goes while the services, clock and lookup it points to still exist. Deleting a
    // child also removes it from the window, so nothing is deleted twice.
    delete page;
}

TEST_F(NoteEditorPdfTest, FailedUploadKeepsTheNumberedNoteAndTheRetryUpdatesIt)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("credit note PDF upload failed ("));
    std::optional<std::optional<CreditNote>> returned;
    auto* page = show(new CreditNoteEditorPage({.note = creditDraft()}, {},
        [&](std::optional<CreditNote> note) { returned = note; }, services()));
    // The fault matches uploads to the invoice bucket alone, so numbering and writing the note's
    // row still succeed and the run breaks between the two. Ten hits cover further attempts the
    // client may make within the same run; a single hit could let a second attempt through.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/storage/v1/object/invoice_files"}, {"status", 500},
        {"code", "XX000"}, {"message", "unavailable"}, {"times", 10}});
    pressSaveAndPdf(page, "noteAppBarSavePdfButton");
    // The run ends with the created note taken by the editor.
    ASSERT_TRUE(testing::eventually(
        [&] { return page->creditState().storedNote() && page->creditState().storedNote()->id.has_value(); }, 20000));
    // Copied, not referenced: the retry makes the editor take a newer stored note, and the
    // comparison further down needs the id from the first run.
    const CreditNote stored = *page->creditState().storedNote();
    ASSERT_TRUE(stored.id);
    EXPECT_FALSE(returned.has_value()) << "the editor stays open";
    // The editor must keep the drawn number. If the field stayed empty, the form would still look
    // like a note that was never numbered, although its row already exists.
    EXPECT_EQ(page->fields().number.text(), stored.creditNoteNumber) << "the number field shows the drawn number";
    EXPECT_EQ(sql(u"select count(*)::text from public.credit_notes where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_s);

    // Some of the ten hits are probably unused at this point, and any left over would fail the
    // retry as well.
    seed.clearFaults();
    pressSaveAndPdf(page, "noteAppBarSavePdfButton");
    ASSERT_TRUE(testing::eventually([&] { return returned.has_value(); }, 20000));
    ASSERT_TRUE(*returned);
    // Same id and still one row for the company: together they show that the second press wrote to
    // the existing note. The id alone would not reveal an extra row, and the count alone would not
    // reveal that a different note came back.
    EXPECT_EQ((*returned)->id, stored.id) << "the retry updates the created note";
    EXPECT_TRUE((*returned)->fileUrl.has_value());
    EXPECT_EQ(sql(u"select count(*)::text from public.credit_notes where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_s);
    delete page;
}

TEST_F(NoteEditorPdfTest, ExistingPaidDebitNoteStaysPaidAndMissingProfileStoresNothing)
{
    // Paid is the status that tells the two rules apart: the credit-note test shows a draft
    // turning into sent, while this note must come through the same action unchanged.
    DebitNote note = waitingHoursDebitNote(clock.now(), u"Acme Logistics"_s, DocumentStatus::paid, 3, 40);
    note.clientAddress = u"5 Port Street, Burgas"_s;
    note.clientVatNumber = u"BG123456789"_s;
    note.clientEik = u"123456789"_s;
    // Storing the note first gives it an id, so the page opens it as an existing note and the
    // later save is an update.
    const DebitNote created = runTask(debits->createDebitNote(note));

    // Without a profile nothing is stored and the editor stays.
    profile.reset();
    std::optional<std::optional<DebitNote>> returned;
    auto* page = show(new DebitNoteEditorPage(created, {}, [&](std::optional<DebitNote> n) { returned = n; }, services()));
    pressSaveAndPdf(page, "noteSavePdfButton");
    // Proving that nothing happened needs a moment to look at. The profile request marks how far
    // the run got, and processing events once lets what follows the empty answer take its turn
    // before the checks.
    ASSERT_TRUE(testing::eventually([&] { return profileLoads == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(renderer.numbers.isEmpty());
    EXPECT_FALSE(returned.has_value());

    profile = completeProfile();
    // The same page is used again after the refused run, which also shows that a missing profile
    // leaves the editor able to start another run.
    pressSaveAndPdf(page, "noteSavePdfButton");
    ASSERT_TRUE(testing::eventually([&] { return returned.has_value(); }, 20000));
    ASSERT_TRUE(*returned);
    EXPECT_EQ((*returned)->status, DocumentStatus::paid) << "only a draft becomes sent";
    EXPECT_EQ((*returned)->id, created.id);
    // One opened file for two presses: the refused run opened nothing.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(sql(u"select status from public.debit_notes where id = $1"_s, nlohmann::json::array({created.id->toStdString()})),
        u"paid"_s);
    delete page;
}

// Answers the print-options dialog with the given ticks.
void choosePrintCopies(QWidget* page, bool original, bool copy)
{
    // The print test opens these options twice on one page, so the search again takes the visible
    // dialog over one that was already answered.
    auto* dialog = testing::eventuallyLastChild<QDialog>(page, "printCopiesDialog", [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    // Both boxes are set explicitly, so the result does not depend on which ones the dialog ticks
    // by default. accept() then closes it as confirmed without a click on its button.
    testing::child<QCheckBox>(dialog, "printOriginalOption")->setChecked(original);
    testing::child<QCheckBox>(dialog, "printCopyOption")->setChecked(copy);
    dialog->accept();
}

TEST_F(NoteEditorPdfTest, PrintingRendersEachChosenCopyFromTheEditorAndStoresNothing)
{
    // A note never saved is refused before any dialog.
    auto* fresh = show(new CreditNoteEditorPage({.note = creditDraft()}, {}, {}, services()));
    // The page's print() is called directly. The draft has no id, and the refusal has to come from
    // the page itself rather than from a disabled button.
    fresh->print();
    // Lets a dialog that was queued instead of opened at once appear, so its absence below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(fresh->findChild<QDialog*>(u"printCopiesDialog"_s), nullptr);
    EXPECT_TRUE(printer.jobs.isEmpty());
    delete fresh;

    CreditNote note = creditDraft();
    // A fixed number makes the job names predictable: "Credit Note 0000000077 - Original" and the
    // same with "Copy".
    note.creditNoteNumber = u"0000000077"_s;
    const CreditNote stored = runTask(credits->createCreditNote(note));
    // The row's update time as text is the witness for "nothing stored". It is compared again
    // after both print runs, so one write in either of them would show.
    const QString before = sql(u"select updated_at::text from public.credit_notes where id = $1"_s,
        nlohmann::json::array({stored.id->toStdString()}));
    auto* page = show(new CreditNoteEditorPage({.note = stored}, {}, {}, services()));
    // An unsaved edit is printed and stays unsaved.
    QTest::keyClicks(testing::child<QLineEdit>(page, "noteClientEikField"), u"0"_s);
    // This time the print goes through the toolbar button, on a note with an id and with an edit
    // that has not been saved.
    testing::click(testing::child<QToolButton>(page, "noteAppBarPrintButton"));
    choosePrintCopies(page, true, true);
    // The job list reaches two before the page has finished the run, so the wait also asks for
    // isPrinting to drop. Going on after the second job alone could press Print again while the
    // first run still holds the page.
    ASSERT_TRUE(testing::eventually([&] { return printer.jobs.size() == 2 && !page->state().isPrinting; }, 20000));
    EXPECT_EQ(printer.jobs,
        (QList<QString>{u"Credit Note 0000000077 - Original"_s, u"Credit Note 0000000077 - Copy"_s}));
    EXPECT_EQ(renderer.copies, (QList<bool>{false, true})) << "the original first, each with its mark";
    EXPECT_EQ(printer.formats[0], PrintPageFormat{});
    // Index 1 is the copy. A PDF file starts with "%PDF", so this shows that a rendered document
    // reached the printer and not empty bytes.
    EXPECT_TRUE(printer.documents[1].startsWith("%PDF"));
    // Printing reads the form as typed, yet must not count as saving it: the extra digit in the
    // EIK field remains an unsaved change.
    EXPECT_TRUE(page->state().hasUnsavedChanges());

    // Only Copy: one job with the copy mark, though the note is an original.
    printer.jobs.clear();
    // Jobs and copies start over, while formats and documents keep the entries of the first run.
    // After this line the printer's lists no longer line up by index.
    renderer.copies.clear();
    testing::click(testing::child<QToolButton>(page, "noteAppBarPrintButton"));
    choosePrintCopies(page, false, true);
    ASSERT_TRUE(testing::eventually([&] { return printer.jobs.size() == 1 && !page->state().isPrinting; }, 20000));
    EXPECT_EQ(printer.jobs, (QList<QString>{u"Credit Note 0000000077 - Copy"_s}));
    EXPECT_EQ(renderer.copies, (QList<bool>{true}));
    // The copy mark belongs to the render request. If it leaked into the form, the next save would
    // turn the original into a copy.
    EXPECT_FALSE(page->fields().isCopy);
    EXPECT_EQ(sql(u"select updated_at::text from public.credit_notes where id = $1"_s,
                  nlohmann::json::array({stored.id->toStdString()})),
        before)
        << "printing stores nothing";
    delete page;
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The overview's counters as one line, the hidden ones left out.
QString overviewTotals(QWidget* overview)
{
    // The order of the names fixes the order in the line, with three spaces between the parts.
    // With the attention counter hidden, a run of one stored document reads "Total: 1
    // Successful: 1   Failed: 0", so the tests also see which counters are hidden.
    QStringList shown;
    for (const char* name : {"bulkImportOverviewCountTotal", "bulkImportOverviewCountSuccessful",
             "bulkImportOverviewCountAttention", "bulkImportOverviewCountFailed"}) {
        const QLabel* count = overview->findChild<QLabel*>(QString::fromLatin1(name));
        // isHidden() asks whether this label itself was hidden. isVisible() would also be false
        // when the dialog around it is not on screen, and would then drop all the counters.
        if (count && !count->isHidden())
            shown.append(count->text());
    }
    return shown.join(u"   "_s);
}

// The note editors opened as the invoicing screen opens them, over an account container on the
// real local backend.
class NoteEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills companyId and userId, which the storage and the account scope below are built
        // from. The container overrides hand out objects that must already exist, so this comes
        // before both containers.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Note Entry Transport"_s, u"note-entry"_s, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        // App-wide services go into this outer container. The account container is made on top of
        // it, so a value set in the app container, such as the reminder hook of the bulk test, is
        // reached through the account too.
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                testing::fixedInvoicePreferences(), attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs()),
                localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())),
                // The document cache shares the session the storage reads in.
                documentSessionProvider.overrideWith([this](Ref&) {
                    // The session is a member of the fixture. The empty deleter lets the provider
                    // hand out a shared_ptr without ever deleting it, which would otherwise
                    // destroy a member that the storage still uses.
                    return std::shared_ptr<DocumentSession>(&session, [](DocumentSession*) {});
                })},
            testing::systemClock());
        // Scoped to one user and company. It takes the app container by reference, so it must be
        // destroyed first, which its later place among the members ensures.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, userId)),
                companyDocumentStorageProvider.overrideWith([this](Ref&) {
                    // As with the session, the fixture keeps ownership and the empty deleter
                    // leaves the storage alone when the provider drops its pointer.
                    return std::shared_ptr<CompanyDocumentStorage>(storage.get(), [](CompanyDocumentStorage*) {});
                }),
                // The account's Gmail connection goes to the fake Google hosts.
                gmailServiceProvider.overrideWith(
                    [this](Ref&) { return testing::fakeGmailService(*client, encryption.fields, gmailServer); }),
                // The product's renderer: the previews are real PDFs.
                notePdfRendererProvider.overrideWith([](Ref& ref) -> std::unique_ptr<NotePdfRenderer> {
                    return std::make_unique<BuilderNotePdfRenderer>(ref.watch(invoicePdfBuilderProvider));
                })});
        // The context holds plain pointers into the two containers. Tests pass it to the functions
        // the invoicing screen calls and, where files are needed, add their own chooser to it.
        context.account = account.get();
        context.app = app.get();
        window = testing::makeWindow(QSize(1200, 900));
        window->show();
    }
    void TearDown() override
    {
        // TearDown runs even after SetUp failed, and the window is made last there, so it can
        // still be null.
        if (window)
            testing::closeOpenSurfaces(window.get());
    }

    // Looks for a page of the given type anywhere below the window, passing over pages that are
    // closed or still loading. It returns null when none turns up in time, so callers check the
    // result before using it.
    template <typename Page>
    Page* openedPage()
    {
        Page* page = nullptr;
        testing::eventually([&] {
            for (Page* candidate : window->findChildren<Page*>())
                if (!candidate->isClosed() && !candidate->state().isInitializing())
                    page = candidate;
            return page != nullptr;
        });
        return page;
    }

    // A sent debit note of one line (2 x 35), not stored yet.
    static DebitNote sentDebitNote(const QString& number)
    {
        // Uses the system clock, since this fixture has no manual one. Address, VAT number and EIK
        // stay empty: the preview test needs the tax numbers missing, and the mail test fills in
        // all three.
        DebitNote note = waitingHoursDebitNote(testing::systemClock().now(), u"Contoso Freight"_s, DocumentStatus::sent, 2, 35);
        note.debitNoteNumber = number;
        return note;
    }

    QString sql(const QString& statement, const nlohmann::json& params = nlohmann::json::array())
    {
        return seed.value(statement, params).value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    testing::MemoryPreferenceStore preferences;
    // The order of the members carries the lifetimes here as well. The window is destroyed before
    // the containers, the account container before the app container, and both before the storage,
    // session and client that they point to without owning.
    std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(
        BackendConfig{QUrl(testing::accountBackend().baseUrl()), QString::fromLatin1(testing::accountBackend().anonKey())},
        buildBackendHttpClient(nullptr, testing::systemClock()), testing::systemClock());
    DocumentSession session;
    testing::FakeHttpServer gmailServer;
    // Built on the fake server, so the server has to be declared before it.
    testing::GoogleOAuthFake google{gmailServer};
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    PageContext context;
    std::unique_ptr<QWidget> window;
    QString companyId;
    QString userId;
};

TEST_F(NoteEntryTest, NewCreditNoteIsNumberedOnSaveAndComesBackStored)
{
    // Set when the opening function returns. As in the first fixture, the outer optional means
    // "the editor is finished" and the inner one "with a note".
    std::optional<std::optional<CreditNote>> result;
    // The task belongs to the window and stays suspended while the editor is open, so the test
    // goes on at once and plays the user. It writes to a local of this test, which is why the test
    // waits for the result before it ends.
    startOwnedTask(window.get(), u"newCredit"_s, [&]() -> QCoro::Task<void> {
        auto opening = openNewCreditNoteEditor(context, window.get());
        result = co_await std::move(opening);
    });
    auto* page = openedPage<CreditNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(testing::child<QLabel>(page, "noteEditorTitle")->text(), u"Create Credit Note"_s);
    // The empty number shows the next number of the company's one numbering, the one the save takes.
    QString hinted;
    // The hint arrives after the page is ready, so it is polled. The field is looked up again each
    // time, and an absent field reads as an empty hint rather than a crash.
    ASSERT_TRUE(testing::eventually([&] {
        const QLineEdit* number = page->findChild<QLineEdit*>(u"documentNumberEdit"_s);
        hinted = number ? number->placeholderText() : QString();
        return !hinted.isEmpty();
    }));
    QTest::keyClicks(testing::child<QLineEdit>(page, "noteClientNameField"), u"Fabrikam Logistics"_s);
    testing::addNoteLine(page);
    testing::click(testing::child<QPushButton>(page, "noteAppBarSaveButton"));
    answerDirection(page, "classifyCreditButton");
    ASSERT_TRUE(testing::eventually([&] { return result.has_value(); }, 20000));
    ASSERT_TRUE(*result) << "the stored note comes back";
    const CreditNote& saved = **result;
    ASSERT_TRUE(saved.id);
    // The company is new and nothing else saves in it, so no other document can take the hinted
    // number between reading it and saving.
    EXPECT_EQ(saved.creditNoteNumber, hinted);
    // The stored direction comes from the answer "classifyCreditButton", so the row must read as
    // the number followed by " credit".
    EXPECT_EQ(sql(u"select credit_note_number || ' ' || payment_type from public.credit_notes where id = $1"_s,
                  nlohmann::json::array({saved.id->toStdString()})),
        saved.creditNoteNumber + u" credit"_s);
}

// The page is made before its dialog joins a Bulgarian window: the cover it shows while it opens
// speaks the window's language.
TEST_F(NoteEntryTest, ANewNoteCoversItselfInTheWindowsLanguageWhileItOpens)
{
    // The language has to be set before the editor is opened, as the cover is made together with
    // the page and shown right away.
    AppStrings::setScope(window.get(), Language::bulgarian);
    bool done = false;
    startOwnedTask(window.get(), u"newDebit"_s, [&]() -> QCoro::Task<void> {
        auto opening = openNewDebitNoteEditor(context, window.get());
        co_await std::move(opening);
        done = true;
    });
    // Deliberately no waiting. The page has to exist with its cover as soon as the task has
    // started; openedPage() waits until loading is over, and by then there would be nothing left
    // to check.
    const QList<DebitNoteEditorPage*> made = window->findChildren<DebitNoteEditorPage*>();
    ASSERT_EQ(made.size(), 1);
    const auto* cover = made.first()->findChild<BusyOverlay*>(u"editorLoadingOverlay"_s);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->title(), u"Зареждане, моля изчакайте..."_s);
    auto* page = openedPage<DebitNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    // Nothing was typed, so the page may close without a question, and the wait for done confirms
    // that the opening function returns.
    page->requestClose();
    EXPECT_TRUE(testing::eventually([&] { return done; }));
}

TEST_F(NoteEntryTest, StoredDebitNoteRowOpensItsEditorAndSavesUnderItsRevision)
{
    DebitNote note = sentDebitNote(u"0000000311"_s);
    const DebitNote created = runTask(account->read(debitNotesRepositoryProvider).createDebitNote(note));
    // The row carries an id and a number but no lines. The prefix "debit-note:" in front of the
    // note's own id tells openNoteRow which kind of document to open, and finding one line in the
    // editor shows that the note was loaded and not built from the row.
    Invoice row;
    row.id = u"debit-note:"_s + *created.id;
    row.invoiceNumber = created.debitNoteNumber;

    bool done = false;
    startOwnedTask(window.get(), u"openRow"_s, [&]() -> QCoro::Task<void> {
        auto opening = openNoteRow(context, window.get(), row);
        co_await std::move(opening);
        done = true;
    });
    auto* page = openedPage<DebitNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(testing::child<QLabel>(page, "noteEditorTitle")->text(), u"Edit Debit Note"_s);
    EXPECT_EQ(page->fields().lineItems.size(), 1) << "read again with its lines";
    auto* name = testing::child<QLineEdit>(page, "noteClientNameField");
    // Selecting the old name first makes the typing replace it. Without that the new text would be
    // added to the old.
    name->selectAll();
    QTest::keyClicks(name, u"Contoso Freight Ltd"_s);
    testing::click(testing::child<QPushButton>(page, "noteSaveButton"));
    answerDirection(page, "classifyCreditButton");
    ASSERT_TRUE(testing::eventually([&] { return done; }, 20000));
    // Read again through the repository, so the checks see the decrypted, stored values and not
    // what the editor still holds.
    const std::optional<DebitNote> stored = runTask(account->read(debitNotesRepositoryProvider).getById(*created.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->clientName, u"Contoso Freight Ltd"_s);
    EXPECT_EQ(stored->debitNoteNumber, u"0000000311"_s);
    // A changed update time shows that a write took place, which the unchanged number alone could
    // not.
    EXPECT_NE(stored->updatedAt, created.updatedAt) << "written under its revision";
}

// A debit note on a wide window previews itself: the stored note's PDF first, one render for a
// burst of keystrokes, the shown PDF kept while a refresh renders, and the company-details notice
// for what the typed client lacks.
TEST_F(NoteEntryTest, WideDebitNotePreviewRendersOncePerQuietPeriodAndKeepsItsPdf)
{
    // Counter and latch are held by shared_ptr and captured by value, because the account
    // container keeps this function and outlives the locals of the test. Each render asks for the
    // profile once, so the number of loads serves as the number of renders.
    auto loads = std::make_shared<int>(0);
    // Starts open, so renders pass straight through until the test closes it to hold one in the
    // middle.
    auto hold = std::make_shared<testing::Latch>(true);
    account->set(financeCompanyProfileProvider,
        std::function<QCoro::Task<std::optional<CompanyProfile>>()>([loads, hold]()
                -> QCoro::Task<std::optional<CompanyProfile>> {
            // Counted before the latch, so a render that is being held is already visible in the
            // count. The Refresh step below depends on that.
            ++*loads;
            co_await testing::passLatch(*hold);
            const CompanyProfile profile = completeProfile();
            co_return profile;
        }));
    DebitNote note = sentDebitNote(u"0000000411"_s);
    // With the address given, the missing VAT number and EIK are what is left for the notice to
    // report.
    note.clientAddress = u"5 Harbour Road"_s;
    const DebitNote created = runTask(account->read(debitNotesRepositoryProvider).createDebitNote(note));

    startOwnedTask(window.get(), u"openDebit"_s, [&]() -> QCoro::Task<void> {
        auto opening = openDebitNoteEditor(context, window.get(), created);
        co_await std::move(opening);
    });
    auto* page = openedPage<DebitNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    // The preview pane belongs to the wide layout. Checking here, in a window 1200 wide, separates
    // a layout problem from a missing preview.
    ASSERT_TRUE(page->isWide());
    auto* pane = page->findChild<QWidget*>(u"debitNoteLivePreviewPane"_s);
    ASSERT_NE(pane, nullptr) << "the account's preview fills the right pane";
    auto* viewer = pane->findChild<QPdfView*>(u"previewPdfViewer"_s);
    ASSERT_NE(viewer, nullptr);
    // Gives the text of the first page, or an empty string while there is no document or no page,
    // so it can be polled from the moment the viewer exists.
    const auto text = [&] {
        return viewer->document() && viewer->document()->pageCount() > 0 ? viewer->document()->getAllText(0).text()
                                                                          : QString();
    };
    ASSERT_TRUE(testing::eventually([&] { return text().contains(u"0000000411"_s); }, 20000))
        << text().toStdString() << " loads " << *loads << " shown " << viewer->isVisible()
        << " pages " << (viewer->document() ? viewer->document()->pageCount() : -1);
    EXPECT_TRUE(text().contains(u"Contoso Freight"_s));

    auto* banner = pane->findChild<QFrame*>(u"companyDetailsBanner"_s);
    ASSERT_NE(banner, nullptr) << "the notice sits in the preview card";
    EXPECT_TRUE(testing::eventually([&] { return banner->isVisible(); })) << "the client has neither VAT number nor EIK";

    // 500 ms with no keystroke, past the preview's 300 ms pause: every render the opening asked
    // for has started, so the count below holds them all.
    QTest::qWait(500);
    // The opening may have rendered more than once, so later counts are compared with this
    // baseline and not with a fixed number.
    const int opened = *loads;
    auto* name = testing::child<QLineEdit>(page, "noteClientNameField");
    name->setFocus();
    // Four keystrokes follow each other without a pause. One render per key would take the count
    // to opened + 4; the expected value is opened + 1.
    QTest::keyClicks(name, u" Ltd"_s);
    ASSERT_TRUE(testing::eventually([&] { return *loads == opened + 1; }));
    // Over twice the preview's 300 ms pause: a second render would have started by now.
    QTest::qWait(700);
    EXPECT_EQ(*loads, opened + 1) << "a burst of keystrokes renders once";
    ASSERT_TRUE(testing::eventually([&] { return text().contains(u"Contoso Freight Ltd"_s); }, 20000));

    // The EIK alone makes the notice disappear while the VAT number stays empty, so one of the two
    // is enough.
    QTest::keyClicks(testing::child<QLineEdit>(page, "noteClientEikField"), u"204567890"_s);
    EXPECT_TRUE(testing::eventually([&] { return !banner->isVisible(); })) << "the notice goes once nothing is missing";

    // 500 ms with no keystroke, past the preview's 300 ms pause: every render the typing asked
    // for has started, so the count below holds them all.
    QTest::qWait(500);
    const int typed = *loads;
    // Closed before the click, so the refresh gets as far as asking for the profile and stops
    // there. That holds the page in the state "render under way" for as long as the checks need.
    // In the other order the render could be over before anyone looked.
    hold->close();
    testing::click(testing::child<QToolButton>(pane, "previewRefreshButton"));
    ASSERT_TRUE(testing::eventually([&] { return *loads == typed + 1; })) << "Refresh renders the unchanged note";
    auto* shown = pane->findChild<PdfPageView*>(u"previewPdfViewer"_s);
    ASSERT_NE(shown, nullptr);
    // The pages of a QStackedWidget are its children, so the viewer's parent is the stack that
    // decides between the PDF and the pane's other pages.
    auto* stack = qobject_cast<QStackedWidget*>(shown->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), shown) << "the shown PDF stays while the next one renders";
    EXPECT_TRUE(text().contains(u"Contoso Freight Ltd"_s));
    // Searched from the window and not from the pane, so a leftover second model anywhere in it
    // would be found too.
    const QList<PreviewPaneModel*> models = page->window()->findChildren<PreviewPaneModel*>();
    ASSERT_EQ(models.size(), 1) << "one preview follows the note";
    // The spy must listen before the latch opens, or the signal of a quick render would be missed
    // and the wait below would run out.
    QSignalSpy landed(models.front(), &PreviewPaneModel::changed);
    hold->open();
    // The released render lands (its result changes the pane): the viewer stays the shown page.
    ASSERT_TRUE(testing::eventually([&] { return !landed.isEmpty(); }, 20000)) << "the released render never landed";
    EXPECT_EQ(stack->currentWidget(), shown);

    // The page is drawn again in each theme and language; its new pane shows the note again.
    const QDir dir(testing::screenshotDir());
    // Each change of theme or language replaces the pane, so the viewer is looked up from the page
    // every time. The pointers pane, viewer and shown from above must not be used in here.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(testing::eventually([&] {
            auto* shown = page->findChild<QPdfView*>(u"previewPdfViewer"_s);
            return shown && shown->isVisible() && shown->document() && shown->document()->pageCount() > 0;
        }, 20000)) << suffix.toStdString();
        // A loaded document is not yet a painted one. Waiting for the drawn pages, and then for a
        // picture that no longer changes, keeps blank or half-drawn previews out of the saved
        // images.
        EXPECT_TRUE(testing::eventually([&] { return testing::pdfPagesDrawn(page->findChild<QPdfView*>(u"previewPdfViewer"_s)); }, 20000))
            << suffix.toStdString();
        EXPECT_TRUE(testing::untilStill(page->window())) << suffix.toStdString();
        EXPECT_TRUE(page->window()->grab().save(dir.filePath(u"note-debit-editor-live-preview-"_s + suffix + u".png"_s)));
    });
    page->requestClose();
}

// Add Item and a line's pen open the account's line dialog: the typed line joins the note, an
// edit replaces it in place, and the note is stored with what the dialog gave.
TEST_F(NoteEntryTest, LinesAreAddedAndEditedThroughTheLineDialog)
{
    std::optional<std::optional<DebitNote>> result;
    startOwnedTask(window.get(), u"newDebit"_s, [&]() -> QCoro::Task<void> {
        auto opening = openNewDebitNoteEditor(context, window.get());
        result = co_await std::move(opening);
    });
    auto* page = openedPage<DebitNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    // A new note may already start with lines of its own, so the counts below are relative to this
    // number.
    const qsizetype before = page->fields().lineItems.size();
    const auto dialogShown = [&] {
        return testing::eventuallyLastChild<QDialog>(page, "lineItemDialog", [](QDialog* d) { return d->isVisible(); });
    };

    testing::click(testing::child<QPushButton>(page, "noteAddItemButton"));
    QDialog* adding = dialogShown();
    ASSERT_NE(adding, nullptr);
    QTest::keyClicks(testing::child<QLineEdit>(adding, "lineItemDescriptionField"), u"Waiting hours"_s);
    QTest::keyClicks(testing::child<QLineEdit>(adding, "lineItemQuantityField"), u"3"_s);
    // Typed with a decimal comma. The stored line is later expected at 35.5, so the field has to
    // read "35,50" as 35.5 and not as 3550.
    QTest::keyClicks(testing::child<QLineEdit>(adding, "lineItemUnitPriceField"), u"35,50"_s);
    testing::click(testing::child<QPushButton>(adding, "lineItemSubmitButton"));
    ASSERT_TRUE(testing::eventually([&] { return page->fields().lineItems.size() == before + 1; }));
    // The new line is appended: starting from before lines there are now before + 1, and the last
    // index equals before.
    const qsizetype added = page->fields().lineItems.size() - 1;
    EXPECT_EQ(page->fields().lineItems[added].description, u"Waiting hours"_s);
    EXPECT_DOUBLE_EQ(page->fields().lineItems[added].quantity, 3);

    QList<QToolButton*> pens;
    // The rows are drawn after the line list has changed, so the pens are fetched again until
    // there are as many as lines. Then the pen at an index belongs to the line at that index.
    ASSERT_TRUE(testing::eventually([&] {
        pens = page->findChildren<QToolButton*>(u"noteLineEditButton"_s);
        return pens.size() == page->fields().lineItems.size();
    }));
    testing::click(pens[added]);
    QDialog* editing = dialogShown();
    ASSERT_NE(editing, nullptr);
    auto* quantity = testing::child<QLineEdit>(editing, "lineItemQuantityField");
    EXPECT_EQ(quantity->text(), u"3"_s);
    quantity->selectAll();
    QTest::keyClicks(quantity, u"4"_s);
    testing::click(testing::child<QPushButton>(editing, "lineItemSubmitButton"));
    // An edit leaves the number of lines as it was, so the wait has to look at the quantity
    // itself.
    ASSERT_TRUE(testing::eventually([&] { return page->fields().lineItems[added].quantity == 4; }));
    EXPECT_EQ(page->fields().lineItems.size(), before + 1) << "an edit replaces the line";

    QTest::keyClicks(testing::child<QLineEdit>(page, "noteClientNameField"), u"Fabrikam Logistics"_s);
    testing::click(testing::child<QPushButton>(page, "noteSaveButton"));
    answerDirection(page, "classifyCreditButton");
    ASSERT_TRUE(testing::eventually([&] { return result.has_value(); }, 20000));
    ASSERT_TRUE(*result && (*result)->id);
    const std::optional<DebitNote> stored = runTask(account->read(debitNotesRepositoryProvider).getById(*(*result)->id));
    ASSERT_TRUE(stored);
    // Found by its description, since the note may hold other lines besides this one. The price of
    // 35.5 shows that changing the quantity kept the rest of the line.
    const auto line = std::find_if(stored->items.begin(), stored->items.end(),
        [](const InvoiceLineItem& item) { return item.description == u"Waiting hours"_s; });
    ASSERT_NE(line, stored->items.end());
    EXPECT_DOUBLE_EQ(line->quantity, 4);
    EXPECT_DOUBLE_EQ(line->unitPrice, 35.5);
}

// The editor's E-mail stores the typed values first and stays open; the mail carries the PDF made
// for the note, a received note becomes sent, and the editor takes the note as stored.
TEST_F(NoteEntryTest, EmailFromTheEditorStoresTheNoteSendsItAndKeepsTheEditorOpen)
{
    account->set(financeCompanyProfileProvider,
        std::function<QCoro::Task<std::optional<CompanyProfile>>()>([]() -> QCoro::Task<std::optional<CompanyProfile>> {
            const CompanyProfile profile = completeProfile();
            co_return profile;
        }));
    // The grant gives a pair of tokens that the fake Google side knows. They are stored as this
    // company's connection before the editor opens, and the editor's E-mail button is then
    // expected to be enabled. The access token is dated 3600 seconds ahead, so it has not expired
    // when the mail is sent.
    const auto [access, refresh] = google.grant(u"dispatch.sofia@gmail.com"_s);
    runTask(account->read(gmailServiceProvider)
                .storeConnection({u"dispatch.sofia@gmail.com"_s, access, refresh,
                                     testing::systemClock().now().toUtc().addSecs(3600), true},
                    {}, companyId));
    DebitNote note = sentDebitNote(u"0000000611"_s);
    // The helper makes a sent note. Setting it back to received makes the later change to sent
    // visible.
    note.status = DocumentStatus::received;
    note.clientAddress = u"5 Harbour Road"_s;
    note.clientVatNumber = u"BG999888777"_s;
    DebitNotesRepository& debits = account->read(debitNotesRepositoryProvider);
    const DebitNote created = runTask(debits.createDebitNote(note));
    // Without this check, a file found at the end could have been there from the start.
    ASSERT_FALSE(created.fileUrl);

    startOwnedTask(window.get(), u"openDebit"_s, [&]() -> QCoro::Task<void> {
        auto opening = openDebitNoteEditor(context, window.get(), created);
        co_await std::move(opening);
    });
    auto* page = openedPage<DebitNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    auto* email = testing::child<QPushButton>(page, "noteEmailButton");
    ASSERT_TRUE(email->isEnabled()) << "the account sends mail";
    QTest::keyClicks(testing::child<QLineEdit>(page, "noteClientEmailField"), u"accounts@contoso.bg"_s);
    testing::click(email);
    auto* classify = testing::eventuallyLastChild<QDialog>(page, "classifyUnlinkedNoteDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(classify, nullptr);
    testing::click(testing::child<QPushButton>(classify, "classifyDebitButton"));
    // Searched among the shown windows instead of the page's children, with a long limit, because
    // the note is stored and its PDF made before the dialog appears.
    auto* review = testing::eventuallyShown<QDialog>(u"documentEmailDialog"_s, 20000);
    // The text after << is built only when the assertion fails. It lists the visible dialogs and
    // labels, so the report shows which question or message was on screen instead.
    ASSERT_NE(review, nullptr) << [&] {
        QStringList seen;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->isVisible() && (qobject_cast<QDialog*>(widget) || qobject_cast<QLabel*>(widget)))
                seen.append(widget->objectName() + u'=' + (qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text() : QString()));
        return seen.join(u" | "_s).toStdString();
    }();
    testing::click(review->findChild<QPushButton*>(u"documentEmailSendButton"_s));
    // Counting the mails that arrived at the fake server covers the whole way to Google's side and
    // not just the click. The size check also guards the access to the first entry.
    ASSERT_TRUE(testing::eventually([&] { return google.receivedMails().size() == 1; }, 20000));
    const testing::GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"accounts@contoso.bg"_s);
    EXPECT_EQ(mail.subject, u"Debit Note 0000000611 from Notes Transport"_s);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].fileName, u"DebitNote_0000000611.pdf"_s);

    // The mail reaching the server is not the end of the run: the new status is written and taken
    // over by the editor afterwards, so this needs a wait of its own.
    ASSERT_TRUE(testing::eventually([&] {
        return page->debitState().storedNote() && page->debitState().storedNote()->status == DocumentStatus::sent;
    }, 20000)) << "the editor takes the note as stored";
    EXPECT_FALSE(page->isClosed()) << "E-mail does not close the editor";
    EXPECT_FALSE(page->state().hasUnsavedChanges()) << "what was typed is stored";
    const std::optional<DebitNote> stored = runTask(debits.getById(*created.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->clientEmail, u"accounts@contoso.bg"_s) << "the form was stored before the mail";
    EXPECT_EQ(stored->status, DocumentStatus::sent);
    EXPECT_TRUE(stored->fileUrl.has_value()) << "the PDF made for the mail is stored with the note";
    page->requestClose();
}

// A scanned credit note read by the extraction stand-in opens in the credit-note editor with the
// read fields; saving it stores the note with the scan as its PDF.
TEST_F(NoteEntryTest, AnImportedCreditNoteIsReviewedAndStoredWithItsScan)
{
    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult answer = FakeInvoiceDocumentExtractor::sampleAnswer();
    answer.data->invoiceNumber = u"CN-SCAN-1"_s;
    answer.data->clientName = u"Scanned Supplier"_s;
    // The number read as purchase order becomes the note's original invoice number. It names an
    // invoice that this company does not have, which leads to the not-found question on saving.
    answer.data->purchaseOrderNumber = u"INV-0042"_s;
    extractor->queue(answer);
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    QTemporaryDir folder;
    // The extractor answers from its queue, so the content only has to be some bytes to upload.
    // The extension .pdf fits the type application/pdf that the request is checked for.
    const QString path = folder.filePath(u"credit.pdf"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n% scanned credit note\n%%EOF\n");
    }
    QList<QStringList> offered;
    // Takes the place of the file dialog. It records the extensions it was offered and answers
    // with the one file, so the import runs without user input. The expectation on multiple fails
    // if the import of a single note starts to ask for several files.
    context.chooser = [&](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        offered.append(extensions);
        EXPECT_FALSE(multiple);
        co_return QStringList{path};
    };
    bool done = false;
    startOwnedTask(window.get(), u"importCredit"_s, [&]() -> QCoro::Task<void> {
        auto importing = importCreditNote(context, window.get());
        co_await std::move(importing);
        done = true;
    });
    auto* page = openedPage<CreditNoteEditorPage>();
    ASSERT_NE(page, nullptr);
    // value(0) gives an empty list if the chooser was never called, so the test fails on the
    // comparison instead of reading past the end.
    EXPECT_EQ(offered.value(0), (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));
    EXPECT_EQ(account->read(invoiceProgressOverlayProvider),
        (InvoiceProgressOverlay{u"Opening credit note..."_s, u"Populating the imported fields for review."_s}))
        << "the card stays over the invoicing screen under the editor";
    EXPECT_EQ(testing::child<QLineEdit>(page, "noteClientNameField")->text(), u"Scanned Supplier"_s);
    ASSERT_EQ(extractor->requests().size(), 1);
    EXPECT_EQ(extractor->requests().first().mimeType, u"application/pdf"_s);
    testing::click(testing::child<QPushButton>(page, "noteAppBarSaveButton"));
    // The read purchase-order number names an invoice this company does not have.
    auto* notFound = testing::eventuallyLastChild<QDialog>(page, "originalInvoiceNotFoundDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(notFound, nullptr);
    // Saving unlinked still keeps the number that was read: the row must hold INV-0042 even though
    // no such invoice exists. This way out takes the place of the direction question that notes
    // without a number get.
    testing::click(testing::child<QPushButton>(notFound, "saveUnlinkedButton"));
    ASSERT_TRUE(testing::eventually([&] { return done; }, 20000));
    EXPECT_EQ(sql(u"select original_invoice_number || ' ' || status || ' ' || (file_url is not null)::text "
                  "from public.credit_notes where credit_note_number = 'CN-SCAN-1'"_s),
        u"INV-0042 received true"_s);
    EXPECT_FALSE(account->read(invoiceProgressOverlayProvider).has_value()) << "the card goes with the run";
    // Looks the note up the way an invoice finds its credit notes. An unlinked note is found by
    // its original number as well.
    const QList<CreditNote> linked =
        runTask(account->read(creditNotesRepositoryProvider).getByOriginalInvoiceNumber(u"INV-0042"_s));
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked.first().clientName, u"Scanned Supplier"_s);
}

// The note-type chooser's "import" way of a credit note reads a document when the account has an
// extractor, and opens the manual editor when it has none.
TEST_F(NoteEntryTest, TheNoteChoosersImportReadsADocumentOnlyWithAnExtractor)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"credit.pdf"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n% scanned credit note\n%%EOF\n");
    }
    // Counts the file dialogs, which is what tells the two ways apart: 0 after the manual pass and
    // 1 after the import.
    int chosen = 0;
    context.chooser = [&](QStringList, bool) -> QCoro::Task<QStringList> {
        ++chosen;
        co_return QStringList{path};
    };
    // Runs through both dialogs, first the kind of note and then the way to create it, and is used
    // for each pass. A fatal check inside leaves the lambda alone, so the test goes on to its own
    // next check.
    const auto chooseImport = [&] {
        auto* types = testing::eventuallyLastChild<QDialog>(window.get(), "noteTypeDialog", [](QDialog* d) { return d->isVisible(); });
        ASSERT_NE(types, nullptr);
        testing::click(testing::child<QPushButton>(types, "noteTypeCredit"));
        auto* way = testing::eventuallyLastChild<QDialog>(window.get(), "creditNoteCreationDialog",
            [](QDialog* d) { return d->isVisible(); });
        ASSERT_NE(way, nullptr);
        testing::click(testing::child<QPushButton>(way, "creditNoteCreationImport"));
    };

    // A null extractor is how an account without document reading looks, and the availability
    // check right below confirms that this is how it is taken.
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>());
    ASSERT_FALSE(financeDocumentImportAvailable(*account));
    startOwnedTask(window.get(), u"newNoteManual"_s, [&]() -> QCoro::Task<void> {
        auto showing = showNewNoteDialog(context, window.get());
        co_await std::move(showing);
    });
    chooseImport();
    auto* manual = openedPage<CreditNoteEditorPage>();
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(chosen, 0) << "without an extractor no document is asked for";
    // Closed before the second pass, so one editor is open when the import begins.
    manual->requestClose();

    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult answer = FakeInvoiceDocumentExtractor::sampleAnswer();
    answer.data->invoiceNumber = u"CN-CHOSEN-1"_s;
    answer.data->clientName = u"Chosen Supplier"_s;
    extractor->queue(answer);
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    startOwnedTask(window.get(), u"newNoteImport"_s, [&]() -> QCoro::Task<void> {
        auto showing = showNewNoteDialog(context, window.get());
        co_await std::move(showing);
    });
    chooseImport();
    ASSERT_TRUE(testing::eventually([&] { return extractor->requests().size() == 1; }, 20000));
    EXPECT_EQ(chosen, 1);
    // Matched by the client name that was read, because the closed manual editor may still exist
    // below the window and is of the same type. A search by type alone could return the wrong
    // page.
    auto* imported = testing::eventuallyLastChild<CreditNoteEditorPage>(window.get(), nullptr, [](CreditNoteEditorPage* p) {
        return p->isVisible() && testing::child<QLineEdit>(p, "noteClientNameField")->text() == u"Chosen Supplier"_s;
    });
    ASSERT_NE(imported, nullptr);
}

// The invoice import over the real dialogs: the progress closes before the duplicate question,
// and Skip ends the run with nothing kept.
TEST_F(NoteEntryTest, AnImportedInvoiceWithATakenNumberAsksAndSkips)
{
    Invoice stored;
    stored.invoiceNumber = u"DUP-SCAN-1"_s;
    stored.issueDate = testing::systemClock().now();
    stored.dueDate = stored.issueDate.addSecs(86400 * 30);
    stored.clientName = u"Contoso Freight"_s;
    stored.currency = u"EUR"_s;
    InvoiceLineItem line;
    line.description = u"Transport"_s;
    line.quantity = 1;
    line.unitPrice = 100;
    stored.items = {line};
    // Stored before the import starts, so the number DUP-SCAN-1 is taken by the time the document
    // with the same number has been read.
    runTask(account->read(invoiceRepositoryProvider).createInvoice(stored));

    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult answer = FakeInvoiceDocumentExtractor::sampleAnswer();
    answer.data->invoiceNumber = u"DUP-SCAN-1"_s;
    extractor->queue(answer);
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    ASSERT_TRUE(financeDocumentImportAvailable(*account));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scan.png"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG scan");
    }
    context.chooser = [&](QStringList, bool) -> QCoro::Task<QStringList> { co_return QStringList{path}; };
    bool done = false;
    startOwnedTask(window.get(), u"importInvoice"_s, [&]() -> QCoro::Task<void> {
        auto importing = importInvoiceFromDocument(context, window.get(), PaymentType::debit);
        co_await std::move(importing);
        done = true;
    });
    // The question is asked while the import task is suspended. Skip is its answer here, and only
    // then can done become true.
    auto* dialog = testing::eventuallyLastChild<ImportDuplicateDialog>(window.get(), "importDuplicateDialog",
        [](ImportDuplicateDialog* d) { return d->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testing::child<QLabel>(dialog, "importDuplicateTitle")->text(),
        u"Invoice number DUP-SCAN-1 already exists. Please use a different number."_s);
    for (QDialog* other : window->findChildren<QDialog*>())
        EXPECT_FALSE(other->isVisible() && other != dialog) << "the progress is closed first: " << other->objectName().toStdString();
    testing::click(testing::child<QPushButton>(dialog, "importDuplicateSkipButton"));
    ASSERT_TRUE(testing::eventually([&] { return done; }, 20000));
    EXPECT_EQ(extractor->requests().value(0).mimeType, u"image/png"_s);
    // Skipping must leave neither a waiting document nor a second invoice: the pending list is
    // empty and the count stays at the one invoice stored at the start.
    EXPECT_TRUE(account->read(importJobTrackerProvider).pending(userId, companyId).isEmpty());
    EXPECT_EQ(sql(u"select count(*)::text from public.invoices where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_s);
}

// The review of an imported invoice: the editor opens in its dialog with the draft; closing it
// unsaved keeps the document pending, the import overview offers it again, and the save from the
// overview's Complete stores it, ends the review and forgets the pending import.
TEST_F(NoteEntryTest, AnImportedInvoiceIsReviewedInItsDialogAndThePendingOneCompletedFromTheOverview)
{
    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult answer = FakeInvoiceDocumentExtractor::sampleAnswer();
    answer.data->invoiceNumber = u"SCAN-REVIEW-1"_s;
    // The note contains markup on purpose. The label must show the characters as they are, which
    // the check of its text format confirms.
    answer.diagnostics.notes = {u"Currency <b>read</b> from the total line"_s};
    extractor->queue(answer);
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Supplier scan.png"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG scan");
    }
    context.chooser = [&](QStringList, bool) -> QCoro::Task<QStringList> { co_return QStringList{path}; };
    // Waits until the editor inside the dialog has finished preparing, as its fields are not
    // complete before that. It is used for the first review and again for the one started from the
    // overview.
    const auto reviewShown = [&] {
        return testing::eventuallyLastChild<ImportedInvoiceEditorDialog>(window.get(), "importedInvoiceEditorDialog",
            [](ImportedInvoiceEditorDialog* d) {
                return d->isVisible() && d->page() && !d->page()->controller().isPreparing();
            });
    };
    const auto storedCount = [&] {
        return sql(u"select count(*)::text from public.invoices where company_id = $1"_s,
            nlohmann::json::array({companyId.toStdString()}));
    };

    bool done = false;
    startOwnedTask(window.get(), u"importInvoice"_s, [&]() -> QCoro::Task<void> {
        auto importing = importInvoiceFromDocument(context, window.get(), PaymentType::debit);
        co_await std::move(importing);
        done = true;
    });
    // A plain pointer, assigned again when the second review opens. The first dialog is not used
    // after it has been closed.
    ImportedInvoiceEditorDialog* review = reviewShown();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->page()->fields().invoiceNumber.text(), u"SCAN-REVIEW-1"_s);
    auto* notes = testing::child<QLabel>(review, "importedInvoiceNotes");
    EXPECT_EQ(notes->text(), u"Currency <b>read</b> from the total line"_s);
    EXPECT_EQ(notes->textFormat(), Qt::PlainText) << "read from a document: never markup";
    EXPECT_EQ(account->read(importJobTrackerProvider).pending(userId, companyId).size(), 1)
        << "tracked while under review";
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(testing::untilStill(review)) << suffix.toStdString();
        review->grab().save(QDir(testing::screenshotDir()).filePath(u"imported-invoice-review-"_s + suffix + u".png"_s));
    });
    // Escape goes through the editor's guard: the read draft is unsaved, so it asks first.
    review->reject();
    // The question is a child of some surface below the window, so the search starts at the window
    // and takes the visible one.
    QDialog* question = testing::eventuallyLastChild<QDialog>(window.get(), "unsavedChangesDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(question, nullptr) << "the draft is not dropped without a question";
    testing::click(testing::child<QPushButton>(question, "unsavedDiscard"));
    ASSERT_TRUE(testing::eventually([&] { return done; }, 20000));
    // Nothing was saved, so the company has no invoice, while the tracker still holds the
    // document. The two checks together describe a review that was put off.
    EXPECT_EQ(storedCount(), u"0"_s);
    ASSERT_EQ(account->read(importJobTrackerProvider).pending(userId, companyId).size(), 1)
        << "closed unsaved: the document stays pending";

    bool overviewClosed = false;
    startOwnedTask(window.get(), u"importOverview"_s, [&]() -> QCoro::Task<void> {
        auto showing = showImportOverview(context, window.get());
        co_await std::move(showing);
        overviewClosed = true;
    });
    auto* overview = testing::eventuallyLastChild<BulkImportOverviewDialog>(window.get(), "bulkImportOverviewDialog",
        [](BulkImportOverviewDialog* d) { return d->isVisible(); });
    ASSERT_NE(overview, nullptr);
    // Reads the counters anew at each call, so the same lambda serves the check now and the wait
    // after saving.
    const auto totals = [&] { return overviewTotals(overview); };
    EXPECT_EQ(totals(), u"Total: 1   Successful: 0   Needs attention: 1   Failed: 0"_s);
    EXPECT_EQ(testing::child<QLabel>(overview, "bulkImportOverviewFile")->text(), u"Supplier scan.png"_s);
    // The open overview follows the window into another language.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(overview, "bulkImportOverviewTitle")->text(), u"Преглед на груповия импорт"_s);
    EXPECT_EQ(testing::child<QPushButton>(overview, "bulkImportOverviewClose")->text(), u"Затвори"_s);
    // Back to English before the texts are compared again: the totals and the buttons below are
    // expected in that language.
    AppStrings::setScope(window.get(), Language::english);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        overview->refresh();
        EXPECT_TRUE(testing::untilStill(overview)) << suffix.toStdString();
        overview->grab().save(QDir(testing::screenshotDir()).filePath(u"import-overview-"_s + suffix + u".png"_s));
    });
    // The open overview follows a switch of theme by itself: its failed count kept the light
    // theme's dark red on the dark dialog.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Lets the palette change reach the label. There is no refresh() in this pass, in contrast
        // to the one above, so a colour that is set only when the overview is rebuilt would be
        // caught.
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::child<QLabel>(overview, "bulkImportOverviewCountFailed")->palette().color(QPalette::WindowText),
            themeOf(overview).scheme.error)
            << suffix.toStdString();
    });
    overview->refresh();
    QCoreApplication::processEvents();
    // A refresh can leave old buttons behind for a moment, so the visible one is picked, after the
    // refresh and not before it.
    QPushButton* complete = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        for (auto* button : overview->findChildren<QPushButton*>(u"bulkImportOverviewCorrect"_s))
            if (button->isVisible())
                complete = button;
        return complete != nullptr;
    }));
    testing::click(complete);
    review = reviewShown();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->parentWidget(), overview) << "the review lies over the overview, which keeps the input otherwise";
    testing::click(testing::child<QPushButton>(review->page(), "invoiceSaveButton"));
    // Compares the beginning of the line because the attention counter may be hidden once nothing
    // waits, which changes what follows.
    ASSERT_TRUE(testing::eventually([&] { return totals().startsWith(u"Total: 1   Successful: 1"_s); }, 20000))
        << totals().toStdString();
    EXPECT_EQ(storedCount(), u"1"_s);
    EXPECT_EQ(sql(u"select invoice_number from public.invoices where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"SCAN-REVIEW-1"_s);
    EXPECT_TRUE(account->read(importJobTrackerProvider).pending(userId, companyId).isEmpty());
    EXPECT_TRUE(testing::eventually([&] {
        // A closed dialog can remain as a hidden child, so the check asks for visible ones instead
        // of an empty list.
        const auto open = window->findChildren<ImportedInvoiceEditorDialog*>();
        return std::none_of(open.begin(), open.end(), [](auto* d) { return d->isVisible(); });
    })) << "the first save ends the review";
    EXPECT_EQ(testing::child<QLabel>(overview, "bulkImportOverviewStatus")->text(), u"SCAN-REVIEW-1"_s)
        << "the saved card names its invoice";
    testing::click(testing::child<QPushButton>(overview, "bulkImportOverviewClose"));
    ASSERT_TRUE(testing::eventually([&] { return overviewClosed; }));
}

// Many supplier documents read in one run: a clean one is stored with its document, one that needs
// a look waits in the overview, the unreadable ones are listed with their reason; while one waits,
// the next run shows it again instead of reading new files.
TEST_F(NoteEntryTest, ABulkImportStoresTheCleanDocumentsAndListsTheRestInItsOverview)
{
    // Answers come out in the order they are queued, so they must match the order of the files:
    // the clean invoice for clean.pdf, an empty result for blurred.jpg and the one without a
    // client for nameless.PDF.
    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult clean = FakeInvoiceDocumentExtractor::sampleAnswer();
    // The blanks around the number are there to be removed: the stored row, the overview and the
    // reminder are all expected to have "BULK-CLEAN-1".
    clean.data->invoiceNumber = u"  BULK-CLEAN-1 "_s;
    InvoiceExtractionResult nameless = FakeInvoiceDocumentExtractor::sampleAnswer();
    nameless.data->invoiceNumber = u"BULK-NAMELESS-1"_s;
    nameless.data->clientName.clear();
    extractor->queue(clean);
    // A default result carries no data, which the run reports as a document that could not be
    // read, without stopping before the third file.
    extractor->queue(InvoiceExtractionResult{});
    extractor->queue(nameless);
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    QTemporaryDir folder;
    const auto fileOf = [&](const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    QStringList paths;
    // The capital extension in nameless.PDF checks that file types are compared without regard to
    // case.
    for (const QString& name : {u"clean.pdf"_s, u"blurred.jpg"_s, u"nameless.PDF"_s})
        paths.append(fileOf(name, "%PDF-1.4 scan of " + name.toUtf8()));
    QStringList reminded;
    // Set in the app container. The names it collects are compared as a whole list further down,
    // so a reminder sent twice or for a document that was not stored would fail.
    app->set(fullServiceReminderResetPoint, testing::recordingFullServiceReminders(reminded));
    int chosen = 0;
    // The chooser answers with whatever this variable holds at the time, so the refused choices
    // and the real one go through the same chooser.
    QStringList offered = paths;
    context.chooser = [&](QStringList extensions, bool many) -> QCoro::Task<QStringList> {
        ++chosen;
        EXPECT_TRUE(many);
        EXPECT_EQ(extensions, (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));
        co_return offered;
    };
    MessageHost host(window.get(), testing::systemClock());

    // A file over 10 MiB or of a type not offered refuses the whole choice: nothing is read.
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {fileOf(u"big.pdf"_s, QByteArray(10 * 1024 * 1024 + 1, 'p')), u"Error selecting files: big.pdf exceeds the 10 MB limit."_s},
        {fileOf(u"notes.gif"_s, "GIF89a"), u"Error selecting files: notes.gif is not a supported file type."_s},
    };
    for (const auto& choice : refused) {
        // Each refused choice starts with the good file clean.pdf. If the run dropped just the bad
        // file, the extractor would get a request, and the check after the loop would fail.
        offered = QStringList{paths.first(), choice.path};
        bool finished = false;
        startOwnedTask(window.get(), u"bulkImport"_s, [&]() -> QCoro::Task<void> {
            auto importing = bulkImportInvoices(context, window.get());
            co_await std::move(importing);
            finished = true;
        });
        ASSERT_TRUE(testing::eventually([&] { return finished; }));
        EXPECT_EQ(host.currentText(), choice.message);
        // Removes the message before the next round, so the second comparison cannot be met or
        // disturbed by the first text.
        host.dismissCurrent();
    }
    EXPECT_TRUE(extractor->requests().isEmpty());
    offered = paths;
    // Starts a run and returns as soon as its overview is visible. The run itself is still waiting
    // at that point, and done turns true after the overview is closed. The flag is passed by
    // reference and must outlive the run, so each run gets its own.
    const auto runBulk = [&](bool& done) {
        startOwnedTask(window.get(), u"bulkImport"_s, [&]() -> QCoro::Task<void> {
            auto importing = bulkImportInvoices(context, window.get());
            co_await std::move(importing);
            done = true;
        });
        return testing::eventuallyLastChild<BulkImportOverviewDialog>(window.get(), "bulkImportOverviewDialog",
            [](BulkImportOverviewDialog* d) { return d->isVisible(); }, 20000);
    };
    bool done = false;
    BulkImportOverviewDialog* overview = runBulk(done);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overviewTotals(overview),
        u"Total: 3   Successful: 1   Needs attention: 1   Failed: 1"_s);
    QStringList rows;
    const auto files = overview->findChildren<QLabel*>(u"bulkImportOverviewFile"_s);
    const auto states = overview->findChildren<QLabel*>(u"bulkImportOverviewStatus"_s);
    // Stops at the shorter of the two lists. If a row lacked its state, the result would have too
    // few entries and the comparison below would show it.
    for (qsizetype i = 0; i < files.size() && i < states.size(); ++i)
        rows.append(files.at(i)->text() + u" | "_s + states.at(i)->text());
    EXPECT_EQ(rows, (QStringList{u"clean.pdf | BULK-CLEAN-1"_s,
                        u"blurred.jpg | Could not extract data from this document."_s,
                        u"nameless.PDF | Needs attention"_s}));
    EXPECT_EQ(extractor->requests().size(), 3);
    // coalesce turns a missing address into an empty string, so the last part reads "false"
    // instead of making the whole joined text null. The query returns the one stored invoice of
    // the company.
    EXPECT_EQ(sql(u"select invoice_number || ' ' || payment_type || ' ' || status || ' ' || (coalesce(file_url, '') <> '')::text "
                  "from public.invoices where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"BULK-CLEAN-1 credit received true"_s)
        << "stored as a received supplier invoice with its document, its number trimmed";
    EXPECT_EQ(reminded, QStringList{u"BULK-CLEAN-1"_s}) << "the stored invoices go to the full-service reminders once";
    ASSERT_EQ(account->read(importJobTrackerProvider).pending(userId, companyId).size(), 1);
    EXPECT_EQ(account->read(importJobTrackerProvider).pending(userId, companyId).first().draft.invoiceNumber,
        u"BULK-NAMELESS-1"_s);
    // The open overview follows the window into another language.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(overview, "bulkImportOverviewTitle")->text(), u"Преглед на груповия импорт"_s);
    EXPECT_EQ(testing::child<QPushButton>(overview, "bulkImportOverviewClose")->text(), u"Затвори"_s);
    AppStrings::setScope(window.get(), Language::english);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The open overview follows a switch of theme: its failed count kept the light theme's red.
        QCoreApplication::processEvents();
        const QImage failed = testing::child<QLabel>(overview, "bulkImportOverviewCountFailed")->grab().toImage();
        // Counts pixels of exactly the theme's error colour in a picture of the label. This checks
        // what was painted and not just the palette. Softened letter edges have other colours, so
        // one exact match is enough.
        int inErrorInk = 0;
        for (int y = 0; y < failed.height(); ++y)
            for (int x = 0; x < failed.width(); ++x)
                inErrorInk += failed.pixel(x, y) == themeOf(overview).scheme.error.rgb() ? 1 : 0;
        EXPECT_GT(inErrorInk, 0) << suffix.toStdString();
        overview->refresh();
        EXPECT_TRUE(testing::untilStill(overview)) << suffix.toStdString();
        overview->grab().save(QDir(testing::screenshotDir()).filePath(u"bulk-import-overview-"_s + suffix + u".png"_s));
    });
    testing::click(testing::child<QPushButton>(overview, "bulkImportOverviewClose"));
    ASSERT_TRUE(testing::eventually([&] { return done; }));

    bool again = false;
    // The second run finds BULK-NAMELESS-1 still waiting and goes straight to the overview.
    overview = runBulk(again);
    ASSERT_NE(overview, nullptr);
    // Two refused choices and one accepted one make three. The second run must not add a fourth.
    EXPECT_EQ(chosen, 3) << "no file is chosen while a document waits for review";
    // This overview covers the waiting document alone: the stored and the unreadable file of the
    // first run are no longer counted.
    EXPECT_EQ(overviewTotals(overview),
        u"Total: 1   Successful: 0   Needs attention: 1   Failed: 0"_s);
    testing::click(testing::child<QPushButton>(overview, "bulkImportOverviewClose"));
    ASSERT_TRUE(testing::eventually([&] { return again; }));
}

// Cancel on the progress finishes the document under way and reads no further one.
TEST_F(NoteEntryTest, ABulkImportStopsAtCancelAfterTheDocumentUnderWay)
{
    auto extractor = std::make_shared<FakeInvoiceDocumentExtractor>();
    InvoiceExtractionResult first = FakeInvoiceDocumentExtractor::sampleAnswer();
    first.data->invoiceNumber = u"BULK-FIRST-1"_s;
    // One answer for two files: the second document must never be asked for.
    extractor->queue(first);
    bool cancelled = false;
    // Runs while the extractor is busy with a document, the one moment when Cancel can be pressed
    // with a read under way. The flag limits it to a single click and tells the test later that
    // the button was there to press.
    extractor->setInFlight([&](const InvoiceExtractionRequest&) -> QCoro::Task<void> {
        // The progress is open while the document is read.
        for (QPushButton* button : window->findChildren<QPushButton*>(u"importProgressCancel"_s)) {
            if (button->isVisible() && button->isEnabled() && !cancelled) {
                button->click();
                cancelled = true;
            }
        }
        co_return;
    });
    account->set(invoiceDocumentExtractorProvider, std::shared_ptr<InvoiceDocumentExtractor>(extractor));
    QTemporaryDir folder;
    QStringList paths;
    for (const QString& name : {u"first.pdf"_s, u"second.pdf"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 " + name.toUtf8());
        paths.append(file.fileName());
    }
    context.chooser = [&](QStringList, bool) -> QCoro::Task<QStringList> { co_return paths; };
    bool done = false;
    startOwnedTask(window.get(), u"bulkImport"_s, [&]() -> QCoro::Task<void> {
        auto importing = bulkImportInvoices(context, window.get());
        co_await std::move(importing);
        done = true;
    });
    auto* overview = testing::eventuallyLastChild<BulkImportOverviewDialog>(window.get(), "bulkImportOverviewDialog",
        [](BulkImportOverviewDialog* d) { return d->isVisible(); }, 20000);
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(cancelled) << "the progress of many documents offers Cancel";
    EXPECT_EQ(extractor->requests().size(), 1);
    // The total is 1 and not 2, because the document that was never read does not count. The
    // attention counter is hidden and so missing from the line.
    EXPECT_EQ(overviewTotals(overview),
        u"Total: 1   Successful: 1   Failed: 0"_s);
    // string_agg would join several numbers with commas, so a second stored invoice would change
    // the text.
    EXPECT_EQ(sql(u"select string_agg(invoice_number, ',') from public.invoices where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"BULK-FIRST-1"_s);
    testing::click(testing::child<QPushButton>(overview, "bulkImportOverviewClose"));
    ASSERT_TRUE(testing::eventually([&] { return done; }));
}

// A review whose account or company changed meanwhile saves nothing and says why.
TEST_F(NoteEntryTest, AReviewAfterTheCompanyChangedSavesNothing)
{
    // Read through scopeCurrent at the time of the call, so changing this variable later acts like
    // a switch of account behind an open review.
    bool current = true;
    ImportedInvoiceReview draft;
    draft.draft = FakeInvoiceDocumentExtractor::sampleAnswer().data.value();
    draft.draft.invoiceNumber = u"SCAN-STALE-1"_s;
    draft.scopeCurrent = [&] { return current; };
    // A message host on the window itself, made to show where the refusal does not appear at first
    // and where it goes once the review is closed.
    MessageHost host(window.get(), testing::systemClock());
    std::optional<std::optional<Invoice>> result;
    startOwnedTask(window.get(), u"review"_s, [&]() -> QCoro::Task<void> {
        auto reviewing = showImportedInvoiceEditorDialog(context, window.get(), draft);
        result = co_await std::move(reviewing);
    });
    auto* review = testing::eventuallyLastChild<ImportedInvoiceEditorDialog>(window.get(), "importedInvoiceEditorDialog",
        [](ImportedInvoiceEditorDialog* d) { return d->isVisible() && d->page() && !d->page()->controller().isPreparing(); });
    ASSERT_NE(review, nullptr);
    // Flipped after the editor is ready, so opening succeeds and the save is the step that meets
    // the changed account.
    current = false;
    testing::click(testing::child<QPushButton>(review->page(), "invoiceSaveButton"));
    // The refusal is drawn over the review, which covers the window's own messages.
    MessageHost* shown = MessageHost::of(review->page());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window(), review->window()) << "drawn in the review's window";
    const QString refused = u"The signed-in account changed. Close and reopen this dialog."_s;
    // Waits for text and visibility together, as a message that is set but not on screen would not
    // reach the user.
    ASSERT_TRUE(testing::eventually([&] { return shown->currentText() == refused && shown->isVisible(); }))
        << shown->currentText().toStdString();
    EXPECT_TRUE(host.currentText().isEmpty()) << host.currentText().toStdString();
    EXPECT_FALSE(result.has_value()) << "the review stays open";
    EXPECT_EQ(sql(u"select count(*)::text from public.invoices where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"0"_s);
    review->reject();
    // Closed at once, or after the unsaved-changes question when the guard asks one.
    QDialog* question = nullptr;
    // Either outcome ends the wait: the result has arrived, or a question is visible and has to be
    // answered with Discard first.
    ASSERT_TRUE(testing::eventually([&] {
        for (QDialog* d : window->findChildren<QDialog*>(u"unsavedChangesDialog"_s))
            if (d->isVisible())
                question = d;
        return result.has_value() || question;
    }));
    if (question)
        testing::click(testing::child<QPushButton>(question, "unsavedDiscard"));
    ASSERT_TRUE(testing::eventually([&] { return result.has_value(); }));
    // The review has answered, and its answer holds no invoice.
    EXPECT_FALSE(result->has_value());
    // The message still on screen when the review closed goes on over the window.
    EXPECT_EQ(host.currentText(), refused);
}

// The finance report screen's actions over the company's real trucks: the options start from the
// interface's language and, for the register only, the truck chosen on the finance screens among
// the trucks (trailers left out, by plate).
TEST_F(NoteEntryTest, FinanceReportOptionsStartFromTheScreen)
{
    // Inserted with the higher plate first, so the order CB 1000 AA, CB 2000 BB expected later can
    // only come from sorting.
    for (const char* plate : {"CB 2000 BB", "CB 1000 AA"})
        seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, 'truck')"_s,
            nlohmann::json::array({companyId.toStdString(), plate}));
    // The trailer's plate would sort to the front, so it could not go unnoticed in the list. Its
    // type is written with a capital, unlike 'truck' above.
    seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CB 0500 TR', 'Trailer')"_s,
        nlohmann::json::array({companyId.toStdString()}));
    const QString second = *seed.value(u"select id::text from public.trucks where plate_number = 'CB 2000 BB'"_s);
    // Chosen before either request is made, so the first report has a truck it could wrongly take
    // over.
    account->set(financeTruckFilterProvider, std::optional<QString>(second));
    FinanceReportScreen screen;
    screen.widget = window.get();
    screen.account = account.get();
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};

    QList<TruckAllocationOption> offered;
    FinanceReportRequest request = runTask(
        financeReportOptionsRequest(screen, march, FinanceReportType::revenueExpenseStatement, &offered));
    EXPECT_TRUE(offered.isEmpty()) << "another report does not read an empty truck list again";
    EXPECT_FALSE(request.truckAllocation.has_value()) << "only the register starts with the chosen truck";
    EXPECT_EQ(request.language, ReportLanguage::english);
    EXPECT_EQ(request.period, march);

    AppStrings::setScope(window.get(), Language::bulgarian);
    // The same period and the same chosen truck as before; the report type and the window's
    // language are what changed, so the differences in the request come from those two.
    request = runTask(financeReportOptionsRequest(screen, march, FinanceReportType::financialDocumentRegister, &offered));
    QStringList plates;
    for (const TruckAllocationOption& option : offered)
        plates.append(option.label);
    EXPECT_EQ(plates, (QStringList{u"CB 1000 AA"_s, u"CB 2000 BB"_s}));
    EXPECT_EQ(request.truckAllocation, second);
    EXPECT_EQ(request.language, ReportLanguage::bulgarian);
    // An id that no truck has. The selection on the finance screens can outlive its truck, and the
    // request must then start without one.
    account->set(financeTruckFilterProvider, std::optional<QString>(u"gone-truck"_s));
    request = runTask(financeReportOptionsRequest(screen, march, FinanceReportType::financialDocumentRegister, &offered));
    EXPECT_FALSE(request.truckAllocation.has_value()) << "a truck no longer in the fleet is not preselected";
    // Reset so that the dialog opened below is in English again.
    AppStrings::setScope(window.get(), Language::english);

    // The dialog opens with the request; closing it answers nothing.
    std::optional<std::optional<FinanceReportRequest>> asked;
    startOwnedTask(window.get(), u"reportOptions"_s, [&]() -> QCoro::Task<void> {
        auto asking = askFinanceReportOptions(screen, march, FinanceReportType::financialDocumentRegister);
        asked = co_await std::move(asking);
    });
    auto* options = testing::eventuallyLastChild<QDialog>(window.get(), "financeReportFilterDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(options, nullptr);
    // Two trucks plus the entry for all documents make 3; the trailer is left out here too.
    EXPECT_EQ(testing::child<QComboBox>(options, "financeReportAllocation")->count(), 3) << "all documents and two trucks";
    options->reject();
    // The outer optional shows that the dialog has returned, and the empty inner one that
    // rejecting it asks for no report.
    ASSERT_TRUE(testing::eventually([&] { return asked.has_value(); }));
    EXPECT_FALSE(asked->has_value());
}

} // namespace
} // namespace quorvane
