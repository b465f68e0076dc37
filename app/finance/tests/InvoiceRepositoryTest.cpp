// The invoice repository and the save path against the real local backend: encrypted rows, the
// revision check, numbering in both directions, retries after lost answers and taken numbers,
// stored PDFs, links to work orders and the lookups, and reads and writes whose account ended while
// they waited.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/FinanceDocumentSaver.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/tests/DamagedDocumentAnswers.h"
#include "finance/api/InvoiceRepository.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/SessionEndingCacheWriter.h"
#include "testing/LocalTimeZone.h"
#include "testing/RunTask.h"
#include "finance/api/FinanceDocuments.h"
#include "work_orders/api/TripsRepository.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

using testing::runTask;

// Gives each test a new company with a signed-in user, so exact row counts of that company hold
// whatever else the database contains. Storage and repository are held by pointer because some
// tests end them while a request waits and build them again.
class InvoiceRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults are cleared before the sign-in as well as after the test, so one left behind by
        // an interrupted run cannot hit the requests made here.
        seed.clearFaults();
        // Fills companyId and userId, which the storage needs on the next line. If it fails, the
        // assertion ends the set-up and the test body does not run.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Invoice Transport"_qs, u"invoices"_qs, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        // The repository gets a plain pointer to the storage, so the two are ended and replaced
        // together, the repository first.
        repository = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
    }
    void TearDown() override { seed.clearFaults(); }

    // With no number given, a debit invoice is numbered when it is saved, while a credit invoice
    // is refused. The line names trip-1, so every draft belongs to that work order unless a test
    // changes it.
    Invoice draft(const QString& number = {}, PaymentType type = PaymentType::debit)
    {
        Invoice invoice = testing::sampleInvoice(number, 1, 1000);
        invoice.clientName = u"Acme Logistics"_qs;
        invoice.clientVatNumber = u"BG123456789"_qs;
        invoice.paymentType = type;
        invoice.items[0].description = u"Sofia - Berlin"_qs;
        invoice.items[0].tripId = u"trip-1"_qs;
        return invoice;
    }

    QString count(const char* table)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the company id is
        // bound. The count comes back as text, empty when the query gives no value.
        return seed.value(u"select count(*)::text from public.%1 where company_id = $1"_qs.arg(QLatin1String(table)),
                   nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // The answers of the requests a case names are held: a test ends the account meanwhile.
    testing::HeldRequests held;
    // The order of these members matters, since they are destroyed in reverse: the repository goes
    // before the storage, both before the session and the client, and the client before the held
    // requests whose HTTP layer it was given.
    std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<InvoiceRepository> repository;
    QString companyId;
    QString userId;
};

// A row parser for the paging tests that needs just two columns. It puts "2025-03-01 <id>" into
// the invoice number, so sorting these texts gives issue-day and then id order. The row is taken
// by value, which keeps it alive in the coroutine's own frame.
QCoro::Task<Invoice> idOnly(Json row, bool unreadable)
{
    if (unreadable)
        throw FormatError(u"unreadable row"_qs);
    Invoice invoice;
    invoice.id = QString::fromStdString(row.at("id").get<std::string>());
    // The row's place in an issue-day read.
    invoice.invoiceNumber = QString::fromStdString(row.at("issue_date").get<std::string>()) + u' ' + *invoice.id;
    co_return invoice;
}

// A paged read of a period brings every row of it once, in issue-day and id order, across pages and
// across a day of more rows than a page; a row that fails to parse fails the read, wherever it lies,
// and the next read works.
TEST_F(InvoiceRepositoryTest, APagedReadBringsEachRowOnceAndAFailingRowFailsIt)
{
    // Even i give offset 0, so 22 rows share 1 March, more than three pages of 7. Odd i give the
    // offsets 1, 3 and so on to 19, which spreads the other 23 rows over 2, 4 and so on to 20
    // March.
    seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, currency) "
              "select $1, 'PG-' || i, date '2025-03-01' + (i % 20) * (i % 2), date '2025-04-30', 'x', 'EUR' "
              "from generate_series(1, 45) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Builds a parser that fails at the row with the given count, starting at 1; 0 never matches,
    // so that parser never fails. The counter is shared because copies of the parser have to go on
    // counting together.
    const auto parsing = [](int failAt) {
        auto parsed = std::make_shared<int>(0);
        return FinanceRecordParser<Invoice>([parsed, failAt](Json row) { return idOnly(std::move(row), ++*parsed == failAt); });
    };
    FinanceRowsPaging paging;
    paging.pageSize = 7;
    paging.filter = FinanceRowFilter{QDate(2025, 3, 1), QDate(2025, 3, 31), std::nullopt, false};
    // Only the two columns idOnly reads are asked for.
    const QList<Invoice> all = runTask(fetchFinanceRowsPaged(*client, parsing(0), u"id, issue_date"_qs, u"invoices"_qs, paging));
    QStringList ids;
    for (const Invoice& invoice : all)
        ids.append(invoice.invoiceNumber);
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(ids.size(), 45);
    EXPECT_EQ(ids, sorted);
    // The size alone would not show a row brought twice in place of one left out; the set of
    // different texts does.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 45);

    // The first row parsed, one past the first page's 7, and the last of the 45.
    for (const int failAt : {1, 10, 45}) {
        SCOPED_TRACE(failAt);
        FinanceRowsPaging again = paging;
        // Copying the paging copies the pointer to the seen ids, not the set. Without a new set
        // the ids noted by an earlier read would be skipped here.
        again.seenIds = std::make_shared<QSet<QString>>();
        EXPECT_THROW(runTask(fetchFinanceRowsPaged(*client, parsing(failAt), u"id, issue_date"_qs, u"invoices"_qs, again)), FormatError);
    }
    // After three failed reads a full one still gives all 45 rows, so a failure leaves nothing
    // behind that shortens the next read.
    FinanceRowsPaging last = paging;
    last.seenIds = std::make_shared<QSet<QString>>();
    EXPECT_EQ(runTask(fetchFinanceRowsPaged(*client, parsing(0), u"id, issue_date"_qs, u"invoices"_qs, last)).size(), 45);
}

