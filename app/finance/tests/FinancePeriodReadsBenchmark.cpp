// The finance reports' reads of a period at a company's size: 100,000 invoices, 10,000 credit and
// 10,000 debit notes with a line each and 100,000 expenses over three years. The invoices of a
// month and of a year as the reports read them now, beside the whole list they read before and
// beside the same statements over bare libpq as the same user under row-level security; the
// period's notes likewise, beside their answers read on the event loop and their rows read one
// by one. Each read cold (the decryption
// cache emptied, its own repositories). Then the aging report's read of every document (before)
// and of what it shows of each (now), each beside its statements over libpq, and the numbers the
// notes name.
// Prints the figures; run by hand (with "notes": the reads of a period's notes alone; with
// "aging": those reads alone, after the plans of a page halfway through every document as the
// server's stored statement runs them, and of the aging procedure's statement):
//   build/app/finance/tests/finance_period_reads_benchmark [notes|aging]

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/InvoiceAnswer.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kInvoices = 100000;
constexpr int kExpenses = 100000;
// Of each kind of note, issued like the invoices, each with a line.
constexpr int kNotes = 10000;
constexpr int kRounds = 3;

// Invoice i is issued i % 1095 days ago, every tenth an expense one; expense i likewise.
void seed(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId)
{
    const QByteArray clients = testing::envelopeArray(encryption, "client_name", testing::numbered(u"Клиент %1 ЕООД"_qs, 500));
    const QByteArray descriptions = testing::envelopeArray(encryption, "description", testing::numbered(u"Превоз София - Виена %1"_qs, 200));
    backend::PgParams p;
    const QByteArray company = p.add(companyId);
    const QByteArray names = p.add(clients);
    // Each client with its address, VAT number, e-mail, bank account and a note, as a company keeps them.
    const QByteArray addresses = p.add(testing::envelopeArray(encryption, "client_address", testing::numbered(u"ул. Търговска %1, София"_qs, 500)));
    const QByteArray vats = p.add(testing::envelopeArray(encryption, "client_vat_number", testing::numbered(u"BG20%1"_qs, 500)));
    const QByteArray emails = p.add(testing::envelopeArray(encryption, "client_email", testing::numbered(u"office%1@example.bg"_qs, 500)));
    const QByteArray ibans = p.add(testing::envelopeArray(encryption, "iban", testing::numbered(u"BG80BNBG966110203456%1"_qs, 500)));
    const QByteArray notes = p.add(testing::envelopeArray(encryption, "notes", testing::numbered(u"Плащане по сметка до 30 дни, поръчка %1"_qs, 500)));
    db.exec("INSERT INTO public.invoices (company_id, invoice_number, issue_date, due_date, client_name, client_address, "
            "client_vat_number, client_email, iban, notes, status, payment_type, currency, tax_rate, created_at, updated_at) "
            "SELECT " + company + "::uuid, (2024000000 + i)::text, current_date - i % 1095, current_date - i % 1095 + 30, ("
            + names + "::text[])[1 + i % 500], (" + addresses + "::text[])[1 + i % 500], (" + vats + "::text[])[1 + i % 500], ("
            + emails + "::text[])[1 + i % 500], (" + ibans + "::text[])[1 + i % 500], (" + notes + "::text[])[1 + i % 500], "
            "'sent', CASE WHEN i % 10 = 0 THEN 'credit' ELSE 'debit' END, 'EUR', 20.0, "
            "now() - i * interval '1 minute', now() FROM generate_series(1, " + QByteArray::number(kInvoices) + ") AS i",
        p);
    backend::PgParams l;
    l.add(companyId);
    const QByteArray lines = l.add(descriptions);
    db.exec("INSERT INTO public.invoice_line_items (invoice_id, company_id, position, item_type, description, quantity, "
            "quantity_type, unit_price) "
            "SELECT inv.id, inv.company_id, 0, 'transport', (" + lines + "::text[])[1 + inv.invoice_number::bigint % 200], 1, "
            "'count', 100 + inv.invoice_number::bigint % 900 FROM public.invoices AS inv WHERE inv.company_id = " + company
            + "::uuid",
        l);
    for (const char* kind : {"credit", "debit"}) {
        backend::PgParams n;
        const QByteArray noteCompany = n.add(companyId);
        const QByteArray noteNames = n.add(clients);
        backend::PgParams nl;
        nl.add(companyId);
        const QByteArray noteLines = nl.add(descriptions);
        const QByteArray table = QByteArray(kind) + "_notes";
        const QByteArray prefix = kind == QByteArray("credit") ? "CN" : "DN";
        db.exec("INSERT INTO public." + table + " (company_id, " + kind + "_note_number, issue_date, due_date, client_name, "
                "status, currency, created_at, updated_at) SELECT " + noteCompany + "::uuid, '" + prefix + "' || i, "
                "current_date - i % 1095, current_date - i % 1095 + 30, (" + noteNames + "::text[])[1 + i % 500], 'sent', "
                "'EUR', now() - i * interval '1 minute', now() FROM generate_series(1, " + QByteArray::number(kNotes) + ") AS i",
            n);
        db.exec("INSERT INTO public." + table.left(table.size() - 1) + "_line_items (" + kind + "_note_id, company_id, "
                "position, description, quantity, unit_price) SELECT n.id, n.company_id, 0, (" + noteLines + "::text[])[1 + "
                "substr(n." + kind + "_note_number, 3)::bigint % 200], 1, 50 FROM public." + table + " AS n WHERE "
                "n.company_id = " + noteCompany + "::uuid",
            nl);
    }
    backend::PgParams e;
    e.add(companyId);
    db.exec("INSERT INTO public.expenses (company_id, description, amount, currency, expense_date, created_at) "
            "SELECT " + company + "::uuid, 'Паркинг', 10 + i % 90, 'EUR', current_date - i % 1095, now() "
            "FROM generate_series(1, " + QByteArray::number(kExpenses) + ") AS i",
        e);
}

