// The note repositories against the real local backend: numbers shared with invoices in both
// modes, typed numbers refused or drawn again, a racing insert, saves under the revision, the
// cached list and single reads, the overdue sweep, stored PDFs and their refresh race, the invoice
// search by note numbers, the payment-term restart of a work order, and every read and write as a
// user of another company.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/util/SofiaTime.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "domain/fleet/LiveListFeed.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceSearchTokenBackfill.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NotesRepository.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/TripDocumentPaymentTerms.h"
#include "testing/ManualClock.h"
#include "finance/tests/DamagedDocumentAnswers.h"
#include "finance/tests/SessionEndingCacheWriter.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/ExpectedWarnings.h"
#include "testing/Latch.h"
#include "finance/tests/CompanyStorageSignIn.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// The system clock, shifted on demand, whose short waits are recorded and end at once: the
// creation loop's waits are seen without being waited for.
class RecordingClock final : public Clock {
public:
    // The shift moves only what callers read as the time. Timers still run on the real clock, so a
    // test can make a cache old without making requests time out.
    Instant now() const override { return testing::systemClock().now().addSecs(shiftSeconds); }
    // Only delays above 0 and below 1000 ms are recorded and cut to nothing. A wait of 50 is noted
    // and fires at once, while 0 or 30000 passes through unchanged, so long limits keep their real
    // length.
    TimerHandle startTimer(Duration delay, std::function<void()> callback) override
    {
        if (delay > Duration(0) && delay < Duration(1000)) {
            waits.append(int(delay.count()));
            delay = Duration(0);
        }
        return testing::systemClock().startTimer(delay, std::move(callback));
    }
    // In milliseconds, in the order they were asked for. Tests clear it right before the call they
    // measure, because earlier calls through the same client may have added to it.
    QList<int> waits;
    qint64 shiftSeconds = 0;
};

// Before the first save call, inserts a credit note of the same company with the number the save
// is about to use: the unique constraint, not the client's check, refuses the second.
class RacingInsert final : public BackendHttpClient {
public:
    // The seed is held by reference and has to outlive this client, which is why the fixture
    // declares it first.
    RacingInsert(std::shared_ptr<BackendHttpClient> next, testing::AccountSeed& seed) : m_next(std::move(next)), m_seed(seed) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        // Every other request, and every save once no race is left, goes straight on to the next
        // client.
        if (racesLeft > 0 && request.url.path().endsWith(u"/rpc/save_finance_document"_qs)) {
            // Counted down before the insert, so with racesLeft = 1 only the first save meets a
            // competitor and the repeated save gets through.
            --racesLeft;
            // The number is read from the header of the save itself, since a drawn number is not
            // known to the test beforehand. The field is that of a credit note, so races are set
            // up only ahead of credit note saves.
            const Json body = Json::parse(request.body.toStdString());
            const std::string number = body["p_header"]["credit_note_number"].get<std::string>();
            // Runs to its end before the request is passed on, so the competing row is certain to
            // be there when the save arrives. It goes through the seed and not through the client,
            // and so is not counted among the client's requests.
            m_seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date) values ($1, $2, "
                        "'2025-03-01')"_qs,
                nlohmann::json::array({companyId.toStdString(), number}));
        }
        co_return co_await m_next->send(std::move(request));
    }
    int racesLeft = 0;
    QString companyId;

private:
    std::shared_ptr<BackendHttpClient> m_next;
    testing::AccountSeed& m_seed;
};

// The note repositories of the test over no invoice steps, no PDFs drawn; counts the refreshes.
class NoteRestartServices final : public TripPaymentTermServices {
public:
    NoteRestartServices(InvoiceRepository& invoices, DebitNotesRepository& debits, CreditNotesRepository& credits)
        : m_invoices(invoices)
        , m_debits(debits)
        , m_credits(credits)
    {
    }

    InvoiceRepository& invoices() override { return m_invoices; }
    DebitNotesRepository& debitNotes() override { return m_debits; }
    CreditNotesRepository& creditNotes() override { return m_credits; }
    QCoro::Task<std::optional<Invoice>> markReceivedAndRefresh(Invoice, std::optional<QDate>, std::function<void()>,
        bool) override
    {
        // No invoice is handed back, so the restart reports only what it did to the notes.
        co_return std::nullopt;
    }
    QCoro::Task<NotePdfPreferences> loadPdfPreferences() override { co_return NotePdfPreferences{}; }
    QCoro::Task<CompanyProfile> loadCompanyProfile() override { co_return CompanyProfile{}; }
    NotePdfRenderer& renderer() override { return m_renderer; }
    // The two counters show how often a restart told its owner to refresh a list, separately for
    // each kind.
    void debitNotesChanged() override { ++debitChanges; }
    void creditNotesChanged() override { ++creditChanges; }

    int debitChanges = 0;
    int creditChanges = 0;

private:
    InvoiceRepository& m_invoices;
    DebitNotesRepository& m_debits;
    CreditNotesRepository& m_credits;
    UnavailableNotePdfRenderer m_renderer;
};

// Every test works in a company made for it. Requests pass from the client through the counting
// client to the racing one and on to the real chain, so a test can count them, race them or let
// the backend fail them. The three repositories share that client and the fixture's encryption.
class NotesRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults live in the backend, not in the fixture, so one left over from elsewhere would
        // already disturb the sign-in below.
        seed.clearFaults();
        // Fills companyId and userId and loads the company key. Everything after it in SetUp needs
        // them, hence the fatal assertion.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Notes Transport"_qs, u"notes"_qs, companyId, userId));
        racing->companyId = companyId;
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        credits = std::make_unique<CreditNotesRepository>(*client, encryption.fields, storage.get());
        debits = std::make_unique<DebitNotesRepository>(*client, encryption.fields, storage.get());
        invoices = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
    }
    // Needed as well as the clearing at the start: a test that stops at a failed assertion never
    // reaches its own clearFaults, and some faults are set to repeat without end.
    void TearDown() override { seed.clearFaults(); }

    // One unit at 100, so a document's total follows from its number of lines. The trip is set
    // only when one is given, which keeps a line without a trip unset rather than holding an empty
    // id.
    static InvoiceLineItem line(qint64 position, const QString& description, const QString& trip = {})
    {
        InvoiceLineItem l;
        l.position = position;
        l.description = description;
        l.quantity = 1;
        l.unitPrice = 100;
        if (!trip.isEmpty())
            l.tripId = trip;
        return l;
    }

    // Has no due date and no payment direction, so tests can see what the code under test derives
    // for them. An empty number asks the repository to draw one.
    static CreditNote creditDraft(const QString& number = {})
    {
        CreditNote note;
        note.creditNoteNumber = number;
        note.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
        note.clientName = u"Acme Logistics"_qs;
        note.clientVatNumber = u"BG123456789"_qs;
        note.reason = u"Returned pallets"_qs;
        note.status = DocumentStatus::received;
        note.currency = u"EUR"_qs;
        // The payment term test relies on the 45 in this text.
        note.paymentTerms = u"Net 45 days"_qs;
        // Deliberately out of order, so that a read returning "First" at index 0 proves the
        // sorting by position.
        note.items = {line(1, u"Second"_qs), line(0, u"First"_qs)};
        return note;
    }

    // An outgoing note that is already sent. It has no payment terms, which leads the restart of a
    // term to its fallback of 30 days.
    static DebitNote debitDraft(const QString& number = {})
    {
        DebitNote note;
        note.debitNoteNumber = number;
        note.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
        note.dueDate = *Instant::parseIso(u"2025-04-09"_qs);
        note.clientName = u"Acme Logistics"_qs;
        note.reason = u"Extra waiting hours"_qs;
        note.status = DocumentStatus::sent;
        note.paymentType = PaymentType::debit;
        note.currency = u"EUR"_qs;
        note.items = {line(0, u"Waiting"_qs)};
        return note;
    }

    // Unlike the two drafts this stores the invoice at once and returns it as stored, with its id
    // and, for an empty number, the drawn one.
    Invoice invoice(const QString& number, PaymentType type = PaymentType::debit)
    {
        Invoice i;
        i.invoiceNumber = number;
        i.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
        i.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
        i.clientName = u"Acme Logistics"_qs;
        // An incoming invoice gets another VAT number, so it does not look like one issued to the
        // same client.
        i.clientVatNumber = type == PaymentType::credit ? u"BG999"_qs : u"BG123456789"_qs;
        i.status = InvoiceStatus::sent;
        i.paymentType = type;
        i.currency = u"EUR"_qs;
        i.items = {line(0, u"Sofia - Berlin"_qs)};
        return runTask(invoices->createInvoice(i));
    }

    // A statement that yields no value gives an empty string, so a missing row shows up as a
    // failed comparison instead of an exception.
    QString sql(const QString& statement, const nlohmann::json& params = nlohmann::json::array())
    {
        return seed.value(statement, params).value_or(QString());
    }

    // Counts the objects of the whole bucket, not of one company. It is therefore only meaningful
    // as a comparison of before and after.
    QString objectCount() { return sql(u"select count(*)::text from storage.objects where bucket_id = 'invoice_files'"_qs); }

    // A separate client signed in to a company of its own on the same backend. No encryption key
    // is loaded here; tests that read or write encrypted columns through it load one themselves.
    std::unique_ptr<BackendClient> otherCompanyClient(QString* otherCompany = nullptr)
    {
        auto other = testing::newBackendClient();
        const QString company = seed.createCompany(u"Other Transport"_qs);
        seed.signInMember(*other, company, u"othernotes"_qs);
        if (otherCompany)
            *otherCompany = company;
        return other;
    }

    // The order of these members matters. Each is built from the ones above it, and they are
    // destroyed from the bottom up, so the repositories go before the client and the client before
    // the clock and the seed.
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    RecordingClock clock;
    std::shared_ptr<RacingInsert> racing = std::make_shared<RacingInsert>(buildBackendHttpClient(nullptr, testing::systemClock()), seed);
    // The outermost layer sees every request the client sends, repeated ones included. Tests use
    // its counts to tell a read from the backend from an answer out of a cache.
    std::shared_ptr<testing::CountingHttpClient> http = std::make_shared<testing::CountingHttpClient>(racing);
    std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(
        BackendConfig{QUrl(testing::accountBackend().baseUrl()), QString::fromLatin1(testing::accountBackend().anonKey())},
        http, clock);
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<CreditNotesRepository> credits;
    std::unique_ptr<DebitNotesRepository> debits;
    std::unique_ptr<InvoiceRepository> invoices;
    QString companyId;
    QString userId;
};

// An empty result means nothing was thrown, so comparing it with an expected message also fails
// when the call unexpectedly succeeds.
QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// An index load that fails before it waits for anything.
QCoro::Task<FinanceDocumentIndex> indexLoadFailingAtOnce()
{
    throw StateError(u"The index could not be read"_qs);
    // Never reached, but it makes the function a coroutine. The exception is then kept in the
    // returned task and surfaces when that is awaited, instead of leaving the call itself.
    co_return FinanceDocumentIndex{};
}

// The company's index read from the backend once `gate` is open.
QCoro::Task<FinanceDocumentIndex> indexLoadAfter(testing::Latch& gate, BackendClient& client)
{
    // The gate and the client are taken by reference and used after the first suspension, so the
    // caller has to keep both alive until the task has ended.
    auto passing = testing::passLatch(gate);
    co_await std::move(passing);
    auto reading = readFinanceDocumentIndex(client);
    FinanceDocumentIndex index = co_await std::move(reading);
    co_return index;
}