// The same read with each page read straight from its answer, of a month (in parts side by side),
// of a few days, and of every row: every row once in the same order, an id seen before skipped,
// and a page that fails to be read fails the read.
TEST_F(InvoiceRepositoryTest, APagedReadOfAnswersBringsEachRowOnceAndAFailingPageFailsIt)
{
    // The same spread of days as in the test above: 22 rows on 1 March and 23 over the even days
    // up to 20 March.
    seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, currency) "
              "select $1, 'PA-' || i, date '2025-03-01' + (i % 20) * (i % 2), date '2025-04-30', 'x', 'EUR' "
              "from generate_series(1, 45) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The lowest id of 1 March, a day that lies in each of the spans below, so marking it as seen
    // takes exactly one row from each.
    const QString early = seed.value(u"select id::text from public.invoices where company_id = $1 "
                                     "and issue_date = date '2025-03-01' order by id limit 1"_qs,
                              nlohmann::json::array({companyId.toStdString()}))
                              .value_or(QString());
    struct Span {
        const char* name;
        std::optional<FinanceRowFilter> filter;
        qsizetype rows;
    };
    // The last day of a filter counts: 1 to 4 March holds the 22 rows of the 1st, 3 of the 2nd (i
    // = 1, 21, 41) and 3 of the 4th (i = 3, 23, 43), which makes 28.
    const Span spans[] = {
        {"a month", FinanceRowFilter{QDate(2025, 3, 1), QDate(2025, 3, 31), std::nullopt, false}, 45},
        {"a few days", FinanceRowFilter{QDate(2025, 3, 1), QDate(2025, 3, 4), std::nullopt, false}, 28},
        {"every row", std::nullopt, 45},
    };
    // Counts pages, not rows, and fails at the given one; 0 never fails. The inner lambda has no
    // co_ keyword and is therefore a plain function: its exception leaves the call itself, before
    // there is a task to await.
    const auto reading = [this](int failAt) {
        auto pages = std::make_shared<int>(0);
        return [this, pages, failAt](std::shared_ptr<const InvoiceAnswer> answer) -> QCoro::Task<QList<Invoice>> {
            if (++*pages == failAt)
                throw FormatError(u"unreadable page"_qs);
            return repository->readAnswer(std::move(answer));
        };
    };
    // Must not be called once the paging has a reader for whole answers. It throws a StateError,
    // which differs from the FormatError expected below, so falling back to single rows would not
    // pass for a failing page.
    const FinanceRecordParser<Invoice> unused = [](Json) -> QCoro::Task<Invoice> { throw StateError(u"row by row"_qs); };
    for (const Span& span : spans) {
        SCOPED_TRACE(span.name);
        FinanceRowsPaging paging;
        paging.pageSize = 7;
        paging.filter = span.filter;
        paging.readAnswer = reading(0);
        // Noted as seen before the read starts, which is why the checks below expect one row fewer
        // than the span holds.
        paging.seenIds->insert(early);
        const QList<Invoice> all =
            runTask(fetchFinanceRowsPaged(*client, unused, u"*, invoice_line_items(*)"_qs, u"invoices"_qs, paging));
        QStringList keys;
        // With a filter the expected order is issue day and then id, so the day goes in front of
        // the id. Without one the rows are expected in id order alone.
        for (const Invoice& invoice : all)
            keys.append((span.filter ? invoice.issueDate.toDateTime().date().toString(Qt::ISODate) + u' ' : QString())
                + invoice.id.value_or(QString()));
        QStringList sorted = keys;
        sorted.sort();
        EXPECT_EQ(keys.size(), span.rows - 1);
        EXPECT_EQ(keys, sorted);
        EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), span.rows - 1);
        // The shortest span has 28 rows, 4 pages of 7, so a fourth page exists in every span.
        for (const int failAt : {1, 4}) {
            SCOPED_TRACE(failAt);
            // The copy still points to the set filled by the full read, and its reader has already
            // counted pages; both are replaced so that the failing page is really reached.
            FinanceRowsPaging again = paging;
            again.seenIds = std::make_shared<QSet<QString>>();
            again.readAnswer = reading(failAt);
            EXPECT_THROW(runTask(fetchFinanceRowsPaged(*client, unused, u"*, invoice_line_items(*)"_qs, u"invoices"_qs, again)),
                FormatError);
        }
    }
}

// A repository that goes with its account while an answer is read on its thread ends the read
// with the account's failure; nothing of the repository is touched after it went.
TEST_F(InvoiceRepositoryTest, ARepositoryGoneWhileItReadsAnAnswerEndsTheRead)
{
    // The 30 rows fit into one page of 100, so a single answer is enough to bring them all.
    seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, currency) "
              "select $1, 'GO-' || i, date '2025-03-01', date '2025-04-30', 'x', 'EUR' from generate_series(1, 30) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Throws a FormatError, as the reader below does for a second answer. The test expects a
    // StateError, so neither of these ways of failing can be taken for the ended account.
    const FinanceRecordParser<Invoice> unused = [](Json) -> QCoro::Task<Invoice> { throw FormatError(u"row by row"_qs); };
    FinanceRowsPaging paging;
    paging.pageSize = 100;
    // The order is the point: a QCoro task starts running when it is called, so the reading is
    // under way when the repository is destroyed, and the task is handed on after that. The null
    // check catches a further call, which would otherwise use the empty pointer.
    paging.readAnswer = [this](std::shared_ptr<const InvoiceAnswer> answer) -> QCoro::Task<QList<Invoice>> {
        if (!repository)
            throw FormatError(u"a second answer"_qs);
        QCoro::Task<QList<Invoice>> reading = repository->readAnswer(std::move(answer));
        repository.reset();
        return reading;
    };
    EXPECT_THROW(runTask(fetchFinanceRowsPaged(*client, unused, u"*, invoice_line_items(*)"_qs, u"invoices"_qs, paging)),
        StateError);
    EXPECT_FALSE(repository);
}

