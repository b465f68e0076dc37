// The customer list's search filter and the customer picker's ranking over 10,000 customers,
// beside a bare substring scan of the names alone; run by hand: build/app/partners/tests/partners_customer_benchmark

#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerPickerRanking.h"

#include <benchmark/benchmark.h>

namespace {

using quorvane::Customer;

QList<Customer> makeCustomers(int count)
{
    QList<Customer> customers;
    customers.reserve(count);
    for (int i = 0; i < count; ++i) {
        Customer c;
        c.id = QString::number(i);
        c.name = (i % 2 ? QStringLiteral("Транс Логистик %1 ЕООД") : QStringLiteral("Cargo Line %1 Ltd")).arg(i);
        c.vatNumber = QStringLiteral("BG%1").arg(100000000 + i);
        c.eik = QString::number(100000000 + i);
        c.email = QStringLiteral("office%1@example.bg").arg(i);
        c.phoneNumber = QStringLiteral("+359 88 %1").arg(1000000 + i);
        customers.append(c);
    }
    return customers;
}

const QList<Customer>& customers()
{
    static const QList<Customer> list = makeCustomers(10000);
    return list;
}

void searchFilter(benchmark::State& state)
{
    const QString query = QStringLiteral("логистик 99");
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::filterCustomersBySearch(customers(), query));
}
BENCHMARK(searchFilter)->Unit(benchmark::kMillisecond);

void bareNameScan(benchmark::State& state)
{
    const QString query = QStringLiteral("логистик 99");
    for (auto _ : state) {
        QList<Customer> shown;
        for (const Customer& c : customers())
            if (c.name.contains(query, Qt::CaseInsensitive))
                shown.append(c);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(bareNameScan)->Unit(benchmark::kMillisecond);

// The customer picker's suggestions: every customer filtered and ranked for a typed name, and the
// whole list ranked for an empty field.
const quorvane::CustomerPickerIndex& pickerIndex()
{
    static const quorvane::CustomerPickerIndex index(customers());
    return index;
}

// Once per loaded list.
void pickerIndexBuild(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::CustomerPickerIndex(customers()));
}
BENCHMARK(pickerIndexBuild)->Unit(benchmark::kMillisecond);

// Per keystroke.
void pickerRanking(benchmark::State& state)
{
    const QString query = QStringLiteral("логистик 99");
    for (auto _ : state)
        benchmark::DoNotOptimize(pickerIndex().rank(query));
}
BENCHMARK(pickerRanking)->Unit(benchmark::kMillisecond);

void pickerRankingEmptyField(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pickerIndex().rank(QString()));
}
BENCHMARK(pickerRankingEmptyField)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
