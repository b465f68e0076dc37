// The finance documents of a year read as the figures read them, against the local backend:
// 17,000 invoices (a third of them expenses), 1,500 debit and 1,500 credit notes, five lines each
// (100,000 lines), issued over 2026 and naming 10,000 work orders. The window load (the window's
// documents of the three tables with their lines and the document index, decrypted and turned into
// analytics documents) beside the same keyset reads done bare over the REST client (the pages only,
// neither decrypted nor parsed), for the whole year and for one month. Run by hand:
//   build/app/finance/tests/finance_window_benchmark

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/backend/BareKeysetPages.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/notes/NotesRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QUuid>

#include <cstdio>
#include <vector>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

// The three totals of documents and work orders must be multiples of kBatch, since the seeding
// loops fill whole batches without checking the total: 17,000 invoices make 34 batches, 1,500
// notes 3 and 10,000 work orders 20. With 1,600 notes, 2,000 would be inserted and the count main
// compares at the end would no longer match.
constexpr int kInvoices = 17000;
constexpr int kNotesOfEachKind = 1500;
constexpr int kLines = 5;
constexpr int kWorkOrders = 10000;
constexpr int kBatch = 500;
constexpr int kRounds = 5;

// Ids are made here rather than by the database, so lines and documents can name their parent or
// work order before any row is inserted.
std::string newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The ISO date `i` days after 1 January 2026, starting over after 365 days: 364 gives 2026-12-31
// and 365 gives 2026-01-01 again. Issue dates therefore stay inside the year, and the whole-year
// window covers every seeded document.
std::string dayOfYear(int i)
{
    return QDate(2026, 1, 1).addDays(i % 365).toString(Qt::ISODate).toStdString();
}

// Inserts the work orders batch by batch and returns their ids in order, so the id at index i
// belongs to trip number W-i. The invoices and notes pick their work order by that index.
std::vector<std::string> seedWorkOrders(backend::PgConnection& db, const QString& companyId)
{
    std::vector<std::string> ids;
    for (int start = 0; start < kWorkOrders; start += kBatch) {
        Json rows = Json::array();
        for (int i = start; i < start + kBatch; ++i) {
            ids.push_back(newId());
            rows.push_back(Json{{"id", ids.back()}, {"company_id", companyId.toStdString()},
                {"trip_number", "W-" + std::to_string(i)}, {"status", "completed"}, {"activities", Json::array()}});
        }
        testing::insertJsonRows(db, "trips", "id, company_id, trip_number, status, activities", rows);
    }
    return ids;
}

// The kLines lines of one document, all naming the same parent and work order, each encrypted
// before it is returned. Values vary with `i` and the quantity with the position: for i = 41 the
// unit price is 181.5 and the quantities run from 1 to 5, so quantity times price adds up to
// 2,722.5.
Json linesOf(const FieldEncryption& encryption, const char* parentColumn, const std::string& parentId,
    const std::string& tripId, int i)
{
    const auto lineColumns = lineItemEncryptedFieldSchema().topLevelFields();
    Json lines = Json::array();
    for (int l = 0; l < kLines; ++l) {
        Json line{{parentColumn, parentId}, {"position", l},
            {"description", QStringLiteral("Превоз София - Берлин, CA%1AB").arg(1000 + i % 9000).toStdString()},
            {"vehicle", QStringLiteral("CA %1 AB").arg(1000 + i % 50).toStdString()}, {"quantity", 1.0 + l},
            {"unit_price", 180.5 + i % 40}, {"quantity_type", "count"}, {"trip_id", tripId},
            {"item_type", l == 0 ? "transport" : "fuel"}};
        lines.push_back(encryption.encryptFieldsNow(std::move(line), lineColumns));
    }
    return lines;
}