// A sign-out while a read or a write waits on the backend: the repository and its account's
// storage end, then the answer comes. A read still gives what it read and a write that reached the
// backend what was stored; one that had not yet been sent ends with the account's StateError and
// stores nothing. None of them touches the ended repository again (the sanitizer build sees it).
TEST_F(InvoiceRepositoryTest, ReadsAndWritesWhoseAccountEndedWhileTheyWaitedLeaveTheRepositoryAlone)
{
    // Stored before any request is held: END-1 is read and later marked paid, END-9 is there to be
    // removed. Both are drafts of trip-1, so the look-up by work order is expected to list the
    // two.
    const Invoice saved = runTask(repository->createInvoice(draft(u"END-1"_qs)));
    const Invoice removable = runTask(repository->createInvoice(draft(u"END-9"_qs)));
    const QString numberOf = u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = $2"_qs;
    // How a write that noticed the ended account before it was sent ends.
    const QString accountEnded = u"failed: The account ended while its documents were loading."_qs;
    const auto stored = [&](const char* number) {
        return seed.value(numberOf, nlohmann::json::array({companyId.toStdString(), number})).value_or(QString());
    };
    // held names the request whose answer is kept back, by method and path; run is the call that
    // sends it and turns its result into the text compared with answer.
    struct Case {
        const char* what;
        testing::HeldRequest held;
        std::function<QCoro::Task<QString>(InvoiceRepository&)> run;
        QString answer;
    };
    // The cases run in this order and build on each other: the work order's look-up must come
    // before END-3 and END-4 are stored, since those name trip-1 as well. The coroutine lambdas
    // capture by reference, so they must outlive their tasks, which this list sees to.
    const QList<Case> cases{
        {"a read with its lines", {"GET", u"/rest/v1/invoices"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                // What was read is a value of its own, so it can be used after the repository it
                // came from is gone.
                const std::optional<Invoice> read = co_await r.fetchInvoiceWithLines(*saved.id);
                co_return read ? read->invoiceNumber + u' ' + read->clientName : u"none"_qs;
            },
            u"END-1 Acme Logistics"_qs},
        {"a work order's invoices, at the lines", {"GET", u"/rest/v1/invoice_line_items"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                const QList<Invoice> read = co_await r.fetchInvoicesForTrip(u"trip-1"_qs);
                QStringList numbers;
                for (const Invoice& invoice : read)
                    numbers.append(invoice.invoiceNumber);
                numbers.sort();
                co_return numbers.join(u',');
            },
            u"END-1,END-9"_qs},
        {"an import's look-up", {"GET", u"/rest/v1/invoices"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                const std::optional<Invoice> found = co_await r.findExistingInvoiceForImport(draft(u"END-1"_qs));
                co_return found ? *found->id : u"none"_qs;
            },
            *saved.id},
        {"a new invoice, at its number check", {"GET", u"/rest/v1/invoices"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                // The number check is a read that comes before the save. The account ends while
                // that read waits, so the save is never sent and the call fails.
                co_return (co_await r.createInvoice(draft(u"END-2"_qs))).invoiceNumber;
            },
            accountEnded},
        {"a new invoice, at its save", {"POST", u"/rest/v1/rpc/save_finance_document"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                // Here the number check has already passed and the save itself has reached the
                // backend, so the invoice is stored and its number comes back.
                co_return (co_await r.createInvoice(draft(u"END-3"_qs))).invoiceNumber;
            },
            u"END-3"_qs},
        {"a new invoice with its PDF, at its save", {"POST", u"/rest/v1/rpc/save_finance_document"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                // The 1 in the expected text is has_value() as a number: the created invoice
                // carries the link to its PDF.
                const Invoice created = co_await r.createInvoice(draft(u"END-4"_qs), QByteArray("%PDF-1.4 end"));
                co_return created.invoiceNumber + u' ' + QString::number(created.fileUrl.has_value());
            },
            u"END-4 1"_qs},
        {"an automatically numbered invoice, at its number", {"POST", u"/rest/v1/rpc/get_next_finance_document_number"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> { co_return (co_await r.createInvoice(draft())).invoiceNumber; },
            accountEnded},
        {"a status change", {"PATCH", u"/rest/v1/invoices"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                co_return enumName((co_await r.setStatus(saved, InvoiceStatus::paid)).status);
            },
            u"paid"_qs},
        {"a removal", {"DELETE", u"/rest/v1/invoices"_qs},
            [&](InvoiceRepository& r) -> QCoro::Task<QString> {
                co_await r.deleteInvoice(*removable.id);
                co_return u"removed"_qs;
            },
            u"removed"_qs},
    };
    const QString before = count("invoices");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first function starts the call, the second ends the account while the answer is held
        // back. The repository is reset before the storage because it points to it.
        const QString answer = held.endWhileHeld(c.held, [&] { return c.run(*repository); }, [&] {
            repository.reset();
            storage.reset();
            session.end();
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(held.inFlightWhenEnded, 0);
        // The case has ended both, and the next one dereferences the repository, so they are built
        // again here.
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        repository = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
    }
    EXPECT_EQ(stored("END-2"), u"0"_qs) << "the write that was not sent stored nothing";
    EXPECT_EQ(stored("END-3"), u"1"_qs);
    EXPECT_EQ(stored("END-9"), u"0"_qs);
    // Two invoices were there before; END-3 and END-4 make it four and the removal of END-9 leaves
    // three, one more than before.
    EXPECT_EQ(count("invoices").toInt(), before.toInt() + 1) << "END-3 and END-4 stored, END-9 removed";
    // The status is read from the table itself: the change was carried out although the repository
    // that sent it had ended.
    EXPECT_EQ(seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({saved.id->toStdString()})),
        u"paid"_qs);
}

// An answer of invoice rows read straight from its text gives what each row's document gives:
// saved (encrypted) invoices with lines out of their order, rows written past the application
// (texts that are no envelope, an envelope that does not open, rates, a legacy work order, no
// lines), then answers no backend gives (a row that fails, a row that is no object, numbers beyond
// 64 bits, a body that is not JSON).
TEST_F(InvoiceRepositoryTest, AnAnswerReadsAsEachRowsDocument)
{
    // The lines are given as position 2, the draft's own line, then position 1. The checks further
    // down expect positions 1 and 2 at index 1 and 2, so a read has to order the lines by position
    // and not by arrival.
    Invoice several = draft();
    InvoiceLineItem second = several.items[0];
    second.position = 2;
    second.description = u"Берлин - София"_qs;
    second.notes = u"обратен курс"_qs;
    InvoiceLineItem first = several.items[0];
    first.position = 1;
    // The quotes are escaped in the JSON text, and the Cyrillic line takes several bytes a letter,
    // so both ways of reading must undo the escapes and decode UTF-8 alike.
    first.description = u"Sofia \"centre\" - Plovdiv"_qs;
    several.items = {second, several.items[0], first};
    runTask(repository->createInvoice(several));
    runTask(repository->createInvoice(draft(u"SUP-77"_qs, PaymentType::credit)));
    // Written by SQL, so nothing here is encrypted. RAW-1 has a VAT text that starts with a brace,
    // as a stored envelope does, and its work orders split between the primary one and the list;
    // RAW-2 has an empty name, nulls and an empty list.
    seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, client_vat_number, "
              "currency, exchange_rates, primary_trip_id, trip_ids, is_proforma) values "
              "($1, 'RAW-1', date '2025-03-02', date '2025-04-02', 'Plain Client', '{not an envelope}', 'BGN', "
              "'{\"EUR\": 1.95583}', 'trip-9', '{trip-8}', true), "
              "($1, 'RAW-2', date '2025-03-03', date '2025-04-03', '', NULL, 'EUR', NULL, NULL, '{}', false)"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Only RAW-1 gets a line, so RAW-2 covers an invoice without any.
    seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, position, description, quantity, unit_price, notes) "
              "select id, company_id, 0, 'plain line', 2.5, 10, NULL from public.invoices where invoice_number = 'RAW-1' "
              "and company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    RestQuery query = client->from(u"invoices"_qs);
    // Fixes the indexes used below: the automatic number starts with digits and comes first, then
    // RAW-1, RAW-2 and SUP-77.
    query.select(u"*, invoice_line_items(*)"_qs).order(u"invoice_number"_qs);
    // One body serves both ways of reading, so a difference can only come from the reading and not
    // from the data.
    const QByteArray body = runTask(query.executeBody());
    const Json rows = rest::decodeBody(body, 200);
    // The loop below indexes both lists with the same number, so their sizes are asserted and not
    // merely expected.
    ASSERT_EQ(rows.size(), 4u);
    const QList<Invoice> read = InvoiceAnswer(body).invoices(encryption.fields);
    ASSERT_EQ(read.size(), 4);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(read[qsizetype(i)], runTask(repository->parseInvoiceRow(rows[i]))) << rows[i].dump();
    EXPECT_EQ(read[0].items.size(), 3);
    EXPECT_EQ(read[0].items[1].description, u"Sofia \"centre\" - Plovdiv"_qs);
    EXPECT_EQ(read[0].items[2].notes, u"обратен курс"_qs);
    EXPECT_EQ(read[1].invoiceNumber, u"RAW-1"_qs);
    // A text that is no envelope comes back unchanged instead of failing the read.
    EXPECT_EQ(read[1].clientVatNumber, u"{not an envelope}"_qs);
    // The list gives trip-8 and the primary work order trip-9; the invoice shows them as one list.
    EXPECT_EQ(read[1].tripIds, (QList<QString>{u"trip-8"_qs, u"trip-9"_qs}));

    // Answers written by hand: each read both ways gives the same invoices or the same failure.
    for (const testing::DamagedDocumentAnswer& c : testing::damagedDocumentAnswers(rows[2], rows[1], "invoice_line_items")) {
        SCOPED_TRACE(c.name);
        // The outcome is a text either way, the invoices or the failure, so the two ways must
        // agree on how they fail as well as on what they read.
        const QString byAnswer = testing::readOutcome([&] { return InvoiceAnswer(c.body).invoices(encryption.fields); });
        const QString byRows = testing::readOutcome([&] {
            QList<Invoice> invoices;
            const Json document = rest::decodeBody(c.body, 200);
            // A document that is no array yields no invoices here, and reading the answer directly
            // has to give the same.
            if (document.is_array()) {
                for (const Json& row : document)
                    invoices.append(runTask(repository->parseInvoiceRow(row)));
            }
            return invoices;
        });
        EXPECT_EQ(byAnswer.toStdString(), byRows.toStdString());
    }
    // The constructor itself throws, before any invoices are asked for.
    EXPECT_THROW(InvoiceAnswer("not json"), BackendException);
}

