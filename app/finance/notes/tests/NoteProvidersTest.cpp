// The note providers of an account on the real local backend: the repositories sweep overdue
// notes when they are made and every 6 hours on the container's clock, and the live lists read
// again once per burst of realtime changes.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendErrors.h"
#include "core/shell/AppModules.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/util/SofiaTime.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderDocumentUploader.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/FinanceNotesModule.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "finance/tests/FinanceTestInvoices.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using testing::waitUntil;

// Runs an account's finance note services against the real backend and checks what ends up in the
// database, in the live providers and in the count of HTTP requests. SetUp signs a new company in,
// and openAccount then builds two containers, one for the application and an account container on
// top of it, from which the tests read repositories and lists. Rows are planted and checked
// through the seed, beside the containers, so a result does not depend on what a provider holds in
// memory. Time comes from the clock given to openAccount: a manual clock where a test has to move
// it, the system clock elsewhere. A test that opens several accounts must end the earlier one
// before it opens the next.
class NoteProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion, because it fills companyId and userId, which the overrides and the
        // inserts of the tests use from then on.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Provider Notes"_qs, u"notelists"_qs, companyId, userId));
    }

    // `withModule`: the notes module registered as the application does (its extensions too).
    ProviderContainer& openAccount(Clock& clock, bool withModule = false, std::vector<ProviderOverride> accountOverrides = {})
    {
        std::vector<ProviderOverride> list = noteSourceOverrides();
        if (withModule) {
            AppModules modules;
            registerFinanceNotesModule(modules);
            // The module's overrides replace the note source overrides taken above; they are not
            // added to them. The backend client and the encryption are appended afterwards, so
            // both ways of opening get them.
            list = modules.appOverrides();
        }
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        app = std::make_unique<ProviderContainer>(std::move(list), clock);
        accountOverrides.push_back(accountUserIdProvider.overrideWithValue(userId));
        // The session begins when the storage is first built, not when the account is opened. The
        // storage is handed the fixture's session, which is declared before the containers and
        // therefore outlives it.
        accountOverrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
            session.begin(userId, companyId);
            return std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
        }));
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(accountOverrides));
        return *account;
    }

    // Writes the row with SQL, past the repository, so no provider learns of it through a call.
    // The same date serves as issue date and due date, and the number is a random UUID, so tests
    // recognise the note by the returned id. A failed insert gives an empty id.
    QString insertNote(const QString& status, const QDate& due)
    {
        return seed.value(u"insert into public.credit_notes (company_id, credit_note_number, issue_date, due_date, status) "
                          "values ($1, gen_random_uuid()::text, $2, $2, $3) returning id::text"_qs,
                   nlohmann::json::array({companyId.toStdString(), due.toString(Qt::ISODate).toStdString(), status.toStdString()}))
            .value_or(QString());
    }
    // A sent invoice to Acme in euros, stored through the account's repository.
    Invoice storeSentInvoice(const QString& number, const QString& issued, const QString& due)
    {
        Invoice invoice;
        invoice.invoiceNumber = number;
        invoice.issueDate = *Instant::parseIso(issued);
        invoice.dueDate = *Instant::parseIso(due);
        invoice.clientName = u"Acme"_qs;
        invoice.status = InvoiceStatus::sent;
        invoice.currency = u"EUR"_qs;
        return runTask(account->read(invoiceRepositoryProvider).createInvoice(invoice));
    }
    // Reads the stored status straight from the table; a missing row or a failed query gives an
    // empty string, which equals none of the statuses the tests wait for.
    QString status(const QString& id)
    {
        return seed.value(u"select status from public.credit_notes where id = $1"_qs, nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // Shared with the client, so a test can read the request counts while the client goes on
    // sending. The HTTP chain stays on the system clock even when the containers run on a manual
    // one.
    std::shared_ptr<testing::CountingHttpClient> http =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> client = testing::newBackendClient(http);
    DocumentSession session;
    QString companyId;
    QString userId;
    // A test's own clock. Held here, before the containers, so that it outlives the timers they
    // started on it: a clock of the test body would die first and its timers with it.
    std::unique_ptr<testing::ManualClock> manualClock;
    // Declared before account on purpose: members are destroyed in reverse order, so the account
    // container goes first and its parent after it.
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

TEST_F(NoteProvidersTest, RepositoriesSweepAtCreationAndEverySixHours)
{
    // Yesterday by the Sofia calendar. Around midnight the UTC date can be a day behind, so a date
    // taken from UTC could miss the intended day.
    const QDate yesterday = utcToSofiaWallTime(testing::systemClock().now()).toDateTime().date().addDays(-1);
    const QString first = insertNote(u"received"_qs, yesterday);
    manualClock = std::make_unique<testing::ManualClock>();
    testing::ManualClock& clock = *manualClock;
    ProviderContainer& container = openAccount(clock);
    // The result is dropped because making the repository is the point: that alone starts the
    // first sweep and the timer.
    container.read(creditNotesRepositoryProvider);
    ASSERT_TRUE(waitUntil([&] { return status(first) == u"overdue"_qs; }));

    // Inserted after the first sweep has done its work, so only a run of the timer can still
    // change this note.
    const QString second = insertNote(u"sent"_qs, yesterday);
    // One millisecond short of the period: the note must still be as it was inserted. The single
    // millisecond added afterwards completes the six hours and lets the sweep run, which pins the
    // period from both sides.
    clock.advance(kNoteOverdueSweep - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(status(second), u"sent"_qs);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return status(second) == u"overdue"_qs; }));
    // A third note shows that the timer repeats; a timer that fired once would have passed the
    // checks so far.
    const QString third = insertNote(u"sent"_qs, yesterday);
    clock.advance(kNoteOverdueSweep);
    ASSERT_TRUE(waitUntil([&] { return status(third) == u"overdue"_qs; })) << "the timer runs again";

    // This account was opened without the notes module. Reading the renderer and rendering both
    // sit inside the expectation, so the error may come from either step.
    EXPECT_THROW(runTask(container.read(notePdfRendererProvider).render({})), StateError);
}

