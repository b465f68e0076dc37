// The searches a user types on the invoicing screen, at the scale of a company with 100,000 work
// orders: 100,000 invoices of two lines over three years, 10,000 debit and 10,000 credit notes of
// one line, every encrypted column a real envelope; and the recurring schedule's source-invoice
// search over the same invoices. Each search runs cold (new repositories, the
// decryption cache emptied) through the code the screen calls, beside the same statements over
// bare libpq as the same user under row-level security. Prints the figures and the plans; run by
// hand:
//   build/app/finance/tests/finance_search_benchmark [title part ...]
// With title parts, only the timings whose titles contain one of them run (the seed always does).

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "finance/api/FinanceDocuments.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "finance/api/FinanceDocumentListController.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceSearchTokenBackfill.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/RecurringInvoiceRepository.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentSession.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceHistorySeed.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kInvoices = 100000;
constexpr int kNotesOfEachKind = 10000;

// The statements over bare libpq as the signed-in user, under row-level security.
struct Bare {
    backend::PgConnection& db;
    void explain(const char* title, const QByteArray& sql, const backend::PgParams& params)
    {
        std::printf("\nEXPLAIN ANALYZE %s:\n", title);
        const auto result = db.exec("EXPLAIN (ANALYZE, BUFFERS OFF, TIMING OFF, SUMMARY ON) " + sql, params);
        for (int row = 0; row < result.rows(); ++row)
            std::printf("  %s\n", result.text(row, 0).toUtf8().constData());
    }
};

// The invoicing screen's backend search as statements: the invoices whose number contains the
// text (newest 50, with their lines), then the numbers of the notes whose number or original
// number contains it, then the invoices those notes name.
void bareNumberSearch(Bare& bare, const QString& text, bool explain)
{
    backend::PgParams p;
    const QByteArray pattern = p.add(u'%' + text + u'%');
    const QByteArray invoices = R"(SELECT i.*, (SELECT coalesce(json_agg(l), '[]') FROM public.invoice_line_items AS l
  WHERE l.invoice_id = i.id) AS invoice_line_items
FROM public.invoices AS i WHERE i.invoice_number ILIKE )" + pattern + R"(
ORDER BY i.created_at DESC NULLS LAST, i.id DESC NULLS LAST LIMIT 50)";
    if (explain)
        bare.explain("the invoices of a number", invoices, p);
    bare.db.exec(invoices, p);
    QStringList originals;
    for (const char* kind : {"debit", "credit"}) {
        backend::PgParams q;
        const QByteArray like = q.add(u'%' + text + u'%');
        const QByteArray k(kind);
        const QByteArray sql = "SELECT " + k + "_note_number, original_invoice_number FROM public." + k + "_notes WHERE " + k
                               + "_note_number ILIKE " + like + " OR original_invoice_number ILIKE " + like + " LIMIT 50";
        if (explain)
            bare.explain(kind, sql, q);
        const auto found = bare.db.exec(sql, q);
        for (int row = 0; row < found.rows(); ++row)
            if (!found.isNull(row, 1) && !originals.contains(found.text(row, 1)))
                originals.append(found.text(row, 1));
    }
    if (originals.isEmpty())
        return;
    backend::PgParams r;
    const QByteArray numbers = r.add(u'{' + originals.join(u',') + u'}');
    bare.db.exec(R"(SELECT i.*, (SELECT coalesce(json_agg(l), '[]') FROM public.invoice_line_items AS l
  WHERE l.invoice_id = i.id) AS invoice_line_items
FROM public.invoices AS i WHERE i.invoice_number = ANY ()" + numbers + "::text[]) LIMIT 50", r);
}

// Every note of both tables with its lines, as the note search reads them.
void bareEveryNote(Bare& bare)
{
    for (const char* kind : {"debit", "credit"}) {
        const QByteArray k(kind);
        bare.db.exec("SELECT n.*, (SELECT coalesce(json_agg(l), '[]') FROM public." + k + "_note_line_items AS l WHERE l." + k
                     + "_note_id = n.id) AS lines FROM public." + k + "_notes AS n ORDER BY n.created_at DESC, n.id DESC");
    }
}