TEST_F(InvoiceRepositoryTest, SavedEncryptedReadBackAndUpdatedUnderTheRevision)
{
    const Invoice created = runTask(repository->createInvoice(draft()));
    // The draft had no number; the one drawn begins with the year and month of its issue day,
    // March 2025.
    EXPECT_TRUE(created.invoiceNumber.startsWith(u"202503"_qs)) << created.invoiceNumber.toStdString();
    EXPECT_EQ(created.clientName, u"Acme Logistics"_qs);
    ASSERT_EQ(created.items.size(), 1);
    EXPECT_EQ(created.items[0].description, u"Sofia - Berlin"_qs);
    // Reads the client name and the line's description straight from the tables, joined into one
    // text, so the check sees what is stored and not what the repository decrypts.
    const auto stored = seed.value(u"select client_name || ' ' || (select description from public.invoice_line_items "
                                   "where invoice_id = i.id) from public.invoices i where id = $1"_qs,
        nlohmann::json::array({created.id->toStdString()}));
    EXPECT_FALSE(stored->contains(u"Acme"_qs)) << "client name and line text are stored encrypted";
    EXPECT_TRUE(stored->startsWith(u"{"_qs));
    EXPECT_EQ(seed.value(u"select is_auto_numbered::text from public.invoices where id = $1"_qs,
                  nlohmann::json::array({created.id->toStdString()})),
        u"true"_qs);

    const QList<Invoice> all = runTask(repository->getInvoices());
    ASSERT_EQ(all.size(), 1);
    // Compares the whole invoice: what the save returned has to equal what a fresh read gives, the
    // revision included.
    EXPECT_EQ(all[0], created);

    // A copy of the invoice as created, so it keeps that updatedAt. The first update matches it
    // and moves the stored one on; when the same copy is saved again below, its revision is out of
    // date.
    Invoice changed = created;
    changed.clientName = u"Acme Logistics EOOD"_qs;
    changed.items[0].quantity = 2;
    const Invoice updated = runTask(repository->updateInvoice(changed, std::nullopt));
    EXPECT_EQ(updated.clientName, u"Acme Logistics EOOD"_qs);
    // The total follows the changed quantity of the line.
    EXPECT_DOUBLE_EQ(updated.payableTotal(), 2400);
    EXPECT_NE(updated.updatedAt, created.updatedAt);
    EXPECT_EQ(runTask(repository->getInvoices())[0].clientName, u"Acme Logistics EOOD"_qs) << "the write emptied the cache";

    // Saved again from the old revision: someone else's change is not overwritten.
    EXPECT_THROW(runTask(repository->updateInvoice(changed, std::nullopt)), RevisionConflictError);
}

