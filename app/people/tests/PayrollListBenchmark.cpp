// The payroll list's reads at a busy company's size: five years of monthly periods of 200 workers
// (12,000 periods, each with its calculation's evidence). Every period read page after page (what
// the list read before it read a page at a time), the first page and the tiles (all workers, one
// worker, one status), each through the repository, beside the same statement over bare libpq as
// the same user under row-level security. Prints the figures; run by hand:
//   build/app/people/tests/people_payroll_list_benchmark

#include "core/backend/BackendClient.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "people/payroll/PayrollRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <optional>

using namespace quorvane;

namespace {

// With rows numbered per worker and every tenth one in BGN, this count gives 20 BGN workers and
// 180 EUR ones.
constexpr int kWorkers = 200;
// Statuses hang off this count: month 60 is the draft, 59 is approved and 1 to 58 are paid, so the
// seed holds 200 drafts, 200 approved and 11,600 paid periods.
constexpr int kMonths = 60;
constexpr int kRounds = 7;

// Worker w's month m: paid, but approved in the last month and drafts in the newest; EUR, a tenth
// of the workers in BGN; the evidence names 20 work orders and the rates.
void seed(backend::PgConnection& db, const QString& companyId)
{
    // The placeholder text that add() returns is spliced into both statements, so one parameter
    // set with a single value serves the two of them.
    backend::PgParams p;
    const QByteArray company = p.add(companyId);
    db.exec("INSERT INTO public.workers (company_id, name) SELECT " + company + "::uuid, 'Driver ' || w FROM generate_series(1, "
                + QByteArray::number(kWorkers) + ") AS w",
        p);
    // The cross join of workers and months yields one period per pair, which is why the workers
    // must be inserted first. For m = 4 the period runs from 2022-04-01 to 2022-04-30, with
    // distance 8004, total 2844 and deductions 50, since 4 % 4 = 0.
    db.exec("INSERT INTO public.payroll_periods (worker_id, company_id, period_start, period_end, total_trips, total_distance, "
            "total_days, day_earnings, base_earnings, total_earnings, deductions, currency, status, calculation_snapshot, "
            "pdf_storage_path, pdf_file_name) "
            "SELECT w.id, w.company_id, d, (d + interval '1 month' - interval '1 day')::date, 20, 8000 + m, 21, 840, 2000, 2840 + m, "
            "case when m % 4 = 0 then 50 else 0 end, case when w.n % 10 = 0 then 'BGN' else 'EUR' end, "
            "case when m = " + QByteArray::number(kMonths) + " then 'draft' when m = " + QByteArray::number(kMonths - 1)
            + " then 'approved' else 'paid' end, "
            "jsonb_build_object('version', 2, 'has_complete_coverage', true, 'source_labels', jsonb_build_array('GPS odometer', 'DDD file'), "
            "'day_basis', 'calendar', 'rates', jsonb_build_object('day', 40, 'kilometer', 0.25, 'dropoff', 12.5), "
            "'trip_ids', (SELECT jsonb_agg(gen_random_uuid()) FROM generate_series(1, 20))), "
            "w.company_id || '/payrolls/' || w.id || '/' || m || '_payroll.pdf', 'payroll_' || m || '.pdf' "
            "FROM (SELECT id, company_id, row_number() OVER (ORDER BY id) AS n FROM public.workers WHERE company_id = " + company
            + "::uuid) AS w, generate_series(1, " + QByteArray::number(kMonths) + ") AS m, "
            "LATERAL (SELECT ('2022-01-01'::date + (m - 1) * interval '1 month')::date AS d) AS day",
        p);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    bench.join(u"Payroll List Benchmark"_qs, u"payrolllist"_qs, u"Payroll"_qs);
    const double seeding = bench.seedRows({"workers", "payroll_periods"}, [&](backend::PgConnection& db) { seed(db, bench.companyId); });
    std::printf("seeded %d workers x %d months = %d periods: %.0f ms\n", kWorkers, kMonths, kWorkers * kMonths, seeding);
    backend::PgConnection& bare = bench.bare();
    // The query names no company and leaves the narrowing to row-level security on this
    // connection; ordering by id makes the pick repeatable within a run.
    const QString worker = bare.exec("SELECT id::text FROM public.workers ORDER BY id LIMIT 1").text(0, 0);
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());