// The documents of `ids` with their lines.
void bareDocumentsOf(Bare& bare, const QStringList& ids, const char* table, const char* lines, const char* key)
{
    backend::PgParams q;
    const QByteArray idList = q.add(u'{' + ids.join(u',') + u'}');
    bare.db.exec("SELECT d.*, (SELECT coalesce(json_agg(l), '[]') FROM public." + QByteArray(lines) + " AS l WHERE l."
                     + QByteArray(key) + " = d.id) AS lines FROM public." + QByteArray(table) + " AS d WHERE d.id = ANY ("
                     + idList + "::uuid[])",
        q);
}

// The documents the candidates statement `asking` names, with their lines.
void bareDocumentsNamedBy(Bare& bare, const QByteArray& asking, const backend::PgParams& params, const char* table,
    const char* lines, const char* key)
{
    const auto candidates = bare.db.exec(asking, params);
    QStringList ids;
    for (int row = 0; row < candidates.rows(); ++row)
        ids.append(candidates.text(row, 0));
    if (!ids.isEmpty())
        bareDocumentsOf(bare, ids, table, lines, key);
}

// The token search's statements for each kind: the candidates' first batch of 100 (as many as the
// client asks at a time), then those documents with their lines.
void bareTokenSearch(Bare& bare, const FieldEncryption& encryption, const QString& companyId, const QString& text,
    bool explain = false)
{
    SearchTokenHasher hasher(*companySearchTokenKey(encryption.service(), companyId));
    const FinanceSearchQueryTokens query = financeSearchQueryTokens(normaliseFinanceSearchText(text), hasher);
    const auto array = [](const std::optional<std::vector<qint32>>& tokens) -> std::optional<QString> {
        if (!tokens)
            return std::nullopt;
        QStringList parts;
        for (const qint32 token : *tokens)
            parts.append(QString::number(token));
        return u'{' + parts.join(u',') + u'}';
    };
    for (const auto& [kind, table, lines, key] : {std::tuple{"invoice", "invoices", "invoice_line_items", "invoice_id"},
             std::tuple{"debit_note", "debit_notes", "debit_note_line_items", "debit_note_id"},
             std::tuple{"credit_note", "credit_notes", "credit_note_line_items", "credit_note_id"}}) {
        backend::PgParams p;
        const QByteArray company = p.add(companyId);
        const QByteArray k = p.add(QString::fromLatin1(kind));
        const std::optional<QString> textTokens = array(query.text);
        const std::optional<QString> plateTokens = array(query.plate);
        const QByteArray t = textTokens ? p.add(*textTokens) : QByteArray("NULL");
        const QByteArray pl = plateTokens ? p.add(*plateTokens) : QByteArray("NULL");
        const QByteArray asking = "SELECT id::text FROM public.search_finance_document_candidates(" + company + "::uuid, " + k
                                  + ", " + t + "::integer[], " + pl + "::integer[], NULL, NULL, 100)";
        if (explain)
            bare.explain(kind, asking, p);
        bareDocumentsNamedBy(bare, asking, p, table, lines, key);
    }
}