TEST_F(NoteProvidersTest, TheLiveListReadsOncePerBurstOfChanges)
{
    RealtimeTokenKeeper keeper;
    keeper.start(*client);
    ProviderContainer& container = openAccount(testing::systemClock());
    // Held to the end of the test, so that the list keeps a listener while the changes arrive.
    auto listening = container.listen(creditNoteListProvider);
    // Gives -1 while there is no value, which keeps a list that has not loaded apart from one that
    // loaded empty and has size 0.
    const auto size = [&] {
        const auto* list = container.read(creditNoteListProvider).valueOrNull();
        return list ? list->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return size() == 0; }));
    // A row inserted before the channels have joined might never be announced. The check for an
    // empty list is needed because all_of is true for no channels at all, and the wait would then
    // end too early.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return !channels.isEmpty() && std::all_of(channels.begin(), channels.end(),
            [](RealtimeChannel* c) { return c->state() == RealtimeChannel::State::joined; });
    }));
    const auto reads = [&] { return http->counts.value("GET /rest/v1/credit_notes"); };
    // Taken once the first load is done and the channels have joined, so the differences below
    // count only the reads that later changes cause.
    const int initial = reads();

    // Three rows in one statement: three changes, one reload.
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date) values ($1, 'B-1', '2025-03-01'), "
              "($1, 'B-2', '2025-03-01'), ($1, 'B-3', '2025-03-01')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ASSERT_TRUE(waitUntil([&] { return size() == 3; }));
    // A later single change: when it has been shown, every reload of the burst has run.
    insertNote(u"received"_qs, QDate(2025, 4, 1));
    ASSERT_TRUE(waitUntil([&] { return size() == 4; }));
    // The burst of three rows costs one read and the single note another, so 2. One reload for
    // each change would have made 4.
    EXPECT_EQ(reads() - initial, 2) << "two loads, each of one page";

    // Another company's rows are not delivered, so nothing is read for them.
    const QString other = seed.createCompany(u"Elsewhere"_qs);
    seed.exec(u"insert into public.credit_notes (company_id, credit_note_number, issue_date) values ($1, 'E-1', '2025-03-01')"_qs,
        nlohmann::json::array({other.toStdString()}));
    // A note of the own company serves as the marker: once it is shown, the list has been read
    // after the foreign insert. Size 5 also shows that the foreign row is not listed, as it would
    // have made 6.
    insertNote(u"received"_qs, QDate(2025, 4, 2));
    ASSERT_TRUE(waitUntil([&] { return size() == 5; }));
    EXPECT_EQ(reads() - initial, 3);
}

