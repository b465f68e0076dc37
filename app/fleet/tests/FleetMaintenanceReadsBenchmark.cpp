// The maintenance and cost reads of a busy fleet: 200 trucks, three plans each and a record every
// month for ten years of each plan (72,000 records), and three fixed costs a year for each truck
// (6,000 rows). The service-due read through MaintenanceService beside the read of every record it
// made before (REST pages of 500 by id, 100 trucks a request) and the same SQL over bare libpq as
// the same user, under the same row-level security; the cost view's rows of a month beside the
// same reads over every row; one truck's records whole beside a page. "first" is each read's first run after seeding. Prints the figures;
// run by hand:
//   build/app/fleet/tests/fleet_maintenance_reads_benchmark

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/backend/BareKeysetPages.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "fleet/api/FleetCosts.h"
#include "fleet/costs/FleetCostReads.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <vector>

using namespace quorvane;

// Seeds the data first, then times each read next to its counterpart. The reads change nothing, so
// every one of them works on the same rows.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering lets each figure appear as soon as it is printed, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testing::PrivateBenchBackend bench;
    const testing::BenchOwner a = bench.signInOwner(u"fleetreads"_qs, u"Maintenance Bench Transport"_qs);
    {
        // Changing session_replication_role needs elevated rights, hence the superuser. The
        // connection lives only in this block and is gone before the first timed read.
        auto db = bench.harness->superuser();
        backend::PgParams p;
        // The call returns the text that stands for the company id in the SQL, while the value
        // travels in the parameters. Each insert below has its own set, holding just the value it
        // uses.
        const QByteArray company = p.add(a.companyId);
        const double took = testing::ms([&] {
            // In replica mode PostgreSQL does not fire ordinary triggers, among them the foreign
            // key checks. That speeds up the bulk inserts, but the statements themselves must
            // supply matching truck, company and schedule ids.
            db->exec("SET session_replication_role = replica");
            db->exec("INSERT INTO public.trucks (company_id, plate_number, vehicle_type) SELECT " + company +
                         "::uuid, 'MB ' || lpad(g::text, 4, '0'), 'truck' FROM generate_series(1, 200) g",
                p);
            backend::PgParams q;
            const QByteArray c2 = q.add(a.companyId);
            // 200 trucks times three kinds make 600 schedules.
            db->exec("INSERT INTO public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, interval_days, is_active) "
                     "SELECT t.id, t.company_id, k.kind, 30000, 365, true FROM public.trucks t "
                     "CROSS JOIN (VALUES ('oil_change'), ('brake_inspection'), ('full_service')) k(kind) WHERE t.company_id = " +
                         c2 + "::uuid",
                q);
            backend::PgParams r;
            const QByteArray c3 = r.add(a.companyId);
            // Each of the 600 schedules gets 120 monthly records, 72,000 in all. The odometer
            // falls with age, from 496,000 km one month ago to 20,000 km at 120 months, so the
            // latest record also has the highest reading.
            db->exec("INSERT INTO public.maintenance_records (truck_id, company_id, schedule_id, maintenance_type, service_date, "
                     "odometer_at_service, cost, currency) SELECT s.truck_id, s.company_id, s.id, s.maintenance_type, "
                     "now() - make_interval(months => m), 500000 - m * 4000, 150, 'EUR' FROM public.maintenance_schedules s "
                     "CROSS JOIN generate_series(1, 120) m WHERE s.company_id = " + c3 + "::uuid",
                r);
            backend::PgParams c;
            const QByteArray c4 = c.add(a.companyId);
            // Three kinds over ten years for 200 trucks make 6,000 rows. For y = 0 the period runs
            // from 1 January to 31 December of this year, and each higher y is one year earlier,
            // so the periods of one kind meet without overlapping.
            db->exec("INSERT INTO public.truck_costs (truck_id, company_id, cost_type, annual_cost, effective_from, effective_to) "
                     "SELECT t.id, t.company_id, k.kind, 1200, date_trunc('year', now()) - make_interval(years => y), "
                     "date_trunc('year', now()) - make_interval(years => y - 1) - interval '1 day' FROM public.trucks t "
                     "CROSS JOIN (VALUES ('insurance'), ('tax'), ('lease')) k(kind) CROSS JOIN generate_series(0, 9) y "
                     "WHERE t.company_id = " + c4 + "::uuid",
                c);
            // Restores normal trigger behaviour for the rest of this session.
            db->exec("SET session_replication_role = origin");
            // Fresh statistics let the planner choose plans for the tables as loaded. VACUUM
            // cannot run inside a transaction block, so each one is a statement of its own. Their
            // time is part of the seeding figure.
            db->exec("VACUUM (ANALYZE) public.truck_costs");
            db->exec("VACUUM (ANALYZE) public.maintenance_records");
            db->exec("VACUUM (ANALYZE) public.maintenance_schedules");
        });
        const auto counts = db->exec("SELECT (SELECT count(*) FROM public.trucks), (SELECT count(*) FROM public.maintenance_records)");
        std::printf("seeded %s trucks, %s records: %.0f ms\n", counts.text(0, 0).toUtf8().constData(),
            counts.text(0, 1).toUtf8().constData(), took);
    }
    MaintenanceRepository repository(*a.client);
    MaintenanceService service(repository);
    const std::unique_ptr<backend::PgConnection> bareDb = bench.harness->asSignedInUser(a.userId);
    // The result is dropped without building records from it, so the bare figures leave out the
    // decoding that the client reads include.
    const auto bareRun = [&](const QByteArray& sql) { bareDb->exec(sql); };
    QStringList ids;
    // Read once, outside the timings, and ordered by id, so the chunks and ids.first() stay the
    // same for every measurement.
    for (const Json& row : testing::runTask(a.client->from(u"trucks"_qs).select(u"id"_qs).order(u"id"_qs).execute()))
        ids.append(QString::fromStdString(row["id"].get<std::string>()));
    const int rounds = 5;

    testing::reportTimes("every record of the trucks, the read before (pages of 500 by id)", rounds, [&] {
        qsizetype read = 0;
        // The 200 ids go in two requests of 100; mid() would return a shorter last chunk if the
        // number were not a multiple of 100.
        for (qsizetype from = 0; from < ids.size(); from += 100) {
            QList<RestValue> chunk;
            for (const QString& id : ids.mid(from, 100))
                chunk.append(RestValue(id));
            testing::BareKeysetRead pages;
            // Builds a fresh query at each call. It holds the chunk by reference, which works
            // because the read finishes within this pass of the loop.
            pages.query = [&] {
                RestQuery query = a.client->from(u"maintenance_records"_qs);
                query.select(u"*"_qs).in(u"truck_id"_qs, chunk);
                return query;
            };
            // Each row is turned into a record and discarded, so that the time includes decoding
            // as a real read would.
            pages.onPage = [](Json& page) {
                for (const Json& row : page)
                    records::fromJson<MaintenanceRecord>(row);
            };
            // A chunk covers 100 trucks with 360 records each, so 36,000 rows or 72 full pages of
            // 500, one after another; hence the long time limit.
            read += testing::runTask(testing::bareKeysetPages(std::move(pages)), std::chrono::minutes(10));
        }
    });
    testing::reportTimes("  bare libpq, the same rows in one statement", rounds, [&] { bareRun("SELECT * FROM public.maintenance_records ORDER BY id"); });
    testing::reportTimes("schedules and each one's latest record (MaintenanceService::loadForTrucks)", rounds,
        [&] { testing::runTask(service.loadForTrucks(ids)); });
    // Built once, before the timing. Two ids a and b would give ARRAY['a','b']::uuid[], and the
    // cast also gives an empty array a type.
    QByteArray array = "ARRAY[";
    for (qsizetype i = 0; i < ids.size(); ++i)
        array += (i ? ",'" : "'") + ids[i].toLatin1() + "'";
    array += "]::uuid[]";
    testing::reportTimes("  bare libpq, the latest records (maintenance_latest_records)", rounds,
        [&] { bareRun("SELECT * FROM public.maintenance_latest_records(" + array + ")"); });

    // One truck's records (360): all of them, as the truck's screens read them before, beside the
    // page its history and cards read now.
    testing::reportTimes("one truck's records, every one (the read before)", rounds, [&] {
        RestQuery query = a.client->from(u"maintenance_records"_qs);
        query.select(u"*"_qs).eq(u"truck_id"_qs, ids.first()).order(u"service_date"_qs, RestOrder::desc());
        for (const Json& row : testing::runTask(query.execute()))
            records::fromJson<MaintenanceRecord>(row);
    });
    testing::reportTimes("one truck's records, a page of 50 (fetchRecordsPageForTruck)", rounds,
        [&] { testing::runTask(repository.fetchRecordsPageForTruck(ids.first(), {}, 50)); });
    // LIMIT 51 takes one row beyond the page of 50, enough to tell whether another page follows.
    // The id settles the order among equal dates, which do occur: a truck's three plans were
    // seeded with the same service date each month.
    testing::reportTimes("  bare libpq, the same page", rounds, [&] {
        bareRun("SELECT * FROM public.maintenance_records WHERE truck_id = '" + ids.first().toLatin1()
            + "' ORDER BY service_date DESC, id DESC LIMIT 51");
    });
    // The last record of the first page marks where the next one starts. It is fetched outside the
    // timing, and the 360 records of the truck ensure that last() has something to return.
    const MaintenanceRecord last = testing::runTask(repository.fetchRecordsPageForTruck(ids.first(), {}, 50)).records.last();
    testing::reportTimes("one truck's records, the next page of 50", rounds,
        [&] { testing::runTask(repository.fetchRecordsPageForTruck(ids.first(), {}, 50, last)); });

    const QDate today = QDate::currentDate();
    // Both ends count, so going back 29 days gives a window of 30.
    const FleetCostPeriod month = fleetCostPeriodOfDays(today.addDays(-29), today);
    // Wide enough to take in every seeded row, so the same two functions can stand in for a read
    // without a window.
    const FleetCostPeriod always = fleetCostPeriodOfDays(QDate(1900, 1, 1), QDate(2100, 1, 1));
    for (const auto& [what, window] : {std::pair{"cost view's rows, every row (the read before)", always},
             std::pair{"cost view's rows, the last 30 days (fetchTruckCosts, fetchUninvoicedMaintenanceRecords)", month}}) {
        qsizetype rows = 0;
        // Each round assigns the first count and adds the second, so the printed figure is that of
        // one round and not the sum of five.
        testing::reportTimes(what, rounds, [&] {
            rows = testing::runTask(fetchTruckCosts(*a.client, ids, window)).size();
            rows += testing::runTask(fetchUninvoicedMaintenanceRecords(*a.client, ids, window)).size();
        });
        std::printf("    %lld rows\n", static_cast<long long>(rows));
    }
    return 0;
}