// Writes the invoices with values derived from the index alone, which lets seedNotes work out the
// number, client, direction and work order of an invoice without reading it back.
void seedInvoices(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId,
    const std::vector<std::string>& workOrders)
{
    const auto headerColumns = invoiceEncryptedFieldSchema().topLevelFields();
    for (int start = 0; start < kInvoices; start += kBatch) {
        Json invoices = Json::array();
        Json lines = Json::array();
        for (int i = start; i < start + kBatch; ++i) {
            const std::string id = newId();
            // The index wraps at 10,000, so invoices 10,000 to 16,999 name work orders 0 to 6,999
            // a second time. The id goes both into the header's trip_ids and into each line's
            // trip_id.
            const std::string trip = workOrders[std::size_t(i) % workOrders.size()];
            // Every third invoice, starting with index 2, is an expense and gets payment type
            // credit: 5,666 of the 17,000.
            const bool expense = i % 3 == 2;
            Json row{{"id", id}, {"company_id", companyId.toStdString()},
                {"invoice_number", std::to_string(2026000000 + i)}, {"issue_date", dayOfYear(i)},
                {"due_date", dayOfYear(i + 30)},
                {"client_name", QStringLiteral("Транс Логистик %1 ЕООД").arg(i % 700).toStdString()},
                {"client_vat_number", QStringLiteral("BG%1").arg(100000000 + i % 700).toStdString()},
                {"client_address", QStringLiteral("ул. Шипка %1, София").arg(i).toStdString()},
                {"status", i % 7 == 0 ? "paid" : "sent"}, {"payment_type", expense ? "credit" : "debit"},
                {"currency", i % 10 == 0 ? "BGN" : "EUR"}, {"tax_rate", 20.0},
                {"trip_ids", Json::array({trip})}};
            invoices.push_back(encryption.encryptFieldsNow(std::move(row), headerColumns));
            for (Json& line : linesOf(encryption, "invoice_id", id, trip, i))
                lines.push_back(std::move(line));
        }
        // Headers go in before their lines, so each invoice_id names a row that is already there.
        testing::insertJsonRows(db, "invoices",
            "id, company_id, invoice_number, issue_date, due_date, client_name, client_vat_number, client_address, "
            "status, payment_type, currency, tax_rate, trip_ids",
            invoices);
        testing::insertJsonRows(db, "invoice_line_items",
            "invoice_id, position, description, vehicle, quantity, unit_price, quantity_type, trip_id, item_type", lines);
    }
}

// Writes the notes of one kind, which must be "debit" or "credit" because the table and column
// names are built from it: "debit" gives debit_notes, debit_note_line_items, debit_note_id and
// debit_note_number.
void seedNotes(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId,
    const std::vector<std::string>& workOrders, const char* kind)
{
    const std::string table = std::string(kind) + "_notes";
    const std::string lineTable = std::string(kind) + "_note_line_items";
    const std::string parentColumn = std::string(kind) + "_note_id";
    const std::string numberColumn = std::string(kind) + "_note_number";
    const auto headerColumns = adjustmentNoteEncryptedFieldSchema().topLevelFields();
    for (int start = 0; start < kNotesOfEachKind; start += kBatch) {
        Json notes = Json::array();
        Json lines = Json::array();
        for (int i = start; i < start + kBatch; ++i) {
            const std::string id = newId();
            // Each note corrects another invoice, every eleventh one: note 100 belongs to invoice
            // 1,100, so it carries number 2026001100, client 400, payment type credit and an issue
            // date of 11 January, five days after the invoice's. These formulas must stay in step
            // with seedInvoices, or the notes stop matching their originals.
            const int original = (i * 11) % kInvoices;
            Json row{{"id", id}, {"company_id", companyId.toStdString()},
                {numberColumn, std::string(kind) + "-" + std::to_string(i)}, {"issue_date", dayOfYear(original + 5)},
                {"due_date", dayOfYear(original + 35)},
                {"client_name", QStringLiteral("Транс Логистик %1 ЕООД").arg(original % 700).toStdString()},
                {"original_invoice_number", std::to_string(2026000000 + original)}, {"reason", "correction"},
                {"payment_type", original % 3 == 2 ? "credit" : "debit"}, {"status", "sent"}, {"currency", "EUR"}};
            notes.push_back(encryption.encryptFieldsNow(std::move(row), headerColumns));
            // The work order follows the original invoice, by the same rule as in seedInvoices,
            // while the line values below follow the note's own index.
            const std::string trip = workOrders[std::size_t(original) % workOrders.size()];
            for (Json& line : linesOf(encryption, parentColumn.c_str(), id, trip, i))
                lines.push_back(std::move(line));
        }
        testing::insertJsonRows(db, table.c_str(),
            ("id, company_id, " + numberColumn
                + ", issue_date, due_date, client_name, original_invoice_number, reason, payment_type, status, currency")
                .c_str(),
            notes);
        testing::insertJsonRows(db, lineTable.c_str(),
            (parentColumn + ", position, description, vehicle, quantity, unit_price, quantity_type, trip_id, item_type").c_str(),
            lines);
    }
}

