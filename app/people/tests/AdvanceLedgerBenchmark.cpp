// The advances screens' derivations over a large company: 10,000 advances of 500 drivers, 60,000
// instalments and 40,000 deductions (one allocation each, every tenth reversed), derived in full:
// every balance, the open month's due list with its carried-forward remainders, and the whole
// history with its running balances; beside them a bare loop summing the same allocation cents
// into plain arrays. Run by hand:
//   build/app/people/tests/people_advance_ledger_benchmark

#include "people/advances/AdvanceLedger.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quorvane;

namespace {

constexpr int kAdvances = 10000;
constexpr int kInstallmentsPerAdvance = 6;
constexpr int kDeductions = 40000;
constexpr int kDrivers = 500;

QString id(char prefix, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-000000000000").arg(QChar::fromLatin1(prefix)).arg(n, 7, 10, QLatin1Char('0'));
}

const AdvanceWorkspace& workspace()
{
    static const AdvanceWorkspace w = [] {
        AdvanceWorkspace ws;
        ws.today = QDate(2026, 3, 10);
        const Instant created = *Instant::parseIso(u"2025-01-01T08:00:00Z");
        for (int a = 0; a < kAdvances; ++a) {
            const QDate issued = QDate(2025, 1, 1).addDays(a % 400);
            std::optional<Instant> voided;
            if (a % 50 == 0)
                voided = created;
            ws.advances.append(DriverAdvance{id('a', a), id('w', a % kDrivers), issued, 60000, created, 1, std::nullopt, voided});
            for (int i = 0; i < kInstallmentsPerAdvance; ++i) {
                ws.installments.append(AdvanceInstallment{id('i', a * kInstallmentsPerAdvance + i), id('a', a),
                    QDate(issued.year(), issued.month(), 1).addMonths(i), 10000, false});
            }
        }
        for (int d = 0; d < kDeductions; ++d) {
            const int installment = (d * 7) % (kAdvances * kInstallmentsPerAdvance);
            const int advance = installment / kInstallmentsPerAdvance;
            std::optional<Instant> voided;
            if (d % 10 == 0)
                voided = created;
            const QDate on = QDate(2025, 2, 1).addDays(d % 400);
            ws.deductions.append(AdvanceDeduction{id('d', d), id('w', advance % kDrivers), QDate(on.year(), on.month(), 1), on, 2500,
                created, voided});
            ws.allocations.append(DeductionAllocation{id('d', d), id('i', installment), 2500});
        }
        return ws;
    }();
    return w;
}

void BM_AllBalances(benchmark::State& state)
{
    const AdvanceWorkspace& w = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(advanceBalancesCents(w));
}

void BM_DueInTheOpenMonth(benchmark::State& state)
{
    const AdvanceWorkspace& w = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(dueInstallments(w, QDate(2026, 3, 1)));
}

void BM_WholeHistory(benchmark::State& state)
{
    const AdvanceWorkspace& w = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildAdvanceHistory(w));
}

// The floor: the same allocation cents summed per instalment and per advance by array index,
// with no ids, lookups or records.
void BM_BareCentsLoop(benchmark::State& state)
{
    std::vector<int> installmentOf(kDeductions);
    std::vector<qint64> cents(kDeductions, 2500);
    std::vector<char> live(kDeductions);
    for (int d = 0; d < kDeductions; ++d) {
        installmentOf[d] = (d * 7) % (kAdvances * kInstallmentsPerAdvance);
        live[d] = d % 10 != 0;
    }
    for (auto _ : state) {
        std::vector<qint64> perAdvance(kAdvances, 0);
        for (int d = 0; d < kDeductions; ++d) {
            if (live[d])
                perAdvance[installmentOf[d] / kInstallmentsPerAdvance] += cents[d];
        }
        qint64 outstanding = 0;
        for (int a = 0; a < kAdvances; ++a)
            outstanding += 60000 - perAdvance[a];
        benchmark::DoNotOptimize(outstanding);
    }
}

} // namespace

BENCHMARK(BM_AllBalances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueInTheOpenMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCentsLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