// What an import is about to store again: the company's outgoing invoice of the number, or the
// same supplier's incoming one; never the other direction's or another supplier's.
TEST_F(InvoiceRepositoryTest, ImportFindsTheStoredInvoiceOfTheSameNumberAndDirection)
{
    // A-7 exists in both directions, so the number alone does not tell which invoice an import
    // means.
    const Invoice outgoing = runTask(repository->createInvoice(draft(u"A-7"_qs)));
    Invoice incomingDraft = draft(u"A-7"_qs, PaymentType::credit);
    incomingDraft.clientVatNumber = u"BG555"_qs;
    const Invoice incoming = runTask(repository->createInvoice(incomingDraft));
    // C-1 exists only as an incoming invoice; an outgoing candidate of that number must find
    // nothing, even with the same VAT number.
    Invoice lone = draft(u"C-1"_qs, PaymentType::credit);
    lone.clientVatNumber = u"BG777"_qs;
    runTask(repository->createInvoice(lone));

    struct Case {
        const char* name;
        QString number;
        PaymentType type;
        QString supplierVat;
        std::optional<QString> found;
    };
    // Numbers and VAT numbers are compared without surrounding spaces, and VAT numbers without
    // regard to case: " bg555" finds BG555. A number of spaces only counts as no number and finds
    // nothing.
    const Case cases[] = {
        {"outgoing, number trimmed", u" A-7 "_qs, PaymentType::debit, u"BG123456789"_qs, outgoing.id},
        {"incoming of the same supplier", u"A-7"_qs, PaymentType::credit, u" bg555"_qs, incoming.id},
        {"incoming of another supplier", u"A-7"_qs, PaymentType::credit, u"BG999"_qs, std::nullopt},
        {"outgoing of a number only incoming has", u"C-1"_qs, PaymentType::debit, u"BG777"_qs, std::nullopt},
        {"an unknown number", u"A-8"_qs, PaymentType::debit, u"BG123456789"_qs, std::nullopt},
        {"no number", u"  "_qs, PaymentType::debit, u"BG123456789"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice candidate = draft(c.number, c.type);
        candidate.clientVatNumber = c.supplierVat;
        const std::optional<Invoice> found = runTask(repository->findExistingInvoiceForImport(candidate));
        // Asserted first, so the ids are compared only when both sides have one.
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->id, c.found);
        }
    }
}

TEST_F(InvoiceRepositoryTest, NumbersAreCheckedPerDirection)
{
    // The VAT number differs from the draft's own, so the refusal below rests on the number alone:
    // an outgoing number may not be used twice, whoever the client is. The spaces around the
    // second A-1 do not make it another number.
    Invoice outgoing = draft(u"A-1"_qs);
    outgoing.clientVatNumber = u"BG111"_qs;
    runTask(repository->createInvoice(outgoing));
    EXPECT_THROW(runTask(repository->createInvoice(draft(u" A-1 "_qs))), DuplicateInvoiceNumberException);
    // An incoming invoice may carry the number of another counterparty's invoice; the same
    // supplier's number twice it may not.
    Invoice incoming = draft(u"A-1"_qs, PaymentType::credit);
    incoming.status = InvoiceStatus::draft;
    const Invoice stored = runTask(repository->createInvoice(incoming));
    EXPECT_EQ(stored.status, InvoiceStatus::received) << "an incoming draft is stored as received";
    Invoice sameSupplier = incoming;
    // Spaces and lower case do not hide the supplier: this is BG123456789 again, with the same
    // number, and is refused.
    sameSupplier.clientVatNumber = u"  bg123456789 "_qs;
    EXPECT_THROW(runTask(repository->createInvoice(sameSupplier)), DuplicateInvoiceNumberException);
    EXPECT_TRUE(runTask(repository->findIncomingDuplicate(sameSupplier)));
    Invoice otherSupplier = incoming;
    otherSupplier.clientVatNumber = u"BG999"_qs;
    runTask(repository->createInvoice(otherSupplier));

    // An incoming invoice carries its supplier's number, so none is drawn for it as it would be
    // for an outgoing one.
    Invoice noNumber = draft({}, PaymentType::credit);
    try {
        runTask(repository->createInvoice(noNumber));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"A supplier invoice number is required for a credit invoice."_qs);
    }

    // The answer is the message to show when the number is taken, here in Bulgarian, and empty
    // when it is free, as for A-2 below.
    EXPECT_EQ(runTask(repository->checkNumberAvailable(u"A-1"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  PaymentType::debit, u"bg"_qs)),
        u"Фактура с номер A-1 вече съществува. Моля, използвайте друг номер."_qs);
    EXPECT_EQ(runTask(repository->checkNumberAvailable(u"A-2"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  PaymentType::debit)),
        std::nullopt);
    // Called with 0 it gives 1, padded with zeros to ten digits; the stored A-1 does not move it
    // on.
    EXPECT_EQ(runTask(repository->nextConsecutiveNumber(0)), u"0000000001"_qs);
    // The outgoing A-1 and the incoming ones of BG123456789 and BG999. The refused attempts stored
    // nothing.
    EXPECT_EQ(count("invoices"), u"3"_qs);

    // Before the company key is held: it is loaded first, so the suppliers are compared as read.
    testing::TestEncryption cold;
    InvoiceRepository coldRepository(*client, cold.fields, storage.get());
    EXPECT_TRUE(runTask(coldRepository.checkNumberAvailable(u"A-1"_qs, std::nullopt, std::nullopt, u"BG123456789"_qs,
        std::nullopt, PaymentType::credit)))
        << "the same supplier's number twice";
}