TEST_F(NotesRepositoryTest, NumbersAreSharedWithInvoicesInBothModes)
{
    // An empty number makes the invoice draw one too, so all three documents below take theirs
    // from the same March 2025 series.
    const Invoice outgoing = invoice({});
    const CreditNote credit = runTask(credits->createCreditNote(creditDraft()));
    const DebitNote debit = runTask(debits->createDebitNote(debitDraft()));
    for (const QString& number : {outgoing.invoiceNumber, credit.creditNoteNumber, debit.debitNoteNumber})
        EXPECT_TRUE(isMonthlyNumberForDate(number, QDate(2025, 3, 1))) << number.toStdString();
    EXPECT_EQ(QSet<QString>({outgoing.invoiceNumber, credit.creditNoteNumber, debit.debitNoteNumber}).size(), 3)
        << "one number space";
    EXPECT_EQ(credit.status, DocumentStatus::received);
    EXPECT_EQ(debit.status, DocumentStatus::sent);
    ASSERT_EQ(credit.items.size(), 2);
    EXPECT_EQ(credit.items[0].description, u"First"_qs) << "lines in position order, decrypted";
    // Read by SQL to see the column as it lies in the table, where an encrypted value is a JSON
    // object and not the client's name.
    EXPECT_TRUE(sql(u"select client_name from public.credit_notes where id = $1"_qs,
        nlohmann::json::array({credit.id->toStdString()})).startsWith(u"{"_qs)) << "stored encrypted";
    // A field the draft leaves unset is stored as null and not as an encrypted empty text, and the
    // row carries the signed-in user. PostgreSQL gives the boolean back as "t".
    EXPECT_EQ(sql(u"select client_eik is null and user_id::text = $2 from public.credit_notes where id = $1"_qs,
                  nlohmann::json::array({credit.id->toStdString(), userId.toStdString()})),
        u"t"_qs);

    // The 250 is the number to start above, so the first consecutive one has to be greater.
    const DebitNote consecutive = runTask(debits->createDebitNote(debitDraft(), 250, InvoiceNumberingMode::consecutive));
    EXPECT_GT(consecutive.debitNoteNumber.toLongLong(), 250) << consecutive.debitNoteNumber.toStdString();
    // Passes 250 again and still gets the debit note's number plus one: what is already in use
    // counts across both tables, not only the given start.
    const CreditNote next = runTask(credits->createCreditNote(creditDraft(), 250, std::nullopt, InvoiceNumberingMode::consecutive));
    EXPECT_EQ(next.creditNoteNumber.toLongLong(), consecutive.debitNoteNumber.toLongLong() + 1);
    // A company id of blanks counts as empty and is refused by name.
    EXPECT_EQ(messageOf([&] { runTask(credits->nextNumber(u"  "_qs, credit.issueDate, 0, InvoiceNumberingMode::monthly)); }),
        u"Invalid argument (companyId): must not be empty"_qs);
    EXPECT_EQ(runTask(credits->currentCompanyId()), companyId);
}

TEST_F(NotesRepositoryTest, TakenNumbersAreRefusedOrDrawnAgain)
{
    // The two invoices differ in direction: INV-77 is outgoing and occupies its number, SUP-1 is
    // incoming and does not.
    invoice(u"INV-77"_qs);
    invoice(u"SUP-1"_qs, PaymentType::credit);
    const DebitNote debit = runTask(debits->createDebitNote(debitDraft(u"DN-1"_qs)));
    const CreditNote credit = runTask(credits->createCreditNote(creditDraft(u"  CN-1 "_qs)));
    EXPECT_EQ(credit.creditNoteNumber, u"CN-1"_qs) << "trimmed at creation";

    // The flag picks the repository that is asked, which decides whose table the excluded id
    // belongs to. The same number with the same exclusion can therefore be free for one kind and
    // taken for the other.
    struct Case {
        QString number;
        std::optional<QString> exclude;
        bool credit;
        bool taken;
    } cases[] = {
        {u"INV-77"_qs, std::nullopt, true, true},
        {u" INV-77 "_qs, std::nullopt, false, true},
        {u"SUP-1"_qs, std::nullopt, true, false},       // incoming invoices keep no number
        {u"DN-1"_qs, std::nullopt, true, true},
        {u"DN-1"_qs, *debit.id, false, false},          // its own number
        {u"DN-1"_qs, *debit.id, true, true},            // the exclusion is the other table's
        {u"CN-1"_qs, *credit.id, true, false},
        {u"CN-1"_qs, *credit.id, false, true},
        {u"   "_qs, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        const bool taken = c.credit ? runTask(credits->isNumberTaken(c.number, c.exclude))
                                    : runTask(debits->isNumberTaken(c.number, c.exclude));
        EXPECT_EQ(taken, c.taken) << c.number.toStdString() << (c.credit ? " credit" : " debit");
    }
    // Asked without an exclusion, the shared check finds the number in whichever table holds it.
    EXPECT_TRUE(runTask(isFinanceDocumentNumberTaken(*client, u"CN-1"_qs)));

    clock.waits.clear();
    // A typed number that is not of the monthly form is the user's own choice, so it is refused at
    // once and not replaced by another.
    EXPECT_EQ(messageOf([&] { runTask(credits->createCreditNote(creditDraft(u"INV-77"_qs))); }),
        u"Document number INV-77 already exists."_qs);
    EXPECT_TRUE(clock.waits.isEmpty()) << "no number drawn";

    // A typed monthly number of the issue month that is taken: the next attempt draws one.
    const QString monthly = runTask(credits->createCreditNote(creditDraft())).creditNoteNumber;
    // Cleared here because drawing the number above went through the same clock.
    clock.waits.clear();
    const CreditNote drawn = runTask(credits->createCreditNote(creditDraft(monthly)));
    EXPECT_NE(drawn.creditNoteNumber, monthly);
    EXPECT_TRUE(isMonthlyNumberForDate(drawn.creditNoteNumber, QDate(2025, 3, 1)));
    // One wait means one repeat: the first attempt found the typed number taken, and the second,
    // 50 ms later, drew a new one.
    EXPECT_EQ(clock.waits, QList<int>({50}));
    // The issue month is the company's: made at 01:30 on 1 January in Sofia (23:30 UTC the day
    // before), the taken January number typed again gives way to the next one.
    CreditNote newYear = creditDraft();
    newYear.issueDate = *Instant::parseIso(u"2026-12-31T23:30:00Z"_qs);
    const QString january = runTask(credits->createCreditNote(newYear)).creditNoteNumber;
    // Judged by its UTC date the note would belong to December 2026. A January 2027 number shows
    // that the month is taken from the Sofia day.
    ASSERT_TRUE(isMonthlyNumberForDate(january, QDate(2027, 1, 1))) << january.toStdString();
    newYear.creditNoteNumber = january;
    // Had the month been read in UTC, the January number would not be of the issue month's form
    // and would be refused like INV-77 instead of being replaced.
    EXPECT_NE(runTask(credits->createCreditNote(newYear)).creditNoteNumber, january);

    CreditNote renamed = credit;
    // The number of a debit note is refused for a credit note on saving too, not only on creation.
    renamed.creditNoteNumber = u"DN-1"_qs;
    EXPECT_EQ(messageOf([&] { runTask(credits->saveCreditNote(renamed)); }), u"Document number DN-1 already exists."_qs);
    // Saving a note under its own number has to pass, which works only because the check leaves
    // out the note being saved.
    const CreditNote same = runTask(credits->saveCreditNote(credit));
    EXPECT_EQ(same.creditNoteNumber, u"CN-1"_qs);

    // Preparation: a taken number of another month's monthly form is kept.
    CreditNote old = creditDraft(u"2025030099"_qs);
    runTask(credits->createCreditNote(old));
    // Preparing a number does not refuse a taken one. The result is the number as typed, although
    // the line above has just stored it.
    EXPECT_EQ(runTask(prepareCreditNoteNumber(*credits, old)).creditNoteNumber, u"2025030099"_qs);
    // A number that is free comes back only trimmed.
    EXPECT_EQ(runTask(prepareCreditNoteNumber(*credits, creditDraft(u" CN-9 "_qs))).creditNoteNumber, u"CN-9"_qs);
    EXPECT_EQ(runTask(prepareDebitNoteNumber(*debits, debitDraft(u"CN-1"_qs))).debitNoteNumber, u"CN-1"_qs)
        << "taken but not of this month's form";
}

TEST_F(NotesRepositoryTest, ARacingInsertIsMetByAFreshNumberOrRefused)
{
    // The number is drawn and found free, then the competitor takes it between that check and the
    // save. The save is refused by the constraint, and the second attempt draws another.
    racing->racesLeft = 1;
    clock.waits.clear();
    const CreditNote created = runTask(credits->createCreditNote(creditDraft()));
    EXPECT_EQ(clock.waits, QList<int>({50}));
    // Counted in the table, because the refused attempt must not have left a row behind: only the
    // competitor's note and the one finally saved may exist.
    EXPECT_EQ(sql(u"select count(*)::text from public.credit_notes where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"2"_qs) << "the racer's and ours";

    racing->racesLeft = 1;
    // For a number the user typed, the constraint's refusal is turned into the same message as the
    // ordinary check gives, so the caller need not tell the two apart.
    EXPECT_EQ(messageOf([&] { runTask(credits->createCreditNote(creditDraft(u"CN-RACE"_qs))); }),
        u"Document number CN-RACE already exists."_qs);

    // Refused five times: four numbers drawn after 50..200 ms, the fifth refusal reaches the caller.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"}, {"status", 409},
        {"code", "23505"},
        {"message", "duplicate key value violates unique constraint \"debit_notes_company_debit_note_number_unique\""},
        {"times", 5}});
    clock.waits.clear();
    // Written out instead of using messageOf because the code of the failure is what counts here.
    // 23505 is PostgreSQL's code for a unique violation, and it reaches the caller unchanged.
    try {
        runTask(debits->createDebitNote(debitDraft()));
        FAIL();
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"23505"_qs);
    }
    // The wait grows by 50 ms with each attempt. The fifth refusal is followed by none, since no
    // sixth attempt comes.
    EXPECT_EQ(clock.waits, QList<int>({50, 100, 150, 200}));
    Q_UNUSED(created);
}

TEST_F(NotesRepositoryTest, SavedUnderTheRevisionAndReadBack)
{
    const CreditNote created = runTask(credits->createCreditNote(creditDraft()));
    // The copy keeps the updatedAt of the created note. That is the revision the save is checked
    // against.
    CreditNote changed = created;
    changed.reason = u"Damaged goods"_qs;
    // Two lines are replaced by one, so the read back shows that lines missing from the saved note
    // are gone.
    changed.items = {line(0, u"Only"_qs)};
    const CreditNote saved = runTask(credits->saveCreditNote(changed));
    EXPECT_EQ(saved.reason, u"Damaged goods"_qs);
    ASSERT_EQ(saved.items.size(), 1);
    // Every save gives the row a new revision, so whoever goes on editing has to continue from the
    // returned note and not from the one passed in.
    EXPECT_NE(saved.updatedAt, created.updatedAt);
    // The note still carries the revision from before the first save. Accepting it would overwrite
    // a change its holder has never seen.
    EXPECT_THROW(runTask(credits->saveCreditNote(changed)), RevisionConflictError) << "stale revision";
    EXPECT_EQ(runTask(credits->getById(*created.id))->reason, u"Damaged goods"_qs) << "nothing written";
    // An id that matches no row is an empty result, not a failure.
    EXPECT_FALSE(runTask(credits->getById(u"00000000-0000-0000-0000-000000000000"_qs)));

    // A save only changes stored notes. A draft without an id is turned away and is not created on
    // the way.
    CreditNote unsaved = creditDraft(u"X"_qs);
    EXPECT_EQ(messageOf([&] { runTask(credits->saveCreditNote(unsaved)); }), u"Cannot update credit note without ID"_qs);
    // From here on the client has no user, which both the save of a stored note and the creation
    // of a new one must notice and name.
    runTask(client->auth().signOut());
    EXPECT_EQ(messageOf([&] { runTask(credits->saveCreditNote(saved)); }), u"User not authenticated"_qs);
    EXPECT_EQ(messageOf([&] { runTask(debits->createDebitNote(debitDraft())); }), u"User not authenticated"_qs);
}

