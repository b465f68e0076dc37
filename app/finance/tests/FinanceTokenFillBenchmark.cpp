// The fill-in of the invoices' and notes' search tokens, as the invoicing page starts it
// (FinanceSearchTokenBackfill), over a company of 10,000 and one of 100,000 invoices of two lines
// with a tenth as many debit and credit notes of one line, every encrypted column a real envelope.
// Each round starts with no tokens kept and the decryption cache empty. Beside it, the floor of
// the fill-in's reads: every page of the documents without tokens and the documents themselves,
// read over bare libpq as the same user. Prints the figures; run by hand:
//   build/app/finance/tests/finance_token_fill_benchmark [10000 | 100000 ...]
// QUORVANE_BENCH_ROUNDS sets the rounds at each size (2 unless set).

#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenFill.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/auth/TokenFillRounds.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceSearchTokenBackfill.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceHistorySeed.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <memory>

using namespace quorvane;

namespace {

// Every page of the documents without tokens of each kind, with the rows the fill-in reads of
// them, over libpq; answers how many documents were read.
qsizetype bareReads(backend::PgConnection& db, const QString& companyId)
{
    qsizetype read = 0;
    for (const char* kind : {"invoice", "debit_note", "credit_note"}) {
        const QByteArray table = QByteArray(kind) + "s";
        const QByteArray lines = QByteArray(kind) + "_line_items";
        QString after;
        for (;;) {
            backend::PgParams p;
            const QByteArray company = p.add(companyId);
            const QByteArray k = p.add(QString::fromLatin1(kind));
            const QByteArray from = after.isEmpty() ? QByteArray("NULL") : p.add(after);
            const backend::PgResult sources = db.exec("SELECT id FROM public.get_finance_document_search_token_sources("
                    + company + "::uuid, " + k + ", " + from + "::uuid, NULL, 1000)", p);
            if (sources.rows() == 0)
                break;
            QStringList ids;
            for (int row = 0; row < sources.rows(); ++row)
                ids << sources.text(row, 0);
            backend::PgParams q;
            db.exec("SELECT d.*, (SELECT coalesce(json_agg(l), '[]') FROM public." + lines + " AS l WHERE l." + kind
                        + "_id = d.id) FROM public." + table + " AS d WHERE d.id = ANY (" + q.add(u'{' + ids.join(u',') + u'}')
                        + "::uuid[])",
                q);
            read += sources.rows();
            after = ids.last();
            if (sources.rows() < 1000)
                break;
        }
    }
    return read;
}

bool benchAt(int invoices, int rounds)
{
    const int notes = invoices / 10;
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Token Fill %1"_qs.arg(invoices), u"financefill%1"_qs.arg(invoices), u"Fill"_qs))
        return false;
    const double seeding = bench.seedRows({"invoices", "invoice_line_items", "debit_notes", "debit_note_line_items", "credit_notes",
                                              "credit_note_line_items"},
        [&](backend::PgConnection& db) { testing::seedFinanceHistory(bench.encryption, db, bench.companyId, invoices, notes); });
    std::printf("\n%d invoices of 2 lines, %d debit and %d credit notes of 1 line: seeded in %.0f ms\n", invoices, notes, notes,
        seeding);
    const auto forgetTokens = [&] {
        auto db = testing::accountBackend().superuser();
        backend::PgParams p;
        db->exec("DELETE FROM app.finance_document_search_tokens WHERE company_id = " + p.add(bench.companyId) + "::uuid", p);
        db->exec("VACUUM (ANALYZE) app.finance_document_search_tokens");
    };
    const testing::TokenFillRounds figures = testing::timeTokenFill(bench, rounds, forgetTokens,
        [&] { return bareReads(bench.bare(), bench.companyId); },
        [&](const std::function<void(SearchTokenFillRuns&)>& watch) {
            InvoiceRepository invoiceRepository(*bench.client, bench.encryption);
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            FinanceSearchTokenBackfill backfill(*bench.client, bench.encryption, invoiceRepository,
                std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &debits),
                std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &credits));
            watch(backfill.runs());
            return testing::runTask(backfill.run(), std::chrono::minutes(30));
        });
    testing::printTokenFill("FinanceSearchTokenBackfill", "documents", figures);
    return figures.filled == invoices + 2 * notes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return testing::runTokenFillSizes(argc, argv, benchAt);
}