    // Each timed body writes its count here and timed() prints it after the rounds, so the figure
    // is the last round's. A body that left it alone would print the previous measurement's count.
    qsizetype found = 0;
    // The first round is printed apart from the median because a cold cache can make it slower
    // than the rest. front() needs at least one sample, so kRounds must stay above zero.
    const auto timed = [&](const char* title, const std::function<void()>& work) {
        const std::vector<double> times = testing::timesOf(kRounds, work);
        std::printf("%-72s first %8.1f  median %8.1f ms  (%lld rows)\n", title, times.front(), testing::median(times),
            qlonglong(found));
    };
    const auto bareRows = [&](const QByteArray& sql, const backend::PgParams& params) { found = bare.exec(sql, params).rows(); };
    const auto repository = [&] { return PayrollRepository(*bench.client); };
    // Each request needs the cursor of the page before, so the pages load strictly one after
    // another: 12,000 periods at 500 a page take at least 24 round trips. A page without a next
    // cursor ends the loop.
    const auto every = [&](PayrollPeriodFilter filter) {
        PayrollRepository payroll = repository();
        qsizetype rows = 0;
        std::optional<PayrollPageCursor> after;
        for (;;) {
            const PayrollPeriodPage page = testing::runTask(payroll.loadPayrollPeriodPage(filter, after, 500));
            rows += page.periods.size();
            if (!page.next)
                break;
            after = page.next;
        }
        return rows;
    };

    timed("every period, pages of 500 (the list before)", [&] { found = every({}); });
    timed("every period: the same rows in one statement over libpq", [&] {
        // All 200 workers share each period_start, so id is needed as the tie-break for a definite
        // order.
        bareRows("SELECT * FROM public.payroll_periods ORDER BY period_start DESC, id DESC", {});
    });
    // Each entry states one filter three ways: for the repository, as a WHERE clause and as the
    // two arguments of the totals function. They must agree, or the paired timings compare
    // different work. The clause starts with a space because it is appended straight after the
    // table name.
    const struct {
        const char* title;
        PayrollPeriodFilter filter;
        QByteArray where;
        QByteArray worker;
        QByteArray status;
    } lists[] = {
        {"all workers", {}, "", "NULL", "NULL"},
        {"one worker", {worker, std::nullopt}, " WHERE worker_id = $1::uuid", "$1::uuid", "NULL"},
        {"drafts", {std::nullopt, PayrollStatus::draft}, " WHERE status = 'draft'", "NULL", "'draft'"},
    };
    for (const auto& list : lists) {
        const QByteArray title(list.title);
        // Only the one-worker entry uses $1, and PostgreSQL rejects a parameter count that differs
        // from the statement's, so the other lists send none.
        const auto params = [&] {
            backend::PgParams p;
            if (list.filter.workerId)
                p.add(worker);
            return p;
        };
        // The joined title is a temporary, but it lives until the whole timed() call ends, so the
        // pointer stays valid for the printing.
        timed((title + ": first page (loadPayrollPeriodPage)").constData(),
            [&] { found = testing::runTask(repository().loadPayrollPeriodPage(list.filter)).periods.size(); });
        timed((title + ": the same statement over libpq").constData(), [&] {
            // This SQL is written out by hand, so its order and limit have to follow the
            // repository's statement whenever that changes.
            bareRows("SELECT * FROM public.payroll_periods" + list.where + " ORDER BY period_start DESC, id DESC LIMIT 51", params());
        });
        timed((title + ": tiles (loadPayrollPeriodTotals)").constData(), [&] {
            found = testing::runTask(repository().loadPayrollPeriodTotals(list.filter)).shown;
        });
        // The count here is of result rows, while the repository's line above prints the shown
        // total, so the two figures need not match.
        timed((title + ": the same statement over libpq").constData(), [&] {
            bareRows("SELECT public.payroll_period_totals(" + list.worker + ", " + list.status + ")", params());
        });
    }
    return 0;
}