TEST_F(NoteProvidersTest, TheNotesAreTheCombinedListsSourcesAndFindTheirInvoices)
{
    ProviderContainer& container = openAccount(testing::systemClock());
    storeSentInvoice(u"ORIG-1"_qs, u"2025-03-01"_qs, u"2025-03-31"_qs);
    CreditNote note = testing::acmeCreditNote(u"CN-77"_qs, u"ORIG-1"_qs);
    runTask(container.read(creditNotesRepositoryProvider).createCreditNote(note));

    // Compares addresses: the combined list must use the very repository the account uses, not a
    // second instance of it.
    EXPECT_EQ(container.read(creditNoteSourceProvider).get(), &container.read(creditNotesRepositoryProvider));
    auto counting = container.listen(noteCountProvider);
    // Waits for a value to be there, whatever it is, so that a wrong count fails on the next line
    // with its number and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return container.read(noteCountProvider).valueOrNull() != nullptr; }));
    EXPECT_EQ(container.read(noteCountProvider).value(), 1);

    // The term is the number of the note, yet the invoice is expected: the search gets from CN-77
    // to ORIG-1 through the original invoice number stored on the note.
    const QList<Invoice> found = runTask(searchInvoicesRemotely(container.read(invoiceRepositoryProvider),
        container.read(fieldEncryptionProvider), u"CN-77"_qs));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].invoiceNumber, u"ORIG-1"_qs);

    refreshCreditNoteViews(container);
    EXPECT_EQ(container.read(financeDocumentRefreshCounter), 1);

    // The restart from a work order through the account's services.
    note.creditNoteNumber = u"CN-78"_qs;
    // The trip id on a line item is what ties the note to the work order; the restart below is
    // given the same id and expects this one note back.
    InvoiceLineItem line;
    line.description = u"Freight"_qs;
    line.tripId = u"trip-p"_qs;
    note.items = {line};
    runTask(container.read(creditNotesRepositoryProvider).createCreditNote(note));
    const TripPaymentTermRestart restart = runTask(restartTripDocumentPaymentTerms(container.read(tripPaymentTermServicesProvider),
        u"trip-p"_qs, QDate(2025, 3, 1)));
    ASSERT_TRUE(restart.succeeded()) << restart.failureMessage.toStdString();
    ASSERT_EQ(restart.creditNotes.size(), 1);
    // Thirty days counted from the restart date: 1 March plus 30 is 31 March.
    EXPECT_EQ(restart.creditNotes[0].dueDate->toDateTime().date(), QDate(2025, 3, 31));
}

// A sign-out while the account's finance documents are read: each read was started and is waiting
// for the backend when the account ends, and ends then with the account's end, not by reading
// its rows through the ended account's repositories.
TEST_F(NoteProvidersTest, ASignOutWhileFinanceDocumentsAreReadEndsEachRead)
{
    FinanceRowFilter period;
    period.issuedFrom = QDate(2025, 3, 1);
    period.issuedTo = QDate(2025, 3, 31);
    // The reads return different task types, so these three adapters reduce each to a row count
    // that fits one table. The task is taken by value and moved into the coroutine, which keeps it
    // alive while it is suspended.
    const auto documents = [](QCoro::Task<QList<FinanceAnalyticsDocument>> task) -> QCoro::Task<qsizetype> {
        co_return (co_await std::move(task)).size();
    };
    const auto invoices = [](QCoro::Task<QList<Invoice>> task) -> QCoro::Task<qsizetype> {
        co_return (co_await std::move(task)).size();
    };
    const auto page = [](QCoro::Task<FinanceDocumentPage> task) -> QCoro::Task<qsizetype> {
        co_return (co_await std::move(task)).items.size();
    };
    // Each entry takes the container as an argument and not from the fixture, since every read is
    // started again on a freshly opened account.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<qsizetype>(ProviderContainer&)>>> reads{
        {"the analytics of the lists", [&](ProviderContainer& account) {
             return documents(account.read(financeAnalyticsRepositoryProvider).loadDocuments());
         }},
        {"the analytics of a period", [&](ProviderContainer& account) {
             return documents(account.read(financeAnalyticsRepositoryProvider).loadDocuments(std::nullopt, {}, period));
         }},
        {"the search by number", [&](ProviderContainer& account) {
             return invoices(searchInvoicesRemotely(account.read(invoiceRepositoryProvider),
                 account.read(fieldEncryptionProvider), u"CN-9"_qs));
         }},
        {"a page of the invoices", [&](ProviderContainer& account) {
             return page(account.read(invoiceRepositoryProvider).fetchInvoicePage(20, std::nullopt, std::nullopt));
         }},
        {"a page of the credit notes", [&](ProviderContainer& account) {
             return page(account.read(creditNotesRepositoryProvider).fetchPage(20, std::nullopt, std::nullopt));
         }},
    };
    {
        // First all reads run with the account open and must find rows. Without this, a read that
        // never reaches the backend could pass unnoticed below. The invoice number begins with
        // CN-9 for the search, and both issue dates fall in March for the period.
        ProviderContainer& container = openAccount(testing::systemClock());
        storeSentInvoice(u"CN-9-ORIGINAL"_qs, u"2025-03-02"_qs, u"2025-03-30"_qs);
        insertNote(u"sent"_qs, QDate(2025, 3, 20));
        for (const auto& [what, read] : reads)
            EXPECT_GT(runTask(read(container)), 0) << what << ": read while the account is open";
        // Ends the account before the loop opens the next one; the stored rows stay in the
        // database.
        account.reset();
    }
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        ProviderContainer& container = openAccount(testing::systemClock());
        // A QCoro task starts running when it is called, so the request is already under way here,
        // and runTask later only waits for its end.
        QCoro::Task<qsizetype> reading = read(container);
        account.reset(); // the sign-out, while the read waits for its first answer
        // Only the error of an ended account is caught. The message is compared too, as a
        // StateError can have other causes, and an exception of another type escapes and fails the
        // test.
        try {
            runTask(std::move(reading));
            ADD_FAILURE() << "the read went on after its account ended";
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), u"The account ended while its documents were loading."_qs);
        }
    }
}

