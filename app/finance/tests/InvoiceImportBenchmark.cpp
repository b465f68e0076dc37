// The batch import's work-order matching at scale; run by hand (the local backend starts with it):
//   build/app/finance/tests/finance_import_benchmark
// - 50 read invoices (three lines each) matched against 10,000 work orders, the reference index
//   built on every call as the import does, beside a bare loop that looks for the same trip
//   numbers in the same texts;
// - TripsRepository::loadTripReferences of 10,000 work orders (keyset pages of 1,000) beside one
//   bare select of the same three columns.

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "extraction/api/WorkOrderReferences.h"
#include "finance/import/InvoiceImport.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using testing::runTask;

// Sets the length of the in-memory list, the number of seeded rows and the limit of the bare
// select, so the compared benchmarks work on the same amount of data.
constexpr int kWorkOrders = 10000;
// The highest trip number an invoice line names is 49 * 150 + 2 + 1 = 7353, below kWorkOrders, so
// each line has a work order to find.
constexpr int kInvoices = 50;

// Trip numbers are padded to five digits, as in TR-2024/00003, so no number is the beginning of
// another. Every third work order also has a supplier order number, such as PO-3.
QList<TripReference> workOrders()
{
    QList<TripReference> references;
    references.reserve(kWorkOrders);
    for (int i = 1; i <= kWorkOrders; ++i) {
        std::optional<QString> order;
        if (i % 3 == 0)
            order = u"PO-%1"_s.arg(i);
        references.append(TripReference{u"id-%1"_s.arg(i), u"TR-2024/%1"_s.arg(i, 5, 10, QChar(u'0')), order});
    }
    return references;
}

QList<Invoice> readInvoices()
{
    QList<Invoice> invoices;
    for (int i = 0; i < kInvoices; ++i) {
        Invoice invoice;
        invoice.invoiceNumber = u"INV-%1"_s.arg(i);
        // Multiples of three from PO-3 to PO-150, the ones workOrders() gives a supplier order
        // number.
        invoice.notes = u"Work order PO-%1"_s.arg((i + 1) * 3);
        for (int l = 0; l < 3; ++l) {
            InvoiceLineItem line;
            line.description = u"Transport TR2024%1 Sofia - Hamburg"_s.arg(i * 150 + l + 1, 5, 10, QChar(u'0'));
            line.vehicle = u"CA1234AB"_s;
            invoice.items.append(line);
        }
        invoices.append(invoice);
    }
    return invoices;
}

void matchFiftyInvoicesAgainstTenThousandWorkOrders(benchmark::State& state)
{
    const QList<TripReference> references = workOrders();
    const QList<Invoice> invoices = readInvoices();
    qsizetype linked = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the links of one pass and not their sum.
        linked = 0;
        for (const Invoice& invoice : invoices) {
            const InvoiceTripMatch match = matchInvoiceToTripReferences(invoice, references);
            linked += match.invoice.tripIds.size();
        }
        benchmark::DoNotOptimize(linked);
    }
    state.counters["linked"] = double(linked);
}
BENCHMARK(matchFiftyInvoicesAgainstTenThousandWorkOrders)->Unit(benchmark::kMillisecond);

// The same texts searched for every work order's trip number, separators dropped, without an index.
void bareLoopOverTheSameReferences(benchmark::State& state)
{
    const QList<TripReference> references = workOrders();
    const QList<Invoice> invoices = readInvoices();
    // The stripped keys are prepared before the timed loop, so their cost is not measured.
    QStringList keys;
    for (const TripReference& reference : references)
        keys.append(QString(reference.tripNumber).remove(u'-').remove(u'/'));
    // Each of the 150 lines contains one key, so a pass should count 150.
    qsizetype linked = 0;
    for (auto _ : state) {
        linked = 0;
        for (const Invoice& invoice : invoices) {
            for (const InvoiceLineItem& line : invoice.items) {
                const QString text = line.description.toUpper();
                for (const QString& key : keys) {
                    if (text.contains(key))
                        ++linked;
                }
            }
        }
        benchmark::DoNotOptimize(linked);
    }
    state.counters["linked"] = double(linked);
}
BENCHMARK(bareLoopOverTheSameReferences)->Unit(benchmark::kMillisecond);

// Members are built in the order declared: the seed, the company it creates, then the account
// signed in to that company. The constructor's body runs last and can use the company's id.
struct Backend {
    Backend()
    {
        seed.exec(u"insert into public.trips (company_id, trip_number, supplier_order_number) select $1::uuid, "
                  "'TR-' || g, case when g % 3 = 0 then 'PO-' || g end from generate_series(1, $2::int) g"_s,
            nlohmann::json::array({companyId.toStdString(), kWorkOrders}));
    }
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Reference Benchmark"_s);
    testing::FinanceTestMember member{seed, companyId, u"owner"_s, testing::systemClock()};
};

Backend& backend()
{
    // Built on the first call, so the two benchmarks without a backend never start one. The
    // callers ask for it before their timed loop, which keeps the seeding out of the measurement.
    static Backend shared;
    return shared;
}

void loadTripReferencesOfTenThousand(benchmark::State& state)
{
    TripsRepository& trips = backend().member.account->read(tripsRepositoryProvider);
    qsizetype read = 0;
    for (auto _ : state) {
        const QList<TripReference> references = runTask(trips.loadTripReferences());
        read = references.size();
        benchmark::DoNotOptimize(read);
    }
    // Compare this with the rows counter of the bare select: the times are comparable only if both
    // read the same number of rows.
    state.counters["rows"] = double(read);
}
// A fixed ten passes instead of a number the benchmark library chooses from the elapsed time.
BENCHMARK(loadTripReferencesOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(10);

void bareSelectOfTheSameColumns(benchmark::State& state)
{
    BackendClient& client = backend().member.account->read(backendClientProvider);
    const QString companyId = backend().companyId;
    qsizetype read = 0;
    for (auto _ : state) {
        const Json rows = runTask(client.from(u"trips"_s)
                                      .select(u"id,trip_number,supplier_order_number"_s)
                                      .eq(u"company_id"_s, companyId)
                                      .limit(kWorkOrders)
                                      .execute());
        read = qsizetype(rows.size());
        benchmark::DoNotOptimize(read);
    }
    state.counters["rows"] = double(read);
}
BENCHMARK(bareSelectOfTheSameColumns)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace quorvane