// An invoice made at 01:30 on 1 January in Sofia (23:30 UTC the day before) is dated and numbered
// in January, its due date too.
TEST_F(InvoiceRepositoryTest, DocumentDaysAreTheCompanysCalendarDays)
{
    Invoice invoice = draft();
    invoice.issueDate = *Instant::parseIso(u"2026-12-31T23:30:00Z"_qs);
    // Also 01:30 in Sofia, on 31 January, so the stored due day is 2027-01-31 and not the 30th of
    // the UTC text.
    invoice.dueDate = *Instant::parseIso(u"2027-01-30T23:30:00Z"_qs);
    const Invoice stored = runTask(repository->insertWithUniqueNumber(invoice, std::nullopt));
    EXPECT_TRUE(stored.invoiceNumber.startsWith(u"202701"_qs)) << stored.invoiceNumber.toStdString();
    EXPECT_EQ(seed.value(u"select issue_date::text || ' ' || due_date::text from public.invoices where id = $1"_qs,
                  nlohmann::json::array({stored.id->toStdString()})),
        std::optional<QString>(u"2027-01-01 2027-01-31"_qs));
    // Sofia is three hours ahead of UTC in summer, so 21:30 is 00:30 on 1 July; the winter
    // difference of two hours would still give 30 June.
    EXPECT_EQ(sofiaCalendarDay(*Instant::parseIso(u"2026-06-30T21:30:00Z"_qs)), QDate(2026, 7, 1)) << "summer time";
}

// A line's transaction time as a document prints it (zone-less) is stored as the Sofia time it
// is, on a computer in any zone; one with its zone is stored as it is.
TEST_F(InvoiceRepositoryTest, ALinesPrintedTransactionTimeIsStoredAsSofiasOnAnyComputer)
{
    // Three hours are taken off in summer, 23:30 to 20:30, and two in winter, where 00:30 becomes
    // 22:30 of the day before. The last text has its own zone and stays as it is.
    const struct {
        const char* transaction;
        const char* stored;
    } lines[] = {
        {"2026-03-31T23:30:00", "2026-03-31 20:30:00"}, // summer time
        {"2026-01-05T00:30:00", "2026-01-04 22:30:00"}, // winter time
        {"2026-01-05T00:30:00Z", "2026-01-05 00:30:00"},
    };
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // Set before the text is parsed, since a text without a zone is where the computer's own
        // zone could slip in. It is declared inside the loop, so each zone has its own object.
        const testing::LocalTimeZone machine(zone);
        for (const auto& line : lines) {
            Invoice invoice = draft();
            invoice.items[0].transactionDate = Instant::parseIso(QString::fromLatin1(line.transaction));
            const Invoice created = runTask(repository->createInvoice(invoice));
            // Asking for the time in UTC keeps the text the same whatever zone the database
            // session uses.
            EXPECT_EQ(seed.value(u"select (transaction_date at time zone 'UTC')::text from public.invoice_line_items "
                                 "where invoice_id = $1"_qs,
                          nlohmann::json::array({created.id->toStdString()})),
                std::optional<QString>(QString::fromLatin1(line.stored)))
                << line.transaction;
        }
    }
}