TEST_F(NotesRepositoryTest, TheListIsCachedOrderedAndInvalidated)
{
    // Created one after the other, so their creation times differ and the order of the two is
    // settled.
    const CreditNote first = runTask(credits->createCreditNote(creditDraft()));
    const CreditNote second = runTask(credits->createCreditNote(creditDraft()));
    // One statement: both rows carry the same creation time.
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date) values "
              "($1, 'TWIN-1', '2025-03-01'), ($1, 'TWIN-2', '2025-03-01')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The creations above sent requests of their own, so the counting starts afresh before the
    // first list read.
    http->counts.clear();
    const QList<CreditNote> listed = runTask(credits->getCreditNotes());
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0].createdAt, listed[1].createdAt);
    EXPECT_GT(*listed[0].id, *listed[1].id) << "equal creation times: the higher id first";
    EXPECT_TRUE(listed[1].items.isEmpty()) << "a row without lines";
    // After the two twins, which were inserted last, comes the later of the two created notes: the
    // newest is first.
    EXPECT_EQ(listed[2].id, second.id);
    EXPECT_EQ(listed[2].items[0].description, u"First"_qs) << "lines by position";
    EXPECT_EQ(runTask(credits->getCreditNotes()), listed) << "the cached list, whole";
    EXPECT_EQ(runTask(credits->getCreditNotes()), listed) << "and again: handing it out leaves the cache whole";
    EXPECT_EQ(http->counts.value("GET /rest/v1/credit_notes"), 2) << "one read (a page and the empty page after it)";
    // The clock runs on under the shift, so "just under 300 s" leaves room for a slow machine.
    clock.shiftSeconds = 295;
    runTask(credits->getCreditNotes());
    EXPECT_EQ(http->counts.value("GET /rest/v1/credit_notes"), 2) << "under 300 s is still fresh";
    // Just past the 300 s the list is old and is read again, which takes another page and another
    // empty page: 2 + 2 = 4.
    clock.shiftSeconds = 301;
    runTask(credits->getCreditNotes());
    EXPECT_EQ(http->counts.value("GET /rest/v1/credit_notes"), 4);

    // An invalidation during a load: its callers get the list, the cache does not keep it.
    auto running = credits->getCreditNotes();
    credits->invalidateCache();
    EXPECT_EQ(runTask(std::move(running)).size(), 4);
    EXPECT_FALSE(credits->hasFreshList());

    // The live list's runs: the failure of a first load is shown as such, a later one keeps the list.
    AsyncGuard guard;
    // The runs remember what the list has already shown. All the loads below share them and carry
    // a rising number, 1 to 4, which is how a later load knows that an earlier one succeeded.
    auto runs = std::make_shared<detail::LiveListRuns>();
    QList<AsyncValue<QList<CreditNote>>> shown;
    const auto publish = [&shown](AsyncValue<QList<CreditNote>> value) { shown.append(std::move(value)); };
    // Set to fail ten times, so that a read which is repeated after a failure still ends as a
    // failure.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/credit_notes"}, {"status", 500}, {"code", "XX000"}, {"message", "unavailable"}, {"times", 10}});
    credits->invalidateCache();
    runTask(credits->loadListSafely(LiveListSink<CreditNote>(guard.ticket(), runs, 1, publish)));
    seed.clearFaults();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].hasError()) << "not an empty list";
    // The second run succeeds and replaces the shown error with the four notes.
    runTask(credits->loadListSafely(LiveListSink<CreditNote>(guard.ticket(), runs, 2, publish)));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].value().size(), 4);
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/credit_notes"}, {"status", 500}, {"code", "XX000"}, {"message", "unavailable"}, {"times", 10}});
    // Without this the load could be answered from the repository's cache and the fault would not
    // be met.
    credits->invalidateCache();
    runTask(credits->loadListSafely(LiveListSink<CreditNote>(guard.ticket(), runs, 3, publish)));
    seed.clearFaults();
    // Nothing is added for the failed run. Publishing its error would wipe a usable list off the
    // screen.
    EXPECT_EQ(shown.size(), 2) << "the shown list stays";
    AsyncGuard closed;
    // The ticket is taken before the guard advances and is therefore outdated by the time the load
    // has its result.
    const AsyncGuard::Ticket gone = closed.ticket();
    closed.advance();
    runTask(credits->loadListSafely(LiveListSink<CreditNote>(gone, publish)));
    EXPECT_EQ(shown.size(), 2) << "a closed list receives nothing";

    // The live list is the newest page, not every note: of 4 + 60 it holds the newest 50.
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date) "
              "select $1, 'MANY-' || lpad(n::text, 2, '0'), '2025-03-01' from generate_series(1, 60) as n"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The four older notes fall outside the newest 50, so every row shown has to be one of the 60
    // just inserted.
    runTask(credits->loadListSafely(LiveListSink<CreditNote>(guard.ticket(), runs, 4, publish)));
    ASSERT_EQ(shown.size(), 3);
    ASSERT_EQ(shown[2].value().size(), 50);
    for (const CreditNote& note : shown[2].value())
        EXPECT_TRUE(note.creditNoteNumber.startsWith(u"MANY-"_qs)) << note.creditNoteNumber.toStdString();
    Q_UNUSED(first);
    Q_UNUSED(second);
}