TEST_F(NoteProvidersTest, DueSoonHoldsOpenDocumentsDueWithinThirtyDaysAndIsReadAgain)
{
    // Ten in the morning in Sofia, so the UTC and Sofia dates agree, and thirty days from 1 March
    // end on 31 March.
    manualClock = std::make_unique<testing::ManualClock>(*Instant::parseIso(u"2025-03-01T08:00:00Z"_qs));
    testing::ManualClock& clock = *manualClock;
    ProviderContainer& container = openAccount(clock);
    InvoiceRepository& invoices = container.read(invoiceRepositoryProvider);
    struct Case {
        const char* number;
        InvoiceStatus status;
        QDate due;
        bool dueSoon;
    };
    // Both limits of the rule are covered. 31 March is the thirtieth day and still counts, while
    // 15 April lies beyond it. The paid and the cancelled invoice are due within the period and
    // are left out for their status alone.
    const Case cases[] = {
        {"DS-SENT", InvoiceStatus::sent, QDate(2025, 3, 10), true},
        {"DS-DRAFT-LAST-DAY", InvoiceStatus::draft, QDate(2025, 3, 31), true},
        {"DS-PAID", InvoiceStatus::paid, QDate(2025, 3, 10), false},
        {"DS-LATER", InvoiceStatus::sent, QDate(2025, 4, 15), false},
        {"DS-CANCELLED", InvoiceStatus::cancelled, QDate(2025, 3, 12), false},
    };
    for (const Case& c : cases) {
        Invoice invoice;
        invoice.invoiceNumber = QString::fromLatin1(c.number);
        invoice.issueDate = *Instant::parseIso(u"2025-02-20"_qs);
        invoice.dueDate = *Instant::parseIso(c.due.toString(Qt::ISODate));
        invoice.clientName = u"Acme"_qs;
        invoice.status = c.status;
        invoice.currency = u"EUR"_qs;
        runTask(invoices.createInvoice(invoice));
    }
    const QString openNote = insertNote(u"draft"_qs, QDate(2025, 3, 20));
    // Its id is not kept: the note is due in time but paid, and would show up as an extra entry in
    // the comparison.
    insertNote(u"paid"_qs, QDate(2025, 3, 5));

    auto listening = container.listen(dueSoonFinanceDocumentsProvider);
    ASSERT_TRUE(waitUntil([&] { return !container.read(dueSoonFinanceDocumentsProvider).isLoading(); }));
    QStringList found;
    // Invoices are compared by number and notes by id, because insertNote gives notes a random
    // number. Both lists are sorted, so the order of the documents is not part of the check.
    for (const FinanceAnalyticsDocument& document : container.read(dueSoonFinanceDocumentsProvider).value())
        found << (document.kind == FinancialDocumentType::invoice ? document.number : document.id);
    found.sort();
    QStringList expected{openNote};
    for (const Case& c : cases)
        if (c.dueSoon)
            expected << QString::fromLatin1(c.number);
    expected.sort();
    EXPECT_EQ(found, expected);

    // Five minutes on, the documents are read again: a note added meanwhile is among them.
    const QString laterNote = insertNote(u"sent"_qs, QDate(2025, 3, 25));
    // Nothing else asks for a reload; moving the clock by 300 seconds is what sets off the second
    // read.
    clock.advance(std::chrono::seconds(300));
    ASSERT_TRUE(waitUntil([&] {
        const auto& value = container.read(dueSoonFinanceDocumentsProvider);
        // The earlier documents may still be shown when this runs, so a list without the new note
        // means keep waiting, not failure.
        if (value.isLoading() || value.valueOrNull() == nullptr)
            return false;
        for (const FinanceAnalyticsDocument& document : value.value())
            if (document.id == laterNote)
                return true;
        return false;
    }));
}