// One table's keyset pages as the loads ask for them, counted and dropped.
QCoro::Task<qsizetype> bareKeysetRows(BackendClient& client, QString table, QString select, int pageSize,
    std::optional<std::pair<QDate, QDate>> issued)
{
    testing::BareKeysetRead read;
    // This function is no coroutine and returns before the read is finished, so the table, columns
    // and dates are copied into the lambda. The client is held by reference and must outlive the
    // task.
    read.query = [&client, table, select, issued] {
        RestQuery query = client.from(table).select(select);
        if (issued) {
            query.gte(u"issue_date"_qs, RestValue(issued->first));
            // The upper bound is the day after the last one, exclusive, so the whole last day
            // counts: March asks for dates from 2026-03-01 and before 2026-04-01.
            query.lt(u"issue_date"_qs, RestValue(issued->second.addDays(1)));
        }
        return query;
    };
    read.pageSize = pageSize;
    // Set for the three index reads, which have no dates, and left off for the windowed ones.
    read.endAtShortPage = !issued;
    return testing::bareKeysetPages(std::move(read));
}

// The six reads of a window load side by side, as the load runs them.
QCoro::Task<qsizetype> bareWindowReads(BackendClient& client, QDate from, QDate to)
{
    const std::pair<QDate, QDate> issued{from, to};
    // QCoro tasks start when they are created, so all six are under way before the first is
    // awaited. Awaiting each one as it is made would run them one after another.
    std::vector<QCoro::Task<qsizetype>> reads;
    reads.push_back(bareKeysetRows(client, u"invoices"_qs, u"*, invoice_line_items(*)"_qs, 200, issued));
    reads.push_back(bareKeysetRows(client, u"debit_notes"_qs, u"*, debit_note_line_items(*)"_qs, 200, issued));
    reads.push_back(bareKeysetRows(client, u"credit_notes"_qs, u"*, credit_note_line_items(*)"_qs, 200, issued));
    reads.push_back(bareKeysetRows(client, u"invoices"_qs,
        u"id, invoice_number, payment_type, status, exclude_from_analytics, is_proforma, trip_ids, invoice_line_items(trip_id)"_qs,
        1000, std::nullopt));
    reads.push_back(bareKeysetRows(client, u"debit_notes"_qs,
        u"id, original_invoice_number, payment_type, status, debit_note_line_items(trip_id)"_qs, 1000, std::nullopt));
    reads.push_back(bareKeysetRows(client, u"credit_notes"_qs,
        u"id, original_invoice_number, payment_type, status, credit_note_line_items(trip_id)"_qs, 1000, std::nullopt));
    qsizetype documents = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const qsizetype rows = co_await std::move(reads[i]);
        // All six are awaited so the time includes the index reads, but only the first three
        // count. The index reads return the same documents again, and the year would come to
        // 40,000 instead of 20,000. The order of the reads above matters for this.
        if (i < 3)
            documents += rows;
    }
    co_return documents;
}

