// The reads of the operating expenses, an invoice's payments and the imported incoming invoices at
// a company's size: 100,000 expenses over three years on 10,000 work orders, 100,000 payments on
// 20,000 invoices and 20,000 imported incoming invoices. Each read cold (the decryption cache
// emptied, its own repository) beside the same statements over bare libpq as the same user under row-level
// security. Prints the figures; run by hand:
//   build/app/finance/tests/finance_records_benchmark

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <memory>
#include <vector>

using namespace quorvane;

namespace {

// Fills one bench company with expenses, work orders, invoices and payments, then times the
// application's reads of them against hand-written SQL on a bare connection. seed runs first,
// through the connection the bench gives it, and the later lookups count on numbers it has
// written. Each measurement then goes through the timed lambda in main, which has the bench run
// the work for kRounds cold rounds and prints the median. The work reports its size through the
// shared variable found, so a body that left it unset would print the count of the measurement
// before.
constexpr int kExpenses = 100000;
constexpr int kWorkOrders = 10000;
// Keep it a multiple of kPaidInvoices: seed takes the integer quotient as payments per invoice,
// 100000 / 20000 = 5, and a remainder would be dropped while the summary line still printed the
// full figure.
constexpr int kPayments = 100000;
// main looks up invoice 2025012345 and reads the first row of the result directly, so this has to
// stay at 12345 or above.
constexpr int kPaidInvoices = 20000;
// From 12345 up, the number IN-12345 used by the import checks exists.
constexpr int kImported = 20000;
constexpr int kRounds = 5;

// Expense i is dated i / 100,000 of three years ago; invoice i of the paid ones is number
// 2025000000 + i with five payments; imported invoice i is number IN-i of one of 500 suppliers.
void seed(const FieldEncryption& encryption, backend::PgConnection& db, const QString& companyId)
{
    // The lengths 200, 500, 500 and 100 recur as the moduli in the SQL below. PostgreSQL arrays
    // count from 1, so 1 + i % 200 runs from 1 to 200; a larger modulus would read past the end
    // and store NULL.
    const QByteArray vendorValues = testing::envelopeArray(encryption, "vendor_name", testing::numbered(u"Паркинг %1 ООД"_qs, 200));
    const QByteArray supplierValues = testing::envelopeArray(encryption, "client_name", testing::numbered(u"Доставчик %1 ЕООД"_qs, 500));
    const QByteArray vatValues = testing::envelopeArray(encryption, "client_vat_number", testing::numbered(u"BG2000%1"_qs, 500));
    const QByteArray referenceValues = testing::envelopeArray(encryption, "reference", testing::numbered(u"ПН-%1"_qs, 100));
    {
        backend::PgParams p;
        const QByteArray company = p.add(companyId);
        const QByteArray vendors = p.add(vendorValues);
        // The double cast keeps i / 100000 from being an integer division, which would give 0 for
        // all rows but the last. Expense 50000 falls 0.5 * 1095 = 547.5 days back and the last one
        // today; amounts run from 10 to 99.
        db.exec("INSERT INTO public.expenses (company_id, description, amount, currency, expense_date, vendor_name, created_at) "
                "SELECT " + company + "::uuid, 'Паркинг', 10 + i % 90, 'EUR', (now() - (1 - i::double precision / "
                + QByteArray::number(kExpenses) + ") * interval '1095 days')::date, (" + vendors
                + "::text[])[1 + i % 200], now() FROM generate_series(1, " + QByteArray::number(kExpenses) + ") AS i",
            p);
        // Every expense on one of 10,000 work orders.
        backend::PgParams t;
        // A second parameter set, as these two statements name the company alone.
        const QByteArray owner = t.add(companyId);
        db.exec("INSERT INTO public.trips (company_id, trip_number) SELECT " + owner + "::uuid, 'WO-' || g "
                "FROM generate_series(1, " + QByteArray::number(kWorkOrders) + ") AS g", t);
        // hashtext may be negative, and a negative remainder would match no n, so the mask clears
        // the sign bit first. n runs from 0 to 9999 to meet the remainder's range. Hashing the id
        // spreads the expenses over the work orders without regard to their dates, ten to an order
        // on average.
        db.exec("UPDATE public.expenses AS e SET trip_id = w.id FROM (SELECT id, row_number() OVER (ORDER BY id) - 1 AS n "
                "FROM public.trips WHERE company_id = " + owner + "::uuid) AS w "
                "WHERE e.company_id = " + owner + "::uuid AND w.n = (hashtext(e.id::text) & 2147483647) % "
                + QByteArray::number(kWorkOrders), t);
    }
    {
        backend::PgParams p;
        const QByteArray company = p.add(companyId);
        const QByteArray suppliers = p.add(supplierValues);
        // Issue dates repeat over the last 1000 days, i % 1000 being 0 to 999, with the due date
        // 30 days later. These are the debit invoices, and the payments below are attached to them
        // by that type.
        db.exec("INSERT INTO public.invoices (company_id, invoice_number, issue_date, due_date, client_name, status, "
                "payment_type, currency, tax_rate, created_at, updated_at) "
                "SELECT " + company + "::uuid, (2025000000 + i)::text, current_date - i % 1000, current_date - i % 1000 + 30, "
                "(" + suppliers + "::text[])[1 + i % 500], 'sent', 'debit', 'EUR', 20.0, now(), now() "
                "FROM generate_series(1, " + QByteArray::number(kPaidInvoices) + ") AS i",
            p);
        // Added after the first insert has run, because PostgreSQL rejects a statement sent with
        // more parameters than it names.
        const QByteArray vats = p.add(vatValues);
        // Name and VAT number take the same index, so one supplier keeps one pair: number IN-12345
        // gets element 1 + 12345 % 500 = 346 of both arrays.
        db.exec("INSERT INTO public.invoices (company_id, invoice_number, issue_date, due_date, client_name, client_vat_number, "
                "status, payment_type, currency, tax_rate, created_at, updated_at) "
                "SELECT " + company + "::uuid, 'IN-' || i, current_date - i % 1000, current_date - i % 1000 + 30, "
                "(" + suppliers + "::text[])[1 + i % 500], (" + vats + "::text[])[1 + i % 500], 'received', 'credit', 'EUR', "
                "20.0, now(), now() FROM generate_series(1, " + QByteArray::number(kImported) + ") AS i",
            p);
    }
    {
        backend::PgParams p;
        const QByteArray company = p.add(companyId);
        const QByteArray references = p.add(referenceValues);
        // The cross join gives each debit invoice its payments k = 1 to 5, paid 1 to 5 days after
        // issue. The debit filter also keeps the IN- numbers away from the bigint cast, which
        // would fail on them. For invoice 2025000001 the remainder by 7 is 3, so its first payment
        // takes reference 1 + (1 + 3) % 100 = 5.
        db.exec("INSERT INTO public.invoice_payments (company_id, invoice_id, request_id, paid_on, amount, currency, method, "
                "reference) "
                "SELECT inv.company_id, inv.id, 'r' || k, inv.issue_date + k, 20, 'EUR', 'bank_transfer', (" + references
                + "::text[])[1 + (k + inv.invoice_number::bigint % 7)::int % 100] "
                "FROM public.invoices AS inv, generate_series(1, " + QByteArray::number(kPayments / kPaidInvoices) + ") AS k "
                "WHERE inv.company_id = " + company + "::uuid AND inv.payment_type = 'debit'",
            p);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's event handling needs the application object before it can run; exec() is not called
    // here, as runTask drives each read to its result.
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    if (!bench.start(u"Finance Records Benchmark"_qs, u"financerecords"_qs, u"Records"_qs))
        return 1;
    // The seed encrypts with the same object that the repositories are later given, so the reads
    // can decrypt what it wrote.
    const double seeding = bench.seedRows({"expenses", "trips", "invoices", "invoice_payments"},
        [&](backend::PgConnection& db) { seed(bench.encryption, db, bench.companyId); });
    std::printf("seeded %d expenses, %d payments on %d invoices, %d imported invoices: %.0f ms\n", kExpenses, kPayments, kPaidInvoices, kImported, seeding);
    backend::PgConnection& bare = bench.bare();
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());

    // Set by the work and read by timed after the rounds, so the printed count is the last
    // round's.
    qsizetype found = 0;
    const auto timed = [&](const char* title, const std::function<void()>& work) {
        const auto figures = bench.coldTimes(kRounds, work);
        std::printf("%-72s median %8.1f ms  (%lld rows)\n", title, testing::median(figures), qlonglong(found));
    };
    // The parameters come by reference: callers add to them while building the SQL argument, and
    // those additions are complete by the time exec reads them.
    const auto bareRows = [&](const QByteArray& sql, const backend::PgParams& params) { found = bare.exec(sql, params).rows(); };

    // The finance figures' expenses of a period: this month and the last twelve.
    const Instant now = Instant::nowUtc();
    // The month is a plain 30 days back from now, 30 * 86400 = 2592000 seconds, not a calendar
    // month.
    for (const auto& [what, days] : {std::pair{"this month", 30}, std::pair{"a year", 365}}) {
        const Instant start = now.addSecs(-std::int64_t(days) * 86400);
        const DateTimeRange period{start, now};
        const QByteArray title = QByteArray("expenses of ") + what;
        timed((title + ": fetchExpenseRecords").constData(),
            [&] { found = testing::runTask(fetchExpenseRecords(*bench.client, bench.encryption, period)).size(); });
        // Both lists go through the same paging loop, so the difference between their times is the
        // cost of the extra columns. Each must bring id and expense_date, from which the loop
        // builds its cursor.
        const std::pair<const char*, QString> selects[] = {{"every column (the read before)", u"*"_qs},
            {"the ledger's columns", u"id, expense_date, description, amount, currency, vendor_name, trip_id, truck_id"_qs}};
        for (const auto& [columns, select] : selects) {
            timed((title + ": the same pages over the bare REST client, " + columns).constData(), [&] {
                // Reset in the body, since the body runs once per round and adds page by page.
                found = 0;
                // The day and id of the last row read; empty for the first page.
                std::optional<std::pair<QString, QString>> after;
                for (;;) {
                    RestQuery query = bench.client->from(u"expenses"_qs);
                    query.select(select).gte(u"expense_date"_qs, start.toDateTime().date().toString(Qt::ISODate));
                    // From the second page on, the upper bound moves down to the cursor's day, and
                    // the condition below leaves out the rows of that day already read. After a
                    // page ending at 2025-03-10 with id m, the next one takes that day's ids below
                    // m and then earlier days.
                    query.lte(u"expense_date"_qs, after ? after->first : now.toDateTime().date().toString(Qt::ISODate));
                    if (after)
                        query.anyOf({RestCondition::lt(u"expense_date"_qs, after->first), RestCondition::lt(u"id"_qs, after->second)});
                    // The id breaks ties within a day: about 91 expenses share a date (100000 /
                    // 1095), and without a total order a page boundary inside a day could skip or
                    // repeat rows.
                    query.order(u"expense_date"_qs, RestOrder::desc()).order(u"id"_qs, RestOrder::desc()).limit(2000);
                    const Json rows = testing::runTask(query.execute());
                    found += qsizetype(rows.size());
                    // A short page is the last. A total that is an exact multiple of 2000 costs
                    // one more, empty page, which also stops here before rows.back() is touched.
                    if (rows.size() < 2000)
                        break;
                    after = std::pair{QString::fromStdString(rows.back().at("expense_date").get<std::string>()),
                        QString::fromStdString(rows.back().at("id").get<std::string>())};
                }
            });
        }
        // One statement without pages or the id as second sort key. No company condition is
        // needed, as row-level security limits the rows.
        timed((title + ": the same statement over libpq").constData(), [&] {
            backend::PgParams p;
            bareRows("SELECT * FROM public.expenses WHERE expense_date >= " + p.add(start.toDateTime().date().toString(Qt::ISODate))
                         + "::date AND expense_date <= " + p.add(now.toDateTime().date().toString(Qt::ISODate))
                         + "::date ORDER BY expense_date DESC",
                p);
        });
    }

    // What the work-order profitability report reads of them now: a year's sums per work order.
    {
        // BETWEEN counts both ends, so the one-statement sum below covers 366 days.
        const QDate last = now.toDateTime().date();
        const QDate first = last.addDays(-365);
        timed("a year's expenses summed per work order: fetchWorkOrderExpenseTotals", [&] {
            found = testing::runTask(fetchWorkOrderExpenseTotals(*bench.client, bench.companyId, first, last)).size();
        });
        // The cursor is the work order of the last row, sent as NULL for the first page.
        timed("the same procedure over libpq, its pages", [&] {
            found = 0;
            std::optional<QString> after;
            for (;;) {
                backend::PgParams p;
                const QByteArray sql = "SELECT trip_id::text FROM public.get_work_order_expense_totals(" + p.add(bench.companyId)
                    + "::uuid, " + p.add(first.toString(Qt::ISODate)) + "::date, " + p.add(last.toString(Qt::ISODate))
                    + "::date, " + (after ? p.add(*after) + "::uuid" : QByteArray("NULL")) + ", 2000)";
                const auto page = bare.exec(sql, p);
                found += page.rows();
                // Also stops when a full page ends on the same work order as the page before,
                // which would otherwise be asked for again without end. On a short page the left
                // side decides, so an empty page never reaches text(-1, 0).
                if (page.rows() < 2000 || (after && *after == page.text(page.rows() - 1, 0)))
                    break;
                after = page.text(page.rows() - 1, 0);
            }
        });
        // The seed writes EUR alone, so grouping by currency adds no rows: there is one per work
        // order with expenses in the period.
        timed("the same sums over libpq, one statement", [&] {
            backend::PgParams p;
            bareRows("SELECT trip_id, currency, sum(amount) FROM public.expenses WHERE expense_date BETWEEN "
                         + p.add(first.toString(Qt::ISODate)) + "::date AND " + p.add(last.toString(Qt::ISODate))
                         + "::date GROUP BY 1, 2", p);
        });
    }

    // One invoice's payments panel.
    QString paidId;
    {
        backend::PgParams p;
        // Looked up before the timing starts, so that the figures hold the panel's reads alone. It
        // counts on row-level security in place of a company condition.
        const auto result = bare.exec("SELECT id::text FROM public.invoices WHERE invoice_number = " + p.add(u"2025012345"_qs), p);
        paidId = result.text(0, 0);
    }
    // The repository is built inside the body, so nothing it might keep carries over to the next
    // round.
    timed("an invoice's payments (of 100,000): fetchSummary", [&] {
        InvoicePaymentRepository payments(*bench.client, bench.encryption);
        found = testing::runTask(payments.fetchSummary(paidId)).payments.size();
    });
    // Runs the summary procedure and then the payment list; found counts the list, five rows for
    // this invoice.
    timed("an invoice's payments: the same statements over libpq", [&] {
        backend::PgParams p;
        const QByteArray id = p.add(paidId);
        bare.exec("SELECT public.invoice_payment_summary(" + id + "::uuid)", p);
        bareRows("SELECT * FROM public.invoice_payments WHERE invoice_id = " + id
                     + "::uuid ORDER BY paid_on DESC NULLS LAST, created_at DESC NULLS LAST",
            p);
    });

    // The import's checks of a read document against the imported invoices.
    Invoice incoming;
    // Credit is the payment type the seed gives imported invoices; the outgoing one below is
    // debit, like the paid ones.
    incoming.invoiceNumber = u"IN-12345"_qs;
    incoming.paymentType = PaymentType::credit;
    incoming.clientVatNumber = u"BG2000345"_qs;
    incoming.clientName = u"Доставчик 345 ЕООД"_qs;
    Invoice outgoing;
    outgoing.invoiceNumber = u"2025012345"_qs;
    outgoing.paymentType = PaymentType::debit;
    // found holds 1 for a match and 0 for none here, so the printed row count reads as hit or
    // miss.
    timed("import: an incoming duplicate (findExistingInvoiceForImport)", [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        found = testing::runTask(invoices.findExistingInvoiceForImport(incoming)) ? 1 : 0;
    });
    timed("import: an outgoing one of the same number (findExistingInvoiceForImport)", [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        found = testing::runTask(invoices.findExistingInvoiceForImport(outgoing)) ? 1 : 0;
    });
    timed("import review: the number taken by the supplier (hasIncomingDuplicate)", [&] {
        InvoiceRepository invoices(*bench.client, bench.encryption);
        found = testing::runTask(invoices.hasIncomingDuplicate(incoming.invoiceNumber, std::nullopt, incoming.clientName,
                    incoming.clientVatNumber, std::nullopt))
                    ? 1
                    : 0;
    });
    // json_agg over no rows gives NULL, so coalesce turns it into an empty array; the seed writes
    // no line items, so that is the case timed here.
    timed("import: the number's invoices with their lines over libpq", [&] {
        backend::PgParams p;
        bareRows("SELECT i.*, (SELECT coalesce(json_agg(l), '[]') FROM public.invoice_line_items AS l WHERE l.invoice_id = i.id) "
                 "FROM public.invoices AS i WHERE i.company_id = " + p.add(bench.companyId) + "::uuid AND i.invoice_number = "
                     + p.add(incoming.invoiceNumber) + " AND i.payment_type = 'credit'",
            p);
    });
    return 0;
}
