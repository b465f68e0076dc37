// Reading 10,000 credit notes of one company with 3 lines each through CreditNotesRepository
// (pages of 500 with their lines, every encrypted column decrypted and parsed) beside the same
// pages over the bare REST client, and gathering 10,000 invoices and 10,000 notes for the
// analytics from the repositories' caches beside a bare loop over the same records. Against the
// local backend; prints the figures; run by hand:
//   build/app/finance/notes/tests/finance_notes_benchmark

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/backend/BareKeysetPages.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BenchAccounts.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/NotesRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

// Used for the notes and for the invoices alike. The seeding loop fills whole chunks, so this has
// to stay a multiple of kChunk: with 10500 it would store 11000 of each, and the count check at
// the end of main would fail.
constexpr int kDocuments = 10000;
constexpr int kLines = 3;
// Documents per insert statement. Ten passes of four statements fill the company, and the largest
// single parameter is the array of 3000 note lines.
constexpr int kChunk = 1000;
// Each round gives one bare, one cold and one warm sample. The analytics part takes four times as
// many, 20, because its reads come from memory.
constexpr int kRounds = 5;

// Ids are made here rather than by the database, so that a line can name its note or invoice
// before either is stored.
std::string uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Writes by SQL instead of through the repositories, which keeps the seeding to a few large
// statements. The rows are encrypted with the same FieldEncryption the repositories later read
// with, otherwise they could not be decrypted again.
void seedNotesAndInvoices(testing::AccountSeed& seed, const FieldEncryption& encryption, const QString& companyId)
{
    // The schemas name the columns to encrypt. Taking the lists from them keeps the seeded rows in
    // step with the columns they declare as encrypted.
    const auto header = adjustmentNoteEncryptedFieldSchema().topLevelFields();
    const auto invoiceHeader = invoiceEncryptedFieldSchema().topLevelFields();
    const auto lineFields = lineItemEncryptedFieldSchema().topLevelFields();
    const std::string company = companyId.toStdString();
    for (int start = 0; start < kDocuments; start += kChunk) {
        Json notes = Json::array();
        Json noteLines = Json::array();
        Json invoices = Json::array();
        Json invoiceLines = Json::array();
        for (int i = start; i < start + kChunk; ++i) {
            const std::string noteId = uuid();
            // The client columns and the IBAN carry i, so no two notes share those texts and each
            // needs a decryption of its own. The original invoice number is the number of the
            // invoice made in the same pass: note 7 adjusts INV-7.
            Json note{{"id", noteId}, {"company_id", company}, {"credit_note_number", QString::number(i).toStdString()},
                {"issue_date", "2025-03-10"}, {"due_date", "2025-04-09"},
                {"client_name", QStringLiteral("Транс Логистик %1 ЕООД").arg(i).toStdString()},
                {"client_mol", QStringLiteral("Иван Петров %1").arg(i).toStdString()},
                {"client_email", QStringLiteral("office%1@example.bg").arg(i).toStdString()},
                {"client_address", QStringLiteral("ул. Шипка %1, София").arg(i).toStdString()},
                {"client_vat_number", QStringLiteral("BG%1").arg(100000000 + i).toStdString()},
                {"client_phone_number", QStringLiteral("+359 88 %1").arg(1000000 + i).toStdString()},
                {"iban", QStringLiteral("BG80BNBG9661102%1").arg(1000000 + i).toStdString()},
                {"original_invoice_number", QStringLiteral("INV-%1").arg(i).toStdString()}, {"reason", "Correction"},
                {"payment_type", "debit"}, {"status", "received"}};
            notes.push_back(encryption.encryptFieldsNow(std::move(note), header));
            for (int l = 0; l < kLines; ++l) {
                Json line{{"credit_note_id", noteId}, {"company_id", company}, {"position", l},
                    {"description", QStringLiteral("Превоз София - Берлин %1/%2").arg(i).arg(l).toStdString()},
                    {"notes", QStringLiteral("CMR %1").arg(i * 10 + l).toStdString()}, {"quantity", 1.5},
                    {"unit_price", 420.25}, {"trip_id", QStringLiteral("trip-%1").arg(i).toStdString()}};
                noteLines.push_back(encryption.encryptFieldsNow(std::move(line), lineFields));
            }
            const std::string invoiceId = uuid();
            // Every fourth invoice is a credit one, 2500 of the 10,000, so both payment directions
            // are present when the analytics gather them.
            Json invoice{{"id", invoiceId}, {"company_id", company}, {"invoice_number", QStringLiteral("INV-%1").arg(i).toStdString()},
                {"issue_date", "2025-03-01"}, {"due_date", "2025-03-31"},
                {"client_name", QStringLiteral("Транс Логистик %1 ЕООД").arg(i).toStdString()},
                {"client_vat_number", QStringLiteral("BG%1").arg(100000000 + i).toStdString()},
                {"payment_type", i % 4 == 0 ? "credit" : "debit"}, {"status", "sent"}};
            invoices.push_back(encryption.encryptFieldsNow(std::move(invoice), invoiceHeader));
            Json invoiceLine{{"invoice_id", invoiceId}, {"company_id", company}, {"position", 0},
                {"description", QStringLiteral("Превоз %1").arg(i).toStdString()}, {"quantity", 1.0}, {"unit_price", 900.0}};
            invoiceLines.push_back(encryption.encryptFieldsNow(std::move(invoiceLine), lineFields));
        }
        // Notes go in before their lines, so the credit_note_id of a line names a row that exists.
        // The outer array is the parameter list and its one element is the whole chunk, bound to
        // $1 and unfolded into rows by jsonb_populate_recordset.
        seed.exec(u"insert into public.credit_notes (id, company_id, credit_note_number, issue_date, due_date, client_name, "
                  "client_mol, client_email, client_address, client_vat_number, client_phone_number, iban, "
                  "original_invoice_number, reason, payment_type, status) select id, company_id, credit_note_number, "
                  "issue_date, due_date, client_name, client_mol, client_email, client_address, client_vat_number, "
                  "client_phone_number, iban, original_invoice_number, reason, payment_type, status "
                  "from jsonb_populate_recordset(null::public.credit_notes, $1)"_qs,
            nlohmann::json::array({notes}));
        // JSON keys are matched to columns by name. The line's own id is absent from the column
        // list and is left to the table, since nothing here refers to a line.
        seed.exec(u"insert into public.credit_note_line_items (credit_note_id, company_id, position, description, notes, "
                  "quantity, unit_price, trip_id) select credit_note_id, company_id, position, description, notes, quantity, "
                  "unit_price, trip_id from jsonb_populate_recordset(null::public.credit_note_line_items, $1)"_qs,
            nlohmann::json::array({noteLines}));
        seed.exec(u"insert into public.invoices (id, company_id, invoice_number, issue_date, due_date, client_name, "
                  "client_vat_number, payment_type, status) select id, company_id, invoice_number, issue_date, due_date, "
                  "client_name, client_vat_number, payment_type, status "
                  "from jsonb_populate_recordset(null::public.invoices, $1)"_qs,
            nlohmann::json::array({invoices}));
        seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, position, description, quantity, unit_price) "
                  "select invoice_id, company_id, position, description, quantity, unit_price "
                  "from jsonb_populate_recordset(null::public.invoice_line_items, $1)"_qs,
            nlohmann::json::array({invoiceLines}));
    }
}

