// The finance data's three figures, against the local backend; run by hand:
//   build/app/finance/tests/finance_benchmark
// - getInvoices of 10,000 invoices with 3 lines each (every encrypted column decrypted and the
//   rows parsed) beside the same paged read over the bare REST client;
// - the document search over 10,000 documents beside a bare substring scan of their numbers and
//   client names;
// - one save of a 50-line invoice through the save procedure beside the same rows written
//   through libpq in one transaction.

#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/backend/BareKeysetPages.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceRepository.h"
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

constexpr int kInvoices = 10000;
// Must divide kInvoices, because the inner loop writes full batches. With 2500 invoices and
// batches of 1000 the seeding would write 3000, and the count check at the end of main would fail.
constexpr int kBatch = 1000;
constexpr int kRounds = 5;

// Encrypts the rows in this process and inserts them in bulk, without going through the
// repository, so seeding stays apart from the paths being measured.
void seedInvoices(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId)
{
    EncryptedFieldSchema header = invoiceEncryptedFieldSchema();
    const auto headerColumns = header.topLevelFields();
    const auto lineColumns = lineItemEncryptedFieldSchema().topLevelFields();
    for (int start = 0; start < kInvoices; start += kBatch) {
        Json invoices = Json::array();
        Json lines = Json::array();
        for (int i = start; i < start + kBatch; ++i) {
            // The id is made here and not by the database, so the three lines can refer to their
            // invoice without reading it back.
            const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            Json row{{"id", id}, {"company_id", companyId.toStdString()},
                {"invoice_number", QString::number(2025010000 + i).toStdString()}, {"issue_date", "2025-01-15"},
                {"due_date", "2025-02-14"}, {"client_name", QStringLiteral("Транс Логистик %1 ЕООД").arg(i % 700).toStdString()},
                {"client_vat_number", QStringLiteral("BG%1").arg(100000000 + i % 700).toStdString()},
                {"client_address", QStringLiteral("ул. Шипка %1, София").arg(i).toStdString()},
                {"iban", "BG80BNBG96611020345678"}, {"status", "sent"}, {"currency", "EUR"}, {"tax_rate", 20.0}};
            invoices.push_back(encryption.encryptFieldsNow(std::move(row), headerColumns));
            for (int l = 0; l < 3; ++l) {
                Json line{{"invoice_id", id}, {"company_id", companyId.toStdString()}, {"position", l},
                    {"description", QStringLiteral("Превоз София - Берлин, CA%1AB").arg(1000 + i % 9000).toStdString()},
                    {"quantity", 1.0 + l}, {"unit_price", 450.5}, {"quantity_type", "count"}};
                lines.push_back(encryption.encryptFieldsNow(std::move(line), lineColumns));
            }
        }
        // The invoices of a batch go in before its lines, since the lines carry their ids. The
        // column list has to be kept in step with the keys of the JSON rows above.
        testing::insertJsonRows(db, "invoices",
            "id, company_id, invoice_number, issue_date, due_date, client_name, client_vat_number, client_address, iban, "
            "status, currency, tax_rate",
            invoices);
        testing::insertJsonRows(db, "invoice_line_items",
            "invoice_id, company_id, position, description, quantity, unit_price, quantity_type", lines);
    }
}

// The baseline for getInvoices: the same rows with their lines embedded, but left encrypted and
// unparsed. The result is the number of invoices read.
qsizetype bareRead(BackendClient& client)
{
    testing::BareKeysetRead read;
    // A function and not a finished query, so that a fresh request can be built for the pages. It
    // holds the client by reference, which is fine as the read ends before this function returns.
    read.query = [&client] { return client.from(u"invoices"_qs).select(u"*, invoice_line_items(*)"_qs); };
    return runTask(testing::bareKeysetPages(std::move(read)), std::chrono::minutes(10));
}

Invoice lineItemInvoice(int items)
{
    Invoice invoice;
    // Ten random hex digits keep the numbers of repeated saves apart, also from those of earlier
    // runs.
    invoice.invoiceNumber = QStringLiteral("BENCH-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
    invoice.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
    invoice.clientName = u"Acme Logistics"_qs;
    invoice.status = InvoiceStatus::sent;
    invoice.taxRate = 20;
    invoice.currency = u"EUR"_qs;
    for (int i = 0; i < items; ++i) {
        InvoiceLineItem line;
        line.position = i;
        line.description = QStringLiteral("Line %1: Sofia - Berlin").arg(i);
        line.quantity = 1;
        line.unitPrice = 100 + i;
        invoice.items.append(line);
    }
    return invoice;
}

} // namespace