// The combined list's keyset pages, newest first: walked two rows at a time, every row comes once
// and in order, the rows that share a creation time split across pages included.
TEST_F(NotesRepositoryTest, KeysetPagesWalkEveryRowOnceAcrossEqualCreationTimes)
{
    // Three rows of one statement share its creation time (the backend stamps it); three rows
    // written after them, one at a time, are newer and apart.
    const std::string client = encryption.fields.encryptFieldsNow(Json{{"client_name", "Keyset Cargo"}}, {"client_name"})["client_name"];
    // Invoices and credit notes are checked with the same rows, since both kinds have to page
    // alike to be merged into one list.
    for (const char* table : {"invoices", "credit_notes"}) {
        const QString insert = u"insert into public.%1 (company_id, %2, issue_date, due_date, client_name) select $1, $2 || k, "
                               "'2025-03-01', '2025-03-31', $3 from generate_series(1, $4::int) as k"_qs
                                   .arg(QLatin1String(table),
                                       QLatin1String(QByteArray(table) == "invoices" ? "invoice_number" : "credit_note_number"));
        // Three rows in one statement: these are the ones with equal creation times. The %1 and %2
        // were filled in by Qt, while $1 to $4 are left for the database.
        seed.exec(insert, nlohmann::json::array({companyId.toStdString(), "K-TIE-", client, 3}));
        // One statement for each row, so every one gets a creation time of its own, later than
        // that of the three above.
        for (int k = 1; k <= 3; ++k)
            seed.exec(insert, nlohmann::json::array({companyId.toStdString(), "K-" + std::to_string(k) + "-", client, 1}));
    }
    // The reference order comes from the database, with the id deciding between equal times. The
    // pages have to follow exactly this order for their cursor to work.
    const auto expected = [&](const char* table) {
        QList<QString> ids;
        for (const auto& row : seed.rows(u"select id::text from public.%1 where company_id = $1 order by created_at desc, id desc"_qs
                                             .arg(QLatin1String(table)),
                 nlohmann::json::array({companyId.toStdString()})))
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    };
    // Checks the setup: one time shared by three rows and three single ones make four. With six
    // different times the test would pass without testing ties.
    EXPECT_EQ(seed.value(u"select count(distinct created_at)::text from public.credit_notes where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"4"_qs);
    // Starts with an empty cursor for the first page and then passes on what each page returned,
    // as a scrolling list does.
    const auto walk = [](const std::function<FinanceDocumentPage(std::optional<Instant>, std::optional<QString>)>& page) {
        QList<QString> ids;
        std::optional<Instant> at;
        std::optional<QString> id;
        // Six rows by two need only a few pages. The limit ends the walk when a cursor fails to
        // move, so that shows as a wrong list and not as an endless loop.
        for (int pages = 0; pages < 10; ++pages) {
            const FinanceDocumentPage read = page(at, id);
            for (const FinanceDocument& row : read.items)
                std::visit([&](const auto& document) { ids.append(document.id.value_or(QString())); }, row);
            if (!read.hasMore)
                break;
            // Both halves are needed. Newest first, the second page holds the last single row and
            // one of the three tied rows. With the time alone the next page would either skip the
            // other two or repeat the first.
            at = read.nextCreatedAt;
            id = read.nextId;
        }
        return ids;
    };
    EXPECT_EQ(walk([&](std::optional<Instant> at, std::optional<QString> id) {
        return runTask(invoices->fetchInvoicePage(2, at, id));
    }),
        expected("invoices"));
    EXPECT_EQ(walk([&](std::optional<Instant> at, std::optional<QString> id) { return runTask(credits->fetchPage(2, at, id)); }),
        expected("credit_notes"));
}

TEST_F(NotesRepositoryTest, OverdueSweepUsesTheSofiaDay)
{
    // The limit between due and overdue is the calendar day in Sofia, so the cases are built from
    // that day and not from the UTC one.
    const QDate today = utcToSofiaWallTime(clock.now()).toDateTime().date();
    // Only open notes due before today change. One due today still has the day to be paid, and
    // drafts and paid notes are left alone however old their date is.
    struct Case {
        const char* status;
        QDate due;
        const char* after;
    } cases[] = {
        {"received", today.addDays(-1), "overdue"},
        {"sent", today.addDays(-1), "overdue"},
        {"received", today, "received"},
        {"draft", today.addDays(-3), "draft"},
        {"paid", today.addDays(-3), "paid"},
    };
    QList<QString> ids;
    for (const Case& c : cases) {
        // Inserted by SQL, so each row has exactly the status and date of its case. The random
        // number keeps the rows from colliding, and the ids are kept in the order of the cases.
        ids.append(sql(u"insert into public.credit_notes (company_id, credit_note_number, issue_date, due_date, status) "
                       "values ($1, gen_random_uuid()::text, $2, $2, $3) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), c.due.toString(Qt::ISODate).toStdString(), c.status})));
    }
    // Loads the list first, otherwise the check that the sweep empties the cache would hold
    // without the sweep doing anything.
    runTask(credits->getCreditNotes());
    runTask(credits->markOverdue(u"initial"_qs));
    EXPECT_FALSE(credits->hasFreshList()) << "the sweep empties the cache";
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(sql(u"select status from public.credit_notes where id = $1"_qs, nlohmann::json::array({ids[i].toStdString()})),
            QString::fromLatin1(cases[i].after)) << i;

    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/debit_notes"}, {"status", 503}, {"code", "XX000"}, {"message", "unavailable"}});
    // Fills the debit cache while the fault waits: it applies to the PATCH of the sweep, not to
    // this read.
    runTask(debits->getDebitNotes());
    // Has to exist before the sweep runs, since the sweep only logs its failure. The text contains
    // the reason passed in, which shows that it reaches the log.
    const quorvane::testing::ExpectedWarning logged(QStringLiteral("debit note overdue maintenance failed (periodic_6h, "));
    runTask(debits->markOverdue(u"periodic_6h"_qs));
    EXPECT_TRUE(debits->hasFreshList()) << "a failed sweep leaves the cache and raises nothing";
}

TEST_F(NotesRepositoryTest, PdfsAreStoredSanitisedAndRefreshedUnderTheRevision)
{
    // The number holds characters that would change the path of the stored object. Each slash, dot
    // and space becomes an underscore, so "CN/../x y" turns into "CN____x_y" and the file stays in
    // the company's credit_notes folder.
    const CreditNote created = runTask(credits->createCreditNote(creditDraft(u"CN/../x y"_qs), 0, QByteArray("%PDF-1.4 one")));
    ASSERT_TRUE(created.fileUrl);
    EXPECT_TRUE(created.fileUrl->startsWith(u"storage://invoice_files/"_qs + companyId + u"/credit_notes/CN_CN____x_y_"_qs))
        << created.fileUrl->toStdString();
    // Only the name is altered. The bytes come back as they were given.
    EXPECT_EQ(runTask(storage->downloadDocument(*created.fileUrl)), QByteArray("%PDF-1.4 one"));

    const DebitNote debit = runTask(debits->createDebitNote(debitDraft(u"DN-7"_qs)));
    // A PDF can also come with a later save. The debit note was created without one and gets its
    // reference here, in a folder of its own kind.
    const DebitNote withPdf = runTask(debits->saveDebitNote(debit, QByteArray("%PDF-1.4 debit")));
    EXPECT_TRUE(withPdf.fileUrl->contains(u"/debit_notes/DN_DN-7_"_qs)) << withPdf.fileUrl->toStdString();

    // Two refreshes of the note as read once: the second loses and leaves no object behind.
    const CreditNote refreshed = runTask(credits->refreshPdf(created, QByteArray("%PDF-1.4 two")));
    EXPECT_NE(refreshed.fileUrl, created.fileUrl);
    EXPECT_EQ(runTask(credits->getById(*created.id))->updatedAt, refreshed.updatedAt);
    // Counted before the losing refresh, which first uploads its file and then has its write
    // refused. The equal count afterwards shows that the file was taken away again.
    const QString before = objectCount();
    EXPECT_EQ(messageOf([&] { runTask(credits->refreshPdf(created, QByteArray("%PDF-1.4 three"))); }),
        u"Note changed during PDF refresh"_qs);
    EXPECT_EQ(objectCount(), before);
    // The row still points to the file of the winner, which must not have been removed in the
    // clean-up.
    EXPECT_EQ(runTask(credits->getById(*created.id))->fileUrl, refreshed.fileUrl);
    CreditNote unread = created;
    // Without a revision nobody could tell whether the note had changed meanwhile, so the refresh
    // is refused instead of being written unchecked.
    unread.updatedAt.reset();
    EXPECT_EQ(messageOf([&] { runTask(credits->refreshPdf(unread, QByteArray("x"))); }), u"Note revision unavailable"_qs);

    // A save that fails after its upload removes the object it stored.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"}, {"status", 400},
        {"code", "22023"}, {"message", "refused"}, {"times", 1}});
    const QString beforeFailed = objectCount();
    // The backend refuses the save once, after the upload. The failure reaches the caller as it
    // is, and the object stored for it is gone.
    EXPECT_THROW(runTask(credits->saveCreditNote(refreshed, QByteArray("%PDF-1.4 four"))), BackendException);
    EXPECT_EQ(objectCount(), beforeFailed);

    // A repository without a storage still works for notes without a PDF. Asked only to upload, it
    // gives no reference. Asked to create a note with a PDF it fails, as otherwise the note would
    // be stored with its file silently missing.
    CreditNotesRepository withoutStorage(*client, encryption.fields);
    EXPECT_FALSE(runTask(withoutStorage.uploadPdf(u"1"_qs, QByteArray("x"))));
    EXPECT_EQ(messageOf([&] { runTask(withoutStorage.createCreditNote(creditDraft(), 0, QByteArray("x"))); }),
        u"Failed to upload credit note PDF."_qs);
}

// Stored note PDFs land in the session's document cache under their kind; a session that ends
// between the upload and the write leaves nothing on disk and the upload gives no reference.
TEST_F(NotesRepositoryTest, StoredPdfsAreKeptInTheDocumentCacheUnderTheirKind)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("credit note PDF upload failed ("), false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Bound to the session, which decides whether a file may still be written.
    DocumentCache cache(session, folder.path());
    credits->setDocumentCacheWriter(financeDocumentCacheWriter(cache));
    debits->setDocumentCacheWriter(financeDocumentCacheWriter(cache));
    const CreditNote credit = runTask(credits->createCreditNote(creditDraft(u"CN-C1"_qs), 0, QByteArray("%PDF-1.4 credit")));
    const DebitNote debit =
        runTask(debits->saveDebitNote(runTask(debits->createDebitNote(debitDraft(u"DN-C1"_qs))), QByteArray("%PDF-1.4 debit")));
    ASSERT_TRUE(credit.fileUrl && debit.fileUrl);
    // Read from the cache directly, so a download cannot hide a file that was never kept.
    EXPECT_EQ(cache.readDocumentCache(*credit.fileUrl, u"credit-note"_qs), QByteArray("%PDF-1.4 credit"));
    EXPECT_EQ(cache.readDocumentCache(*debit.fileUrl, u"debit-note"_qs), QByteArray("%PDF-1.4 debit"));
    // The kind is part of how a file is found: the same reference under the other kind gives
    // nothing.
    EXPECT_FALSE(cache.findDocumentCache(*debit.fileUrl, u"credit-note"_qs));

    QString written;
    // Replaces the writer with one that ends the session while the file is being kept, and reports
    // in `written` which reference it was given.
    credits->setDocumentCacheWriter(testing::sessionEndingCacheWriter(cache, written));
    EXPECT_FALSE(runTask(credits->uploadPdf(u"CN-C2"_qs, QByteArray("%PDF-1.4 late"))));
    // Proves that the upload got as far as the writer. If it had failed earlier, the missing
    // reference above would say nothing about the ended session.
    ASSERT_FALSE(written.isEmpty());
    // The session is begun again for the same user and company, so that a miss in the cache means
    // no file was left and not merely that no session is open.
    session.begin(userId, companyId);
    EXPECT_FALSE(cache.findDocumentCache(written, u"credit-note"_qs));
}

TEST_F(NotesRepositoryTest, InvoicesAreFoundByTheirNotesNumbersAndLiteralText)
{
    // The first number is contained in the second, and the third is made of characters that have a
    // meaning in a filter, a pattern or a quoted text.
    const Invoice plain = invoice(u"A-100"_qs);
    const Invoice percent = invoice(u"A-100%"_qs);
    const Invoice tricky = invoice(u"Q,1(x)'\\_"_qs);
    CreditNote note = creditDraft(u"CN-555"_qs);
    note.originalInvoiceNumber = u"A-100"_qs;
    runTask(credits->createCreditNote(note));
    // This debit note has the searched digits too but names no original invoice, so it must not
    // add anything to the results.
    DebitNote blank = debitDraft(u"DN-555"_qs);
    runTask(debits->createDebitNote(blank));

    const auto numbers = [&](const QString& text) {
        QList<QString> found;
        for (const Invoice& i : runTask(searchInvoicesRemotely(*invoices, encryption.fields, text)))
            found.append(i.invoiceNumber);
        // Sorted here, because the cases below are about which invoices are found and not about
        // their order.
        std::sort(found.begin(), found.end());
        return found;
    };
    // No invoice number contains 555, so the one found can only come by way of the note that
    // adjusts it.
    EXPECT_EQ(numbers(u"555"_qs), QList<QString>({u"A-100"_qs})) << "by the credit note's number";
    // Taken as a wildcard, the percent sign would let A-100 match as well.
    EXPECT_EQ(numbers(u"100%"_qs), QList<QString>({u"A-100%"_qs})) << "% is a character";
    // As a wildcard for one character, the underscore would match the hyphen of A-100.
    EXPECT_EQ(numbers(u"A_1"_qs), QList<QString>()) << "_ is a character";
    EXPECT_EQ(numbers(u",1(x)'\\_"_qs), QList<QString>({tricky.invoiceNumber}));
    // Characters that close and open a group in a filter must neither break the request nor match
    // everything.
    EXPECT_EQ(numbers(u"),("_qs), QList<QString>());
    // Blank text finds nothing, rather than being taken for a part of every number.
    EXPECT_TRUE(runTask(searchInvoicesRemotely(*invoices, encryption.fields, u"   "_qs)).isEmpty());

    // A-100 itself comes both by its number and as the credit note's original.
    const QList<Invoice> merged = runTask(searchInvoicesRemotely(*invoices, encryption.fields, u"A-100"_qs));
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(QSet<QString>({*merged[0].id, *merged[1].id}), QSet<QString>({*plain.id, *percent.id})) << "each once";

    // The look-up by number: a cancelled invoice is no original, two live ones are ambiguous.
    EXPECT_EQ(runTask(findByInvoiceNumber(*invoices, encryption.fields, u" A-100 "_qs)).invoice->id, plain.id);
    invoice(u"SHARED"_qs);
    // The same number can be stored twice because incoming invoices take no part in the uniqueness
    // of numbers.
    invoice(u"SHARED"_qs, PaymentType::credit);
    EXPECT_EQ(runTask(findByInvoiceNumber(*invoices, encryption.fields, u"SHARED"_qs)).outcome,
        InvoiceNumberLookup::Outcome::ambiguous);
    // Cancelling one of the two leaves a single candidate, so the outcome changes from ambiguous
    // to found.
    seed.exec(u"update public.invoices set status = 'cancelled' where invoice_number = 'SHARED' and payment_type = 'credit'"_qs);
    EXPECT_EQ(runTask(findByInvoiceNumber(*invoices, encryption.fields, u"SHARED"_qs)).outcome,
        InvoiceNumberLookup::Outcome::found);
    EXPECT_EQ(runTask(findByInvoiceNumber(*invoices, encryption.fields, u"NONE"_qs)).outcome,
        InvoiceNumberLookup::Outcome::notFound);
}

// A typed search reads from the backend only the notes whose number or original invoice number
// holds the text, never every note; the rest of what a search matches (a client, a line) is
// matched in the list the repository holds, once it holds one.
TEST_F(NotesRepositoryTest, ASearchReadsOnlyTheNotesOfItsNumberUnlessTheListIsHeld)
{
    CreditNote acme = creditDraft(u"CN-S1"_qs);
    acme.originalInvoiceNumber = u"INV-ORIG-7"_qs;
    const CreditNote first = runTask(credits->createCreditNote(acme));
    CreditNote beta = creditDraft(u"CN-S2"_qs);
    beta.clientName = u"Beta Cargo"_qs;
    const CreditNote second = runTask(credits->createCreditNote(beta));
    const DebitNote debit = runTask(debits->createDebitNote(debitDraft(u"DN-S3"_qs)));

    // A repository of its own, because one that already holds a list would also search in that,
    // and the first half is about having none.
    CreditNotesRepository fresh(*client, encryption.fields);
    // Keeps the order of the results, as one of the cases expects the newest first.
    const auto numbers = [&](const QString& text) {
        QList<QString> found;
        for (const FinanceDocument& note : runTask(fresh.searchNotes(text)))
            found.append(std::get<CreditNote>(note).creditNoteNumber);
        return found;
    };
    // The note reads the searches sent that had no condition on the numbers.
    const auto wholeReads = [&] {
        // Recognises a narrowed read by the ilike condition in its address. A read of notes
        // without it would fetch every note of the company.
        return std::count_if(http->urls.cbegin(), http->urls.cend(), [](const QUrl& url) {
            return (url.path().endsWith(u"/credit_notes"_qs) || url.path().endsWith(u"/debit_notes"_qs))
                && !url.query().contains(u"ilike"_qs);
        });
    };
    // Taken before the searches, so only reads they cause themselves can change the number.
    const auto before = wholeReads();
    // The first case is written with blanks and in lower case, so it also shows that the text is
    // trimmed and that case does not matter.
    const struct {
        const char* what;
        QString text;
        QList<QString> found;
    } whileNoListIsHeld[] = {
        {"its own number", u" s1 "_qs, {u"CN-S1"_qs}},
        {"the invoice it adjusts", u"orig-7"_qs, {u"CN-S1"_qs}},
        {"a part of every number, newest first", u"CN-S"_qs, {u"CN-S2"_qs, u"CN-S1"_qs}},
        {"a client: not read from the backend", u"Beta Cargo"_qs, {}},
        {"% is a character", u"S%"_qs, {}},
        {"blank", u"   "_qs, {}},
    };
    for (const auto& c : whileNoListIsHeld)
        EXPECT_EQ(numbers(c.text), c.found) << c.what;
    // Both kinds as the invoicing screen asks for them.
    DebitNotesRepository freshDebits(*client, encryption.fields);
    // "-S" occurs in the numbers of all three notes, so one search has to bring back both kinds,
    // each in its own list.
    const NoteSearchResult both = runTask(findNotesForSearchText(&fresh, &freshDebits, u"-S"_qs));
    ASSERT_EQ(both.creditNotes.size(), 2);
    EXPECT_EQ(both.creditNotes[0].id, second.id);
    EXPECT_EQ(both.creditNotes[1].id, first.id);
    ASSERT_EQ(both.debitNotes.size(), 1);
    EXPECT_EQ(both.debitNotes[0].id, debit.id);
    EXPECT_EQ(both.debitNotes[0].items.size(), 1u) << "with its lines";
    EXPECT_EQ(wholeReads(), before) << "a search read every note";

    // From here on the repository holds its list, and the client names in it are already
    // decrypted.
    const QList<CreditNote> held = runTask(fresh.getCreditNotes());
    ASSERT_EQ(held.size(), 2);
    // The same text found nothing a moment ago. What a search can match depends on whether the
    // list is held.
    EXPECT_EQ(numbers(u"Beta Cargo"_qs), QList<QString>({u"CN-S2"_qs})) << "a client, in the held list";
    // Both sources return this note, and they are merged by document instead of being joined end
    // to end.
    EXPECT_EQ(numbers(u"CN-S1"_qs), QList<QString>({u"CN-S1"_qs})) << "found in the list and by the backend: once";
}

TEST_F(NotesRepositoryTest, AnalyticsGatherEveryKindWithItsDirection)
{
    const Invoice outgoing = invoice(u"INV-1"_qs);
    CreditNote credit = creditDraft();
    // Written in lower case, so the link to INV-1 has to be made without regard to case.
    credit.originalInvoiceNumber = u"inv-1"_qs;
    credit.items = {line(0, u"Credited"_qs, u"trip-a"_qs)};
    // The draft states no direction, so the one found further down can only have come from the
    // linked invoice.
    const CreditNote storedCredit = runTask(credits->createCreditNote(credit));
    runTask(debits->createDebitNote(debitDraft()));
    FinanceAnalyticsRepository analytics(*invoices, *debits, *credits, encryption.fields);
    // The result is ordered by kind: invoices, debit notes, credit notes. The assertions by index
    // depend on that.
    const QList<FinanceAnalyticsDocument> all = runTask(analytics.collectDocuments());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].kind, FinancialDocumentType::invoice);
    EXPECT_EQ(all[1].kind, FinancialDocumentType::debitNote);
    EXPECT_EQ(all[2].kind, FinancialDocumentType::creditNote);
    EXPECT_EQ(all[2].sourcePaymentType, PaymentType::debit) << "direction from the loaded invoice";
    EXPECT_EQ(runTask(analytics.collectDocuments()).size(), 3) << "again, from the caches";

    // Both notes are dated 10 March and lie within the range, which leaves two of the three
    // documents.
    FinanceRowFilter march;
    march.issuedFrom = QDate(2025, 3, 5);
    march.issuedTo = QDate(2025, 3, 31);
    // With a filter the documents are read for that range, and the empty second argument supplies
    // no index loader of the test's own.
    const QList<FinanceAnalyticsDocument> filtered = runTask(analytics.collectDocuments(std::nullopt, {}, march));
    EXPECT_EQ(filtered.size(), 2) << "the invoice of 1 March is outside";

    // Set by SQL, because the draft's line carries no date.
    seed.exec(u"update public.credit_note_line_items set transaction_date = '2025-02-28T10:00:00Z' where credit_note_id = $1"_qs,
        nlohmann::json::array({storedCredit.id->toStdString()}));
    // Noon in Sofia on the last day of the range. A comparison with the start of that day would
    // miss it.
    EXPECT_EQ(runTask(findDocumentIdsByLineDate(*client, u"credit_notes"_qs, QDate(2025, 2, 1), QDate(2025, 2, 28))),
        QList<QString>({*storedCredit.id})) << "the last day of the range counts";
    // The same line with the range ending one day earlier is outside.
    EXPECT_TRUE(runTask(findDocumentIdsByLineDate(*client, u"credit_notes"_qs, QDate(2025, 2, 1), QDate(2025, 2, 27))).isEmpty());
    Q_UNUSED(outgoing);
}