// The read of a period's notes before they were read from each page's answer: every row's
// document parsed and read on its own.
template <typename Note>
QCoro::Task<QList<Invoice>> notesRowByRow(BackendClient& client, const NotesRepository<Note>& repository, FinanceRowFilter period)
{
    using Traits = NoteTraits<Note>;
    const NotesRepository<Note>* reading = &repository;
    const FinanceRecordParser<Invoice> parse = [reading](Json row) -> QCoro::Task<Invoice> {
        return [](const NotesRepository<Note>* from, Json document) -> QCoro::Task<Invoice> {
            const Note note = co_await from->parseRow(std::move(document));
            Invoice key;
            key.id = note.id;
            co_return key;
        }(reading, std::move(row));
    };
    FinanceRowsPaging paging;
    paging.filter = period;
    auto rows = fetchFinanceRowsPaged(client, parse, u"*, "_qs + QLatin1String(Traits::lineTable) + u"(*)"_qs,
        QLatin1String(Traits::table), paging);
    co_return co_await std::move(rows);
}

// The longest wait of the event loop between two turns (of a timer of a millisecond) while `work` runs.
double longestWaitDuring(const std::function<void()>& work)
{
    QElapsedTimer sinceTurn;
    double longest = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    sinceTurn.start();
    turns.start();
    work();
    turns.stop();
    return longest;
}

// A note answer's keys, read on the event loop (as the period's notes were before their answers
// were read on their repositories' threads).
template <typename Note>
QCoro::Task<QList<Invoice>> keysReadOnTheEventLoop(std::shared_ptr<const InvoiceAnswer> answer, const FieldEncryption* fields)
{
    QList<Note> notes;
    if constexpr (std::is_same_v<Note, CreditNote>)
        notes = answer->creditNotes(*fields, NoteTraits<Note>::lineTable);
    else
        notes = answer->debitNotes(*fields, NoteTraits<Note>::lineTable);
    QList<Invoice> keys;
    for (const Note& note : notes) {
        Invoice key;
        key.id = note.id;
        keys.append(std::move(key));
    }
    co_return keys;
}