// Documents shaped like the seeded ones, for the search alone.
QList<Invoice> memoryDocuments()
{
    // Repeats the values of seedInvoices, so that the figures of --search can be compared with
    // those over the loaded documents. A change to one belongs in the other as well.
    QList<Invoice> documents;
    for (int i = 0; i < kInvoices; ++i) {
        Invoice invoice;
        invoice.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        invoice.invoiceNumber = QString::number(2025010000 + i);
        invoice.issueDate = *Instant::parseIso(u"2025-01-15"_qs);
        invoice.dueDate = *Instant::parseIso(u"2025-02-14"_qs);
        invoice.clientName = QStringLiteral("Транс Логистик %1 ЕООД").arg(i % 700);
        invoice.clientVatNumber = QStringLiteral("BG%1").arg(100000000 + i % 700);
        invoice.clientAddress = QStringLiteral("ул. Шипка %1, София").arg(i);
        invoice.iban = u"BG80BNBG96611020345678"_qs;
        invoice.status = InvoiceStatus::sent;
        invoice.currency = u"EUR"_qs;
        invoice.taxRate = 20;
        for (int l = 0; l < 3; ++l) {
            InvoiceLineItem line;
            line.position = l;
            line.description = QStringLiteral("Превоз София - Берлин, CA%1AB").arg(1000 + i % 9000);
            line.quantity = 1.0 + l;
            line.unitPrice = 450.5;
            invoice.items.append(line);
        }
        documents.append(invoice);
    }
    return documents;
}

// Times three kinds of query and the plain scan in each round, so that a slow moment of the
// machine touches all four alike, and the medians drop single outliers.
void benchmarkSearch(const QList<Invoice>& invoices)
{
    std::vector<double> search, scan, plate, amount;
    qsizetype matched = 0, scanned = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The assignment resets the count for the round and the next two searches add to it, so
        // this one must stay first. The printed hits are the sum of the three searches in the last
        // round.
        search.push_back(ms([&] { matched = filterDocumentsBySearch(invoices, u"логистик 42"_qs).size(); }));
        // The line texts hold plates from CA1000AB upwards, and just the document with i = 3242
        // has CA4242AB. The query writes it with a space that the text lacks.
        plate.push_back(ms([&] { matched += filterDocumentsBySearch(invoices, u"CA 4242"_qs).size(); }));
        // The total of each of these documents: 450.5 × (1 + 2 + 3) = 2703, and with 20 % tax
        // 3243.6.
        amount.push_back(ms([&] { matched += filterDocumentsBySearch(invoices, u"3243.6"_qs).size(); }));
        scan.push_back(ms([&] {
            scanned = 0;
            const QString needle = u"логистик 42"_qs;
            // A document counts once even if both fields match. The names run from 0 to 699, so 42
            // and 420 to 429 match: 15 + 10 × 14 = 155 hits in 10,000 documents.
            for (const Invoice& invoice : invoices)
                scanned += invoice.invoiceNumber.contains(needle, Qt::CaseInsensitive)
                    || invoice.clientName.contains(needle, Qt::CaseInsensitive);
        }));
    }
    std::printf("search \"логистик 42\" over %lld documents            median %8.1f ms\n", qlonglong(invoices.size()), median(search));
    std::printf("search \"CA 4242\" (plates of the lines)            median %8.1f ms\n", median(plate));
    std::printf("search \"3243.6\" (dates and amounts)              median %8.1f ms\n", median(amount));
    std::printf("bare substring scan of numbers and client names   median %8.1f ms (%lld, %lld hits)\n", median(scan),
        qlonglong(scanned), qlonglong(matched));
}