// The documents' four reads run side by side: one that fails fails the whole read with the failure
// of the first in their order (invoices, debit notes, credit notes, index), also when a later one
// failed sooner, and only once every read has ended.
TEST_F(NotesRepositoryTest, TheDocumentsReadHandsOnTheFirstFailureInOrderOnceEveryReadEnded)
{
    invoice(u"INV-F1"_qs);
    runTask(credits->createCreditNote(creditDraft(u"CN-F1"_qs)));
    FinanceAnalyticsRepository analytics(*invoices, *debits, *credits, encryption.fields);
    FinanceRowFilter march;
    march.issuedFrom = QDate(2025, 3, 1);
    march.issuedTo = QDate(2025, 3, 31);
    // Repeats until the faults are cleared, so the failure does not depend on how often or in
    // which order the table is read.
    const auto refused = [&](const char* table, const char* message) {
        seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/" + std::string(table)}, {"status", 400},
            {"code", "22023"}, {"message", message}, {"times", -1}});
    };

    refused("invoices", "invoices unavailable");
    // The index has already failed before the first answer arrives. That the invoices' message
    // comes out shows that failures are picked by the fixed order and not by time.
    EXPECT_EQ(messageOf([&] { runTask(analytics.collectDocuments(std::nullopt, [] { return indexLoadFailingAtOnce(); }, march)); }),
        u"invoices unavailable"_qs) << "the index failed first, the invoices come first";
    seed.clearFaults();

    // The credit notes refused while the index waits: the read waits for the index too, and hands
    // on the credit notes' failure once the index is read.
    refused("credit_notes", "credit notes unavailable");
    // Keeps the index from starting its reads until the test lets it.
    testing::Latch gate;
    QCoro::Task<QList<FinanceAnalyticsDocument>> reading =
        analytics.collectDocuments(std::nullopt, [&] { return indexLoadAfter(gate, *client); }, march);
    // Once no request is on its way, the refused credit notes have been answered. Only the closed
    // gate can then hold the read back.
    ASSERT_TRUE(testing::untilRequestsEnded(*http));
    EXPECT_FALSE(reading.isReady()) << "the read ended while its index was still to be read";
    // Has to come before the gate opens. The index reads the credit notes' table too, and with the
    // fault still set it would fail as well.
    seed.clearFaults();
    gate.open();
    EXPECT_EQ(messageOf([&] { runTask(std::move(reading)); }), u"credit notes unavailable"_qs);

    // The gate is still open, so the index loads without waiting, and without faults the same read
    // returns both documents.
    const QList<FinanceAnalyticsDocument> read =
        runTask(analytics.collectDocuments(std::nullopt, [&] { return indexLoadAfter(gate, *client); }, march));
    EXPECT_EQ(read.size(), 2);
    // With nothing else failing, the failure of the index is handed on and not swallowed as the
    // least of the four.
    EXPECT_EQ(messageOf([&] { runTask(analytics.collectDocuments(std::nullopt, [] { return indexLoadFailingAtOnce(); }, march)); }),
        u"The index could not be read"_qs) << "the one failure";
}

// The index reads its three tables side by side: one that fails fails the index only once the
// others have ended too, so that none is left running on into the client.
TEST_F(NotesRepositoryTest, TheIndexReadFailsOnlyOnceItsOtherTablesHaveBeenRead)
{
    invoice(u"INV-X1"_qs);
    // Refused at once, while the next fault holds the credit notes back for 400 ms. The gap
    // between the two is what the test looks into.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/invoices"}, {"status", 400}, {"code", "22023"},
        {"message", "invoices unavailable"}, {"times", -1}});
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/credit_notes"}, {"delay_ms", 400}});

    QCoro::Task<FinanceDocumentIndex> reading = readFinanceDocumentIndex(*client);
    // Waits for the task without taking its result, so the requests can be inspected at the moment
    // it ends.
    ASSERT_TRUE(testing::waitUntil([&] { return reading.isReady(); }));
    // A request still on its way here would go on using the client after its caller had given up
    // on the index.
    EXPECT_EQ(http->inFlight.value("GET /rest/v1/credit_notes"), 0) << "the index failed while its credit notes were on their way";
    EXPECT_EQ(messageOf([&] { runTask(std::move(reading)); }), u"invoices unavailable"_qs);
    seed.clearFaults();
}