TEST_F(InvoiceRepositoryTest, TakenNumbersAreDrawnAgainAndALostAnswerStoresOneDocument)
{
    // The first four saves are answered as if the number were taken, and the fifth goes through.
    // The repository waits before each new attempt: 50 + 100 + 150 + 200 = 500 ms, the least time
    // checked below.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"}, {"status", 409},
        {"code", "23505"}, {"message", "duplicate key value violates unique constraint \"invoices_company_invoice_number_unique\""},
        {"times", 4}});
    QElapsedTimer timer;
    timer.start();
    const Invoice numbered = runTask(repository->insertWithUniqueNumber(draft(), std::nullopt));
    EXPECT_GE(timer.elapsed(), 500) << "waits of 50, 100, 150 and 200 ms";
    EXPECT_EQ(count("invoices"), u"1"_qs);

    // The invoice is stored but its answer is lost, so the caller cannot tell and sends it again.
    // A retry not known as the same request would run into its own B-1 as a number already taken.
    seed.fault({{"kind", "drop_after_commit"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"}});
    const Invoice second = runTask(repository->createInvoice(draft(u"B-1"_qs)));
    EXPECT_EQ(second.invoiceNumber, u"B-1"_qs);
    EXPECT_EQ(count("invoices"), u"2"_qs) << "the retry carried the same request id";
    EXPECT_NE(numbered.id, second.id);
}

TEST_F(InvoiceRepositoryTest, PdfStoredWithTheInvoiceAndKeptOrReplaced)
{
    // The slash, the two spaces and the Cyrillic letter each become an underscore in the file
    // name, which gives "INV_2025_01__"; more text follows before ".pdf", so only the beginning
    // and the end are checked.
    const Invoice created = runTask(repository->createInvoice(draft(u"INV/2025 01 Ж"_qs), QByteArray("%PDF-1.4 one")));
    ASSERT_TRUE(created.fileUrl);
    EXPECT_TRUE(created.fileUrl->startsWith(u"storage://invoice_files/"_qs + companyId + u"/INV_2025_01__"_qs))
        << created.fileUrl->toStdString();
    EXPECT_TRUE(created.fileUrl->endsWith(u".pdf"_qs));
    EXPECT_EQ(runTask(storage->downloadDocument(*created.fileUrl)), QByteArray("%PDF-1.4 one"));

    // No PDF passed means the stored one is kept, not removed. New bytes, as in the next update,
    // get an address of their own instead of overwriting the old object.
    const Invoice kept = runTask(repository->updateInvoice(created, std::nullopt));
    EXPECT_EQ(kept.fileUrl, created.fileUrl);
    const Invoice replaced = runTask(repository->updateInvoice(kept, QByteArray("%PDF-1.4 two")));
    EXPECT_NE(replaced.fileUrl, created.fileUrl);

    // A refresh under the revision; the second from the same revision fails and leaves no object.
    const Invoice refreshed = runTask(repository->refreshPdfReference(replaced, QByteArray("%PDF-1.4 three")));
    EXPECT_EQ(runTask(storage->downloadDocument(*refreshed.fileUrl)), QByteArray("%PDF-1.4 three"));
    // Counted just before the refresh that must fail; the same count afterwards shows that its PDF
    // did not stay behind in the storage.
    const auto objectsBefore = seed.value(u"select count(*)::text from storage.objects where bucket_id = 'invoice_files'"_qs);
    try {
        runTask(repository->refreshPdfReference(replaced, QByteArray("%PDF-1.4 four")));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Invoice changed during PDF refresh"_qs);
    }
    EXPECT_EQ(seed.value(u"select count(*)::text from storage.objects where bucket_id = 'invoice_files'"_qs), objectsBefore);
    // An empty PDF is refused as a wrong argument.
    EXPECT_THROW(runTask(repository->uploadInvoicePdf(u"X"_qs, QByteArray())), ArgumentError);
    EXPECT_TRUE(runTask(repository->deleteStoredPdf(*created.fileUrl)));
}

// A stored PDF lands in the session's document cache; a session that ends between the upload and
// the write fails the upload and leaves nothing on disk; a cache that cannot be written does not.
TEST_F(InvoiceRepositoryTest, StoredPdfsAreKeptInTheDocumentCacheOfTheirSession)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Document cache write failed ("));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DocumentCache cache(session, folder.path());
    // From here on the repository also hands each PDF it stores to this cache, so the invoice's
    // file can be read from there without a download.
    repository->setDocumentCacheWriter(financeDocumentCacheWriter(cache));
    const Invoice created = runTask(repository->createInvoice(draft(u"C-1"_qs), QByteArray("%PDF-1.4 cached")));
    ASSERT_TRUE(created.fileUrl);
    EXPECT_EQ(cache.readDocumentCache(*created.fileUrl, u"invoice"_qs), QByteArray("%PDF-1.4 cached"));
    EXPECT_FALSE(cache.findDocumentCache(*created.fileUrl, u"document"_qs)) << "kept under its own kind only";

    QString written;
    // This writer ends the session in the middle of the upload and leaves the document's address
    // in written.
    repository->setDocumentCacheWriter(testing::sessionEndingCacheWriter(cache, written));
    EXPECT_THROW(runTask(repository->uploadInvoicePdf(u"C-2"_qs, QByteArray("%PDF-1.4 late"))), DocumentCacheSessionChanged);
    // Shows that the writer was reached. With an empty address the look-up below would find
    // nothing for the wrong reason.
    ASSERT_FALSE(written.isEmpty());
    // The same user and company are signed in again, so a missing entry means nothing was left on
    // disk and not merely that no session is open.
    session.begin(userId, companyId);
    EXPECT_FALSE(cache.findDocumentCache(written, u"invoice"_qs));

    // A cache folder that is a file: the write fails, is logged, and the upload stands.
    QFile blocker(folder.filePath(u"blocked"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DocumentCache unwritable(session, blocker.fileName());
    repository->setDocumentCacheWriter(financeDocumentCacheWriter(unwritable));
    const QString stored = runTask(repository->uploadInvoicePdf(u"C-3"_qs, QByteArray("%PDF-1.4 kept")));
    EXPECT_EQ(runTask(storage->downloadDocument(stored)), QByteArray("%PDF-1.4 kept"));
}

TEST_F(InvoiceRepositoryTest, LinksStatusAndLookupsOfWorkOrders)
{
    // trip-1 is named by the line, which the draft sets, and again in the invoice's own list;
    // trip-2 is in the list only.
    Invoice named = draft(u"L-1"_qs);
    named.tripIds = {u"trip-1"_qs, u"trip-2"_qs};
    const Invoice first = runTask(repository->createInvoice(named));
    Invoice cancelled = draft(u"L-2"_qs);
    // trip-3 appears only on this cancelled invoice, so the look-ups of links and numbers below
    // must leave it out.
    cancelled.items[0].tripId = u"trip-3"_qs;
    cancelled.status = InvoiceStatus::cancelled;
    runTask(repository->createInvoice(cancelled));

    EXPECT_EQ(runTask(repository->fetchInvoicesForTrip(u" trip-1 "_qs)).size(), 1) << "named twice, listed once";
    // Asked for out of order and with a blank id: the links come back by work order, trip-1 before
    // trip-2, and the blank is passed over.
    const QList<TripInvoiceLink> links = runTask(repository->fetchTripInvoiceLinks(std::nullopt,
        {u"trip-2"_qs, u"trip-1"_qs, u"trip-3"_qs, u" "_qs}));
    EXPECT_EQ(links, (QList<TripInvoiceLink>{{u"trip-1"_qs, *first.id, u"L-1"_qs}, {u"trip-2"_qs, *first.id, u"L-1"_qs}}));
    // The invoice given first is left out of the search. It is the only one that names trip-1, so
    // nothing remains.
    EXPECT_TRUE(runTask(repository->fetchTripInvoiceLinks(first.id, {u"trip-1"_qs})).isEmpty());
    EXPECT_EQ(runTask(repository->fetchInvoiceNumbersByTrip()).value(u"trip-2"_qs), u"L-1"_qs);
    EXPECT_FALSE(runTask(repository->fetchInvoiceNumbersByTrip()).contains(u"trip-3"_qs));
    // Cancelled invoices are left out of the links but not out of this count.
    EXPECT_EQ(runTask(repository->countInvoices()), 2);

    // A payment-term start: the due day counted in calendar days, overdue reset when it lies ahead.
    seed.exec(u"update public.invoices set status = 'overdue' where id = $1"_qs, nlohmann::json::array({first.id->toStdString()}));
    Invoice overdue = first;
    overdue.status = InvoiceStatus::overdue;
    overdue.paymentTerms = u"30 days"_qs;
    const Invoice restarted = runTask(repository->updateStatus(overdue, QDate(2099, 3, 1), false));
    EXPECT_EQ(restarted.status, InvoiceStatus::sent);
    // 30 days after 1 March is 31 March; that day lies ahead, so the invoice is no longer overdue
    // and goes back to sent.
    EXPECT_EQ(restarted.dueDate.toDateTime().date(), QDate(2099, 3, 31));
    // The same copy, still marked overdue, with a start in 2020. The due day is now long past but
    // the status stays sent, which is just what the overdue maintenance below needs to find.
    const Invoice pastDue = runTask(repository->updateStatus(overdue, QDate(2020, 3, 1), false));
    EXPECT_EQ(pastDue.status, InvoiceStatus::sent) << "it was reset by the previous change";

    // Overdue maintenance: sent and due before today.
    runTask(repository->markOverdueInvoices(u"initial"_qs));
    EXPECT_EQ(seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({first.id->toStdString()})),
        u"overdue"_qs);
}

TEST_F(InvoiceRepositoryTest, WorkOrderListInvoicedFilterSeesOutgoingInvoices)
{
    // Adds a work order straight to the table and returns its id; the result is dereferenced, so
    // the insert has to succeed.
    const auto trip = [&](const char* number) {
        return *seed.value(u"insert into public.trips (company_id, trip_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    };
    const QString billed = trip("WO-1");
    const QString open = trip("WO-2");
    const QString incomingOnly = trip("WO-3");
    Invoice invoice = draft(u"F-1"_qs);
    // Billed through its line, while the incoming invoice names its work order in its own list.
    invoice.items[0].tripId = billed;
    runTask(repository->createInvoice(invoice));
    Invoice incoming = draft(u"F-2"_qs, PaymentType::credit);
    incoming.tripIds = {incomingOnly};
    runTask(repository->createInvoice(incoming));
    // Asks the backend's own list page with the given filter and returns the ids sorted, so the
    // comparison does not depend on the order of the page.
    const auto page = [&](const char* filter) {
        const Json rows = runTask(client->rpc(u"get_work_order_list_page_v3"_qs,
            Json{{"p_company_id", companyId.toStdString()}, {"p_invoice_filter", filter}}).execute());
        QStringList ids;
        for (const Json& row : rows)
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        ids.sort();
        return ids;
    };
    EXPECT_EQ(page("invoiced"), QStringList{billed});
    // The ids are made by the database, so which of the two comes first is not known; the expected
    // list is sorted like the page's.
    QStringList others{open, incomingOnly};
    others.sort();
    EXPECT_EQ(page("uninvoiced"), others);

    // The same set read by the work orders' repository: lines and the invoice's own list count,
    // cancelled and incoming invoices do not.
    const QString named = trip("WO-4");
    Invoice header = draft(u"F-3"_qs);
    // The draft's line names trip-1. Left in place, it would add trip-1 to the set expected at the
    // end, and this invoice is meant to count through its own list alone.
    header.items[0].tripId.reset();
    header.tripIds = {named, u" "_qs};
    runTask(repository->createInvoice(header));
    Invoice cancelled = draft(u"F-4"_qs);
    // open stays uninvoiced although a line names it, because this invoice is cancelled.
    cancelled.items[0].tripId = open;
    cancelled.status = InvoiceStatus::cancelled;
    runTask(repository->createInvoice(cancelled));
    TripsRepository trips(*client, encryption.fields, testing::systemClock());
    // The blank entry of F-3 is dropped, and trip-1 is absent because only the incoming F-2 still
    // names it.
    EXPECT_EQ(runTask(trips.loadInvoicedTripIds()), (QSet<QString>{billed, named}));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The save call's retries: transient failures are sent again with the same request id, a stale
// revision is not, and a change of account ends the save before anything is sent.
TEST_F(InvoiceRepositoryTest, SaverRetriesTransientFailuresOnlyAndStopsOnAnAccountChange)
{
    // The first save stores the invoice, and its answer and the next one are lost; the third
    // attempt gets through to the caller.
    seed.fault({{"kind", "drop_after_commit"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"},
        {"times", 2}});
    const Invoice stored = runTask(repository->createInvoice(draft(u"R-1"_qs)));
    EXPECT_EQ(count("invoices"), u"1"_qs) << "three attempts, one document";
    // The backend keeps one row for the request, so the repeated attempts were recognised as one.
    EXPECT_EQ(count("finance_document_requests"), u"1"_qs);

    // Without a number of times this fault serves a single request, so a second attempt would have
    // succeeded and no conflict would have been thrown.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/save_finance_document"}, {"status", 409},
        {"code", "40001"}, {"message", "The document was changed since it was read"}});
    EXPECT_THROW(runTask(repository->updateInvoice(stored, std::nullopt)), RevisionConflictError);
    EXPECT_EQ(runTask(repository->updateInvoice(stored, std::nullopt)).invoiceNumber, u"R-1"_qs)
        << "the conflict was not retried: the fault was used up by the one attempt";

    // The guard remembers the sign-in at capture(), so that has to come before the sign-out; the
    // save then finds that it has changed and stops.
    DocumentSaveGuard guard(*client, encryption.fields);
    guard.capture();
    runTask(client->auth().signOut());
    FinanceDocumentSaver saver(*client, encryption.fields);
    try {
        runTask(saver.save(invoiceSaveHeader(draft(u"R-2"_qs), Instant::nowUtc()), {}, FinanceDocumentKind::invoice, guard));
        FAIL() << "saved after the sign-out";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Authentication changed while saving the document"_qs);
    }
    // Read through the seeding connection, which does not depend on the ended sign-in: R-1 is
    // still the only invoice.
    EXPECT_EQ(count("invoices"), u"1"_qs);
}

} // namespace
} // namespace quorvane