// Half past midnight in Sofia, still the evening before in UTC: the thirty days reach the Sofia
// day thirty days on, and an invoice due that day is among the documents due soon.
TEST_F(NoteProvidersTest, DueSoonReachesTheSofiaDayThirtyDaysOn)
{
    // In Sofia, two hours ahead in winter, it is 00:30 on 2 March. Thirty days on from there is 1
    // April, whereas counting from the UTC date, 1 March, would stop at 31 March and lose the
    // first invoice.
    manualClock = std::make_unique<testing::ManualClock>(*Instant::parseIso(u"2025-03-01T22:30:00Z"_qs));
    ProviderContainer& container = openAccount(*manualClock);
    InvoiceRepository& invoices = container.read(invoiceRepositoryProvider);
    // One invoice on the last day that counts and one on the day after, so a limit that is off by
    // a day either way fails.
    for (const auto& [number, due] : {std::pair{u"DS-THIRTIETH-DAY"_qs, QDate(2025, 4, 1)}, std::pair{u"DS-AFTER"_qs, QDate(2025, 4, 2)}}) {
        Invoice invoice;
        invoice.invoiceNumber = number;
        invoice.issueDate = *Instant::parseIso(u"2025-02-20"_qs);
        invoice.dueDate = *Instant::parseIso(due.toString(Qt::ISODate));
        invoice.clientName = u"Acme"_qs;
        invoice.status = InvoiceStatus::sent;
        invoice.currency = u"EUR"_qs;
        runTask(invoices.createInvoice(invoice));
    }
    auto listening = container.listen(dueSoonFinanceDocumentsProvider);
    ASSERT_TRUE(waitUntil([&] { return !container.read(dueSoonFinanceDocumentsProvider).isLoading(); }));
    QStringList found;
    for (const FinanceAnalyticsDocument& document : container.read(dueSoonFinanceDocumentsProvider).value())
        found << document.number;
    EXPECT_EQ(found, QStringList{u"DS-THIRTIETH-DAY"_qs});
}