// fetchFiltered's pages with each answer read on the event loop.
template <typename Note>
QCoro::Task<QList<Invoice>> notesReadOnTheEventLoop(BackendClient& client, const FieldEncryption& fields, FinanceRowFilter period)
{
    using Traits = NoteTraits<Note>;
    const FieldEncryption* reading = &fields;
    FinanceRowsPaging paging;
    paging.pageSize = 1000;
    paging.filter = period;
    paging.readAnswer = [reading](std::shared_ptr<const InvoiceAnswer> answer) {
        return keysReadOnTheEventLoop<Note>(std::move(answer), reading);
    };
    const FinanceRecordParser<Invoice> unused = [](Json) -> QCoro::Task<Invoice> { throw StateError(u"row by row"_qs); };
    auto rows = fetchFinanceRowsPaged(client, unused, u"*, "_qs + QLatin1String(Traits::lineTable) + u"(*)"_qs,
        QLatin1String(Traits::table), paging);
    co_return co_await std::move(rows);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Period Benchmark"_qs, u"financeperiod"_qs, u"Period"_qs))
        return 1;
    const double seeding = bench.seedRows({"invoices", "invoice_line_items", "credit_notes", "credit_note_line_items",
                                              "debit_notes", "debit_note_line_items", "expenses"},
        [&](backend::PgConnection& db) { seed(bench.encryption, db, bench.companyId); });
    std::printf("seeded %d invoices, %d credit and %d debit notes with a line each and %d expenses: %.0f ms\n", kInvoices,
        kNotes, kNotes, kExpenses, seeding);
    backend::PgConnection& bare = bench.bare();
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());

    qsizetype found = 0;
    const auto timed = [&](const QByteArray& title, const std::function<void()>& work) {
        const auto figures = bench.coldTimes(kRounds, work);
        std::printf("%-72s median %8.1f ms  (%lld rows)\n", title.constData(), testing::median(figures), qlonglong(found));
    };

    // "aging" as the argument: that read alone (for a profiler).
    const bool agingAlone = argc > 1 && QByteArray(argv[1]) == "aging";
    // "notes": the reads of a period's notes alone (for a profiler).
    const bool notesAlone = argc > 1 && QByteArray(argv[1]) == "notes";
    const QDate today = QDate::currentDate();
    const auto timeAging = [&] {
        timed("the aging report's documents, every one up to today (before, with a truck too): loadIssuedWithin", [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            FinanceAnalyticsRepository analytics(invoices, debits, credits, bench.encryption);
            found = testing::runTask(analytics.loadIssuedWithin(QDate(1, 1, 1), today)).invoices.size();
        });
        timed("the aging report's documents: the same statements over libpq", [&] {
            found = 0;
            for (const char* table : {"invoices", "debit_notes", "credit_notes"}) {
                backend::PgParams p;
                const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
                found += bare.exec(QByteArray("SELECT * FROM public.") + table + " WHERE issue_date < " + to
                        + "::date ORDER BY id", p).rows();
            }
            backend::PgParams p;
            const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
            bare.exec("SELECT l.* FROM public.invoice_line_items l JOIN public.invoices i ON i.id = l.invoice_id "
                      "WHERE i.issue_date < " + to + "::date", p);
        });
        // What the report reads now: what it shows of each document up to the day, and with a truck
        // also what the truck's share of each is made of.
        for (const bool truck : {false, true}) {
            timed(truck ? "with a truck: loadAgingAsOf(today, truck shares)"
                        : "the aging report's documents as of today, as it shows them: loadAgingAsOf", [&] {
                InvoiceRepository invoices(*bench.client, bench.encryption);
                DebitNotesRepository debits(*bench.client, bench.encryption);
                CreditNotesRepository credits(*bench.client, bench.encryption);
                FinanceAnalyticsRepository analytics(invoices, debits, credits, bench.encryption);
                found = testing::runTask(analytics.loadAgingAsOf(today, truck)).invoices.size();
            });
            timed(truck ? "with a truck: the same rows over libpq, each procedure over every id at once"
                        : "the same rows over libpq: each procedure over every id at once", [&] {
                found = 0;
                for (const char* procedure : {"get_aging_invoices", "get_aging_debit_notes", "get_aging_credit_notes"}) {
                    backend::PgParams p;
                    const QByteArray day = p.add(today.toString(Qt::ISODate));
                    found += bare.exec(QByteArray("SELECT * FROM public.") + procedure + "(" + day
                            + "::date, '00000000-0000-0000-0000-000000000000', 'ffffffff-ffff-ffff-ffff-ffffffffffff', "
                              "2147483647, " + (truck ? "true" : "false") + ")", p).rows();
                }
            });
        }
    };
    // The longest the event loop (the window's thread in the application) waits between two turns
    // while the aging is read, beside the building of its documents alone on that thread, which is
    // what the read used to do there at its end (its sorting not included).
    const auto timeAgingStalls = [&] {
        std::vector<double> stalls;
        std::vector<double> building;
        for (int round = 0; round < kRounds; ++round) {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            FinanceAnalyticsRepository analytics(invoices, debits, credits, bench.encryption);
            FinanceIssuedDocuments issued;
            stalls.push_back(longestWaitDuring([&] { issued = testing::runTask(analytics.loadAgingAsOf(today)); }));
            QElapsedTimer build;
            build.start();
            const QList<FinanceAnalyticsDocument> built = buildAnalyticsDocuments(std::nullopt, issued.invoices, {}, {});
            building.push_back(double(build.nsecsElapsed()) / 1e6);
            found = built.size();
        }
        std::printf("%-72s median %8.1f ms\n", "the aging's read: the longest wait of the event loop between two turns",
            testing::median(stalls));
        std::printf("%-72s median %8.1f ms  (%lld rows)\n", "its documents built on the event loop's thread (before)",
            testing::median(building), qlonglong(found));
        std::fflush(stdout);
    };
    if (agingAlone) {
        const QString middle = bare.exec("SELECT id::text FROM public.invoices ORDER BY id OFFSET 50000 LIMIT 1").text(0, 0);
        bare.exec("SET plan_cache_mode = force_generic_plan");
        bare.exec("PREPARE halfway(date, date, uuid, bigint) AS SELECT * FROM public.invoices WHERE issue_date >= $1 "
                  "AND issue_date < $2 AND id > $3 ORDER BY id LIMIT $4");
        const auto plan = bare.exec("EXPLAIN ANALYZE EXECUTE halfway('0001-01-01', '" + today.addDays(1).toString(Qt::ISODate).toLatin1()
            + "', '" + middle.toLatin1() + "', 1000)");
        std::printf("the generic plan of a page halfway through every document, in id order (before):\n");
        for (int row = 0; row < plan.rows(); ++row)
            std::printf("  %s\n", plan.text(row, 0).toUtf8().constData());
        const QString middleDay = bare.exec("SELECT issue_date::text FROM public.invoices WHERE id = '" + middle.toLatin1()
            + "'").text(0, 0);
        bare.exec("PREPARE halfwayByDay(date, date, date, uuid, bigint) AS SELECT * FROM public.invoices WHERE "
                  "issue_date >= $1 AND issue_date < $2 AND (issue_date > $3 OR id > $4) ORDER BY issue_date, id LIMIT $5");
        const auto byDay = bare.exec("EXPLAIN ANALYZE EXECUTE halfwayByDay('" + middleDay.toLatin1() + "', '"
            + today.addDays(1).toString(Qt::ISODate).toLatin1() + "', '" + middleDay.toLatin1() + "', '" + middle.toLatin1()
            + "', 1000)");
        std::printf("the same page in issue-day order (now):\n");
        for (int row = 0; row < byDay.rows(); ++row)
            std::printf("  %s\n", byDay.text(row, 0).toUtf8().constData());
        bare.exec("RESET plan_cache_mode");
        {
            // The aging procedure's statement (a SQL function with settings of its own is not
            // inlined, so its plan is that of its text), over every id up to an eighth of them.
            const auto body = bare.exec("SELECT substring(prosrc from '(SELECT.*)') FROM pg_proc WHERE proname = 'get_aging_invoices'").text(0, 0);
            QString statement = body;
            statement.replace(u"p_day"_qs, u"current_date"_qs).replace(u"p_from"_qs, u"'00000000-0000-0000-0000-000000000000'::uuid"_qs)
                .replace(u"p_through"_qs, u"'ffffffff-ffff-ffff-ffff-ffffffffffff'::uuid"_qs).replace(u"p_limit"_qs, u"12500"_qs)
                .replace(u"p_truck"_qs, u"false"_qs);
            const auto aging = bare.exec("EXPLAIN ANALYZE " + statement.toUtf8());
            std::printf("the aging procedure's statement over a range:\n");
            for (int row = 0; row < aging.rows(); ++row)
                std::printf("  %s\n", aging.text(row, 0).toUtf8().constData());
        }
        std::fflush(stdout);
        timeAging();
        timeAgingStalls();
        return 0;
    }
    // The longest wait of the event loop between two turns while `read` runs, each round cold.
    const auto printWait = [&](const QByteArray& title, const std::function<void()>& read) {
        std::vector<double> waits;
        bench.coldTimes(kRounds, [&] { waits.push_back(longestWaitDuring(read)); });
        std::printf("%-72s median %8.1f ms\n", title.constData(), testing::median(waits));
    };
    // The notes of the span up to today, read in several ways.
    const auto timeNotes = [&](const char* what, int days) {
        const QDate first = today.addDays(-days + 1);
        FinanceRowFilter period;
        period.issuedFrom = first;
        period.issuedTo = today;
        timed(QByteArray("the notes of ") + what + ": fetchFiltered of both kinds", [&] {
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            found = testing::runTask(debits.fetchFiltered(period)).size();
            found += testing::runTask(credits.fetchFiltered(period)).size();
        });
        const auto onTheEventLoop = [&] {
            // The repositories are made and go as those of fetchFiltered do.
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            found = testing::runTask(notesReadOnTheEventLoop<DebitNote>(*bench.client, bench.encryption, period)).size();
            found += testing::runTask(notesReadOnTheEventLoop<CreditNote>(*bench.client, bench.encryption, period)).size();
        };
        timed(QByteArray("the notes of ") + what + ": the same pages, each answer read on the event loop (before)", onTheEventLoop);
        printWait(QByteArray("  the longest wait of the event loop between two turns: fetchFiltered"), [&] {
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            found = testing::runTask(debits.fetchFiltered(period)).size();
            found += testing::runTask(credits.fetchFiltered(period)).size();
        });
        printWait(QByteArray("  and with each answer read on the event loop (before)"), onTheEventLoop);
        timed(QByteArray("the notes of ") + what + ": the same pages read row by row (before)", [&] {
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            found = testing::runTask(notesRowByRow(*bench.client, debits, period)).size();
            found += testing::runTask(notesRowByRow(*bench.client, credits, period)).size();
        });
        // Of that, the backend's part and the reading's: each kind's notes of the span in one
        // answer, its text alone, then those answers read on one thread.
        std::vector<QByteArray> answers;
        timed(QByteArray("the notes of ") + what + ": each kind in one answer, its text alone", [&] {
            answers.clear();
            for (const char* kind : {"credit", "debit"}) {
                RestQuery query = bench.client->from(QLatin1String(kind) + u"_notes"_qs);
                query.select(u"*, "_qs + QLatin1String(kind) + u"_note_line_items(*)"_qs);
                query.gte(u"issue_date"_qs, first).lte(u"issue_date"_qs, today).order(u"id"_qs).limit(10000);
                answers.push_back(testing::runTask(query.executeBody()));
            }
        });
        timed(QByteArray("the notes of ") + what + ": those two answers read on one thread", [&] {
            found = InvoiceAnswer(answers[0]).creditNotes(bench.encryption, NoteTraits<CreditNote>::lineTable).size();
            found += InvoiceAnswer(answers[1]).debitNotes(bench.encryption, NoteTraits<DebitNote>::lineTable).size();
        });
        timed(QByteArray("the notes of ") + what + ": the same statements over libpq", [&] {
            found = 0;
            for (const char* kind : {"credit", "debit"}) {
                backend::PgParams p;
                const QByteArray from = p.add(first.toString(Qt::ISODate));
                const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
                const QByteArray table = QByteArray("public.") + kind + "_notes";
                found += bare.exec("SELECT * FROM " + table + " WHERE issue_date >= " + from + "::date AND issue_date < "
                        + to + "::date ORDER BY id", p).rows();
                bare.exec("SELECT l.* FROM public." + QByteArray(kind) + "_note_line_items l JOIN " + table + " n ON n.id = l."
                        + kind + "_note_id WHERE n.issue_date >= " + from + "::date AND n.issue_date < " + to + "::date", p);
            }
        });
    };
    const std::pair<const char*, int> spans[] = {{"a month", 30}, {"a year", 365}};
    if (notesAlone) {
        for (const auto& [what, days] : spans)
            timeNotes(what, days);
        return 0;
    }
    timed("every invoice (the reports' read before): getInvoices", [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        found = testing::runTask(invoices.getInvoices()).size();
    });
    for (const auto& [what, days] : spans) {
        const QDate first = today.addDays(-days + 1);
        const QByteArray title = QByteArray("the invoices and notes of ") + what;
        timed(title + ": loadIssuedWithin", [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            DebitNotesRepository debits(*bench.client, bench.encryption);
            CreditNotesRepository credits(*bench.client, bench.encryption);
            FinanceAnalyticsRepository analytics(invoices, debits, credits, bench.encryption);
            found = testing::runTask(analytics.loadIssuedWithin(first, today)).invoices.size();
        });
        timed(title + ": its invoices with every column (the read before): fetchInvoicesFiltered", [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            FinanceRowFilter filter;
            filter.issuedFrom = first;
            filter.issuedTo = today;
            found = testing::runTask(fetchInvoicesFiltered(invoices, bench.encryption, filter)).size();
        });
        timed(title + ": the same statements over libpq", [&] {
            found = 0;
            for (const char* table : {"invoices", "debit_notes", "credit_notes"}) {
                backend::PgParams p;
                const QByteArray from = p.add(first.toString(Qt::ISODate));
                const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
                found += bare.exec(QByteArray("SELECT * FROM public.") + table + " WHERE issue_date >= " + from
                        + "::date AND issue_date < " + to + "::date ORDER BY id", p).rows();
            }
            backend::PgParams p;
            const QByteArray from = p.add(first.toString(Qt::ISODate));
            const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
            bare.exec("SELECT l.* FROM public.invoice_line_items l JOIN public.invoices i ON i.id = l.invoice_id "
                      "WHERE i.issue_date >= " + from + "::date AND i.issue_date < " + to + "::date", p);
        });
        timeNotes(what, days);
    }
    // The aging report reads every document issued up to its day.
    timeAging();
    // A period with a note on an earlier invoice read the company's every number.
    timed("the company's numbers for the notes' directions (before): readFinanceDocumentIndex", [&] {
        found = testing::runTask(readFinanceDocumentIndex(*bench.client)).paymentTypesByNumber.size();
    });
    // What the reports read for them now: the invoices of the numbers the period's notes name.
    for (const int named : {200, 2000}) {
        QList<QString> numbers;
        QStringList literal;
        for (int i = 0; i < named; ++i) {
            numbers.append(QString::number(2024000000 + 1 + i * (kInvoices / named)));
            literal.append(numbers.last());
        }
        const QByteArray title = "the invoices of " + QByteArray::number(named) + " notes' numbers";
        timed(title + ": readInvoiceDirectionsOfNumbers", [&] {
            InvoiceRepository invoices(*bench.client, bench.encryption);
            found = testing::runTask(readInvoiceDirectionsOfNumbers(invoices, numbers)).size();
        });
        timed(title + ": the same procedure over libpq", [&] {
            found = 0;
            for (qsizetype from = 0; from < literal.size(); from += 500) {
                backend::PgParams p;
                const QByteArray company = p.add(bench.companyId);
                const QByteArray list = p.add(u"{"_qs + literal.mid(from, 500).join(u',') + u"}"_qs);
                found += bare.exec("SELECT * FROM public.get_invoice_directions_of_numbers(" + company + "::uuid, " + list
                        + "::text[])", p).rows();
            }
        });
    }
    {
        backend::PgParams p;
        const QByteArray from = p.add(today.addDays(-364).toString(Qt::ISODate));
        const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
        const auto plan = bare.exec("EXPLAIN SELECT * FROM public.invoices WHERE issue_date >= " + from
                + "::date AND issue_date < " + to + "::date ORDER BY id LIMIT 1000", p);
        std::printf("\nthe plan of a year's page:\n");
        for (int row = 0; row < plan.rows(); ++row)
            std::printf("  %s\n", plan.text(row, 0).toUtf8().constData());
    }
    {
        // A page halfway through the aging report's read of every document up to today.
        const QString middle = bare.exec("SELECT id::text FROM public.invoices ORDER BY id OFFSET 50000 LIMIT 1").text(0, 0);
        backend::PgParams p;
        const QByteArray from = p.add(QDate(1, 1, 1).toString(Qt::ISODate));
        const QByteArray to = p.add(today.addDays(1).toString(Qt::ISODate));
        const QByteArray after = p.add(middle);
        const auto plan = bare.exec("EXPLAIN ANALYZE SELECT * FROM public.invoices WHERE issue_date >= " + from
                + "::date AND issue_date < " + to + "::date AND id > " + after + "::uuid ORDER BY id LIMIT 1000", p);
        std::printf("\nthe plan of a page halfway through every document:\n");
        for (int row = 0; row < plan.rows(); ++row)
            std::printf("  %s\n", plan.text(row, 0).toUtf8().constData());
    }
    std::printf("\nload averages at the end: %s\n", testing::loadAverages().constData());
    return 0;
}