// The filtered first page's statements for each kind: the candidates of the filters, then those
// documents with their lines.
void bareFilteredPage(Bare& bare, const QString& companyId, const QByteArray& filters)
{
    for (const auto& [kind, table, lines, key] : {std::tuple{"invoice", "invoices", "invoice_line_items", "invoice_id"},
             std::tuple{"debit_note", "debit_notes", "debit_note_line_items", "debit_note_id"},
             std::tuple{"credit_note", "credit_notes", "credit_note_line_items", "credit_note_id"}}) {
        backend::PgParams p;
        const QByteArray asking = "SELECT id::text FROM public.get_finance_filtered_document_candidates(" + p.add(companyId)
                                  + "::uuid, " + p.add(QString::fromLatin1(kind)) + ", " + p.add(QString::fromUtf8(filters))
                                  + "::json, NULL, NULL, 50)";
        bareDocumentsNamedBy(bare, asking, p, table, lines, key);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Search Benchmark"_qs, u"financesearch"_qs, u"Search"_qs))
        return 1;
    const double seeding = bench.seedRows({"invoices", "invoice_line_items", "debit_notes", "debit_note_line_items", "credit_notes", "credit_note_line_items"},
        [&](backend::PgConnection& db) { testing::seedFinanceHistory(bench.encryption, db, bench.companyId, kInvoices, kNotesOfEachKind); });
    std::printf("seeded %d invoices of 2 lines, %d debit and %d credit notes of 1 line: %.0f ms\n", kInvoices, kNotesOfEachKind, kNotesOfEachKind, seeding);
    Bare bare{bench.bare()};
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());

    const int rounds = qEnvironmentVariableIntValue("QUORVANE_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("QUORVANE_BENCH_ROUNDS") : 5;
    QStringList only;
    for (int i = 1; i < argc; ++i)
        only.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&](const QString& title) {
        return only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString& part) {
            return title.contains(part, Qt::CaseInsensitive);
        });
    };
    // Cold: the decryption cache emptied before each round, the work making its own repositories.
    const auto timed = [&](const QString& title, int times, const std::function<void()>& work) {
        if (!wanted(title))
            return;
        const auto figures = bench.coldTimes(times, work);
        std::printf("%-70s median %8.1f ms  best %8.1f ms\n", qPrintable(title), testing::median(figures),
            *std::min_element(figures.begin(), figures.end()));
    };

    // One number, a fragment many numbers hold, and a client's name (no number holds it: the
    // statements read to the end).
    const QList<std::pair<const char*, QString>> texts{{"one number", u"2024054321"_qs}, {"a fragment of many numbers", u"4321"_qs},
        {"a client's name", u"Логистик 42"_qs}};
    for (const auto& [what, text] : texts) {
        const QString title = u"number search, "_qs + QString::fromLatin1(what);
        timed(title + u": searchInvoicesRemotely"_qs, rounds, [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            testing::runTask(searchInvoicesRemotely(invoices, bench.encryption, text));
        });
        timed(title + u": the same statements over libpq"_qs, rounds, [&] { bareNumberSearch(bare, text, false); });
    }
    if (wanted(u"plans"_qs))
        bareNumberSearch(bare, u"Логистик 42"_qs, true);

    // The recurring schedule's source-invoice field: the newest 30 invoices not cancelled whose
    // number holds the text, their client names decrypted.
    DocumentSession session;
    session.begin(bench.userId, bench.companyId);
    CompanyDocumentStorage storage(*bench.client, session, bench.userId, bench.companyId);
    for (const auto& [what, text] : texts) {
        const QString title = u"source invoice search, "_qs + QString::fromLatin1(what);
        timed(title + u": searchSourceInvoices"_qs, rounds, [&, text = text] {
            RecurringInvoiceRepository recurring(*bench.client, bench.service, bench.encryption, storage);
            testing::runTask(recurring.searchSourceInvoices(text));
        });
        const QByteArray sql = "SELECT id, invoice_number, client_name, payment_type FROM public.invoices WHERE status <> 'cancelled' "
                               "AND invoice_number ILIKE $1 ORDER BY created_at DESC LIMIT 30";
        timed(title + u": the same statement over libpq"_qs, rounds, [&, text = text] {
            backend::PgParams p;
            p.add(u'%' + text + u'%');
            bare.db.exec(sql, p);
        });
        if (wanted(title + u" plan"_qs)) {
            backend::PgParams p;
            p.add(u'%' + text + u'%');
            bare.explain(qPrintable(title), sql, p);
        }
    }

    timed(u"note search (findNotesForSearchText), a client's name"_qs, rounds, [&] {
        DebitNotesRepository debits(*bench.client, bench.encryption);
        CreditNotesRepository credits(*bench.client, bench.encryption);
        testing::runTask(findNotesForSearchText(&credits, &debits, u"Логистик 42"_qs));
    });
    timed(u"note search: every note with its lines over libpq"_qs, rounds, [&] { bareEveryNote(bare); });

    timed(u"invoicing list, first page of 50"_qs, rounds, [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        DebitNotesRepository debits(*bench.client, bench.encryption);
        CreditNotesRepository credits(*bench.client, bench.encryption);
        FinanceDocumentListController list(FinanceListSources::of(invoices, &debits, &credits));
        testing::runTask(list.loadFirstPage());
    });
    // A page deep in the history (after 99,000 invoices), as "load more" and the paging below read it.
    {
        auto db = testing::accountBackend().superuser();
        backend::PgParams p;
        const auto cursor = db->exec("SELECT to_json(created_at) #>> '{}', id::text FROM public.invoices WHERE company_id = "
                                         + p.add(bench.companyId) + "::uuid ORDER BY created_at DESC, id DESC OFFSET 98999 LIMIT 1",
            p);
        const std::optional<Instant> at = Instant::parseIso(cursor.text(0, 0));
        const QString id = cursor.text(0, 1);
        timed(u"invoicing list, a page after 99,000 invoices: fetchInvoicePage"_qs, rounds, [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            testing::runTask(invoices.fetchInvoicePage(50, at, id));
        });
        timed(u"invoicing list, a page after 99,000 invoices: the same statement over libpq"_qs, rounds, [&] {
            backend::PgParams q;
            const QByteArray time = q.add(cursor.text(0, 0));
            const QByteArray after = q.add(id);
            bare.db.exec(R"(SELECT i.*, (SELECT coalesce(json_agg(l), '[]') FROM public.invoice_line_items AS l
  WHERE l.invoice_id = i.id) AS invoice_line_items FROM public.invoices AS i
WHERE i.created_at < )" + time + "::timestamptz OR (i.created_at = " + time + "::timestamptz AND i.id < " + after
                             + "::uuid) ORDER BY i.created_at DESC NULLS LAST, i.id DESC NULLS LAST LIMIT 51",
                q);
        });
    }
    // While a search text is set the screen reads page after page until none is left, and
    // filters the loaded rows in memory: the whole history read into the client.
    if (wanted(u"every page"_qs)) {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        DebitNotesRepository debits(*bench.client, bench.encryption);
        CreditNotesRepository credits(*bench.client, bench.encryption);
        FinanceDocumentListController list(FinanceListSources::of(invoices, &debits, &credits));
        bench.service.cache().clear();
        int pages = 0;
        const double took = testing::ms([&] {
            testing::runTask(list.loadFirstPage());
            while (list.state().hasMore && !list.state().error && pages < 100000) {
                testing::runTask(list.loadNextPage(), std::chrono::minutes(5));
                ++pages;
            }
        });
        std::printf("%-70s %8.1f ms  (%d pages, %lld rows)\n", "invoicing list while searching: every page", took, pages + 1,
            qlonglong(list.state().loadedCount()));
    }
    // The backend's search through the documents' tokens: first the fill-in of every document's
    // tokens (the seed writes none), then the first page of each kind for a client's name and a
    // VAT number, cold.
    if (wanted(u"tokens"_qs) || wanted(u"column filter"_qs)) {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        DebitNotesRepository debits(*bench.client, bench.encryption);
        CreditNotesRepository credits(*bench.client, bench.encryption);
        // The application's fill-in, as the invoicing page starts it.
        FinanceSearchTokenBackfill backfill(*bench.client, bench.encryption, invoices,
            std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &debits),
            std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &credits));
        int filled = 0;
        const double filling = testing::ms([&] { filled = testing::runTask(backfill.run(), std::chrono::minutes(10)); });
        std::printf("%-70s %8.1f ms  (%d documents)\n", "search tokens filled in (FinanceSearchTokenBackfill)", filling, filled);
        for (const auto& [what, text] : QList<std::pair<const char*, QString>>{{"a number", u"2024054321"_qs},
                 {"a client's name", u"Логистик 42"_qs}, {"a VAT number", u"BG100042"_qs},
                 {"nothing holds it", u"Нищо такова"_qs}}) {
            // As the invoicing page asks: the pages of each kind, then the invoices the matching
            // notes name.
            FinanceSearchResult first;
            timed(u"invoicing search on the backend, first pages, "_qs + QString::fromLatin1(what), rounds, [&] {
                InvoiceRepository fresh(*bench.client, bench.encryption);
                DebitNotesRepository freshDebits(*bench.client, bench.encryption);
                CreditNotesRepository freshCredits(*bench.client, bench.encryption);
                first = testing::runTask(searchFinanceDocumentPages(fresh, bench.encryption, &freshDebits, &freshCredits, text, 50),
                    std::chrono::minutes(2));
                testing::runTask(searchInvoicesRemotely(fresh, bench.encryption, text));
            });
            std::printf("%-70s %lld + %lld + %lld\n", "  found (invoices + debit + credit notes)", qlonglong(first.invoices.size()),
                qlonglong(first.debitNotes.size()), qlonglong(first.creditNotes.size()));
            if (first.next.anyMore())
                timed(u"invoicing search on the backend, the next pages, "_qs + QString::fromLatin1(what), rounds, [&] {
                    InvoiceRepository fresh(*bench.client, bench.encryption);
                    DebitNotesRepository freshDebits(*bench.client, bench.encryption);
                    CreditNotesRepository freshCredits(*bench.client, bench.encryption);
                    testing::runTask(searchFinanceDocumentPages(fresh, bench.encryption, &freshDebits, &freshCredits, text, 50, first.next),
                        std::chrono::minutes(2));
                });
            timed(u"invoicing search, the same statements over libpq, "_qs + QString::fromLatin1(what), rounds, [&] {
                bareTokenSearch(bare, bench.encryption, bench.companyId, text);
                bareNumberSearch(bare, text, false);
            });
            timed(u"invoicing search, the token statements alone over libpq, "_qs + QString::fromLatin1(what), rounds,
                [&] { bareTokenSearch(bare, bench.encryption, bench.companyId, text); });
        }
    }
    // What one column filter offers its values from: every document's summary.
    timed(u"column filter options: every document's summary"_qs, rounds, [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        DebitNotesRepository debits(*bench.client, bench.encryption);
        CreditNotesRepository credits(*bench.client, bench.encryption);
        testing::runTask(invoices.fetchInvoiceSummaries(), std::chrono::minutes(5));
        testing::runTask(debits.fetchSummaries(), std::chrono::minutes(5));
        testing::runTask(credits.fetchSummaries(), std::chrono::minutes(5));
    });
    // The backend's list of a column's values, as the column filter asks it (the numbers: the
    // widest of those it lists), beside the same call over libpq.
    for (const QString& column : {u"status"_qs, u"invoiceNumber"_qs}) {
        timed(u"column filter options on the backend, "_qs + column + u": readFinanceColumnValues"_qs, rounds, [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            testing::runTask(readFinanceColumnValues(invoices, bench.encryption, nullptr, nullptr, column, 1000), std::chrono::minutes(2));
        });
        timed(u"column filter options on the backend, "_qs + column + u": the same call over libpq"_qs, rounds, [&] {
            backend::PgParams p;
            const QByteArray sql = "SELECT value FROM public.get_finance_document_column_values(" + p.add(bench.companyId)
                                   + "::uuid, " + p.add(column) + ", 1001)";
            bare.db.exec(sql, p);
        });
    }
    // A column filter's first page from the backend: a status a quarter of the documents hold, and
    // an old month of issue days beside a status (the walk goes back two years).
    for (const auto& [what, filters] : QList<std::pair<const char*, QByteArray>>{{"a status", R"({"status":["paid"]})"},
             {"a status and an old month", R"({"status":["overdue"],"issueDate":{"from":"2025-01-01","to":"2025-01-31"}})"}}) {
        timed(u"column filter, first page on the backend, "_qs + QString::fromLatin1(what) + u": filterFinanceDocumentPages"_qs,
            rounds, [&] {
                InvoiceRepository invoices(*bench.client, bench.encryption);
                DebitNotesRepository debits(*bench.client, bench.encryption);
                CreditNotesRepository credits(*bench.client, bench.encryption);
                testing::runTask(filterFinanceDocumentPages(invoices, bench.encryption, &debits, &credits, Json::parse(filters.toStdString()), 50),
                    std::chrono::minutes(2));
            });
        timed(u"column filter, first page on the backend, "_qs + QString::fromLatin1(what) + u": the same statements over libpq"_qs,
            rounds, [&] { bareFilteredPage(bare, bench.companyId, filters); });
    }
    // The client, vehicles, categories and amount columns: their values as the backend samples them
    // (the documents it names read and decrypted as the screen does), and a filtered first page,
    // each beside the same statements over libpq. Needs the cells of the fill-in above.
    for (const QString& column : {u"clientName"_qs, u"vehicles"_qs, u"categoryTypes"_qs, u"total"_qs, u"vat"_qs}) {
        FinanceColumnValues read;
        timed(u"column filter options on the backend, "_qs + column + u": readFinanceColumnValues"_qs, rounds, [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            read = testing::runTask(readFinanceColumnValues(invoices, bench.encryption, &debits, &credits, column, 1000),
                std::chrono::minutes(2));
        });
        if (wanted(u"column filter options on the backend, "_qs + column))
            std::printf("%-70s %lld%s\n", "  values", qlonglong(read.values.size()), read.capped ? " (capped)" : "");
        timed(u"column filter options on the backend, "_qs + column + u": the same statements over libpq"_qs, rounds, [&] {
            backend::PgParams p;
            const auto samples = bare.db.exec("SELECT kind, id::text, value FROM public.get_finance_document_column_samples("
                                                  + p.add(bench.companyId) + "::uuid, " + p.add(column) + ", 1001)",
                p);
            QHash<QString, QStringList> unread;
            for (int row = 0; row < samples.rows(); ++row)
                if (samples.isNull(row, 2) && !samples.isNull(row, 0))
                    unread[samples.text(row, 0)].append(samples.text(row, 1));
            for (const auto& [kind, table, lines, key] : {std::tuple{"invoice", "invoices", "invoice_line_items", "invoice_id"},
                     std::tuple{"debit_note", "debit_notes", "debit_note_line_items", "debit_note_id"},
                     std::tuple{"credit_note", "credit_notes", "credit_note_line_items", "credit_note_id"}})
                if (const QStringList ids = unread.value(QString::fromLatin1(kind)); !ids.isEmpty())
                    bareDocumentsOf(bare, ids, table, lines, key);
        });
    }
    {
        SearchTokenHasher hasher(*companySearchTokenKey(bench.encryption.service(), bench.companyId));
        const QString client = u"Транс Логистик 42 ЕООД"_qs;
        const QString plate = u"CA1042AB"_qs;
        const QByteArray clientToken = QByteArray::number(financeClientToken(hasher, client));
        const QByteArray plateToken = QByteArray::number(financePlateToken(hasher, plate));
        // One client of 700, one plate of 50, a category of half the lines, an amount of a tenth, and
        // the documents linked to a work order.
        for (const auto& [what, filters, backendForm] : QList<std::tuple<const char*, QString, QByteArray>>{
                 {"a client", uR"({"clientName":[")"_qs + client + uR"("]})"_qs, R"({"clientTokens":[)" + clientToken + "]}"},
                 {"a plate", uR"({"vehicles":[")"_qs + plate + uR"("]})"_qs, R"({"vehicleTokens":[)" + plateToken + R"(],"withoutVehicle":false})"},
                 {"a category", uR"({"categoryTypes":["fuel"]})"_qs, R"({"categoryTypes":["fuel"]})"},
                 {"an amount", uR"({"total":["BGN 652.20"]})"_qs, R"({"total":["BGN 652.20"]})"},
                 {"a client and a status", uR"({"clientName":[")"_qs + client + uR"("],"status":["paid"]})"_qs,
                     R"({"clientTokens":[)" + clientToken + R"(],"status":["paid"]})"},
                 // The seed links no document: the walk reads every one.
                 {"linked to a work order", uR"({"workOrderLink":["linked"]})"_qs, R"({"workOrderLink":["linked"]})"}}) {
            FinanceSearchResult page;
            timed(u"column filter, first page on the backend, "_qs + QString::fromLatin1(what) + u": filterFinanceDocumentPages"_qs,
                rounds, [&] {
                    InvoiceRepository invoices(*bench.client, bench.encryption);
                    DebitNotesRepository debits(*bench.client, bench.encryption);
                    CreditNotesRepository credits(*bench.client, bench.encryption);
                    page = testing::runTask(filterFinanceDocumentPages(invoices, bench.encryption, &debits, &credits,
                                                Json::parse(filters.toStdString()), 50),
                        std::chrono::minutes(2));
                });
            if (wanted(u"column filter, first page on the backend, "_qs + QString::fromLatin1(what)))
                std::printf("%-70s %lld + %lld + %lld\n", "  found (invoices + debit + credit notes)", qlonglong(page.invoices.size()),
                    qlonglong(page.debitNotes.size()), qlonglong(page.creditNotes.size()));
            timed(u"column filter, first page on the backend, "_qs + QString::fromLatin1(what) + u": the same statements over libpq"_qs,
                rounds, [&] { bareFilteredPage(bare, bench.companyId, backendForm); });
        }
    }
    std::printf("\nload averages at the end: %s\n", testing::loadAverages().constData());
    return 0;
}