// The due-soon read awaits the document index the account is loading: a note whose original
// invoice is not among the documents read takes its direction from the index; without an index
// it has none.
TEST_F(NoteProvidersTest, DueSoonNotesTakeTheirDirectionFromTheIndexBeingLoaded)
{
    const QString note = insertNote(u"draft"_qs, QDate::currentDate().addDays(5));
    // Mixed case and two spaces on purpose: the index below holds the number as "old inv-9", so
    // the note is found only if case and spacing are evened out before the lookup.
    seed.exec(u"update public.credit_notes set original_invoice_number = 'Old  INV-9' where id = $1"_qs,
        nlohmann::json::array({note.toStdString()}));
    // The outer optional is empty when the documents did not load or the note is not among them;
    // the inner one is empty when the note is there but has no direction. Keeping them apart stops
    // a missing note from passing as a note without direction.
    const auto directionOf = [&](std::vector<ProviderOverride> overrides) -> std::optional<std::optional<PaymentType>> {
        ProviderContainer& container = openAccount(testing::systemClock(), false, std::move(overrides));
        auto listening = container.listen(dueSoonFinanceDocumentsProvider);
        if (!waitUntil([&] { return !container.read(dueSoonFinanceDocumentsProvider).isLoading(); }))
            return std::nullopt;
        std::optional<std::optional<PaymentType>> found;
        for (const FinanceAnalyticsDocument& document : container.read(dueSoonFinanceDocumentsProvider).value())
            if (document.id == note)
                found = document.sourcePaymentType;
        // The subscription is released before its container, and the account before the
        // application, so the next call can open both afresh.
        listening.reset();
        account.reset();
        app.reset();
        return found;
    };
    const std::optional<std::optional<PaymentType>> without = directionOf({});
    ASSERT_TRUE(without);
    EXPECT_FALSE(*without);

    int loads = 0;
    std::vector<ProviderOverride> indexed;
    // Stands in for the account's own index load and counts its runs. The counter is captured by
    // reference, which holds because directionOf closes the containers before it returns.
    indexed.push_back(financeDocumentIndexLoadProvider.overrideWith([&loads](Ref&) {
        return std::make_unique<FinanceDocumentIndexLoad>([&loads]() -> QCoro::Task<FinanceDocumentIndex> {
            ++loads;
            FinanceDocumentIndex index;
            index.paymentTypesByNumber.insert(u"old inv-9"_qs, QSet<PaymentType>{PaymentType::credit});
            co_return index;
        });
    }));
    const std::optional<std::optional<PaymentType>> with = directionOf(std::move(indexed));
    ASSERT_TRUE(with);
    EXPECT_EQ(*with, PaymentType::credit);
    // The index was loaded once for this account, so the due-soon read shared that load.
    EXPECT_EQ(loads, 1);
}

// Files attached through the account's uploader restart the payment terms of the work order's
// invoices and notes. A failure after some documents changed keeps the files and answers a
// warning; a failure before anything changed undoes the batch.
TEST_F(NoteProvidersTest, AttachedFilesRestartTheTermsOfTheWorkOrdersDocuments)
{
    // The account's overdue sweep runs at its opening, beside the uploads: on the day after the
    // documents were issued, none of the terms below has run out, whichever goes first.
    manualClock = std::make_unique<testing::ManualClock>(*Instant::parseIso(u"2025-02-21T08:00:00Z"_qs));
    ProviderContainer& container = openAccount(*manualClock, true);
    const QString tripId = *seed.value(u"insert into public.trips (company_id, trip_number) values ($1, 'WO-ATT') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    InvoiceLineItem line;
    line.description = u"Freight"_qs;
    line.quantity = 1;
    line.unitPrice = 100;
    line.tripId = tripId;
    // Issued and due on the same day although the terms are 30 days, so the later due date can
    // only come from the restart.
    Invoice incoming;
    incoming.invoiceNumber = u"SUP-1"_qs;
    incoming.issueDate = *Instant::parseIso(u"2025-02-20"_qs);
    incoming.dueDate = *Instant::parseIso(u"2025-02-20"_qs);
    incoming.clientName = u"Supplier"_qs;
    incoming.clientEik = u"123456789"_qs;
    incoming.status = InvoiceStatus::draft;
    incoming.paymentType = PaymentType::credit;
    incoming.paymentTerms = u"30 days"_qs;
    incoming.currency = u"EUR"_qs;
    incoming.items = {line};
    const Invoice storedInvoice = runTask(container.read(invoiceRepositoryProvider).createInvoice(incoming));
    // Has no due date of its own and different terms, Net 45, so each document must be reckoned by
    // its own terms.
    CreditNote note;
    note.creditNoteNumber = u"CN-ATT"_qs;
    note.issueDate = *Instant::parseIso(u"2025-02-20"_qs);
    note.clientName = u"Supplier"_qs;
    note.status = DocumentStatus::sent;
    note.paymentType = PaymentType::credit;
    note.paymentTerms = u"Net 45"_qs;
    note.currency = u"EUR"_qs;
    note.items = {line};
    const CreditNote storedNote = runTask(container.read(creditNotesRepositoryProvider).createCreditNote(note));

    // Table and column names cannot be bound as parameters, so they are put into the SQL text; the
    // id is bound.
    const auto column = [&](const char* table, const char* name, const QString& id) {
        return seed.value(u"select %1::text from public.%2 where id = $1"_qs.arg(QLatin1String(name), QLatin1String(table)),
                   nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    };
    const auto attachments = [&] {
        return *seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1"_qs,
            nlohmann::json::array({tripId.toStdString()}));
    };
    // Counts the whole bucket, not just this company's files, so it is of use only as a comparison
    // of before and after.
    const auto objects = [&] {
        return *seed.value(u"select count(*)::text from storage.objects where bucket_id = 'work_order_documents'"_qs);
    };
    WorkOrderDocumentUploader& uploader = container.read(workOrderDocumentUploaderProvider);
    const QList<PickedAttachmentFile> files{{u"cmr.pdf"_qs, QByteArray("%PDF-1.4 cmr")}};

    // The start date 1 March gives 31 March for the invoice with 30 days and 15 April for the note
    // with 45. The invoice also goes from draft to received.
    const std::optional<QString> warning =
        runTask(uploader.uploadFiles(files, false, std::nullopt, std::nullopt, QDate(2025, 3, 1), tripId));
    EXPECT_FALSE(warning) << warning.value_or(QString()).toStdString();
    EXPECT_EQ(attachments(), u"1"_qs);
    EXPECT_EQ(column("invoices", "status", *storedInvoice.id), u"received"_qs);
    EXPECT_EQ(column("invoices", "payment_term_start_date", *storedInvoice.id), u"2025-03-01"_qs);
    EXPECT_EQ(column("invoices", "due_date", *storedInvoice.id), u"2025-03-31"_qs);
    EXPECT_EQ(column("credit_notes", "due_date", *storedNote.id), u"2025-04-15"_qs);

    // The credit note cannot be written: the invoice has changed, so the files stay and the caller hears why.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/credit_notes"}, {"status", 500}, {"code", "XX000"},
        {"message", "notes unavailable"}, {"times", 1}});
    const std::optional<QString> partial =
        runTask(uploader.uploadFiles(files, false, std::nullopt, std::nullopt, QDate(2025, 4, 1), tripId));
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->contains(u"notes unavailable"_qs)) << partial->toStdString();
    EXPECT_EQ(attachments(), u"2"_qs);
    EXPECT_EQ(column("invoices", "payment_term_start_date", *storedInvoice.id), u"2025-04-01"_qs);
    // Still the date from the first upload; a restart from 1 April would have moved it to 16 May.
    EXPECT_EQ(column("credit_notes", "due_date", *storedNote.id), u"2025-04-15"_qs);

    // Nothing could be read, so nothing changed: the batch is undone and the failure passed on.
    const QString objectsBefore = objects();
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/invoices"}, {"status", 400}, {"code", "22023"},
        {"message", "invoices unavailable"}, {"times", -1}});
    // Here the failure comes as an exception and not as a returned warning, which is how the
    // caller can tell an undone batch from one that was kept.
    EXPECT_THROW(runTask(uploader.uploadFiles(files, false, std::nullopt, std::nullopt, QDate(2025, 5, 1), tripId)),
        BackendException);
    seed.clearFaults();
    EXPECT_EQ(attachments(), u"2"_qs);
    EXPECT_EQ(objects(), objectsBefore);
    EXPECT_EQ(column("invoices", "payment_term_start_date", *storedInvoice.id), u"2025-04-01"_qs);
}