struct WindowFigures {
    std::vector<double> bare, cold, warm;
    // Overwritten in each round, so they hold the counts of the last one.
    qsizetype loaded = 0, read = 0;
};

// Times one window over kRounds rounds, each running the bare reads, a load with an empty
// decryption cache and a load with a filled one, in that order.
WindowFigures measureWindow(BackendClient& client, EncryptionService& service, FieldEncryption& encryption, QDate from,
    QDate to)
{
    InvoiceRepository invoices(client, encryption);
    DebitNotesRepository debits(client, encryption);
    CreditNotesRepository credits(client, encryption);
    FinanceAnalyticsRepository analytics(invoices, debits, credits, encryption);
    FinanceRowFilter filter;
    filter.issuedFrom = from;
    filter.issuedTo = to;
    // A function rather than a finished index: each call reads it from the backend again, which
    // keeps that read inside the timed load.
    const FinanceDocumentIndexLoad index = [&client] { return readFinanceDocumentIndex(client); };
    WindowFigures figures;
    for (int round = 0; round < kRounds; ++round) {
        figures.bare.push_back(ms([&] { figures.read = runTask(bareWindowReads(client, from, to)); }));
        // Must come directly before the cold load, which then fills the cache that the warm load
        // relies on.
        service.cache().clear();
        figures.cold.push_back(ms([&] { figures.loaded = runTask(analytics.loadDocuments(std::nullopt, index, filter)).size(); }));
        figures.warm.push_back(ms([&] { figures.loaded = runTask(analytics.loadDocuments(std::nullopt, index, filter)).size(); }));
    }
    return figures;
}

void print(const char* window, const WindowFigures& figures)
{
    // qsizetype has a different underlying type on different platforms, so the counts are
    // converted to match %lld.
    std::printf("%s: %lld analytics documents of %lld rows read\n", window, qlonglong(figures.loaded), qlonglong(figures.read));
    std::printf("  bare keyset reads (the same six, side by side)   median %8.1f ms\n", median(figures.bare));
    std::printf("  window load, decryption cache empty              median %8.1f ms\n", median(figures.cold));
    std::printf("  window load, decryption cache warm               median %8.1f ms\n", median(figures.warm));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Window Benchmark"_qs, u"financewindow"_qs, u"Window"_qs))
        return 1;
    auto db = testing::accountBackend().superuser();
    const double seeding = ms([&] {
        // The work orders come first because the invoices and notes need their ids.
        const std::vector<std::string> workOrders = seedWorkOrders(*db, bench.companyId);
        seedInvoices(bench.encryption, *db, bench.companyId, workOrders);
        seedNotes(bench.encryption, *db, bench.companyId, workOrders, "debit");
        seedNotes(bench.encryption, *db, bench.companyId, workOrders, "credit");
    });
    std::printf("seeded %d work orders, %d invoices and %d notes of %d lines in %.0f ms\n", kWorkOrders, kInvoices,
        2 * kNotesOfEachKind, kLines, seeding);

    const WindowFigures year = measureWindow(*bench.client, bench.service, bench.encryption, QDate(2026, 1, 1), QDate(2026, 12, 31));
    print("year 2026", year);
    // March covers days 59 to 89 of the year, each with 47 invoices, so 1,457 invoices fall into
    // this window.
    const WindowFigures march = measureWindow(*bench.client, bench.service, bench.encryption, QDate(2026, 3, 1), QDate(2026, 3, 31));
    print("March 2026", march);
    // The run succeeds only if the year's windowed reads returned all 20,000 seeded documents. The
    // loads are only required to yield something.
    const bool whole = year.read == kInvoices + 2 * kNotesOfEachKind && year.loaded > 0 && march.loaded > 0;
    return whole ? 0 : 1;
}