int main(int argc, char** argv)
{
    // Must exist before the tasks below run, since Qt's event loop and network classes need an
    // application object.
    QCoreApplication app(argc, argv);
    // --search: the search over documents in memory, without the backend.
    if (argc > 1 && QByteArray(argv[1]) == "--search") {
        benchmarkSearch(memoryDocuments());
        return 0;
    }
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Benchmark"_qs, u"financebench"_qs, u"Bench"_qs))
        return 1;
    auto db = testing::accountBackend().superuser();
    const double seeding = ms([&] { seedInvoices(bench.encryption, *db, bench.companyId); });
    std::printf("seeded %d invoices x 3 lines in %.0f ms\n", kInvoices, seeding);

    // Uses the same encryption object as the seeding, so the repository can decrypt what was
    // written there.
    InvoiceRepository repository(*bench.client, bench.encryption);
    std::vector<double> bare, cold, warm;
    qsizetype loaded = 0, read = 0;
    QList<Invoice> invoices;
    for (int round = 0; round < kRounds; ++round) {
        // The order within a round matters. The bare read touches neither cache, then both caches
        // are emptied for the cold read, which fills the decryption cache again for the warm one.
        bare.push_back(ms([&] { read = bareRead(*bench.client); }));
        bench.service.cache().clear();
        repository.invalidateCache();
        cold.push_back(ms([&] { invoices = runTask(repository.getInvoices()); }));
        // Drops just the repository's own list, so the warm read still fetches and parses the rows
        // but finds their values already decrypted. Without it the call could be answered from the
        // list in memory.
        repository.invalidateCache();
        warm.push_back(ms([&] { loaded = runTask(repository.getInvoices()).size(); }));
    }
    std::printf("rows: repository %lld, bare %lld\n", qlonglong(loaded), qlonglong(read));
    std::printf("bare REST read (20 pages of 500, no decryption)   median %8.1f ms\n", median(bare));
    std::printf("getInvoices, decryption cache empty               median %8.1f ms\n", median(cold));
    std::printf("getInvoices, decryption cache warm                median %8.1f ms\n", median(warm));

    // The search over the loaded documents.
    benchmarkSearch(invoices);

    // A 50-line save: the procedure with its checks against plain inserts of the same rows.
    std::vector<double> saves, raw;
    // Saves are short, so ten rounds are taken instead of five. Each one stores a new invoice,
    // once through the repository and once directly.
    for (int round = 0; round < kRounds * 2; ++round) {
        const Invoice invoice = lineItemInvoice(50);
        saves.push_back(ms([&] { runTask(repository.createInvoice(invoice)); }));
        raw.push_back(ms([&] {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // One transaction spares the two inserts a commit of their own, so the figure holds a
            // single commit.
            db->exec("begin");
            backend::PgParams header;
            // add() keeps the value and returns the placeholder to put in the SQL text, so the
            // values themselves are not spliced into the statement.
            const QByteArray p1 = header.add(id, backend::PgOid::Uuid);
            const QByteArray p2 = header.add(bench.companyId, backend::PgOid::Uuid);
            // The repository has just saved this invoice under the same number, and the suffix
            // keeps the two apart.
            const QByteArray p3 = header.add(invoice.invoiceNumber + u"-raw"_qs);
            db->exec("insert into public.invoices (id, company_id, invoice_number, issue_date, due_date, client_name) values ("
                    + p1 + ", " + p2 + ", " + p3 + ", date '2025-03-01', date '2025-03-31', 'Acme')",
                header);
            Json items = Json::array();
            // Encryption is part of the timed work here. Just the description is encrypted;
            // position, quantity and price go in as they are.
            for (const InvoiceLineItem& line : invoice.items)
                items.push_back(bench.encryption.encryptFieldsNow(Json{{"position", line.position},
                    {"description", line.description.toStdString()}, {"quantity", line.quantity},
                    {"unit_price", line.unitPrice}}, {"description"}));
            backend::PgParams lineParams;
            const QByteArray l1 = lineParams.add(id, backend::PgOid::Uuid);
            const QByteArray l2 = lineParams.add(QByteArray::fromStdString(items.dump()), backend::PgOid::Jsonb);
            // The JSON array is unfolded into rows typed like the table. The filter on the id
            // leaves one invoice, so the join gives 50 rows, each with the company of that
            // invoice. The id placeholder stands twice in the text but is bound once.
            db->exec("insert into public.invoice_line_items (invoice_id, company_id, position, description, quantity, unit_price) "
                     "select " + l1 + ", i.company_id, r.position, r.description, r.quantity, r.unit_price "
                     "from public.invoices i, jsonb_populate_recordset(null::public.invoice_line_items, " + l2 + ") r "
                     "where i.id = " + l1,
                lineParams);
            db->exec("commit");
        }));
    }
    std::printf("50-line save through save_finance_document      median %8.1f ms\n", median(saves));
    std::printf("the same rows through libpq, one transaction     median %8.1f ms\n", median(raw));
    // Both counts were taken before the saves added invoices, so they must equal the seeded number
    // exactly. A short or doubled read makes the run fail, however good its times look.
    return loaded == kInvoices && read == kInvoices ? 0 : 1;
}