// The notes' PDFs follow the invoice language preference; anything but Bulgarian is English.
TEST_F(NoteProvidersTest, NotePdfsFollowTheInvoiceLanguagePreference)
{
    // No stored preference and an unsupported language, de, both lead to English; bg is kept.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, u"en"_qs}, {u"bg"_qs, u"bg"_qs}, {u"en"_qs, u"en"_qs}, {u"de"_qs, u"en"_qs}};
    for (const auto& [stored, expected] : cases) {
        std::vector<ProviderOverride> overrides;
        testing::FixedInvoicePreferences preferences;
        preferences.language = stored;
        // Set to off so that the check below sees a stored value come through, while the payment
        // terms are left unset to show the default.
        preferences.amountInWords = false;
        overrides.push_back(testing::fixedInvoicePreferences(preferences));
        ProviderContainer& container = openAccount(testing::systemClock(), false, std::move(overrides));
        const NotePdfPreferences loaded = runTask(container.read(tripPaymentTermServicesProvider).loadPdfPreferences());
        EXPECT_EQ(loaded.language, expected) << stored.value_or(u"none"_qs).toStdString();
        EXPECT_FALSE(loaded.showAmountInWords);
        EXPECT_TRUE(loaded.showPaymentTerms) << "unset counts as on";
        // The next round opens new containers with another preference, so the account is closed
        // here first and then its parent.
        account.reset();
        app.reset();
    }
}

} // namespace
} // namespace quorvane