// The repository's page reads without decryption or parsing.
qsizetype bareRead(BackendClient& client)
{
    testing::BareKeysetRead read;
    // The callback builds a fresh query whenever it is called. It embeds the lines, so the bare
    // read transfers the same kind of rows as the repository. Holding the client by reference is
    // fine because the task is run to its end before this function returns.
    read.query = [&client] { return client.from(u"credit_notes"_qs).select(u"*, credit_note_line_items(*)"_qs); };
    return runTask(testing::bareKeysetPages(std::move(read)), std::chrono::minutes(10));
}

} // namespace

// The exit code is 0 only when the repository, the bare read and the analytics each saw the
// expected number of documents, so figures measured over a partial read are not mistaken for good
// ones.
int main(int argc, char** argv)
{
    // Has to exist before the first request, because the network replies and the tasks run on Qt's
    // event loop.
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Notes Benchmark"_qs, u"notesbench"_qs, u"Bench"_qs))
        return 1;
    const double seeding = ms([&] { seedNotesAndInvoices(bench.seed, bench.encryption, bench.companyId); });
    std::printf("seeded %d credit notes x %d lines and %d invoices in %.0f ms\n", kDocuments, kLines, kDocuments, seeding);
    // The counts come from the database itself and show what was really stored, apart from what
    // the loop above meant to store. The temporary strings behind qPrintable live until the printf
    // call ends.
    std::printf("stored: %s notes, %s invoices\n",
        qPrintable(bench.seed.value(u"select count(*)::text from public.credit_notes where company_id = $1"_qs,
            nlohmann::json::array({bench.companyId.toStdString()})).value_or(QString())),
        qPrintable(bench.seed.value(u"select count(*)::text from public.invoices where company_id = $1"_qs,
            nlohmann::json::array({bench.companyId.toStdString()})).value_or(QString())));

    CreditNotesRepository credits(*bench.client, bench.encryption);
    DebitNotesRepository debits(*bench.client, bench.encryption);
    InvoiceRepository invoices(*bench.client, bench.encryption);
    std::vector<double> bare, cold, warm;
    qsizetype loaded = 0, read = 0;
    // The order within a round matters: the cold read must directly follow the clearing of both
    // caches, and the warm read depends on the values the cold one has just decrypted.
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(ms([&] { read = bareRead(*bench.client); }));
        // Two caches stand between a call and its work: the decrypted values in the service and
        // the finished list in the repository. Clearing only the first would leave getCreditNotes
        // free to answer from its list without decrypting anything.
        bench.service.cache().clear();
        credits.invalidateCache();
        cold.push_back(ms([&] { loaded = runTask(credits.getCreditNotes(), std::chrono::seconds(120)).size(); }));
        // Only the list is dropped here. The pages are fetched and parsed again, but the decrypted
        // values of the cold read are still there, so the difference between the two figures is
        // the decryption.
        credits.invalidateCache();
        warm.push_back(ms([&] { loaded = runTask(credits.getCreditNotes(), std::chrono::seconds(120)).size(); }));
    }
    std::printf("rows: repository %lld, bare %lld\n", qlonglong(loaded), qlonglong(read));
    std::printf("bare REST read (20 pages of 500 with lines)        median %8.1f ms\n", median(bare));
    std::printf("getCreditNotes, decryption cache empty             median %8.1f ms\n", median(cold));
    std::printf("getCreditNotes, decryption cache warm              median %8.1f ms\n", median(warm));

    // The analytics gathering from the caches (filled once, fresh for 300 s).
    try {
        // Fills the invoice cache. A failure is printed with its message, so that it can be told
        // apart from a wrong count.
        std::printf("invoices read: %lld\n", qlonglong(runTask(invoices.getInvoices(), std::chrono::seconds(120)).size()));
    } catch (const std::exception& error) {
        std::printf("invoice read failed: %s\n", error.what());
    }
    runTask(credits.getCreditNotes(), std::chrono::seconds(120));
    // No debit note was seeded, so this caches an empty list, and the analytics then find all
    // three kinds held in memory.
    runTask(debits.getDebitNotes(), std::chrono::seconds(120));
    // Copies held here for the bare loop, which then runs over the very records the analytics
    // gather.
    const QList<Invoice> cachedInvoices = runTask(invoices.getInvoices());
    const QList<CreditNote> cachedCredits = runTask(credits.getCreditNotes());
    FinanceAnalyticsRepository analytics(invoices, debits, credits, bench.encryption);
    std::vector<double> collected, loop;
    qsizetype documents = 0;
    double checksum = 0;
    for (int round = 0; round < kRounds * 4; ++round) {
        collected.push_back(ms([&] { documents = runTask(analytics.collectDocuments()).size(); }));
        loop.push_back(ms([&] {
            // Reserving room for all 20,000 totals up front keeps the growth of the list out of
            // the measured time.
            QList<double> totals;
            totals.reserve(cachedInvoices.size() + cachedCredits.size());
            for (const Invoice& invoice : cachedInvoices)
                totals.append(invoice.payableTotal());
            for (const CreditNote& note : cachedCredits)
                totals.append(note.payableTotal());
            // Uses the result of the loop, so the work cannot be dropped as unused. Each round
            // adds 20,000, and dividing the sum by the 20 rounds prints 20,000 again.
            checksum += totals.size();
        }));
    }
    std::printf("documents gathered: %lld (loop %.0f)\n", qlonglong(documents), checksum / double(kRounds * 4));
    std::printf("collectDocuments from the caches                   median %8.1f ms, max %8.1f ms\n", median(collected),
        *std::max_element(collected.begin(), collected.end()));
    std::printf("bare loop over the same records (totals only)      median %8.1f ms\n", median(loop));
    // No debit notes exist, so the gathered documents are the invoices plus the credit notes: 2 *
    // 10,000.
    return loaded == kDocuments && read == kDocuments && documents == 2 * kDocuments ? 0 : 1;
}