// The open balances are read a few calls at a time: a call that fails fails the read it belongs
// to, whichever of its calls it was and whatever the others answered, never a list whose invoices
// carry no balance (every figure counts such an invoice as owed whole). Once the procedure answers
// again, the same read has the balance.
TEST_F(NotesRepositoryTest, AFailedBalancesCallFailsTheReadInsteadOfLeavingTheBalancesUnread)
{
    const Invoice open = invoice(u"INV-B1"_qs);
    InvoicePaymentRepository payments(*client, encryption.fields);
    // The amount is in hundredths: 3000 is 30 EUR, which the last assertion subtracts. The payment
    // is dated 5 March, so it also counts for the balances as of 31 March.
    runTask(payments.recordPayment(3000, u"EUR"_qs, *open.id, InvoicePaymentMethod::cash, {}, QDate(2025, 3, 5), {},
        u"balance-part"_qs));
    FinanceAnalyticsRepository analytics(*invoices, *debits, *credits, encryption.fields);
    FinanceRowFilter march;
    march.issuedFrom = QDate(2025, 3, 1);
    march.issuedTo = QDate(2025, 3, 31);
    const QDate day(2025, 3, 31);
    // The invoice among 10,000 more that no call knows: three calls on their way at once, of which
    // only the first to arrive fails.
    QList<FinanceAnalyticsDocument> many = runTask(analytics.collectDocuments());
    for (int i = 0; i < 10000; ++i) {
        FinanceAnalyticsDocument unknown;
        // Well-formed ids that belong to no invoice. They only make the list long enough to be
        // split over several calls.
        unknown.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        unknown.status = u"sent"_qs;
        many.append(unknown);
    }
    // Turns a read that fills a given list into one that returns a list, so it fits the other
    // cases. Every run starts from a new copy of `many`, so nothing a failed run filled in can
    // help the next one. The captures are copies because the result outlives this call.
    const auto balanced = [&](auto read) {
        return [read, many] {
            QList<FinanceAnalyticsDocument> documents = many;
            runTask(read(documents));
            return documents;
        };
    };
    // Each case names the procedure its balances come from, so the fault hits exactly the call
    // that the read depends on.
    struct Case {
        const char* what;
        const char* procedure;
        std::function<QList<FinanceAnalyticsDocument>()> read;
    };
    const Case cases[] = {
        {"the documents of the lists", "invoice_balances", [&] { return runTask(analytics.collectDocuments()); }},
        {"the documents of a filter", "invoice_balances",
            [&] { return runTask(analytics.collectDocuments(std::nullopt, {}, march)); }},
        {"the aging as of a day", "invoice_balances_as_of", [&] { return runTask(analytics.loadAgingAsOf(day)).documents; }},
        {"several calls of the open balances", "invoice_balances",
            balanced([&](QList<FinanceAnalyticsDocument>& documents) { return readOpenInvoiceBalances(*client, documents); })},
        {"several calls of the balances as of a day", "invoice_balances_as_of",
            balanced([&](QList<FinanceAnalyticsDocument>& documents) { return readInvoiceBalancesAsOf(*client, documents, day); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fails a single call only. Where several run at once, the others succeed, and the read
        // still has to fail.
        seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/" + std::string(c.procedure)}, {"status", 500},
            {"code", "XX000"}, {"message", "unavailable"}, {"times", 1}});
        EXPECT_EQ(messageOf([&] { c.read(); }), u"unavailable"_qs) << "a read whose balances' call failed ended as read";
        seed.clearFaults();
        // The same read without the fault, to show that the failure left nothing behind that would
        // keep the balances away.
        const QList<FinanceAnalyticsDocument> documents = c.read();
        const auto read = std::find_if(documents.cbegin(), documents.cend(),
            [&](const FinanceAnalyticsDocument& document) { return document.id == *open.id; });
        ASSERT_NE(read, documents.cend());
        EXPECT_EQ(read->openBalance, read->total - 30) << "its total less the payment of 5 March";
    }
}

// More lines in the period than one page holds: every page is read (500 at a time) and every
// document named once; a table without lines of its own is refused before any request.
TEST_F(NotesRepositoryTest, LineDateLookUpsPageThroughEveryLine)
{
    // All three start with the draft's two lines, which have no transaction date and so belong to
    // no period.
    const CreditNote many = runTask(credits->createCreditNote(creditDraft()));
    const CreditNote one = runTask(credits->createCreditNote(creditDraft()));
    const CreditNote outside = runTask(credits->createCreditNote(creditDraft()));
    // All lines of a call are stored in one statement with the same date, so many of them tie and
    // only a page order that is exact among equals reads each once.
    const auto addLines = [&](const CreditNote& note, int count, const char* day) {
        seed.exec(u"insert into public.credit_note_line_items (credit_note_id, company_id, position, transaction_date) "
                  "select $1::uuid, $2::uuid, g, $3::timestamptz from generate_series(1, $4::int) g"_qs,
            nlohmann::json::array({note.id->toStdString(), companyId.toStdString(), day, count}));
    };
    // With the single line below, 741 lines lie in February: a page of 500, one of 241 and the
    // empty one that ends the reading.
    addLines(many, 740, "2025-02-10T08:00:00Z");
    // 23:00 in Sofia, still the last day of the range.
    addLines(one, 1, "2025-02-28T21:00:00Z");
    // 02:30 in Sofia on 1 March. None of these lines may bring its note into the result.
    addLines(outside, 3, "2025-03-01T00:30:00Z");
    http->counts.clear();
    QList<QString> ids = runTask(findDocumentIdsByLineDate(*client, u"credit_notes"_qs, QDate(2025, 2, 1), QDate(2025, 2, 28)));
    EXPECT_EQ(http->counts.value("GET /rest/v1/credit_note_line_items"), 3) << "two pages and the empty one after them";
    // The look-up answers which documents, not in which order, so both lists are sorted before
    // they are compared.
    std::sort(ids.begin(), ids.end());
    QList<QString> expected{*many.id, *one.id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    http->counts.clear();
    // The table name becomes part of the request, so one that is not known to have document lines
    // is refused by name.
    EXPECT_EQ(messageOf([&] { runTask(findDocumentIdsByLineDate(*client, u"trips"_qs, QDate(2025, 2, 1), QDate(2025, 2, 28))); }),
        u"Invalid argument (table): trips"_qs);
    EXPECT_TRUE(http->counts.isEmpty());
}

// Both kinds of notes read straight from an answer are the notes each row's document reads as,
// row by row: saved encrypted notes with lines out of order, quotes and Cyrillic, a raw row with a
// text that is no envelope and lenient line values; hand-made answers fail (or read) the same way.
TEST_F(NotesRepositoryTest, AnAnswerOfNotesReadsAsEachRowsDocument)
{
    CreditNote credit = creditDraft();
    credit.clientName = u"Спедитор \"Юг\" ООД"_qs;
    // The positions 2, 0, 1 make sure that both ways of reading have to sort, and the quotes and
    // Cyrillic letters that both handle escaped text.
    credit.items = {line(2, u"Берлин - София"_qs), line(0, u"Sofia \"centre\""_qs), line(1, u"Plovdiv"_qs)};
    credit.items[0].notes = u"обратен курс"_qs;
    runTask(credits->createCreditNote(credit));
    runTask(credits->createCreditNote(creditDraft()));
    runTask(debits->createDebitNote(debitDraft()));
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date, client_name, client_vat_number) "
              "values ($1, 'RAW-C', '2025-03-02', 'Plain Client', '{not an envelope}')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // An empty client name, as distinct from a missing one.
    seed.exec(u"insert into public.debit_notes (company_id, debit_note_number, issue_date, due_date, client_name) "
              "values ($1, 'RAW-D', '2025-03-02', '2025-04-02', '')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    for (const char* table : {"credit", "debit"}) {
        // Qt replaces every %1 with the kind, while the % of the pattern is left alone because no
        // digit follows it. The quantity has a fraction and the notes are null, so both ways meet
        // plain values of these kinds.
        seed.exec(u"insert into public.%1_note_line_items (%1_note_id, company_id, position, description, quantity, notes) "
                  "select id, company_id, 0, 'plain line', 2.5, NULL from public.%1_notes where %1_note_number like 'RAW-%'"_qs
                      .arg(QLatin1String(table)));
    }

    // Takes the repository and the reading function as parameters, so both kinds of notes go
    // through the same comparison.
    const auto compare = [&](auto& repository, const auto& readAnswer, const char* table, const char* lines) {
        SCOPED_TRACE(table);
        RestQuery query = client->from(QLatin1String(table));
        // Ordered by id to give the rows a fixed order.
        query.select(u"*, "_qs + QLatin1String(lines) + u"(*)"_qs).order(u"id"_qs);
        const QByteArray body = runTask(query.executeBody());
        // Decoded from the very bytes that the other way reads, so a difference can only come from
        // the reading and not from a second request.
        const Json rows = rest::decodeBody(body, 200);
        const auto read = readAnswer(InvoiceAnswer(body));
        ASSERT_EQ(qsizetype(rows.size()), read.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(read[qsizetype(i)], runTask(repository.parseRow(rows[i]))) << rows[i].dump();
        // The asynchronous way has to give the same notes as the direct one.
        EXPECT_EQ(runTask(repository.readAnswer(std::make_shared<const InvoiceAnswer>(body))), read) << "on the repository's thread";

        // A real stored row serves as the pattern from which the damaged answers are made.
        const Json valid = rows[0];
        std::vector<testing::DamagedDocumentAnswer> cases = testing::damagedDocumentAnswers(valid, valid, lines);
        Json lineOfOddKinds = valid;
        // A number as the description, a text as the quantity and a fractional position: kinds the
        // row reader may accept or refuse, as long as both ways agree.
        lineOfOddKinds[lines] = Json::array({Json{{"description", 12}, {"quantity", "3"}, {"position", 1.5}}});
        cases.insert(cases.begin() + 2, testing::DamagedDocumentAnswer{"a line of odd kinds",
                                            QByteArray::fromStdString(Json::array({lineOfOddKinds}).dump())});
        for (const testing::DamagedDocumentAnswer& c : cases) {
            SCOPED_TRACE(c.name);
            // The reference result: the whole body is decoded first and each row read by itself. A
            // body that is valid but no array gives no notes.
            const auto rowByRow = [&] {
                decltype(readAnswer(InvoiceAnswer(QByteArray()))) notes;
                const Json document = rest::decodeBody(c.body, 200);
                if (document.is_array()) {
                    for (const Json& row : document)
                        notes.append(runTask(repository.parseRow(row)));
                }
                return notes;
            };
            // Turns the result or the failure into a text, so that two failures can be compared as
            // well as two successes.
            const QString byAnswer = testing::readOutcome([&] { return readAnswer(InvoiceAnswer(c.body)); });
            ASSERT_EQ(byAnswer, testing::readOutcome(rowByRow));
            // The notes themselves are compared only if both ways read the answer. For a failure
            // the equal outcome is all there is to compare.
            if (byAnswer.endsWith(u" read"_qs)) {
                EXPECT_EQ(readAnswer(InvoiceAnswer(c.body)), rowByRow());
            }
        }
    };
    compare(*credits, [&](const InvoiceAnswer& answer) { return answer.creditNotes(encryption.fields, "credit_note_line_items"); },
        "credit_notes", "credit_note_line_items");
    compare(*debits, [&](const InvoiceAnswer& answer) { return answer.debitNotes(encryption.fields, "debit_note_line_items"); },
        "debit_notes", "debit_note_line_items");
}

// An answer of notes too large to read at once is read on the repository's thread as it reads
// where it is; a repository that goes with its account meanwhile ends the read with the
// account's failure, and nothing of it is touched after it went.
TEST_F(NotesRepositoryTest, ARepositoryGoneWhileItReadsAnAnswerEndsTheRead)
{
    // More notes than an answer read at once holds.
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date, client_name) "
              "select $1, 'GO-C' || i, date '2025-03-02', 'x' from generate_series(1, 120) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.debit_notes (company_id, debit_note_number, issue_date, due_date, client_name) "
              "select $1, 'GO-D' || i, date '2025-03-02', date '2025-04-02', 'x' from generate_series(1, 120) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Keeps the answer in a shared pointer, so it stays alive for a reading that outlives its
    // caller.
    const auto answerOf = [&](const char* table, const char* lines) {
        RestQuery query = client->from(QLatin1String(table));
        query.select(u"*, "_qs + QLatin1String(lines) + u"(*)"_qs);
        return std::make_shared<const InvoiceAnswer>(runTask(query.executeBody()));
    };
    // Read on a thread, they are the notes read where the answer is.
    const auto credit = answerOf("credit_notes", "credit_note_line_items");
    EXPECT_EQ(runTask(credits->readAnswer(credit)), credit->creditNotes(encryption.fields, "credit_note_line_items"));
    const auto debit = answerOf("debit_notes", "debit_note_line_items");
    EXPECT_EQ(runTask(debits->readAnswer(debit)), debit->debitNotes(encryption.fields, "debit_note_line_items"));
    // Takes the owning pointer by reference, because the repository has to go while its reading is
    // under way. The task is awaited only afterwards and must not touch the repository again.
    const auto goneWhileReading = [](auto& repository, std::shared_ptr<const InvoiceAnswer> answer) {
        auto reading = repository->readAnswer(std::move(answer));
        repository.reset();
        return messageOf([&] { runTask(std::move(reading)); });
    };
    EXPECT_EQ(goneWhileReading(credits, answerOf("credit_notes", "credit_note_line_items")),
        u"The account ended while its documents were loading."_qs);
    EXPECT_EQ(goneWhileReading(debits, answerOf("debit_notes", "debit_note_line_items")),
        u"The account ended while its documents were loading."_qs);
    // Both fixture pointers are empty from here on, so nothing may be added below that still uses
    // them.
    EXPECT_FALSE(credits);
    EXPECT_FALSE(debits);
}

TEST_F(NotesRepositoryTest, PaymentTermsRestartFromAWorkOrder)
{
    // All three notes name trip-9 and start as overdue, so a restart has both a date and a status
    // to correct.
    CreditNote credit = creditDraft();
    credit.items = {line(0, u"Freight"_qs, u"trip-9"_qs)};
    credit.status = DocumentStatus::overdue;
    const CreditNote storedCredit = runTask(credits->createCreditNote(credit));
    DebitNote incoming = debitDraft();
    incoming.paymentType = PaymentType::credit;
    incoming.status = DocumentStatus::overdue;
    incoming.items = {line(0, u"Freight"_qs, u"trip-9"_qs)};
    const DebitNote storedIncoming = runTask(debits->createDebitNote(incoming));
    // Differs from the incoming note only in its direction, which is what decides further down
    // whether it is opened again.
    DebitNote outgoing = incoming;
    outgoing.paymentType = PaymentType::debit;
    const DebitNote storedOutgoing = runTask(debits->createDebitNote(outgoing));
    // A blank trip id finds nothing instead of matching the lines without a trip. The id is
    // otherwise trimmed, as the next check shows.
    EXPECT_TRUE(runTask(credits->getByTripId(u"  "_qs)).isEmpty());
    EXPECT_EQ(runTask(credits->getByTripId(u" trip-9 "_qs)).size(), 1);

    int steps = 0;
    NoteRestartServices services(*invoices, *debits, *credits);
    // References and not copies, so they follow the counters through every restart below.
    const int& invalidatedDebit = services.debitChanges;
    const int& invalidatedCredit = services.creditChanges;

    const TripPaymentTermRestart past = runTask(restartTripDocumentPaymentTerms(services, u"trip-9"_qs, QDate(2025, 3, 1),
        false, [&] { ++steps; }));
    ASSERT_TRUE(past.succeeded()) << past.failureMessage.toStdString();
    ASSERT_EQ(past.creditNotes.size(), 1);
    // The given day is stored as the start of the term, and the due date is counted from it.
    EXPECT_EQ(past.creditNotes[0].paymentTermStartDate->toDateTime().date(), QDate(2025, 3, 1));
    EXPECT_EQ(past.creditNotes[0].dueDate->toDateTime().date(), QDate(2025, 4, 15)) << "Net 45 from 1 March";
    // Moving the start to March 2025 gives a due date that has passed as well, so there is no
    // reason to open the note again.
    EXPECT_EQ(past.creditNotes[0].status, DocumentStatus::overdue) << "still past due";
    ASSERT_EQ(past.debitNotes.size(), 2);
    EXPECT_EQ(past.debitNotes[0].dueDate.toDateTime().date(), QDate(2025, 3, 31)) << "no digits: 30 days";
    // One notification for the whole restart, although two debit notes were changed.
    EXPECT_EQ(invalidatedDebit, 1);
    EXPECT_EQ(invalidatedCredit, 1);
    // The callback is called along the way and not only once for each of the three notes.
    EXPECT_GT(steps, 4);

    // A start in the future puts every due date after today, whatever the length of the term.
    const QDate ahead = utcToSofiaWallTime(clock.now()).toDateTime().date().addDays(5);
    const TripPaymentTermRestart future = runTask(restartTripDocumentPaymentTerms(services, u"trip-9"_qs, ahead));
    // A credit note goes back to received, the status it had before it could become overdue.
    EXPECT_EQ(future.creditNotes[0].status, DocumentStatus::received);
    // Told apart by id, because the two debit notes share everything else but their direction.
    for (const DebitNote& note : future.debitNotes) {
        if (note.id == storedIncoming.id)
            EXPECT_EQ(note.status, DocumentStatus::overdue) << "an incoming debit note stays overdue";
        else
            EXPECT_EQ(note.status, DocumentStatus::sent) << "an outgoing one is open again";
    }

    // Without a start date there is nothing to count from, so no note is changed.
    const TripPaymentTermRestart none = runTask(restartTripDocumentPaymentTerms(services, u"trip-9"_qs, std::nullopt));
    EXPECT_TRUE(none.creditNotes.isEmpty());
    // The third restart so far, and each has asked for one refresh of the credit notes.
    EXPECT_EQ(invalidatedCredit, 3) << "the lists are refreshed even without a date";

    // A failure midway: the debit note keeps its change and is reported with the failure.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/credit_notes"}, {"status", 500}, {"code", "XX000"}, {"message", "unavailable"}, {"times", 10}});
    // The debit notes are handled before the credit notes, so they are already stored when the
    // first credit note fails. Nothing is rolled back, and the result therefore has to carry both
    // the failure and what was done.
    const TripPaymentTermRestart partial = runTask(restartTripDocumentPaymentTerms(services, u"trip-9"_qs, QDate(2025, 5, 1)));
    EXPECT_FALSE(partial.succeeded());
    ASSERT_EQ(partial.debitNotes.size(), 2);
    EXPECT_EQ(partial.debitNotes[0].paymentTermStartDate->toDateTime().date(), QDate(2025, 5, 1));
    EXPECT_TRUE(partial.creditNotes.isEmpty());
    Q_UNUSED(storedCredit);
    Q_UNUSED(storedOutgoing);
}

TEST_F(NotesRepositoryTest, AnotherCompanyReadsAndChangesNothing)
{
    const CreditNote credit = runTask(credits->createCreditNote(creditDraft(u"CN-A"_qs)));
    const DebitNote debit = runTask(debits->createDebitNote(debitDraft(u"DN-A"_qs)));
    // Open and long past due, so any sweep that could reach this note would certainly change it.
    seed.exec(u"update public.credit_notes set status = 'sent', due_date = '2020-01-01' where id = $1"_qs,
        nlohmann::json::array({credit.id->toStdString()}));

    auto other = otherCompanyClient();

    // The other company has a key of its own. Empty results below are therefore due to the rows
    // not being given out, not to a missing key.
    testing::TestEncryption otherEncryption;
    ASSERT_TRUE(testing::loadCompanyKey(*other, otherEncryption.service));
    CreditNotesRepository otherCredits(*other, otherEncryption.fields);
    DebitNotesRepository otherDebits(*other, otherEncryption.fields);
    EXPECT_TRUE(runTask(otherCredits.getCreditNotes()).isEmpty());
    EXPECT_TRUE(runTask(otherDebits.getDebitNotes()).isEmpty());
    EXPECT_FALSE(runTask(otherCredits.getById(*credit.id)));
    // Numbers are unique within a company. This one counting as taken would also tell the other
    // company that it exists.
    EXPECT_FALSE(runTask(otherCredits.isNumberTaken(u"CN-A"_qs)));
    EXPECT_FALSE(runTask(otherDebits.isNumberTaken(u"DN-A"_qs)));
    runTask(otherCredits.markOverdue(u"initial"_qs));
    EXPECT_EQ(sql(u"select status from public.credit_notes where id = $1"_qs, nlohmann::json::array({credit.id->toStdString()})),
        u"sent"_qs) << "the other company's sweep does not reach it";
    // The whole note is handed over, id and revision included, so it is the backend that refuses,
    // not the client for want of data.
    EXPECT_ANY_THROW(runTask(otherCredits.restartPaymentTerm(credit, QDate(2025, 3, 1))));
    // Bypasses the repository and changes the row directly. The answer lists the rows changed, and
    // an empty one means the row was not visible to the update.
    Json change{{"file_url", "storage://invoice_files/x.pdf"}};
    const Json patched = runTask(other->from(u"debit_notes"_qs).update(change).eq(u"id"_qs, *debit.id).select(u"id"_qs).execute());
    EXPECT_TRUE(patched.empty()) << "no row of another company is changed";
    EXPECT_TRUE(runTask(otherCredits.getByTripId(u"trip-1"_qs)).isEmpty());
    InvoiceRepository otherInvoices(*other, otherEncryption.fields);
    EXPECT_TRUE(runTask(searchInvoicesRemotely(otherInvoices, otherEncryption.fields, u"CN-A"_qs)).isEmpty());
    // Read again by its owner, to show that the note is still there.
    EXPECT_EQ(runTask(credits->getById(*credit.id))->creditNoteNumber, u"CN-A"_qs);
}

// The editor's screen as far as the save needs it: always shown, the form valid, "Save unlinked"
// answered as told.
class EditorScreen final : public NoteSaveScreen {
public:
    // The answer to the question about a missing original invoice. It starts as "no", so a note
    // that cannot be linked stays unsaved until a test says otherwise.
    bool saveUnlinked = false;
    // The numbers the question was asked for, in order. An empty list shows that the original was
    // found.
    QList<QString> asked;
    // The messages shown to the user. The tests print them when a save did not close the editor,
    // since they name the reason.
    QList<QString> snacks;
    bool isShown() const override { return true; }
    Language language() const override { return Language::english; }
    bool validateForm() override { return true; }
    // Reached only for a note without a linked invoice, whose direction cannot be taken from
    // anywhere else.
    QCoro::Task<std::optional<PaymentType>> classifyUnlinkedNote() override { co_return PaymentType::credit; }
    QCoro::Task<bool> confirmSaveUnlinked(QString number, QString) override
    {
        asked.append(number);
        co_return saveUnlinked;
    }
    QCoro::Task<void> allowLeaving() override { co_return; }
    void stopAllowingLeaving() override {}
    void showSnack(NoteSnackKind, const QString& text) override { snacks.append(text); }
};

TEST_F(NotesRepositoryTest, EditorsSaveNewAndStoredNotesAndCloseWithTheStoredOnes)
{
    const Invoice original = invoice(u"INV-EDIT-1"_qs);
    OriginalInvoiceLookup lookup(*invoices, encryption.fields);
    EditorScreen screen;
    // One moment for all the editors, so their default dates cannot fall on different days when
    // the test runs across midnight.
    const Instant now = Instant::nowUtc();

    // A new credit note typed without a number: the editor closes with the drawn number and id.
    std::optional<CreditNote> closed;
    CreditNoteEditorState credit({.now = now});
    credit.fields().clientName.setText(u"Acme Logistics"_qs);
    // The blanks around the number must not keep the look-up from finding the invoice, and they
    // are gone from the stored note.
    credit.fields().originalInvoiceNumber.setText(u" INV-EDIT-1 "_qs);
    // Left open on purpose: the save has to settle the direction itself.
    credit.fields().paymentType.reset();
    credit.appendLine(line(0, u"Returned pallets"_qs));
    // Ends the filling in of the form. What it holds now is what later changes are measured
    // against.
    credit.finishOpening();
    // The action validates the form, checks the link to the original, stores the note through the
    // given function and closes with what that returned. Here the store is the real repository.
    NoteSaveAction<CreditNote> save(credit, screen, lookup,
        [&](CreditNote n) { return storeCreditNoteFromEditor(*credits, std::move(n)); },
        [&](CreditNote n) { closed = std::move(n); });
    runTask(save.save());
    ASSERT_TRUE(closed) << screen.snacks.join(u'|').toStdString();
    ASSERT_TRUE(closed->id);
    EXPECT_FALSE(closed->creditNoteNumber.isEmpty());
    EXPECT_TRUE(screen.asked.isEmpty()) << "the original invoice exists";
    // Read back from the backend, since the note the editor closed with could differ from the
    // stored row.
    const std::optional<CreditNote> stored = runTask(credits->getById(*closed->id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->creditNoteNumber, closed->creditNoteNumber);
    EXPECT_EQ(stored->originalInvoiceNumber, u"INV-EDIT-1"_qs);
    EXPECT_EQ(stored->paymentType, PaymentType::credit) << "a linked credit note without direction is a purchase";
    EXPECT_EQ(stored->reason, kNoteLegalRemark) << "the notes box of a new note is its reason";
    ASSERT_EQ(stored->items.size(), 1);

    // Reopened and saved: the same row, under its revision.
    std::optional<CreditNote> reclosed;
    CreditNoteEditorState reopened({.note = *stored, .now = now});
    reopened.finishOpening();
    // Opening a stored note must not count as a change, or leaving the editor would always ask
    // about unsaved work.
    EXPECT_FALSE(reopened.hasUnsavedChanges());
    reopened.fields().notes.setText(u"Pallets returned damaged"_qs);
    EXPECT_TRUE(reopened.hasUnsavedChanges());
    NoteSaveAction<CreditNote> resave(reopened, screen, lookup,
        [&](CreditNote n) { return storeCreditNoteFromEditor(*credits, std::move(n)); },
        [&](CreditNote n) { reclosed = std::move(n); });
    runTask(resave.save());
    ASSERT_TRUE(reclosed);
    // The same id and, below, a count of one: the second save changed the row and did not add
    // another.
    EXPECT_EQ(reclosed->id, stored->id);
    EXPECT_EQ(runTask(credits->getById(*stored->id))->reason, u"Pallets returned damaged"_qs);
    EXPECT_EQ(sql(u"select count(*)::text from public.credit_notes where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);

    // An imported note carrying a number of this month that is taken is numbered on save.
    CreditNote imported = creditDraft(closed->creditNoteNumber);
    // The number was drawn for the current month, so the note is dated today to make the number
    // one of its own issue month. Only such a number is replaced when it is taken.
    imported.issueDate = now;
    std::optional<CreditNote> importedClosed;
    CreditNoteEditorState importEditor({.note = imported, .importedAndUnsaved = true, .now = now});
    importEditor.fields().originalInvoiceNumber.setText(u"INV-EDIT-1"_qs);
    importEditor.finishOpening();
    // An imported note is unsaved from the start, even if nobody has typed anything.
    EXPECT_TRUE(importEditor.hasUnsavedChanges());
    NoteSaveAction<CreditNote> importSave(importEditor, screen, lookup,
        [&](CreditNote n) { return storeCreditNoteFromEditor(*credits, std::move(n)); },
        [&](CreditNote n) { importedClosed = std::move(n); });
    runTask(importSave.save());
    ASSERT_TRUE(importedClosed) << screen.snacks.join(u'|').toStdString();
    // Keeping the number would have ended in a refusal, so the note is saved under a newly drawn
    // one.
    EXPECT_NE(importedClosed->creditNoteNumber, closed->creditNoteNumber);
    EXPECT_FALSE(importedClosed->creditNoteNumber.isEmpty());

    // A stored debit note reopened and saved; an unknown original invoice asks first.
    const DebitNote debit = runTask(debits->createDebitNote(debitDraft()));
    testing::ManualClock editorClock(now);
    std::optional<DebitNote> debitClosed;
    // The debit editor is handed a clock as well as the moment. The manual one stands still unless
    // the test moves it.
    DebitNoteEditorState debitEditor(debit, editorClock, now);
    debitEditor.finishOpening();
    debitEditor.fields().originalInvoiceNumber.setText(u"INV-MISSING"_qs);
    debitEditor.setStatus(DocumentStatus::paid);
    NoteSaveAction<DebitNote> debitSave(debitEditor, screen, lookup,
        [&](DebitNote n) { return storeDebitNoteFromEditor(*debits, std::move(n)); },
        [&](DebitNote n) { debitClosed = std::move(n); });
    // The user declines, so nothing is stored and the editor stays open with its contents.
    runTask(debitSave.save());
    EXPECT_FALSE(debitClosed) << "not confirmed";
    EXPECT_EQ(screen.asked, QList<QString>{u"INV-MISSING"_qs});
    screen.saveUnlinked = true;
    // The same action is used again. A declined save leaves it ready for another attempt.
    runTask(debitSave.save());
    ASSERT_TRUE(debitClosed);
    EXPECT_EQ(debitClosed->id, debit.id);
    // The number belongs to the note already, so saving does not draw a new one.
    EXPECT_EQ(debitClosed->debitNoteNumber, debit.debitNoteNumber);
    const std::optional<DebitNote> debitStored = runTask(debits->getById(*debit.id));
    EXPECT_EQ(debitStored->status, DocumentStatus::paid);
    EXPECT_EQ(debitStored->originalInvoiceNumber, u"INV-MISSING"_qs);

    // Another company's look-up never finds this company's invoice.
    auto other = otherCompanyClient();
    testing::TestEncryption otherEncryption;
    ASSERT_TRUE(testing::loadCompanyKey(*other, otherEncryption.service));
    InvoiceRepository otherInvoices(*other, otherEncryption.fields);
    OriginalInvoiceLookup otherLookup(otherInvoices, otherEncryption.fields);
    EditorScreen otherScreen;
    // The number exists, but in the first company only. To this user it is unknown, so the
    // question is asked, and the default answer declines.
    EXPECT_FALSE(runTask(confirmOriginalInvoiceLink(original.invoiceNumber, NoteKind::credit, otherLookup, otherScreen)));
    EXPECT_EQ(otherScreen.asked, QList<QString>{u"INV-EDIT-1"_qs});
}


// The typed search on the backend: documents are found by their encrypted client name and VAT
// number through the tokens each save stores, another company's are not, and the pages come
// newest first; a document without tokens is still found, and the fill-in gives it its tokens.
TEST_F(NotesRepositoryTest, TheSearchFindsDocumentsByTheirEncryptedClientInPagesNewestFirst)
{
    // Sets just what the search goes by, and a line text with a registration plate that all these
    // invoices share.
    const auto withClient = [&](const QString& number, const QString& name, const QString& vat) {
        Invoice i;
        i.invoiceNumber = number;
        i.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
        i.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
        i.clientName = name;
        i.clientVatNumber = vat;
        i.status = InvoiceStatus::sent;
        i.currency = u"EUR"_qs;
        i.items = {line(0, u"Sofia - Berlin CA 1234 AB"_qs)};
        return i;
    };
    // Filled oldest first, so the expected results below list it from the end.
    QList<QString> acme;
    for (int n = 0; n < 3; ++n)
        acme.append(*runTask(invoices->createInvoice(withClient(u"S-%1"_qs.arg(n), u"Acme Logistics"_qs, u"BG123456789"_qs))).id);
    // Created after the three others, which makes it the newest wherever it appears in a result.
    Invoice balkanDraft = withClient(u"S-9"_qs, u"Balkan Freight"_qs, u"BG555000111"_qs);
    balkanDraft.items[0].unitPrice = 1440.75; // an amount no other document holds
    const Invoice balkan = runTask(invoices->createInvoice(balkanDraft));
    CreditNote credit = creditDraft(u"CN-S1"_qs);
    credit.clientName = u"Balkan Freight"_qs;
    const CreditNote storedCredit = runTask(credits->createCreditNote(credit));
    EXPECT_EQ(sql(u"select count(*)::text from app.finance_document_search_tokens where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"5"_qs) << "each save stores the document's tokens";

    auto other = otherCompanyClient();
    testing::TestEncryption otherEncryption;
    // The other company gets a key of its own through the loader. Its tokens are made with that
    // key, so equal texts give it different ones.
    CompanyKeyLoader otherLoader(*other, otherEncryption.service);
    ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(otherLoader)));
    InvoiceRepository otherInvoices(*other, otherEncryption.fields);
    // Has the same client name and VAT number as the first company's invoices, so only the
    // separation of the companies keeps it out of their results.
    const Invoice foreign = runTask(otherInvoices.createInvoice(withClient(u"S-0"_qs, u"Acme Logistics"_qs, u"BG123456789"_qs)));

    const auto ids = [](const FinanceDocumentPage& page) {
        QList<QString> out;
        for (const FinanceDocument& d : page.items)
            out.append(financeDocumentId(d).value_or(QString()));
        return out;
    };
    const FinanceSearchKind kind = FinanceSearchKind::invoices(*invoices);
    const QList<QString> newestFirst{acme[2], acme[1], acme[0]};
    struct Case {
        QString text;
        QList<QString> found;
    };
    // The cases cover a doubled blank and mixed case, the beginning of a VAT number, a plate typed
    // without its blanks, part of an amount and a text that nothing holds.
    for (const Case& c : {Case{u"acme  LOG"_qs, newestFirst}, Case{u"BG12345"_qs, newestFirst},
             Case{u"BG555000"_qs, {*balkan.id}}, Case{u"Freight"_qs, {*balkan.id}}, Case{u"CA1234"_qs, {acme[2], acme[1], acme[0]}},
             Case{u"1440.7"_qs, {*balkan.id}}, Case{u"Nowhere Ltd"_qs, {}}}) {
        const QList<QString> found = ids(runTask(searchFinanceDocuments(*client, encryption.fields, kind, c.text, 50)));
        QList<QString> expected = c.found;
        if (c.text == u"CA1234"_qs)
            expected.prepend(*balkan.id); // every line names that plate; the newest first
        EXPECT_EQ(found, expected) << c.text.toStdString();
        EXPECT_FALSE(found.contains(*foreign.id)) << c.text.toStdString();
    }
    // The same search from the other side gives the one foreign invoice and none of the three that
    // share its client.
    EXPECT_EQ(ids(runTask(searchFinanceDocuments(*other, otherEncryption.fields, FinanceSearchKind::invoices(otherInvoices),
                  u"acme"_qs, 50))),
        QList<QString>({*foreign.id})) << "the other company finds only its own";
    // Invoices and notes are searched separately. The Balkan invoice has this client too and does
    // not appear among the notes.
    EXPECT_EQ(ids(runTask(searchFinanceDocuments(*client, encryption.fields, *credits->searchKind(), u"balkan"_qs, 50))),
        QList<QString>({*storedCredit.id})) << "notes by their client too";

    // The backend names only the documents whose tokens hold the text's: a name's, or an amount's
    // digits.
    for (const QString& text : {u"balkan"_qs, u"1440.7"_qs}) {
        // Asks the backend's procedure directly. Through the search function a wrong candidate
        // could be dropped after decryption, and the test would not notice that the tokens name
        // too many.
        SearchTokenHasher hasher(*companySearchTokenKey(encryption.service, companyId));
        const FinanceSearchQueryTokens query = financeSearchQueryTokens(text, hasher);
        ASSERT_TRUE(query.text && query.plate) << text.toStdString();
        // Only tokens are sent, never the text itself. They are made with the company's key, as
        // the stored ones are, so equal words give equal tokens.
        nlohmann::json args{{"p_company_id", companyId.toStdString()}, {"p_kind", "invoice"}, {"p_text_tokens", *query.text},
            {"p_plate_tokens", *query.plate}};
        const Json named = runTask(client->rpc(u"search_finance_document_candidates"_qs, args).execute());
        ASSERT_EQ(named.size(), 1u) << text.toStdString();
        EXPECT_EQ(named[0].value("id", std::string()), balkan.id->toStdString());
    }

    // Pages of two: the cursor goes on after the last row of a page.
    const FinanceDocumentPage first = runTask(searchFinanceDocuments(*client, encryption.fields, kind, u"acme"_qs, 2));
    EXPECT_EQ(ids(first), newestFirst.mid(0, 2));
    ASSERT_TRUE(first.hasMore && first.nextCreatedAt && first.nextId);
    const FinanceDocumentPage second =
        runTask(searchFinanceDocuments(*client, encryption.fields, kind, u"acme"_qs, 2, first.nextCreatedAt, first.nextId));
    EXPECT_EQ(ids(second), newestFirst.mid(2));
    // One row is left for the second page, and no further page is announced after it.
    EXPECT_FALSE(second.hasMore);

    // A change made elsewhere drops the tokens; the document is still found, and the fill-in
    // stores them again.
    seed.exec(u"update public.invoices set fleet = 'north' where id = $1"_qs, nlohmann::json::array({acme[0].toStdString()}));
    // The default of -1 keeps a missing entry from being taken for a count of zero.
    EXPECT_EQ(runTask(countFinanceDocumentsWithoutTokens(*client, encryption.fields)).value("invoice", -1), 1);
    // All three are still found, because documents without tokens are read and compared by their
    // text.
    EXPECT_EQ(ids(runTask(searchFinanceDocuments(*client, encryption.fields, kind, u"acme"_qs, 50))), newestFirst);
    SearchTokenFillRuns fillRuns;
    // Reading and storing are separate steps. This one reads a page of up to 100 from the start
    // and finds the one invoice without tokens.
    SearchTokenFillRead filled = runTask(readFinanceTokenFill(*client, encryption.fields, fillRuns, kind, QString(), 100));
    EXPECT_EQ(filled.read, 1);
    // The count is that of the documents whose tokens were accepted.
    EXPECT_EQ(runTask(filled.store()), 1);
    EXPECT_EQ(runTask(countFinanceDocumentsWithoutTokens(*client, encryption.fields)).value("invoice", -1), 0);
    // The new tokens cover the changed field too, so the invoice is now found by the text that was
    // written past the client.
    EXPECT_EQ(ids(runTask(searchFinanceDocuments(*client, encryption.fields, kind, u"north"_qs, 50))), QList<QString>({acme[0]}));
}

// An invoice saved while the fill-in stores the page it read keeps the tokens of what it holds
// now: the store of the older texts is refused, the save's own is kept; the other documents of
// every kind are filled in.
TEST_F(NotesRepositoryTest, AnInvoiceChangedWhileTheFillInStoresItsPageKeepsTheTokensOfItsNewTexts)
{
    // The invoice that is changed while the fill-in is running. The second one and the credit note
    // stay as they are.
    const Invoice changed = invoice(u"F-1"_qs);
    invoice(u"F-2"_qs);
    runTask(credits->createCreditNote(creditDraft(u"CN-F1"_qs)));
    // Leaves all three documents without tokens, so the fill-in has work to do for both kinds.
    seed.exec(u"delete from app.finance_document_search_tokens where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The fill-in's first store waits on the backend until the change is saved.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_finance_document_search_tokens"},
        {"delay_ms", 1500}, {"times", 1}});
    // The source of the credit notes is a shared pointer with no owner behind it. It only points
    // to the fixture's repository, which stays the property of its unique pointer and must outlive
    // the fill-in.
    FinanceSearchTokenBackfill backfill(*client, encryption.fields, *invoices, nullptr,
        std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), credits.get()));
    QCoro::Task<int> filling = backfill.run();
    // The delay is used up when the list of faults is empty. At that moment the first store has
    // reached the backend with the old texts and is being held there.
    ASSERT_TRUE(testing::waitUntil([&] { return seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); }));
    Invoice renamed = changed;
    renamed.clientName = u"Haulage Partners"_qs;
    // Has to be saved within the 1.5 s the store is held. It then stores the tokens of the new
    // client name ahead of the older ones.
    runTask(invoices->updateInvoice(renamed, std::nullopt));

    // Three documents were without tokens and one store is refused, which leaves F-2 and the
    // credit note.
    EXPECT_EQ(runTask(std::move(filling)), 2) << "the store of the texts read before the change is refused";
    const Json left = runTask(countFinanceDocumentsWithoutTokens(*client, encryption.fields));
    // Refusing the older tokens leaves no gap, since the save has already stored the invoice's
    // own.
    EXPECT_EQ(left.value("invoice", -1), 0);
    EXPECT_EQ(left.value("credit_note", -1), 0);
    SearchTokenHasher hasher(*companySearchTokenKey(encryption.service, companyId));
    // The new name has to lead to the invoice and the old one must not. Tokens of the older texts
    // would turn both answers round.
    for (const auto& [text, named] : {std::pair{u"haulage"_qs, QList<QString>{*changed.id}}, std::pair{u"acme"_qs, QList<QString>{}}}) {
        const FinanceSearchQueryTokens query = financeSearchQueryTokens(text, hasher);
        ASSERT_TRUE(query.text && query.plate) << text.toStdString();
        const Json rows = runTask(client->rpc(u"search_finance_document_candidates"_qs,
            nlohmann::json{{"p_company_id", companyId.toStdString()}, {"p_kind", "invoice"}, {"p_text_tokens", *query.text},
                {"p_plate_tokens", *query.plate}}).execute());
        // Only the changed invoice is looked for: F-2 still has the old client and is rightly
        // among the rows for "acme".
        QList<QString> ids;
        for (const Json& row : rows)
            if (row.value("id", std::string()) == changed.id->toStdString())
                ids << *changed.id;
        EXPECT_EQ(ids, named) << text.toStdString() << ": the backend names the invoice by its new client only";
    }
}

} // namespace
} // namespace quorvane
