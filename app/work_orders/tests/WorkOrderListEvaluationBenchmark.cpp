// The client-side evaluation of the work-order table over 100,000 rows held in memory, shaped like
// the benchmark seed (2 to 6 stops, six customers, five plates, three years): the default sort, a
// search, a column sort and a column filter. No backend; run by hand:
//   build/app/work_orders/tests/work_orders_list_evaluation_benchmark [rounds]

#include "testing/BenchTiming.h"
#include "testing/TestSupport.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/api/TripTableRow.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;

namespace {

// Times one table evaluation on identical input for each case: the rows are built once from their
// index, then every query runs over that same list for the given number of rounds. The median time
// is printed with the count of rows kept, so a change in what a query matches shows beside a
// change in speed. Values come from remainders of the index, so only the clock varies between
// runs.
QList<TripTableRow> syntheticRows(int count)
{
    const QStringList customers{u"Acme Logistics"_qs, u"Balkan Cargo"_qs, u"Danube Freight"_qs, u"Rila Transport"_qs,
        u"Pirin Trade"_qs, u"Black Sea Shipping"_qs};
    const QStringList plates{u"CB 1234 AB"_qs, u"CA 7777 KX"_qs, u"PB 4321 TT"_qs, u"B 1010 HH"_qs, u"E 5555 MM"_qs};
    const QStringList statuses{u"active"_qs, u"in_progress"_qs, u"completed"_qs, u"cancelled"_qs, u"draft"_qs};
    const Instant now = quorvane::testing::systemClock().now();
    QList<TripTableRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        TripTableRow r;
        // The double division spreads creation over 1095 days back from now; integer division
        // would give 0 for every row. Row 0 is made now, row 50,000 of 100,000 is 547.5 days old.
        const Instant created = now.addSecs(-qint64(double(i) / count * 1095 * 86400));
        // With 100,000 rows the multiplier shares no factor with the count, so ids stay distinct
        // but do not follow creation order: row 1 gets 10001eef. The int product would overflow
        // beyond roughly 271,000 rows.
        r.id = QString::number(0x10000000 + i * 7919 % count, 16) + u"-0000-4000-8000-000000000000"_qs;
        r.tripNumber = created.toDateTime().toString(u"yyyyMM"_qs) + u'-' + QString::number(i).rightJustified(6, u'0');
        // Status, plate and stop count all follow i % 5 and so move together: an active row has
        // the first plate and 2 stops. Customers cycle by six, independently.
        r.status = statuses[i % 5];
        r.customerName = customers[i % 6];
        r.supplierName = customers[(i + 1) % 6];
        r.truckPlate = plates[i % 5];
        const int stops = 2 + i % 5;
        r.route = u"Street 1, City "_qs + QString::number(i % 97) + u" → Street "_qs + QString::number(stops) + u", City "_qs + QString::number(i % 97);
        QStringList search;
        for (int k = 1; k <= stops; ++k)
            search.append(u"Street "_qs + QString::number(k) + u", City "_qs + QString::number(i % 97) + (k == 1 ? u" loading"_qs : u" midpoint"_qs));
        r.stopSearchText = search.join(u' ');
        r.loadingDateSort = recordIsoDateTime(created.addSecs(9 * 3600));
        r.loadingDateText = r.loadingDateSort.left(10);
        r.deliveryDateSort = recordIsoDateTime(created.addSecs(18 * 3600));
        r.deliveryDateText = r.deliveryDateSort.left(10);
        r.totalStops = stops;
        // Remainder 2 is the "completed" entry of statuses, so exactly those rows have all their
        // stops done.
        r.completedStops = i % 5 == 2 ? stops : 0;
        r.distanceMeters = 240000.0 + i % 1000;
        r.totalDuration = 10800 + i % 600;
        r.revenue = 1000 + i % 900;
        r.currency = u"EUR"_qs;
        r.createdAt = created;
        r.updatedAt = created.addSecs(2 * 86400);
        rows.append(r);
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is no number parses as 0 and is raised to 1, so the median has at least one time.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QList<TripTableRow> rows = syntheticRows(100000);
    WorkOrderListQuery search = initialWorkOrderListQuery();
    search.search.searchQuery = u"balkan"_qs;
    WorkOrderListQuery customerSort = initialWorkOrderListQuery();
    customerSort.table.sortColumn = u"customer"_qs;
    WorkOrderListQuery statusFilter = initialWorkOrderListQuery();
    // Two of the five statuses, which 40,000 of the 100,000 rows carry.
    statusFilter.table.columnFilters.append({u"status"_qs, {u"active"_qs, u"completed"_qs}});
    const std::vector<std::pair<const char*, WorkOrderListQuery>> cases{{"default sort (first loading, newest first)", initialWorkOrderListQuery()},
        {"search \"balkan\"", search}, {"sorted by the customer column", customerSort}, {"status filter", statusFilter}};
    for (const auto& [title, query] : cases) {
        std::vector<double> times;
        qsizetype kept = 0;
        for (int r = 0; r < rounds; ++r)
            times.push_back(ms([&] { kept = evaluateWorkOrderRows(rows, query).size(); }));
        std::printf("evaluateWorkOrderRows, 100,000 rows, %-44s median %7.1f ms  (%lld kept)\n", title, median(times), qlonglong(kept));
    }
    return 0;
}
